/*
 * Keeps a tree of key records in three levels, categories, subcategories and entries, and reads
 * and writes it as a file. Each level is stored as its child count, its own key and then its
 * children, so Read and Write of one level call those of the next. Categories and subcategories
 * stay sorted by name without duplicates, while entries are kept by the Entries container. Loaded
 * rows live beside the tree in Rows and are reached by handles that a key can carry in RecordRef.
 */
#include "KeyIndex.h"

#include <algorithm>

#include "core/FileIO.h"

// One counter for the whole program; it starts at 1 because an Id of 0 means none given yet.
uint32_t& KeyIdCounter() {
    static uint32_t counter = 1;
    return counter;
}

void WriteKeyEntry(const TKeyEntry& key, TFile& file) {
    std::vector<uint8_t> b;
    b.reserve(kKeyEntrySize);
    plat::ByteWriter(b).Bytes({key.Name, sizeof(key.Name)}).U32(key.RecordRef).U32(key.Id).U8(key.Carry).U8(key.Loaded);
    WriteBytes(b.data(), int64_t(b.size()), file);
}

namespace {
void GiveId(TKeyEntry& key) {
    if (key.Id == 0) key.Id = KeyIdCounter()++;
}

// A key record from the file: always terminated, never loaded.
bool ReadKey(TKeyEntry& key, TFile& file) {
    unsigned char b[kKeyEntrySize];
    plat::ByteReader r = ReadBlock(b, sizeof(b), file);
    if (!r.Ok()) return false;
    r.Read(key.Name, sizeof(key.Name));
    key.Name[sizeof(key.Name) - 1] = '\0';
    key.RecordRef = r.U32();
    key.Id = r.U32();
    key.Carry = r.U8();
    key.Loaded = 0;
    return true;
}

// The key record as it goes to a file: a row handle is no file offset.
void WriteKey(const TKeyEntry& key, TFile& file) {
    // Changes a copy, so the key in memory keeps its row handle.
    TKeyEntry out = key;
    if (out.Loaded) out.RecordRef = 0, out.Loaded = 0;
    WriteKeyEntry(out, file);
}

bool ReadCount(uint32_t& n, TFile& file) { return ReadLong(n, file); }

// Position after every element whose name is not greater; -1 when the name is there.
template <class T>
int32_t SortedInsert(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item) {
    const std::string_view name = item->Key.GetName();
    // The binary search relies on the list being sorted by CompareKeyNames, so names must not be
    // changed in place.
    auto it = std::upper_bound(list.begin(), list.end(), name, [](std::string_view n, const std::unique_ptr<T>& e) {
        return CompareKeyNames(n, e->Key.GetName()) < 0;
    });
    // The search stops behind equal names, so a duplicate can only be the element just before.
    // With A and C in the list, B goes to position 1, while another C is found before the end and
    // refused.
    if (it != list.begin() && CompareKeyNames((*(it - 1))->Key.GetName(), name) == 0) return -1;
    // Given after the duplicate check, so a refused item uses up no id.
    GiveId(item->Key);
    it = list.insert(it, std::move(item));
    return int32_t(it - list.begin());
}

// Uses the same comparison as SortedInsert, so a name not found here is not refused there as a
// duplicate.
template <class T>
int32_t FindByName(const std::vector<std::unique_ptr<T>>& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (CompareKeyNames(list[i]->Key.GetName(), name) == 0) return int32_t(i);
    return -1;
}
}  // namespace

// ---- subcategory ----

int32_t TKeyEntryArray::Add(TKeyEntry key) {
    // The key is a copy: the caller's own record does not get the new id.
    GiveId(key);
    uint32_t position = 0;
    if (!Entries->Insert(key, kFindLast, &position)) return -1;
    return int32_t(position);
}

// Old entries are dropped before the first read, and a failure midway leaves those read so far.
bool TKeyEntryArray::Read(TFile& file) {
    Entries->Clear();
    uint32_t k = 0;
    if (!ReadCount(k, file) || !ReadKey(Key, file)) return false;
    for (uint32_t i = 0; i < k; ++i) {
        TKeyEntry key;
        if (!ReadKey(key, file)) return false;
        Add(key);
    }
    return true;
}

bool TKeyEntryArray::Write(TFile& file) {
    const uint32_t k = Entries->Count();
    // The count comes before the key; Read expects this order.
    WriteLong(k, file);
    WriteKey(Key, file);
    for (uint32_t i = 0; i < k; ++i) {
        TKeyEntry key;
        if (!Entries->GetKeyEntry(i, key)) return false;
        WriteKey(key, file);
    }
    // The results of the single writes are not looked at, so the file's state decides.
    return file.Good();
}

// ---- category ----

bool TKeyEntryArrayArray::GetSubcategory(int64_t i, TKeyEntry& out) const {
    const TKeyEntryArray* s = At(i);
    if (!s) return false;
    out = s->Key;
    return true;
}

int32_t TKeyEntryArrayArray::FindSubcategory(std::string_view name) const { return FindByName(Subcategories, name); }

// Returns the position, or -1 for a name already there; the refused subcategory is then destroyed,
// as this call owns it.
int32_t TKeyEntryArrayArray::Add(std::unique_ptr<TKeyEntryArray> subcategory) {
    return SortedInsert(Subcategories, std::move(subcategory));
}

bool TKeyEntryArrayArray::Read(TFile& file) {
    Subcategories.clear();
    uint32_t n = 0;
    if (!ReadCount(n, file) || !ReadKey(Key, file)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        auto sub = std::make_unique<TKeyEntryArray>();
        if (!sub->Read(file)) return false;
        // Sorted again on the way in, so the order in the file need not match the name order.
        Add(std::move(sub));
    }
    return true;
}

bool TKeyEntryArrayArray::Write(TFile& file) {
    const uint32_t n = uint32_t(Subcategories.size());
    WriteLong(n, file);
    WriteKey(Key, file);
    for (auto& s : Subcategories)
        if (!s->Write(file)) return false;
    return file.Good();
}

// ---- index ----

bool TKeyEntryArrayManager::GetCategory(int64_t i, TKeyEntry& out) const {
    const TKeyEntryArrayArray* c = At(i);
    if (!c) return false;
    out = c->Key;
    return true;
}

int32_t TKeyEntryArrayManager::FindCategory(std::string_view name) const { return FindByName(Categories, name); }

int32_t TKeyEntryArrayManager::FindSubcategory(int32_t category, std::string_view name) const {
    const TKeyEntryArrayArray* c = At(category);
    return c ? c->FindSubcategory(name) : -1;
}

// Summed in 64 bits, since each subcategory's count alone can fill 32.
int64_t TKeyEntryArrayManager::GetEntryCount() const {
    int64_t n = 0;
    for (const auto& c : Categories)
        for (const auto& s : c->Subcategories) n += s->Count();
    return n;
}

int32_t TKeyEntryArrayManager::Add(std::unique_ptr<TKeyEntryArrayArray> category) {
    return SortedInsert(Categories, std::move(category));
}

// Finds or creates both parent levels, then returns the entry's position within its subcategory,
// or -1.
int32_t TKeyEntryArrayManager::AddKeyEntry(std::string_view category, std::string_view subcategory,
                                           const TKeyEntry& key) {
    TKeyEntry named;
    named.SetName(category);
    // Searches for the name as SetName stored it. A name of 70 characters is looked up by its
    // first 63; searched in full it would not match the stored one, and Add would then refuse it
    // as a duplicate.
    int32_t c = FindCategory(named.GetName());
    if (c < 0) c = Add(std::make_unique<TKeyEntryArrayArray>(named));
    TKeyEntryArrayArray* cat = At(c);
    if (!cat) return -1;
    named = TKeyEntry{};
    named.SetName(subcategory);
    int32_t s = cat->FindSubcategory(named.GetName());
    if (s < 0) s = cat->Add(std::make_unique<TKeyEntryArray>(named));
    TKeyEntryArray* sub = cat->At(s);
    return sub ? sub->Add(key) : -1;
}

// A second call finds CAT and SUBCAT in place and only tries to add another DATA1.
int32_t TKeyEntryArrayManager::AddDefaultKeyEntry() {
    TKeyEntry key;
    key.SetName("DATA1");
    return AddKeyEntry("CAT", "SUBCAT", key);
}

// Replaces the tree only; Rows is left alone, so handles given out before still work.
bool TKeyEntryArrayManager::Read(TFile& file) {
    Categories.clear();
    uint32_t n = 0;
    if (!ReadCount(n, file) || !ReadKey(Key, file)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        auto cat = std::make_unique<TKeyEntryArrayArray>();
        if (!cat->Read(file)) return false;
        Add(std::move(cat));
    }
    return true;
}

// An index of one category, one subcategory and two entries gives three counts and five key
// records, as each level adds a key of its own.
bool TKeyEntryArrayManager::Write(TFile& file) {
    const uint32_t n = uint32_t(Categories.size());
    WriteLong(n, file);
    WriteKey(Key, file);
    for (auto& c : Categories)
        if (!c->Write(file)) return false;
    return file.Good();
}

// Level 0 counts categories, 1 subcategories, any other level entries. A missing parent counts as
// 0, and entry counts are capped to fit the result.
int32_t TKeyEntryArrayManager::LevelCount(int level, int32_t cat, int32_t sub) const {
    if (level == 0) return Count();
    if (level == 1) return At(cat) ? At(cat)->Count() : 0;
    const TKeyEntryArray* s = At(cat, sub);
    return s ? int32_t(std::min<uint32_t>(s->Count(), INT32_MAX)) : 0;
}

// Uses only the positions its level needs: level 0 ignores sub and entry, level 1 ignores entry.
bool TKeyEntryArrayManager::GetKey(int level, int32_t cat, int32_t sub, int32_t entry, TKeyEntry& out) const {
    if (level == 0) return GetCategory(cat, out);
    const TKeyEntryArrayArray* c = At(cat);
    if (!c) return false;
    if (level == 1) return c->GetSubcategory(sub, out);
    const TKeyEntryArray* s = c->At(sub);
    // The negative check comes first, as the conversion to unsigned would turn -1 into a huge
    // position.
    if (!s || entry < 0 || uint32_t(entry) >= s->Count()) return false;
    return s->Entries->GetKeyEntry(entry, out);
}

// The handle is the row's position plus one, so the first row gets 1 and 0 stays free for no row.
uint32_t TKeyEntryArrayManager::AddRow(std::unique_ptr<TdbfMemoryKey> row) {
    Rows.push_back(std::move(row));
    return uint32_t(Rows.size());
}

// Null for 0, for a handle past the end and for a row already freed. The index keeps ownership.
const TdbfMemoryKey* TKeyEntryArrayManager::Row(uint32_t handle) const {
    return handle >= 1 && handle <= Rows.size() ? Rows[handle - 1].get() : nullptr;
}

TdbfMemoryKey* TKeyEntryArrayManager::Row(uint32_t handle) {
    return handle >= 1 && handle <= Rows.size() ? Rows[handle - 1].get() : nullptr;
}

// Empties the slot without removing it, so other handles do not shift. After freeing 2 of three
// rows, handle 3 still finds its row and the next AddRow returns 4.
void TKeyEntryArrayManager::FreeRow(uint32_t handle) {
    if (handle >= 1 && handle <= Rows.size()) Rows[handle - 1].reset();
}

// Skips emptied slots, so it can be less than the highest handle given out.
size_t TKeyEntryArrayManager::RowCount() const {
    return size_t(std::count_if(Rows.begin(), Rows.end(), [](const auto& r) { return r != nullptr; }));
}
