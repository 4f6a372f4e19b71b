// dBase tables: the writer's bytes, the reader over our own and hand-made
// tables, and the field-name map.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "core/tests/ByteFixture.h"
#include "database/DBase.h"

namespace {
// A file that does not open reads as empty, so the size checks of the callers fail first. The
// tests also call it on tables still open for writing.
std::string Slurp(const std::string& path) {
    TFile f;
    if (!f.OpenNative(path, TFile::ReadOnly)) return {};
    std::string s(size_t(f.Length()), '\0');
    f.Read(s.data(), s.size());
    return s;
}

// Every name has its own folder, dbf-NAME, so the tables of two tests do not meet.
std::string TablePath(const std::string& name) { return (testenv::MakeDir("dbf-" + name) / (name + ".dbf")).string(); }
std::string MemoPath(const std::string& table) { return table.substr(0, table.size() - 4) + ".DBT"; }
}  // namespace

TEST(DBase, OneRecordWithAMemo) {
    const std::string path = TablePath("memo");
    {
        TDBASE t(path, 1, 2);
        ASSERT_TRUE(t.SetField(0, "NAME", kDbfChar, 5, 0));
        // A memo field asked for with width 0 still takes ten characters in the record, as the
        // record length of 16 below shows.
        ASSERT_TRUE(t.SetField(1, "TEXT", kDbfMemo, 0, 0));
        // The table was made for two fields, so index 2 is refused.
        EXPECT_FALSE(t.SetField(2, "X", kDbfChar, 5, 0));
        ASSERT_TRUE(t.Create());
        t.PutValue(0, 0, "Reh");
        t.PutValue(0, 1, std::string(100, 'm'));
    }
    const std::string dbf = Slurp(path);
    // The header is 32 bytes, two descriptors of 32 and the 0x0D, 97 in all; the record is its
    // mark, 5 characters of text and 10 of memo number, 16 in all; the end mark closes the file.
    ASSERT_EQ(dbf.size(), 97u + 16u + 1u);
    EXPECT_EQ(uint8_t(dbf[0]), 0x83);
    // Both lengths are 16-bit values with the low byte first; the shift binds tighter than the or.
    EXPECT_EQ(uint8_t(dbf[8]) | uint8_t(dbf[9]) << 8, 97);
    EXPECT_EQ(uint8_t(dbf[10]) | uint8_t(dbf[11]) << 8, 16);
    EXPECT_EQ(dbf[96], 0x0D);
    // The first blank marks a record that is not deleted. Text is padded with blanks, and the memo
    // field holds the block number 1 at its left edge.
    EXPECT_EQ(dbf.substr(97, 16), " Reh  1         ");
    EXPECT_EQ(dbf.back(), 0x1A);
    const std::string dbt = Slurp(MemoPath(path));
    ASSERT_EQ(dbt.size(), 1024u);
    // Block 0 is the memo file's header and starts with the next free block: one text in block 1
    // leaves 2.
    EXPECT_EQ(dbt.substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(dbt.substr(512, 100), std::string(100, 'm'));
    EXPECT_EQ(dbt[612], 0x1A);

    TDBASE r(path);
    ASSERT_EQ(r.Error, 0);
    std::string v;
    ASSERT_TRUE(r.GetValue(0, 1, v));
    EXPECT_EQ(v, std::string(100, 'm'));
    ASSERT_TRUE(r.GetValue(0, 0, v));
    // The reader keeps the blanks that pad the field; callers who want the bare text must trim it.
    EXPECT_EQ(v, "Reh  ");
    EXPECT_FALSE(r.GetValue(1, 0, v));
    EXPECT_FALSE(r.GetValue(0, 2, v));
}

TEST(DBase, AMemoOfWholeBlocksIsFollowedByABlockWithTheEndMark) {
    const std::string path = TablePath("block");
    {
        TDBASE t(path, 2, 1);
        t.SetField(0, "M", kDbfMemo, 10, 0);
        ASSERT_TRUE(t.Create());
        // 512 bytes fill block 1 completely, so the end mark opens block 2 at offset 1024. The
        // next memo then starts at block 3, offset 1536, and the next free block is 4.
        t.PutValue(0, 0, std::string(512, 'a'));
        t.PutValue(1, 0, "b");
    }
    const std::string dbt = Slurp(MemoPath(path));
    ASSERT_EQ(dbt.size(), 512u * 4);
    EXPECT_EQ(dbt[1024], 0x1A);
    EXPECT_EQ(dbt.substr(1536, 2), "b\x1A");
    EXPECT_EQ(uint8_t(dbt[0]), 4);
    TDBASE r(path);
    std::string v;
    ASSERT_TRUE(r.GetValue(1, 0, v));
    EXPECT_EQ(v, "b");
}

TEST(DBase, FieldWidthsAndValues) {
    const std::string path = TablePath("values");
    TDBASE t(path, 1, 7);
    // Too wide for a character field, so the field becomes a memo, whose ten characters hold only
    // a block number.
    t.SetField(0, "LONGTEXT", kDbfChar, 300, 0);
    t.SetField(1, "TINY", kDbfChar, 0, 0);
    // Asked for with width 3, yet the first case below needs eight digits stored in it.
    t.SetField(2, "DATE", kDbfDate, 3, 0);
    t.SetField(3, "DATE2", kDbfDate, 8, 0);
    t.SetField(4, "FLAG", kDbfLogical, 9, 0);
    t.SetField(5, "NUM", kDbfNumber, 6, 0);
    t.SetField(6, "AVERYLONGFIELDNAME", kDbfChar, 3, 0);
    TDBASE_FELD_DESCR d;
    ASSERT_TRUE(t.GetField(0, d));
    EXPECT_EQ(d.Type, 'M');
    EXPECT_EQ(d.Width, 10);
    t.GetField(1, d);
    EXPECT_EQ(d.Width, 1);
    t.GetField(4, d);
    EXPECT_EQ(d.Width, 1);
    t.GetField(6, d);
    // Names are cut to ten characters, which leaves room for the closing zero in the descriptor's
    // 11 bytes.
    EXPECT_STREQ(d.Name, "AVERYLONGF");
    EXPECT_FALSE(t.GetField(7, d));
    ASSERT_TRUE(t.Create());
    // Dates are turned from day.month.year to year, month, day, with blanks for a missing day.
    // Flags become N for 0 and Y for 12. Numbers stand at the right edge, and one with too many
    // digits becomes stars instead of being cut; text is cut.
    struct Case {
        int field;
        std::string value;
        std::string stored;
    } cases[] = {
        {2, "3.7.1999", "19990703"}, {3, "7.1999", "199907  "}, {4, "0", "N"}, {4, "12", "Y"},
        {5, "42", "    42"},         {5, "1234567", "******"},   {6, "abcdef", "abc"},
    };
    TDBASE_HEADER h = t.Header;
    for (const Case& c : cases) {
        t.PutValue(0, c.field, c.value);
        // The table is still open here, so the check holds only if PutValue has brought its bytes
        // to the file by the time it returns.
        const std::string dbf = Slurp(path);
        // The 1 steps over the deletion mark. Field 2 follows widths 10 and 1, so with a header of
        // 257 bytes it starts at 257 + 1 + 11 = 269.
        int64_t at = h.HeaderLength + 1;
        for (int f = 0; f < c.field; ++f) {
            t.GetField(f, d);
            at += d.Width;
        }
        EXPECT_EQ(dbf.substr(size_t(at), c.stored.size()), c.stored) << c.value;
        // Nothing beyond the field changes: the record and the end mark stay.
        EXPECT_EQ(dbf.size(), size_t(h.HeaderLength + h.RecordLength + 1));
        EXPECT_EQ(dbf.back(), 0x1A);
    }
    t.PutValue(1, 5, "9");  // no such record
    t.PutValue(0, 5, "", 0);
    EXPECT_EQ(Slurp(path).size(), size_t(h.HeaderLength + h.RecordLength + 1));
}

namespace {
// A table file: header, descriptors, 0x0D, records.
std::string Table(uint8_t version, std::initializer_list<std::tuple<std::string, char, int>> fields,
                  std::initializer_list<std::string> records) {
    // Starts at 1 for the deletion mark that precedes the fields of a record.
    int width = 1;
    for (const auto& f : fields) width += std::get<2>(f);
    Bytes b;
    // The header length is 32 for the header, 32 for each field and 1 for the 0x0D: two fields
    // give 97.
    b.u8(version).u8(99).u8(7).u8(3).i32(int64_t(records.size())).i16(int32_t(32 * fields.size() + 33)).i16(width);
    // The values so far take 12 bytes; these fill the header up to 32.
    b.zeros(20);
    // A descriptor is 11 + 1 + 4 + 1 + 1 + 14 = 32 bytes, which the header length above counts on.
    for (const auto& [name, type, w] : fields) b.fixed(name, 11).u8(uint8_t(type)).zeros(4).u8(uint8_t(w)).u8(0).zeros(14);
    b.u8(0x0D);
    // Records go in as given: the caller supplies the mark and pads the fields to their widths,
    // since nothing here checks it.
    for (const std::string& r : records) b.raw(r);
    return b.u8(0x1A).str();
}
}  // namespace

TEST(DBase, ReaderVersionsAndDBase4Memos) {
    const auto dir = testenv::MakeDir("dbf-read");
    const std::string bad = testenv::WriteFile("dbf-read/v30.dbf", Table(0x30, {{"A", 'C', 1}}, {" x"})).string();
    EXPECT_EQ(TDBASE(bad).Error, TDBASE::kErrVersion);
    EXPECT_EQ(TDBASE((dir / "missing.dbf").string()).Error, TDBASE::kErrOpen);

    // F reads as N; a dBase IV memo: 8-byte block header with the length.
    const std::string path =
        testenv::WriteFile("dbf-read/iv.dbf", Table(0x8B, {{"F", 'F', 4}, {"M", 'M', 10}},
                                                   {"  1.5         1", "*  2 0000000009", " 3.0          99"}))
            .string();
    Bytes dbt;
    // The block size stands at offset 20. Filling the header to 64 bytes makes it one whole block,
    // so block 1 starts at offset 64.
    dbt.i32(3).zeros(16).i16(64).zeros(64 - 22);
    // The stored length counts the 8 bytes of the block header too: 13 for the five letters of
    // hallo.
    dbt.u8(0xFF).u8(0xFF).u8(0x08).u8(0x00).i32(8 + 5).raw("hallo").zeros(64 - 13);
    testenv::WriteFile("dbf-read/iv.DBT", dbt.str());
    TDBASE r(path);
    ASSERT_EQ(r.Error, 0);
    EXPECT_TRUE(r.DBase4);
    EXPECT_EQ(r.BlockSize, 64);
    TDBASE_FELD_DESCR d;
    r.GetField(0, d);
    EXPECT_EQ(d.Type, 'N');
    std::string v;
    ASSERT_TRUE(r.GetValue(0, 1, v));
    EXPECT_EQ(v, "hallo");
    EXPECT_FALSE(r.GetValue(1, 1, v));  // block 9 lies outside the memo file
    EXPECT_FALSE(r.GetValue(2, 1, v));
    EXPECT_EQ(r.RecordMark(1), '*');
    ASSERT_TRUE(r.GetValue(0, 0, v));
    EXPECT_EQ(v, " 1.5");

    // dBase III memo without its end mark: nothing; records past the file: nothing.
    const std::string iii =
        testenv::WriteFile("dbf-read/iii.dbf", Table(0x83, {{"M", 'M', 10}}, {"          1"})).string();
    // The 512 zeros stand for the header block, so the memo number 1 leads to the text, which runs
    // to the end of the file without 0x1A.
    testenv::WriteFile("dbf-read/iii.DBT", std::string(512, '\0') + "no end mark");
    TDBASE noEnd(iii);
    EXPECT_FALSE(noEnd.DBase4);
    EXPECT_FALSE(noEnd.GetValue(0, 0, v));
}

TEST(DBase, FieldNameMap) {
    TFieldNameMap a(3, false);
    a.Set(0, "Name", 10);
    a.Set(1, "Ort", 11);
    a.Set(2, "Name", 12);
    // The map has three places, so this entry is dropped and place 3 has no name.
    a.Set(3, "x", 13);
    EXPECT_EQ(a.GetName(3), nullptr);
    // Case is ignored, and of the two equal names at 0 and 2 the lower place is returned.
    EXPECT_EQ(a.FindName("NAME"), 0);
    EXPECT_EQ(a.FindName("Plz"), -1);
    EXPECT_EQ(a.FindNumber(11), 1);
    EXPECT_EQ(a.FindNumber(-5), -1);
    int32_t n = 0;
    EXPECT_FALSE(a.GetNumber(3, n));
    TFieldNameMap b(2, true);
    b.Set(0, "ort", 1);
    b.Set(1, "Plz", 2);
    // Match writes into its argument: each name of b gets the number that a holds for it, whatever
    // the case, or -1 when a lacks the name. The lookup for Plz therefore succeeds and yields -1.
    a.Match(b);
    ASSERT_TRUE(b.GetMapped(0, n));
    EXPECT_EQ(n, 11);
    ASSERT_TRUE(b.GetMapped(1, n));
    EXPECT_EQ(n, -1);
    TFieldNameMap unflagged(1, false);
    unflagged.Set(0, "Ort", 1);
    a.Match(unflagged);
    // A map built with false offers no mapped numbers, even though a holds the name Ort.
    EXPECT_FALSE(unflagged.GetMapped(0, n));
}
