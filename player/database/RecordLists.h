#pragma once
// The list step of the record update, for list and combo-box objects that
// list a level of the key index: they implement TKeyIndexList and call
// UpdateKeyIndexList from their TRecordView::UpdateRecordList.
#include <cstdint>
#include <string>
#include <vector>

class TKeyEntryArrayManager;

enum : uint8_t { kListCategories = 0x10, kListSubcategories = 0x20, kListEntries = 0x40 };

class TKeyIndexList {
public:
    virtual ~TKeyIndexList() = default;
    // 0x10 the categories, 0x20 the subcategories of the current category,
    // 0x40 the entries of the current subcategory (several may be set: one
    // section of items each, one selection among them all).
    virtual uint8_t KeyIndexFlags() const = 0;
    // The index within the section of `level` (0 categories, 1 subcategories,
    // 2 entries) of the selected item; -1 when the selection is not in it.
    virtual int32_t SelectedItem(int level) const = 0;
    // Selects item `item` of the level's section; nothing when it has no such item.
    virtual void SelectItem(int level, int32_t item) = 0;
    // Fills from the key index's current indices; sets FilledCategory and FilledSubcategory.
    virtual void FillFromKeyIndex() = 0;

    int32_t FilledCategory = -1;
    int32_t FilledSubcategory = -1;
};

// Select the category; refill for a new category and select the subcategory;
// refill for a new category or subcategory and select the entry - in this order.
void UpdateKeyIndexList(TKeyIndexList& list, const int32_t position[3]);

// The names a list shows for a level: 0 the categories, 1 the subcategories of
// cat, 2 the entries of (cat, sub); empty outside the index.
std::vector<std::string> KeyIndexNames(const TKeyEntryArrayManager& index, int level, int32_t cat, int32_t sub);
