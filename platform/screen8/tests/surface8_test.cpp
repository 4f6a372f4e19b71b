/*
 * Checks the image library's loader, the surface drawing, the BMP conversion and the screen's
 * fades on small data built in memory. Pixel and palette values are computed from their position,
 * so a shifted row or swapped channel shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "screen8/DGCScreen.h"
#include "screen8/ImageLib.h"
#include "screen8/Surface8.h"

namespace plat {
namespace {

// Appends the value lowest byte first: 0x0102 becomes 02 01 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }

// graphs.dat assembled from the file table: magic, count, unused, palette, images.
std::vector<uint8_t> Library(const char* magic, int count, const std::vector<std::pair<int, int>>& sizes) {
    std::vector<uint8_t> b(magic, magic + 4);
    // The count is written as given and needn't match the sizes, which lets a test claim more
    // images than the data holds.
    Put32(b, uint32_t(count));
    Put32(b, 0);
    for (int i = 0; i < 256; ++i) {
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(255 - i));
        b.push_back(uint8_t(i / 2));
        // A fourth byte per palette entry that the loaded colours must not contain.
        b.push_back(0xEE);
    }
    for (auto [w, h] : sizes) {
        Put32(b, uint32_t(w));
        Put32(b, uint32_t(h));
        for (int i = 0; i < 3; ++i) Put32(b, 0);
        // Rows are rounded up to 4 bytes: width 13 gives (104 + 31) / 32 = 4 words, or 16 bytes.
        // The padding is 0xAB, so reading it as pixels would be noticed.
        const int stride = ((w * 8 + 31) / 32) * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < stride; ++x) b.push_back(x < w ? uint8_t(10 * y + x) : 0xAB);
    }
    return b;
}

TEST(DGCImageLib, ReadsLowerCaseMagicAndPaddedRows) {
    const auto bytes = Library("il10", 2, {{13, 3}, {4, 2}});
    // a width-13 image has rows of 16 bytes in the file
    EXPECT_EQ(bytes.size(), 12u + 1024 + 20 + 16 * 3 + 20 + 4 * 2);
    TDGCImageLib lib;
    std::string err;
    ASSERT_TRUE(lib.Load(bytes, 0, &err)) << err;
    ASSERT_EQ(lib.Count(), 2);
    EXPECT_EQ(lib.Image(0).Width(), 13);
    // Pixel values are 10 * y + x, so (12, 2) holds 32, which is right only when the padding of
    // two rows was skipped.
    EXPECT_EQ(lib.Image(0).At(12, 2), 32);
    EXPECT_EQ(lib.Image(1).At(3, 1), 13);
    EXPECT_EQ(lib.GetPalette()[7], (Rgb8{7, 248, 3}));
    // The palette starts after 12 header bytes, and its first entry is 0, 255, 0. The length is
    // given because the text contains zero bytes.
    EXPECT_EQ(TDGCImageLib::Build(lib.GetPalette(), {lib.Image(0), lib.Image(1)}).substr(12, 3), std::string("\0\xff\0", 3));
}

TEST(DGCImageLib, RefusesBadFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int minImages;
    } cases[] = {
        {"wrong magic", Library("IL11", 1, {{2, 2}}), 0},
        {"negative count", Library("IL10", -1, {}), 0},
        {"count beyond the file", Library("IL10", 100000, {{2, 2}}), 0},
        {"too few images", Library("IL10", 1, {{2, 2}}), 339},
        {"zero width", Library("IL10", 1, {{0, 2}}), 0},
        {"negative height", Library("IL10", 1, {{2, -3}}), 0},
        {"oversized", Library("IL10", 1, {{100000, 1}}), 0},
    };
    for (auto& c : cases) {
        TDGCImageLib lib;
        EXPECT_FALSE(lib.Load(c.bytes, c.minImages)) << c.name;
    }
    auto truncated = Library("IL10", 2, {{13, 3}, {4, 2}});
    // The cuts fall inside the header, one byte before the palette's end at 12 + 1024 = 1036, and
    // one byte before the end of the last row.
    for (size_t cut : {size_t(5), size_t(1035), truncated.size() - 1}) {
        TDGCImageLib lib;
        EXPECT_FALSE(lib.Load(std::span(truncated.data(), cut))) << cut;
    }
}

TEST(Surface8, FillDrawClipAndColourKey) {
    Surface8 dst(10, 10), src(4, 4);
    dst.Fill(5);
    src.Fill(7);
    src.Set(0, 0, 0);
    // The zero pixel at the source's corner is clipped away, and the rest covers 0 to 2 in both
    // directions, so (3, 3) keeps its 5.
    dst.Draw(-1, -1, true, src);
    EXPECT_EQ(dst.At(0, 0), 7);
    EXPECT_EQ(dst.At(2, 2), 7);
    EXPECT_EQ(dst.At(3, 3), 5);
    dst.Draw(8, 8, false, src);
    EXPECT_EQ(dst.At(9, 9), 7);
    Surface8 t(10, 10);
    t.Draw(0, 0, true, src);
    EXPECT_EQ(t.At(0, 0), 0) << "colour 0 is skipped when transparent";
    // Clipped to columns 0 to 2 and rows 8 and 9.
    dst.FillRect(Rect8{-5, 8, 3, 20}, 1);
    EXPECT_EQ(dst.At(0, 9), 1);
    EXPECT_EQ(dst.At(3, 9), 5);
    EXPECT_TRUE(dst.Touches(src, 0, 0));
    // It has a size but holds just zeros, so nothing can touch it.
    Surface8 empty(10, 10);
    EXPECT_FALSE(empty.Touches(src, 0, 0));
}

TEST(Surface8, Bmp8RoundTrip) {
    // Width 13 needs 3 padding bytes per row, so the trip also covers writing and skipping them.
    Surface8 s(13, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) s.Set(x, y, uint8_t(x * 7 + y));
    Palette8 pal{};
    // Different values in the three channels would reveal a swapped order.
    for (int i = 0; i < 256; ++i) pal[i] = Rgb8{uint8_t(i), 1, 2};
    const std::string bmp = WriteBmp8(s, pal);
    EXPECT_EQ(bmp.size(), 14u + 40 + 1024 + 16 * 5);
    auto back = ReadBmp8(std::span(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->surface, s);
    EXPECT_EQ(back->palette, pal);
}

TEST(DGCScreen, FadesTakeOneStepPerFrame) {
    TDGCScreen screen;
    Palette8 pal{};
    pal[3] = Rgb8{200, 100, 50};
    screen.SetPalette(pal);
    screen.Front().Fill(3);
    // A fade out of 4 takes 5 steps, the first still at full brightness: 200 * 4 / 4, then 3 / 4
    // and so on down to 0.
    screen.FadeOut(4);
    screen.Front().Fill(0);  // drawn behind the fade
    std::vector<int> reds;
    while (screen.Fading()) {
        screen.FadeStep();
        EXPECT_EQ(screen.Shown().At(0, 0), 3) << "the fade out dims what was shown";
        reds.push_back(screen.ShownPalette()[3].r);
    }
    EXPECT_EQ(reds, (std::vector<int>{200, 150, 100, 50, 0}));
    EXPECT_EQ(screen.ShownPalette()[3].r, 0) << "stays dark until a fade in";
    screen.Front().Fill(3);
    // A fade in of 2 takes 3 steps, at 0, 1 / 2 and full brightness.
    screen.FadeIn(2);
    screen.FadeStep();
    EXPECT_EQ(screen.ShownPalette()[3].r, 0);
    screen.FadeStep();
    EXPECT_EQ(screen.ShownPalette()[3].r, 100);
    screen.FadeStep();
    EXPECT_FALSE(screen.Fading());
    EXPECT_EQ(screen.ShownPalette()[3].r, 200);
    EXPECT_EQ(screen.Shown().At(5, 5), 3);
}

}  // namespace
}  // namespace plat
