/*
 * Loads a page's database from sibling files and writes such files. LoadPageDatabase derives the
 * path from the current book's file name; LoadDatabase then reads the bindings, the key index and,
 * for an in-memory database, the rows its keys refer to. A key's RecordRef has two meanings: an
 * offset in the record file while Loaded is 0, a row handle of the key index once Loaded is 1.
 * GetRecord chooses between the two by the database flags. Record blocks pass through one shared
 * buffer, so a block must be parsed before the next one is read.
 */
#include "Database.h"

#include <algorithm>
#include <cstring>

#include "bytes/ByteReader.h"
#include "core/BookStruct.h"
#include "core/DBaseInfo.h"
#include "core/ObjectManager.h"
#include "foundation/Paths.h"
#include "foundation/Persist.h"
#include "fs/Path.h"

// ---- binding records ----

TDBSpecial::TDBSpecial() { InitFontRecord(Font, 8, false, "MS Sans Serif"); }

namespace {
// Null both when ReadDib gives no block and when the block makes no valid bitmap, so a bad picture
// counts as no picture.
std::unique_ptr<plat::TDib> ReadPicture(TFile& file) {
    plat::HGlobal block = ReadDib(file);
    if (!block) return nullptr;
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    return dib->Valid() ? std::move(dib) : nullptr;
}
}  // namespace

// The order of the reads is the file format and must match Write step by step. On false the record
// may be half filled; ReadBindings then drops it.
bool TDBSpecial::Read(TFile& file) {
    ReadLong(Id, file);
    ReadLong(Flags, file);
    ReadShort(Kind, file);
    ReadLong(Color1, file);
    ReadLong(Color2, file);
    ReadString(Text1, file);
    ReadString(Text2, file);
    for (TActionStruct& a : Actions)
        if (!a.Read(file)) return false;
    ReadBookFont(Font, file);
    Picture1.reset();
    Picture2.reset();
    uint8_t has1 = 0, has2 = 0;
    // Both presence bytes stand before the first picture's data, so they must be read together,
    // ahead of either picture.
    ReadByte(has1, file);
    ReadByte(has2, file);
    if (!file.Good()) return false;
    if (has1) Picture1 = ReadPicture(file);
    if (has2) Picture2 = ReadPicture(file);
    return file.Good();
}

bool TDBSpecial::Write(TFile& file) const {
    WriteLong(Id, file);
    WriteLong(Flags, file);
    WriteShort(Kind, file);
    WriteLong(Color1, file);
    WriteLong(Color2, file);
    WriteString(Text1, file);
    WriteString(Text2, file);
    for (const TActionStruct& a : Actions) const_cast<TActionStruct&>(a).Write(file);
    WriteBookFont(Font, file);
    WriteByte(Picture1 ? 1 : 0, file);
    WriteByte(Picture2 ? 1 : 0, file);
    if (Picture1) WriteDib(file, Picture1.get());
    if (Picture2) WriteDib(file, Picture2.get());
    return file.Good();
}

// ---- record blocks ----

TReadCache& ReadCache() {
    // Made on the first call and kept until the program ends. The readers share it without a lock,
    // so two threads must not read records at the same time.
    static TReadCache cache;
    return cache;
}

bool IsDatabaseHeader(const unsigned char h[kDatabaseHeaderSize], int16_t* columns) {
    // The mask 0xDF clears the bit that tells small ASCII letters from capitals: 'd' is 0x64 and
    // becomes 0x44, 'D'. The fourth byte is not compared.
    for (int i = 0; i < 3; ++i)
        if ((h[i] & 0xDF) != uint8_t("DBD"[i])) return false;
    const plat::ByteReader r(h, kDatabaseHeaderSize);
    const int16_t c = r.I16At(4), format = r.I16At(6);
    if (c < 0 || c > 33 || format != 1) return false;
    // Set only for an accepted header; on false the caller's value stays as it was.
    if (columns) *columns = c;
    return true;
}

bool IsDatabaseFile(const std::string& nativePath) {
    if (nativePath.empty()) return false;
    TFile file;
    if (!file.OpenNative(nativePath, TFile::ReadOnly)) return false;
    unsigned char h[kDatabaseHeaderSize];
    // A file shorter than the header fails here on the byte count, before the header bytes are
    // looked at.
    return file.ReadAt(0, h, sizeof(h)) == kDatabaseHeaderSize && IsDatabaseHeader(h);
}

namespace {
// Columns 0..n-1 from the first `got` bytes of the record buffer.
void ParseBlock(TdbfMemoryKey& row, size_t got, int n) {
    const unsigned char* b = ReadCache().Buffer.data();
    // A row has 33 columns, so n is capped before it serves as an index. Columns from n on keep
    // what the row held before.
    n = std::clamp(n, 0, 33);
    for (int i = 0; i < n; ++i) row.Columns[size_t(i)].clear();
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        // pos never passes got, so the unsigned subtraction cannot wrap. With got = 10 and a first
        // text of 3 bytes, pos goes 0, 4, 7; the 3 bytes left cannot hold another length, so the
        // loop ends and the later columns stay empty.
        if (got - pos < 4) break;
        const uint32_t t = plat::ByteReader::Le32(b + pos);
        pos += 4;
        if (t > got - pos) break;
        row.Columns[size_t(i)].assign(reinterpret_cast<const char*>(b + pos), t);
        pos += t;
    }
    ReadCache().Position = pos;
}

// Grows the buffer to a block length already capped by the file.
unsigned char* BlockBuffer(uint32_t length) {
    TReadCache& cache = ReadCache();
    // The buffer grows but does not shrink here. Growing may move it, so a pointer from an earlier
    // call must not be used after this one.
    if (length > cache.Capacity()) cache.Buffer.assign(length, 0);
    cache.Position = 0;
    return cache.Buffer.data();
}
}  // namespace

bool ReadDbdRecord(TdbfMemoryKey& row, TFile& file, int n) {
    uint32_t length = 0;
    if (!ReadLong(length, file)) return false;
    // The stored length is capped by the bytes left in the file, so a damaged value such as
    // 0xFFFFFFFF cannot ask for a 4 GB buffer.
    length = uint32_t(std::min<int64_t>(length, BytesLeft(file)));
    unsigned char* buffer = BlockBuffer(length);
    const int64_t got = length ? file.Read(buffer, length) : 0;
    ParseBlock(row, got > 0 ? size_t(got) : 0, n);
    // True once the length was read, even when the block is cut short; the columns that could not
    // be read are then empty.
    return true;
}

namespace {
constexpr size_t kWindowFirst = 4096, kWindowMost = 256 * 1024;

// ReadAt through the window: the window is read again, from offset on, when
// the bytes asked for lie outside it; twice as many bytes each time the
// records follow on from the window, a small read again after a jump.
int64_t WindowReadAt(const TFile& file, TRecordWindow* w, int64_t offset, void* buffer, size_t n) {
    if (!w) return file.ReadAt(offset, buffer, n);
    const auto inside = [&] {
        return w->File == &file && offset >= w->Start && offset - w->Start + int64_t(n) <= int64_t(w->Bytes.size());
    };
    if (!inside()) {
        // With Start 1000 and Size 4096, an offset of 9000 lies 8000 bytes on, within 2 * 4096, so
        // the next read takes 8192 bytes. An offset of 9200 lies 8200 bytes on and counts as a
        // jump, as does any offset before Start: the size falls back to 4096.
        const bool onward = w->File == &file && offset >= w->Start && offset - w->Start <= 2 * int64_t(w->Size);
        w->Size = onward ? std::min(w->Size * 2, kWindowMost) : kWindowFirst;
        w->File = &file;
        w->Start = offset;
        // A block larger than the window size still gets a window that holds it whole.
        w->Bytes.resize(std::max(n, w->Size));
        const int64_t got = file.ReadAt(offset, w->Bytes.data(), w->Bytes.size());
        w->Bytes.resize(got > 0 ? size_t(got) : 0);
    }
    const int64_t at = offset - w->Start;
    // The window can end before offset + n when the file does; the caller then gets the shorter
    // count, as from a plain ReadAt.
    const size_t have = w->File == &file && at >= 0 && at <= int64_t(w->Bytes.size())
                            ? std::min(n, w->Bytes.size() - size_t(at)) : 0;
    if (have) std::memcpy(buffer, w->Bytes.data() + at, have);
    return int64_t(have);
}
}  // namespace

bool ReadDbdRecordAt(TdbfMemoryKey& row, const TFile& file, int64_t offset, int n, TRecordWindow* window) {
    uint8_t stored[4];
    const int64_t size = file.Length();
    // Offset 0 means no record, since the file begins with its header. Requiring four bytes at the
    // offset also keeps the subtraction for the length cap from going below zero.
    if (offset <= 0 || offset > size - 4 || WindowReadAt(file, window, offset, stored, 4) != 4) return false;
    uint32_t length = plat::ByteReader(stored, 4).U32();
    length = uint32_t(std::min<int64_t>(length, size - offset - 4));
    unsigned char* buffer = BlockBuffer(length);
    // When the block is short enough, these bytes already lie in the window filled for the length,
    // and the file is not read again.
    const int64_t got = length ? WindowReadAt(file, window, offset + 4, buffer, length) : 0;
    ParseBlock(row, got > 0 ? size_t(got) : 0, n);
    return true;
}

// ---- rows in memory ----

bool LoadMemoryRecord(TKeyEntryArrayManager& index, TKeyEntry& key, TFile& file, int n, TRecordWindow* window) {
    // A loaded key must be refused: its RecordRef is a row handle and would be taken for a file
    // offset.
    if (key.RecordRef == 0 || key.Loaded) return false;
    auto row = std::make_unique<TdbfMemoryKey>();
    if (!ReadDbdRecordAt(*row, file, key.RecordRef, n, window)) return false;
    // From here the file offset is gone from the key. Loaded has to change together with
    // RecordRef, as it alone tells which meaning the number has.
    key.RecordRef = index.AddRow(std::move(row));
    key.Loaded = 1;
    return true;
}

void FreeMemoryRecord(TKeyEntryArrayManager& index, TKeyEntry& key) {
    if (!key.Loaded) return;
    index.FreeRow(key.RecordRef);
    // Cleared so that the handle of the freed row cannot pass for a file offset once Loaded is 0.
    // The row cannot be loaded again through this key.
    key.RecordRef = 0;
    key.Loaded = 0;
}

void CreateMemoryRecord(TKeyEntryArrayManager& index, TKeyEntry& key) {
    // Any reference blocks the new row, be it a row already held or an offset not loaded yet.
    if (key.RecordRef != 0) return;
    key.RecordRef = index.AddRow(std::make_unique<TdbfMemoryKey>());
    key.Loaded = 1;
}

// Null gives an empty string; a text made up wholly of c also ends up empty.
std::string TrimTrailingChar(const char* text, char c) {
    if (!text) return {};
    std::string s(text);
    while (!s.empty() && s.back() == c) s.pop_back();
    return s;
}

// ---- the page manager's database ----

TKeyEntryArrayManager* KeyIndexOf(const TObjectManager& page) { return page.KeyIndex.get(); }

void FreeRecords(TObjectManager& page) { page.KeyIndex.reset(); }

namespace {
bool ReadBindings(TObjectManager& page, const std::string& path) {
    TFile file;
    if (!file.OpenNative(path, TFile::ReadOnly)) return false;
    // The records are in the forms of the book the page is read from.
    if (page.File) file.SetRecordForms(page.File->RecordForms());
    uint32_t magic = 0;
    if (!ReadLong(magic, file) || magic != kBindingMagic) return false;
    int16_t count = 0;
    if (!ReadShort(count, file)) return false;
    // The count is stored in 16 bits and taken as unsigned: 40000 records read back as -25536 and
    // the cast restores 40000.
    for (uint16_t i = 0; i < uint16_t(count); ++i) {
        auto record = std::make_shared<TDBSpecial>();
        // A damaged record ends the list, but those read before it stay in the page.
        if (!record->Read(file)) break;
        InsertDBSpecial(page, std::move(record));
    }
    return true;
}
}  // namespace

// Keeps the list sorted by Kind, then Id, which the binary search of FindDBSpecial relies on. Kind
// and Id must therefore not change while a record is in the list.
void InsertDBSpecial(TObjectManager& page, std::shared_ptr<TDBSpecial> record) {
    auto& list = page.DBSpecials;
    const auto key = std::make_pair(record->Kind, record->Id);
    auto it = std::upper_bound(list.begin(), list.end(), key, [](const auto& k, const std::shared_ptr<TDBSpecial>& r) {
        return k < std::make_pair(r->Kind, r->Id);
    });
    list.insert(it, std::move(record));
}

TDBSpecial* FindDBSpecial(const TObjectManager& page, int32_t id, int16_t kind) {
    const auto& list = page.DBSpecials;
    const auto key = std::make_pair(kind, id);
    auto it = std::lower_bound(list.begin(), list.end(), key, [](const std::shared_ptr<TDBSpecial>& r, const auto& k) {
        return std::make_pair(r->Kind, r->Id) < k;
    });
    // The search stops at the first record not below the key, which may be another one, so both
    // parts are compared again. Among equal records this is the one inserted first.
    return it != list.end() && (*it)->Kind == kind && (*it)->Id == id ? it->get() : nullptr;
}

bool LoadDatabase(TObjectManager& page, const std::string& nativePath) {
    // The old contents go before the new path is checked, so a failed load cannot leave the
    // previous database in the page.
    FreeRecords(page);
    page.KeyIndex = std::make_shared<TKeyEntryArrayManager>();
    page.DBSpecials.clear();
    if (!IsDatabaseFile(nativePath)) return false;
    ReadBindings(page, plat::CompanionFile(nativePath, ".dbi").string());

    TKeyEntryArrayManager& index = *page.KeyIndex;
    TFile records, keys;
    records.OpenNative(plat::CompanionFile(nativePath, ".dbd").string(), TFile::ReadOnly);
    keys.OpenNative(plat::CompanionFile(nativePath, ".dbx").string(), TFile::ReadOnly);
    unsigned char header[kDatabaseHeaderSize] = {};
    int16_t columns = 0;
    // A missing or damaged key index file gives no index and no bindings.
    if (!ReadBytes(header, sizeof(header), keys) || !IsDatabaseHeader(header, &columns)) {
        page.DBSpecials.clear();
        return false;
    }
    uint32_t counter = 0;
    if (ReadLong(counter, keys)) {
        // The identifier counter is shared by the whole program; loading a database replaces its
        // value.
        KeyIdCounter() = counter;
        index.Read(keys);
    }
    if (page.DBInfo.DbFlags & kDbInMemory) {
        // One window serves the whole walk. WriteKeyTree appends rows in this same order,
        // category, subcategory, entries, so for such files the reads run onward and the window
        // can grow.
        TRecordWindow window;
        for (auto& cat : index.Categories) {
            LoadMemoryRecord(index, cat->Key, records, columns, &window);
            for (auto& sub : cat->Subcategories) {
                LoadMemoryRecord(index, sub->Key, records, columns, &window);
                for (uint32_t e = 0; e < sub->Count(); ++e) {
                    // GetKeyEntry fills a separate key, so the row handle must be put back with
                    // SetKeyEntry or the entry would keep its file offset.
                    TKeyEntry key;
                    if (!sub->Entries->GetKeyEntry(e, key)) break;
                    if (LoadMemoryRecord(index, key, records, columns, &window)) sub->Entries->SetKeyEntry(e, key);
                }
            }
        }
    }
    return true;
}

bool GetRecord(const TObjectManager& page, const TKeyEntry& key, TdbfMemoryKey& row, TRecordWindow* window) {
    if (!(page.DBInfo.DbFlags & kDbBound)) return false;
    if (page.DBInfo.DbFlags & kDbInMemory) {
        const TKeyEntryArrayManager* index = KeyIndexOf(page);
        // In this mode a key that was not loaded has no row; its offset is not tried in the record
        // file.
        const TdbfMemoryKey* held = index && key.Loaded ? index->Row(key.RecordRef) : nullptr;
        if (!held) return false;
        row = *held;
        return true;
    }
    const TFile* file = page.DBInfo.RecordFile.get();
    if (!file || !file->IsOpen() || key.RecordRef == 0) return false;
    // Emptied first, because a failed read returns before any column is cleared. Asking for 33
    // columns suits narrower files too: parsing stops at the end of the block and the rest stay
    // empty.
    row = TdbfMemoryKey{};
    return ReadDbdRecordAt(row, *file, key.RecordRef, 33, window);
}

bool GetFieldValue(const TObjectManager& page, const TKeyEntry& key, int column, std::string& value) {
    if (column < 0 || column > 32) return false;
    // A row held in memory gives the one value without a copy of the row.
    if ((page.DBInfo.DbFlags & (kDbBound | kDbInMemory)) == (kDbBound | kDbInMemory)) {
        const TKeyEntryArrayManager* index = KeyIndexOf(page);
        const TdbfMemoryKey* held = index && key.Loaded ? index->Row(key.RecordRef) : nullptr;
        if (!held) return false;
        value = held->Columns[size_t(column)];
        return true;
    }
    TdbfMemoryKey row;
    if (!GetRecord(page, key, row)) return false;
    value = row.Columns[size_t(column)];
    return true;
}

std::string DatabasePath(const std::string& runtimeFolder, const std::string& name) {
    if (name.empty() || plat::IsAbsoluteWindowsPath(name) || plat::HasDrivePrefix(name)) return {};
    const std::string win = plat::ToBackslashes(name);
    // A book's database lies in its own folder tree.
    for (size_t start = 0; start <= win.size();) {
        const size_t end = std::min(win.find('\\', start), win.size());
        // Whole path parts are compared: "a\..\b" gives "a", then "..", and is refused, while
        // "a..b" is a single part and passes.
        if (win.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    std::string folder = runtimeFolder;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return plat::ToNativePath(folder + win).string();
}

void LoadPageDatabase(TdBaseInfo& info, TObjectManager* page) {
    TBookStruct* book = CurrentBook();
    if (!page && book) page = book->PageManager.get();
    if (!book || !page || !(info.DbFlags & kDbBound)) return;
    const std::string runtime = book->NativePath ? plat::ToWindowsPath(book->FileName) : book->FileName;
    std::string folder;
    // Without a usable path LoadDatabase is still called, with an empty one: it fails, but only
    // after clearing the page.
    const std::string path = ExtractFilePath(runtime, folder) ? DatabasePath(folder, info.Name) : std::string();
    // A database that cannot be loaded leaves an empty key index and no
    // bindings, never those of the page before.
    if (!LoadDatabase(*page, path)) return;
    if (!(info.DbFlags & kDbInMemory)) {
        // Rows stay in the file in this mode, so it is kept open for GetRecord to read them by
        // offset.
        auto file = std::make_shared<TFile>();
        if (file->OpenNative(path, TFile::ReadOnly)) info.RecordFile = std::move(file);
    }
}

// ---- writers ----

void WriteDatabaseHeader(TFile& file, int16_t columns) {
    const unsigned char magic[4] = {'D', 'B', 'D', 0};
    WriteBytes(magic, 4, file);
    WriteShort(columns, file);
    WriteShort(1, file);
    const int32_t unused = 0;
    WriteLong(unused, file);
}

// A block is its length, then each column as length and bytes: "ab" and "" give 4 + 2 + 4 + 0 =
// 10. Write errors are not reported here, so the caller must check the file's state at the end.
uint32_t WriteDbdRecord(TFile& file, const TdbfMemoryKey& row, int n) {
    n = std::clamp(n, 0, 33);
    const int64_t at = file.Seek(0, TFile::end);
    uint32_t length = 0;
    for (int i = 0; i < n; ++i) length += 4 + uint32_t(row.Columns[size_t(i)].size());
    WriteLong(length, file);
    for (int i = 0; i < n; ++i) {
        const std::string& c = row.Columns[size_t(i)];
        const uint32_t t = uint32_t(c.size());
        WriteLong(t, file);
        WriteBytes(c.data(), t, file);
    }
    // 0 stands for no record, which a real offset cannot be once the header has been written.
    return at < 0 ? 0 : uint32_t(at);
}

bool WriteDbxFile(const std::string& nativePath, TKeyEntryArrayManager& index, int16_t columns, uint32_t idCounter) {
    TFile file;
    if (!file.OpenNative(nativePath, TFile::WriteOnly | TFile::Create | TFile::Truncate)) return false;
    WriteDatabaseHeader(file, columns);
    WriteLong(idCounter, file);
    return index.Write(file) && file.Good();
}

bool WriteDbiFile(TFile& file, const std::vector<const TDBSpecial*>& records) {
    WriteLong(kBindingMagic, file);
    // Records past 65535 are left out, so that the count and the records after it agree.
    const uint16_t count = uint16_t(std::min<size_t>(records.size(), 0xFFFF));
    WriteShort(int16_t(count), file);
    for (size_t i = 0; i < count; ++i)
        if (!records[i]->Write(file)) return false;
    return file.Good();
}
