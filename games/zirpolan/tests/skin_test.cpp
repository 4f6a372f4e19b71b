/*
 * Checks the list of blits that builds the window skin, along with its rounding, centring and edge
 * colours. SkinBlits puts the tiles first, then the edge pieces, then the corners and last the two
 * heading blits. The tests pick blits by index, so this order is part of what they check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Pictures.h"
#include "Skin.h"

namespace zirp {
namespace {

int Count(const std::vector<SkinBlit>& v, SkinSource s) {
    return int(std::count_if(v.begin(), v.end(), [&](const SkinBlit& b) { return b.src == s; }));
}

TEST(Skin, BlitCountsPerWindow) {
    struct Case { Size2 tile; int tiles; };
    // The tile counts round up over 640 by 480: 125 by 125 gives 6 * 4, and 189 by 194 gives 4 *
    // 3.
    for (Case c : {Case{{125, 125}, 24}, {{144, 144}, 20}, {{189, 194}, 12}}) {
        SkinInput in;
        in.tile = c.tile;
        const auto blits = SkinBlits(in);
        EXPECT_EQ(Count(blits, SkinSource::Tile), c.tiles);
        EXPECT_EQ(Count(blits, SkinSource::Horizontal), 44);
        EXPECT_EQ(Count(blits, SkinSource::Vertical), 36);
        EXPECT_EQ(Count(blits, SkinSource::Corner), 4);
    }
}

TEST(Skin, MirroredPiecesAndCornersComeLast) {
    SkinInput in;
    in.tile = {125, 125};
    in.heading = {244, 58};
    in.headingLeft = (356 - 244) / 2.0;
    in.headingTop = 45;
    const auto b = SkinBlits(in);
    // Top and bottom pieces alternate, so offset 42 is top piece 21, at 21 * 30 = 630.
    const SkinBlit& lastTop = b[24 + 42];
    EXPECT_EQ(lastTop.x, 630);
    const SkinBlit& bottom = b[24 + 1];
    EXPECT_EQ(bottom.y, 480);
    EXPECT_EQ(bottom.h, -5);
    EXPECT_TRUE(bottom.stretch);
    const auto corner = std::find_if(b.begin(), b.end(), [](const SkinBlit& s) { return s.src == SkinSource::Corner; });
    EXPECT_EQ(b.end() - corner, 6);
    EXPECT_EQ((corner + 3)->x, 640);
    EXPECT_EQ((corner + 3)->w, -5);
    EXPECT_EQ((corner + 3)->h, -5);
    EXPECT_EQ(b[b.size() - 2].rop, MERGEPAINT);
    // MERGEPAINT ORs in the inverted source and SRCAND then ANDs, so the two may not change
    // places.
    EXPECT_EQ(b.back().rop, SRCAND);
    EXPECT_EQ(b.back().x, 56);
    EXPECT_EQ(b.back().y, 45);
}

TEST(Skin, HeadingLeftRoundsHalvesToEven) {
    // Halves go to the even neighbour: 110.5 falls to 110, while 111.5 below rises to 112.
    EXPECT_EQ(RoundHalfEven((640 - 419) / 2.0), 110);
    EXPECT_EQ(RoundHalfEven((640 - 307) / 2.0), 166);
    EXPECT_EQ(RoundHalfEven(56.0), 56);
    EXPECT_EQ(RoundHalfEven(111.5), 112);
}

TEST(Skin, PanelCentredOnTheScreen) {
    struct Case { int screen, panel, offset; };
    for (Case c : {Case{800, 640, 80}, {1024, 640, 192}, {640, 640, 0}, {600, 480, 60}, {768, 480, 144}, {400, 480, -40}})
        EXPECT_EQ(CentreOffset(c.screen, c.panel), c.offset);
}

TEST(Skin, BevelColoursFromTheOuterEdge) {
    EXPECT_EQ(BevelColour(0), 0x0E1734u);
    EXPECT_EQ(BevelColour(1), 0x14224Eu);
    EXPECT_EQ(BevelColour(2), 0x17275Bu);
    EXPECT_EQ(BevelColour(3), 0x1B2D69u);
    EXPECT_EQ(BevelColour(4), 0x1B2D69u);
}

}  // namespace
}  // namespace zirp
