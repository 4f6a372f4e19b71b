/*
 * Reads and writes install option sets as binary files with little-endian integers, and keeps the
 * loaded sets in one process-wide list. Read and Write walk the same fixed field order, so a
 * change to one needs the same change in the other. Read passes its entries through the Add
 * methods, which keep three of the lists sorted. LoadInstallOptions parses into a temporary
 * object, uses FindInstallSet to find and drop a set of the same name, then appends the new one to
 * the list from InstallSets.
 */
#include "setupformats/InstallOptions.h"

#include <algorithm>

#include "bytes/ByteReader.h"
#include "foundation/File.h"
#include "foundation/Paths.h"
#include "foundation/Persist.h"
#include "text/CaseMap.h"

namespace {

// upper_bound finds the first element with a greater key, so an item lands behind its equals:
// "doc" put into "bmp", "doc", "txt" goes to index 2. The list must already be sorted by the same
// key.
template <class T, class Key>
void InsertSorted(std::vector<T>& list, T item, Key key) {
    auto it = std::upper_bound(list.begin(), list.end(), item,
                               [&](const T& a, const T& b) { return key(a) < key(b); });
    list.insert(it, std::move(item));
}

bool ReadU16(uint16_t& v, TFile& f) {
    uint8_t b[2];
    if (f.Read(b, 2) != 2) return false;
    v = plat::ByteReader::Le16(b);
    return true;
}
bool ReadU32(uint32_t& v, TFile& f) {
    uint8_t b[4];
    if (f.Read(b, 4) != 4) return false;
    v = plat::ByteReader::Le32(b);
    return true;
}
bool WriteU16(uint16_t v, TFile& f) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return f.Write(b, 2) == 2;
}
bool WriteU32(uint32_t v, TFile& f) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return f.Write(b, 4) == 4;
}

// A count field: below 1 is none. Each element needs at least minBytes, so a
// count the rest of the file cannot hold marks the file damaged (-1).
int32_t ReadCount(TFile& f, int64_t minBytes) {
    uint16_t raw;
    if (!ReadU16(raw, f)) return -1;
    // The field is signed: 0xFFFF becomes -1 and means no elements, not 65535.
    const int32_t n = int16_t(raw);
    if (n < 1) return 0;
    const int64_t left = f.Length() - f.Position();
    // With 20 bytes left and minBytes 6, a count of 3 passes (18 bytes) and 4 fails (24), before
    // any element is read.
    return int64_t(n) * minBytes > left ? -1 : n;
}

bool ReadStrings(TFile& f, std::initializer_list<std::string*> out) {
    for (std::string* s : out)
        if (!ReadString(*s, f)) return false;
    return true;
}

}  // namespace

void TInstallOptionen::AddAssociation(TVerknuepfung v) {
    InsertSorted(Associations, std::move(v), [](const TVerknuepfung& e) -> const std::string& { return e.Extension; });
}
void TInstallOptionen::AddSourcePath(TQuellpfade q) {
    InsertSorted(SourcePaths, std::move(q), [](const TQuellpfade& e) -> const std::string& { return e.Text1; });
}
void TInstallOptionen::AddProgramItem(TProgrammItem p) {
    InsertSorted(ProgramItems, std::move(p), [](const TProgrammItem& e) -> const std::string& { return e.ProgramName; });
}

// Clearing first makes a repeated call replace the entries. After false the object may hold part
// of the file.
bool TInstallOptionen::Read(TFile& f) {
    Associations.clear();
    SourcePaths.clear();
    ProgramItems.clear();
    Numbers.clear();
    if (f.Read(&Version, 1) != 1) return false;
    // For a version above 1 the call succeeds with empty lists, and the fields below keep the
    // values they had.
    if (Version > 1) return true;

    int32_t n = ReadCount(f, 6);
    if (n < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        TVerknuepfung v;
        if (!ReadStrings(f, {&v.Extension, &v.ProgramName, &v.Description})) return false;
        AddAssociation(std::move(v));
    }
    if ((n = ReadCount(f, 6)) < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        TQuellpfade q;
        if (!ReadStrings(f, {&q.Text1, &q.Text2, &q.Text3})) return false;
        AddSourcePath(std::move(q));
    }
    if ((n = ReadCount(f, 4)) < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        TProgrammItem p;
        if (!ReadStrings(f, {&p.ProgramName, &p.Title})) return false;
        AddProgramItem(std::move(p));
    }
    if ((n = ReadCount(f, 4)) < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v;
        if (!ReadU32(v, f)) return false;
        Numbers.push_back(int32_t(v));
    }
    uint16_t w;
    if (!ReadU32(DiskSize, f) || !ReadStrings(f, {&SourceRoot, &TargetFolder, &SpareText1}) || !ReadU16(w, f))
        return false;
    CreateGroup = int16_t(w);
    if (!ReadStrings(f, {&GroupName, &SpareText2}) || !ReadU16(w, f)) return false;
    SpareWord = int16_t(w);
    if (!ReadU32(Flags, f) || f.Read(Reserved.data(), Reserved.size()) != int64_t(Reserved.size())) return false;
    // At least one of the three mode bits is set after this: 0x01 becomes 0x21. The addition works
    // as an OR because the bit is known to be clear.
    if ((Flags & (kInstallDelMode0 | kInstallDelMode1 | kInstallDelMode2)) == 0) Flags += kInstallDelMode2;
    return true;
}

bool TInstallOptionen::Write(TFile& f) {
    Version = 1;
    // Once ok is false, the short-circuit skips all later writes.
    bool ok = f.Write(&Version, 1) == 1;
    ok = ok && WriteU16(uint16_t(Associations.size()), f);
    for (const auto& v : Associations)
        ok = ok && WriteString(v.Extension, f) && WriteString(v.ProgramName, f) && WriteString(v.Description, f);
    ok = ok && WriteU16(uint16_t(SourcePaths.size()), f);
    for (const auto& q : SourcePaths)
        ok = ok && WriteString(q.Text1, f) && WriteString(q.Text2, f) && WriteString(q.Text3, f);
    ok = ok && WriteU16(uint16_t(ProgramItems.size()), f);
    for (const auto& p : ProgramItems) ok = ok && WriteString(p.ProgramName, f) && WriteString(p.Title, f);
    ok = ok && WriteU16(uint16_t(Numbers.size()), f);
    for (int32_t v : Numbers) ok = ok && WriteU32(uint32_t(v), f);
    ok = ok && WriteU32(DiskSize, f) && WriteString(SourceRoot, f) && WriteString(TargetFolder, f) &&
         WriteString(SpareText1, f) && WriteU16(uint16_t(CreateGroup), f) && WriteString(GroupName, f) &&
         WriteString(SpareText2, f) && WriteU16(uint16_t(SpareWord), f) && WriteU32(Flags, f) &&
         f.Write(Reserved.data(), Reserved.size()) == int64_t(Reserved.size());
    return ok;
}

void TInstallOptionen::Assign(const TInstallOptionen& o) {
    if (this == &o) return;
    *this = o;
}

// The list is built on the first call. Growing it moves only the pointers, so a set keeps its
// address until it is erased.
std::vector<std::unique_ptr<TInstallStructKey>>& InstallSets() {
    static std::vector<std::unique_ptr<TInstallStructKey>> sets = [] {
        std::vector<std::unique_ptr<TInstallStructKey>> v;
        v.reserve(3);
        return v;
    }();
    return sets;
}

// The scan stops at the first match, so stored names behind it keep their case until a later
// search reaches them.
int FindInstallSet(std::string& name) {
    plat::ToLower1252InPlace(name);
    auto& sets = InstallSets();
    for (size_t i = 0; i < sets.size(); ++i) {
        plat::ToLower1252InPlace(sets[i]->Name);
        if (sets[i]->Name == name) return int(i);
    }
    return -1;
}

int FindInstallSet(const std::string& name) {
    std::string copy = name;
    return FindInstallSet(copy);
}

void LoadInstallOptions(const std::string& path, const std::string& name) {
    if (path.empty() || path.size() >= 260 || !FileExists(path)) return;
    TFile file;
    if (!file.Open(path, TFile::ReadOnly)) return;
    TInstallOptionen read;
    // The list is still untouched here, so a damaged file leaves a loaded set of that name in
    // place.
    if (!read.Read(file)) return;
    if (int i = FindInstallSet(name); i >= 0) {
        // A running installation keeps its set.
        if (InstallSets()[size_t(i)]->Busy) return;
        // The new set goes to the end: reloading A in A, B, C gives B, C, A. Indexes found earlier
        // may then name another set.
        InstallSets().erase(InstallSets().begin() + i);
    }
    auto key = std::make_unique<TInstallStructKey>();
    key->Name = name;
    key->Options.Assign(read);
    key->SourcePath = path;
    InstallSets().push_back(std::move(key));
}
