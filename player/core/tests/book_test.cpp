// Opening a runtime file: header, options, page table, start block and the
// book-wide tables, assembled by hand; refusals; page lookups; path modes.
#include <gtest/gtest.h>

#include "PageBytes.h"
#include "core/BookStruct.h"

namespace {

// Describes a small book and its damage. The defaults give a runtime book that opens, with two
// pages of one object each. A pageCountOverride of -99 means no override, so that count itself
// cannot be tested.
struct BookSpec {
    int32_t optionFlags = 0x1002;
    bool goodTableMagic = true;
    int32_t pageCountOverride = -99;
    std::vector<int32_t> pageIds = {10, 20};
    bool globals = true;
    std::vector<bool> goodPageMagic = {true, true};
    std::vector<int16_t> pageKinds = {};  // each page's object's kind (0 when not given)
    size_t cutBytes = 0;  // the file ends this many bytes early
};

// Lays the book out as header, options, pages, book-wide tables, start block and page table. The
// 16 header bytes are zeros at first and are patched at the end, when the positions are known.
// Because the page table ends the file, cutBytes = 1 removes the last byte of the last page id.
std::string BookBytes(const BookSpec& s) {
    Bytes b;
    b.zeros(16);
    const size_t options = b.size();
    b.i32(0).i32(s.optionFlags).u8(32).i16(1).u8(3).u8(9).fixed("Info", 80).fixed("Buch", 64);
    b.i16(0).rect(0, 0, 640, 480).i16(1).str("\\DATA\\");
    AppendBackground(b, 2, 0x0000FF);
    b.i16(0).i32(3).str("").zeros(10);
    b.patch32(options, int64_t(b.size() - options));

    std::vector<size_t> pages;
    for (size_t i = 0; i < s.pageIds.size(); ++i) {
        PageSpec p;
        // Pages beyond the end of goodPageMagic get the good magic, so a spec with three page ids
        // need not extend the list.
        p.goodMagic = i >= s.goodPageMagic.size() || s.goodPageMagic[i];
        InfoSpec o;
        o.id = int32_t(100 + i);
        o.kind = i < s.pageKinds.size() ? s.pageKinds[i] : 0;
        o.styleFlags = 0x104;
        p.objects = {o};
        pages.push_back(AppendPage(b, p));
    }
    // A position of -1 in the start block stands for a table that is not there.
    int64_t globalTable = -1, dataTable = -1;
    if (s.globals) {
        globalTable = int64_t(b.size());
        // Magic, count and the table's own position come first, then a slot for the one record.
        // The slot is patched with the position right behind it, where the record starts.
        b.i32(0x79EE9540).i16(1).i32(globalTable);
        const size_t slot = b.size();
        b.i32(0);
        b.patch32(slot, int64_t(b.size()));
        InfoSpec g;
        g.kind = 6;
        g.id = 7;
        g.group = 1;
        g.styleFlags = 0x101;
        AppendInfo(b, g);
        // The global object has a data record after its properties; the object of the second table
        // below has none.
        AppendData(b);
        dataTable = int64_t(b.size());
        b.i32(0x79EE9540).i16(1).i32(dataTable);
        const size_t slot2 = b.size();
        b.i32(0);
        b.patch32(slot2, int64_t(b.size()));
        InfoSpec d;
        d.id = 8;
        d.styleFlags = 0x102;
        AppendInfo(b, d);
    }
    const int64_t start = int64_t(b.size());
    b.i32(77).i32(globalTable).i32(dataTable).i32(-1);
    const int64_t table = int64_t(b.size());
    b.i32(s.goodTableMagic ? 0x79EE9540 : 0x79EE9541);
    // The override changes the count alone. The entries still follow pageIds, so a larger count
    // makes the table run past the end of the file.
    b.i32(s.pageCountOverride != -99 ? s.pageCountOverride : int64_t(s.pageIds.size()));
    for (size_t i = 0; i < s.pageIds.size(); ++i) b.i32(int64_t(pages[i])).i32(s.pageIds[i]);
    // Header order: position of the page table, position of the start block, page id counter, and
    // -1.
    b.patch32(0, table).patch32(4, start).patch32(8, 2).patch32(12, -1);
    return b.str().substr(0, b.size() - s.cutBytes);
}

TEST(Book, OpensAndReadsBookWideObjects) {
    std::string path;
    const std::string bytes = BookBytes({});
    // Called for the file it leaves on disk; the returned handle is gone at the end of the
    // statement, before the book opens the path.
    OpenBytes(bytes, &path);
    TBookStruct book;
    ASSERT_TRUE(book.OpenRuntimeFile(path, true)) << BookLoadErrorText(book.LoadError);
    EXPECT_TRUE(book.Loaded);
    EXPECT_EQ(book.Header.PageIdCounter, 2);
    EXPECT_STREQ(book.Options.Title, "Buch");
    EXPECT_EQ(book.PageCount(), 2);
    EXPECT_EQ(book.StartBlock.ObjectIdCounter, 77);
    EXPECT_EQ(book.PageManager->StartBlock.ObjectIdCounter, 77);
    // The book-wide objects are there before a page is loaded, with the one from the data table
    // (8) ahead of the global one (7).
    ASSERT_EQ(book.PageManager->Objects.size(), 2u);
    EXPECT_EQ(book.PageManager->Objects[0]->Id(), 8);
    EXPECT_EQ(book.PageManager->Objects[1]->Id(), 7);
    for (int n = 0; n < book.PageCount(); ++n) {
        ASSERT_TRUE(book.LoadPageRecord(n));
        // Three after the second load as well, not four: a page's objects replace those of the
        // page before, and the two book-wide ones stay behind them.
        ASSERT_EQ(book.PageManager->Objects.size(), 3u);
        EXPECT_EQ(book.PageManager->Objects[0]->Id(), 100 + n);
    }
    book.Close();
    TFile again;
    ASSERT_TRUE(again.OpenNative(path, TFile::ReadOnly));
    EXPECT_EQ(ReadBack(again), bytes) << "the player never writes into the runtime file";
}

// Each table entry changes one thing in a good book. Option flags 0x1000 are the usual 0x1002
// without bit 0x2, and a count of 5000 would need 40000 bytes of entries where 16 are stored.
TEST(Book, RefusedFiles) {
    struct Case {
        BookSpec spec;
        TBookLoadError error;
    } cases[] = {
        {{.goodTableMagic = false}, TBookLoadError::BadPageTableMagic},
        {{.optionFlags = 0x1000}, TBookLoadError::NotRuntimeFile},
        // Damaged files are refused, not shown as books without pages.
        {{.cutBytes = 1}, TBookLoadError::PageTableCut},
        {{.pageCountOverride = 5000}, TBookLoadError::PageTableCut},
        {{.goodPageMagic = {false, false}}, TBookLoadError::NoReadablePage},
    };
    for (const Case& c : cases) {
        std::string path;
        OpenBytes(BookBytes(c.spec), &path);
        TBookStruct book;
        EXPECT_FALSE(book.OpenRuntimeFile(path, true));
        EXPECT_EQ(book.LoadError, c.error);
        EXPECT_FALSE(book.Loaded);
    }
    TBookStruct book;
    EXPECT_FALSE(book.OpenRuntimeFile("/nonexistent/book.zqv", true));
    EXPECT_EQ(book.LoadError, TBookLoadError::CannotOpen);

    std::string path;
    // The options in this file are intact and hold the title Buch, so an empty title shows that
    // they are not taken over when the page table is refused.
    OpenBytes(BookBytes({.goodTableMagic = false}), &path);
    TBookStruct wrong;
    wrong.OpenRuntimeFile(path, true);
    EXPECT_STREQ(wrong.Options.Title, "") << "a wrong magic keeps the default options";
    EXPECT_EQ(wrong.Options.Flags, kOptDefault);
}

// A zero or negative count opens as a book without pages, unlike a count too large for the file,
// which is refused. A count of 1 leaves the second entry unused.
TEST(Book, PageTableCounts) {
    struct Case {
        int32_t count;
        int pages;
    } cases[] = {{0, 0}, {-4, 0}, {2, 2}, {1, 1}};
    for (const Case& c : cases) {
        std::string path;
        OpenBytes(BookBytes({.pageCountOverride = c.count}), &path);
        TBookStruct book;
        ASSERT_TRUE(book.OpenRuntimeFile(path, true));
        EXPECT_EQ(book.PageCount(), c.pages) << c.count;
    }
}

// A book is refused for unreadable pages when none can be read. Here the bad page still counts and
// keeps its number, so a caller must check the result of LoadPageRecord for it.
TEST(Book, OnePageReadableIsEnough) {
    std::string path;
    OpenBytes(BookBytes({.goodPageMagic = {false, true}}), &path);
    TBookStruct book;
    ASSERT_TRUE(book.OpenRuntimeFile(path, true)) << BookLoadErrorText(book.LoadError);
    EXPECT_EQ(book.PageCount(), 2);
    EXPECT_FALSE(book.LoadPageRecord(0));
    EXPECT_EQ(book.PageManager->LastStop, TPageStop::Header);
    EXPECT_TRUE(book.LoadPageRecord(1));
}

TEST(Book, PageLookups) {
    std::string path;
    OpenBytes(BookBytes({.pageIds = {10, 20, 10}}), &path);
    TBookStruct book;
    ASSERT_TRUE(book.OpenRuntimeFile(path, true));
    int n = -1;
    EXPECT_TRUE(book.FindPage(10, n));
    EXPECT_EQ(n, 0) << "duplicate ids: the lower page number";
    // A failed lookup overwrites its output too: n goes from 0 to a negative number, and the id
    // below from 20 to -1.
    EXPECT_FALSE(book.FindPage(30, n));
    EXPECT_LT(n, 0);
    int32_t id = 0, offset = 0;
    EXPECT_TRUE(book.GetPageId(1, id));
    EXPECT_EQ(id, 20);
    // Three pages have the numbers 0 to 2, so 3 is the first one refused.
    EXPECT_FALSE(book.GetPageId(3, id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(book.GetPageOffset(-1, offset));
    EXPECT_TRUE(book.GetPageOffset(2, offset));
}

// Whether one of the first pages holds an object of a kind, as the player asks
// before its frame shows (HTML windows, kind 18): pages that cannot be read do
// not count, nor do the book-wide objects (the global one is of kind 6), nor
// pages past those looked at; the page loads as before after the look.
TEST(Book, PagesHoldKind) {
    struct Case {
        const char* name;
        BookSpec spec;
        int16_t kind;
        // The most pages to look at, counted from the first. 64 is more than the book has and must
        // do no harm.
        int pages;
        bool holds;
    } cases[] = {
        {"no page has it", {.pageKinds = {0, 0}}, 18, 64, false},
        {"the second page has it", {.pageKinds = {0, 18}}, 18, 64, true},
        {"the first page has it", {.pageKinds = {18, 0}}, 18, 64, true},
        {"only an unreadable page has it", {.goodPageMagic = {false, true}, .pageKinds = {18, 0}}, 18, 64, false},
        {"a book-wide object's kind", {.pageKinds = {0, 0}}, 6, 64, false},
        {"the last page looked at has it", {.pageKinds = {0, 18}}, 18, 2, true},
        {"only a page past those looked at has it", {.pageKinds = {0, 18}}, 18, 1, false},
        {"no page looked at", {.pageKinds = {18, 18}}, 18, 0, false},
    };
    for (const Case& c : cases) {
        std::string path;
        OpenBytes(BookBytes(c.spec), &path);
        TBookStruct book;
        ASSERT_TRUE(book.OpenRuntimeFile(path, true)) << c.name;
        EXPECT_EQ(book.PagesHoldKind(c.kind, c.pages), c.holds) << c.name;
        // Looking through pages must leave no trace in the page manager: page 1 still loads with
        // its own object 101 first and the two book-wide ones after it.
        EXPECT_TRUE(book.LoadPageRecord(1)) << c.name;
        ASSERT_EQ(book.PageManager->Objects.size(), 3u) << c.name;
        EXPECT_EQ(book.PageManager->Objects[0]->Id(), 101) << c.name;
    }
}

// Mode 1 swaps the drive letter for that of the book file, so a path on C: moves to E:. Mode 2
// keeps just the file name and puts it in a folder below ProgramFolder. An empty path, a path of
// 260 characters and mode 7 leave the text as it was.
TEST(Book, MediaPathModes) {
    TBookStruct book;
    book.FileName = "E:\\PRES\\BOOK.ZQV";
    book.ProgramFolder = "D:\\PLAYER\\";
    struct Case {
        std::string in;
        int16_t mode;
        const char* folder;
        std::string out;
    } cases[] = {
        {"C:\\MEDIA\\A.AVI", 1, nullptr, "E:\\MEDIA\\A.AVI"},
        {"C:\\X\\CLIP.AVI", 2, nullptr, "D:\\PLAYER\\DATA\\CLIP.AVI"},
        {"C:\\X\\CLIP.AVI", 2, "", "D:\\PLAYER\\CLIP.AVI"},
        {"C:\\X\\CLIP.AVI", 2, "  \\FILME  ", "D:\\PLAYER\\FILME\\CLIP.AVI"},
        {"", 1, nullptr, ""},
        {std::string(260, 'a'), 1, nullptr, std::string(260, 'a')},
        {"C:\\X\\A.AVI", 7, nullptr, "C:\\X\\A.AVI"},
    };
    for (const Case& c : cases) {
        std::string path = c.in;
        std::string folder = c.folder ? c.folder : "";
        // A null folder and an empty one differ: null gives DATA, while empty gives the program
        // folder itself. Blanks and backslashes around a folder name are trimmed, so "  \FILME  "
        // becomes FILME.
        book.ResolveMediaPath(path, &c.mode, c.folder ? &folder : nullptr);
        EXPECT_EQ(path, c.out) << c.in << " mode " << c.mode;
    }
}

}  // namespace

namespace {

TEST(Book, HeaderAndPageTableWriters) {
    TBookStruct book;
    book.Header = {4000, 3000, 7, -1};
    book.Options.Flags = kOptDefault | kOptRuntimeFile;
    book.PageTable = {{100, 1}, {200, 5}};
    std::string path;
    auto f = NewFile(&path);
    book.WriteHeader(*f);
    // The options vary in length with their texts, so the start of the table is taken from the
    // file position instead of being computed.
    const int64_t tableAt = f->Position();
    book.WritePageTable(*f);
    const std::string bytes = ReadBack(*f);
    Bytes header;
    header.i32(4000).i32(3000).i32(7).i32(-1);
    EXPECT_EQ(bytes.substr(0, 16), header.str());
    // The length of the options fills bytes 16 to 19, so their flags start at 20.
    EXPECT_EQ(bytes.substr(20, 4), Bytes().i32(0x1002).str()) << "options follow at 16";
    Bytes table;
    table.i32(0x79EE9540).i32(2).i32(100).i32(1).i32(200).i32(5);
    EXPECT_EQ(bytes.substr(size_t(tableAt)), table.str());
}

}  // namespace
