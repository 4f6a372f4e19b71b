/*
 * Copies, resets, loads and saves the actions of a book, and keeps them in two kinds of ordered
 * list. Read and WriteForm walk the same record in the same order, so a change to one needs the
 * same change in the other. Action lists are sorted by StartDelay and built through
 * InsertByStartDelay, both when loaded and when copied. TActionKeyList is sorted by Key, and its
 * binary searches rely on that order.
 */
#include "core/Action.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/BookStruct.h"

TActionStruct::TActionStruct() = default;

TActionStruct::TActionStruct(const TActionStruct& src) { Assign(src); }

// A deep copy: PrintInfo gets its own object. The copy constructor also comes here, so a new field
// must be added here or copies lose it. Without the self check, the reset would destroy the very
// PrintInfo to be copied. Reserved is not copied, as WriteForm zeroes it anyway.
TActionStruct& TActionStruct::Assign(const TActionStruct& src) {
    if (this == &src) return *this;
    IdList.assign(src.IdList.begin(), src.IdList.end());
    PrintInfo.reset();
    if (src.PrintInfo) PrintInfo = std::make_unique<TBasePrintOutInfo>(*src.PrintInfo);
    SourceId = src.SourceId;
    Code = src.Code;
    TargetId = src.TargetId;
    Flags = src.Flags;
    Param = src.Param;
    MaxPage = src.MaxPage;
    MinPage = src.MinPage;
    IdCount = src.IdCount;
    PathMode1 = src.PathMode1;
    PathMode2 = src.PathMode2;
    Text1 = src.Text1;
    Text2 = src.Text2;
    Folder1 = src.Folder1;
    Folder2 = src.Folder2;
    WaitForPrevious = src.WaitForPrevious;
    RepeatDelay = src.RepeatDelay;
    StartDelay = src.StartDelay;
    Strings.Assign(src.Strings);
    ExtraText = src.ExtraText;
    SearchOptions = src.SearchOptions;
    Separator = src.Separator;
    return *this;
}

void TActionStruct::Reset() {
    // Built once by the default constructor, so the scalar defaults are not repeated here.
    static const TActionStruct fresh;
    IdList.clear();
    PrintInfo.reset();
    SourceId = fresh.SourceId;
    Code = fresh.Code;
    TargetId = fresh.TargetId;
    Flags = fresh.Flags;
    Param = fresh.Param;
    MaxPage = fresh.MaxPage;
    MinPage = fresh.MinPage;
    IdCount = fresh.IdCount;
    PathMode1 = fresh.PathMode1;
    PathMode2 = fresh.PathMode2;
    // Strings that already hold their default keep it (no copy, no allocation).
    Text1.clear();
    Text2.clear();
    ExtraText.clear();
    // The -1 leaves out the array's terminating zero.
    constexpr size_t kFolderSize = sizeof(kDefaultActionFolder) - 1;
    for (std::string* folder : {&Folder1, &Folder2})
        if (folder->size() != kFolderSize || std::memcmp(folder->data(), kDefaultActionFolder, kFolderSize) != 0)
            folder->assign(kDefaultActionFolder, kFolderSize);
    WaitForPrevious = fresh.WaitForPrevious;
    RepeatDelay = fresh.RepeatDelay;
    StartDelay = fresh.StartDelay;
    Strings.Clear();
    SearchOptions = fresh.SearchOptions;
    Separator = fresh.Separator;
}

// Creates the block on first use. Calling it thus also makes WriteForm store a print block for
// this action.
TBasePrintOutInfo& TActionStruct::GetPrintOutInfo() {
    if (!PrintInfo) PrintInfo = std::make_unique<TBasePrintOutInfo>();
    return *PrintInfo;
}

// Meant for a new action: SourceId is not in the record, and PrintInfo and ExtraText keep their
// old values when their flags are not set. Returns false for a negative id count or one the file
// cannot hold.
bool TActionStruct::Read(TFile& file) {
    IdList.clear();
    // Code, target, flags, parameter, page range and id count.
    constexpr size_t kHead = 2 + 4 * 5 + 2;
    // Decodes the 24 bytes in one go when they are already buffered. Both branches must consume
    // the same bytes, or everything after them shifts.
    if (file.Buffered() >= kHead) {
        plat::ByteReader r = Ahead(file, kHead);
        Code = r.I16();
        TargetId = r.I32();
        Flags = r.I32();
        Param = r.I32();
        MaxPage = r.I32();
        MinPage = r.I32();
        IdCount = r.I16();
        file.Skip(kHead);
    } else {
        ReadShort(Code, file);
        ReadLong(TargetId, file);
        ReadLong(Flags, file);
        ReadLong(Param, file);
        ReadLong(MaxPage, file);
        ReadLong(MinPage, file);
        ReadShort(IdCount, file);
    }
    if (IdCount < 0) return false;
    if (IdCount > 0) {
        // Checked before the resize, so a damaged count does not allocate for ids that are not
        // there. IdCount goes back to 0 to match the empty list.
        if (!FitsInFile(file, IdCount, 4)) {
            IdCount = 0;
            return false;
        }
        IdList.resize(size_t(IdCount));
        ReadLongs(IdList.data(), IdList.size(), file);
    }
    ReadShort(PathMode1, file);
    ReadShort(PathMode2, file);
    ReadString(Text1, file);
    ReadString(Text2, file);
    ReadString(Folder1, file);
    ReadString(Folder2, file);
    if (file.Buffered() >= 9) {
        plat::ByteReader r = Ahead(file, 9);
        WaitForPrevious = r.U8();
        RepeatDelay = r.I32();
        StartDelay = r.I32();
        file.Skip(9);
    } else {
        ReadByte(WaitForPrevious, file);
        ReadLong(RepeatDelay, file);
        ReadLong(StartDelay, file);
    }
    if (ReadingSince(file, 3, 3)) {
        ReadStringList(Strings, file);
    } else {
        // Older records hold a 16-bit value where the string list is now. It must be consumed, or
        // Separator would be read two bytes early.
        int16_t skipped = 0;
        ReadShort(skipped, file);
    }
    if (file.Buffered() >= 1 + sizeof(Reserved)) {
        plat::ByteReader r = Ahead(file, 1 + sizeof(Reserved));
        Separator = r.U8();
        r.Read(Reserved, sizeof(Reserved));
        file.Skip(1 + sizeof(Reserved));
    } else {
        ReadByte(Separator, file);
        ReadBytes(Reserved, sizeof(Reserved), file);
    }
    // Two conditions: the flag says that a presence byte follows, and that byte says whether the
    // block does.
    if (Flags & kActionHasPrintInfo) {
        uint8_t present = 0;
        ReadByte(present, file);
        if (present) GetPrintOutInfo().Read(file);
    }
    if (Flags & kActionHasExtraText) {
        ReadString(ExtraText, file);
        ReadLong(SearchOptions, file);
    }
    return true;
}

void TActionStruct::Write(TFile& file) { WriteForm(file, WritingVersion()); }

// Changes the action while saving: it sets both optional-part flags, clears Reserved and recounts
// IdCount from IdList.
void TActionStruct::WriteForm(TFile& file, float version) {
    Flags |= kActionHasPrintInfo | kActionHasExtraText;
    std::memset(Reserved, 0, sizeof(Reserved));
    // The count is stored in 16 signed bits, so of 40000 ids only the first 32767 are written.
    IdCount = int16_t(std::min<size_t>(IdList.size(), 0x7FFF));
    WriteShort(Code, file);
    WriteLong(TargetId, file);
    WriteLong(Flags, file);
    WriteLong(Param, file);
    WriteLong(MaxPage, file);
    WriteLong(MinPage, file);
    WriteShort(IdCount, file);
    WriteLongs(IdList.data(), size_t(IdCount), file);
    WriteShort(PathMode1, file);
    WriteShort(PathMode2, file);
    WriteString(Text1, file);
    WriteString(Text2, file);
    WriteString(Folder1, file);
    WriteString(Folder2, file);
    WriteByte(WaitForPrevious, file);
    WriteLong(RepeatDelay, file);
    WriteLong(StartDelay, file);
    // Has to agree with the version test in Read: a zero short takes the list's place up to 3.2.
    if (version > BookVersion(3, 2)) WriteStringList(Strings, file);
    else WriteShort(0, file);
    WriteByte(Separator, file);
    WriteBytes(Reserved, sizeof(Reserved), file);
    WriteByte(PrintInfo ? 1 : 0, file);
    if (PrintInfo) PrintInfo->Write(file);
    WriteString(ExtraText, file);
    WriteLong(SearchOptions, file);
}

// Equal delays keep their order of insertion: a new 5 put into 0, 5, 5, 9 goes after the second 5.
// The action must not be null.
void InsertByStartDelay(TActionList& list, std::unique_ptr<TActionStruct> action) {
    auto at = std::upper_bound(list.begin(), list.end(), action->StartDelay,
                               [](int32_t d, const std::unique_ptr<TActionStruct>& a) { return d < a->StartDelay; });
    list.insert(at, std::move(action));
}

// A count of zero or less gives an empty list and true. If a record fails, the ones before it stay
// in the list.
bool ReadActionList(TActionList& list, TFile& file) {
    list.clear();
    int16_t count = 0;
    ReadShort(count, file);
    if (count > 0 && !FitsInFile(file, count, kMinActionRecordSize)) return false;
    for (int i = 0; i < count; ++i) {
        TActionStruct action;
        if (!action.Read(file)) return false;
        InsertByStartDelay(list, std::make_unique<TActionStruct>(action));
    }
    return true;
}

// The list is const, but its actions are not: WriteForm updates each one it writes.
void WriteActionList(const TActionList& list, TFile& file, float version) {
    WriteShort(int16_t(std::min<size_t>(list.size(), 0x7FFF)), file);
    for (size_t i = 0; i < list.size() && i < 0x7FFF; ++i) list[i]->WriteForm(file, version);
}

// The two lists must be different objects, because the target is emptied first.
void AssignActionList(TActionList& list, const TActionList& source) {
    list.clear();
    for (const auto& a : source) InsertByStartDelay(list, std::make_unique<TActionStruct>(*a));
}

int32_t TActionKeyList::NextKeyNumber() {
    // The highest number handed out is 0x7FFFFFFD; then counting restarts at 0, before the
    // increment could overflow.
    if (Counter >= 0x7FFFFFFE) Counter = 0;
    return Counter++;
}

void TActionKeyList::Insert(std::unique_ptr<TActionKeyStruct> key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key->Key,
                               [](int32_t k, const std::unique_ptr<TActionKeyStruct>& e) { return k < e->Key; });
    keys_.insert(at, std::move(key));
}

// Returns null if the key is absent, and the first entry if a key occurs twice. The list keeps
// ownership, so the pointer ends with the entry.
TActionKeyStruct* TActionKeyList::FindActionKey(int32_t key) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                               [](const std::unique_ptr<TActionKeyStruct>& e, int32_t k) { return e->Key < k; });
    return (it != keys_.end() && (*it)->Key == key) ? it->get() : nullptr;
}

// Null means either no such key or a key without an action.
TActionStruct* TActionKeyList::FindKeyedAction(int32_t key) const {
    TActionKeyStruct* k = FindActionKey(key);
    return k ? k->Action.get() : nullptr;
}

void TActionKeyList::RemoveActionKey(int32_t key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                               [](const std::unique_ptr<TActionKeyStruct>& e, int32_t k) { return e->Key < k; });
    if (it != keys_.end() && (*it)->Key == key) keys_.erase(it);
}

// The order by key does not help here, so this scans from the front. Only the first match is
// removed, and entries without an action are passed over.
void TActionKeyList::RemoveActionKeyOf(int32_t objectId, int16_t code) {
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const std::unique_ptr<TActionKeyStruct>& e) {
        return e->Action && e->Action->TargetId == objectId && e->Action->Code == code;
    });
    if (it != keys_.end()) keys_.erase(it);
}
