/*
 * Checks the 28 piece images and the pixels of the digit strip. The piece tests compare images as
 * sets of cells, so the order of cells within an image plays no part, and they tie NextRotation to
 * the geometry: turning the cells of one image must give those of the next. The strip tests read
 * single pixels through StripPixel, with eleven glyphs 14 pixels apart and dots 3 pixels apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "LedGlyphs.h"
#include "Shapes.h"

namespace zirp {
namespace {

std::set<std::pair<int, int>> CellsOf(int image) {
    std::set<std::pair<int, int>> s;
    for (const Cell& c : ShapeOf(image).cells) s.insert({c.dx, c.dy});
    return s;
}

TEST(Shapes, EachRotationIsAClockwiseQuarterTurnOfThePrevious) {
    for (int i = 0; i < 28; ++i) {
        const Shape& sh = ShapeOf(i);
        std::set<std::pair<int, int>> turned;
        // In a clockwise quarter turn the distance from the bottom becomes the new x and the old x
        // the new y: in image 1, 3 high, cell (1, 2) becomes (0, 1).
        for (const Cell& c : sh.cells) turned.insert({sh.h - 1 - c.dy, c.dx});
        const int next = NextRotation(i);
        EXPECT_EQ(turned, CellsOf(next)) << "image " << i;
        EXPECT_EQ(ShapeOf(next).w, sh.h);
        EXPECT_EQ(ShapeOf(next).h, sh.w);
    }
}

TEST(Shapes, BoundingBoxIsTight) {
    for (int i = 0; i < 28; ++i) {
        const Shape& sh = ShapeOf(i);
        for (int x = 0; x < sh.w; ++x) EXPECT_GE(ProfileD(i, x), 0) << i;
        for (int y = 0; y < sh.h; ++y) EXPECT_GE(ProfileR(i, y), ProfileL(i, y)) << i;
    }
}

TEST(Shapes, RotationWrapsInItsGroup) {
    struct Case { int from, to; };
    for (Case c : {Case{3, 0}, {27, 24}, {5, 6}, {0, 1}, {23, 20}, {19, 16}}) EXPECT_EQ(NextRotation(c.from), c.to);
}

TEST(Shapes, RepeatingImagesHaveEqualCells) {
    for (auto [a, b] : {std::pair{4, 6}, {5, 7}, {12, 14}, {13, 15}, {16, 18}, {17, 19}, {20, 21}, {20, 22}, {20, 23}})
        EXPECT_EQ(CellsOf(a), CellsOf(b));
}

TEST(Shapes, ProfilesOfImageOne) {
    EXPECT_EQ(ProfileL(1, 0), 0);
    EXPECT_EQ(ProfileL(1, 1), 1);
    EXPECT_EQ(ProfileR(1, 2), 1);
    EXPECT_EQ(ProfileD(1, 0), 0);
    EXPECT_EQ(ProfileD(1, 1), 2);
}

TEST(LedGlyphs, BlankShowsEveryDotDarkAndNoGlyphLeavesADotBlack) {
    for (int k = 0; k < 11; ++k)
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                const int x = k * 14 + 3 * c, y = 3 * r;
                // A dark dot colours its top left and bottom right pixels and leaves the top right
                // one black, so tr tells a lit dot from a dark one.
                const uint32_t tl = StripPixel(x, y), br = StripPixel(x + 1, y + 1), tr = StripPixel(x + 1, y);
                if (k == 10) {
                    EXPECT_EQ(tl, kLedDark);
                    EXPECT_EQ(br, kLedDark);
                    EXPECT_EQ(tr, 0u);
                } else {
                    EXPECT_NE(tl, 0u);
                    EXPECT_TRUE(tr == 0 || tr == kLedLit);
                }
            }
}

TEST(LedGlyphs, GapsStayBlackAndDigitOneHasItsPattern) {
    // 153 is not a gap but the top right pixel of the blank's last dark dot: 10 * 14 + 12 + 1.
    for (int x : {2, 5, 8, 11, 16, 153}) EXPECT_EQ(StripPixel(x, 0), 0u) << x;
    for (int y : {2, 5, 8, 11, 14, 17}) EXPECT_EQ(StripPixel(0, y), 0u) << y;
    // Digit 1, top row "..#..": dot column 2 lit, column 0 dark.
    EXPECT_EQ(StripPixel(14 + 6, 0), kLedLit);
    EXPECT_EQ(StripPixel(14 + 7, 1), kLedLit);
    EXPECT_EQ(StripPixel(14 + 0, 0), kLedDark);
    EXPECT_EQ(StripPixel(14 + 1, 0), 0u);
    // Digit 8, middle row ".###.".
    EXPECT_EQ(StripPixel(8 * 14 + 3, 9), kLedLit);
    EXPECT_EQ(StripPixel(8 * 14 + 0, 9), kLedDark);
}

}  // namespace
}  // namespace zirp
