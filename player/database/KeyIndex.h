#pragma once
// The key index of a book database: categories, each holding subcategories,
// each holding its entries in an MTREE, all in name order, plus the page's
// current position (category, subcategory, entry). Rows loaded into memory
// are owned here; a loaded key record holds the handle of its row.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BTree.h"
#include "KeyEntry.h"

class TFile;

// A key record as it stands on file, field by field.
void WriteKeyEntry(const TKeyEntry& key, TFile& file);

// One row: columns 0 to 32 (0..2 the key columns, 3..32 the 30 data columns).
struct TdbfMemoryKey {
    std::array<std::string, 33> Columns;
};

// The program's next identifier for a key record added without one.
uint32_t& KeyIdCounter();

// A subcategory: its own key record and its entries.
class TKeyEntryArray {
public:
    TKeyEntryArray() = default;
    explicit TKeyEntryArray(const TKeyEntry& key) : Key(key) {}
    virtual ~TKeyEntryArray() = default;
    virtual bool Read(TFile& file);
    virtual bool Write(TFile& file);
    // Gives the record an identifier when it has none; inserts it after the
    // last equal name. The new position, or -1.
    int32_t Add(TKeyEntry key);
    uint32_t Count() const { return Entries->Count(); }

    TKeyEntry Key;
    std::unique_ptr<MTREE<TKeyEntry>> Entries = std::make_unique<MTREE<TKeyEntry>>();
};

// A category: its own key record and its subcategories in name order.
class TKeyEntryArrayArray {
public:
    TKeyEntryArrayArray() = default;
    explicit TKeyEntryArrayArray(const TKeyEntry& key) : Key(key) {}
    virtual ~TKeyEntryArrayArray() = default;
    virtual bool Read(TFile& file);
    virtual bool Write(TFile& file);
    bool GetSubcategory(int64_t i, TKeyEntry& out) const;
    int32_t FindSubcategory(std::string_view name) const;
    // -1 when the name is there already; else the new position.
    int32_t Add(std::unique_ptr<TKeyEntryArray> subcategory);
    int32_t Count() const { return int32_t(Subcategories.size()); }
    TKeyEntryArray* At(int64_t i) const {
        return i >= 0 && i < int64_t(Subcategories.size()) ? Subcategories[size_t(i)].get() : nullptr;
    }

    TKeyEntry Key;
    std::vector<std::unique_ptr<TKeyEntryArray>> Subcategories;
};

class TKeyEntryArrayManager {
public:
    TKeyEntryArrayManager() = default;
    virtual ~TKeyEntryArrayManager() = default;
    TKeyEntryArrayManager(const TKeyEntryArrayManager&) = delete;
    TKeyEntryArrayManager& operator=(const TKeyEntryArrayManager&) = delete;
    virtual bool Read(TFile& file);
    virtual bool Write(TFile& file);

    bool GetCategory(int64_t i, TKeyEntry& out) const;
    int32_t FindCategory(std::string_view name) const;
    int32_t FindSubcategory(int32_t category, std::string_view name) const;
    int64_t GetEntryCount() const;
    int32_t Add(std::unique_ptr<TKeyEntryArrayArray> category);
    // Finds or makes the category and subcategory; the entry's new position, or -1.
    int32_t AddKeyEntry(std::string_view category, std::string_view subcategory, const TKeyEntry& key);
    int32_t AddDefaultKeyEntry();

    int32_t Count() const { return int32_t(Categories.size()); }
    TKeyEntryArrayArray* At(int64_t i) const {
        return i >= 0 && i < int64_t(Categories.size()) ? Categories[size_t(i)].get() : nullptr;
    }
    TKeyEntryArray* At(int64_t c, int64_t s) const {
        TKeyEntryArrayArray* cat = At(c);
        return cat ? cat->At(s) : nullptr;
    }
    // Counts by level: 0 categories, 1 subcategories of cat, 2 entries of (cat, sub); 0 outside.
    int32_t LevelCount(int level, int32_t cat, int32_t sub) const;
    // The key record of a position: level 0 the category's own, 1 the
    // subcategory's own, 2 the entry. False when a position is outside.
    bool GetKey(int level, int32_t cat, int32_t sub, int32_t entry, TKeyEntry& out) const;

    // Rows held in memory (handles from 1).
    uint32_t AddRow(std::unique_ptr<TdbfMemoryKey> row);
    const TdbfMemoryKey* Row(uint32_t handle) const;
    TdbfMemoryKey* Row(uint32_t handle);
    void FreeRow(uint32_t handle);
    void FreeRows() { Rows.clear(); }
    size_t RowCount() const;

    TKeyEntry Key;
    std::vector<std::unique_ptr<TKeyEntryArrayArray>> Categories;
    int32_t CurrentCategory = 0, CurrentSubcategory = 0, CurrentEntry = 0;
    std::vector<std::unique_ptr<TdbfMemoryKey>> Rows;
};
