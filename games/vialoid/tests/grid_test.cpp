/*
 * Checks the well's grid on its own: each test builds cells by hand, runs one grid operation and
 * reads the cells back. Fill sets up the cells, and the case loops make a new grid for each case
 * so that nothing is left over from the one before. Columns run from 1 to 12 and rows from 1 at
 * the top to 19, with 25 pixels from one cell to the next. Where chance plays a part the random
 * source is scripted or seeded, so a run can be repeated.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Ruudukko.h"

namespace vialoid {
namespace {

// Stands in for the random source with a fixed list of values, so a test decides what the grid
// draws.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(std::vector<int> v) : v_(std::move(v)) {}
    // Values are taken in turn and start over at the end of the list, each reduced by the
    // remainder: with {4, 0, 6}, three calls of Next(3) give 1, 0, 0. A range of zero or less
    // returns 0 first, so it uses up no value and never divides by zero.
    int Next(int n) override { return n <= 0 ? 0 : v_.empty() ? 0 : (v_[i_++ % v_.size()] % n); }

private:
    std::vector<int> v_;
    size_t i_ = 0;
};

// The defaults make a cell with a colour but no shape and no target. The second half of a two-part
// piece is written this way, since only its first half carries the shape number.
void Fill(TRuudukko& g, int c, int r, int colour, int shape = kNoShape, int target = 0) {
    g.SetCellColour(c, r, colour);
    g.SetCellShape(c, r, shape);
    g.SetCellTarget(c, r, target);
}

TEST(VialoidGrid, ResetPlacements) {
    // The columns give the numbers: 170 + 11 * 25 = 445 for column 12, and 170 + 5 * 25 = 295 for
    // the spawn in column 6.
    struct Case { int placement, left, right, spawn; } cases[] = {
        {0, 170, 445, 295}, {1, 330, 605, 455}, {2, 10, 285, 135}, {7, 170, 445, 295}};
    for (const Case& c : cases) {
        TRuudukko g;
        g.Reset(c.placement);
        EXPECT_EQ(g.LeftX, c.left);
        EXPECT_EQ(g.RightX, c.right);
        EXPECT_EQ(g.SpawnX, c.spawn);
        EXPECT_EQ(g.CellX(12, 1), c.right);
        // A row starts at 25 * row - 30, so row 1 is partly above the screen at -5 and row 19 is
        // at 445.
        EXPECT_EQ(g.CellY(1, 1), -5);
        EXPECT_EQ(g.CellY(1, 19), 445);
    }
}

TEST(VialoidGrid, RunsOfFiveAndNineAndLShapes) {
    {
        TRuudukko g;
        for (int c = 2; c <= 6; ++c) Fill(g, c, 19, 2);
        EXPECT_TRUE(g.MarkRuns());
        for (int c = 2; c <= 6; ++c) EXPECT_EQ(g.CellMark(c, 19), 2) << c;
        EXPECT_EQ(g.CellMark(7, 19), 0);
        // Marking moves the colour out of the cell into its mark, so the colour reads 0 while
        // CellMark still tells which colour went.
        EXPECT_EQ(g.CellColour(2, 19), 0);
    }
    {
        TRuudukko g;
        // One run takes eight cells at most.
        for (int c = 1; c <= 9; ++c) Fill(g, c, 10, 3);
        EXPECT_TRUE(g.MarkRuns());
        for (int c = 1; c <= 8; ++c) EXPECT_EQ(g.CellMark(c, 10), 3) << c;
        EXPECT_EQ(g.CellMark(9, 10), 0) << "the ninth stays";
        EXPECT_EQ(g.CellColour(9, 10), 3);
    }
    {
        // horizontal run in row 19 from column 1, vertical run up column 1 ending there
        TRuudukko g;
        // The corner cell belongs to both runs, four across and five up the column. Clearing it
        // for the first run before the second is found would leave the column with only four.
        for (int c = 1; c <= 4; ++c) Fill(g, c, 19, 1);
        for (int r = 15; r <= 18; ++r) Fill(g, 1, r, 1);
        EXPECT_TRUE(g.MarkRuns());
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(g.CellMark(c, 19), 1);
        for (int r = 15; r <= 18; ++r) EXPECT_EQ(g.CellMark(1, r), 1) << r;
    }
    {
        TRuudukko g;
        // Three of a colour are too few, and the neighbour of another colour doesn't extend them.
        for (int c = 1; c <= 3; ++c) Fill(g, c, 19, 1);
        Fill(g, 4, 19, 2);
        EXPECT_FALSE(g.MarkRuns());
    }
}

// The result is 1 for a vertical piece, 2 for a horizontal one, 3 for a loose half and 4 when
// nothing moved. A spriteAnim of -1 leaves the sprite unchecked.
TEST(VialoidGrid, SettleStepResults) {
    struct Case {
        const char* name;
        std::function<void(TRuudukko&)> setup;
        int result;
        int spriteAnim;
    } cases[] = {
        {"nothing falls", [](TRuudukko& g) { Fill(g, 3, 19, 1); }, 4, -1},
        {"vertical piece", [](TRuudukko& g) { Fill(g, 3, 10, 1, 7); Fill(g, 3, 11, 2); }, 1, 7},
        {"horizontal piece", [](TRuudukko& g) { Fill(g, 3, 10, 1, 6); Fill(g, 4, 10, 2); }, 2, 6},
        {"horizontal piece resting on one half", [](TRuudukko& g) { Fill(g, 3, 10, 1, 6); Fill(g, 4, 10, 2); Fill(g, 4, 11, 3, 40); Fill(g, 4, 12, 3, 100, 10); }, 4, -1},
        {"loose half", [](TRuudukko& g) { Fill(g, 5, 4, 2, 29); }, 3, 25},
        {"loose half on a target", [](TRuudukko& g) { Fill(g, 5, 18, 2, 29); Fill(g, 5, 19, 1, 100, 12); }, 4, -1},
        {"target alone", [](TRuudukko& g) { Fill(g, 5, 10, 2, 100, 11); }, 4, -1},
    };
    for (const Case& c : cases) {
        TRuudukko g;
        c.setup(g);
        const SettleResult r = g.SettleStep();
        EXPECT_EQ(r.result, c.result) << c.name;
        if (c.spriteAnim >= 0) {
            EXPECT_EQ(r.sprite.anim, c.spriteAnim) << c.name;
        }
    }
    TRuudukko g;
    Fill(g, 3, 10, 1, 7);
    Fill(g, 3, 11, 2);
    // The piece moves down one row, and the erase area covers where it was: from one pixel outside
    // the upper half, 220 - 1 = 219, to the bottom of the lower half, 245 + 25 = 270.
    const SettleResult r = g.SettleStep();
    EXPECT_EQ(r.erase.left, g.CellX(3, 10) - 1);
    EXPECT_EQ(r.erase.top, g.CellY(3, 10) - 1);
    EXPECT_EQ(r.erase.bottom, g.CellY(3, 11) + 25);
    EXPECT_EQ(g.CellShape(3, 11), 7);
    EXPECT_EQ(g.CellColour(3, 12), 2);
    EXPECT_EQ(g.CellColour(3, 10), 0);
}

// A sprite may be a few pixels past its cell: 447 counts as row 19, which starts at 445. A
// horizontal piece at x 445 is put in column 11, because its second half needs column 12.
TEST(VialoidGrid, LandingOutcomes) {
    struct Case {
        const char* name;
        SpriteView piece;
        Landing kind;
        int column, row;  // where the first half went (Placed)
    } cases[] = {
        {"horizontal on the floor", {170, 447, 0}, Landing::Placed, 1, 19},
        {"vertical on the floor", {195, 425, 1}, Landing::Placed, 2, 18},
        {"horizontal nearest column 12", {445, 447, 2}, Landing::Placed, 11, 19},
        {"still falling", {220, 100, 0}, Landing::NotResting, 0, 0},
        {"above the well in column 6", {295, -20, 0}, Landing::TopOut, 0, 0},
        {"far above", {220, -100, 0}, Landing::TopOut, 0, 0},
        {"horizontal partly above", {220, -20, 0}, Landing::Discard, 0, 0},
        {"vertical partly above keeps its lower half", {220, -20, 7}, Landing::Placed, 3, 1},
        {"special", {220, 200, 42}, Landing::SpecialAt, 3, 9},
    };
    for (const Case& c : cases) {
        TRuudukko g;
        const LandingResult r = g.LandingCell(c.piece, SpriteView{});
        EXPECT_EQ(int(r.kind), int(c.kind)) << c.name;
        // The piece placed in row 1 has lost its upper half, so its cell doesn't hold the sprite's
        // own shape number. It is checked separately below.
        if (c.kind == Landing::Placed && c.row > 1) {
            EXPECT_EQ(g.CellShape(c.column, c.row), c.piece.anim) << c.name;
            EXPECT_EQ(r.x, g.CellX(c.column, c.row)) << c.name;
            EXPECT_TRUE(r.hideSprite);
        }
        if (c.kind == Landing::SpecialAt) {
            EXPECT_EQ(r.column, c.column);
            EXPECT_EQ(r.row, c.row);
        }
    }
    TRuudukko g;
    const LandingResult r = g.LandingCell({220, -20, 7}, SpriteView{});
    // -30 is where row 0 would start, the place of the half that is cut off.
    EXPECT_EQ(r.y, -30);
    EXPECT_EQ(g.CellShape(3, 1), 29) << "shape 7's lower half is colour 2";
    // a piece over a full column climbs until it tops out
    TRuudukko full;
    for (int r2 = 1; r2 <= 19; ++r2) Fill(full, 3, r2, 1, 18);
    EXPECT_EQ(int(full.LandingCell({220, 447, 1}, SpriteView{}).kind), int(Landing::TopOut));
}

TEST(VialoidGrid, SidewaysBlocking) {
    TRuudukko g;
    EXPECT_TRUE(g.BlockedLeft(170, 100, false, false)) << "column 1";
    EXPECT_FALSE(g.BlockedLeft(195, 100, false, false));
    Fill(g, 1, 5, 1);
    // y 100 lies in row 5, as (100 + 5) / 25 + 1 = 5, so the filled cell is right beside the
    // piece.
    EXPECT_TRUE(g.BlockedLeft(195, 100, false, false)) << "column 1 row 5 holds something";
    EXPECT_TRUE(g.BlockedRight(420, 100, false, false)) << "a horizontal piece never reaches column 12 with its first half";
    EXPECT_FALSE(g.BlockedRight(395, 100, false, false));
    // With the last flag set, x 420 in column 11 is free to move right and only column 12 at x 445
    // is blocked.
    EXPECT_FALSE(g.BlockedRight(420, 100, false, true));
    EXPECT_TRUE(g.BlockedRight(445, 100, false, true));
}

TEST(VialoidGrid, TargetRowsByLevel) {
    // The counts are seven for each level: 1 * 7, 20 * 7 and 14 * 7.
    struct Case { int level, count, top; } cases[] = {{1, 7, 14}, {20, 140, 5}, {14, 98, 8}};
    for (const Case& c : cases) {
        TRuudukko g;
        MtRandom rnd(uint32_t(c.level));
        for (int id = 10; id < 10 + c.count; ++id) {
            const TargetPlace t = g.PlaceTarget(c.level, id, rnd);
            ASSERT_GE(t.colour, 1);
            EXPECT_EQ(t.anim, 26 + t.colour);
            // Turns the pixel position back into a row: 445 gives 450 / 25 + 1 = 19.
            const int row = (t.y + 5) / 25 + 1;
            EXPECT_GE(row, c.top) << c.level;
            EXPECT_LE(row, 19);
        }
        int n = 0;
        for (int col = 1; col <= 12; ++col)
            for (int r = 1; r <= 19; ++r) n += g.CellTarget(col, r) != 0;
        // Two targets put in the same cell would make this sum smaller than the number placed.
        EXPECT_EQ(n, c.count);
    }
}

TEST(VialoidGrid, PurgeAndGarbage) {
    TRuudukko g;
    Fill(g, 2, 19, 2, 29);
    Fill(g, 3, 19, 2, 100, 10);
    Fill(g, 4, 19, 1, 18);
    g.PurgeColour(2);
    EXPECT_EQ(g.CellMark(2, 19), 2);
    EXPECT_EQ(g.CellColour(3, 19), 2) << "targets stay";
    EXPECT_EQ(g.CellMark(4, 19), 0);
    FixedRandom rnd({4, 0, 6, 1, 0, 2});
    TRuudukko h;
    h.DropGarbage(3, rnd);
    int pieces = 0;
    for (int c = 1; c <= 12; ++c) pieces += IsPieceShape(h.CellShape(c, 1));
    EXPECT_EQ(pieces, 3);
}

}  // namespace
}  // namespace vialoid
