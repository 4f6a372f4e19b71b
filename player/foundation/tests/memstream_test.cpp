/*
 * Checks a stream that keeps its bytes in memory, in its two uses: loaded from a file with a fixed
 * length, or collecting writes for a file behind it. It also runs the record readers and writers
 * over such a stream. The inputs are files built from little-endian pieces, and written data is
 * checked in the file itself. A writing stream hands over its remaining bytes when it is
 * destroyed, so those tests close its scope before they read the file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Fixture.h"
#include "foundation/MemStream.h"
#include "foundation/Persist.h"
#include "sys/MessageBox.h"

using namespace fixture;

TEST(MemStream, CopiesFileTailFromBaseOffset) {
    auto f = FileWith("headDATA1234");
    // The base offset skips "head", so 12 - 4 = 8 bytes are loaded and position 0 is the 'D'.
    TMemStream s(*f, 4);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Length(), 8);
    EXPECT_EQ(s.Tell(), 0);
    char buf[16] = {};
    EXPECT_EQ(s.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "DATA");

    struct Case {
        const char* name;
        int64_t seek;
        int64_t readN;
        int64_t result;
        int64_t posAfter;
    };
    const Case cases[] = {
        {"read to the end", 4, 4, 4, 8},
        {"read past the end", 5, 4, -1, 5},
        {"negative count", 0, -1, -1, 0},
        {"zero at the end", 8, 0, 0, 8},
        {"seek past the end ignored", 9, 1, 1, 5},
        {"negative seek ignored", -1, 1, 1, 5},
    };
    for (const auto& c : cases) {
        // Parking at 4 first makes an ignored seek visible: after a seek to 9 in 8 bytes, one byte
        // read ends at 5. A read that does not fit returns -1 and moves nothing, as with 5 + 4 =
        // 9.
        s.Seek(4);
        s.Seek(c.seek);
        EXPECT_EQ(s.Read(buf, c.readN), c.result) << c.name;
        EXPECT_EQ(s.Tell(), c.posAfter) << c.name;
    }
}

TEST(MemStream, WritesWithoutFileNeverGrow) {
    auto f = FileWith("abcdef");
    TMemStream s(*f, 0);
    EXPECT_EQ(s.Write("x", 0), 0);
    EXPECT_EQ(s.Write("x", -1), -1);
    s.Seek(4);
    // 4 + 3 is one more than the 6 bytes held, so the write is refused whole; the two bytes
    // written below fit exactly.
    EXPECT_EQ(s.Write("XYZ", 3), -1);
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(s.Length(), 6);
    EXPECT_EQ(s.Write("XY", 2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Data()), 6), "abcdXY");
}

TEST(MemStream, FailedLoadStaysClosed) {
    auto f = FileWith("abc");
    // One offset lies beyond the three bytes of the file, the other is negative. On a closed
    // stream a read returns 0, not -1, and a seek does not open it.
    for (int64_t base : {int64_t(4), int64_t(-1)}) {
        TMemStream s(*f, base);
        char buf[2];
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.Read(buf, 1), 0);
        EXPECT_EQ(s.Tell(), -1);
        s.Seek(0);
        EXPECT_EQ(s.Tell(), -1);
    }
    TFile closed;
    TMemStream s(closed, 0);
    EXPECT_FALSE(s.IsOpen());
}

TEST(MemStream, GrowsAndSpillsInOrder) {
    std::string path;
    // The stream created with true takes the file over, so the fixture gives up its pointer. The
    // tests that pass false keep the file and close it themselves.
    auto* file = FileWith("", &path).release();
    {
        // 4 is the first allocation and 8 the most that is held in memory.
        TMemStream s(file, true, 4, 8);
        EXPECT_EQ(s.Write("abcdef", 6), 6);    // grows to 6
        EXPECT_EQ(s.Write("ghijkl", 6), 6);    // passes 8: spills abcdef, then holds ghijkl
        EXPECT_EQ(s.Length(), 6);
        EXPECT_TRUE(s.InMemory());
        const int beeps = plat::BeepCount();
        EXPECT_EQ(s.Write("0123456789", 10), 10);  // alone beyond the maximum: goes to the file
        EXPECT_FALSE(s.InMemory());
        EXPECT_EQ(plat::BeepCount(), beeps + 1);   // the switch to the file is announced
        EXPECT_EQ(s.Write("!", 1), 1);
    }
    // The order proves that held bytes are written before a block that bypasses the memory.
    EXPECT_EQ(ReadAll(path), "abcdefghijkl0123456789!");
}

TEST(MemStream, DestructionSpillsHeldData) {
    std::string path;
    auto f = FileWith("old", &path);
    {
        // The file stands at position 0, yet the spilled bytes must land behind "old".
        TMemStream s(f.get(), false, 16, 0);
        EXPECT_EQ(s.Write("new", 3), 3);
        EXPECT_EQ(s.Allocated(), 16);
    }
    f->Close();
    EXPECT_EQ(ReadAll(path), "oldnew");
}

TEST(MemStream, RecordOverloadsUseFileEncodings) {
    std::string face(32, '\0');
    std::memcpy(face.data(), "Courier New", 11);
    const std::string font = LE32(1) + LE32(uint32_t(-16)) + LE32(0) + LE32(0) + LE32(0) + LE32(400) +
                             std::string(8, '\0') + face + LE32(100) + LE32(0) + LE16(4) + LE32(0) + LE32(0);
    const std::string block = LE32(40) + LE32(1) + LE32(1) + LE16(1) + LE16(24) + std::string(24, '\0') + "\1\2\3\0";
    // The bitmap's size field holds the block length plus 40, the same bias EncodeDibHeader adds,
    // and 54 is the offset for a 24-bit image without a colour table.
    const std::string bytes = Str("Seite") + LE32(0xDEADBEEF) + LE32(1) + LE32(2) + LE32(3) + LE32(4) + LE32(5) +
                              LE32(6) + LE32(7) + LE32(8) + font + "BM" + LE32(uint32_t(block.size() + 40)) +
                              LE32(0) + LE32(54) + block;
    auto f = FileWith(bytes);
    TMemStream s(*f, 0);
    std::string str;
    uint32_t v = 0;
    plat::TRect r;
    plat::TPoint p;
    plat::TSize z;
    TChooseFontDialog::TData d;
    // The reads must follow the order in which the bytes were joined; a failed one would shift
    // those after it, hence the asserts.
    ASSERT_TRUE(ReadString(str, s));
    ASSERT_TRUE(ReadLong(v, s));
    ASSERT_TRUE(ReadRect(r, s));
    ASSERT_TRUE(ReadPoint(p, s));
    ASSERT_TRUE(ReadSize(z, s));
    ASSERT_TRUE(ReadFontData(d, s, FontForm(3, 10)));
    plat::HGlobal dib = ReadDib(s);
    ASSERT_TRUE(dib);
    EXPECT_EQ(str, "Seite");
    EXPECT_EQ(v, 0xDEADBEEFu);
    EXPECT_EQ(r, (plat::TRect{1, 2, 3, 4}));
    EXPECT_EQ(p, (plat::TPoint{5, 6}));
    EXPECT_EQ(z, (plat::TSize{7, 8}));
    EXPECT_STREQ(d.LogFont.lfFaceName, "Courier New");
    EXPECT_EQ(d.LogFont.lfHeight, -16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib->Lock()), dib->Size()), block);
    EXPECT_EQ(s.Tell(), s.Length());

    std::string out;
    auto w = FileWith("", &out);
    {
        TMemStream ws(w.get(), false, 64, 0);
        EXPECT_TRUE(WriteString("Seite", ws));
        EXPECT_TRUE(WriteLong(0xDEADBEEFu, ws));
        EXPECT_TRUE(WriteRect(r, ws));
        EXPECT_TRUE(WritePoint(p, ws));
        EXPECT_TRUE(WriteSize(z, ws));
        EXPECT_TRUE(WriteFontData(d, ws, FontForm(3, 10)));
        // 0x10000 is one more than the 16-bit length can hold. The refusal comes before the length
        // is written, so the stream is marked failed but the file gains nothing.
        EXPECT_FALSE(WriteString(std::string(0x10000, 'x'), ws));
        EXPECT_FALSE(ws.Good());
    }
    w->Close();
    // No bitmap was written, so the expected bytes end before its 14-byte header and block.
    EXPECT_EQ(ReadAll(out), bytes.substr(0, bytes.size() - 14 - block.size()));
}

TEST(MemStream, StoredBitmapSizeCheckedAgainstData) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The stored size includes the bias of 40: 12 is below it, and 200 would need 160 bytes where
    // 40 follow. In the last row 80 fits, so the signature alone causes the failure.
    const Case cases[] = {
        {"below 40", "BM" + LE32(12) + LE32(0) + LE32(54) + std::string(40, '\0')},
        {"beyond the data", "BM" + LE32(200) + LE32(0) + LE32(54) + std::string(40, '\0')},
        {"no signature", "MB" + LE32(80) + LE32(0) + LE32(54) + std::string(40, '\0')},
    };
    for (const auto& c : cases) {
        auto f = FileWith(c.bytes);
        TMemStream s(*f, 0);
        EXPECT_FALSE(ReadDib(s)) << c.name;
        // The header stays consumed after a failure; the stream is not set back.
        EXPECT_EQ(s.Tell(), 14) << c.name;
    }
}

TEST(MemStream, ShortStringGivesWhatIsThere) {
    // The length claims 60000 bytes but three follow. ReadStringT keeps those and reports the
    // shortage through its result and the failed mark; the position ends at 2 + 3 = 5.
    auto f = FileWith(LE16(60000) + "abc");
    TMemStream s(*f, 0);
    std::string str;
    EXPECT_FALSE(ReadString(str, s));
    EXPECT_EQ(str, "abc");
    EXPECT_FALSE(s.Good());
    EXPECT_EQ(s.Tell(), 5);
}
