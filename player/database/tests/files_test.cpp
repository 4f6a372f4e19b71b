// The key index and the database files, from byte fixtures built after the
// file layouts.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "core/tests/ByteFixture.h"
#include "database/Database.h"
#include "database/DbLog.h"
#include "database/KeyIndex.h"

namespace {

// Appends one key record of 74 bytes: 64 for the name, 4 each for offset and identifier, and one
// each for carry and loaded. The same record serves the root, categories, subcategories and
// entries.
Bytes& KeyRecord(Bytes& b, const std::string& name, uint32_t offset = 0, uint32_t id = 0, uint8_t carry = 0,
                 uint8_t loaded = 0) {
    return b.fixed(name, 64).i32(offset).i32(id).u8(carry).u8(loaded);
}

// Builds the 12-byte header that opens both the .dbd and the .dbx fixtures. The defaults are
// accepted: 33 is the highest column count and 1 the format.
Bytes Header(const std::string& magic = "DBD", int columns = 33, int format = 1) {
    Bytes b;
    b.fixed(magic, 4).i16(columns).i16(format).i32(0);
    return b;
}

// Lists the categories in the order the index holds them, so comparisons check the sorting too.
std::vector<std::string> Names(const TKeyEntryArrayManager& index) {
    std::vector<std::string> out;
    for (int i = 0; i < index.Count(); ++i) out.emplace_back(index.At(i)->Key.GetName());
    return out;
}

// GetKeyEntry fills a key supplied by the caller; one local key for each pass is enough, as the
// name is copied out at once.
std::vector<std::string> EntryNames(const TKeyEntryArray& sub) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < sub.Count(); ++i) {
        TKeyEntry k;
        sub.Entries->GetKeyEntry(i, k);
        out.emplace_back(k.GetName());
    }
    return out;
}

}  // namespace

TEST(KeyIndex, ReadSortsNamesKeepsEqualEntriesAndGivesIdentifiers) {
    Bytes b;
    // The count of children comes before the record of their parent: 2 categories under the root,
    // then 1 subcategory under B, 3 entries under S, and 0 for A at the end.
    b.i32(2);
    KeyRecord(b, "index");
    b.i32(1);
    KeyRecord(b, "B", 0, 4);
    b.i32(3);
    KeyRecord(b, "S", 0, 5, 0, 1);
    KeyRecord(b, "x", 0, 7);
    KeyRecord(b, "x", 0, 0);
    KeyRecord(b, std::string(70, 'q'), 0, 8, 9, 1);
    b.i32(0);
    KeyRecord(b, "A", 0, 6);
    auto f = OpenBytes(b.str());
    // The counter is shared, so it is set just before the read. One entry has identifier 0 and
    // takes 17, which moves the counter to 18.
    KeyIdCounter() = 17;
    TKeyEntryArrayManager index;
    EXPECT_TRUE(index.Read(*f));
    EXPECT_EQ(Names(index), (std::vector<std::string>{"A", "B"}));
    const TKeyEntryArray& sub = *index.At(1, 0);
    EXPECT_EQ(+sub.Key.Loaded, 0);  // never loaded from the file
    // The q name was read last but sorts first, cut to 63 characters so that a closing zero fits
    // into 64.
    EXPECT_EQ(EntryNames(sub), (std::vector<std::string>{std::string(63, 'q'), "x", "x"}));
    TKeyEntry k;
    sub.Entries->GetKeyEntry(2, k);
    EXPECT_EQ(+k.Id, 17u);  // read later, placed higher, given the counter's value
    EXPECT_EQ(KeyIdCounter(), 18u);
    sub.Entries->GetKeyEntry(0, k);
    EXPECT_EQ(+k.Carry, 9);
    EXPECT_EQ(+k.Loaded, 0);
    EXPECT_EQ(index.GetEntryCount(), 3);
    EXPECT_EQ(index.FindCategory("B"), 1);
    EXPECT_EQ(index.FindSubcategory(1, "S"), 0);
    // A category number outside the index gives -1, like a name that is not found.
    EXPECT_EQ(index.FindSubcategory(5, "S"), -1);
}

TEST(KeyIndex, ShortFilesKeepWhatWasRead) {
    Bytes b;
    // Three categories are announced and two follow, so Read reports failure but keeps both.
    b.i32(3);
    KeyRecord(b, "index");
    for (const char* n : {"C1", "C2"}) {
        b.i32(0);
        KeyRecord(b, n);
    }
    auto f = OpenBytes(b.str());
    TKeyEntryArrayManager index;
    EXPECT_FALSE(index.Read(*f));
    EXPECT_EQ(Names(index), (std::vector<std::string>{"C1", "C2"}));

    // A repeated category name keeps the first one only.
    Bytes r;
    r.i32(2);
    KeyRecord(r, "index");
    r.i32(0);
    KeyRecord(r, "C", 0, 1);
    r.i32(0);
    KeyRecord(r, "C", 0, 2);
    auto g = OpenBytes(r.str());
    // The same index is read a second time, and C1 and C2 are gone afterwards: Read replaces the
    // content and does not add to it.
    EXPECT_TRUE(index.Read(*g));
    ASSERT_EQ(index.Count(), 1);
    EXPECT_EQ(+index.At(0)->Key.Id, 1u);
}

TEST(KeyIndex, AddKeyEntryFindsExistingLevelsAndWritesBack) {
    TKeyEntryArrayManager index;
    EXPECT_EQ(index.AddDefaultKeyEntry(), 0);
    TKeyEntry k;
    k.SetName("DATA2");
    // The default entry has already made CAT, SUBCAT and DATA1. Both levels are found again, and
    // the result 1 is the new entry's position after DATA1.
    EXPECT_EQ(index.AddKeyEntry("CAT", "SUBCAT", k), 1);
    ASSERT_EQ(index.Count(), 1);
    ASSERT_EQ(index.At(0)->Count(), 1);
    EXPECT_EQ(index.At(0, 0)->Count(), 2u);
    // The key changes after it was added, yet DATA2 is read back below: the index keeps its own
    // copy.
    k.SetName(std::string(70, 'z'));
    EXPECT_EQ(std::string(k.GetName()).size(), 63u);

    auto f = NewFile(nullptr);
    ASSERT_TRUE(index.Write(*f));
    // Writing leaves the position behind the last byte, so the file must be rewound before it is
    // read.
    f->Seek(0);
    TKeyEntryArrayManager again;
    ASSERT_TRUE(again.Read(*f));
    EXPECT_EQ(EntryNames(*again.At(0, 0)), (std::vector<std::string>{"DATA1", "DATA2"}));
}

TEST(DatabaseFiles, HeaderTest) {
    // The three letters match in either case and the fourth byte is not looked at. Columns may run
    // from 0 to 33, so 34 and -1 fail, and a format other than 1 fails.
    struct Case {
        std::string magic;
        int columns, format;
        bool ok;
    } cases[] = {{"DBD", 33, 1, true},  {"dbd", 33, 1, true}, {std::string("DbD\x7F", 4), 0, 1, true},
                 {"DBX", 33, 1, false}, {"DBD", 34, 1, false}, {"DBD", -1, 1, false},
                 {"DBD", 33, 2, false}};
    for (const Case& c : cases) {
        const Bytes h = Header(c.magic, c.columns, c.format);
        EXPECT_EQ(IsDatabaseHeader(reinterpret_cast<const unsigned char*>(h.str().data())), c.ok) << c.magic;
        std::string path;
        // Only the path is wanted: the returned file is dropped at once, and IsDatabaseFile opens
        // the path itself.
        OpenBytes(h.str(), &path);
        EXPECT_EQ(IsDatabaseFile(path), c.ok);
    }
    EXPECT_FALSE(IsDatabaseFile(""));
    std::string shortPath;
    // Three bytes cannot hold a whole header, although they are the right letters.
    OpenBytes("DBD", &shortPath);
    EXPECT_FALSE(IsDatabaseFile(shortPath));
}

TEST(DatabaseFiles, RecordBlocks) {
    // A column is a 4-byte length and then its text, without a closing zero.
    auto column = [](Bytes& b, const std::string& t) { b.i32(int64_t(t.size())).raw(t); };
    // Two columns read of three; a length past the block ends the row.
    Bytes good;
    // The block length does not count its own four bytes: three columns of 3, 0 and 2 characters
    // give 17.
    good.i32(4 + 3 + 4 + 0 + 4 + 2);
    column(good, "abc");
    column(good, "");
    column(good, "xy");
    Bytes over;
    // The block has 9 bytes: 5 for the column a and 4 for a length of 50 that has no text behind
    // it. Column 1 must come out empty.
    over.i32(4 + 1 + 4);
    column(over, "a");
    over.i32(50);
    Bytes huge;  // a length of 0xFFFFFFFF is capped at the file
    huge.i32(0xFFFFFFFF);
    column(huge, "zz");
    struct Case {
        Bytes bytes;
        int n;
        std::vector<std::string> want;
    } cases[] = {{good, 2, {"abc", ""}}, {good, 3, {"abc", "", "xy"}}, {over, 3, {"a", "", ""}},
                 {huge, 2, {"zz", ""}}};
    for (const Case& c : cases) {
        auto f = OpenBytes(c.bytes.str());
        TdbfMemoryKey row;
        // Text left from an earlier use of the row; the cases show that reading clears it even
        // where the block gives column 1 nothing.
        row.Columns[1] = "old";
        ASSERT_TRUE(ReadDbdRecord(row, *f, c.n));
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(row.Columns[i], c.want[i]);
    }
    // A truncated block after a longer one keeps no text of the earlier row.
    Bytes two;
    two.i32(4 + 8 + 4 + 8);
    column(two, "longtext");
    column(two, "second!!");
    const size_t at = two.size();
    // Announces 16 bytes, but only 12 follow: the second column claims 5 characters and has one.
    // That column must be empty, with neither the lone x nor bytes of second!! that the longer
    // block left in the buffer.
    two.i32(4 + 3 + 4 + 5);
    column(two, "abc");
    two.i32(5).raw("x");
    auto f = OpenBytes(two.str());
    TdbfMemoryKey row;
    EXPECT_FALSE(ReadDbdRecordAt(row, *f, 0, 2));  // offset 0: no row
    ASSERT_TRUE(ReadDbdRecordAt(row, *f, int64_t(at), 2));  // read at an offset, position kept
    EXPECT_EQ(row.Columns[0], "abc");
    EXPECT_EQ(row.Columns[1], "");
    EXPECT_EQ(f->Position(), 0);
    // The read at an offset left the position at 0, so this one gets the first block and the next
    // one the truncated block.
    ASSERT_TRUE(ReadDbdRecord(row, *f, 2));
    EXPECT_EQ(row.Columns[1], "second!!");
    ASSERT_TRUE(ReadDbdRecord(row, *f, 2));
    EXPECT_EQ(row.Columns[0], "abc");
    EXPECT_EQ(row.Columns[1], "");
}

TEST(DatabaseFiles, LargeBlockGrowsTheBufferOnce) {
    Bytes big;
    // The block is 4 length bytes and 69996 of text, 70000 in all, and the buffer grows to just
    // that size.
    big.i32(70000).i32(69996).raw(std::string(69996, 'x'));
    Bytes small;
    small.i32(5).i32(1).raw("y");
    auto f = OpenBytes(big.str() + small.str());
    TdbfMemoryKey row;
    ASSERT_TRUE(ReadDbdRecord(row, *f, 1));
    EXPECT_EQ(ReadCache().Capacity(), 70000u);
    EXPECT_EQ(row.Columns[0].size(), 69996u);
    ASSERT_TRUE(ReadDbdRecord(row, *f, 1));
    EXPECT_EQ(row.Columns[0], "y");
    // The buffer is shared between reads and does not shrink after the small block. A larger block
    // read earlier in the same process would therefore upset both capacity checks.
    EXPECT_EQ(ReadCache().Capacity(), 70000u);
}

namespace {
// A database in a folder: .dbd with rows, .dbx, .dbi; loaded into a page manager.
struct Db {
    std::string path;
    TObjectManager page;
    explicit Db(int columns, const std::string& dbi, uint8_t flags) {
        // The counter gives each database a fresh folder name, so a .dbi written for one is not
        // picked up by the next.
        const auto dir = testenv::MakeDir("db-" + std::to_string(counter++));
        Bytes dbd = Header("DBD", columns);
        // The row starts right behind the header, at offset 12. It cannot be 0, which in a key
        // means that there is no row.
        const size_t row1 = dbd.size();
        // Six columns of one character, each with its 4-byte length, make 30 bytes, whatever
        // column count the header names.
        dbd.i32(4 + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 4 + 1);
        for (const char* t : {"C", "S", "E", "a", "b", "c"}) dbd.i32(1).raw(t);
        Bytes dbx = Header("DBD", columns);
        // Between header and key tree stands the value for the identifier counter, 40; the 1 after
        // it is already the number of categories.
        dbx.i32(40).i32(1);
        KeyRecord(dbx, "index");
        dbx.i32(1);
        KeyRecord(dbx, "C", 0, 1);
        dbx.i32(2);
        KeyRecord(dbx, "S", 0, 2);
        KeyRecord(dbx, "E", uint32_t(row1), 3);
        KeyRecord(dbx, "F", 0, 4);
        path = testenv::WriteFile(dir.filename().string() + "/t.dbd", dbd.str()).string();
        testenv::WriteFile(dir.filename().string() + "/t.dbx", dbx.str());
        if (!dbi.empty()) testenv::WriteFile(dir.filename().string() + "/t.dbi", dbi);
        // The flags must be set before loading, because they decide whether the rows are brought
        // into memory.
        page.DBInfo.DbFlags = flags;
        LoadDatabase(page, path);
    }
    // Level 2 is the entry level; 0, 0 is the only subcategory, so e = 0 gives E, which has a row,
    // and e = 1 gives F, which has none.
    TKeyEntry Entry(int e) {
        TKeyEntry k;
        KeyIndexOf(page)->GetKey(2, 0, 0, e, k);
        return k;
    }
    static inline int counter = 0;
};

// Builds one binding record. The delay goes into all four actions and serves the tests as a label,
// telling apart bindings with the same id and kind.
std::string Binding(int32_t id, int16_t kind, int32_t delay) {
    Bytes b;
    b.i32(id).i32(0).i16(kind).i32(0).i32(0).str("").str("");
    std::string record = b.str();
    // Each action is written by its own Write and read back as bytes, so the fixture follows the
    // writer's layout instead of repeating it here.
    for (int i = 0; i < 4; ++i) {
        TActionStruct a;
        a.StartDelay = delay;
        auto f = NewFile(nullptr);
        a.Write(*f);
        record += ReadBack(*f);
    }
    TFontData font{};
    InitFontRecord(font, 8, false, "MS Sans Serif");
    auto f = NewFile(nullptr);
    WriteBookFont(font, *f);
    record += ReadBack(*f);
    return record + std::string(2, '\0');
}
}  // namespace

TEST(DatabaseFiles, RowsInMemoryOrOnDemand) {
    for (uint8_t flags : {uint8_t(0x03), uint8_t(0x01)}) {
        Db db(5, "", flags);
        TKeyEntryArrayManager* index = KeyIndexOf(db.page);
        ASSERT_TRUE(index);
        EXPECT_EQ(KeyIdCounter(), 40u);
        TdbfMemoryKey row;
        // Bit 0x2 selects rows in memory; without it GetRecord reads the block from RecordFile,
        // which the other branch opens.
        if (flags & 0x2) {
            EXPECT_EQ(index->RowCount(), 1u);
            std::filesystem::remove(db.path);  // rows in memory need no file
            EXPECT_EQ(+db.Entry(0).Loaded, 1);
        } else {
            db.page.DBInfo.RecordFile = std::make_shared<TFile>();
            db.page.DBInfo.RecordFile->OpenNative(db.path, TFile::ReadOnly);
        }
        ASSERT_TRUE(GetRecord(db.page, db.Entry(0), row));
        // The header's 5 columns: in memory 0..4; on demand all the block holds.
        EXPECT_EQ(row.Columns[4], "b");
        // The block holds six columns and the header names five. Rows in memory stop at the
        // header's count, so the sixth is empty there.
        EXPECT_EQ(row.Columns[5], flags & 0x2 ? "" : "c");
        EXPECT_FALSE(GetRecord(db.page, db.Entry(1), row));  // record offset 0: no row
        // With no flags set the page counts as having no database, and even the entry that was
        // just found gives no row.
        db.page.DBInfo.DbFlags = 0;
        EXPECT_FALSE(GetRecord(db.page, db.Entry(0), row));
    }
}

TEST(DatabaseFiles, BindingsInFileOrderAndTheFirstOfEqualOnesFound) {
    // Actions read in the form of the current book's version.
    TBookStruct book;
    book.Options.Major = kWriterMajor;
    book.Options.Minor = kWriterMinor;
    Bytes none;
    none.i32(kBindingMagic).i16(0);
    Db empty(33, none.str(), 1);
    EXPECT_TRUE(empty.page.DBSpecials.empty());

    Bytes wrong;
    // The record behind the wrong magic is complete, so only the magic can be the reason that
    // nothing is loaded.
    wrong.i32(1).i16(1).raw(Binding(1, 0, 1));
    Db other(33, wrong.str(), 1);
    EXPECT_TRUE(other.page.DBSpecials.empty());

    Bytes two;
    two.i32(kBindingMagic).i16(4).raw(Binding(3, 0, 10)).raw(Binding(3, 0, 20)).raw(Binding(-1, 1, 30)).raw(Binding(2, 0, 40));
    Db db(33, two.str(), 1);
    ASSERT_EQ(db.page.DBSpecials.size(), 4u);
    const TDBSpecial* found = FindDBSpecial(db.page, 3, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Actions[0].StartDelay, 10);
    // The binding with delay 20 is second in the file but stands at place 2, so the list is not in
    // plain file order. Sorting by kind and then id, with equal ones left in file order, would
    // give the delays 40, 10, 20, 30. The search returns the earlier of the equal pair.
    EXPECT_EQ(db.page.DBSpecials[2]->Actions[0].StartDelay, 20);
    EXPECT_EQ(FindDBSpecial(db.page, -1, 1)->Actions[0].StartDelay, 30);
    // Id and kind must both match: 3 exists, but only with kind 0.
    EXPECT_EQ(FindDBSpecial(db.page, 3, 1), nullptr);

    // A count larger than the records present keeps those read.
    Bytes shortFile;
    shortFile.i32(kBindingMagic).i16(60000).raw(Binding(5, 0, 1));
    Db cut(33, shortFile.str(), 1);
    EXPECT_EQ(cut.page.DBSpecials.size(), 1u);
}

// The books were made where names ignore case: the record file named by the
// settings finds its key index, rows and bindings whatever case they have on disk.
TEST(DatabaseFiles, FilesBesideTheRecordFileFoundIgnoringCase) {
    TBookStruct book;
    book.Options.Major = kWriterMajor;
    book.Options.Minor = kWriterMinor;
    Bytes one;
    one.i32(kBindingMagic).i16(1).raw(Binding(3, 0, 10));
    struct Case {
        const char *dbd, *dbx, *dbi;
    } cases[] = {{"T.DBD", "T.DBX", "T.DBI"}, {"t.Dbd", "T.dbx", "t.DbI"}, {"t.dbd", "t.dbx", "t.dbi"}};
    for (const Case& c : cases) {
        Db db(5, one.str(), 0x03);
        const std::filesystem::path dir = std::filesystem::path(db.path).parent_path();
        // The copy is made before the renames, while t.dbd still has that name. Loading starts
        // from t.dat, so the key index and the bindings must be found through the shared stem t.
        std::filesystem::copy_file(dir / "t.dbd", dir / "t.dat");
        std::filesystem::rename(dir / "t.dbd", dir / c.dbd);
        std::filesystem::rename(dir / "t.dbx", dir / c.dbx);
        std::filesystem::rename(dir / "t.dbi", dir / c.dbi);
        // A new page is used because the one in db was already loaded under the old names and
        // would hide a file that is not found.
        TObjectManager page;
        page.DBInfo.DbFlags = 0x03;
        ASSERT_TRUE(LoadDatabase(page, (dir / "t.dat").string())) << c.dbx;
        ASSERT_EQ(KeyIndexOf(page)->Count(), 1) << c.dbx;
        TKeyEntry key;
        ASSERT_TRUE(KeyIndexOf(page)->GetKey(2, 0, 0, 0, key));
        TdbfMemoryKey row;
        ASSERT_TRUE(GetRecord(page, key, row)) << c.dbd;
        EXPECT_EQ(row.Columns[4], "b");
        EXPECT_TRUE(FindDBSpecial(page, 3, 0)) << c.dbi;
    }
}

TEST(DatabaseFiles, BadHeaderLoadsNothing) {
    TObjectManager page;
    // 34 is one column above the limit. Loading fails, but the page still gets a key index, an
    // empty one, so KeyIndexOf does not return null.
    const std::string path = testenv::WriteFile("db-bad/t.dbd", Header("DBD", 34).str()).string();
    EXPECT_FALSE(LoadDatabase(page, path));
    ASSERT_TRUE(KeyIndexOf(page));
    EXPECT_EQ(KeyIndexOf(page)->Count(), 0);
}

TEST(DatabaseFiles, NamesStayInsideTheBookFolder) {
    // A step to the parent folder, a drive and a leading backslash each give an empty path. A
    // subfolder is allowed: the drive letter is dropped and the backslashes become slashes.
    EXPECT_EQ(DatabasePath("Z:\\tmp\\", "..\\x.dbd"), "");
    EXPECT_EQ(DatabasePath("Z:\\tmp\\", "C:\\x.dbd"), "");
    EXPECT_EQ(DatabasePath("Z:\\tmp\\", "\\x.dbd"), "");
    EXPECT_EQ(DatabasePath("Z:\\tmp\\", "sub\\x.dbd"), "/tmp/sub/x.dbd");
}
