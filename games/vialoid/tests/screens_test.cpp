// Screens, restore, the cut-scene, sliders and special pieces.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Harness.h"

namespace vialoid::test {
namespace {

// Starts a one-player game and goes past the level box into play. Level and OnePlayer must be set
// before StartLevel, which builds the level from them. ASSERT_EQ needs a void function, and when
// it fails it leaves only this helper, not the calling test.
void ToPlay(Rig& rig, int level = 1) {
    rig.game.Level = uint8_t(level);
    rig.game.OnePlayer = 1;
    rig.game.StartLevel();
    rig.Settle();
    rig.Frames(200);
    rig.Key(VK_RETURN);
    ASSERT_EQ(rig.game.GameState, 1);
}

// The two-player counterpart of ToPlay, always at level 1. With the default of one round the first
// win decides the match; a test that needs another round afterwards passes 2.
void ToMatch(Rig& rig, int rounds = 1) {
    rig.game.OnePlayer = 0;
    rig.game.RoundsToWin = uint8_t(rounds);
    rig.game.Level = 1;
    rig.game.StartLevel();
    rig.Settle();
    rig.Frames(200);
    rig.Key(VK_RETURN);
    ASSERT_EQ(rig.game.GameState, 1);
}

TEST(VialoidScreens, LevelAndRoundBoxes) {
    Rig rig;
    VialoidGame& g = rig.game;
    g.Level = 5;
    g.GridA.Speed = 1;
    g.PaintTextScreen(g.SmallBox, 3, 3);
    EXPECT_TRUE(ShowsText(g.SmallBox, 35, "level 05"));
    EXPECT_TRUE(ShowsText(g.SmallBox, 55, "speed 1"));
    EXPECT_TRUE(ShowsText(g.SmallBox, 105, "press enter"));
    EXPECT_FALSE(ShowsText(g.SmallBox, 15, "round 1")) << "one player: no round line";
    g.Level = 12;
    g.OnePlayer = 0;
    // The box names the round about to start, so 2 + 1 rounds already won give round 4. GridB's
    // wins are written on the left and GridA's on the right.
    g.GridB.RoundsWon = 2;
    g.GridA.RoundsWon = 1;
    g.PaintTextScreen(g.SmallBox, 3, 3);
    EXPECT_TRUE(ShowsText(g.SmallBox, 35, "level 12"));
    EXPECT_TRUE(ShowsText(g.SmallBox, 15, "round 4"));
    EXPECT_TRUE(ShowsText(g.SmallBox, 75, "2   -  wins  -   1"));
    g.GridB.RoundsWon = 0;
    g.GridA.RoundsWon = 1;
    // The closing box names the round just played, so here the sum 0 + 1 is used without adding
    // one. Painting it also moves the game to state 4.
    g.PaintTextScreen(g.SmallBox, 9, 1);
    EXPECT_TRUE(ShowsText(g.SmallBox, 30, "end of round 1"));
    EXPECT_EQ(g.GameState, 4);
    g.Config.language = 1;
    g.PaintTextScreen(g.SmallBox, 9, 1);
    EXPECT_TRUE(ShowsText(g.SmallBox, 30, L1("erän 1 loppu")));
    g.Config.language = 3;
    // The same screen number gives the level text instead of the round text once there is only one
    // player.
    g.OnePlayer = 1;
    g.PaintTextScreen(g.SmallBox, 9, 1);
    EXPECT_TRUE(ShowsText(g.SmallBox, 40, "Level bestanden"));
    EXPECT_TRUE(ShowsText(g.SmallBox, 105, "ENTER"));
}

TEST(VialoidScreens, LanguageChangeRedrawsTheSettingsAtOnce) {
    Rig rig;
    VialoidGame& g = rig.game;
    rig.Key(VK_DOWN);
    rig.Key(VK_DOWN);
    rig.Key(VK_RETURN);  // settings
    ASSERT_EQ(g.ScreenType, 4);
    EXPECT_TRUE(ShowsText(g.MenuBox, 20, "sounds"));
    rig.Key(VK_DOWN);
    rig.Key(VK_DOWN);
    rig.Key(VK_RETURN);  // language
    ASSERT_EQ(g.ScreenType, 6);
    EXPECT_EQ(g.CursorRow(), 30) << "English's row";
    rig.Key(VK_DOWN);
    rig.Key(VK_DOWN);    // row 90: German
    rig.Key(VK_RETURN);
    EXPECT_EQ(g.Config.language, 3);
    EXPECT_EQ(g.ScreenType, 4);
    EXPECT_TRUE(ShowsText(g.MenuBox, 20, "Soundeffekte"));
    EXPECT_TRUE(ShowsText(g.MenuBox, 175, "ESC zurueck"));
    // best scores: a 16-character name makes a 17-character start of the line
    g.Config.names[0] = "abcdefghijklmnop";
    g.PaintTextScreen(g.MenuBox, 12, 1);
    EXPECT_TRUE(ShowsText(g.MenuBox, 53, "abcdefghijklmnop 500 - l:5"));
}

// The cursor row on this screen is the volume itself, and reaching 0 turns the effects off.
TEST(VialoidScreens, VolumeSliderSwitchesEffects) {
    Rig rig;
    VialoidGame& g = rig.game;
    g.Config.volume = 3;
    g.PaintTextScreen(g.MenuBox, 6, 1);
    EXPECT_EQ(g.ScreenType, 5);
    EXPECT_EQ(g.CursorRow(), 3);
    rig.Hold(VK_LEFT, true);
    // Cleared after the key goes down, so that the first recorded call comes from the frames that
    // follow.
    rig.sound.Clear();
    // Ten frames are more than the three steps from 3 to 0, which also shows that the slider stops
    // at 0.
    rig.Frames(10);
    rig.Hold(VK_LEFT, false);
    EXPECT_EQ(g.CursorRow(), 0);
    EXPECT_EQ(g.Config.soundOn, 0);
    // The first call still carries the starting volume: 3 * 50 - 5000 = -4850.
    EXPECT_EQ(rig.sound.calls.front(), (SoundCall{'V', 0, 3 * 50 - 5000}));
    rig.sound.Clear();
    rig.Frames(5);
    EXPECT_TRUE(rig.sound.calls.empty()) << "effects off: the slider keys do nothing";
    rig.Key(VK_RETURN);
    EXPECT_EQ(g.Config.soundOn, 1);
    EXPECT_TRUE(rig.sound.Has('R', 1));
    rig.Hold(VK_F6, true);
    // The slider moves one step a frame, so seven frames take it from 0 to 7.
    rig.Frames(7);
    rig.Hold(VK_F6, false);
    rig.sound.Clear();
    rig.Key(VK_ESCAPE);
    EXPECT_EQ(g.Config.volume, 7);
    EXPECT_TRUE(rig.sound.Has('V', 21));
    EXPECT_EQ(g.ScreenType, 4);
}

TEST(VialoidScreens, RestoreDuringPlayPausesAndRebuildsTheGrid) {
    Rig rig;
    ToPlay(rig);
    VialoidGame& g = rig.game;
    // Written straight into the grid with no drawing, so the piece can reach the background only
    // if Restore paints it from the cells.
    g.GridA.WritePiece(3, 18, 1);  // a vertical piece down to row 19
    g.Restore();
    rig.Settle();
    EXPECT_EQ(g.GameState, 3);
    const auto& img = Library().Image(1);
    const int x = g.GridA.CellX(3, 18), y = g.GridA.CellY(3, 18);
    // Compares the whole picture of shape 1 with the background at the piece's upper cell; the
    // first pixel that differs ends the test.
    for (int yy = 0; yy < img.Height(); ++yy)
        for (int xx = 0; xx < img.Width(); ++xx) ASSERT_EQ(g.BackgroundSurface.At(x + xx, y + yy), img.At(xx, yy));
    EXPECT_TRUE(ShowsText(g.SmallBox, 15, "pause"));
    // the panels beside the well show the rebuilt play screen, as in a pause taken in play
    rig.Frames(5);
    // The sampled columns all lie outside the well, which covers x 170 to 470, so the stars and
    // the pause box can't disturb the comparison.
    for (int yy = 0; yy < 480; ++yy)
        for (int xx : {0, 8, 60, 148, 158, 480, 500, 560, 630, 639})
            ASSERT_EQ(rig.screen.Front().At(xx, yy), g.BackgroundSurface.At(xx, yy)) << xx << "," << yy;
    // the star field of the pause stays inside the well
    g.Stars->count = TStarField::kMaxStars;
    rig.screen.Back().Fill(0);
    rig.Frames(30);
    // The stars are drawn on an empty surface, so any pixel that isn't zero must be a star. The
    // limits are one pixel inside the well, whose edges are at 170 and 470 across and 470 at the
    // bottom.
    plat::Surface8 stars(640, 480);
    g.Stars->Step(stars);
    for (int yy = 0; yy < 480; ++yy)
        for (int xx = 0; xx < 640; ++xx)
            if (stars.At(xx, yy)) {
                ASSERT_GE(xx, 171);
                ASSERT_LE(xx, 469);
                ASSERT_GE(yy, 1);
                ASSERT_LE(yy, 469);
            }
}

TEST(VialoidScreens, RestoreDuringNameEntryKeepsThePlace) {
    Rig rig;
    VialoidGame& g = rig.game;
    // 350 belongs at index 2 of the table, above the 300 and 200 that end up at indexes 3 and 4.
    g.Score = 350;
    g.EndGameOrRound(0);
    rig.Settle();
    ASSERT_EQ(g.CursorRow(), 40);
    // Copied after the game has ended and before the restore, so a second insertion of the same
    // score would show as a difference.
    const auto scores = g.Config.scores;
    // The typed letter, the message and the star count are all changed first, so the checks below
    // can tell a real reset from values that never moved.
    g.KeyPress('x');
    rig.Frames(30);
    g.KeyDown(VK_F8);  // a message line
    g.Stars->count = 7;
    g.Restore();
    EXPECT_TRUE(rig.screen.Fading()) << "the screen fades out and in as when the entry opened";
    rig.Settle();
    EXPECT_EQ(g.GameState, 5);
    EXPECT_EQ(g.CursorRow(), 40);
    EXPECT_EQ(g.CursorColumn(), 0);
    EXPECT_TRUE(g.TypedName.empty());
    EXPECT_EQ(g.MessageCounter, 0) << "the message line is hidden";
    EXPECT_EQ(std::tuple(g.T1, g.T2, g.M1, g.M2), std::tuple(89, 0, 179, 89)) << "the title swing starts again";
    EXPECT_EQ(std::tuple(g.Stars->count, g.Stars->speed, int(g.Stars->direction)), std::tuple(2500, 5, 1));
    EXPECT_EQ(g.Config.scores, scores) << "the table is not shifted twice";
    EXPECT_TRUE(ShowsText(g.MenuBox, 11, "enter your name"));
    // Confirming with an empty name still leaves the score in its place.
    rig.Key(VK_RETURN);
    EXPECT_EQ(g.Config.scores[2], 350);
    EXPECT_EQ(g.Config.scores[3], 300);
    EXPECT_EQ(g.Config.scores[4], 200);
}

// Plays the cut-scene twice: once cut short with Escape after a won match, and once to its end
// after level 20.
TEST(VialoidScreens, CutSceneSkipAndItsEnds) {
    {
        Rig rig;
        ToMatch(rig);
        VialoidGame& g = rig.game;
        g.GridA.ClearCount = 24;
        g.ShowMessageScreen();
        rig.Settle();
        rig.Frames(50);
        EXPECT_EQ(g.GameState, 8);
        rig.Key(VK_ESCAPE);
        EXPECT_TRUE(ShowsText(g.MenuBox, 90, "you are a winner !"));
        EXPECT_TRUE(ShowsText(g.MenuBox, 70, "congratulations player 2"));
        // After two frames there can be at most two stars if the field starts empty and adds one a
        // frame.
        rig.Frames(2);
        EXPECT_LE(g.Stars->count, 2) << "the star field starts from none";
        rig.Key(VK_RETURN);
        rig.Settle();
        EXPECT_EQ(g.GameState, 0);
    }
    {
        Rig rig;
        ToPlay(rig, 20);
        VialoidGame& g = rig.game;
        g.PaintTextScreen(g.SmallBox, 9, 1);
        rig.Key(VK_RETURN);
        rig.Settle();
        ASSERT_EQ(g.GameState, 8);
        // the whole cut-scene: march, burst, sparkles, message
        for (int i = 0; i < 1000 && !(g.GridA.Slide == 1 && g.GridA.NextPiece == 50); ++i) rig.Frame();
        EXPECT_TRUE(g.GridA.Slide == 1 && g.GridA.NextPiece == 50);
        EXPECT_TRUE(rig.sound.Has('R', 9));
        EXPECT_TRUE(rig.sound.Has('R', 11));
        EXPECT_TRUE(ShowsText(g.MenuBox, 65, "you just passed level 20"));
        rig.Frames(300);
        EXPECT_GT(g.Stars->count, 100) << "the stars pulse in";
        rig.Key(VK_RETURN);
        rig.Settle();
        // Enter on the message goes on to the next level's opening box, not back to the menu.
        EXPECT_EQ(g.Level, 21);
        EXPECT_EQ(g.GameState, 2);
        EXPECT_EQ(g.SpeedUpInterval, 40);
        EXPECT_EQ(g.GridA.StartSpeed, 2);
        rig.Frames(200);
        // Level 21 has 98 targets, the number that level 14 gets from 14 * 7, and not 21 * 7 =
        // 147.
        EXPECT_EQ(g.GridA.TargetsLeft(), 98);
    }
}

// Escape pauses while GridB's Slide is 1, but has no effect while GridA's is.
TEST(VialoidScreens, TwoPlayerPauseFollowsTheRightGridOnly) {
    Rig rig;
    ToMatch(rig, 2);
    VialoidGame& g = rig.game;
    g.GridB.Slide = 1;
    rig.Key(VK_ESCAPE);
    EXPECT_EQ(g.GameState, 3);
    // Leaves the pause again, so that the next Escape is tried from play.
    rig.Key(VK_ESCAPE);
    g.GridA.Slide = 1;
    g.GridB.Slide = 0;
    rig.Key(VK_ESCAPE);
    EXPECT_EQ(g.GameState, 1);
    // a grid that tops out loses the round; the other counts it
    g.GridA.Slide = 0;
    // The argument is the grid that lost: 1 stands for GridB, so GridA gets the win. As the match
    // was started with two rounds to win, one win leads to another round.
    g.EndGameOrRound(1);
    EXPECT_EQ(g.GridA.RoundsWon, 1);
    EXPECT_EQ(g.GameState, 4);
    rig.Key(VK_RETURN);
    rig.Settle();
    EXPECT_EQ(g.Level, 2) << "the next round one level up";
    EXPECT_EQ(g.GameState, 2);
}

// A right-aligned transparent text at (right, y).
bool ShowsTextAt(const plat::Surface8& s, int right, int y, const std::string& text) {
    return ShowsTextDrawn(s, right, y, false, text);
}

TEST(VialoidScreens, TwoPlayerCountdownWarnsInItsLastFiveSeconds) {
    // The limit lies between 5 and 6: five seconds left still shows the warning, six doesn't. Each
    // grid is judged by its own counter.
    struct Case {
        int secondsA, secondsB;
        bool warnA, warnB;
    } cases[] = {{4, 30, true, false}, {30, 3, false, true}, {6, 6, false, false}, {5, 1, true, true}};
    for (const Case& c : cases) {
        Rig rig;
        ToMatch(rig);
        VialoidGame& g = rig.game;
        g.GridA.SpeedUpSeconds = c.secondsA;
        g.GridB.SpeedUpSeconds = c.secondsB;
        // Only one frame is run, so the counters still hold the seconds that were set and the text
        // can be matched exactly.
        rig.Frame();
        // The spawn column is 125 pixels right of the well's left edge, so the text ends 10 pixels
        // inside the well.
        EXPECT_EQ(ShowsTextAt(rig.screen.Front(), g.GridA.SpawnX - 115, 5, std::to_string(c.secondsA)), c.warnA)
            << c.secondsA;
        EXPECT_EQ(ShowsTextAt(rig.screen.Front(), g.GridB.SpawnX - 115, 5, std::to_string(c.secondsB)), c.warnB)
            << c.secondsB;
    }
}

// Both grids share one sprite list, and a target's identifier is its sprite's index plus one. With
// 140 targets for each grid and the first identifier at 10, the last is 10 + 280 - 1 = 289, which
// wouldn't fit in one byte.
TEST(VialoidScreens, TwoPlayerLevel20TargetsKeepTheirSprites) {
    Rig rig;
    VialoidGame& g = rig.game;
    g.OnePlayer = 0;
    g.Level = 20;
    g.StartLevel();
    rig.Settle();
    int n = 0;
    for (TRuudukko* grid : {&g.GridA, &g.GridB}) {
        EXPECT_EQ(grid->TargetsLeft(), 140);
        for (int c = 1; c <= 12; ++c)
            for (int r = 1; r <= 19; ++r) {
                const int id = grid->CellTarget(c, r);
                if (!id) continue;
                ++n;
                // Checked before the sprite is fetched, so a bad identifier ends the test instead
                // of reading past the list.
                ASSERT_LT(id - 1, g.Sprites.Count());
                const auto& s = g.Sprites.Sprite(id - 1);
                EXPECT_EQ(s.id, id);
                EXPECT_EQ(s.x, grid->CellX(c, r));
                EXPECT_EQ(s.y, grid->CellY(c, r));
            }
    }
    EXPECT_EQ(n, 280) << "identifiers up to 289";
}

// Sprite 0 is the falling piece and is turned into the gun by giving it animation 40. Firing
// switches it to 41 and starts the shot as sprite 6.
TEST(VialoidSpecials, TheGunFiresOneShotAtATime) {
    Rig rig;
    ToPlay(rig);
    VialoidGame& g = rig.game;
    auto& gun = g.Sprites.Sprite(0);
    g.Sprites.SetAnimation(0, 40);
    gun.x = 270;
    gun.y = 50;
    rig.sound.Clear();
    g.KeyDown(VK_SPACE);
    EXPECT_EQ(gun.Animation(), 41);
    EXPECT_EQ(g.GridA.ShotFlying, 1);
    EXPECT_EQ(g.Sprites.Sprite(6).Animation(), 39);
    EXPECT_EQ(rig.sound.calls, (std::vector<SoundCall>{{'R', 8, 0}, {'R', 9, 0}}));
    rig.sound.Clear();
    g.KeyDown(VK_SPACE);
    EXPECT_TRUE(rig.sound.calls.empty()) << "no second shot while one flies";
    // The shot's flight depends on what stands below it, so the loop waits for it to end, for 400
    // frames at most.
    for (int i = 0; i < 400 && g.GridA.ShotFlying; ++i) rig.Frame();
    EXPECT_EQ(g.GridA.ShotFlying, 0);
    EXPECT_TRUE(rig.sound.Has('S', 9));
    // Which of the two sounds is played depends on what the shot hit, so either is accepted.
    EXPECT_TRUE(rig.sound.Has('R', 10) || rig.sound.Has('R', 11));
    // Animation 41 doesn't loop: its 3 + 6 + 2 = 11 frames run out, and the gun goes back to 40.
    rig.Frames(30);
    EXPECT_EQ(gun.Animation(), 40) << "the firing ended";
}

TEST(VialoidSpecials, TheColourBombPurgesOneColour) {
    // The two runs differ only in what the bomb lands on: a loose half or a target of the same
    // colour.
    for (bool ontoTarget : {false, true}) {
        Rig rig;
        ToPlay(rig);
        VialoidGame& g = rig.game;
        TRuudukko& grid = g.GridA;
        // halves of colour 2 here and there, the bomb lands on one in column 2
        for (auto [c, r] : {std::pair{2, 19}, std::pair{9, 19}, std::pair{11, 3}}) {
            // Cells already taken, such as those with the level's own targets, are left as they
            // are.
            if (grid.CellColour(c, r)) continue;
            grid.SetCellColour(c, r, 2);
            grid.SetCellShape(c, r, 29);
        }
        if (ontoTarget) {
            grid.SetCellColour(2, 19, 2);
            grid.SetCellShape(2, 19, 100);
            // Level 1 uses only a few identifiers from 10 up, so 200 can't clash with a real
            // target.
            grid.SetCellTarget(2, 19, 200);
        }
        LandingResult r;
        g.Sprites.SetAnimation(0, 42);
        auto& bomb = g.Sprites.Sprite(0);
        // Row 18 puts the bomb directly on the cell in row 19, so it has landed when
        // ResolveLanding looks at it.
        bomb.x = grid.CellX(2, 18);
        bomb.y = grid.CellY(2, 18);
        g.ResolveLanding(0);
        if (ontoTarget) {
            EXPECT_EQ(grid.CellColour(2, 19), 2);
            EXPECT_EQ(grid.CellColour(9, 19), 2) << "onto a target it clears nothing";
        } else {
            EXPECT_EQ(grid.CellColour(2, 19), 0);
            EXPECT_EQ(grid.CellColour(9, 19), 0);
            EXPECT_EQ(grid.CellColour(11, 3), 0);
            int targets2 = 0;
            for (int c = 1; c <= 12; ++c)
                for (int rr = 1; rr <= 19; ++rr) targets2 += grid.CellTarget(c, rr) && grid.CellColour(c, rr) == 2;
            // TargetCount is indexed from 0 while colours start at 1, so colour 2 is at index 1.
            EXPECT_EQ(targets2, grid.TargetCount[1]) << "targets of colour 2 stay";
        }
    }
}

// With none left of colour 1, the panel's sprite 1 plays its burst and is then hidden but kept in
// the list, so the other sprites keep their indexes. The burst adds at least ten sprites.
TEST(VialoidSpecials, AnExhaustedPanelTargetBursts) {
    Rig rig;
    ToPlay(rig);
    VialoidGame& g = rig.game;
    g.GridA.TargetCount[0] = 0;
    g.Sprites.SetAnimation(1, 33);
    rig.sound.Clear();
    const int before = g.Sprites.Count();
    rig.Frames(120);
    EXPECT_FALSE(g.Sprites.Sprite(1).visible);
    EXPECT_TRUE(rig.sound.Has('R', 19));
    EXPECT_GE(g.Sprites.Count(), before + 10);
}

// Frames written as in the game's table: "a..b" counts up or down, "n*k" repeats.
std::vector<int> Frames(const std::string& list) {
    std::vector<int> out;
    size_t i = 0;
    while (i < list.size()) {
        size_t end = list.find(',', i);
        // The last item has no comma after it, so it ends with the string; i then goes past the
        // end and the loop stops.
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(i, end - i);
        i = end + 1;
        if (const size_t dots = item.find(".."); dots != std::string::npos) {
            const int a = std::stoi(item.substr(0, dots)), b = std::stoi(item.substr(dots + 2));
            for (int v = a; a <= b ? v <= b : v >= b; v += a <= b ? 1 : -1) out.push_back(v);
        } else if (const size_t star = item.find('*'); star != std::string::npos) {
            out.insert(out.end(), size_t(std::stoi(item.substr(star + 1))), std::stoi(item.substr(0, star)));
        } else {
            out.push_back(std::stoi(item));
        }
    }
    return out;
}

TEST(VialoidAnimations, TheFortySixAnimations) {
    struct Row {
        int number;
        const char* frames;
        int interval;
        bool loops;
    };
    // A looping animation that goes up and back leaves out both ends on the way back:
    // "60..70,69..61" has 11 + 9 = 20 frames, and none is shown twice in a row when it starts
    // over.
    const Row table[] = {
        {18, "60..70,69..61", 100, true},
        {19, "96..106,105..97", 75, true},
        {20, "132..142,141..133", 50, true},
        {21, "18..28", 50, false},
        {22, "29..39", 50, false},
        {23, "40..50", 50, false},
        {24, "18", 550, true},
        {25, "29", 550, true},
        {26, "40", 550, true},
        {27, "85..95,94..86", 100, true},
        {28, "121..131,130..122", 75, true},
        {29, "157..167,166..158", 50, true},
        {30, "91,78..84,84,22..28", 60, false},
        {31, "126,114..120,120,33..39", 60, false},
        {32, "162,150..156,156,44..50", 60, false},
        {33, "66,71..77,76..71,66,65..60", 60, false},
        {34, "101,107..113,112..107,101,100..96", 60, false},
        {35, "137,143..149,148..143,137,136..132", 60, false},
        {36, "22..28", 50, false},
        {37, "33..39", 50, false},
        {38, "44..50", 50, false},
        {39, "169..173", 50, true},
        {40, "174", 550, true},
        {41, "175,176,177,178*6,176,175", 40, false},
        {42, "18,29,40", 60, true},
        {43, "204..214,212,210,212,214,212,210..204", 60, false},
        {44, "215..225,223,221,223,225,223,221..215", 60, false},
        {45, "226..236,235..231,232,233,234,233..230", 60, false},
    };
    Rig rig;
    const plat::TDGCSpriteMgr& m = rig.game.Sprites;
    // Numbers up to 45 are looked up below, so a shorter list has to stop the test here.
    ASSERT_EQ(m.AnimationCount(), 46);
    // Shapes 0 to 17 are still pictures whose single frame has the shape's own number, so they are
    // checked by rule and the table starts at 18.
    for (int shape = 0; shape <= 17; ++shape) {
        EXPECT_EQ(m.Anim(shape).frames, std::vector<int>{shape}) << shape;
        EXPECT_EQ(m.Anim(shape).interval, 550) << shape;
        EXPECT_TRUE(m.Anim(shape).loops) << shape;
    }
    for (const Row& r : table) {
        EXPECT_EQ(m.Anim(r.number).frames, Frames(r.frames)) << r.number;
        EXPECT_EQ(m.Anim(r.number).interval, r.interval) << r.number;
        EXPECT_EQ(m.Anim(r.number).loops, r.loops) << r.number;
    }
    // These lengths are counted by hand, so a mistake in Frames itself would show too: 1 + 7 + 6 +
    // 1 + 6 = 21 for number 33, and 11 + 5 + 7 = 23 for number 43.
    EXPECT_EQ(m.Anim(33).frames.size(), 21u);
    EXPECT_EQ(m.Anim(43).frames.size(), 23u);
}

}  // namespace
}  // namespace vialoid::test
