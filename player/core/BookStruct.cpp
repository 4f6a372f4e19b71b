/*
 * Opens a runtime file, checks it and loads its book: header, options, page table, start block and
 * global objects, with single pages loaded on demand. Opening runs through Accept, which drops the
 * old book, tests the new file and calls ReadBook only once the tests have passed. The page
 * manager borrows the file through a raw pointer, so Close releases both together. Loading a page
 * first works out a scale from the work area, if a query for it is set. Media paths follow the
 * book's path mode, which already matters while the options record is being read.
 */
#include "core/BookStruct.h"
#include "core/PlayerServices.h"
#include "sys/EventLoop.h"

#include <algorithm>
#include <cmath>

#include "fs/FileOps.h"

namespace {
TBookStruct* gCurrentBook = nullptr;

// A function-local static is built on first use, so the query can be set even while other globals
// are still being initialised.
TWorkAreaQuery& WorkAreaQuery() {
    static TWorkAreaQuery query;
    return query;
}

struct TSplitPath {
    std::string Drive, Folder, Name, Ext;
};

// The four parts joined in order give the path back: "C:\pics\a.b.bmp" becomes "C:", "\pics\",
// "a.b" and ".bmp". The folder keeps its final separator, and it is cut off before the dot is
// sought, so a dot in a folder name never starts the extension.
TSplitPath SplitWindowsPath(const std::string& path) {
    TSplitPath s;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        s.Drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    const size_t slash = rest.find_last_of("\\/");
    if (slash != std::string::npos) {
        s.Folder = rest.substr(0, slash + 1);
        rest = rest.substr(slash + 1);
    }
    const size_t dot = rest.find_last_of('.');
    if (dot != std::string::npos) {
        s.Ext = rest.substr(dot);
        rest = rest.substr(0, dot);
    }
    s.Name = rest;
    return s;
}

// Trims blanks, ensures a trailing backslash, drops one leading backslash;
// false when nothing is left.
bool MakeRelativeDir(std::string& dir) {
    const size_t a = dir.find_first_not_of(' ');
    if (a == std::string::npos) {
        dir.clear();
        return false;
    }
    dir = dir.substr(a, dir.find_last_not_of(' ') - a + 1);
    // The result is appended to a folder that already ends in a separator: " \DATA " becomes
    // "DATA\".
    if (dir.back() != '\\') dir += '\\';
    if (dir.front() == '\\') dir.erase(0, 1);
    return true;
}
}  // namespace

TBookStruct* CurrentBook() { return gCurrentBook; }
void SetCurrentBook(TBookStruct* book) { gCurrentBook = book; }
void SetWorkAreaQuery(TWorkAreaQuery query) { WorkAreaQuery() = std::move(query); }
bool HasWorkAreaQuery() { return bool(WorkAreaQuery()); }

const char* BookLoadErrorText(TBookLoadError e) {
    switch (e) {
    case TBookLoadError::None: return "";
    // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
    // and the "ff" of the next word would join it.
    case TBookLoadError::CannotOpen: return "Die Datei l\xE4sst sich nicht \xF6" "ffnen.";
    case TBookLoadError::BadPageTableMagic:
    case TBookLoadError::NotRuntimeFile: return "Die Datei ist keine ZQV-Laufzeitdatei.";
    case TBookLoadError::PageTableCut:
        return "Die Laufzeitdatei ist besch\xE4" "digt: die Seitentabelle passt nicht in die Datei.";
    case TBookLoadError::NoReadablePage: return "Die Laufzeitdatei ist besch\xE4" "digt: keine Seite ist lesbar.";
    case TBookLoadError::NoPageArea:
        return "Die Laufzeitdatei ist besch\xE4" "digt: ihre Seite hat keine Fl\xE4" "che (Breite oder H\xF6" "he 0 oder kleiner).";
    }
    return "";
}

bool HasPageArea(const TBookStructOptions& options) {
    // A book that fills the work area takes its frame from there.
    if (options.Flags & kOptFitWorkArea) return true;
    // Both sides must be positive: 800 x 0 fails, and so does a rectangle whose right edge lies
    // left of its left edge.
    return options.Geometry.Rect.Width() > 0 && options.Geometry.Rect.Height() > 0;
}

// Tests a file without building a book or touching the current one's tables. The first failing
// test decides the answer, so a file with several defects reports the earliest. The page area is
// tested here but not in Accept.
TBookLoadError RuntimeFileRefusal(const std::string& fileName, bool nativePath) {
    TFile file;
    if (!(nativePath ? file.OpenNative(fileName, TFile::ReadOnly) : file.Open(fileName, TFile::ReadOnly)))
        return TBookLoadError::CannotOpen;
    TBookHeader header;
    int32_t magic = -1;
    if (!ReadBookHeader(header, file) || !SeekTo(file, header.PageTableOffset) || !ReadLong(magic, file) ||
        magic != kRuntimeMagic)
        return TBookLoadError::BadPageTableMagic;
    // The options record follows the header directly: four 32-bit values make 16 bytes.
    file.Seek(16);
    TBookStructOptions options;
    options.Read(file);
    if (!(options.Flags & kOptRuntimeFile)) return TBookLoadError::NotRuntimeFile;
    if (!HasPageArea(options)) return TBookLoadError::NoPageArea;
    std::vector<TPagePointer> table;
    if (!ReadPageTableEntries(file, header.PageTableOffset, table)) return TBookLoadError::PageTableCut;
    // A table without entries is accepted; only a table whose listed pages all fail counts as
    // damage.
    if (table.empty()) return TBookLoadError::None;
    for (const TPagePointer& page : table) {
        TPageHeader h;
        if (SeekTo(file, page.Offset) && ReadPageHeader(h, file) && h.Magic == kRuntimeMagic) return TBookLoadError::None;
    }
    return TBookLoadError::NoReadablePage;
}

TBookStruct::TBookStruct(TObjectWindow* owner) : OwnerWindow(owner) {
    SetCurrentBook(this);
    FontManager.CollectSystemFaces();
}

TBookStruct::~TBookStruct() {
    // A page change held for later would reach a book that has gone.
    plat::DropModalRequest();
    Close();
    FontManager.RemoveAll();
    // Another book may have become current since this one was built; its registration must stay.
    if (gCurrentBook == this) gCurrentBook = nullptr;
}

void TBookStruct::Close() {
    // Words gathered from this book must not lead into the next one.
    if (File && PlayerServices().BookFileChanged) PlayerServices().BookFileChanged();
    PageTable.clear();
    // The manager goes before the file, as it holds a plain pointer to it.
    PageManager.reset();
    File.reset();
}

bool TBookStruct::OpenRuntimeFile(const std::string& fileName, bool nativePath) {
    // Both members are set before Accept, because reading the options resolves the contour path
    // against them.
    FileName = fileName;
    NativePath = nativePath;
    auto open = [&](const std::string& name) {
        auto f = std::make_unique<TFile>();
        const bool ok = nativePath ? f->OpenNative(name, TFile::ReadOnly) : f->Open(name, TFile::ReadOnly);
        return ok ? std::move(f) : nullptr;
    };
    std::unique_ptr<TFile> file = open(FileName);
    // The font file is found as the player finds a Windows-form name, ignoring case.
    std::unique_ptr<TFile> fonts =
        file ? open(nativePath ? FontFileOfNative(FileName) : FontFileOf(FileName)) : nullptr;
    return Accept(std::move(file), fonts.get());
}

bool TBookStruct::OpenRuntimeStream(std::unique_ptr<TFile> file) { return Accept(std::move(file), nullptr); }

// Takes ownership of the file but only borrows the fonts, which are used during this call alone.
// The previous book is closed first, so after a refusal there is no open book, just LoadError with
// the reason.
bool TBookStruct::Accept(std::unique_ptr<TFile> file, TFile* fonts) {
    Close();
    CurrentPage = 0;
    PreviousPage = -1;
    SequenceIndex = 0;
    Header = TBookHeader{};
    Options = TBookStructOptions{};
    PageManager = std::make_unique<TObjectManager>(OwnerWindow);
    PageManager->Observer = LoadObserver;
    PageManager->Init();
    Loaded = false;
    LoadError = TBookLoadError::None;
    if (!file || !file->IsOpen()) {
        LoadError = TBookLoadError::CannotOpen;
        return false;
    }
    if (!ReadHeader(*file)) {
        LoadError = TBookLoadError::BadPageTableMagic;
        return false;
    }
    if (fonts) FontManager.Load(*fonts, true);
    if (!(Options.Flags & kOptRuntimeFile)) {
        LoadError = TBookLoadError::NotRuntimeFile;
        return false;
    }
    // The page test reads through the manager, so it needs the pointer before File owns the
    // object. Moving the unique_ptr later leaves the address unchanged.
    PageManager->File = file.get();
    if (const TBookLoadError damage = PageTableDamage(*file); damage != TBookLoadError::None) {
        // The local file is destroyed on return, so the manager must not keep its address.
        PageManager->File = nullptr;
        PageTable.clear();
        LoadError = damage;
        return false;
    }
    Loaded = true;
    // ReadBook works on the member and returns at once when it is empty, so ownership moves first.
    File = std::move(file);
    ReadBook();
    return true;
}

TBookLoadError TBookStruct::PageTableDamage(TFile& file) {
    // A damaged file is refused rather than shown as a book without pages.
    if (!ReadPageTable(file, Header.PageTableOffset)) return TBookLoadError::PageTableCut;
    if (PageTable.empty()) return TBookLoadError::None;
    TPageHeader header;
    // One readable page is enough; a book with some broken pages still opens.
    for (const TPagePointer& page : PageTable)
        if (PageManager->ReadPageHeader(page.Offset, header)) return TBookLoadError::None;
    return TBookLoadError::NoReadablePage;
}

// Runs twice for an accepted file, once to test it and again from ReadBook. It moves the file
// position and overwrites Header and Options, even when the magic test then fails.
bool TBookStruct::ReadHeader(TFile& file) {
    if (file.Seek(0) != 0) return false;
    TBookHeader h;
    if (!ReadBookHeader(h, file)) return false;
    Header = h;
    int32_t magic = -1;
    if (!SeekTo(file, Header.PageTableOffset) || !ReadLong(magic, file) || magic != kRuntimeMagic) return false;
    file.Seek(16);
    Options.Read(file);
    // The records that follow are read in the forms of the book's version.
    file.SetRecordForms(VersionCode(Options.Major, Options.Minor));
    return true;
}

bool TBookStruct::ReadPageTable(TFile& file, int32_t offset) { return ReadPageTableEntries(file, offset, PageTable); }

// False means the table is cut short. A missing magic or a count of zero or less gives true with
// an empty table, so callers wanting a strict test check the magic themselves.
bool ReadPageTableEntries(TFile& file, int32_t offset, std::vector<TPagePointer>& table) {
    table.clear();
    int32_t magic = -1, count = 0;
    if (!SeekTo(file, offset) || !ReadLong(magic, file) || magic != kRuntimeMagic) return true;
    if (!ReadLong(count, file)) return false;
    if (count <= 0) return true;
    // Checked before the allocation, so a damaged count cannot ask for a huge buffer. Each entry
    // takes 8 bytes: offset and page id.
    if (!FitsInFile(file, count, 8)) return false;
    std::vector<int32_t> raw(static_cast<size_t>(count) * 2);
    if (!ReadLongs(raw.data(), raw.size(), file)) return false;
    table.resize(static_cast<size_t>(count));
    // Values alternate, so entry 2 takes raw[4] as its offset and raw[5] as its id.
    for (size_t i = 0; i < table.size(); ++i) table[i] = {raw[2 * i], raw[2 * i + 1]};
    return true;
}

void TBookStruct::WriteHeader(TFile& file) {
    file.Seek(0);
    WriteBookHeader(Header, file);
    Options.Write(file);
}

void TBookStruct::WritePageTable(TFile& file) const { WritePageTableEntries(PageTable, file); }

void WritePageTableEntries(const std::vector<TPagePointer>& table, TFile& file) {
    WriteLong(kRuntimeMagic, file);
    WriteLong(int32_t(table.size()), file);
    for (const TPagePointer& p : table) WriteLongFields({p.Offset, p.PageId}, file);
}

void TBookStruct::ReadBook() {
    if (!File) return;
    ReadHeader(*File);
    ReadPageTable(*File, Header.PageTableOffset);
    StartBlock = TStartBlock{};
    if (SeekTo(*File, Header.StartBlockOffset)) {
        TStartBlock b;
        if (ReadStartBlock(b, *File)) StartBlock = b;
    }
    PageManager->StartBlock = StartBlock;
    double x = 1.0, y = 1.0;
    int32_t offset = 0;
    // Global objects are scaled once, by the first page's factors; without such a page both stay
    // 1.0.
    if (GetPageOffset(0, offset)) ReadPageOptions(offset, x, y);
    PageManager->ReadGlobalObjects(StartBlock.GlobalObjectTableOffset, x, y);
    PageManager->ReadPageDataObjects(StartBlock.GlobalInfoTableOffset);
}

bool TBookStruct::GetPageOffset(int n, int32_t& offset) const {
    if (n < 0 || n >= PageCount()) return false;
    offset = PageTable[size_t(n)].Offset;
    return true;
}

// Searches in table order, so the first of several equal ids wins; n becomes -1 when none matches.
bool TBookStruct::FindPage(int32_t pageId, int& n) const {
    for (size_t i = 0; i < PageTable.size(); ++i)
        if (PageTable[i].PageId == pageId) {
            n = int(i);
            return true;
        }
    n = -1;
    return false;
}

bool TBookStruct::PagesHoldKind(int16_t kind, int pages) {
    if (!File) return false;
    // A separate manager does the reading, so the objects of the page on show are left alone. The
    // file is shared, however, which is why its position is saved and put back at the end.
    TObjectManager reader(nullptr);
    reader.File = File.get();
    const int64_t at = File->Position();
    bool found = false;
    // A negative page count becomes 0 before the unsigned cast; otherwise it would turn into a
    // huge number.
    const size_t count = std::min(PageTable.size(), size_t(std::max(pages, 0)));
    for (size_t n = 0; n < count && !found; ++n) {
        TPageHeader header;
        std::vector<int64_t> offsets;
        // The header alone: the page record is not read whole.
        if (!SeekTo(*File, PageTable[n].Offset) || !::ReadPageHeader(header, *File) || header.Magic != kRuntimeMagic ||
            !reader.ReadObjects(header.ObjectTableOffset, header.ObjectCount, offsets))
            continue;
        for (int64_t o : offsets) {
            // The kind is the first 16-bit value of an object record, so nothing more of it is
            // read.
            int16_t k = -1;
            if (SeekTo(*File, o) && ReadShort(k, *File) && k == kind) {
                found = true;
                break;
            }
        }
    }
    File->Seek(at);
    return found;
}

bool TBookStruct::ReadPageInfo(int n, TObjectInfo& info) {
    int32_t offset = -1;
    TPageHeader header;
    if (!PageManager || !GetPageOffset(n, offset) || !PageManager->ReadPageHeader(offset, header)) return false;
    return PageManager->ReadObjectInfo(header.PageInfoOffset, info);
}

bool TBookStruct::GetPageId(int n, int32_t& pageId) const {
    pageId = -1;
    if (n < 0 || n >= PageCount()) return false;
    pageId = PageTable[size_t(n)].PageId;
    return true;
}

// The result may refer into the page manager, so it must not be kept across Close, which destroys
// that manager.
TBookStructOptions& TBookStruct::GetEffectiveOptions() {
    if (PageManager && PageManager->HasPageOptions) return PageManager->PageOptions;
    return Options;
}

// Finds the factors that stretch a page to the work area. On false both factors are 1.0, so
// callers may ignore the result. The file position is not restored.
bool TBookStruct::ReadPageOptions(int32_t offset, double& x, double& y) {
    x = y = 1.0;
    // Without a work area nothing is scaled: the record is not read.
    if (!WorkAreaQuery() || !File || !PageManager || !VersionAbove(3, 1)) return false;
    TPageHeader header;
    if (!PageManager->ReadPageHeader(offset, header) || header.ExtensionOffset == -1) return false;
    if (!SeekTo(*File, header.ExtensionOffset)) return false;
    int32_t ext[6] = {-1, -1, -1, -1, -1, -1};
    for (int32_t& e : ext) ReadLong(e, *File);
    // The fifth entry is an offset relative to the extension block, not to the file; -1 marks it
    // as absent.
    if (ext[4] == -1 || !SeekTo(*File, int64_t(header.ExtensionOffset) + ext[4])) return false;
    int16_t hasOptions = 0;
    ReadShort(hasOptions, *File);
    TRect reference;
    // A page with its own options decides alone: if it lacks the fit flag, the book's flag is not
    // consulted.
    if (hasOptions) {
        TBookStructOptions pageOptions;
        pageOptions.Read(*File);
        if (!(pageOptions.Flags & kOptFitWorkArea)) return false;
        reference = pageOptions.Geometry.Rect;
    } else if (Options.Flags & kOptFitWorkArea) {
        reference = Options.Geometry.Rect;
    } else {
        return false;
    }
    // A page of zero width or height is not scaled.
    if (reference.Width() == 0 || reference.Height() == 0) return false;
    TRect area;
    if (!WorkAreaQuery() || !WorkAreaQuery()(area)) return false;
    // The axes are scaled independently, so proportions can change: an 800 x 600 page on a 1920 x
    // 1080 area gives 2.4 and 1.8.
    x = double(area.Width()) / reference.Width();
    y = double(area.Height()) / reference.Height();
    return true;
}

bool TBookStruct::LoadPageRecord(int n) {
    int32_t offset = 0;
    if (!PageManager || !GetPageOffset(n, offset)) return false;
    // Reached only for a valid page number, so a bad one leaves the loaded page in place.
    PageManager->ClearPage();
    double x = 1.0, y = 1.0;
    ReadPageOptions(offset, x, y);
    return PageManager->LoadPage(offset, nullptr, x, y);
}

// Rewrites a stored path by mode 1, 2 or 3; other modes leave it as it is. A caller may pass its
// own mode and folder, as the options record does, and mode 2 then normalises that folder string
// in place. Books opened by native path count as having no runtime path.
void TBookStruct::ResolveMediaPath(std::string& path, const int16_t* mode, std::string* folder) const {
    if (path.empty() || path.size() >= 260 || KeepStoredPaths) return;
    const int16_t m = mode ? *mode : Options.PathMode;
    const std::string& runtimePath = NativePath ? std::string() : FileName;
    // Only a real drive prefix is replaced; a relative name is left alone.
    auto hasDrive = [](const std::string& p) { return p.size() >= 2 && p[1] == ':'; };
    if (m == 1) {
        if (!hasDrive(path)) return;
        // Only the letter changes: "C:\snd\a.wav" with the book on E: becomes "E:\snd\a.wav".
        // Without a runtime path the program's drive is used.
        if (hasDrive(runtimePath)) path[0] = runtimePath[0];
        else if (runtimePath.empty() && hasDrive(ProgramFolder)) path[0] = ProgramFolder[0];
    } else if (m == 2) {
        const TSplitPath p = SplitWindowsPath(path);
        std::string dataFolder = Options.DataFolder;
        std::string& dir = (mode && folder) ? *folder : dataFolder;
        // Only name and extension survive. With program folder "D:\PLAY\" and data folder
        // "\DATA\", "C:\pics\a.bmp" becomes "D:\PLAY\DATA\a.bmp". No separator is added, so
        // ProgramFolder must end in one.
        std::string result = ProgramFolder;
        if (MakeRelativeDir(dir)) result += dir;
        path = result + p.Name + p.Ext;
    } else if (m == 3) {
        // Mode 3 looks for an existing file in a fixed order: the stored path, the same path on
        // the book's drive, then the bare name in the book's folder. If none exists, the path
        // stays as stored.
        if (path.size() < 2 || plat::IsFile(path) || runtimePath.empty()) return;
        const TSplitPath book = SplitWindowsPath(runtimePath);
        std::string tried = path;
        if (book.Drive.empty()) return;
        if (hasDrive(path)) {
            tried[0] = book.Drive[0];
            if (plat::IsFile(tried)) {
                path = tried;
                return;
            }
        }
        const TSplitPath p = SplitWindowsPath(path);
        tried = book.Drive + book.Folder + p.Name + p.Ext;
        if (plat::IsFile(tried)) path = tried;
    }
}
