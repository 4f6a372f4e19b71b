/*
 * Drives the game object without a window: cursor positions become an aimed cell, a figure is
 * placed, groups explode for points, and one placement can be undone. Most tests overwrite the
 * figure, field or score directly to set up a known position. A full move runs in a fixed order:
 * TryPlace, AdvanceFigures, ExplodeStep until it returns 0, then CanPlaceAnywhere to see whether
 * the game goes on. The last test plays such moves to the end and stores the score in a high score
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "FieldArt.h"
#include "Game.h"
#include "HiScore.h"
#include "TestEnv.h"

namespace zapf {
namespace {
using testing::FieldFrom;

// A figure in one colour is already a group of four, so it explodes wherever it is placed.
TFigure Solid(int kind, uint8_t colour) {
    TFigure f(kind);
    for (int i = 1; i <= 4; ++i) f.SetColor(i, colour);
    return f;
}

TEST(ZapfGameTest, ColumnAndRowUnderTheCursor) {
    TRandom random(1);
    TGame g(random);
    struct Case {
        int kind, x, w, want;
    };
    // The values fit a cell width of w / 8 and a figure held near its middle: x / 40 + 1 - MaxX /
    // 2 in whole numbers. Kind 2 at x 160 gives 4 + 1 - 1 = 4. The result is not limited to where
    // the figure fits, and x equal to w still counts as inside while anything beyond gives -1.
    const Case columns[] = {
        {2, 160, 320, 4}, {2, 199, 320, 4}, {2, 200, 320, 5}, {1, 300, 320, 7}, {5, 0, 320, 1},
        {1, 320, 320, 8}, {1, 321, 320, -1}, {1, -1, 320, -1},
    };
    for (const auto& c : columns) {
        g.Figure = TFigure(c.kind);
        EXPECT_EQ(g.ColumnAt(c.x, c.w), c.want) << "kind " << c.kind << " x " << c.x;
    }
    g.Figure = TFigure(1);
    g.Figure.RotateRight();  // upright: MaxY 3
    EXPECT_EQ(g.RowAt(160, 320), 4);
    EXPECT_EQ(g.RowAt(400, 320), -1);
}

TEST(ZapfGameTest, AimIsClampedAndReportsChanges) {
    TRandom random(1);
    TGame g(random);
    g.NewGame(5);
    g.Figure = TFigure(1);
    EXPECT_TRUE(g.MoveAim(319, 0, 320, 320));  // column 8 -> 5 for a flat line
    EXPECT_EQ(g.AimX, 5);
    EXPECT_EQ(g.AimY, 1);
    // The cursor moved, but the clamped cell is still 5,1, so no change is reported.
    EXPECT_FALSE(g.MoveAim(300, 10, 320, 320));
    EXPECT_TRUE(g.MoveAim(500, 500, 320, 320));  // outside: -1 clamps to 1
    EXPECT_EQ(g.AimX, 1);
    EXPECT_EQ(g.AimY, 1);
    // Column 5, row 8 is valid for a flat line. Upright it has MaxY 3, so the last possible row is
    // 8 - 3 = 5.
    g.AimX = 5;
    g.AimY = 8;
    g.RotateRight();  // upright line must move up to row 5
    EXPECT_EQ(g.AimX, 5);
    EXPECT_EQ(g.AimY, 5);
}

TEST(ZapfGameTest, CanPlaceAnywhereTriesEveryTurnAndRestoresTheFigure) {
    TRandom random(1);
    TGame g(random);
    // only a vertical gap of four in column 8 is free
    g.PlayField = FieldFrom({"1212121.", "2121212.", "1212121.", "2121212.", "12121212", "21212121", "12121212",
                             "21212121"});
    // The line starts flat and fits only after a turn, so the search has to turn the figure and
    // then put it back.
    g.Figure = Solid(1, 3);
    const TFigure start = g.Figure;
    EXPECT_TRUE(g.CanPlaceAnywhere());
    EXPECT_EQ(g.Figure, start);
    // The gap is one column wide, and a square needs two in any turn.
    g.Figure = Solid(5, 3);
    EXPECT_FALSE(g.CanPlaceAnywhere());
    g.PlayField.Clear();
    EXPECT_TRUE(g.CanPlaceAnywhere());
}

TEST(ZapfGameTest, PlacementExplosionAndUndo) {
    TRandom random(1);
    TGame g(random);
    g.NewGame(3);
    g.PlayField = FieldFrom({"........", "........", "........", "........", "........", "........", "22......",
                             "22......"});
    g.Score = 10;
    const TField before = g.PlayField;
    const TFigure current = Solid(5, 2), next = Solid(1, 4);
    g.Figure = current;
    g.NextFigure = next;

    EXPECT_FALSE(g.TryPlace(1, 7));  // covers filled cells: nothing changes
    EXPECT_FALSE(g.UndoEnabled);
    EXPECT_EQ(g.PlayField, before);

    ASSERT_TRUE(g.TryPlace(3, 7));  // makes a block of 2 x 4 cells of colour 2
    EXPECT_TRUE(g.UndoEnabled);
    // The next figure moves up to be the current one, and the figure just placed is kept for the
    // undo.
    g.AdvanceFigures();
    EXPECT_EQ(g.Figure, next);
    EXPECT_EQ(g.UndoFigure, current);
    int explosions = 0;
    while (g.ExplodeStep() > 0) ++explosions;
    EXPECT_EQ(explosions, 1);
    EXPECT_GT(g.Score, 10 + 8);  // the block holds loops: walks, not cells, are counted
    EXPECT_EQ(g.PlayField, TField());

    // a refused click keeps the undo of the last successful placement
    g.PlayField.SetCell(1, 1, 3);
    // The line would start on the filled cell 1,1, so the placement is refused.
    g.Figure = Solid(1, 4);
    const TFigure shown = g.Figure;
    const TField afterPlay = g.PlayField;
    EXPECT_FALSE(g.TryPlace(1, 1));
    EXPECT_EQ(g.PlayField, afterPlay);
    EXPECT_EQ(g.Figure, shown);

    // Undo brings back the field, the score and the placed figure as they were before TryPlace,
    // and the figure now on show becomes the next one again. The cell set at 1,1 after the
    // explosion disappears as well, since the whole field is restored.
    g.UndoPlacement();
    EXPECT_EQ(g.PlayField, before);
    EXPECT_EQ(g.Figure, current);
    EXPECT_EQ(g.NextFigure, shown);
    EXPECT_FALSE(g.UndoFigure.has_value());
    EXPECT_EQ(g.Score, 10);
    EXPECT_FALSE(g.UndoEnabled);

    g.PlayField.Clear();
    g.UndoPlacement();  // only one step back
    EXPECT_EQ(g.PlayField, TField());
}

TEST(ZapfGameTest, PlacementWithoutGroupScoresNothing) {
    TRandom random(1);
    TGame g(random);
    g.NewGame(3);
    g.PlayField = FieldFrom({"........", "........", "........", "........", "........", "........", "2.......",
                             "2......."});
    g.Score = 10;
    g.Figure = TFigure(1);
    // Colours alternate 4, 3, 4, 3, so the line forms no group of its own and does not join the
    // 2s.
    for (int i = 1; i <= 4; ++i) g.Figure.SetColor(i, static_cast<uint8_t>(3 + i % 2));
    ASSERT_TRUE(g.TryPlace(2, 8));
    g.AdvanceFigures();
    EXPECT_EQ(g.ExplodeStep(), 0);
    EXPECT_EQ(g.Score, 10);

    // The score still stands at 10 from the first half, hence 16 after six more points.
    g.Figure = Solid(1, 2);
    g.PlayField = FieldFrom({"........", "........", "........", "........", "........", "........", "2.......",
                             "2......."});
    ASSERT_TRUE(g.TryPlace(2, 8));  // a path of six cells: six walks from its first cell
    EXPECT_EQ(g.ExplodeStep(), 6);
    EXPECT_EQ(g.Score, 16);
}

TEST(ZapfGameTest, NewGameWithOneSeedDealsTheSameFigures) {
    // The generators start differently, so equal figures prove that NewGame seeds them itself.
    TRandom r1(0), r2(99);
    TGame a(r1), b(r2);
    a.NewGame(1234);
    b.NewGame(1234);
    EXPECT_EQ(a.Figure, b.Figure);
    EXPECT_EQ(a.NextFigure, b.NextFigure);
    EXPECT_TRUE(a.Playing);
    EXPECT_EQ(a.Score, 0);
    EXPECT_FALSE(a.UndoEnabled);
}

// Plays with a fixed seed: explode where possible for the first moves, then
// fill the field without explosions until the new figure fits nowhere.
struct Move {
    // Right turns come first; column and row then belong to the turned figure.
    int turns = 0, column = 0, row = 0;
};

// Returns the first placement whose result matches wantExplosion, otherwise the first one that
// fits at all, and nothing only if no turn fits anywhere.
std::optional<Move> ChooseMove(const TGame& g, bool wantExplosion) {
    std::optional<Move> first;
    TFigure f = g.Figure;
    for (int turns = 0; turns < 4; ++turns) {
        // The limits are read again after each turn. Within them Place has nothing to clamp, so
        // the recorded position is the one really used.
        for (int column = 1; column <= 8 - f.MaxX(); ++column) {
            for (int row = 1; row <= 8 - f.MaxY(); ++row) {
                // Place and ExplodeOnce both change the field, so each trial works on a fresh
                // copy.
                TField trial;
                trial.CopyFrom(g.PlayField);
                if (!trial.Place(column, row, f)) continue;
                const bool explodes = trial.ExplodeOnce() > 0;
                if (!first) first = Move{turns, column, row};
                if (explodes == wantExplosion) return Move{turns, column, row};
            }
        }
        f.RotateRight();
    }
    return first;
}

TEST(ZapfGameTest, ScriptedGamePlaysToTheEndAndEntersTheScore) {
    TRandom random(0);
    TGame g(random);
    g.NewGame(20261212);
    int moves = 0, explosions = 0;
    // The limit of 500 moves ends the loop even if the game never does; the check on Playing then
    // fails.
    while (g.Playing && moves < 500) {
        const auto move = ChooseMove(g, moves < 20);
        ASSERT_TRUE(move.has_value()) << "the game should have ended";
        for (int i = 0; i < move->turns; ++i) g.RotateRight();
        ASSERT_TRUE(g.TryPlace(move->column, move->row));
        g.AdvanceFigures();
        while (g.ExplodeStep() > 0) ++explosions;
        ++moves;
        // The test for the end comes after the explosions, because they free cells, and after
        // AdvanceFigures, because the new figure is the one that must fit.
        if (!g.CanPlaceAnywhere()) g.Finish();
    }
    EXPECT_FALSE(g.Playing);
    EXPECT_GT(explosions, 0);
    EXPECT_GT(g.Score, 0);

    const auto file = testenv::MakeDir("scripted") / "hiscore.res";
    std::string error;
    THighScoreAccess scores(file, {}, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(scores.IsHighScore(g.Score));
    ASSERT_TRUE(scores.AddScore("Zapf", g.Score));
    ASSERT_TRUE(scores.Save(&error)) << error;

    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(file, stored));
    EXPECT_EQ(stored.Names[0], "Zapf");
    EXPECT_EQ(stored.Scores[0], std::to_string(g.Score));
    EXPECT_EQ(stored.Scores[1], "0");
}

}  // namespace
}  // namespace zapf
