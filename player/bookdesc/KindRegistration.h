#pragma once
// An object kind in one place: its data record, its object, how the search
// reads it, its describer with its keys and its dumper. A library of kinds
// lists its kinds in one TKindLibrary; RegisterKindLibrary fills the core's
// factory tables and the book writer's and zqvdump's tables from it.
#include <string>
#include <vector>

#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/ObjectFactory.h"

struct TKindRegistration {
    int Kind = -1;
    TDataFactory Data = nullptr;
    TObjectFactory Object = nullptr;
    TSearchText Search = TSearchText::None;
    TDataDescriber Describer = nullptr;
    std::vector<std::string> Keys;  // every key of the record's "data" besides the base fields
    fields::TDataDumper Dumper = nullptr;
};

struct TKindLibrary {
    const char* Name = "";
    // Texts, pictures and services the library's objects use, process-wide
    // and harmless where no object is made; null: none.
    void (*Setup)() = nullptr;
    std::vector<TKindRegistration> Kinds;
};

// What a program takes of a library: the book tools read and write records
// and never make an object (a kind's object stays the placeholder there).
enum class TKindParts { Everything, Records };

// Runs the library's Setup and registers every part of each of its kinds;
// std::out_of_range for a kind outside the kinds (ObjectKind.h).
void RegisterKindLibrary(const TKindLibrary& library, TKindParts parts = TKindParts::Everything);
