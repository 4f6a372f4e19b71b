// Whole games played through keys on a counted clock with a seeded random source.
#include <gtest/gtest.h>

#include <cstring>

#include "Harness.h"

namespace vialoid::test {
namespace {

// Virtual-key codes that steer one grid, passed in so that the same helpers can play either side.
struct Keys {
    int left, right, drop;
};
constexpr Keys kArrows{VK_LEFT, VK_RIGHT, VK_DOWN};
constexpr Keys kLetters{VK_X, VK_V, VK_C};

// Takes every target of a grid away but the lowest one and returns its cell.
std::pair<int, int> KeepOneTarget(VialoidGame& g, TRuudukko& grid) {
    int keepC = 0, keepR = 0;
    // Rows are searched from the bottom up, and the first hit ends both loops: break leaves the
    // inner one, a nonzero keepC the outer one. Columns 6 and 7 are passed over; if only they hold
    // targets, the result is 0, 0 and ClearLastTarget stops at its check.
    for (int r = 19; r >= 1 && !keepC; --r)
        for (int c = 1; c <= 12; ++c)
            if (grid.CellTarget(c, r) && c != 6 && c != 7) { keepC = c; keepR = r; break; }
    // Counting starts again from zero and the kept target alone is added back, so TargetCount
    // agrees with the cells. Colour 1 is counted at index 0, colour 3 at index 2.
    grid.TargetCount = {0, 0, 0};
    for (int c = 1; c <= 12; ++c)
        for (int r = 1; r <= 19; ++r) {
            const int id = grid.CellTarget(c, r);
            if (!id) continue;
            if (c == keepC && r == keepR) {
                ++grid.TargetCount[size_t(grid.CellColour(c, r) - 1)];
                continue;
            }
            // CellTarget holds one more than the sprite index, as 0 means no target: id 3 hides
            // sprite 2. The sprite, both cell values and the painted square must go together, or
            // the grid and the picture disagree.
            g.Sprites.Sprite(id - 1).visible = false;
            grid.SetCellTarget(c, r, 0);
            grid.SetCellColour(c, r, 0);
            const int x = grid.CellX(c, r), y = grid.CellY(c, r);
            g.BackgroundSurface.FillRect(plat::Rect8{x, y, x + 24, y + 24}, 0);
        }
    return {keepC, keepR};
}

// Steers the grid's falling piece (given a shape) into column c and drops it until it rests.
void DropInto(Rig& rig, int p, int shape, int c, const Keys& keys) {
    VialoidGame& g = rig.game;
    TRuudukko& grid = p == 0 ? g.GridA : g.GridB;
    for (int i = 0; i < 400 && !(grid.PieceActive && !grid.Settling); ++i) rig.Frame();
    ASSERT_TRUE(grid.PieceActive);
    g.Sprites.SetAnimation(p, shape);
    plat::TDGCSprite& s = g.Sprites.Sprite(p);
    const int x = grid.CellX(c, 1);
    // Waiting for Slide as well as x keeps a piece that is still moving sideways from counting as
    // arrived. Both keys are up during a slide, and the frame limit turns a stuck piece into a
    // failed check, not an endless loop.
    for (int i = 0; i < 400 && (s.x != x || grid.Slide); ++i) {
        rig.Hold(keys.left, s.x > x && !grid.Slide);
        rig.Hold(keys.right, s.x < x && !grid.Slide);
        rig.Frame();
    }
    rig.Hold(keys.left, false);
    rig.Hold(keys.right, false);
    ASSERT_EQ(s.x, x);
    rig.Hold(keys.drop, true);
    for (int i = 0; i < 400 && grid.PieceActive; ++i) rig.Frame();
    rig.Hold(keys.drop, false);
    // Reaching the frame limit fails only if the same piece is still there, judged by shape and x;
    // another may have come in by then.
    ASSERT_FALSE(grid.PieceActive && s.Animation() == shape && s.x == x) << "the piece did not land";
}

// Clears the one target left by stacking two pieces of its colour on it.
void ClearLastTarget(Rig& rig, int p, const Keys& keys) {
    VialoidGame& g = rig.game;
    TRuudukko& grid = p == 0 ? g.GridA : g.GridB;
    auto [c, r] = KeepOneTarget(g, grid);
    ASSERT_GT(c, 0);
    const int colour = grid.CellColour(c, r);
    // Colours 1, 2 and 3 give shapes 1, 3 and 5.
    const int shape = 2 * (colour - 1) + 1;  // vertical, both halves of that colour
    DropInto(rig, p, shape, c, keys);
    // The two halves rest on the target in rows r - 1 and r - 2, so with r = 19 the upper one is
    // read in row 17.
    EXPECT_EQ(grid.CellShape(c, r - 2), shape);
    DropInto(rig, p, shape, c, keys);
    for (int i = 0; i < 600 && grid.TargetsLeft(); ++i) rig.Frame();
    EXPECT_EQ(grid.TargetsLeft(), 0);
}

TEST(VialoidScriptedGame, OnePlayerFromTitleToBestScore) {
    ConfigRecord cfg = ConfigRecord::Defaults();
    // The last score is low enough for this short game to win a place, without which no name entry
    // would come.
    cfg.scores = {500, 400, 300, 200, 50};
    Rig rig(2026, cfg);
    VialoidGame& g = rig.game;
    ASSERT_EQ(g.GameState, 0);
    int logo = 0;
    for (int y = 50; y < 150; ++y)
        for (int x = 100; x < 540; ++x) logo += rig.screen.Front().At(x, y) != 0;
    EXPECT_GT(logo, 5000) << "the logo is on the title";

    rig.Frames(30);
    rig.Key(VK_RETURN);
    EXPECT_EQ(g.ScreenType, 1);
    rig.Key(VK_RETURN);
    EXPECT_EQ(g.ScreenType, 2);
    rig.Key(VK_RETURN);
    rig.Settle();
    EXPECT_EQ(g.GameState, 2);
    EXPECT_EQ(g.Level, 1);
    rig.Frames(20);
    EXPECT_EQ(g.GridA.TargetsLeft(), 7);
    rig.Key(VK_RETURN);
    ASSERT_EQ(g.GameState, 1);

    ClearLastTarget(rig, 0, kArrows);
    for (int i = 0; i < 300 && g.GameState == 1; ++i) rig.Frame();
    ASSERT_EQ(g.GameState, 4) << "level completed";
    EXPECT_EQ(g.Score, 4 * 10 + 60);
    EXPECT_TRUE(rig.sound.Has('P', 4));

    rig.Key(VK_RETURN);
    rig.Settle();
    EXPECT_EQ(g.Level, 2);
    EXPECT_EQ(g.GameState, 2);
    rig.Frames(30);
    EXPECT_EQ(g.GridA.TargetsLeft(), 14);
    rig.Key(VK_RETURN);
    ASSERT_EQ(g.GameState, 1);

    // pieces pile up under the spawn point until one cannot come in
    rig.Hold(VK_DOWN, true);
    for (int i = 0; i < 30000 && g.GameState == 1; ++i) rig.Frame();
    rig.Hold(VK_DOWN, false);
    ASSERT_EQ(g.GameState, 9) << "game over";
    EXPECT_TRUE(rig.sound.Has('R', 21));
    rig.Frames(100);
    rig.Key(VK_RETURN);
    rig.Settle();
    ASSERT_EQ(g.GameState, 5) << "name entry";
    const int32_t score = g.Score;
    EXPECT_GT(score, 50);
    for (char c : std::string("Tester Ann")) g.KeyPress(c);
    rig.Key(VK_RETURN);
    rig.Settle();
    EXPECT_EQ(g.GameState, 0);
    ASSERT_EQ(rig.host.configs.size(), 1u);
    const std::string& bytes = rig.host.configs[0];
    ASSERT_EQ(bytes.size(), 184u);
    // A tie ranks below the older entry, since equal scores are passed too. A score of 350 passes
    // 500 and 400 and stops at place 2; place 4 is the last.
    int place = 0;
    while (place < 4 && score <= cfg.scores[size_t(place)]) ++place;
    // Names take 17 bytes each, a length byte and then the characters, so place 2 starts at byte
    // 34. Its score and level are 4-byte integers at 0x60 and 0x74.
    const size_t o = 17 * size_t(place);
    EXPECT_EQ(uint8_t(bytes[o]), 10);
    EXPECT_EQ(bytes.substr(o + 1, 10), "Tester Ann");
    int32_t s, l;
    std::memcpy(&s, &bytes[0x58 + 4 * size_t(place)], 4);
    std::memcpy(&l, &bytes[0x6C + 4 * size_t(place)], 4);
    EXPECT_EQ(s, score);
    EXPECT_EQ(l, 2);
}

TEST(VialoidScriptedGame, TwoPlayerMatchWonByClearing) {
    Rig rig(77);
    VialoidGame& g = rig.game;
    rig.Key(VK_RETURN);
    rig.Key(VK_DOWN);
    rig.Key(VK_RETURN);
    ASSERT_EQ(g.ScreenType, 3) << "rounds to win";
    EXPECT_EQ(g.OnePlayer, 0);
    rig.Frame();
    EXPECT_EQ(g.RoundsToWin, 1);
    rig.Key(VK_RETURN);
    rig.Key(VK_RETURN);
    rig.Settle();
    rig.Frames(20);
    ASSERT_EQ(g.GameState, 2);
    EXPECT_EQ(g.GridA.TargetsLeft(), 7);
    EXPECT_EQ(g.GridB.TargetsLeft(), 7);
    rig.Key(VK_RETURN);
    ASSERT_EQ(g.GameState, 1);
    // Index 1 is GridB, the left grid, which the letter keys steer; no key is pressed for GridA
    // meanwhile.
    ClearLastTarget(rig, 1, kLetters);
    for (int i = 0; i < 300 && g.GameState == 1; ++i) rig.Frame();
    rig.Settle();
    ASSERT_EQ(g.GameState, 8) << "the winner's message";
    EXPECT_EQ(g.GridA.ClearCount, 23) << "player 1, the left grid, won";
    rig.Frames(10);
    rig.Key(VK_RETURN);
    EXPECT_EQ(g.GameState, 8) << "Enter waits for the message display";
    rig.Key(VK_ESCAPE);
    rig.Frames(5);
    rig.Key(VK_RETURN);
    rig.Settle();
    EXPECT_EQ(g.GameState, 0);
    EXPECT_EQ(g.ScreenType, 0);
}

}  // namespace
}  // namespace vialoid::test
