#include <gtest/gtest.h>

#include <cstring>

#include "dib/Dib.h"

using namespace plat;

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
        EXPECT_EQ(dib.Block()->Size(), 40 + 4 * c.colors + c.row * c.h);
    }
}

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
    EXPECT_EQ(up.Row(0), up.Bits() + 2 * 4);
    up.Header()->biHeight = -3;
    EXPECT_TRUE(up.TopDown());
    EXPECT_EQ(up.Row(0), up.Bits());
}

TEST(Dib, ValidRejectsBlocksTooSmallOrOdd) {
    auto make = [](int w, int h, int bpp, size_t cut) {
        TDib d(w, h, bpp);
        auto b = d.Release();
        b->bytes.resize(b->bytes.size() - cut);
        return TDib(std::move(b));
    };
    EXPECT_TRUE(make(4, 4, 8, 0).Valid());
    EXPECT_FALSE(make(4, 4, 8, 1).Valid());
    TDib odd(4, 4, 8);
    odd.Header()->biBitCount = 7;
    EXPECT_FALSE(odd.Valid());
    TDib big(4, 4, 24);
    big.Header()->biWidth = 0x7FFFFFFF;
    EXPECT_FALSE(big.Valid());
    EXPECT_FALSE(TDib().Valid());
    EXPECT_EQ(GlobalAlloc(kMaxGlobalBlock + 1), nullptr);
}
