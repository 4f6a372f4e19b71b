/*
 * Plays the game through key presses and counted frames, then checks the state, score, sounds and
 * written records that come out. Each game test builds a Rig, whose frame either steps a fade or
 * runs the game, so fades are settled before a key is sent. A situation is reached through the
 * menus, as StartOnePlayer does, or by writing the game's fields and painting a box directly.
 * GameState is what most checks rest on: 0 in the menus, 1 in play, 2 at a box waiting for Enter,
 * 3 paused, 5 at the name entry. The last tests need no game and check drawing and stars on bare
 * surfaces.
 */
#include <gtest/gtest.h>

#include "Draw.h"
#include "Harness.h"

namespace vialoid::test {
namespace {

// Starts a one-player game at a level: main menu, 1 player, start level, Enter.
void StartOnePlayer(Rig& rig, int level = 1) {
    // Set before the menus are walked, because the start level screen takes its slider row from
    // Level when it opens. An ASSERT in this helper ends only the helper, and the calling test
    // goes on.
    rig.game.Level = uint8_t(level);
    rig.Key(VK_RETURN);  // start game -> players
    rig.Key(VK_RETURN);  // 1 player -> start level
    rig.Key(VK_RETURN);  // start the level
    rig.Settle();
    rig.Frames(200);     // the targets appear
    ASSERT_EQ(rig.game.GameState, 2);
    rig.Key(VK_RETURN);
    ASSERT_EQ(rig.game.GameState, 1);
}

TEST(VialoidGame, TitleAndMenuRowCycles) {
    Rig rig;
    EXPECT_EQ(rig.game.GameState, 0);
    EXPECT_EQ(rig.game.ScreenType, 0);
    // Rows are pixel offsets, not indices. Both lists start from row 0 and run one full cycle: on
    // screen 0, Down ends by wrapping from 120 to 0, while Up begins by wrapping from 0 to 120.
    struct Case { int screen; std::vector<int> down, up; } cases[] = {
        {0, {40, 80, 120, 0}, {120, 80, 40, 0}},
        {1, {45, 0}, {45, 0}},
        {4, {25, 50, 100, 0}, {100, 50, 25, 0}},
        {6, {30, 60, 90, 120, 0}, {120, 90, 60, 30, 0}},
    };
    for (const Case& c : cases) {
        // Writing the field changes which rows the menu keys step through without painting the
        // screen or starting a fade.
        rig.game.ScreenType = uint8_t(c.screen);
        rig.game.CursorRow() = 0;
        for (int want : c.down) {
            rig.game.MenuDown();
            EXPECT_EQ(rig.game.CursorRow(), want) << c.screen;
        }
        rig.game.CursorRow() = 0;
        for (int want : c.up) {
            rig.game.MenuUp();
            EXPECT_EQ(rig.game.CursorRow(), want) << c.screen;
        }
    }
    // These screens have no rows to choose from: the cursor must stay where it is put and no sound
    // may be asked for.
    for (int quiet : {2, 3, 5, 7}) {
        rig.game.ScreenType = uint8_t(quiet);
        rig.sound.Clear();
        rig.game.CursorRow() = 10;
        rig.game.MenuDown();
        EXPECT_EQ(rig.game.CursorRow(), 10);
        EXPECT_TRUE(rig.sound.calls.empty()) << quiet;
    }
    rig.game.ScreenType = 10;
    rig.sound.Clear();
    rig.game.MenuUp();
    EXPECT_TRUE(rig.sound.Has('R', 0));
}

TEST(VialoidGame, TitleSwingSineAndCursorBounds) {
    Rig rig;
    VialoidGame& g = rig.game;
    // The table holds 350 times the sine in whole numbers: 45 degrees gives 247.49, stored as 247,
    // and 359 gives -6.1, stored as -6.
    for (auto [deg, v] : {std::pair{0, 0}, {30, 175}, {45, 247}, {90, 350}, {180, 0}, {270, -350}, {359, -6}})
        EXPECT_EQ(g.SineTable[size_t(deg)], v) << deg;
    // the logo's divisor at each half-period: narrows from 6 to 1, stays two more, widens back to 6
    std::vector<int> divisors;
    // Both start outside the range of picture numbers, so the first frame replaces them.
    int lo = 999, hi = -1;
    while (divisors.size() < 13) {
        rig.Frame();
        lo = std::min(lo, int(g.CursorImage()));
        hi = std::max(hi, int(g.CursorImage()));
        // The divisor is sampled at the two angles where the sine is 0, that is once per
        // half-period. The angle has to land on 0 and 180 exactly for the loop to get its 13
        // samples.
        if (g.T2 == 0 || g.T2 == 180) divisors.push_back(g.SwingDivisor());
    }
    EXPECT_EQ(divisors, (std::vector<int>{5, 4, 3, 2, 1, 1, 1, 2, 3, 4, 5, 6, 5}));
    EXPECT_EQ(std::pair(lo, hi), std::pair(132, 142)) << "the main menu's cursor pictures";
    // the pause cursor bounces between pictures 78 and 84
    rig.game.Level = 1;
    // Starts the level without the menus; the 200 frames let the targets appear, and Enter then
    // closes the level box so that Escape can pause.
    rig.game.StartLevel();
    rig.Settle();
    rig.Frames(200);
    rig.Key(VK_RETURN);
    rig.Frames(30);
    rig.Key(VK_ESCAPE);
    ASSERT_EQ(g.GameState, 3);
    lo = 999, hi = -1;
    // The check wants both end pictures to be met, so the 60 frames must cover a whole sweep from
    // 78 to 84.
    for (int i = 0; i < 60; ++i) {
        rig.Frame();
        lo = std::min(lo, int(g.CursorImage()));
        hi = std::max(hi, int(g.CursorImage()));
    }
    EXPECT_EQ(std::pair(lo, hi), std::pair(78, 84));
}

TEST(VialoidGame, StartLevelSliderBands) {
    Rig rig;
    rig.game.Level = 11;
    rig.Key(VK_RETURN);
    rig.Key(VK_RETURN);
    EXPECT_EQ(rig.game.ScreenType, 2);
    // Rows 151 here and 16 for level 2 below both fit 15 * (level - 1) + 1.
    EXPECT_EQ(rig.game.CursorRow(), 151) << "level 11 opens at the start of its band";
    rig.Frame();
    EXPECT_EQ(rig.game.Level, 11);
    // Escape leaves the slider screen and Enter opens it again, which reads the new Level and puts
    // the row back to 0.
    rig.game.Level = 1;
    rig.Key(VK_ESCAPE);
    rig.Key(VK_RETURN);
    ASSERT_EQ(rig.game.CursorRow(), 0);
    rig.Hold(VK_RIGHT, true);
    int frames = 0;
    // The limit of 1000 ends the loop if the slider stops short of level 20, so the count below
    // fails instead of the test hanging.
    while (rig.game.Level < 20 && frames < 1000) {
        rig.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 143);
    // Right is still held, so these frames push the slider against its end, where it must stay at
    // 310.
    rig.Frames(100);
    EXPECT_EQ(rig.game.CursorRow(), 310);
    rig.Hold(VK_RIGHT, false);
    for (auto [level, row] : {std::pair{21, 0}, std::pair{20, 300}, std::pair{2, 16}}) {
        rig.game.Level = uint8_t(level);
        // Painting the screen is what turns Level into a row. Level 21 lies past the slider and
        // opens it at 0; level 20 opens at 300, not at the 286 that 15 rows a level would give.
        rig.game.PaintTextScreen(rig.game.MenuBox, 4, 3);
        EXPECT_EQ(rig.game.CursorRow(), row) << level;
    }
    // rounds to win: bands of 60
    rig.game.PaintTextScreen(rig.game.MenuBox, 11, 4);
    rig.Hold(VK_RIGHT, true);
    // With bands of 60, thirteen frames must bring the row into the second band, and a hundred
    // more must stop at 5, the last.
    rig.Frames(13);
    EXPECT_EQ(rig.game.RoundsToWin, 2);
    rig.Frames(100);
    EXPECT_EQ(rig.game.RoundsToWin, 5);
}

TEST(VialoidGame, KeyThresholdsAndDrop) {
    Rig rig;
    StartOnePlayer(rig);
    // A reference to the sprite itself, so it shows the new shape and place after each
    // SetAnimation and each frame.
    auto& piece = rig.game.Sprites.Sprite(0);
    rig.game.GridA.Speed = 1;
    // Down is read from -24 on for a horizontal piece, from -49 on for a vertical one
    for (auto [shape, threshold] : {std::pair{0, -25}, std::pair{1, -50}}) {
        rig.game.Sprites.SetAnimation(0, shape);
        piece.y = -60;
        piece.x = rig.game.GridA.SpawnX;
        rig.Hold(VK_DOWN, true);
        int y = piece.y;
        while (true) {
            rig.Frame();
            const int step = piece.y - y;
            // The fall of one pixel comes before the key is looked at, so y + 1 is what counts. A
            // horizontal piece at -26 moves to -25 and Down is still ignored; from -25 it would
            // reach -24, and the whole step becomes 8.
            if (y + 1 <= threshold) {
                EXPECT_EQ(step, 1) << shape << " at " << y;
            } else {
                EXPECT_EQ(step, 8) << shape << " at " << y << ": 8 pixels per frame at speed 1";
                break;
            }
            y = piece.y;
        }
        rig.Hold(VK_DOWN, false);
    }
    // Left from the spawn point once the horizontal piece is below -25
    rig.game.Sprites.SetAnimation(0, 0);
    piece.y = -30;
    piece.x = rig.game.GridA.SpawnX;
    rig.Hold(VK_LEFT, true);
    rig.Frame();
    EXPECT_EQ(rig.game.GridA.Slide, 0);
    rig.Frame();
    EXPECT_EQ(rig.game.GridA.Slide, 0);
    // At speed 1 the piece went from -30 to -28 in the first two frames, too high for Left. Four
    // more bring it to -24, and by then the slide is under way.
    rig.Frames(4);
    EXPECT_EQ(rig.game.GridA.Slide, 2);
    // A slide that has begun finishes its column of 25 pixels without the key; letting go keeps a
    // second one from starting.
    rig.Hold(VK_LEFT, false);
    rig.Frames(5);
    EXPECT_EQ(piece.x, rig.game.GridA.SpawnX - 25) << "one column in 5 frames";
}

TEST(VialoidGame, TurningTables) {
    Rig rig;
    StartOnePlayer(rig);
    auto& piece = rig.game.Sprites.Sprite(0);
    // The index is the shape before the turn, the value the shape after it. Shapes 0 to 5 swap in
    // pairs; 6 to 9, 10 to 13 and 14 to 17 are rings of four. The second table is the inverse of
    // the first: 6 turns to 7 in one and 7 back to 6 in the other.
    const int cw[18] = {1, 0, 3, 2, 5, 4, 7, 8, 9, 6, 11, 12, 13, 10, 15, 16, 17, 14};
    const int acw[18] = {1, 0, 3, 2, 5, 4, 9, 6, 7, 8, 13, 10, 11, 12, 17, 14, 15, 16};
    for (int s = 0; s < 18; ++s) {
        rig.game.Sprites.SetAnimation(0, s);
        piece.x = 270;
        piece.y = 100;
        // No frame runs between the turns, so the piece neither falls nor slides and only the key
        // changes it.
        rig.game.KeyDown(VK_SPACE);
        EXPECT_EQ(piece.Animation(), cw[s]) << s;
        rig.game.Sprites.SetAnimation(0, s);
        rig.game.KeyDown(VK_CONTROL);
        EXPECT_EQ(piece.Animation(), acw[s]) << s;
    }
    // a vertical piece in column 12 moves to column 11 when it turns
    rig.game.Sprites.SetAnimation(0, 1);
    // The turned piece lies across two columns and would stick out past column 12, so it is moved
    // left by one column of 25 pixels, from 445 to 420.
    piece.x = 445;
    rig.game.KeyDown(VK_SPACE);
    EXPECT_EQ(piece.x, 420);
    EXPECT_EQ(piece.Animation(), 0);
    // with column 11 blocked as well it does not turn
    rig.game.GridA.SetCellColour(11, 6, 1);
    rig.game.Sprites.SetAnimation(0, 1);
    piece.x = 445;
    rig.game.KeyDown(VK_SPACE);
    EXPECT_EQ(piece.Animation(), 1);
}

TEST(VialoidGame, ScoringReliefBoostAndSpecials) {
    Rig rig;
    StartOnePlayer(rig, 15);
    VialoidGame& g = rig.game;
    TRuudukko& grid = g.GridA;
    // a run of halves only: 10 each, no relief
    grid.Reset(0);
    g.Score = 0;
    // Speed is above StartSpeed, so there is room for relief, and an unchanged 3 after the clear
    // shows that halves alone give none.
    grid.Speed = 3;
    grid.StartSpeed = 1;
    grid.PieceActive = 1;
    for (int c = 1; c <= 4; ++c) { grid.SetCellColour(c, 19, 2); grid.SetCellShape(c, 19, 29); }
    ASSERT_TRUE(grid.MarkRuns());
    g.ClearMarked(0);
    EXPECT_EQ(g.Score, 40);
    EXPECT_EQ(grid.Speed, 3);
    EXPECT_EQ(grid.ClearCount, 1);
    // three targets with one piece: 60, 90, 120; relief for the first only; a special piece next
    g.Score = 0;
    grid.NextPiece = 5;
    g.SpeedUpInterval = 70;
    grid.SpeedUpSeconds = 68;
    // Slot 2 counts the targets of colour 3 and has to agree with the three cells set below.
    grid.TargetCount = {0, 0, 3};
    for (int c = 1; c <= 3; ++c) {
        grid.SetCellColour(c, 19, 3);
        grid.SetCellTarget(c, 19, uint8_t(9 + c));
        // The marks are written by hand in place of MarkRuns, so ClearMarked gets exactly these
        // three cells.
        grid.SetCellMark(c, 19, 3);
    }
    g.Sprites.SetAnimation(0, 3);
    rig.sound.Clear();
    g.ClearMarked(0);
    // Each further target cleared by the same piece is worth 30 more than the one before, 270 in
    // all.
    EXPECT_EQ(g.Score, 60 + 90 + 120);
    // One step down from 3, although three targets went.
    EXPECT_EQ(grid.Speed, 2);
    EXPECT_EQ(grid.ClearCount, 4);
    EXPECT_TRUE(grid.NextPiece == 100 || grid.NextPiece == 150);
    // The counter started at 68, two below SpeedUpInterval, so this shows that relief does not
    // carry it past the interval.
    EXPECT_LE(grid.SpeedUpSeconds, 70);
    EXPECT_TRUE(rig.sound.Has('R', 18));
    EXPECT_TRUE(rig.sound.Has('R', 16));
    // the boost above level 14 comes once, when fewer than 40 targets are left
    EXPECT_EQ(grid.BoostDone, 1);
    EXPECT_EQ(grid.StartSpeed, 2);
    // One more target meets the boost's conditions again, but BoostDone is already 1, so
    // StartSpeed has to stay at 2.
    grid.TargetCount = {0, 0, 1};
    grid.SetCellColour(5, 19, 3);
    grid.SetCellTarget(5, 19, 20);
    grid.SetCellMark(5, 19, 3);
    g.ClearMarked(0);
    EXPECT_EQ(grid.StartSpeed, 2);
}

TEST(VialoidGame, AttacksByClearCount) {
    // Four clears send 200 to the other player, five send 201, and six or more 202, so nine is
    // capped. Fewer than four send nothing, and a waiting 100 or 201 is not replaced.
    struct Case { int clearCount, otherBefore, otherAfter; } cases[] = {
        {3, 5, 5}, {4, 5, 200}, {5, 5, 201}, {6, 5, 202}, {9, 5, 202}, {6, 100, 100}, {6, 201, 201}};
    for (const Case& c : cases) {
        Rig rig;
        VialoidGame& g = rig.game;
        // An attack needs a second grid, so the two-player game is chosen before StartLevel sets
        // up the level.
        g.OnePlayer = 0;
        g.Level = 1;
        g.StartLevel();
        rig.Settle();
        g.GridA.NextPiece = 150;
        g.GridA.ClearCount = uint8_t(c.clearCount);
        g.GridA.Settling = 0;
        g.GridB.NextPiece = c.otherBefore;
        // Spawning player one's next piece is the moment when the clears gathered in ClearCount
        // are turned into an attack.
        g.SpawnPiece(0);
        EXPECT_EQ(g.GridB.NextPiece, c.otherAfter) << c.clearCount;
    }
}

TEST(VialoidGame, EnterAndEscapeOutsideTheMenus) {
    // Each setup brings a fresh game to one situation, then a single key is pressed and the state
    // compared. Most boxes are painted directly instead of being played to. Level 25 is written
    // only after the start, as the start level slider ends at 20.
    struct Case {
        const char* name;
        std::function<void(Rig&)> setup;
        int key;
        int state;
    } cases[] = {
        {"level box Enter plays", [](Rig& r) { StartOnePlayer(r); r.game.PaintTextScreen(r.game.SmallBox, 3, 3); }, VK_RETURN, 1},
        {"level box Escape nothing", [](Rig& r) { StartOnePlayer(r); r.game.PaintTextScreen(r.game.SmallBox, 3, 3); }, VK_ESCAPE, 2},
        {"play Escape pauses", [](Rig& r) { StartOnePlayer(r); }, VK_ESCAPE, 3},
        {"play Enter nothing", [](Rig& r) { StartOnePlayer(r); }, VK_RETURN, 1},
        {"pause Escape resumes", [](Rig& r) { StartOnePlayer(r); r.Key(VK_ESCAPE); }, VK_ESCAPE, 1},
        {"settling blocks the pause", [](Rig& r) { StartOnePlayer(r); r.game.GridA.Settling = 1; r.game.GridA.PieceActive = 0; }, VK_ESCAPE, 1},
        {"sliding blocks the pause", [](Rig& r) { StartOnePlayer(r); r.game.GridA.Slide = 1; }, VK_ESCAPE, 1},
        {"game over Escape", [](Rig& r) { StartOnePlayer(r); r.game.PaintTextScreen(r.game.SmallBox, 25, 1); }, VK_ESCAPE, 0},
        {"level completed Enter", [](Rig& r) { StartOnePlayer(r, 3); r.game.PaintTextScreen(r.game.SmallBox, 9, 1); }, VK_RETURN, 2},
        {"level 20 completed", [](Rig& r) { StartOnePlayer(r, 20); r.game.PaintTextScreen(r.game.SmallBox, 9, 1); }, VK_RETURN, 8},
        {"level 25 completed", [](Rig& r) { StartOnePlayer(r); r.game.Level = 25; r.game.PaintTextScreen(r.game.SmallBox, 9, 1); }, VK_RETURN, 6},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.setup(rig);
        // Settling steps fades and runs no game frame, so the Slide and Settling values written by
        // a setup are still there when the key comes.
        rig.Settle();
        rig.game.KeyDown(c.key);
        rig.game.KeyUp(c.key);
        rig.Settle();
        EXPECT_EQ(rig.game.GameState, c.state) << c.name;
    }
    // level completed on 3 goes to level 4
    Rig rig;
    StartOnePlayer(rig, 3);
    rig.game.PaintTextScreen(rig.game.SmallBox, 9, 1);
    rig.Key(VK_RETURN);
    EXPECT_EQ(rig.game.Level, 4);
    // the pause menu's rows: continue, end current game, return to windows
    rig.Settle();
    // Level 4 has to be in play before it can be paused: its targets appear, and Enter closes the
    // level box.
    rig.Frames(200);
    rig.Key(VK_RETURN);
    rig.Key(VK_ESCAPE);
    ASSERT_EQ(rig.game.GameState, 3);
    // Two steps down from the first row reach the third, return to windows. Leaving that way
    // writes the configuration once as well as quitting.
    rig.Key(VK_DOWN);
    rig.Key(VK_DOWN);
    rig.Key(VK_RETURN);
    EXPECT_EQ(rig.host.quits, 1);
    EXPECT_EQ(rig.host.configs.size(), 1u);
}

TEST(VialoidGame, BestScoresAndNameEntry) {
    // The default table holds 500, 400, 300, 200 and 100. A score takes the place below its
    // equals: 300 comes fourth (place 3), while 301 comes third (place 2).
    struct Case { int score; int place; } cases[] = {
        {101, 4}, {200, 4}, {201, 3}, {300, 3}, {301, 2}, {500, 1}, {501, 0}};
    for (const Case& c : cases) {
        Rig rig;
        rig.game.Score = c.score;
        rig.game.Level = 7;
        rig.game.EndGameOrRound(0);
        rig.Settle();
        ASSERT_EQ(rig.game.GameState, 5) << c.score;
        // The name is typed on the row of its place, 20 pixels a place, so place 3 is at row 60.
        EXPECT_EQ(rig.game.CursorRow(), 20 * c.place);
        // Enter without a typed name stores the default one, and it also writes the record that is
        // parsed here.
        rig.Key(VK_RETURN);
        auto cfg = ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(rig.host.configs.back().data()), 184));
        ASSERT_TRUE(cfg);
        EXPECT_EQ(cfg->scores[size_t(c.place)], c.score);
        EXPECT_EQ(cfg->names[size_t(c.place)], "nameless");
        EXPECT_EQ(cfg->levels[size_t(c.place)], 7);
        // ties go below; the others keep their levels
        for (int k = 0; k < 5; ++k) {
            if (k < c.place) {
                EXPECT_EQ(cfg->scores[size_t(k)], 500 - 100 * k);
            } else if (k > c.place) {
                // Entries below the new one moved down by one with their levels. For place 2, the
                // entry now at k = 3 was at 2 and keeps level 3.
                EXPECT_EQ(cfg->levels[size_t(k)], 5 - (k - 1));
            }
        }
    }
    Rig tie;
    tie.game.Score = 100;
    tie.game.EndGameOrRound(0);
    tie.Settle();
    EXPECT_EQ(tie.game.GameState, 0) << "a score equal to the fifth gives no name entry";

    ConfigRecord fi = ConfigRecord::Defaults();
    fi.language = 1;
    Rig rig(3, fi);
    rig.game.Score = 1000;
    rig.game.EndGameOrRound(0);
    rig.Settle();
    // Sixteen letters fill the name to its limit. The sounds are cleared after them, so the next
    // check sees only the refusal of the seventeenth.
    for (char ch : std::string("abcdefghijklmnop")) rig.game.KeyPress(ch);
    rig.sound.Clear();
    rig.game.KeyPress('q');
    EXPECT_EQ(rig.sound.calls, (std::vector<SoundCall>{{'R', 2, 0}}));
    EXPECT_EQ(rig.game.TypedName.size(), 16u);
    rig.game.KeyDown(VK_BACK);
    EXPECT_EQ(rig.game.TypedName, "abcdefghijklmno");
    // Fifteen letters are left after the first Backspace, so this empties the name and the digit
    // that follows would be seen.
    for (int i = 0; i < 15; ++i) rig.game.KeyDown(VK_BACK);
    rig.game.KeyPress('1');
    EXPECT_TRUE(rig.game.TypedName.empty()) << "digits are not taken";
    rig.Key(VK_RETURN);
    auto cfg = ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(rig.host.configs.back().data()), 184));
    // Language 1 has its own default name, with a letter outside ASCII.
    EXPECT_EQ(cfg->names[0], L1("nimetön"));
}

TEST(VialoidGame, SoundTableAndVolumeRule) {
    Rig rig;
    rig.sound.Clear();
    rig.game.KeyDown(VK_F5);
    // A volume v is sent as v * 50 - 5000, so 99 gives -50 and 100 gives 0. While the key goes
    // down only sound 0 is set and played, as a sample of the new volume.
    EXPECT_EQ(rig.sound.calls, (std::vector<SoundCall>{{'V', 0, 99 * 50 - 5000}, {'P', 0, 0}}));
    EXPECT_EQ(rig.game.MessageText, "volume 99");
    rig.sound.Clear();
    rig.game.KeyUp(VK_F5);
    // Letting the key go passes the volume on to every sound, one call each in order.
    ASSERT_EQ(rig.sound.calls.size(), size_t(kSoundCount));
    for (int i = 0; i < kSoundCount; ++i) EXPECT_EQ(rig.sound.calls[size_t(i)], (SoundCall{'V', i, -50}));
    rig.game.Config.volume = 100;
    rig.sound.Clear();
    rig.game.KeyDown(VK_F6);
    // F6 at 100 has nowhere to go: the volume sent is still 0, the value for 100.
    EXPECT_EQ(rig.sound.calls.front(), (SoundCall{'V', 0, 0}));
    // effects off: F5 and F6 do nothing, not even on key up
    rig.game.KeyDown(VK_F7);
    EXPECT_EQ(rig.game.Config.soundOn, 0);
    rig.sound.Clear();
    rig.game.KeyDown(VK_F5);
    rig.game.KeyUp(VK_F5);
    EXPECT_TRUE(rig.sound.calls.empty());
    rig.game.KeyDown(VK_F7);
    EXPECT_TRUE(rig.sound.Has('R', 0));
    // F8 only in a one-player game; menu moves replay 0, choices replay 1
    rig.game.OnePlayer = 0;
    // Kept so that the check holds whatever the default is.
    const uint8_t show = rig.game.Config.showNext;
    rig.game.KeyDown(VK_F8);
    EXPECT_EQ(rig.game.Config.showNext, show);
    rig.game.OnePlayer = 1;
    rig.sound.Clear();
    rig.Key(VK_DOWN);
    rig.Key(VK_RETURN);
    EXPECT_EQ(rig.sound.calls, (std::vector<SoundCall>{{'R', 0, 0}, {'R', 1, 0}}));
    // a level start plays 3; every target placed plays 14 at 30000..39999 Hz
    rig.game.Level = 1;
    rig.sound.Clear();
    rig.game.StartLevel();
    rig.Settle();
    rig.Frames(20);
    EXPECT_TRUE(rig.sound.Has('P', 3));
    int placed = 0;
    for (const SoundCall& c : rig.sound.calls)
        if (c.op == 'F' && c.sound == 14) {
            ++placed;
            EXPECT_GE(c.value, 30000);
            EXPECT_LT(c.value, 40000);
        }
    // The exact count ties down the pace as well: 20 frames after the fade, seven targets have
    // been placed.
    EXPECT_EQ(placed, 7);
    // no sound hardware: F7 does nothing
    Rig mute(1, ConfigRecord::Defaults(), false);
    mute.game.KeyDown(VK_F7);
    // The default record has soundOn at 1, so the game itself turned it off when it was given no
    // sound port, and F7 cannot turn it on or show a message.
    EXPECT_EQ(mute.game.Config.soundOn, 0);
    EXPECT_EQ(mute.game.MessageCounter, 0);
}

TEST(VialoidGame, MessageLineTimesOutOnTheThirdTick) {
    Rig rig;
    rig.game.KeyDown(VK_F8);
    // The counter is 1 from the key press on and 0 means no message. Tick is called directly here,
    // where the Rig would give one every 60 frames.
    EXPECT_EQ(rig.game.MessageCounter, 1);
    rig.game.Tick();
    rig.game.Tick();
    EXPECT_NE(rig.game.MessageCounter, 0);
    rig.game.Tick();
    EXPECT_EQ(rig.game.MessageCounter, 0);
}

TEST(VialoidGame, ScreenshotIsAn8BitBmpOfTheFrontBuffer) {
    Rig rig;
    rig.Frames(3);
    rig.game.KeyDown(VK_F11);
    ASSERT_EQ(rig.host.shots.size(), 1u);
    const std::string& bmp = rig.host.shots[0];
    auto img = plat::ReadBmp8(std::span(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
    ASSERT_TRUE(img);
    // No frame has run since the key, so the front buffer is still the picture that was captured.
    EXPECT_EQ(img->surface, rig.screen.Front());
    EXPECT_EQ(rig.game.MessageText, "screen captured to 1.bmp");

    // a capture that was not written tells of none
    Rig failing;
    failing.host.writesFail = true;
    failing.Frames(3);
    failing.game.KeyDown(VK_F11);
    EXPECT_TRUE(failing.host.shots.empty());
    // The message must depend on the host's answer, or the player would be told of a picture that
    // does not exist.
    EXPECT_EQ(failing.game.MessageCounter, 0);
    EXPECT_EQ(failing.game.MessageText, "");
}

TEST(VialoidDrawing, PixelExtents) {
    const auto& lib = Library();
    plat::Surface8 s(640, 480);
    DrawText(lib, 109, 41, s, false, false, "123456");
    int minx = 640, maxx = -1;
    for (int y = 41; y < 55; ++y)
        for (int x = 0; x < 640; ++x)
            if (s.At(x, y)) { minx = std::min(minx, x); maxx = std::max(maxx, x); }
    EXPECT_GE(minx, 49);
    EXPECT_LE(maxx, 110);
    plat::Surface8 box(380, 200);
    DrawText(lib, 0, 10, box, true, false, "abcdefghij");
    int left = 380, right = -1;
    for (int x = 0; x < 380; ++x) if (box.At(x, 24)) { left = std::min(left, x); right = std::max(right, x); }
    // Centring goes by the surface's width and not by the x passed in: 380 / 2 - 96 / 2 = 142.
    EXPECT_EQ(left, 190 - 48);
    EXPECT_EQ(right - left + 1, 96) << "a centred text of 10 characters is 96 wide";
    plat::Surface8 f(640, 480);
    DrawFrame(lib, 8, 9, f, 3, 140, 140);
    int fx0 = 640, fx1 = -1, fy0 = 480, fy1 = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (f.At(x, y)) { fx0 = std::min(fx0, x); fx1 = std::max(fx1, x); fy0 = std::min(fy0, y); fy1 = std::max(fy1, y); }
    // Columns 8 to 148 are 141 pixels and rows 9 to 148 are 140, so for equal sizes the frame
    // comes out one pixel wider than high.
    EXPECT_EQ(fx0, 8);
    EXPECT_EQ(fx1, 148);
    EXPECT_EQ(fy0, 9);
    EXPECT_EQ(fy1, 148);
    int gx, row;
    // The sheet's cells are 12 pixels wide, digits first and then letters: '9' is at 9 * 12 = 108
    // and 'Z' at 35 * 12 = 420, the last of the 36 in a row. Both cases of a letter share one
    // cell.
    for (auto [c, x, r] : {std::tuple{'0', 0, 0}, {'9', 108, 0}, {'a', 120, 0}, {'Z', 420, 0}, {'\xe4', 12, 1}, {'\xc4', 12, 1}, {')', 288, 1}, {'.', 120, 1}}) {
        ASSERT_TRUE(GlyphOf(c, gx, row)) << c;
        EXPECT_EQ(gx, x);
        EXPECT_EQ(row, r);
    }
    // A space has no picture, which GlyphOf tells by returning false.
    EXPECT_FALSE(GlyphOf(' ', gx, row));
}

TEST(VialoidStarField, RenewalAndWindow) {
    MtRandom rnd(5);
    TStarField f(rnd);
    plat::Surface8 back(640, 480);
    f.count = 3;
    // Depth is the third value and the colour the last.
    f.stars[0] = {100, 50, 255, 0, 0, 9};   // receding past 255: renewed next frame
    f.stars[1] = {0, 0, 1, 0, 0, 9};
    f.stars[2] = {10, 10, 0, 0, 0, 9};      // depth 0: renewed
    f.speed = 5;
    f.Step(back);
    EXPECT_EQ(f.stars[0].depth, 260);
    // The star is drawn at its depth before the step, 255, and only then moved on by the speed to
    // 260. It lands on 320 + 50 = 370 and 240 + 25 = 265.
    EXPECT_EQ(back.At(320 + 100 * 128 / 255, 240 + 50 * 128 / 255), 9);
    f.Step(back);
    EXPECT_LT(f.stars[0].depth, 255) << "renewed";
    // a star exactly on the window's edge is renewed, not drawn
    f.left = 170; f.right = 470; f.top = 0; f.bottom = 470;
    f.count = 1;
    f.stars[0] = {(170 - 320) * 2, 0, 256 - 1, 0, 0, 9};
    // At depth 128 the projection leaves x unchanged, so the star falls on 320 - 150 = 170,
    // exactly the left edge.
    f.stars[0] = {-150, 0, 128, 0, 0, 9};
    back.Fill(0);
    f.Step(back);
    EXPECT_EQ(back.At(170, 240), 0);
    // A star that had merely moved on would be at 128 + 5 = 133.
    EXPECT_NE(f.stars[0].depth, 133);
}

}  // namespace
}  // namespace vialoid::test
