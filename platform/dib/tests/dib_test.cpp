/*
 * Checks the layout, row sizes, row order, validation and header byte order of packed bitmaps
 * against numbers worked out by hand. Broken bitmaps are made from good ones, either by putting
 * back a changed header with SetHeader or by taking the block out with Release and shortening it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dib/Dib.h"

using namespace plat;

// The last two columns are bytes per row and colour entries. A row of 33 one-bit pixels needs two
// 32-bit words, hence 8 bytes.
TEST(Dib, NewBitmapLayout) {
    struct Case { int w, h, bpp; size_t row; uint32_t colors; };
    const Case cases[] = {
        {1, 1, 1, 4, 2}, {33, 2, 1, 8, 2}, {3, 1, 4, 4, 16}, {9, 1, 4, 8, 16},
        {5, 3, 8, 8, 256}, {3, 2, 24, 12, 0}, {2, 2, 16, 4, 0}, {7, 1, 32, 28, 0},
    };
    for (const auto& c : cases) {
        TDib dib(c.w, c.h, c.bpp);
        ASSERT_TRUE(dib.Valid()) << c.w << "x" << c.h << "@" << c.bpp;
        EXPECT_EQ(dib.RowBytes(), c.row);
        EXPECT_EQ(dib.NumColors(), c.colors);
        // For 33x2 at 1 bit this is 40 + 8 + 16 = 64 bytes.
        EXPECT_EQ(dib.Block()->Size(), 40 + 4 * c.colors + c.row * c.h);
    }
}

// The turned size takes the height as the width: 3x10 at 4 bits has 10 * 4 = 40 bits, so 8 bytes.
// A height of -3 counts as three rows, 8 * 3 = 24 bytes in all.
TEST(Dib, RowAndImageBytesOfAHeader) {
    struct Case {
        int32_t w, h;
        uint16_t bpp;
        size_t row, turned;
        uint64_t image;
    };
    const Case cases[] = {
        {1, 1, 1, 4, 4, 4},           {33, 2, 1, 8, 4, 16},          {3, 10, 4, 4, 8, 40},
        {5, -3, 8, 8, 4, 24},         {3, 2, 24, 12, 8, 24},         {7, 1, 32, 28, 4, 28},
        // Past 32 bits: 300000 bytes a row, 100000 rows.
        {100000, 100000, 24, 300000, 300000, 30000000000ull},
    };
    for (const auto& c : cases) {
        // Only a header is filled in and no block allocated, so the case of 30000000000 bytes
        // costs no memory.
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = c.w;
        h.biHeight = c.h;
        h.biBitCount = c.bpp;
        EXPECT_EQ(DibRowBytes(h), c.row) << c.w << "x" << c.h << "@" << c.bpp;
        EXPECT_EQ(DibImageBytes(h), c.image) << c.w << "x" << c.h << "@" << c.bpp;
        EXPECT_EQ(DibRowBytesTurned(h), c.turned) << c.w << "x" << c.h << "@" << c.bpp;
    }
}

TEST(Dib, RowOrderFollowsHeightSign) {
    TDib up(1, 3, 8);
    // One 8-bit pixel is padded to a row of 4 bytes, and the top row is stored last of three.
    EXPECT_EQ(up.Row(0), up.Bits() + 2 * 4);
    BITMAPINFOHEADER h = up.Header();
    h.biHeight = -3;
    // Only the sign changes and no pixels move, so the top row is now the first one stored.
    up.SetHeader(h);
    EXPECT_TRUE(up.TopDown());
    EXPECT_EQ(up.Row(0), up.Bits());
}

TEST(Dib, ValidRejectsBlocksTooSmallOrOdd) {
    auto make = [](int w, int h, int bpp, size_t cut) {
        TDib d(w, h, bpp);
        auto b = d.Release();
        // The whole block has 1080 bytes; without the last one the final row no longer fits.
        b->bytes.resize(b->bytes.size() - cut);
        return TDib(std::move(b));
    };
    EXPECT_TRUE(make(4, 4, 8, 0).Valid());
    EXPECT_FALSE(make(4, 4, 8, 1).Valid());
    TDib odd(4, 4, 8);
    BITMAPINFOHEADER oddHeader = odd.Header();
    oddHeader.biBitCount = 7;
    odd.SetHeader(oddHeader);
    EXPECT_FALSE(odd.Valid());
    TDib big(4, 4, 24);
    BITMAPINFOHEADER bigHeader = big.Header();
    // Guards the 64-bit arithmetic: in 32 bits 0x7FFFFFFF * 24 would wrap to -24, and the row
    // could seem to fit.
    bigHeader.biWidth = 0x7FFFFFFF;
    big.SetHeader(bigHeader);
    EXPECT_FALSE(big.Valid());
    EXPECT_FALSE(TDib().Valid());
    // The limit is tested before memory is requested, so this takes none.
    EXPECT_EQ(GlobalAlloc(kMaxGlobalBlock + 1), nullptr);
}

// The header is read and stored in the block's byte order (little-endian),
// whatever the host's: a host-order copy gives other numbers on a big-endian
// machine.
TEST(Dib, HeaderFieldsAreLittleEndianInTheBlock) {
    // Most fields have unequal bytes, so a wrong byte order shows: 03 01 must read as 0x103, and
    // FE FF FF FF as -2.
    const uint8_t bytes[40] = {40, 0, 0, 0,  0x03, 0x01, 0, 0,  0xFE, 0xFF, 0xFF, 0xFF,  1, 0,  8, 0,
                               0, 0, 0, 0,  0x08, 0x04, 0, 0,  0x13, 0x0B, 0, 0,  0x14, 0x0B, 0, 0,
                               0x10, 0, 0, 0,  0x02, 0x01, 0, 0};
    const BITMAPINFOHEADER h = ReadDibHeader(bytes, sizeof bytes);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 0x103);
    EXPECT_EQ(h.biHeight, -2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, 0x408u);
    EXPECT_EQ(h.biXPelsPerMeter, 0xB13);
    EXPECT_EQ(h.biYPelsPerMeter, 0xB14);
    EXPECT_EQ(h.biClrUsed, 16u);
    EXPECT_EQ(h.biClrImportant, 0x102u);
    uint8_t out[40] = {};
    WriteDibHeader(h, out);
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(bytes)));

    // A new bitmap stores its header in that order, and a short block reads zeros.
    TDib dib(0x103, 2, 8, 16);
    const uint8_t* b = dib.Block()->Lock();
    EXPECT_EQ(b[4], 0x03);
    EXPECT_EQ(b[5], 0x01);
    EXPECT_EQ(dib.Width(), 0x103);
    // Six bytes end in the middle of biWidth. Its two present bytes would make 0x103, but a field
    // that is cut off reads as zero as a whole.
    EXPECT_EQ(ReadDibHeader(bytes, 6).biWidth, 0);
    // Starts with ones, so a mask that was not written would show.
    uint32_t masks[3] = {1, 1, 1};
    GlobalBlock fields;
    // 40 bytes of header and three masks of 4. The header says BI_RGB, yet the masks are read,
    // since ReadDibMasks leaves testing the compression to its caller.
    fields.bytes.assign(52, 0);
    WriteDibHeader(h, fields.Lock());
    fields.bytes[40] = 0x00, fields.bytes[41] = 0xF8;
    fields.bytes[44] = 0xE0, fields.bytes[45] = 0x07;
    fields.bytes[48] = 0x1F;
    ReadDibMasks(fields, masks);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);
}
