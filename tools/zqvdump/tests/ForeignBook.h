#pragma once
// Runtime files as another writer may lay them out, assembled byte by byte
// from the format's tables (not through the project's writer): every table
// with a stored position of its own, records in shuffled order with gaps,
// data-table entries of ids no object has, entries that cannot be reached,
// an entry of the first number that is no object kind in the middle of a page.
//
// The book: a global object (kind 18, id 600) and a page-data object (kind
// 18, id 500); page 0 (id 11) with objects 1 (kind 17), 2 (kind 18) and 3
// (kind 17, "Ton") around an unreachable entry, and data entries for 500,
// for the unknown id 9999, an unreachable one and one for object 2; page 1
// (id 12) with objects 1 and 2, then an entry of kind kObjectKindCount, then
// object 3;
// page 2 (id 13) without objects, with data for 500.
#include <cstdint>
#include <string>

struct TForeignBookSpec {
    uint8_t Major = 3, Minor = 9;
    uint32_t Seed = 1;  // order of the records and the gaps between them
    // Each page-table entry's PageId and the page record it leads to: entries
    // may repeat an identifier or lead to one record twice.
    int32_t PageIds[3] = {11, 12, 13};
    int Records[3] = {0, 1, 2};
    // Page 2 holds a document (kind 8, id 7) in the old form: neither
    // explicit nor file-based, its text in the record, no scroll-bar settings.
    bool OldDocument = false;
};

std::string MakeForeignBook(const TForeignBookSpec& spec);

// The stored positions of the book's tables lie this far before each table
// (one value per table: they differ).
inline constexpr int32_t kForeignShifts[7] = {0, 24, -8, 100, 3, 7, -1000};
