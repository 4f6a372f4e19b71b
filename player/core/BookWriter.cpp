/*
 * Writes a book in one forward pass, going back only to fill in offsets that become known after
 * the records they name. WriteRuntimeFile puts down the book header to reserve its place, then the
 * options, pages, book-wide tables, start block and page table, and rewrites the header last;
 * WritePage treats each page's own header the same way. WriteBookFiles runs this over staged
 * files, adds the font file and turns errno into a message. The offsets found on the way are
 * stored in the caller's TWriterBook, so writing changes its Header and StartBlock.
 */
#include "core/BookWriter.h"

#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"

#include <cerrno>

#include "fs/FileOps.h"

namespace {
int32_t Pos(TFile& file) { return int32_t(file.Position()); }

// Every offset of a book is a signed 32-bit field: a longer book is refused
// (errno EOVERFLOW), never written with wrapped offsets.
bool Reachable(TFile& file) {
    // Writing goes on at the end, so the position is the length so far: 2147483647 still passes,
    // 2147483648 fails. The test uses the 64-bit position because Pos narrows it to 32 bits.
    if (file.Position() <= 0x7FFFFFFF) return true;
    errno = EOVERFLOW;
    return false;
}

// Overwrites four bytes already written and returns to where writing stood, so the next record
// still goes to the end.
void PatchLong(TFile& file, int64_t at, int32_t value) {
    const int64_t end = file.Position();
    file.Seek(at);
    WriteLong(value, file);
    file.Seek(end);
}

void WriteData(TData* data, int16_t kind, TFile& file) {
    if (data) {
        data->Write(file);
        return;
    }
    // A null record still has to put bytes here, after the object's info or the entry's id. The
    // kind's default record is used, or a placeholder of the 16 base bytes for a kind the factory
    // does not make.
    std::unique_ptr<TData> fresh(CreateDataOfKind(kind));
    if (!fresh) fresh = std::make_unique<TPlaceholderData>();
    fresh->Write(file);
}

// An offset table (stored position, then offsets) whose entries are written by
// `entry`; head bytes before the stored position are the caller's.
// tableOffset: where the table (with its head) starts.
template <class Entry>
void WriteOffsetTable(TFile& file, int32_t tableOffset, int count, int32_t shift, Entry entry) {
    // With the table at 1000, no head, two entries and a shift of 100, 900 is stored at 1000, the
    // slots lie at 1004 and 1008, and the first entry, at 1012, is recorded as 912. Adding the
    // difference 1000 - 900 gives 1012 back.
    WriteLong(tableOffset - shift, file);
    const int64_t slotsAt = file.Position();
    for (int i = 0; i < count; ++i) WriteLong(int32_t(0), file);
    for (int i = 0; i < count; ++i) {
        // The slot is filled before the entry is written, while the position is still the entry's
        // start.
        PatchLong(file, slotsAt + 4 * i, Pos(file) - shift);
        entry(i);
    }
}

void WriteTableHead(TFile& file, int16_t count) {
    WriteLong(kRuntimeMagic, file);
    WriteShort(count, file);
}

// Returns the page's start for the page table. The offsets in the page header are real file
// positions; shift changes only what the two offset tables store.
int32_t WritePage(TWriterPage& page, TFile& file, float version, int32_t shift) {
    const int32_t start = Pos(file);
    TPageHeader h;
    h.Position = start;
    // Such a page is a header alone, with magic 0 and a length covering just itself; none of its
    // objects or settings are written.
    if (!page.Readable) {
        h.Magic = 0;
        h.Length = kPageHeaderSize;
        WritePageHeader(h, file);
        return start;
    }
    // The end entry is part of the object count: three objects with an EndKind give 4, and index 3
    // then takes the branch below that writes an info with no data record after it.
    const size_t endEntries = page.EndKind ? 1 : 0;
    h.ObjectCount = int16_t(page.Objects.size() + endEntries);
    h.DataCount = int16_t(page.DataEntries.size());
    WritePageHeader(h, file);

    h.BackgroundOffset = Pos(file);
    page.Background.Write(file);
    h.HiddenListOffset = Pos(file);
    page.HiddenObjects.Write(file);
    h.PageInfoOffset = Pos(file);
    page.Info.Write(file, version);
    // Follows the page info directly, with no header offset set for it; the version alone decides
    // whether it is present.
    if (version > BookVersion(2, 7)) page.DBInfo.Write(file);

    h.ObjectTableOffset = Pos(file);
    WriteOffsetTable(file, h.ObjectTableOffset, h.ObjectCount, shift, [&](int i) {
        if (size_t(i) == page.Objects.size()) {
            TObjectInfo end;
            end.Header.Kind = *page.EndKind;
            end.Write(file, version);
            return;
        }
        TWriterObject& o = page.Objects[size_t(i)];
        o.Info.Write(file, version);
        WriteData(o.Data.get(), o.Info.Header.Kind, file);
    });
    h.DataTableOffset = Pos(file);
    WriteOffsetTable(file, h.DataTableOffset, h.DataCount, shift, [&](int i) {
        TWriterDataEntry& d = page.DataEntries[size_t(i)];
        WriteLong(d.ObjectId, file);
        WriteData(d.Data.get(), d.Kind, file);
    });

    if (version > BookVersion(2, 6) && page.HasExtension) {
        const int32_t block = Pos(file);
        h.ExtensionOffset = block;
        // Slot values count from the start of this block, so the enter actions sit at 24, just
        // past the six 32-bit slots. A part that is not written keeps -1, and slot 5 keeps it in
        // every version.
        int32_t ext[6] = {-1, -1, -1, -1, -1, -1};
        WriteLongFields(ext, file);
        ext[0] = Pos(file) - block;
        for (auto& a : page.EnterActions) a.WriteForm(file, version);
        ext[1] = Pos(file) - block;
        for (auto& a : page.LeaveActions) a.WriteForm(file, version);
        // Version 3.1 itself still gets the two action lists only; menu, tab order and page
        // options need a later one.
        if (version > BookVersion(3, 1)) {
            if (page.HasMenu) {
                ext[2] = Pos(file) - block;
                WriteShort(page.MenuBarOn, file);
                WriteShort(int16_t(page.MenuItems.size()), file);
                for (auto& item : page.MenuItems) item->WriteForm(file, version);
            }
            if (page.HasTabOrder) {
                ext[3] = Pos(file) - block;
                page.TabOrder.Write(file);
            }
            if (page.HasPageOptions) {
                ext[4] = Pos(file) - block;
                WriteShort(page.PageOptionsFlag, file);
                // A zero flag ends the part. Otherwise the options take the form of their own
                // version, which may differ from the book's.
                if (page.PageOptionsFlag) page.PageOptions.WriteForm(file, page.PageOptions.Major, page.PageOptions.Minor);
            }
        }
        const int32_t end = Pos(file);
        file.Seek(block);
        WriteLongFields(ext, file);
        file.Seek(end);
    }
    h.Length = Pos(file) - start;
    const int32_t end = Pos(file);
    file.Seek(start);
    WritePageHeader(h, file);
    file.Seek(end);
    return start;
}
}  // namespace

TWriterPage::TWriterPage() {
    Info.Header.Kind = kPageKind;
    Info.Timing.Init(0, 16, 88, 16, kTimingShownAtStart);
}

bool WriteRuntimeFile(TWriterBook& book, TFile& file, uint8_t major, uint8_t minor, std::string* error) {
    const float version = BookVersion(major, minor);
    // Lives until the function returns, and so spans every record write below; the data records'
    // Write is given the file but no version.
    const TWritingVersion records(version);
    file.ClearFailed();
    file.Seek(0);
    WriteBookHeader(book.Header, file);
    book.Options.WriteForm(file, major, minor);

    std::vector<TPagePointer> table;
    for (TWriterPage& page : book.Pages) {
        // The table is collected in memory, since a page's offset is known only when its turn
        // comes, and is written after the start block.
        table.push_back({WritePage(page, file, version, book.TableShift), page.PageId});
        if (!Reachable(file)) return false;
    }

    if (book.WriteGlobalTables) {
        // Taken before the head is written, so the offset leads to the magic, and the position
        // stored inside the table refers to the same place.
        book.StartBlock.GlobalObjectTableOffset = Pos(file);
        WriteTableHead(file, int16_t(book.GlobalObjects.size()));
        WriteOffsetTable(file, book.StartBlock.GlobalObjectTableOffset, int(book.GlobalObjects.size()), book.TableShift, [&](int i) {
            TWriterObject& o = book.GlobalObjects[size_t(i)];
            o.Info.Write(file, version);
            WriteData(o.Data.get(), o.Info.Header.Kind, file);
        });
        book.StartBlock.GlobalInfoTableOffset = Pos(file);
        WriteTableHead(file, int16_t(book.PageDataObjects.size()));
        WriteOffsetTable(file, book.StartBlock.GlobalInfoTableOffset, int(book.PageDataObjects.size()), book.TableShift,
                         [&](int i) { book.PageDataObjects[size_t(i)].Write(file, version); });
    }
    if (!Reachable(file)) return false;
    book.Header.StartBlockOffset = Pos(file);
    WriteStartBlock(book.StartBlock, file);

    book.Header.PageTableOffset = Pos(file);
    WritePageTableEntries(table, file);
    if (!Reachable(file)) return false;

    file.Seek(0);
    WriteBookHeader(book.Header, file);
    file.Seek(0, TFile::end);
    if (!file.Good()) {
        if (error) *error = "write failed";
        return false;
    }
    return true;
}

namespace {
// "PATH: cause" for a file whose writes did not all succeed.
std::string WriteFailure(const std::string& path, int code) {
    if (code == EOVERFLOW) return plat::ShownName(path) + ": larger than 2147483647 bytes, the most a book's offsets reach";
    return plat::ShownName(path) + ": " + (code != 0 ? plat::ErrorText(code) : std::string("short write"));
}
}  // namespace

bool WriteBookFiles(TWriterBook& book, const std::string& nativePath, uint8_t major, uint8_t minor,
                    plat::StagedFiles& files, std::string* error) {
    std::string message;
    plat::StagedFile* staged = files.Add(nativePath, message);
    if (!staged) {
        if (error) *error = message;
        return false;
    }
    TFile file(staged->fd(), false);
    // Cleared so that a code left by an earlier call is not reported as the cause; if it is still
    // 0 after a failure, the message says "short write".
    errno = 0;
    if (!WriteRuntimeFile(book, file, major, minor, error)) {
        if (error) *error = WriteFailure(nativePath, errno);
        return false;
    }
    // A book without fonts stages the runtime file alone.
    if (book.Fonts.empty()) return true;
    const std::string fontPath = FontFileOf(nativePath);
    plat::StagedFile* fontFile = files.Add(fontPath, message);
    if (!fontFile) {
        if (error) *error = message;
        return false;
    }
    TFile fonts(fontFile->fd(), false);
    errno = 0;
    TFontManager::Save(book.Fonts, fonts);
    if (!fonts.Good()) {
        if (error) *error = WriteFailure(fontPath, errno);
        return false;
    }
    return true;
}

bool WriteBookFiles(TWriterBook& book, const std::string& nativePath, uint8_t major, uint8_t minor,
                    std::string* error) {
    // Local to this call: a failure returns before CommitAll, so neither target has been replaced
    // by then.
    plat::StagedFiles files;
    std::string message;
    if (!WriteBookFiles(book, nativePath, major, minor, files, error)) return false;
    if (!files.CommitAll(message)) {
        if (error) *error = message;
        return false;
    }
    return true;
}
