/*
 * Pins down the rules of the game by driving TGame directly and comparing the well, the score and
 * the calls made to its host. Most tests set up a position with Bottom and Block, then call one
 * step such as FindMatches, LandBlock, KeyDown or TimerTick. Time passes by calling TimerTick, and
 * random numbers come from a list, so each run is the same. The scoring tests pass running totals
 * a and b from one FindMatches call to the next, because later passes are scored on the sums so
 * far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "Game.h"

namespace pelto {
namespace {

using test::FakeHost;
using test::ListRandom;

struct PeltoGame : ::testing::Test {
    FakeHost host;
    ListRandom rnd;
    // Must stay below host and rnd: members are built in the order of their declaration, and the
    // game is given references to both.
    TGame g{host, rnd};
    // Rows from the top as strings of digits, '.' empty; placed at the bottom of the well.
    void Bottom(std::initializer_list<const char*> rows) {
        // In the 17-row well a single string fills row 16, and four strings fill rows 13 to 16.
        // Rows above the given ones keep what they held.
        int r = g.RowNumber - int(rows.size());
        for (const char* s : rows) {
            for (int c = 0; s[c]; ++c) At(g.Well, r, c) = s[c] == '.' ? 0 : uint8_t(s[c] - '0');
            ++r;
        }
    }
    // Puts a block in mid-air without the spawn step. Setting gsFalling matters, since the move
    // keys do nothing in the state between blocks.
    void Block(bool horizontal, std::initializer_list<int> colours, int x, int y) {
        g.CurBlock.Horizontal = horizontal;
        g.CurBlock.CellCount = uint8_t(colours.size());
        int i = 0;
        for (int c : colours) g.CurBlock.Colors[i++] = uint8_t(c);
        g.BlockX = x;
        g.BlockY = y;
        g.GameState = gsFalling;
    }
    int32_t Pass(int32_t& a, int32_t& b) {
        g.FindMatches(a, b);
        return g.Score;
    }
};

TEST_F(PeltoGame, ScoringTableOfOnePass) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> rows;
        int32_t a, b, points;
    };
    // The expected points are 25 * b + a - 60. A row adds 10 to a for each counted cell, a column
    // 9, a diagonal 11. Row of 3: 75 + 30 - 60 = 45. The diagonal of 4 counts as 7, so a = 77 and
    // the points are 175 + 77 - 60 = 192. In the corner case the shared cell counts in both runs,
    // giving b = 6.
    const Case cases[] = {
        {"row of 3", {"111......"}, 30, 3, 45},
        {"row of 4", {"1111....."}, 40, 4, 80},
        {"row of 5", {"11111...."}, 50, 5, 115},
        {"column of 3", {"1........", "1........", "1........"}, 27, 3, 42},
        {"column of 4", {"1........", "1........", "1........", "1........"}, 36, 4, 76},
        {"diagonal of 3", {"1........", ".1.......", "..1......"}, 33, 3, 48},
        {"diagonal of 4", {"...1.....", "..1......", ".1.......", "1........"}, 77, 7, 192},
        {"row and column sharing a corner", {"1........", "1........", "111......"}, 57, 6, 147},
    };
    for (const auto& c : cases) {
        // The cases share one game, and a pass changes both the well and the score, so each case
        // starts from a clean state.
        g.Well.fill(0);
        g.Score = 0;
        g.GameMode = 3;
        g.CurBlock.CellCount = 3;
        Bottom(c.rows);
        int32_t a = 0, b = 0;
        EXPECT_TRUE(g.FindMatches(a, b)) << c.name;
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
        EXPECT_EQ(g.Score, c.points) << c.name;
    }
}

TEST_F(PeltoGame, GameModeBonusForLongerBlocks) {
    // The same row of 3 is worth 45 with rotation allowed. The horizontal mode adds 25 to that and
    // the vertical mode 5.
    for (auto [mode, points] : {std::pair{1, 70}, {2, 50}, {3, 45}}) {
        g.Well.fill(0);
        g.Score = 0;
        g.GameMode = uint8_t(mode);
        g.CurBlock.CellCount = 2;
        Bottom({"111......"});
        int32_t a = 0, b = 0;
        g.FindMatches(a, b);
        EXPECT_EQ(g.Score, points) << mode;
    }
}

TEST_F(PeltoGame, SecondPassCountsTheRunningTotals) {
    // The row of 1s parts the 2s in column 0. Once it is gone, the upper two drop by one row and
    // complete a run in rows 14 to 16.
    Bottom({"2........", "2........", "111......", "2........"});
    int32_t a = 0, b = 0;
    EXPECT_TRUE(g.FindMatches(a, b));
    EXPECT_EQ(g.Score, 45);
    EXPECT_TRUE(g.FindMatches(a, b));  // 2 2 2 stand in column 0 now
    EXPECT_EQ(a, 57);
    EXPECT_EQ(b, 6);
    // The second pass is scored on the totals, 25 * 6 + 57 - 60 = 147, where the column by itself
    // would give 42.
    EXPECT_EQ(g.Score, 45 + 147);
    EXPECT_FALSE(g.FindMatches(a, b));
    EXPECT_EQ(g.Score, 192);
}

TEST_F(PeltoGame, TwoRunsInOneRowTakeTwoPasses) {
    Bottom({"111222..."});
    int32_t a = 0, b = 0;
    EXPECT_TRUE(g.FindMatches(a, b));
    // The left run goes first; the 2s stay in place until the next call.
    EXPECT_EQ(At(g.Well, 16, 0), 0);
    EXPECT_EQ(At(g.Well, 16, 3), 2);
    EXPECT_TRUE(g.FindMatches(a, b));
    EXPECT_EQ(At(g.Well, 16, 3), 0);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(g.Score, 45 + (25 * 6 + 60 - 60));
    // Five vanish frames for each pass, each followed by a wait of 25 ms.
    EXPECT_EQ(host.vanishFrames, 10);
    EXPECT_EQ(host.delays, std::vector<uint32_t>(10, 25));
}

TEST_F(PeltoGame, StackedColumnRunsVanishInTwoPasses) {
    Bottom({"2........", "2........", "2........", "1........", "1........", "1........"});
    int32_t a = 0, b = 0;
    EXPECT_TRUE(g.FindMatches(a, b));
    EXPECT_EQ(At(g.Well, 16, 0), 2);
    EXPECT_TRUE(g.FindMatches(a, b));
    EXPECT_EQ(At(g.Well, 16, 0), 0);
}

TEST_F(PeltoGame, RunInTheTopThreeRowsVanishes) {
    // Guards the upper edge of the search: a scan that stopped short of row 0 would miss this run.
    // Its a is 3 * 9 = 27.
    for (int r = 0; r < 3; ++r) At(g.Well, r, 4) = 5;
    int32_t a = 0, b = 0;
    EXPECT_TRUE(g.FindMatches(a, b));
    EXPECT_EQ(a, 27);
}

TEST_F(PeltoGame, PassWithoutRunChangesNothing) {
    // Equal colours meet here on diagonals, but with two rows none is longer than 2.
    Bottom({"12121212.", "21212121."});
    int32_t a = 0, b = 0;
    EXPECT_FALSE(g.FindMatches(a, b));
    EXPECT_EQ(g.Score, 0);
    EXPECT_EQ(host.vanishFrames, 0);
    EXPECT_TRUE(host.sounds.empty());
}

TEST_F(PeltoGame, LevelRisesAfterSixteenPasses) {
    g.StartLevel = 1;
    g.NewGame();
    for (int i = 0; i < 16; ++i) {
        g.Well.fill(0);
        Bottom({"111......"});
        int32_t a = 0, b = 0;
        g.FindMatches(a, b);
        // i = 14 is the fifteenth pass, the last one still on level 1.
        if (i == 14) {
            EXPECT_EQ(g.Level, 1);
        }
    }
    EXPECT_EQ(g.Level, 2);
    EXPECT_EQ(g.FallDelay, 13);
    EXPECT_EQ(host.shownLevel, 2);
    // The pass count starts again at each new level. On level 12, the highest, it is no longer
    // reset and simply grows, here to 20.
    EXPECT_EQ(g.Rounds, 0);
    g.Level = 12;
    for (int i = 0; i < 20; ++i) {
        g.Well.fill(0);
        Bottom({"111......"});
        int32_t a = 0, b = 0;
        g.FindMatches(a, b);
    }
    EXPECT_EQ(g.Level, 12);
    EXPECT_EQ(g.Rounds, 20);
}

TEST_F(PeltoGame, FallDelayByLevel) {
    // Both pairs fit 15 - level ticks for each row.
    for (auto [level, ticks] : {std::pair{1, 14}, {12, 3}}) {
        g.StartLevel = uint8_t(level);
        g.NewGame();
        // A known single cell replaces the next block, so that the spawn does not depend on the
        // random list.
        g.NextBlock = TBlock{};
        g.NextBlock.CellCount = 1;
        g.NextBlock.Colors[0] = 1;
        g.TimerTick();  // spawn
        int n = 0;
        // Counts the ticks until the block leaves row 0, without the one that spawned it.
        while (g.BlockY == 0) {
            g.TimerTick();
            ++n;
        }
        EXPECT_EQ(n, ticks) << level;
    }
}

TEST_F(PeltoGame, FastDropFromTheTopGainsRowsMoved) {
    g.NewGame();
    Block(false, {1, 2}, 4, 0);
    g.KeyDown(g.DropKey);
    // The upper cell goes from row 0 to row 15, which gives 15 points.
    EXPECT_EQ(g.Score, 15);
    EXPECT_EQ(At(g.Well, 15, 4), 1);
    EXPECT_EQ(At(g.Well, 16, 4), 2);
    EXPECT_EQ(g.GameState, gsNextBlock);
    EXPECT_EQ(host.delays.size(), 16u);  // the last step finds the floor
}

TEST_F(PeltoGame, HeldDropGainsOneMoreThanTheRows) {
    g.NewGame();
    // With fast dropping off, the key does not drop the block at once but sets FastFall, and the
    // timer brings it down until the key is released.
    g.FastDropping = 0;
    Block(false, {1, 2}, 4, 0);
    g.KeyDown(g.DropKey);
    EXPECT_EQ(g.FastFall, 1);
    while (g.GameState == gsFalling) g.TimerTick();
    EXPECT_EQ(g.Score, 16);
    g.KeyUp();
    EXPECT_EQ(g.FastFall, 0);
}

TEST_F(PeltoGame, LyingBlockOverAGapSettlesPerCell) {
    g.NewGame();
    Bottom({"11.......", "22......."});
    // BlockY is 15, yet the landed cells go to row 14: landing writes one row above BlockY. The
    // cells over the gap then fall on to row 16 separately.
    Block(true, {3, 4, 5, 6}, 0, 15);
    // Rests on columns 0 and 1 at row 14; cells 2 and 3 hang over the gap.
    ASSERT_TRUE(g.BlockedBelow());
    g.LandBlock();
    EXPECT_EQ(At(g.Well, 14, 0), 3);
    EXPECT_EQ(At(g.Well, 14, 1), 4);
    EXPECT_EQ(At(g.Well, 16, 2), 5);
    EXPECT_EQ(At(g.Well, 16, 3), 6);
    EXPECT_EQ(At(g.Well, 14, 2), 0);
}

TEST_F(PeltoGame, StandingBlockGoesIntoTheWellImageAtOnce) {
    g.NewGame();
    Block(false, {1, 2, 3}, 0, 15);
    ASSERT_TRUE(g.BlockedBelow());
    g.LandBlock();
    EXPECT_EQ(host.captures, 1);
    // No cell has to fall further, so no redraw of changed cells is needed.
    EXPECT_EQ(host.wellChanged, 0);
}

TEST_F(PeltoGame, TurnAtTheRightWallKicksLeft) {
    g.NewGame();
    Block(false, {1, 2, 3}, 8, 5);
    g.KeyDown(g.RBlockKey);
    EXPECT_EQ(g.CurBlock.Horizontal, 1);
    // Lying at column 8, three cells would reach column 10. The well ends at column 8, so the
    // block shifts to 9 - 3 = 6.
    EXPECT_EQ(g.BlockX, 6);
    EXPECT_EQ(host.sounds.back(), "move.wav");

    Block(false, {1, 2, 3}, 8, 5);
    At(g.Well, 5, 6) = 4;  // one of the target cells taken
    g.KeyDown(g.RBlockKey);
    // The shift is tried against the well too. With a target cell taken, the turn is refused and
    // the block keeps both its direction and its column.
    EXPECT_EQ(g.CurBlock.Horizontal, 0);
    EXPECT_EQ(g.BlockX, 8);
}

TEST_F(PeltoGame, RotateKeysThatDoNothing) {
    g.NewGame();
    for (int mode : {1, 2}) {
        g.GameMode = uint8_t(mode);
        Block(true, {1, 2, 3}, 2, 3);
        g.KeyDown(g.RBlockKey);
        EXPECT_EQ(g.CurBlock.Horizontal, 1);
    }
    g.GameMode = 3;
    Block(true, {5}, 2, 3);
    // Cleared so that the check below sees just the two presses on the single cell.
    host.sounds.clear();
    g.KeyDown(g.RBlockKey);
    g.KeyDown(g.RColorKey);
    EXPECT_TRUE(host.sounds.empty());
    Block(true, {1, 2, 3}, 2, 3);
    g.KeyDown(g.RColorKey);
    EXPECT_EQ(g.CurBlock.Colors[0], 2);
    EXPECT_EQ(g.CurBlock.Colors[2], 1);
}

TEST_F(PeltoGame, GameOverKeepsThreeCellsOfAStandingFour) {
    g.NewGame();
    // Row 3 is taken, so the standing four does not fit. It is written one row higher, where its
    // first cell, colour 1, falls above the well and is lost.
    At(g.Well, 3, 4) = 7;
    g.NextBlock.Horizontal = 0;
    g.NextBlock.CellCount = 4;
    for (int i = 0; i < 4; ++i) g.NextBlock.Colors[i] = uint8_t(i + 1);
    g.TimerTick();
    EXPECT_EQ(g.GameState, gsIdle);
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(At(g.Well, 0, 4), 2);
    EXPECT_EQ(At(g.Well, 1, 4), 3);
    EXPECT_EQ(At(g.Well, 2, 4), 4);
    EXPECT_EQ(At(g.Well, 3, 4), 7);
}

TEST_F(PeltoGame, GameOverWithALyingBlockLeavesTheWell) {
    g.NewGame();
    At(g.Well, 0, 5) = 7;
    g.NextBlock.Horizontal = 1;
    g.NextBlock.CellCount = 3;
    g.TimerTick();
    EXPECT_EQ(g.GameState, gsIdle);
    // The comparison covers the whole grid, so a single cell of the block written to the well
    // would fail it.
    TGrid expect{};
    At(expect, 0, 5) = 7;
    EXPECT_EQ(g.Well, expect);
}

TEST_F(PeltoGame, SpawnOverRowFourEntersThenEnds) {
    g.NewGame();
    // The colours alternate so that the filled column holds no run. The block's own colours, 3 to
    // 6, differ as well, so nothing vanishes when it lands.
    for (int r = 4; r < 17; ++r) At(g.Well, r, 4) = uint8_t(1 + r % 2);
    g.NextBlock.Horizontal = 0;
    g.NextBlock.CellCount = 4;
    for (int i = 0; i < 4; ++i) g.NextBlock.Colors[i] = uint8_t(3 + i);
    rnd.values = {3, 0, 0, 0, 0, 1};
    g.NumOfBlock = 4;
    g.TimerTick();
    EXPECT_EQ(g.GameState, gsFalling);
    while (g.GameState == gsFalling) g.TimerTick();
    // The block has come to rest in rows 0 to 3, which leaves the next one no room.
    EXPECT_EQ(At(g.Well, 0, 4), 3);
    EXPECT_EQ(At(g.Well, 3, 4), 6);
    g.TimerTick();
    EXPECT_EQ(g.GameState, gsIdle);
    EXPECT_EQ(host.ended.size(), 1u);
}

TEST_F(PeltoGame, ResumeAfterPauseBetweenBlocksBringsTheNextBlock) {
    g.NewGame();
    Block(false, {1, 2}, 4, 16);
    ASSERT_TRUE(g.BlockedBelow());
    g.LandBlock();
    ASSERT_EQ(g.GameState, gsNextBlock);
    const TGrid before = g.Well;
    g.PauseToggle();
    EXPECT_EQ(g.GameState, gsPaused);
    EXPECT_TRUE(host.pauseChecked);
    g.PauseToggle();
    // Resuming returns to the state that was paused. Going to gsFalling instead would bring the
    // landed block back into play; the comparison with the earlier well below guards against its
    // cells being written again.
    EXPECT_EQ(g.GameState, gsNextBlock);
    g.TimerTick();
    EXPECT_EQ(g.GameState, gsFalling);
    EXPECT_EQ(g.BlockY, 0);
    EXPECT_EQ(g.Well, before);
    EXPECT_EQ(host.musicPauses, 1);
    EXPECT_EQ(host.musicResumes, 1);
}

TEST_F(PeltoGame, MovesAreCheckedAgainstWallsAndCells) {
    g.NewGame();
    Block(true, {1, 2, 3}, 0, 4);
    g.KeyDown(g.LeftKey);
    EXPECT_EQ(g.BlockX, 0);
    g.KeyDown(g.RightKey);
    EXPECT_EQ(g.BlockX, 1);
    // The block covers columns 1 to 3 of row 4, so this cell stands right in its way.
    At(g.Well, 4, 4) = 1;
    g.KeyDown(g.RightKey);
    EXPECT_EQ(g.BlockX, 1);
    g.GameState = gsNextBlock;
    g.KeyDown(g.LeftKey);
    EXPECT_EQ(g.BlockX, 1);
}

// Keys equal to several actions do the first of Left, Right, Drop, rotate
// colours, turn; rotating colours moves the first cell's colour to the end.
TEST_F(PeltoGame, KeysActInTheirOrderAndColoursRotate) {
    struct Case {
        const char* what;
        uint16_t left, right, drop, rcolor, rblock, pressed;
        int x;
        uint8_t horizontal;
        uint8_t colours[4];
    };
    // Each of the first three cases gives one code to two actions. In "right before drop" the
    // column becomes 5 while BlockY stays 5, which shows that the drop did not run as well.
    const Case cases[] = {
        {"left before right", 65, 65, 40, 38, 32, 65, 3, 1, {1, 2, 3, 4}},
        {"right before drop", 37, 66, 66, 38, 32, 66, 5, 1, {1, 2, 3, 4}},
        {"colours before turn", 37, 39, 40, 32, 32, 32, 4, 1, {2, 3, 4, 1}},
        {"turn alone", 37, 39, 40, 38, 32, 32, 4, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        g.Well.fill(0);
        g.GameMode = 3;
        g.LeftKey = c.left;
        g.RightKey = c.right;
        g.DropKey = c.drop;
        g.RColorKey = c.rcolor;
        g.RBlockKey = c.rblock;
        // Four cells from column 4 reach column 7, which leaves room for a step to either side.
        Block(true, {1, 2, 3, 4}, 4, 5);
        g.KeyDown(c.pressed);
        EXPECT_EQ(g.BlockX, c.x) << c.what;
        EXPECT_EQ(g.BlockY, 5) << c.what;
        EXPECT_EQ(g.CurBlock.Horizontal, c.horizontal) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(g.CurBlock.Colors, g.CurBlock.Colors + 4),
                  std::vector<uint8_t>(c.colours, c.colours + 4))
            << c.what;
    }
}

TEST(PeltoBlock, MakeRandomAndOrientation) {
    ListRandom r;
    // Three colours and then the direction: 0, 6 and 3 become colours 1, 7 and 4, one more than
    // drawn, and the final 1 makes the block lie.
    r.values = {0, 6, 3, 1};
    TBlock b;
    b.MakeRandom(3, 7, 3, r);
    EXPECT_EQ(b.CellCount, 3);
    EXPECT_EQ(b.Colors[0], 1);
    EXPECT_EQ(b.Colors[1], 7);
    EXPECT_EQ(b.Colors[2], 4);
    EXPECT_EQ(b.Horizontal, 1);
    // The list is used up by now, so further draws give 0. Mode 2 has to give a standing block.
    b.MakeRandom(2, 7, 2, r);
    EXPECT_EQ(b.Horizontal, 0);
    TBlock fresh;
    EXPECT_EQ(fresh.CellCount, 3);
    EXPECT_EQ(fresh.Colors[0], 0);
}

TEST(PeltoBlock, WellSizes) {
    EXPECT_EQ(WellSizeFor(1).cols, 5);
    EXPECT_EQ(WellSizeFor(1).rows, 15);
    EXPECT_EQ(WellSizeFor(2).cols, 7);
    EXPECT_EQ(WellSizeFor(2).rows, 16);
    // 5 stands for random lengths and needs the same well as the longest blocks.
    for (int n : {3, 4, 5}) {
        EXPECT_EQ(WellSizeFor(n).cols, 9);
        EXPECT_EQ(WellSizeFor(n).rows, 17);
    }
}

}  // namespace
}  // namespace pelto
