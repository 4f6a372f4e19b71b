/*
 * Checks ByteReader and ByteWriter: byte order, sign, bounds and the failure state. Most reader
 * tests share one small block of bytes whose view starts at an odd address. Two tables of small
 * read functions go through ExpectReads, which compares value, position and state, one table for
 * reads that fit and one for reads that don't. The other tests cover offset reads, sub-views,
 * empty views and copies, and the last one reads back what the writer wrote.
 */
#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using plat::ByteReader;

// Bytes 01 .. 07 at an odd address: every read below is unaligned.
struct Unaligned {
    // The leading 0xEE lies outside the view and would show up in a read that began one byte
    // early. The last three bytes have their top bit set, which gives the signed reads something
    // to extend.
    alignas(8) std::array<uint8_t, 9> store{0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x80, 0xFF, 0xFE};
    // The reader points into this object and owns nothing, so the object must outlive it.
    ByteReader Reader() const { return ByteReader(store.data() + 1, 8); }
};

// Results of all widths are compared as uint64_t. A signed read therefore goes through int64_t
// first, so that its sign fills the upper bits.
struct ReadCase {
    const char* name;
    std::function<uint64_t(ByteReader&)> read;
    uint64_t expected;
    size_t posAfter;
};

// Runs each case on a fresh reader: its value, the position after it, and
// whether the reader is still good.
template <size_t N>
void ExpectReads(const ReadCase (&cases)[N], bool ok) {
    for (const auto& c : cases) {
        // Position and failure stay with a reader, so sharing one would let a case spoil those
        // after it.
        Unaligned u;
        ByteReader r = u.Reader();
        EXPECT_EQ(c.read(r), c.expected) << c.name;
        EXPECT_EQ(r.Pos(), c.posAfter) << c.name;
        EXPECT_EQ(r.Ok(), ok) << c.name;
    }
}

TEST(ByteReader, ReadsEachWidthInItsByteOrder) {
    // The signed cases skip to the high bytes: FF FE read low byte first is 0xFEFF, or -257, and
    // the single byte 80 is -128.
    const ReadCase cases[] = {
        {"u8", [](ByteReader& r) { return r.U8(); }, 0x01, 1},
        {"u16", [](ByteReader& r) { return r.U16(); }, 0x0201, 2},
        {"u32", [](ByteReader& r) { return r.U32(); }, 0x04030201, 4},
        {"u16be", [](ByteReader& r) { return r.U16Be(); }, 0x0102, 2},
        {"u24be", [](ByteReader& r) { return r.U24Be(); }, 0x010203, 3},
        {"u32be", [](ByteReader& r) { return r.U32Be(); }, 0x01020304, 4},
        {"i16 sign", [](ByteReader& r) { r.Skip(6); return uint64_t(int64_t(r.I16())); }, uint64_t(int64_t(int16_t(0xFEFF))), 8},
        {"i32 sign", [](ByteReader& r) { r.Skip(4); return uint64_t(int64_t(r.I32())); }, uint64_t(int64_t(int32_t(0xFEFF8005))), 8},
        {"i8 sign", [](ByteReader& r) { r.Skip(5); return uint64_t(int64_t(r.I8())); }, uint64_t(int64_t(-128)), 6},
    };
    ExpectReads(cases, true);
}

// A read that would pass the end gives zero, moves to the end and stays failed,
// even for reads that would fit afterwards.
TEST(ByteReader, ReadPastTheEndFailsAndSticks) {
    // The huge skip starts at position 2, where adding SIZE_MAX would wrap to 1 and seem to fit;
    // comparing with the bytes left avoids the sum. In the last case Seek does move back to 0, but
    // the reader is still marked failed, so the next read gives zero and returns to the end.
    const ReadCase cases[] = {
        {"u32 over 3 left", [](ByteReader& r) { r.Skip(5); return r.U32(); }, 0, 8},
        {"u16 over 1 left", [](ByteReader& r) { r.Skip(7); return r.U16(); }, 0, 8},
        {"u8 at end", [](ByteReader& r) { r.Skip(8); return r.U8(); }, 0, 8},
        {"skip too far", [](ByteReader& r) { r.Skip(9); return r.U8(); }, 0, 8},
        {"seek too far", [](ByteReader& r) { r.Seek(9); return r.U8(); }, 0, 8},
        {"bytes too many", [](ByteReader& r) { return r.Bytes(9).size(); }, 0, 8},
        {"huge skip", [](ByteReader& r) { r.Skip(2); return r.Skip(SIZE_MAX) ? 1 : 0; }, 0, 8},
        {"seek back after failure", [](ByteReader& r) { r.Skip(9); r.Seek(0); return r.U8(); }, 0, 8},
    };
    ExpectReads(cases, false);
}

TEST(ByteReader, ExactEndIsNotAFailure) {
    Unaligned u;
    ByteReader r = u.Reader();
    EXPECT_TRUE(r.Skip(4));
    EXPECT_EQ(r.U32(), 0xFEFF8005u);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(r.Ok());
    // Asking for no bytes at the end is within bounds, so it gives an empty span without a
    // failure.
    EXPECT_TRUE(r.Bytes(0).empty());
    EXPECT_TRUE(r.Ok());
}

TEST(ByteReader, OffsetReadsStayInsideAndDoNotMove) {
    Unaligned u;
    const ByteReader r = u.Reader();
    struct Case {
        size_t off;
        uint32_t u16, u32;
    } cases[] = {
        {0, 0x0201, 0x04030201},
        {4, 0x8005, 0xFEFF8005},
        {5, 0xFF80, 0},  // u32 would pass the end
        {7, 0, 0},
        {8, 0, 0},
        {SIZE_MAX - 1, 0, 0},  // off + n overflows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.U16At(c.off), c.u16) << c.off;
        EXPECT_EQ(r.U32At(c.off), c.u32) << c.off;
        // The 4-byte span exists exactly where the u32 read fits. None of the readable values here
        // is zero, so a zero u32 can stand for "outside". For SIZE_MAX - 1, off + 4 would wrap to
        // 2, which is why the offset is checked on its own first.
        EXPECT_EQ(r.BytesAt(c.off, 4).size(), c.u32 ? 4u : 0u) << c.off;
    }
    EXPECT_EQ(r.U16BeAt(0), 0x0102);
    EXPECT_EQ(r.U32BeAt(0), 0x01020304u);
    EXPECT_EQ(r.Pos(), 0u);
    EXPECT_TRUE(r.Ok());
}

TEST(ByteReader, SubViewIsBoundedByItsOwnLength) {
    Unaligned u;
    ByteReader r = u.Reader();
    r.Skip(1);
    // The sub-view holds 02 03 04, and the parent moves past all three at once. After one u16 a
    // single byte is left, so the second u16 fails in the sub-view alone.
    ByteReader sub = r.Sub(3);
    EXPECT_EQ(r.Pos(), 4u);
    EXPECT_EQ(sub.Size(), 3u);
    EXPECT_EQ(sub.U16(), 0x0302);
    EXPECT_EQ(sub.U16(), 0);  // the parent still has bytes, the sub-view has one
    EXPECT_FALSE(sub.Ok());
    EXPECT_TRUE(r.Ok());

    // The parent has 4 bytes left. Asking for 5 fails the parent, and the sub-view takes over that
    // failed state, so a caller may check either one.
    ByteReader tooLong = r.Sub(5);
    EXPECT_EQ(tooLong.Size(), 0u);
    EXPECT_FALSE(tooLong.Ok());
    EXPECT_FALSE(r.Ok());

    // The reader above has failed, so the tail comes from a new one. An offset of 9 is past the
    // 8-byte view and gives an empty reader.
    const ByteReader tail = u.Reader().From(6);
    EXPECT_EQ(tail.U16At(0), 0xFEFF);
    EXPECT_EQ(u.Reader().From(9).Size(), 0u);
}

TEST(ByteReader, EmptyAndNullViews) {
    ByteReader none;
    EXPECT_EQ(none.U32(), 0u);
    EXPECT_FALSE(none.Ok());
    // A null pointer forces the size to 0 whatever length is passed, so the bounds checks keep it
    // from being read.
    ByteReader null(nullptr, 100);
    EXPECT_EQ(null.Size(), 0u);
    EXPECT_EQ(null.U16At(0), 0);
}

TEST(ByteReader, StringsAndCopies) {
    ByteReader r(std::string_view("ABCDEF"));
    EXPECT_EQ(r.String(2), "AB");
    char two[2] = {'x', 'y'};
    EXPECT_TRUE(r.Read(two, 2));
    EXPECT_EQ(std::string(two, 2), "CD");
    // Two bytes are left and three are asked for: nothing is copied, not even the two that exist,
    // and the failure makes the String below empty.
    EXPECT_FALSE(r.Read(two, 3));
    EXPECT_EQ(std::string(two, 2), "CD");
    EXPECT_EQ(r.String(1), "");
}

TEST(ByteWriter, WritesWhatTheReaderReads) {
    std::vector<uint8_t> out;
    plat::ByteWriter(out).U8(0x7F).U16(0xBEEF).U32(0xDEADBEEF).I16(-2).I32(-3).U16Be(0x0102).U32Be(0x01020304).Bytes(
        std::string_view("hi"));
    const std::vector<uint8_t> expected = {0x7F, 0xEF, 0xBE, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF,
                                           0xFF, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 'h',  'i'};
    EXPECT_EQ(out, expected);

    // The stream holds no widths or types, so the reads must repeat the order of the writes.
    ByteReader r(out);
    EXPECT_EQ(r.U8(), 0x7F);
    EXPECT_EQ(r.U16(), 0xBEEF);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.I32(), -3);
    EXPECT_EQ(r.U16Be(), 0x0102);
    EXPECT_EQ(r.U32Be(), 0x01020304u);
    EXPECT_EQ(r.String(2), "hi");
    EXPECT_TRUE(r.AtEnd() && r.Ok());

    std::string text;
    // The low byte 0x41, an "A", goes first. A std::string works as the target because the writer
    // converts to the container's own value type.
    plat::ByteWriter(text).U16(0x4241);
    EXPECT_EQ(text, "AB");
}

}  // namespace
