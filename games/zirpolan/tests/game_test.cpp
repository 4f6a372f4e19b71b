// The game on a hand-driven clock: new game, falling, locking, rows and
// scores, keys in every phase, pause, dialogs and the game-over slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "FakeHost.h"
#include "Shapes.h"
#include "TestEnv.h"

namespace zirp::test {
namespace {

// The surfaces, host and store are declared before the game because members are built in
// declaration order and the game's constructor takes them.
struct GameFixture {
    PixelSurfaces surfaces;
    FakeHost host;
    HighscoreStore store{testenv::MakeDir("game")};
    Game game{surfaces, host, store};

    GameFixture() { game.Form_Load(); }
    // Queues the two draws a new game uses, the current piece and then the next. Draws left over
    // from earlier would be used first. Once the queue is empty the host returns 0, so all later
    // pieces are type 0.
    void NewGame(int first, int next) {
        host.QueueType(first);
        host.QueueType(next);
        game.picButtonNeuesSpiel_Click();
    }
    void Run(int64_t ms) { Advance(game, host, ms); }
    // Runs until the lock delay starts (or the piece is gone).
    void FallToRest() {
        // The limit of 2000 steps, 20 seconds of game time, keeps a piece that never lands from
        // hanging the test. Callers assert LockPending where they depend on it, since the loop
        // also ends when the fall timer is off.
        for (int i = 0; i < 2000 && !game.LockPending && game.FallTimer.Enabled; ++i) Run(10);
    }
    // Columns and rows count from 1, and -1 marks an occupied cell. A gapColumn of 0 matches no
    // column and fills the whole row. Only the field data changes; nothing is drawn.
    void FillRow(int r, int gapColumn) {
        for (int c = 1; c <= 10; ++c)
            if (c != gapColumn) {
                game.Occupancy[c][r] = -1;
                game.CellColour[c][r] = 1;
            }
    }
    int Sounds(const std::string& name) const { return int(std::count(host.sounds.begin(), host.sounds.end(), name)); }
};

TEST(Game, LoadLeavesNoGameAndBlankDisplays) {
    GameFixture f;
    EXPECT_TRUE(f.game.GameEnded);
    EXPECT_EQ(f.game.Paused, 0);
    EXPECT_EQ(Module1::SoundOn, -1);
    for (auto* t : {&f.game.FallTimer, &f.game.WartenTimer, &f.game.ReiheTimer, &f.game.GameOverTimer})
        EXPECT_FALSE(t->Enabled);
    // Blank glyph: dark dot pixel at the first position of each display.
    for (int id : {pic::PunkteDigAnz, pic::LevelDigAnz, pic::ReihenDigAnz}) {
        // The blank is glyph 10, so it starts at x = 10 x 14 = 140 in the strip.
        EXPECT_EQ(f.surfaces.At(id, 0, 0), f.surfaces.At(pic::Digital, 140, 0));
    }
    // Piece images: cells in their tile, the rest white; masks black on white.
    EXPECT_EQ(f.surfaces.At(pic::N(2), 45, 5), f.surfaces.At(pic::Muster(0), 0, 0));
    // Image 2 has an empty cell at its top left and a filled one below it, so the image is white
    // at (5, 5) and the mask black at (5, 25).
    EXPECT_EQ(f.surfaces.At(pic::N(2), 5, 5), 0xFFFFFFu);
    EXPECT_EQ(f.surfaces.At(pic::NB(2), 5, 25), 0u);
    EXPECT_EQ(f.surfaces.At(pic::TBox, 10, 10), 0x102040u);
}

TEST(Game, NewGameStartsLevelOneWithTheFirstPieceAboveTheField) {
    GameFixture f;
    f.NewGame(1, 5);
    EXPECT_FALSE(f.game.GameEnded);
    EXPECT_EQ(f.game.Level, 1);
    EXPECT_EQ(f.game.FallStep, 3);
    EXPECT_EQ(f.game.Score, 0);
    EXPECT_EQ(f.game.RowsCleared, 0);
    // An image number is 4 x type + rotation: type 1 unrotated is 4, and type 5 is 20.
    EXPECT_EQ(f.game.CurrentImage, 4);
    EXPECT_EQ(f.game.NextImage, 20);
    // x = 80 is the left edge of column 5, as 80 / 20 + 1 = 5.
    EXPECT_EQ(f.game.PieceX, 80);
    // A piece starts by its own height above the field: the flat bar is one cell high and starts
    // at -20, the square two cells and at -40.
    EXPECT_EQ(f.game.PieceY, -20);
    EXPECT_TRUE(f.game.FreshPiece);
    EXPECT_TRUE(f.game.FallTimer.Enabled);
    EXPECT_EQ(f.Sounds("\\CLICK.WAV"), 1);
    // Preview: the square centred, (20, 0) .. (59, 39).
    EXPECT_EQ(f.surfaces.At(pic::Vorschau, 19, 10), 0u);
    EXPECT_EQ(f.surfaces.At(pic::Vorschau, 20, 0), f.surfaces.At(pic::Muster(5), 0, 0));
}

TEST(Game, FallTicksMoveByTheStepAndLockAtTheFloor) {
    GameFixture f;
    f.NewGame(5, 0);  // O piece
    f.Run(50);
    EXPECT_FALSE(f.game.FreshPiece);
    // One tick falls into these 50 ms, so the piece has moved by a single step.
    EXPECT_EQ(f.game.PieceY, -40 + 3);
    f.FallToRest();
    EXPECT_TRUE(f.game.LockPending);
    // Steps of 3 from -40 reach 359 and then 362, past the floor; the piece is set back to 400 -
    // 40 = 360, a whole cell position.
    EXPECT_EQ(f.game.PieceY, 360);
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    // 200 ms is enough for the lock delay to run out and the next piece to appear.
    f.Run(200);
    EXPECT_FALSE(f.game.LockPending);
    EXPECT_EQ(f.game.Occupancy[5][19], -1);
    EXPECT_EQ(f.game.Occupancy[6][20], -1);
    // A cell stores its type plus one, so type 5 leaves 6 and 0 can mean empty.
    EXPECT_EQ(f.game.CellColour[5][20], 6);
    EXPECT_EQ(f.Sounds("\\down.wav"), 1);
    EXPECT_EQ(f.game.CurrentImage, 0);
    EXPECT_TRUE(f.game.FallTimer.Enabled);
}

TEST(Game, AFallTickRedrawsOnlyThePieceBox) {
    GameFixture f;
    f.NewGame(0, 0);
    f.game.FallTimer_Timer();  // first tick: nothing to erase
    // Counted from the second tick on, because then the piece has a saved background to put back.
    // A fifth blit or a second refresh would mean that more than the piece's box is redrawn.
    const int blits = f.surfaces.blits;
    const size_t refreshes = f.surfaces.refreshed.size();
    f.game.FallTimer_Timer();
    EXPECT_EQ(f.surfaces.blits - blits, 4);  // erase, save, mask, image
    EXPECT_EQ(f.surfaces.refreshed.size() - refreshes, 1u);
}

TEST(Game, ContactSnapsUpToTheCellBoundary) {
    GameFixture f;
    f.NewGame(5, 5);
    // Row 5 covers pixels 80 to 99. At 44 the 40-pixel square would reach down to 84 and overlap
    // it, so it has to end at 40, its lower edge exactly at 80.
    f.game.Occupancy[5][5] = -1;
    f.game.FallStep = 12;
    // Piece top moves 32 -> 44 with a cell occupied in row 5 under it.
    f.game.PieceY = 32;
    // With FreshPiece off the tick erases the old piece first, so the saved box has to describe a
    // real one. The sizes are in twips: 600 / 15 = 40 pixels, the square's width and height.
    f.game.FreshPiece = false;
    f.game.SavedX = 80;
    f.game.SavedY = 20;
    f.game.SavedWidth = 600;
    f.game.SavedHeight = 600;
    f.game.FallTimer_Timer();
    EXPECT_EQ(f.game.PieceY, 40);
    EXPECT_TRUE(f.game.LockPending);
}

TEST(Game, SidewaysMoveInTheLockDelayLetsThePieceFallOn) {
    GameFixture f;
    f.NewGame(5, 5);
    // The square falls in columns 5 and 6 and is caught by this one cell, at 380 - 40 = 340. A
    // step to the right puts it over columns 6 and 7, which are free down to the floor.
    f.game.Occupancy[5][20] = -1;
    f.FallToRest();
    ASSERT_TRUE(f.game.LockPending);
    EXPECT_EQ(f.game.PieceY, 340);
    f.game.Form_KeyDown(VK_RIGHT);
    // The move must cancel the delay as well as restart the fall; a delay still running could lock
    // the piece in mid-air.
    EXPECT_FALSE(f.game.LockPending);
    EXPECT_FALSE(f.game.WartenTimer.Enabled);
    EXPECT_TRUE(f.game.FallTimer.Enabled);
    f.FallToRest();
    f.Run(200);
    EXPECT_EQ(f.game.Occupancy[6][20], -1);
    EXPECT_EQ(f.game.Occupancy[7][20], -1);
}

TEST(Game, HardDropLocksAtOnceWithoutPointsOrSound) {
    GameFixture f;
    f.NewGame(1, 1);  // horizontal I
    f.game.Form_KeyDown(VK_SPACE);
    // The bar keeps its columns 5 to 8 while it drops, so the two ends are enough to check.
    EXPECT_EQ(f.game.Occupancy[5][20], -1);
    EXPECT_EQ(f.game.Occupancy[8][20], -1);
    EXPECT_EQ(f.game.Score, 0);
    EXPECT_FALSE(f.game.HardDrop);
    EXPECT_EQ(f.Sounds("\\down.wav"), 1);  // the landing sound of the row check only
    // The piece is drawn at its landing place only.
    EXPECT_EQ(f.surfaces.At(pic::TBox, 85, 385), f.surfaces.At(pic::Muster(1), 0, 0));
    // (85, 5) lies in row 1 of the piece's column and must show the empty field, so no picture of
    // the piece is left at the top.
    EXPECT_EQ(f.surfaces.At(pic::TBox, 85, 5), 0x102040u);
}

TEST(Game, HardDropOnAFullColumnEndsTheGame) {
    GameFixture f;
    for (int r = 1; r <= 20; ++r) f.game.Occupancy[5][r] = -1;
    f.NewGame(5, 5);
    // The column is filled again after the start, so the test holds even if starting a game
    // empties the field.
    for (int r = 1; r <= 20; ++r) f.game.Occupancy[5][r] = -1;
    f.game.Form_KeyDown(VK_SPACE);
    EXPECT_TRUE(f.game.GameEnded);
    EXPECT_TRUE(f.game.GameOverTimer.Enabled);
    // The square would cover columns 5 and 6; column 6 staying empty shows that the piece was not
    // entered into the field when the game ended.
    EXPECT_EQ(f.game.Occupancy[6][1], 0);
}

TEST(Game, RowsScoreFlashAndMoveDown) {
    struct Case { std::vector<int> fullRows; int image; int x; long points; const char* sound; };
    // Each case gives the rows to complete, the piece image, its x, and the points and sound
    // expected: one row earns 20, two earn 60 and four earn 200.
    const Case cases[] = {
        {{20}, 4, 80, 20, "\\ROW1.WAV"},
        {{19, 20}, 20, 80, 60, "\\ROW2.WAV"},
        {{17, 18, 19, 20}, 5, 180, 200, "\\ROW4.WAV"},
    };
    for (const Case& c : cases) {
        GameFixture f;
        f.NewGame(c.image / 4, 0);
        const Shape& sh = ShapeOf(c.image);
        for (int r : c.fullRows) f.FillRow(r, 0);
        // Leave exactly the piece's cells free.
        for (const Cell& cell : sh.cells) {
            // Finds the field cells the piece will land on. The upright bar (image 5, height 4) at
            // x = 180 gives column 180 / 20 + 1 = 10 and rows from 20 - 4 + 1 = 17 on.
            const int col = c.x / 20 + 1 + cell.dx, row = 20 - sh.h + 1 + cell.dy;
            f.game.Occupancy[col][row] = 0;
            f.game.CellColour[col][row] = 0;
        }
        // The new game deals rotation 0, so the wanted image is set by hand, with an x and a start
        // height to match; image 5 starts at -80.
        f.game.CurrentImage = c.image;
        f.game.PieceX = c.x;
        f.game.PieceY = -ImageHeightPx(c.image);
        f.game.Form_KeyDown(VK_SPACE);
        EXPECT_EQ(f.game.Score, c.points);
        EXPECT_EQ(f.Sounds(c.sound), 1);
        EXPECT_EQ(f.game.RowsCleared, long(c.fullRows.size()));
        EXPECT_TRUE(f.game.FlashRunning());
        EXPECT_FALSE(f.game.FallTimer.Enabled);
        // Keys but P are ignored while the rows flash.
        const int x = f.game.PieceX;
        f.game.Form_KeyDown(VK_LEFT);
        EXPECT_EQ(f.game.PieceX, x);
        // (5, 395) lies in column 1 of row 20, a cell of every completed row set used here.
        EXPECT_EQ(f.surfaces.At(pic::TBox, 5, 395), 0x808080u);  // hatch
        f.Run(200);
        EXPECT_FALSE(f.game.FlashRunning());
        EXPECT_EQ(f.game.FlashDone, 0);
        EXPECT_TRUE(f.game.FallTimer.Enabled);
        // Nothing stood above the completed rows, so the bottom row is empty once they are gone.
        for (int col = 1; col <= 10; ++col) EXPECT_EQ(f.game.Occupancy[col][20], 0);
        EXPECT_EQ(f.surfaces.At(pic::TBox, 5, 395), 0x102040u);
    }
}

TEST(Game, FullRowsWithAPartialRowBetween) {
    GameFixture f;
    f.NewGame(1, 0);
    f.FillRow(18, 0);
    f.FillRow(20, 0);
    // Row 19 lacks columns 3 and 10, so the bar fills just one of its gaps and the row has to
    // survive between two that vanish.
    f.FillRow(19, 3);
    f.game.Occupancy[10][18] = f.game.Occupancy[10][20] = 0;
    f.game.Occupancy[10][19] = 0;
    f.game.CurrentImage = 5;
    f.game.PieceX = 180;
    f.game.PieceY = -80;
    f.game.Occupancy[10][17] = 0;
    f.game.Form_KeyDown(VK_SPACE);  // vertical I into column 10, rows 17..20
    // Rows need not be adjacent to count together: 18 and 20 score 60, like any pair.
    EXPECT_EQ(f.game.RowsCleared, 2);
    EXPECT_EQ(f.game.Score, 60);
    // The partial row 19 is now row 20; row 17 (only the I cell) is row 19.
    EXPECT_EQ(f.game.Occupancy[3][20], 0);
    EXPECT_EQ(f.game.Occupancy[1][20], -1);
    EXPECT_EQ(f.game.Occupancy[10][20], -1);
    EXPECT_EQ(f.game.Occupancy[10][19], -1);
    // Row 17 held just the bar's cell in column 10. Two rows vanish below it, so it moves down by
    // two, while row 19 moves by one.
    EXPECT_EQ(f.game.Occupancy[1][19], 0);
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(f.game.Occupancy[c][1], 0);
}

TEST(Game, ScoreCapLevelsAndDisplays) {
    GameFixture f;
    f.NewGame(0, 0);
    // One row adds 20, so the score lands exactly on 500, which already counts as reaching level
    // 2.
    f.game.Score = 480;
    f.game.Punkte(1);
    EXPECT_EQ(f.game.Level, 2);
    EXPECT_EQ(f.game.FallStep, 4);
    // 99900 + 200 would be 100100, so the score stops at 99999. Level 10 is the highest and must
    // not rise either.
    f.game.Score = 99900;
    f.game.Level = 10;
    f.game.Punkte(4);
    EXPECT_EQ(f.game.Score, 99999);
    EXPECT_EQ(f.game.Level, 10);
    // 099999: first position glyph 0, second glyph 9.
    EXPECT_EQ(f.surfaces.At(pic::PunkteDigAnz, 0, 0), f.surfaces.At(pic::Digital, 0, 0));
    // The second digit starts at x = 16. Three pixels in lies its second dot column, which is lit
    // in the top row of a 9.
    EXPECT_EQ(f.surfaces.At(pic::PunkteDigAnz, 16 + 3, 0), f.surfaces.At(pic::Digital, 9 * 14 + 3, 0));
    // Zero rows add nothing, and 479 is short of 500, so the level stays.
    f.game.Score = 479;
    f.game.Level = 1;
    f.game.Punkte(0);
    EXPECT_EQ(f.game.Level, 1);
}

// Glyph shown at a display position, found by comparing with the strip.
int GlyphAt(const PixelSurfaces& s, int display, int position) {
    // Tries the strip's glyphs in turn and compares all 14 x 20 pixels. Positions count from 1 and
    // lie 16 pixels apart; -1 means that no glyph matches.
    for (int k = 0; k < 11; ++k) {
        bool same = true;
        for (int y = 0; y < 20 && same; ++y)
            for (int x = 0; x < 14 && same; ++x)
                same = s.At(display, (position - 1) * 16 + x, y) == s.At(pic::Digital, k * 14 + x, y);
        if (same) return k;
    }
    return -1;
}

TEST(Game, DisplaysShowLeadingZerosAndTheLastFourRowDigits) {
    struct Case { int display; long value; std::vector<int> glyphs; };
    const Case cases[] = {
        {pic::PunkteDigAnz, 0, {0, 0, 0, 0, 0, 0}},
        {pic::PunkteDigAnz, 99999, {0, 9, 9, 9, 9, 9}},
        {pic::PunkteDigAnz, 480, {0, 0, 0, 4, 8, 0}},
        {pic::LevelDigAnz, 7, {0, 7}},
        {pic::LevelDigAnz, 10, {1, 0}},
        {pic::ReihenDigAnz, 42, {0, 0, 4, 2}},
        {pic::ReihenDigAnz, 10000, {0, 0, 0, 0}},
        {pic::ReihenDigAnz, 12345, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        GameFixture f;
        if (c.display == pic::PunkteDigAnz) {
            f.game.Score = c.value;
            // Level 10 keeps a high score from raising the level, so Punkte(0) just redraws the
            // score.
            f.game.Level = 10;
            f.game.Punkte(0);
        } else if (c.display == pic::LevelDigAnz) {
            // Starts one level lower because NextLevel raises the level before showing it.
            f.game.Level = int(c.value) - 1;
            f.game.NextLevel();
        } else {
            // The row display has four digits and drops the higher ones: 12345 shows 2345, and
            // 10000 shows 0000.
            f.game.RowsCleared = c.value;
            f.game.ReihenAnzeige();
        }
        for (size_t p = 0; p < c.glyphs.size(); ++p)
            EXPECT_EQ(GlyphAt(f.surfaces, c.display, int(p) + 1), c.glyphs[p]) << c.value << " position " << p + 1;
        // The two pixel columns between positions stay black.
        EXPECT_EQ(f.surfaces.At(c.display, 14, 0), 0u);
        EXPECT_EQ(f.surfaces.At(c.display, 15, 10), 0u);
    }
}

TEST(Game, LevelRiseWhileDownIsHeldRaisesTheKeptStep) {
    GameFixture f;
    f.NewGame(0, 0);
    f.game.Form_KeyDown(VK_DOWN);
    EXPECT_EQ(f.game.FallStep, 19);
    // Holding the key swaps in the fast step of 19 and keeps the normal one aside. The level rise
    // at 490 + 20 = 510 must change the kept step and leave the fast one alone, so the release
    // gives 4 and not 3.
    EXPECT_EQ(f.game.SavedFallStep, 3);
    f.game.Score = 490;
    f.game.Punkte(1);
    EXPECT_EQ(f.game.FallStep, 19);
    f.game.Form_KeyUp(VK_DOWN);
    EXPECT_EQ(f.game.FallStep, 4);
}

TEST(Game, ReleasingDownWithoutAFastDropKeepsTheStep) {
    GameFixture f;
    // A release with no fast drop before it has no kept step to restore. Taking it over anyway
    // could set the fall step to a stale or empty value.
    f.game.Form_KeyUp(VK_DOWN);  // before any game or fast drop
    f.NewGame(0, 0);
    f.game.Form_KeyUp(VK_DOWN);
    EXPECT_EQ(f.game.FallStep, 3);
    f.game.Pause();
    f.game.Form_KeyDown(VK_DOWN);  // ignored while paused
    f.game.Form_KeyUp(VK_DOWN);
    EXPECT_EQ(f.game.FallStep, 3);
}

// Key x phase: which keys act in which phase.
TEST(Game, KeyTable) {
    // Each case brings a fresh game into one phase, presses one key and checks whether anything
    // changed. NoGame is the state after loading, without a new game.
    enum Phase { NoGame, Falling, LockDelay, Paused, Flash, Slide };
    struct Case { Phase phase; int key; bool acts; };
    const Case cases[] = {
        {NoGame, VK_V, true}, {NoGame, VK_S, true}, {NoGame, VK_P, false}, {NoGame, VK_LEFT, false},
        {Falling, VK_LEFT, true}, {Falling, VK_RIGHT, true}, {Falling, VK_UP, true}, {Falling, VK_DOWN, true},
        {Falling, VK_SPACE, true}, {Falling, VK_P, true},
        {LockDelay, VK_LEFT, true}, {LockDelay, VK_UP, false}, {LockDelay, VK_SPACE, false},
        {LockDelay, VK_DOWN, false}, {LockDelay, VK_P, true}, {LockDelay, VK_V, true},
        {Paused, VK_LEFT, false}, {Paused, VK_UP, false}, {Paused, VK_P, true}, {Paused, VK_S, true},
        {Flash, VK_LEFT, false}, {Flash, VK_SPACE, false}, {Flash, VK_P, true},
        {Slide, VK_V, true}, {Slide, VK_P, false}, {Slide, VK_RIGHT, false},
    };
    for (const Case& c : cases) {
        GameFixture f;
        if (c.phase != NoGame) f.NewGame(0, 0);
        // Puts the piece in the middle of the field, where it has room to move and turn, so a key
        // without effect was ignored and not merely blocked.
        f.game.PieceY = 100;
        f.game.FreshPiece = true;
        if (c.phase == LockDelay) {
            // Row 8 covers pixels 140 to 159, close under the piece at 100, so the first tick
            // already makes contact and starts the lock delay.
            f.game.Occupancy[5][8] = -1;
            f.game.FallTimer_Timer();
            ASSERT_TRUE(f.game.LockPending);
        } else if (c.phase == Paused) {
            f.game.Pause();
        } else if (c.phase == Flash) {
            f.FillRow(20, 0);
            // Only column 5 is open; the dropped piece puts a cell there, which completes the row
            // and starts the flash.
            f.game.Occupancy[5][20] = 0;
            f.game.Form_KeyDown(VK_SPACE);
            ASSERT_TRUE(f.game.FlashRunning());
        } else if (c.phase == Slide) {
            // Locking a piece whose top is at 0 ends the game and starts the slide.
            f.game.PieceY = 0;
            f.game.Setzen();
            ASSERT_TRUE(f.game.GameOverTimer.Enabled);
        }
        const int x = f.game.PieceX, y = f.game.PieceY, img = f.game.CurrentImage, step = f.game.FallStep;
        const int16_t sound = Module1::SoundOn, paused = f.game.Paused;
        const bool preview = f.game.VorschauVisible;
        const auto occ = f.game.Occupancy;
        f.game.Form_KeyDown(c.key);
        // A key counts as acting when any of these values differs from the copy taken before it. A
        // new key effect outside this list would go unnoticed until it is added here.
        const bool changed = f.game.PieceX != x || f.game.PieceY != y || f.game.CurrentImage != img ||
                             f.game.FallStep != step || Module1::SoundOn != sound || f.game.Paused != paused ||
                             f.game.VorschauVisible != preview || f.game.Occupancy != occ;
        EXPECT_EQ(changed, c.acts) << "phase " << c.phase << " key " << c.key;
        // SoundOn belongs to Module1 and not to the fixture, so it is set back by hand after the
        // cases that press VK_S.
        Module1::SoundOn = -1;
    }
}

TEST(Game, TurnSoundPlaysEvenWhenTheTurnIsRefused) {
    GameFixture f;
    f.NewGame(1, 1);
    // An upright bar in column 10 would need four columns when turned, so the turn is refused, yet
    // the sound is played.
    f.game.CurrentImage = 5;
    f.game.PieceX = 180;
    f.game.PieceY = 100;
    f.game.Form_KeyDown(VK_UP);
    EXPECT_EQ(f.game.CurrentImage, 5);
    EXPECT_EQ(f.Sounds("\\TURN.WAV"), 1);
    Module1::SoundOn = 0;
    // At x = 100 the turned bar fits, so the image changes to 6. The count staying at 1 shows that
    // SoundOn = 0 silences the turn without blocking it.
    f.game.PieceX = 100;
    f.game.Form_KeyDown(VK_UP);
    EXPECT_EQ(f.game.CurrentImage, 6);
    EXPECT_EQ(f.Sounds("\\TURN.WAV"), 1);
    Module1::SoundOn = -1;
    // With the sound switched on but no wave device present, nothing is sent to the host either.
    f.host.waveDevice = false;
    f.game.Form_KeyDown(VK_UP);
    EXPECT_EQ(f.Sounds("\\TURN.WAV"), 1);
}

TEST(Game, PauseAndResumeLeaveTheFieldAsItWas) {
    GameFixture f;
    f.NewGame(0, 0);
    f.Run(500);
    const auto before = f.surfaces.pics[pic::TBox].px;
    f.game.Pause();
    EXPECT_EQ(f.game.Paused, -1);
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    // The pause picture covers the centre of the field; the fixture made it plain blue.
    EXPECT_EQ(f.surfaces.At(pic::TBox, 100, 200), 0x0000FFu);
    f.Run(1000);
    f.game.Pause();
    // Comparing every pixel shows both that the pause picture was removed without traces and that
    // the piece did not fall during the second of pause.
    EXPECT_EQ(f.surfaces.pics[pic::TBox].px, before);
    EXPECT_TRUE(f.game.FallTimer.Enabled);
}

TEST(Game, PauseHoldsALockDelay) {
    GameFixture f;
    f.NewGame(5, 5);
    f.FallToRest();
    ASSERT_TRUE(f.game.LockPending);
    f.game.Pause();
    // One second is far longer than the lock delay, so a delay still running would have locked the
    // piece.
    f.Run(1000);
    EXPECT_EQ(f.game.Occupancy[5][20], 0);  // not locked during the pause
    f.game.Pause();
    // Resuming has to restart the timer of the phase that was stopped: here the delay, not the
    // fall.
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    EXPECT_TRUE(f.game.WartenTimer.Enabled);
    f.Run(200);
    EXPECT_EQ(f.game.Occupancy[5][20], -1);
}

TEST(Game, PauseHoldsARowFlash) {
    GameFixture f;
    f.NewGame(1, 1);
    f.FillRow(20, 0);
    // Opens columns 5 to 8, just where the flat bar lands, so the drop completes row 20.
    for (int c = 5; c <= 8; ++c) f.game.Occupancy[c][20] = 0;
    f.game.Form_KeyDown(VK_SPACE);
    ASSERT_TRUE(f.game.FlashRunning());
    f.game.Pause();
    f.Run(1000);
    EXPECT_TRUE(f.game.FlashRunning());
    // The flash and the fall both stand still in the pause; after it the flash has to end first,
    // and only then does the fall start again.
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    f.game.Pause();
    f.Run(200);
    EXPECT_FALSE(f.game.FlashRunning());
    EXPECT_TRUE(f.game.FallTimer.Enabled);
}

TEST(Game, NewGameStopsAPendingLockDelayAndRowFlash) {
    GameFixture f;
    f.NewGame(5, 5);
    f.FallToRest();
    ASSERT_TRUE(f.game.LockPending);
    f.NewGame(5, 5);
    EXPECT_FALSE(f.game.LockPending);
    // Longer than the lock delay, so a delay left over from the first game would have shown itself
    // by now.
    f.Run(250);
    EXPECT_FALSE(f.game.GameEnded);  // the old delay did not lock the new piece
    // Row flash of the replaced game.
    f.FillRow(20, 0);
    for (int c = 5; c <= 6; ++c) f.game.Occupancy[c][20] = 0;
    f.game.Occupancy[5][19] = f.game.Occupancy[6][19] = 0;
    f.FillRow(19, 0);
    // Rows 19 and 20 are left open only at columns 5 and 6, so the square completes both and
    // starts a flash.
    for (int c = 5; c <= 6; ++c) f.game.Occupancy[c][19] = 0;
    f.game.Form_KeyDown(VK_SPACE);
    ASSERT_TRUE(f.game.FlashRunning());
    f.NewGame(0, 0);
    EXPECT_FALSE(f.game.FlashRunning());
    EXPECT_EQ(f.game.CurrentImage, 0);
    f.Run(200);
    EXPECT_EQ(f.game.CurrentImage, 0);  // no second spawn from the old flash
}

TEST(Game, APieceLocksOnceEvenWhenTheDelayTimerFiresDuringTheFlash) {
    GameFixture f;
    f.NewGame(5, 5);
    f.FillRow(20, 0);
    f.FillRow(19, 0);
    for (int c = 5; c <= 6; ++c) f.game.Occupancy[c][20] = f.game.Occupancy[c][19] = 0;
    f.FallToRest();
    f.Run(200);
    EXPECT_TRUE(f.game.FlashRunning());
    EXPECT_FALSE(f.game.WartenTimer.Enabled);
    // Calls the handler directly, as if a tick had still been waiting when the flash began.
    f.game.WartenTimer_Timer();  // a stray tick must not lock again
    f.Run(200);
    // A second lock would count the rows twice or deal another piece. Image 20 is the second
    // queued square; one more spawn would have found the queue empty and given image 0.
    EXPECT_EQ(f.game.RowsCleared, 2);
    EXPECT_EQ(f.game.CurrentImage, 20);
    EXPECT_EQ(f.game.Occupancy[5][20], 0);
}

TEST(Game, DialogsStopAndResumeTheFall) {
    GameFixture f;
    f.NewGame(0, 0);
    f.game.StopForDialog();
    EXPECT_TRUE(f.game.Interrupted);
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    f.game.HSZurueck();
    EXPECT_FALSE(f.game.Interrupted);
    EXPECT_TRUE(f.game.FallTimer.Enabled);
    // Paused: the dialog sets nothing, closing it starts nothing.
    f.game.Pause();
    f.game.StopForDialog();
    f.game.HSZurueck();
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    f.game.Pause();
    EXPECT_TRUE(f.game.FallTimer.Enabled);
    // A lock delay is held while the dialog is open.
    f.FallToRest();
    ASSERT_TRUE(f.game.LockPending);
    f.game.StopForDialog();
    f.Run(1000);
    EXPECT_TRUE(f.game.LockPending);
    f.game.HSZurueck();
    // After the dialog the lock delay goes on and the fall timer stays off; the piece then locks
    // within the next 200 ms.
    EXPECT_FALSE(f.game.FallTimer.Enabled);
    f.Run(200);
    EXPECT_FALSE(f.game.LockPending);
}

TEST(Game, GameOverSlideFrames) {
    GameFixture f;
    f.NewGame(0, 0);
    f.game.Score = 0;
    f.game.PieceY = 0;
    f.game.Setzen();
    ASSERT_TRUE(f.game.GameEnded);
    EXPECT_EQ(f.game.SlideStep, -33);
    EXPECT_EQ(f.Sounds("\\GAMEOVER.WAV"), 1);
    int frames = 0;
    std::vector<int> tops;
    // Drives the slide by hand, one handler call per frame; the limit of 100 ends the loop if the
    // timer is never switched off.
    while (f.game.GameOverTimer.Enabled && frames < 100) {
        tops.push_back(f.game.SlideStep);
        f.game.GameOverTimer_Timer();
        ++frames;
    }
    EXPECT_EQ(frames, 29);
    EXPECT_EQ(tops.front(), -33);
    // The text moves 7 pixels per frame from -33, so frame 27 stands at -33 + 27 x 7 = 156 and the
    // last at 163. That frame switches the timer off and resets the step to 0.
    EXPECT_EQ(tops[27], 156);
    EXPECT_EQ(tops[28], 163);
    EXPECT_EQ(f.game.SlideStep, 0);
}

// A default score file that cannot be made is told once with its file: by
// the high-score button, or by a game over without an entry (an entry's own
// save tells it otherwise); the default table decides the rank.
TEST(Game, ADefaultScoreFileThatCannotBeMadeIsToldOnce) {
    struct Case { const char* what; long score; bool buttonFirst; int rank; size_t told; };
    const Case cases[] = {
        {"button", 0, true, 0, 1},
        {"game over without an entry", 50, false, 0, 1},
        {"game over with an entry", 460, false, 2, 0},
    };
    for (const Case& c : cases) {
        const auto blocker = testenv::MakeDir(std::string("game_nodefault_") + c.what) / "Windows";
        // A plain file stands where the folder should be, so no file can be created below it. The
        // unnamed stream is closed at the end of the statement, before the store is used.
        std::ofstream(blocker) << "x";
        PixelSurfaces surfaces;
        FakeHost host;
        Game game{surfaces, host, HighscoreStore(blocker)};
        game.Form_Load();
        if (c.buttonFirst) game.PrepareHighscoreButton();
        host.QueueType(0);
        host.QueueType(0);
        game.picButtonNeuesSpiel_Click();
        game.Score = c.score;
        game.PieceY = 0;
        game.Setzen();
        ASSERT_TRUE(game.GameEnded) << c.what;
        EXPECT_EQ(host.nameEntryRank, c.rank) << c.what;
        // Asks once more after the game over; an error told before must not be told again.
        game.PrepareHighscoreButton();
        ASSERT_EQ(host.fileErrors.size(), c.told) << c.what;
        if (c.told) {
            EXPECT_EQ(host.fileErrors[0], (blocker / "ZIRPOLAN.INI").string() + ": Not a directory");
        }
    }
}

// A score file of one row: the missing rows repeat it, so only a score above
// it earns a place, and the file stays as it is when none is earned.
TEST(Game, AShortScoreFileRepeatsItsLastRow) {
    struct Case { long score; int rank; const char* sound; };
    // All ten ranks read as 500 here. An equal score does not exceed 500 and earns no rank, while
    // 501 beats the first row and gets rank 1.
    for (const Case& c : {Case{20, 0, "\\GAMEOVER.WAV"}, {500, 0, "\\GAMEOVER.WAV"}, {501, 1, "\\ENTRY.WAV"}}) {
        GameFixture f;
        const std::string bytes = "[Highscore]\r\n500  ,Erster\r\n";
        // Replaces whatever file is there, in binary mode so that the CR LF pairs are kept as
        // written. The unnamed stream closes at once, so the game reads the complete file.
        std::ofstream(f.store.Folder() / "ZIRPOLAN.INI", std::ios::binary) << bytes;
        f.NewGame(0, 0);
        f.game.Score = c.score;
        f.game.PieceY = 0;
        f.game.Setzen();
        ASSERT_TRUE(f.game.GameEnded) << c.score;
        EXPECT_EQ(f.host.nameEntryRank, c.rank) << c.score;
        EXPECT_EQ(f.Sounds(c.sound), 1) << c.score;
        std::ifstream in(f.store.Folder() / "ZIRPOLAN.INI", std::ios::binary);
        // The bytes stay the same even for rank 1, because the new entry is written by the
        // name-entry list and not by the game over.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << c.score;
    }
}

TEST(Game, NewGameStopsTheSlide) {
    GameFixture f;
    f.NewGame(0, 0);
    f.game.PieceY = -40;
    f.game.Setzen();
    // Lets the slide get under way without finishing, so the new game has a running timer to stop
    // and a drawn field to clean up.
    f.Run(200);
    ASSERT_TRUE(f.game.GameOverTimer.Enabled);
    f.NewGame(0, 0);
    EXPECT_FALSE(f.game.GameOverTimer.Enabled);
    EXPECT_EQ(f.surfaces.At(pic::TBox, 100, 100), 0x102040u);
}

TEST(Game, ThePreviewKeyTogglesOnlyTheBox) {
    GameFixture f;
    f.game.Form_KeyDown(VK_V);
    // The key is pressed without a game running, so the preview can be switched at that time too.
    EXPECT_FALSE(f.host.previewVisible);
    f.game.Form_KeyDown(VK_V);
    EXPECT_TRUE(f.host.previewVisible);
}

// A whole game on the fake clock: clears, a level-up, game over, name entry, file.
TEST(Game, ScriptedGameFromNewGameToTheWrittenFile) {
    GameFixture f;
    f.NewGame(1, 1);
    // Three times: four nearly full rows, a vertical bar into the gap.
    for (int round = 0; round < 3; ++round) {
        for (int r = 17; r <= 20; ++r) f.FillRow(r, 10);
        // A newly dealt piece has rotation 0, so its image number is a multiple of 4. The piece is
        // then replaced by the flat bar, because the queue holds no bars for the later rounds.
        ASSERT_EQ(f.game.CurrentImage % 4, 0);
        f.game.CurrentImage = 4;
        f.game.Form_KeyDown(VK_UP);  // upright
        ASSERT_EQ(f.game.CurrentImage, 5);
        // Six steps are enough to reach column 10, whose left edge is at 180; the wall stops any
        // step beyond it.
        for (int i = 0; i < 6; ++i) f.game.Form_KeyDown(VK_RIGHT);
        f.Run(50);
        ASSERT_EQ(f.game.PieceX, 180);
        f.game.Form_KeyDown(VK_DOWN);
        f.FallToRest();
        f.game.Form_KeyUp(VK_DOWN);
        // The two waits have to follow each other: the first lets the bar lock and complete the
        // rows, the second lets the flash end and the next piece appear.
        f.Run(200);  // lock delay
        f.Run(200);  // row flash
        EXPECT_EQ(f.game.RowsCleared, 4 * (round + 1));
    }
    // Three times four rows at 200 points make 600, which passes 500 once and so gives level 2 and
    // a step of 4.
    EXPECT_EQ(f.game.Score, 600);
    EXPECT_EQ(f.game.Level, 2);
    EXPECT_EQ(f.game.FallStep, 4);
    // Pile the pieces up until the game ends.
    for (int i = 0; i < 200 && !f.game.GameEnded; ++i) {
        // Drops a piece only while one is falling, so no key is pressed during a delay or a flash.
        // Hard drops earn nothing, so the score stays 600; the limit of 200 rounds ends the loop
        // if the game never does.
        if (f.game.FallTimer.Enabled && !f.game.LockPending) f.game.Form_KeyDown(VK_SPACE);
        f.Run(50);
    }
    ASSERT_TRUE(f.game.GameEnded);
    EXPECT_EQ(f.host.nameEntryRank, 1);
    EXPECT_EQ(f.host.nameEntryScore, 600);
    EXPECT_EQ(f.Sounds("\\ENTRY.WAV"), 1);
    // Two seconds let the game-over slide run to its end and stop its own timer.
    f.Run(2000);
    EXPECT_FALSE(f.game.GameOverTimer.Enabled);

    NameEntryList entry;
    // The order matters: NeueEingabe loads the table and makes room at the rank, SetName fills in
    // the name, and HSSpeichern writes the result.
    entry.NeueEingabe(f.host.nameEntryRank, f.host.nameEntryScore, f.game.Store());
    ASSERT_TRUE(entry.SetName("  Zirp  "));
    ASSERT_TRUE(entry.HSSpeichern(f.game.Store()));
    auto table = f.game.Store().Read();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ((*table)[0].scoreText, "600");
    EXPECT_EQ((*table)[0].name, "Zirp");
    // The former first score has moved down to second place, and the former last row has dropped
    // out of the ten.
    EXPECT_EQ((*table)[1].scoreText, "500");
    EXPECT_EQ((*table)[9].scoreText, "100");
}

}  // namespace
}  // namespace zirp::test
