// DIB library: crops, palettes, pixel addresses, resampling.
#include "dibproc/DibResample.h"
#include "dibproc/DibUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace img;

namespace {

// A block whose stored rows (bottom row first) are the given bytes, each padded.
HGlobal Block(int w, int bits, const std::vector<std::vector<uint8_t>>& storedRows, uint32_t colors) {
    // A row may not be longer than its padded stride, or the copy below would run into the next
    // row or past the block.
    HGlobal b = NewDibBlock(w, int(storedRows.size()), bits, colors, colors);
    auto* t = reinterpret_cast<RGBQUAD*>(b->Lock() + 40);
    // Entry i has blue i, green 2i and red 3i, cut to a byte, so entry 4 has red 12. Distinct
    // channels make a swapped order visible.
    for (uint32_t i = 0; i < colors; ++i) t[i] = {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3), 0};
    const size_t stride = plat::DibRowBytes(w, bits);
    for (size_t r = 0; r < storedRows.size(); ++r)
        std::memcpy(GetDibBlockPixels(b.get()) + r * stride, storedRows[r].data(), storedRows[r].size());
    return b;
}

// Row 0 is the bottom row of the picture. Padding is included, so tests can check that it is zero.
std::vector<uint8_t> StoredRow(const GlobalBlock& b, int row) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(b.Lock());
    const size_t stride = plat::DibRowBytes(h->biWidth, h->biBitCount);
    const uint8_t* p = GetDibBlockPixels(&b) + size_t(row) * stride;
    return {p, p + stride};
}

// Sub-byte depths are the hard part: when x is not on a byte boundary, each output byte is joined
// from two source bytes.
TEST(CropDibBlock, TakesTheRectangleAtAnyOffset) {
    struct Case {
        const char* name;
        int bits, srcWidth;
        std::vector<uint8_t> row;
        int x, width;
        std::vector<uint8_t> expected;  // first output row, padding included
    };
    // At x = 20 the four bits left are the low half of 0xF1, 0001, which move to the top of the
    // byte and give 0x10. At 4 bits, x = 5 and width 3 pick 6, 7 and 8, stored as 0x67 0x80 with
    // the spare half zero.
    const Case cases[] = {
        // Bits 3..10 of 1011 0011 0101 1100 are 1001 1010.
        {"1 bit at x = 3", 1, 24, {0xB3, 0x5C, 0xF0, 0}, 3, 8, {0x9A, 0, 0, 0}},
        {"1 bit at x = 0", 1, 24, {0xB3, 0x5C, 0xF0, 0}, 0, 16, {0xB3, 0x5C, 0, 0}},
        {"1 bit at the row end", 1, 24, {0xB3, 0x5C, 0xF1, 0}, 20, 4, {0x10, 0, 0, 0}},
        {"4 bits at odd x", 4, 8, {0x12, 0x34, 0x56, 0x78}, 1, 4, {0x23, 0x45, 0, 0}},
        {"4 bits at even x", 4, 8, {0x12, 0x34, 0x56, 0x78}, 2, 4, {0x34, 0x56, 0, 0}},
        {"4 bits odd x, odd width at the end", 4, 8, {0x12, 0x34, 0x56, 0x78}, 5, 3, {0x67, 0x80, 0, 0}},
        {"8 bits", 8, 6, {1, 2, 3, 4, 5, 6, 0, 0}, 2, 3, {3, 4, 5, 0}},
        {"24 bits", 24, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, 1, 1, {4, 5, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t colors = c.bits <= 8 ? 1u << c.bits : 0;
        // Row 1 (stored) is the one cut; row 0 holds other bytes.
        std::vector<uint8_t> other(c.row.size(), 0xEE);
        // The y passed to the crop counts stored rows, so 1 selects the second row given here.
        HGlobal src = Block(c.srcWidth, c.bits, {other, c.row}, colors);
        const HGlobal before = CopyDibBlock(src.get());
        HGlobal out = CropDibBlock(src.get(), c.x, 1, c.width, 1);
        ASSERT_TRUE(out);
        EXPECT_EQ(GetDibBlockWidth(out.get()), c.width);
        EXPECT_EQ(GetDibBlockHeight(out.get()), 1);
        EXPECT_EQ(GetDibBlockBitCount(out.get()), c.bits);
        EXPECT_EQ(GetDibBlockColorCount(out.get()), colors);
        EXPECT_EQ(StoredRow(*out, 0), c.expected);
        // Four bytes per entry; at 24 bits the count is 0 and nothing is compared.
        EXPECT_EQ(std::memcmp(out->Lock() + 40, src->Lock() + 40, 4 * colors), 0);
        EXPECT_EQ(src->bytes, before->bytes);
    }
}

TEST(CropDibBlock, ShortColourTableKeepsRowsWhereTheCountSaysAndRefusesBadInput) {
    // A 4-bit picture may have fewer than 16 entries. Pixels then start after 8 * 4 table bytes,
    // and code assuming a full table would look 32 bytes too far.
    HGlobal src = Block(4, 4, {{0xAB, 0xCD, 0, 0}}, 8);
    HGlobal out = CropDibBlock(src.get(), 1, 0, 2, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(GetDibBlockColorCount(out.get()), 8u);
    EXPECT_EQ(out->Size(), 40u + 32u + 4u);
    // The source pixels are A, B, C, D; two of them from x = 1 are B and C.
    EXPECT_EQ(GetDibBlockPixels(out.get())[0], 0xBC);
    // Columns 3 and 4 are requested, but the last one is 3.
    EXPECT_FALSE(CropDibBlock(src.get(), 3, 0, 2, 1));
    EXPECT_FALSE(CropDibBlock(src.get(), 0, 1, 1, 1));
    EXPECT_FALSE(CropDibBlock(nullptr, 0, 0, 1, 1));
    reinterpret_cast<BITMAPINFOHEADER*>(src->Lock())->biCompression = plat::BI_RLE4;
    EXPECT_FALSE(CropDibBlock(src.get(), 0, 0, 1, 1));
}

TEST(DibPalettes, TableOrColourCube) {
    HGlobal rgb = NewDibBlock(2, 2, 24, 0, 0);
    HPalette p = CreateDibBlockPalette(rgb.get());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->NumEntries(), 256u);
    EXPECT_EQ(p->Version(), 0x300);
    // Index 9 is 00 001 001 in binary, one step of 32 in both red and green; index 64 is 01 000
    // 000, one step of 64 in blue.
    const auto e9 = p->Entries()[9], e64 = p->Entries()[64];
    EXPECT_EQ(e9.peRed, 32);
    EXPECT_EQ(e9.peGreen, 32);
    EXPECT_EQ(e9.peBlue, 0);
    EXPECT_EQ(e64.peRed, 0);
    EXPECT_EQ(e64.peGreen, 0);
    EXPECT_EQ(e64.peBlue, 64);
    // The palette must follow the five entries stated in the header, not the 16 that four bits
    // allow.
    HGlobal four = Block(2, 4, {{0, 0, 0, 0}}, 5);
    HPalette q = CreateDibBlockPalette(four.get());
    ASSERT_TRUE(q);
    ASSERT_EQ(q->NumEntries(), 5u);
    EXPECT_EQ(q->Entries()[4].peRed, 12);
    EXPECT_EQ(q->Entries()[4].peBlue, 4);
    HPalette dup = DuplicatePalette(q.get());
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->NumEntries(), 5u);
    EXPECT_FALSE(DuplicatePalette(nullptr));
    // The temporary block lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_FALSE(CreateDibBlockPalette(NewDibBlock(2, 2, 16, 0, 0).get()));
    reinterpret_cast<BITMAPINFOHEADER*>(four->Lock())->biSize = 12;
    EXPECT_FALSE(CreateDibBlockPalette(four.get()));
}

TEST(DibBlocks, InspectionCopyAndPixelAddress) {
    HGlobal b = Block(5, 8, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}}, 256);
    EXPECT_EQ(GetDibBlockColorCount(b.get()), 256u);
    // The table takes 256 * 4 = 1024 bytes after the 40-byte header.
    EXPECT_EQ(GetDibBlockPixels(b.get()), b->Lock() + 40 + 1024);
    EXPECT_EQ(GetDibBlockBitCount(nullptr), 0);
    EXPECT_EQ(GetDibBlockColorCount(nullptr), 0u);
    // The cast gives the null pointer a type, which selects the const overload.
    EXPECT_EQ(GetDibBlockPixels(static_cast<const GlobalBlock*>(nullptr)), nullptr);
    HGlobal copy = CopyDibBlock(b.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), b.get());
    EXPECT_EQ(copy->bytes, b->bytes);
    EXPECT_FALSE(CopyDibBlock(nullptr));

    // The holder takes the block over, so b must not be used from here on.
    plat::TDib dib(std::move(b));
    // (width - 1, 0): last pixel of the top row, which is the last stored row.
    EXPECT_EQ(*GetDibPixelPtr(dib, 4, 0), 15);
    // Image row 2 is the bottom one and therefore the first stored row.
    EXPECT_EQ(*GetDibPixelPtr(dib, 0, 2), 1);
    EXPECT_EQ(GetDibPixelPtr(dib, 5, 0), nullptr);
    EXPECT_EQ(GetDibPixelPtr(dib, 0, 3), nullptr);
    EXPECT_EQ(GetDibPixelPtr(dib, -1, 0), nullptr);
    // Pixel 3 is the low half of byte 1; the caller has to pick the half itself.
    plat::TDib four(Block(5, 4, {{0x12, 0x34, 0x50}}, 16));
    EXPECT_EQ(*GetDibPixelPtr(four, 3, 0), 0x34);  // the byte that holds the pixel
}

// 24-bit holder block (no colour table) with a grey value per pixel, rows from the bottom.
HGlobal Grey24(int w, int h, const std::vector<int>& values) {
    // Needs w * h values. They are listed in stored order, so the first w belong to the bottom
    // row.
    HGlobal b = NewDibBlock(w, h, 24, 0, 0);
    const size_t stride = plat::DibRowBytes(w, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b->Lock() + 40 + size_t(y) * stride + 3 * size_t(x);
            p[0] = p[1] = p[2] = uint8_t(values[size_t(y * w + x)]);
        }
    return b;
}

std::vector<int> Greys(const TDib24Holder& h) {
    std::vector<int> out;
    const int w = h.resultInfo.biWidth;
    // Rounds up to a multiple of four: three pixels take 9 bytes and occupy 12.
    const size_t stride = (3 * size_t(w) + 3) / 4 * 4;
    for (int y = 0; y < h.resultInfo.biHeight; ++y)
        for (int x = 0; x < w; ++x) out.push_back(h.result->Lock()[40 + size_t(y) * stride + 3 * size_t(x)]);
    return out;
}

TEST(Resampling, AveragesCoveredAreas) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> src;
        int nw, nh;
        bool shrink;
        std::vector<int> expected;
    };
    // Halving averages 2 x 2 pixels: (0 + 100 + 10 + 110) / 4 = 55. From three to two, an output
    // pixel spans 1.5 source pixels: (0 + 90 / 2) / 1.5 = 30. From two to three, the middle one
    // takes equal parts of 0 and 90, which gives 45.
    const Case cases[] = {
        {"halving", 4, 2, {0, 100, 200, 40, 10, 110, 210, 50}, 2, 1, true, {55, 125}},
        {"three to two: the middle pixel counts half in each", 3, 1, {0, 90, 180}, 2, 1, true, {30, 150}},
        {"same size", 2, 1, {7, 9}, 2, 1, true, {7, 9}},
        {"doubling repeats", 2, 1, {10, 200}, 4, 1, false, {10, 10, 200, 200}},
        {"two to three: the middle pixel straddles", 2, 1, {0, 90}, 3, 1, false, {0, 45, 90}},
        {"rows too", 1, 2, {0, 100}, 1, 4, false, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDib24Holder h;
        ASSERT_TRUE(h.Load(Grey24(c.w, c.h, c.src)));
        ASSERT_TRUE(c.shrink ? ShrinkDib24(h, c.nw, c.nh) : EnlargeDib24(h, c.nw, c.nh));
        EXPECT_EQ(h.resultInfo.biWidth, c.nw);
        EXPECT_EQ(h.resultInfo.biHeight, c.nh);
        // The result is a complete block: header, no colour table, padded rows.
        EXPECT_EQ(h.result->Size(), 40 + (3 * size_t(c.nw) + 3) / 4 * 4 * size_t(c.nh));
        EXPECT_EQ(Greys(h), c.expected);
    }
}

TEST(Resampling, RefusesWrongDirectionsAndEmptyHolders) {
    TDib24Holder empty;
    EXPECT_FALSE(ShrinkDib24(empty, 1, 1));
    TDib24Holder h;
    ASSERT_TRUE(h.Load(Grey24(4, 4, std::vector<int>(16, 1))));
    EXPECT_FALSE(ShrinkDib24(h, 5, 4));
    EXPECT_FALSE(ShrinkDib24(h, 0, 2));
    // One side that would shrink is enough for a refusal, even though the other grows.
    EXPECT_FALSE(EnlargeDib24(h, 3, 8));
    EXPECT_FALSE(EnlargeDib24(h, 8, -1));
    // Refused calls must not leave a partial result behind.
    EXPECT_FALSE(h.result);
    TDib24Holder withTable;
    EXPECT_FALSE(withTable.Load(NewDibBlock(2, 2, 8, 256, 256)));
}

}  // namespace
