/*
 * Checks how strings, numbers, rectangles, fonts and bitmaps are laid out in a file, and the file
 * object that carries them. The format tests build the expected bytes by hand, read them through
 * FileWith, write the values to a fresh file and compare that with the same bytes. They close the
 * writer before ReadAll, since a file object may still hold data in memory. The TFile tests cover
 * opening, seeking, read-ahead and gathered writes, largely by running the same steps on a file
 * and on a string that models it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Fixture.h"
#include "foundation/Persist.h"
#include "fs/Drives.h"

using namespace fixture;

TEST(PersistString, ReadsStoredForms) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        bool ok;
        int64_t posAfter;
    };
    // The length word counts stored bytes, not visible ones: five bytes with a zero among them
    // give just "ab", yet the position ends at 2 + 5 = 7. A length that promises more than the
    // file has fails, but the bytes that were there are kept in the target.
    const Case cases[] = {
        {"empty", LE16(0), "", true, 2},
        {"plain", LE16(3) + "abc", "abc", true, 5},
        {"cut at zero byte", LE16(5) + std::string("ab\0cd", 5), "ab", true, 7},
        {"1252 bytes kept", LE16(2) + "\xE4\xDF", "\xE4\xDF", true, 4},
        {"short text", LE16(5) + "ab", "ab", false, 4},
        {"half a length", std::string("\x01", 1), "", false, 1},
        {"nothing", "", "", false, 0},
        {"longest", LE16(0xFFFF) + std::string(0xFFFF, 'q'), std::string(0xFFFF, 'q'), true, 2 + 0xFFFF},
    };
    for (const auto& c : cases) {
        // Bytes behind a good string show that the read stops at the right place. Failing rows get
        // none, because "tail" would fill up the very bytes they are meant to lack.
        auto f = FileWith(c.ok ? c.bytes + "tail" : c.bytes);
        // Old content in the target shows that it is replaced even when the read fails.
        std::string s = "stale";
        EXPECT_EQ(ReadString(s, *f), c.ok) << c.name;
        EXPECT_EQ(s, c.text) << c.name;
        EXPECT_EQ(f->Position(), c.posAfter) << c.name;
        EXPECT_EQ(f->Good(), c.ok) << c.name;
    }
}

TEST(PersistString, WritesStoredFormAndRefusesOverlong) {
    struct Case {
        std::string text;
        bool ok;
        std::string bytes;
    };
    // 65535 is the longest text a two-byte length can describe. In 16 bits 65536 would wrap to 0
    // and 70000 to 4464, so such texts are refused, leave no byte in the file and put it in the
    // failed state.
    const Case cases[] = {
        {"", true, LE16(0)},
        {"abc", true, LE16(3) + "abc"},
        {std::string(0xFFFF, 'x'), true, LE16(0xFFFF) + std::string(0xFFFF, 'x')},
        {std::string(0x10000, 'x'), false, ""},
        {std::string(70000, 'x'), false, ""},
    };
    for (const auto& c : cases) {
        std::string path;
        auto f = FileWith("", &path);
        EXPECT_EQ(WriteString(c.text, *f), c.ok) << c.text.size();
        EXPECT_EQ(f->Good(), c.ok);
        f->Close();
        EXPECT_EQ(ReadAll(path), c.bytes) << c.text.size();
    }
}

TEST(PersistString, StdioStreams) {
    std::string path;
    // Called just for the path; the file is then opened again through stdio.
    FileWith("", &path);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    EXPECT_TRUE(WriteStringStdio("Grafik", out));
    EXPECT_FALSE(WriteStringStdio(std::string(0x10000, 'x'), out));
    std::fclose(out);
    // The refused text must not have left a length word behind the good string.
    EXPECT_EQ(ReadAll(path), Str("Grafik"));
    EXPECT_FALSE(WriteStringStdio("x", nullptr));

    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string s;
    EXPECT_TRUE(ReadStringStdio(s, in));
    EXPECT_EQ(s, "Grafik");
    // At the end of the stream the read fails and empties the target, so the text of the previous
    // read cannot be taken for a new one.
    EXPECT_FALSE(ReadStringStdio(s, in));
    EXPECT_EQ(s, "");
    std::fclose(in);
}

TEST(PersistFields, FixedSizeFieldsMatchTheirBytes) {
    const std::string rect = LE32(1) + LE32(uint32_t(-2)) + LE32(300) + LE32(0x7FFFFFFF);
    const std::string point = LE32(uint32_t(-5)) + LE32(6);
    const std::string size = LE32(640) + LE32(480);
    const std::string colour = LE32(0x00112233);
    auto f = FileWith(rect + point + size + colour);

    plat::TRect r;
    plat::TPoint p;
    plat::TSize s;
    plat::COLORREF c = 0;
    ASSERT_TRUE(ReadRect(r, *f));
    ASSERT_TRUE(ReadPoint(p, *f));
    ASSERT_TRUE(ReadSize(s, *f));
    ASSERT_TRUE(ReadLong(c, *f));
    EXPECT_EQ(r, (plat::TRect{1, -2, 300, 0x7FFFFFFF}));
    EXPECT_EQ(p, (plat::TPoint{-5, 6}));
    EXPECT_EQ(s, (plat::TSize{640, 480}));
    // Red sits in the lowest byte of a colour value, so 0x00112233 has red 0x33, green 0x22 and
    // blue 0x11.
    EXPECT_EQ(c, plat::RGB(0x33, 0x22, 0x11));

    std::string path;
    auto w = FileWith("", &path);
    EXPECT_TRUE(WriteRect(r, *w));
    EXPECT_TRUE(WritePoint(p, *w));
    EXPECT_TRUE(WriteSize(s, *w));
    EXPECT_TRUE(WriteLong(c, *w));
    w->Close();
    EXPECT_EQ(ReadAll(path), rect + point + size + colour);
}

TEST(PersistFields, ShortReadKeepsDefaults) {
    // Four bytes for the first number but only three for the second: a short read must not leave a
    // partly filled value in the target.
    auto f = FileWith(LE32(9) + "abc");
    int32_t first = 0, second = 77;
    EXPECT_TRUE(ReadLong(first, *f));
    EXPECT_FALSE(ReadLong(second, *f));
    EXPECT_EQ(first, 9);
    EXPECT_EQ(second, 77);
    EXPECT_FALSE(f->Good());

    // One byte less than the 16 a rectangle takes. No field may change, although the 15 bytes
    // would be enough for the first three.
    auto g = FileWith(std::string(15, '\1'));
    plat::TRect r{4, 3, 2, 1};
    EXPECT_FALSE(ReadRect(r, *g));
    EXPECT_EQ(r, (plat::TRect{4, 3, 2, 1}));
}

namespace {
// The stored font record, assembled field by field from its offsets.
std::string FontRecordBytes() {
    std::string face(32, '\0');
    std::memcpy(face.data(), "Arial", 5);
    face[6] = 'Z';  // bytes behind the terminator are stored too
    // The last byte of the name field is not zero, which shows that neither reading nor writing
    // forces a terminator there.
    face[31] = '\x7F';
    std::string b = LE32(0x00000141) + LE32(uint32_t(-13)) + LE32(0) + LE32(900) + LE32(450) + LE32(700);
    // Eight one-byte fields, from italic to pitch and family. The explicit length is needed
    // because the second byte is zero and would end a plain C string.
    b += std::string("\x01\x00\x01\xEE\x03\x02\x01\x22", 8);
    b += face;
    b += LE32(120) + LE32(0x000000FF) + LE16(0x2004) + LE32(8) + LE32(72);
    return b;
}
}  // namespace

TEST(PersistFont, RecordReadsAllStoredFields) {
    // The form books up to 3.10 store.
    const int form = FontForm(3, 10);
    const std::string bytes = FontRecordBytes();
    // Six numbers of 4 bytes, 8 single bytes, 32 bytes of face name and 18 bytes behind it make
    // 82.
    ASSERT_EQ(bytes.size(), FontRecordSize(form));
    auto f = FileWith(bytes);
    TChooseFontDialog::TData d;
    // These three are no part of the record. The values set here show that a read clears them;
    // Error and DC are set again before the write below to show that they do not reach the file.
    d.Error = 5;
    d.DC = 6;
    d.Style = "x";
    ASSERT_TRUE(ReadFontData(d, *f, form));
    EXPECT_EQ(d.Flags, 0x141u);
    EXPECT_EQ(d.LogFont.lfHeight, -13);
    EXPECT_EQ(d.LogFont.lfWidth, 0);
    EXPECT_EQ(d.LogFont.lfEscapement, 900);
    EXPECT_EQ(d.LogFont.lfOrientation, 450);
    EXPECT_EQ(d.LogFont.lfWeight, 700);
    EXPECT_EQ(d.LogFont.lfItalic, 1);
    EXPECT_EQ(d.LogFont.lfUnderline, 0);
    EXPECT_EQ(d.LogFont.lfStrikeOut, 1);
    EXPECT_EQ(d.LogFont.lfCharSet, 0xEE);
    EXPECT_EQ(d.LogFont.lfOutPrecision, 3);
    EXPECT_EQ(d.LogFont.lfClipPrecision, 2);
    EXPECT_EQ(d.LogFont.lfQuality, 1);
    EXPECT_EQ(d.LogFont.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(d.LogFont.lfFaceName, "Arial");
    EXPECT_EQ(d.LogFont.lfFaceName[6], 'Z');
    EXPECT_EQ(d.LogFont.lfFaceName[31], '\x7F');
    EXPECT_EQ(d.PointSize, 120);
    EXPECT_EQ(d.Color, 0xFFu);
    EXPECT_EQ(d.FontType, 0x2004);
    EXPECT_EQ(d.SizeMin, 8);
    EXPECT_EQ(d.SizeMax, 72);
    EXPECT_EQ(d.Error, 0u);
    EXPECT_EQ(d.DC, 0u);
    EXPECT_EQ(d.Style, nullptr);
    EXPECT_EQ(f->Position(), 82);

    std::string path;
    auto w = FileWith("", &path);
    d.Error = 1;
    d.DC = 2;
    EXPECT_TRUE(WriteFontData(d, *w, form));
    w->Close();
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST(PersistFont, ShortRecordKeepsDefaults) {
    // One byte short of the 82. The point size at offset 64 is present in the file, yet the
    // caller's value stays: a record counts only when it is complete.
    auto f = FileWith(FontRecordBytes().substr(0, 81));
    TChooseFontDialog::TData d;
    d.PointSize = 100;
    std::strcpy(d.LogFont.lfFaceName, "Times New Roman");
    EXPECT_FALSE(ReadFontData(d, *f));
    EXPECT_EQ(d.PointSize, 100);
    EXPECT_STREQ(d.LogFont.lfFaceName, "Times New Roman");
}

namespace {
// A packed bitmap block: header, colour table, rows.
std::string DibBlock(int w, int h, int bits, uint32_t clrUsed, size_t tableEntries, uint8_t fill) {
    std::string b = LE32(40) + LE32(uint32_t(w)) + LE32(uint32_t(h)) + LE16(1) + LE16(uint16_t(bits)) + LE32(0) +
                    LE32(0) + LE32(2835) + LE32(2835) + LE32(clrUsed) + LE32(0);
    for (size_t i = 0; i < tableEntries; ++i) b += LE32(uint32_t(i * 0x010101));
    // Rows are padded to a multiple of four bytes: 9 pixels of 1 bit give (9 + 31) / 32 = 1 word,
    // so 4 bytes; 2 pixels of 24 bits give 79 / 32 = 2 words, so 8 bytes.
    const size_t row = size_t(((w * bits + 31) / 32) * 4);
    b += std::string(row * size_t(h), char(fill));
    return b;
}

// Puts the 14-byte file header in front of a block. The size field holds the block's length plus
// 40, not the length of the whole file: a 2 by 2 bitmap of 8 bits has 40 + 1024 + 8 = 1072 bytes
// and stores 1112.
std::string StoredDib(const std::string& block, uint32_t offField) {
    return "BM" + LE32(uint32_t(block.size()) + 40) + LE16(0) + LE16(0) + LE32(offField) + block;
}

// The filled block is moved into the bitmap, so g must not be used after the return expression.
plat::TDib DibOf(const std::string& block) {
    auto g = plat::GlobalAlloc(block.size());
    std::memcpy(g->Lock(), block.data(), block.size());
    return plat::TDib(std::move(g));
}
}  // namespace

TEST(PersistDib, StoredFormsByDepth) {
    struct Case {
        const char* name;
        std::string block;
        uint32_t offField;
    };
    // The offset field follows from the depth and not from the table present: 54 plus four bytes
    // for each possible colour up to 8 bits, and plain 54 above. So the 8-bit bitmap with 4
    // entries still stores 54 + 1024 = 1078, and the 24-bit one stores 54 in spite of its 16
    // entries.
    const Case cases[] = {
        {"1-bit", DibBlock(9, 2, 1, 0, 2, 0x55), 54 + 8},
        {"4-bit", DibBlock(3, 3, 4, 0, 16, 0x12), 54 + 64},
        {"8-bit", DibBlock(2, 2, 8, 0, 256, 0x07), 1078},
        {"8-bit short table", DibBlock(2, 2, 8, 4, 4, 0x07), 1078},
        {"24-bit announcing a table", DibBlock(2, 1, 24, 16, 16, 0xAB), 54},
        {"32-bit", DibBlock(1, 1, 32, 0, 0, 0xCD), 54},
    };
    for (const auto& c : cases) {
        const std::string stored = StoredDib(c.block, c.offField);
        plat::TDib dib = DibOf(c.block);
        std::string path;
        auto w = FileWith("", &path);
        EXPECT_TRUE(WriteDib(*w, &dib)) << c.name;
        w->Close();
        EXPECT_EQ(ReadAll(path), stored) << c.name;

        // Bytes behind the bitmap check that the read ends with its last byte. Peeking must leave
        // the position alone, so that the read after it still finds the signature.
        auto r = FileWith(stored + "next");
        EXPECT_TRUE(PeekDib(*r)) << c.name;
        EXPECT_EQ(r->Position(), 0) << c.name;
        plat::HGlobal block = ReadDib(*r);
        ASSERT_TRUE(block) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->Lock()), block->Size()), c.block) << c.name;
        EXPECT_EQ(r->Position(), int64_t(stored.size())) << c.name;
    }
}

TEST(PersistDib, BadStoredBitmapsFailWithoutAllocating) {
    const std::string block = DibBlock(2, 2, 8, 0, 256, 1);
    struct Case {
        const char* name;
        std::string bytes;
        int64_t posAfter;
    };
    // A bad header is consumed but nothing behind it, hence position 14, or 6 where the file ends
    // early. Sizes below 40 have to be caught before 40 is taken off, since 39 - 40 would wrap to
    // a huge number in unsigned arithmetic. The cut block lacks just its last byte, which tests
    // the limit exactly.
    const Case cases[] = {
        {"no signature", "XM" + LE32(1112) + std::string(8, '\0') + block, 14},
        {"short header", "BM" + LE32(50), 6},
        {"size field below 40", "BM" + LE32(39) + LE32(0) + LE32(1078) + block, 14},
        {"size field 0", "BM" + LE32(0) + LE32(0) + LE32(0) + block, 14},
        {"block beyond the file", StoredDib(block, 1078).substr(0, 14 + block.size() - 1), 14},
        {"huge size field", "BM" + LE32(0xFFFFFFFF) + LE32(0) + LE32(1078) + block, 14},
    };
    for (const auto& c : cases) {
        auto f = FileWith(c.bytes);
        EXPECT_FALSE(ReadDib(*f)) << c.name;
        EXPECT_EQ(f->Position(), c.posAfter) << c.name;
    }
    auto f = FileWith("XM" + LE32(54) + std::string(8, '\0'));
    EXPECT_FALSE(PeekDib(*f));
    EXPECT_EQ(f->Position(), 0);
}

TEST(PersistDib, EmptyBlockAndMissingBitmap) {
    // A size field of exactly 40 leaves a block of 0 bytes. That is a success with a valid handle,
    // so a caller must test the handle and not the size to detect failure.
    auto f = FileWith("BM" + LE32(40) + LE32(0) + LE32(54));
    plat::HGlobal b = ReadDib(*f);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Size(), 0u);

    std::string path;
    auto w = FileWith("", &path);
    plat::TDib none;
    EXPECT_FALSE(WriteDib(*w, nullptr));
    EXPECT_FALSE(WriteDib(*w, &none));
    w->Close();
    EXPECT_EQ(ReadAll(path), "");
}

TEST(TFileTest, OpenSeekLengthAndClose) {
    std::string path;
    FileWith("0123456789", &path);
    TFile f;
    // Closing a file that was never opened reports failure, and the failed open below leaves a
    // negative handle.
    EXPECT_FALSE(f.Close());
    EXPECT_FALSE(f.OpenNative(path + ".missing", TFile::ReadOnly));
    EXPECT_LT(f.GetHandle(), 0);
    ASSERT_TRUE(f.OpenNative(path, TFile::ReadOnly));
    EXPECT_EQ(f.Length(), 10);
    // From 7 only three of the ten bytes remain, so asking for 8 returns 3. The next read returns
    // 0 for the end of the file, whereas -1 is kept for errors.
    EXPECT_EQ(f.Seek(-3, TFile::end), 7);
    char buf[8];
    EXPECT_EQ(f.Read(buf, 8), 3);
    EXPECT_EQ(f.Read(buf, 8), 0);
    EXPECT_EQ(f.Seek(-1, TFile::beg), -1);
    {
        // With false the object does not own the handle and its destructor must not close it. Both
        // objects use one system file position, so the seek to 2 is seen through f as well.
        TFile shared(f.GetHandle(), false);
        EXPECT_EQ(shared.Seek(2, TFile::beg), 2);
    }
    EXPECT_EQ(f.Position(), 2);  // the sharing object left the handle open
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Read(buf, 1), -1);
}

// Reads, seeks and writes in any order see the file as unbuffered calls would,
// with writes going straight to the file or gathered.
void ReadSeekWriteInAnyOrder(bool gather) {
    SCOPED_TRACE(gather ? "writes gathered" : "writes straight");
    std::string path;
    std::string bytes(200000, '\0');
    // The pattern repeats after 251 bytes, which does not divide a power of two. Data taken from a
    // block 65536 bytes off would be shifted by 25 places and so be noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 % 251);
    FileWith(bytes, &path);
    TFile f;
    ASSERT_TRUE(f.OpenNative(path, TFile::ReadWrite));
    if (gather) f.GatherWrites();
    // The string and pos stand for what the file and its position should be. The lambdas below
    // apply each step to both sides and compare at once. An ASSERT in a lambda leaves only that
    // lambda, so later steps still run after a failure.
    std::string model = bytes;
    int64_t pos = 0;
    auto read = [&](size_t n) {
        std::string got(n, '\0');
        const int64_t r = f.Read(got.data(), n);
        // The inner minimum keeps the unsigned subtraction from wrapping when the position lies
        // behind the end; the result is then 0. Five bytes before the end, a read of 8 expects 5.
        const size_t want = std::min<size_t>(n, model.size() - std::min<size_t>(pos, model.size()));
        ASSERT_EQ(r, int64_t(want)) << "read " << n << " at " << pos;
        ASSERT_EQ(got.substr(0, want), model.substr(size_t(pos), want)) << "read " << n << " at " << pos;
        pos += r;
        ASSERT_EQ(f.Position(), pos);
    };
    auto seek = [&](int64_t off, TFile::seek_dir from) {
        const int64_t target = from == TFile::beg ? off : from == TFile::cur ? pos + off : int64_t(model.size()) + off;
        ASSERT_EQ(f.Seek(off, from), target < 0 ? -1 : target);
        if (target >= 0) pos = target;
        ASSERT_EQ(f.Position(), pos);
    };
    auto write = [&](const std::string& s) {
        ASSERT_EQ(f.Write(s.data(), s.size()), int64_t(s.size()));
        // Growing the model first makes the replace a pure overwrite of equal length that stays in
        // range.
        if (size_t(pos) + s.size() > model.size()) model.resize(size_t(pos) + s.size());
        model.replace(size_t(pos), s.size(), s);
        pos += int64_t(s.size());
        ASSERT_EQ(f.Position(), pos);
    };
    auto preload = [&](int64_t off, size_t n) {
        ASSERT_TRUE(f.Preload(off, n));
        pos = off;
        ASSERT_EQ(f.Position(), pos);
        // More than asked for may be held, so this is a lower limit, cut to what the file still
        // has. The comparison below covers the whole held range, not just n bytes.
        EXPECT_GE(f.Buffered(), std::min<size_t>(n, model.size() - std::min<size_t>(off, model.size())));
        if (f.Buffered() > 0) { ASSERT_EQ(std::memcmp(f.Peek(), model.data() + off, f.Buffered()), 0); }
    };
    // By the first write the reader stands at 4 + 2 + 3 + 10 - 12 + 1 = 8. The letters therefore
    // replace bytes 8 to 15 and the following read starts at 16.
    read(4);
    read(2);
    seek(3, TFile::cur);   // inside the read-ahead
    read(10);
    seek(-12, TFile::cur); // back inside it
    read(1);
    write("ABCDEFGH");     // written where the reader stands, not after the read-ahead
    read(5);
    seek(70000, TFile::beg);  // past the read-ahead
    read(100000);          // larger than the buffer
    read(3);
    seek(-1, TFile::beg);  // refused: the position stays
    read(1);
    seek(-5, TFile::end);
    read(8);               // short at the end
    read(8);               // 0 at the end
    write("tail");         // grows the file
    seek(0, TFile::beg);
    read(300000);
    EXPECT_EQ(f.Length(), int64_t(model.size()));
    preload(1000, 100);     // a block read whole, then parsed from memory
    read(50);
    preload(1020, 60);      // held already: only the position moves
    read(100);              // on past the block
    preload(60000, 10000);  // starts inside what is held and runs past it: the held part is kept
    read(9000);
    preload(125000, 5000);  // once more, a few bytes before the held end
    read(6000);
    preload(5000, 150000);  // larger than the usual read-ahead
    // No lambda covers Skip, so pos is moved by hand. 5000 + 149990 leaves ten bytes up to the end
    // of the requested block, and the read of 20 has to cross it.
    f.Skip(149990);
    pos += 149990;
    read(20);
    write("mid");           // a write drops the block
    seek(-3, TFile::cur);
    read(3);
    preload(int64_t(model.size()) - 10, 100);  // short at the end
    read(20);
    EXPECT_FALSE(f.Preload(-1, 10));
    // A handle handed out stands where the object reads next.
    seek(10, TFile::beg);
    read(1);
    {
        TFile shared(f.GetHandle(), false);
        char c;
        ASSERT_EQ(shared.Read(&c, 1), 1);
        // Byte 11 is the "D" of the letters written at 8, so this also proves that the earlier
        // write is visible through the raw handle.
        EXPECT_EQ(c, model[11]);
    }
    // The byte read through the shared handle moved f too, from 11 to 12, so f may not go on from
    // a remembered position.
    EXPECT_EQ(f.Position(), 12);
    pos = 12;
    // Many small writes, more than a buffer's worth, each after a seek to the
    // end as an appending writer does, then a seek back into them.
    seek(0, TFile::end);
    // 30000 writes of 4 bytes make 120000, more than the 64 KB buffer. The expected end comes from
    // the model, so a seek to the end must count bytes that are gathered but not yet in the file.
    for (int i = 0; i < 30000; ++i) {
        seek(0, TFile::end);
        write(std::string(1, char('a' + i % 26)) + "xyz");
    }
    // Eight bytes back is the start of the last record but one, which "over" replaces. The last
    // record must survive.
    seek(-8, TFile::cur);
    write("over");
    seek(0, TFile::end);
    write("more");
    seek(-70000, TFile::cur);
    read(80000);
    write("end");
    ASSERT_TRUE(f.Flush());
    EXPECT_TRUE(f.Good());
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadAll(path), model);
}

TEST(TFileTest, BufferedReadsKeepFieldSemantics) {
    ReadSeekWriteInAnyOrder(false);
    ReadSeekWriteInAnyOrder(true);
}

// A gathered write that cannot reach the file (here one opened for reading)
// is reported at the flush, by the file's failed state and by Close.
TEST(TFileTest, AGatheredWriteThatFailsIsReported) {
    std::string path;
    FileWith("abc", &path);
    TFile f;
    ASSERT_TRUE(f.OpenNative(path, TFile::ReadOnly));
    f.GatherWrites();
    // The write only fills memory, so it succeeds although the handle cannot be written to. A
    // caller learns of the failure no earlier than the flush.
    EXPECT_EQ(f.Write("abcd", 4), 4);
    EXPECT_TRUE(f.Good());
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.Good());
    // A write may still report success after the file has failed, so callers have to look at Good
    // or at the result of Close.
    EXPECT_EQ(f.Write("abcd", 4), 4);
    EXPECT_FALSE(f.Close());
    // A seek to the end of what is gathered at the file's end writes nothing yet.
    ASSERT_TRUE(f.OpenNative(path, TFile::ReadOnly));
    f.GatherWrites();
    EXPECT_EQ(f.Seek(0, TFile::end), 3);
    EXPECT_EQ(f.Write("defg", 4), 4);
    // Three bytes in the file and four gathered give 7. The seek to the start then has to flush;
    // it still returns 0, and only Good shows that the flush failed.
    EXPECT_EQ(f.Seek(0, TFile::end), 7);
    EXPECT_TRUE(f.Good());
    EXPECT_EQ(f.Seek(0, TFile::beg), 0);
    EXPECT_FALSE(f.Good());
    f.Close();
    // A buffer's worth fails at the write that fills it.
    ASSERT_TRUE(f.OpenNative(path, TFile::ReadOnly));
    f.GatherWrites();
    const std::string block(64 * 1024, 'x');
    EXPECT_EQ(f.Write(block.data(), block.size()), -1);
    EXPECT_EQ(ReadAll(path), "abc");
}

TEST(TFileTest, OpensWindowsFormNames) {
    auto root = testenv::MakeDir("tfile_win");
    plat::SetDriveRoot('X', root);
    testenv::WriteFile("tfile_win/Daten/Buch.ZQV", "abc");
    struct Case {
        const char* name;
        uint32_t mode;
        bool ok;
    };
    // Names match without regard to case and with either slash. A folder does not open as a file,
    // nor does a name on drive Q, which this test never maps.
    const Case cases[] = {
        {"X:\\daten\\buch.zqv", TFile::ReadOnly, true},
        {"x:/DATEN/Buch.zqv", TFile::ReadOnly, true},
        {"X:\\daten\\fehlt.zqv", TFile::ReadOnly, false},
        {"X:\\daten", TFile::ReadOnly, false},
        {"Q:\\daten\\buch.zqv", TFile::ReadOnly, false},
        {"X:\\daten\\neu.bin", TFile::ReadWrite | TFile::Create | TFile::Truncate, true},
    };
    for (const auto& c : cases) {
        TFile f(c.name, c.mode);
        EXPECT_EQ(f.IsOpen(), c.ok) << c.name;
        EXPECT_EQ(f.IsOpen(), f.GetHandle() >= 0) << c.name;
    }
    // The new file must land in the existing "Daten" folder although the name was given as
    // "daten".
    EXPECT_TRUE(std::filesystem::exists(root / "Daten" / "neu.bin"));
}
