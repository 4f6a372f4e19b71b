/*
 * Runs the game as a state machine on GameState: Frame draws and advances the current state, Tick
 * handles what is counted in whole ticks, and the key methods move between states. Play, pause,
 * menus, name entry, cut scenes and the final screen each have their own state number, and within
 * state 0 ScreenType tells which menu is up. Initialize must run before Frame, because it creates
 * the animations and the stars and then opens the title. Some GridA fields are reused outside
 * play, such as ClearCount for the page number of a message.
 */
#include "Game.h"

#include <cmath>

#include "Draw.h"

namespace vialoid {

VialoidGame::VialoidGame(plat::TDGCScreen& screen, const plat::TDGCImageLib& lib, SoundPort* sound,
                         GameHost& host, RandomSource& rnd, ConfigRecord config)
    : Config(std::move(config)), screen_(screen), lib_(lib), sound_(sound), host_(host), rnd_(rnd) {
    // One entry per degree, scaled to 350 and rounded: entry 30 is 175 and entry 90 is 350.
    for (int i = 0; i < 360; ++i) SineTable[size_t(i)] = int32_t(std::lround(std::sin(i * M_PI / 180.0) * 350.0));
    // Without a sound port both flags go to 0. The key and menu code tests SoundHardware before it
    // switches sound on again.
    if (!sound_) {
        SoundHardware = 0;
        Config.soundOn = 0;
    }
    Sprites.OnAnimationEnd([this](int i) { OnAnimationEnd(i); });
}

// Language 2 uses pictures and has no text of its own, so it takes the English text here, as does
// any unlisted value.
std::string VialoidGame::T(int lang, const char* en, const char* fi, const char* de, const char* fr) const {
    switch (lang) {
    case 1: return L1(fi);
    case 3: return L1(de);
    case 4: return L1(fr);
    default: return L1(en);
    }
}

// ShowTitle comes last because it adds sprites by animation number and sets up Stars, so both must
// exist by then. The volume runs from 0 to 100 and is passed on as -5000 to 0, so 80 gives -1000.
void VialoidGame::Initialize(uint64_t nowMs) {
    now_ = nowMs;
    DefineAnimations();
    GridA = TRuudukko();
    GridB = TRuudukko();
    Stars = std::make_unique<TStarField>(rnd_);
    if (Config.soundOn) VolumeAll((Config.volume - 100) * 50);
    ShowTitle();
}

// The order of the add calls matters, because other methods name animations by number. Counted
// from 0, ShowTitle picks from 18 to 20, the three idle loops, and BurstSparkles from 36 to 38,
// the three short one-shot runs. An animation inserted in between would shift them.
void VialoidGame::DefineAnimations() {
    Sprites = plat::TDGCSpriteMgr();
    // The manager was just replaced by a new one, so the handler set in the constructor has to be
    // registered again.
    Sprites.OnAnimationEnd([this](int i) { OnAnimationEnd(i); });
    // Both helpers include both ends, and down takes the higher number first.
    auto up = [](std::vector<int>& v, int a, int b) { for (int i = a; i <= b; ++i) v.push_back(i); };
    auto down = [](std::vector<int>& v, int b, int a) { for (int i = b; i >= a; --i) v.push_back(i); };
    auto add = [&](bool loops, int interval, std::vector<int> frames) {
        const int a = Sprites.AddAnimation(loops);
        Sprites.SetFrames(a, interval, std::move(frames));
    };
    for (int i = 0; i <= 17; ++i) add(true, 550, {i});
    // Each pair is a first picture and an interval. The first loop runs 60 to 70 and back from 69
    // to 61, leaving out 60 because the loop restarts there; otherwise the end picture would show
    // twice.
    const int idle[3][2] = {{60, 100}, {96, 75}, {132, 50}};
    for (auto& c : idle) {
        std::vector<int> f;
        up(f, c[0], c[0] + 10);
        down(f, c[0] + 9, c[0] + 1);
        add(true, c[1], f);
    }
    for (int k = 0; k < 3; ++k) {
        std::vector<int> f;
        up(f, 18 + 11 * k, 28 + 11 * k);
        add(false, 50, f);
    }
    for (int k = 0; k < 3; ++k) add(true, 550, {18 + 11 * k});
    const int tgt[3][2] = {{85, 100}, {121, 75}, {157, 50}};
    for (auto& c : tgt) {
        std::vector<int> f;
        up(f, c[0], c[0] + 10);
        down(f, c[0] + 9, c[0] + 1);
        add(true, c[1], f);
    }
    // Each row is a single picture, a range whose last picture is held for one more frame, and the
    // start of a seven-picture ending. The first gives 91, 78 to 84, 84 again, then 22 to 28.
    const int dying[3][4] = {{91, 78, 84, 22}, {126, 114, 120, 33}, {162, 150, 156, 44}};
    for (auto& d : dying) {
        std::vector<int> f{d[0]};
        up(f, d[1], d[2]);
        f.push_back(d[2]);
        up(f, d[3], d[3] + 6);
        add(false, 60, f);
    }
    // hit: the resting picture, the rise and fall, the resting picture, down to the first idle picture
    const int hit[3][3] = {{66, 71, 60}, {101, 107, 96}, {137, 143, 132}};
    for (auto& h : hit) {
        std::vector<int> f{h[0]};
        up(f, h[1], h[1] + 6);
        down(f, h[1] + 5, h[1]);
        f.push_back(h[0]);
        down(f, h[0] - 1, h[2]);
        add(false, 60, f);
    }
    // These are the last seven pictures of the one-shot runs added earlier: 22 to 28 out of 18 to
    // 28 for the first.
    for (int k = 0; k < 3; ++k) {
        std::vector<int> f;
        up(f, 22 + 11 * k, 28 + 11 * k);
        add(false, 50, f);
    }
    add(true, 50, {169, 170, 171, 172, 173});
    add(true, 550, {174});
    add(false, 40, {175, 176, 177, 178, 178, 178, 178, 178, 178, 176, 175});
    add(true, 60, {18, 29, 40});
    {
        std::vector<int> f;
        up(f, 204, 214);
        // The middle part dips from 214 to 210 and climbs back in steps of two before the run goes
        // down to its start.
        for (int v : {212, 210, 212, 214, 212}) f.push_back(v);
        down(f, 210, 204);
        add(false, 60, f);
    }
    {
        std::vector<int> f;
        up(f, 215, 225);
        for (int v : {223, 221, 223, 225, 223}) f.push_back(v);
        down(f, 221, 215);
        add(false, 60, f);
    }
    {
        std::vector<int> f;
        up(f, 226, 236);
        down(f, 235, 231);
        for (int v : {232, 233, 234}) f.push_back(v);
        down(f, 233, 230);
        add(false, 60, f);
    }
}

void VialoidGame::Frame(uint64_t nowMs) {
    now_ = nowMs;
    plat::Surface8& back = screen_.Back();
    ++FrameCounter;
    if (revealNext_ < revealCount_) RevealTargetFrame();
    // st holds the state at the start of the frame. The later tests read GameState again, so a
    // change made by a call in between takes effect in the same frame.
    const uint8_t st = GameState;
    if (st == 1 || st == 2 || st == 4 || st == 6 || st == 9) back.Draw(0, 0, false, BackgroundSurface);
    // State 6 is a still picture, so nothing is drawn over the background.
    if (st == 6) return;
    if ((st == 0 || st == 5 || st == 3) && Stars) Stars->Step(back);
    if (st == 8) RunMessageCutScene();
    // While paused, neither the background nor the sprites are drawn, which leaves the last play
    // frame in the back buffer under the pause box.
    if (GameState != 3) {
        Sprites.Move(now_);
        Sprites.Draw(back, lib_);
    }
    if (MessageCounter) DrawText(lib_, 635, 0, back, false, true, MessageText);
    if (Config.fpsDisplay) DrawText(lib_, 640, 465, back, false, false, "fps: " + std::to_string(FramesPerSecond));
    switch (GameState) {
    case 0:
        DrawTitle();
        DrawMenuCursor();
        break;
    case 3: DrawPauseCursor(); break;
    case 2:
    case 4: back.Draw(195, 180, true, SmallBox); break;
    case 5:
        DrawTitle();
        DrawNameEntry();
        break;
    case 9:
        back.Draw(195, 180, true, SmallBox);
        // On about 60 of 100 frames four sparkles are added, one along each side of the small box.
        if (rnd_.Next(100) < 60) {
            Sprites.AddStatic(6, 195 + rnd_.Next(240), 36 + rnd_.Next(3), 170);
            Sprites.AddStatic(6, 195 + rnd_.Next(240), 36 + rnd_.Next(3), 297);
            Sprites.AddStatic(6, 185, 36 + rnd_.Next(3), 180 + rnd_.Next(120));
            Sprites.AddStatic(6, 432, 36 + rnd_.Next(3), 180 + rnd_.Next(120));
        }
        break;
    case 1:
        PieceStep(0);
        // The first player's step may already have ended the round, so the state is checked again
        // before the second grid moves.
        if (!OnePlayer && GameState == 1) PieceStep(1);
        break;
    default: break;
    }
}

// Expects to be called once a second, since the frames counted since the last call become
// FramesPerSecond. A message starts at 1 and is removed on the third tick, when the counter
// reaches 4.
void VialoidGame::Tick() {
    if (MessageCounter) {
        ++MessageCounter;
        if (MessageCounter > 3) {
            Replay(14);
            BurstSparkles(520, 630, 0, 10, 2, -10);
            MessageCounter = 0;
        }
    }
    if (GameState == 9) {
        ++GridA.SpeedUpSeconds;
        // State 9 ends by itself once this counter passes 5. Enter and Escape end it sooner
        // through the same call.
        if (GridA.SpeedUpSeconds > 5) EndGameOrRound(0);
    }
    if (GameState == 1) SpeedUpTick();
    FramesPerSecond = FrameCounter;
    FrameCounter = 0;
}

// Creates the surfaces afresh, so everything painted on them has to be painted again for the
// current state. The grids, counts and score are read from the game's fields and are not reset in
// the play states.
void VialoidGame::Restore() {
    BackgroundSurface = plat::Surface8(640, 480);
    MenuBox = plat::Surface8(380, 200);
    SmallBox = plat::Surface8(250, 130);
    screen_.Back().Fill(0);
    screen_.Front().Fill(0);
    if (GameState >= 1 && GameState <= 4) {
        // Running play comes back paused, so no piece falls before the player resumes.
        if (GameState == 1) GameState = 3;
        if (OnePlayer) BuildPlayBackground1P();
        else BuildPlayBackground2P();
        DrawGrid(GridA);
        if (!OnePlayer) DrawGrid(GridB);
        if (OnePlayer) {
            DrawHeadUp(GridA.TargetCount[0], 86, 389, true);
            DrawHeadUp(GridA.TargetCount[1], 46, 449, true);
            DrawHeadUp(GridA.TargetCount[2], 124, 449, true);
            DrawHeadUp(Level, 89, 121, true);
            DrawText(lib_, 109, 41, BackgroundSurface, false, false, std::to_string(Score));
            ShowPreview();
        }
        // the pause draws over the last play frame: the rebuilt screen stands beside the well
        screen_.Back().Draw(0, 0, false, BackgroundSurface);
        if (GameState == 3) PaintTextScreen(SmallBox, 1, 1);
        else if (GameState == 2) PaintTextScreen(SmallBox, 3, 3);
        else if (GameState == 4) PaintTextScreen(SmallBox, 9, 1);
    } else if (GameState == 0) {
        ShowTitle();
    } else if (GameState == 5) {
        OpenNameEntry(false);
    } else if (GameState == 8) {
        // This pair of values marks a cut scene whose text is already up, and ClearCount holds the
        // page to repaint. Before that point no text is painted here.
        if (GridA.Slide == 1 && GridA.NextPiece == 50) PaintTextScreen(MenuBox, GridA.ClearCount, 1);
    } else if (GameState == 6) {
        ShowFinalScreen();
    }
}

// Columns and rows count from 1. A target cell is covered by a 24-pixel square after its shape, so
// the square ends up on top.
void VialoidGame::DrawGrid(TRuudukko& g) {
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r) {
            if (g.CellShape(c, r) != kNoShape) BackgroundSurface.Draw(g.CellX(c, r), g.CellY(c, r), false, Img(g.CellShape(c, r)));
            if (g.CellTarget(c, r)) {
                const int x = g.CellX(c, r), y = g.CellY(c, r);
                BackgroundSurface.FillRect(plat::Rect8{x, y, x + 24, y + 24}, 1);
            }
        }
}

// Returns to the title and also clears the last game: score, rounds won and the player mode, which
// goes back to one player. The logo, menu and cursors are drawn straight to the front buffer while
// it is dark, so the fade-in shows a finished screen.
void VialoidGame::ShowTitle() {
    screen_.FadeOut(10);
    SetStars(plat::Rect8{0, 0, 640, 480}, 5, 0, 2500);
    MessageCounter = 0;
    screen_.Back().Fill(0);
    screen_.Front().Fill(0);
    GridA.Reset(0);
    SwingDivisor() = 6;
    SwingRising() = 0;
    BackgroundSurface.Fill(0);
    Sprites.Clear();
    // The sprite list was just cleared, so these 32 are the only sprites when sprite 0 is made
    // visible below.
    for (int i = 0; i < 32; ++i) Sprites.AddBouncing(i, 300, 18 + rnd_.Next(3), i, 220);
    Spr(0).visible = true;
    PaintTextScreen(MenuBox, 2, 1);
    plat::Surface8& f = screen_.Front();
    f.Draw(100, 50, true, Img(LogoImage()));
    f.Draw(145, 260, true, MenuBox);
    f.Draw(180, 280, true, Img(CursorImage()));
    f.Draw(450, 280, true, Img(CursorImage()));
    DrawText(lib_, 80, 465, f, false, true, "v: 1.35");
    screen_.FadeIn(20);
    T1 = 89;
    T2 = 0;
    M1 = 179;
    M2 = 89;
    CursorDirection() = 0;
    SwingWait() = 0;
    Score = 0;
    OnePlayer = 1;
    GridA.RoundsWon = 0;
    GridB.RoundsWon = 0;
}

// In a two-player game g is the side that lost, and the other grid gets the round. In a one-player
// game the score must be above the fifth best to be entered; an equal one leads back to the title.
void VialoidGame::EndGameOrRound(int g) {
    if (g == 0 && OnePlayer) {
        if (Score > Config.scores[4]) {
            // The sprites are hidden and stopped first, so none of the finished game's sprites
            // show during the score entry.
            for (int i = 0; i < Sprites.Count(); ++i) {
                Spr(i).visible = false;
                Spr(i).active = false;
            }
            PlaceBestScore();
        } else {
            ShowTitle();
        }
        return;
    }
    if (HasSprite(g)) Spr(g).visible = false;
    if (g == 0) ++GridB.RoundsWon;
    else ++GridA.RoundsWon;
    PaintTextScreen(SmallBox, 9, 1);
}

// Stars must already exist, as it is used without a test.
void VialoidGame::SetStars(plat::Rect8 window, int speed, int direction, int count) {
    Stars->left = window.left;
    Stars->top = window.top;
    Stars->right = window.right;
    Stars->bottom = window.bottom;
    Stars->speed = speed;
    Stars->direction = uint8_t(direction);
    Stars->count = count;
}

void VialoidGame::Quit() {
    // A second call does nothing, so the settings are written and the host is told to quit once.
    // Writing comes before host_.Quit.
    if (quitting_) return;
    quitting_ = true;
    screen_.FadeOut(50);
    host_.WriteConfig(Config);
    host_.Quit();
}

void VialoidGame::Resume() {
    GridA.PieceActive = 1;
    GridA.Settling = 0;
    GridA.DropOffset = 0;
    GridA.SlideOffset = 0;
    GameState = 1;
}

// The first switch handles states where Enter has a single meaning and returns. States 0 and 3 go
// on below, where the cursor row decides.
void VialoidGame::PressEnter() {
    switch (GameState) {
    case 0:
    case 3: break;
    case 2:
        Replay(1);
        GridA.PieceActive = 1;
        GridA.Settling = 0;
        GameState = 1;
        if (OnePlayer) ShowPreview();
        else {
            GridB.PieceActive = 1;
            GridB.Settling = 0;
        }
        return;
    case 4:
        Replay(1);
        // The order of the tests decides. One player ends after level 25 and sees a message after
        // 20, where state 8 later raises the level to 21. With two players a won match comes
        // before the level check, and level 25 is played again instead of rising.
        if (Level == 25 && OnePlayer) ShowFinalScreen();
        else if (Level == 20 && OnePlayer) {
            GridA.ClearCount = 22;
            ShowMessageScreen();
        } else if (!OnePlayer && GridB.RoundsWon == RoundsToWin) {
            GridA.ClearCount = 23;
            ShowMessageScreen();
        } else if (!OnePlayer && GridA.RoundsWon == RoundsToWin) {
            GridA.ClearCount = 24;
            ShowMessageScreen();
        } else if (Level == 25 && !OnePlayer) {
            StartLevel();
        } else {
            ++Level;
            StartLevel();
        }
        return;
    case 6:
        Replay(1);
        screen_.FadeOut(150);
        BackgroundSurface.Fill(1);
        screen_.Front().Fill(1);
        screen_.Back().Fill(1);
        EndGameOrRound(0);
        return;
    case 8:
        // Enter is ignored until the cut scene has reached its text; Escape can jump there.
        if (!(GridA.Slide == 1 && GridA.NextPiece == 50)) return;
        Replay(1);
        if (OnePlayer) {
            screen_.FadeOut(100);
            screen_.Back().Fill(0);
            screen_.Front().Fill(0);
            ++Level;
            StartLevel();
        } else {
            ShowTitle();
        }
        return;
    case 9: EndGameOrRound(0); return;
    case 5: CommitName(); return;
    default: return;
    }
    if (GameState == 3) {
        Replay(1);
        screen_.Back().Fill(0);
        const int row = CursorRow();
        CursorImage() = 0;
        if (row == 0) Resume();
        else if (row == 20) ShowTitle();
        else Quit();
        return;
    }
    // GameState 0: the menus
    if (ScreenType != 5) Replay(1);
    // The spacing of the rows depends on the screen: 40 apart on the first menu and 30 in the
    // language list, for example.
    const int row = CursorRow();
    bool resetFreq = false;
    switch (ScreenType) {
    case 0:
        if (row == 0) PaintTextScreen(MenuBox, 10, 1);
        else if (row == 40) PaintTextScreen(MenuBox, 12, 1);
        else if (row == 80) PaintTextScreen(MenuBox, 5, 4);
        else if (row == 120) {
            resetFreq = true;
            Quit();
        }
        break;
    case 1:
        if (row == 0) {
            PaintTextScreen(MenuBox, 4, 3);
            OnePlayer = 1;
        } else if (row == 45) {
            PaintTextScreen(MenuBox, 11, 4);
            OnePlayer = 0;
            resetFreq = true;
        }
        break;
    case 2:
        // A game can start at level 20 at most; higher levels are reached by playing.
        if (Level > 20) Level = 20;
        StartLevel();
        break;
    case 3: PaintTextScreen(MenuBox, 4, 3); break;
    case 4:
        if (row == 0) {
            if (SoundHardware) PaintTextScreen(MenuBox, 6, 1);
        } else if (row == 25) PaintTextScreen(MenuBox, 18, 3);
        else if (row == 50) PaintTextScreen(MenuBox, 7, 2);
        else if (row == 100) PaintTextScreen(MenuBox, 8, 3);
        break;
    case 5:
        if (SoundHardware) Config.soundOn = Config.soundOn ? 0 : 1;
        if (Config.soundOn) Replay(1);
        resetFreq = true;
        break;
    case 6: {
        Replay(1);
        // Maps list position to language number, since the list has Finnish first and English
        // second. Row 90 is position 3 and gives German, and a row between entries leaves the
        // language alone.
        static constexpr int kLang[5] = {1, 0, 2, 3, 4};
        if (row >= 0 && row <= 120 && row % 30 == 0) Config.language = uint8_t(kLang[row / 30]);
        PaintTextScreen(MenuBox, 5, 4);
        break;
    }
    case 7: PaintTextScreen(MenuBox, 20, 4); break;
    case 8: PaintTextScreen(MenuBox, 21, 1); break;
    case 13: PaintTextScreen(MenuBox, 19, 3); break;
    case 14: PaintTextScreen(MenuBox, 26, 2); break;
    case 9:
    case 10:
    case 15: resetFreq = true; break;
    default: break;
    }
    if (resetFreq) Freq(0, 22050);
}

void VialoidGame::PressEscape() {
    switch (GameState) {
    case 8:
        // Once the text is up, Escape does nothing more. Before that, the lines below set the
        // fields to their end values, which skips the scene and makes Enter work.
        if (GridA.Slide == 1 && GridA.NextPiece == 50) return;
        GridA.Slide = 1;
        GridA.SlideOffset = 100;
        GridA.NextPiece = 50;
        GridA.SpeedUpSeconds = 140;
        PaintTextScreen(MenuBox, GridA.ClearCount, 1);
        return;
    case 9: EndGameOrRound(0); return;
    case 1:
        // Pausing is accepted only while GridA has an active piece that is neither settling nor
        // sliding. Resume sets these fields to the same values.
        if (GridA.PieceActive == 1 && GridA.Settling == 0 && GridA.Slide == 0) {
            Replay(1);
            PaintTextScreen(SmallBox, 1, 1);
        }
        return;
    case 3:
        Replay(1);
        screen_.Back().Fill(0);
        CursorImage() = 0;
        Resume();
        return;
    case 0: break;
    default: return;
    }
    Replay(1);
    // Goes back one menu, so each screen number leads to the page it was opened from.
    switch (ScreenType) {
    case 1:
    case 4:
    case 10:
        PaintTextScreen(MenuBox, 2, 1);
        Freq(0, 22050);
        break;
    case 2:
    case 3:
        PaintTextScreen(MenuBox, 10, 1);
        Freq(0, 22050);
        break;
    case 6:
    case 7:
    case 13: PaintTextScreen(MenuBox, 5, 4); break;
    case 5:
        // On this screen the cursor row is the volume itself, and it is stored on leaving.
        Config.volume = CursorRow();
        if (Config.soundOn) {
            VolumeAll((Config.volume - 100) * 50);
            Freq(2, 22050);
        }
        PaintTextScreen(MenuBox, 5, 4);
        break;
    case 14: PaintTextScreen(MenuBox, 18, 3); break;
    case 15: PaintTextScreen(MenuBox, 19, 3); break;
    case 8: PaintTextScreen(MenuBox, 8, 3); break;
    case 9: PaintTextScreen(MenuBox, 20, 4); break;
    default: break;
    }
}

// Turning acts on key down so that it answers at once, while the menus act on release in KeyUp. Up
// therefore has a use in both.
void VialoidGame::KeyDown(int vk) {
    if ((vk == VK_CONTROL || vk == VK_UP) && GameState == 1) TurnAnticlockwise(0);
    if (vk == VK_SPACE && GameState == 1) TurnClockwise(0);
    if (vk == VK_Q && GameState == 1 && !OnePlayer) TurnAnticlockwise(1);
    if (vk == VK_W && GameState == 1 && !OnePlayer) TurnClockwise(1);
    if (vk == VK_F8 && OnePlayer) ToggleShowNext();
    if (vk == VK_F7 && SoundHardware) ToggleSound();
    if (vk == VK_F12) ToggleFps();
    if (vk == VK_F11) Screenshot();
    // The volume keys are blocked on screen 5, where Escape later takes the volume from the cursor
    // row and would overwrite the change.
    if (vk == VK_F5 && Config.soundOn && ScreenType != 5) VolumeKey(false);
    if (vk == VK_F6 && Config.soundOn && ScreenType != 5) VolumeKey(true);
    // With the cursor at column 0 there is nothing to delete.
    if (vk == VK_BACK && GameState == 5 && CursorColumn() > 0) NameBackspace();
}

void VialoidGame::KeyUp(int vk) {
    switch (vk) {
    case VK_ESCAPE: PressEscape(); break;
    case VK_UP: MenuUp(); break;
    case VK_DOWN: MenuDown(); break;
    case VK_RETURN: PressEnter(); break;
    case VK_F5:
    case VK_F6:
        // VolumeKey changes only sound 0 while the key is down; the release brings the other
        // sounds to the same volume.
        if (Config.soundOn) VolumeAll(Config.volume * 50 - 5000);
        break;
    default: break;
    }
}

void VialoidGame::KeyPress(char c) {
    if (GameState == 5) TypeCharacter(c);
}

void VialoidGame::SetMessage(const std::string& text) {
    MessageText = text;
    // Starting from 1 gives a new message its full time even when it replaces another.
    MessageCounter = 1;
}

void VialoidGame::ToggleShowNext() {
    const int lang = Config.language;
    if (Config.showNext) {
        Config.showNext = 0;
        Replay(0);
        // The preview is part of BackgroundSurface, so hiding it means painting it out there.
        // Switching it on paints it again through ShowPreview.
        BackgroundSurface.FillRect(plat::Rect8{535, 32, 595, 63}, 0);
        SetMessage(T(lang, "show next-off", "näytä seuraava-pois", "Vorschau aus", "Visualisation suivante désactivée"));
    } else {
        Config.showNext = 1;
        ShowPreview();
        SetMessage(T(lang, "show next-on", "näytä seuraava-päällä", "Vorschau ein", "Visualisation suivante activée"));
    }
}

void VialoidGame::ToggleSound() {
    const int lang = Config.language;
    if (Config.soundOn) {
        Config.soundOn = 0;
        SetMessage(T(lang, "sounds off", "äänet pois", "Soundeffekte aus", "Sons désactivés"));
    } else {
        Config.soundOn = 1;
        Replay(0);
        SetMessage(T(lang, "sounds on", "äänet päällä", "Soundeffekte ein", "Sons activés"));
    }
}

void VialoidGame::ToggleFps() {
    if (Config.fpsDisplay) {
        Config.fpsDisplay = 0;
        Replay(14);
        // The sparkles fall where the frame rate stood, at x 560 to 629 and y 455 to 459.
        BurstSparkles(560, 630, 0, 10, 460, 455);
    } else {
        Config.fpsDisplay = 1;
        Replay(0);
    }
}

void VialoidGame::Screenshot() {
    // The picture is taken from the front buffer, and the message appears only if the host reports
    // success.
    if (!host_.SaveScreenshot(screen_.SaveSurface(screen_.Front()))) return;
    SetMessage(T(Config.language, "screen captured to 1.bmp", "ruutu kaapattu, 1.bmp", "Bild zu 1.bmp gespeichert",
                 "Capture d'écran à 1.bmp"));
}

void VialoidGame::VolumeKey(bool up) {
    // The volume stays within 0 and 100. At either limit the sound and the message still come, so
    // the player sees the value.
    if (up && Config.volume < 100) ++Config.volume;
    if (!up && Config.volume > 0) --Config.volume;
    Vol(0, Config.volume * 50 - 5000);
    Play(0);
    const int lang = Config.language;
    SetMessage(T(lang, "volume ", "äänenvoimakkuus ", "Lautstärke ", "volume ") + std::to_string(Config.volume));
}

// y2 comes before y1 in the parameters, and both upper ends must lie above the lower ones, since
// the differences are passed to Next. Kinds 1 to 3 fix the animation, and any other value draws
// one for each sparkle.
void VialoidGame::BurstSparkles(int x1, int x2, int kind, int count, int y2, int y1) {
    for (int i = 0; i < count; ++i) {
        const int anim = kind == 1 ? 36 : kind == 2 ? 37 : kind == 3 ? 38 : 36 + rnd_.Next(3);
        Sprites.AddStatic(8, x1 + rnd_.Next(x2 - x1), anim, y1 + rnd_.Next(y2 - y1));
    }
}

// Paints into BackgroundSurface, so the number stays until it is painted over. Two digits keep the
// width constant: 09 fully covers an earlier 10.
void VialoidGame::DrawHeadUp(int value, int rx, int y, bool twoDigits) {
    DrawText(lib_, rx, y, BackgroundSurface, false, false, twoDigits ? TwoDigits(value) : std::to_string(value));
}

}  // namespace vialoid
