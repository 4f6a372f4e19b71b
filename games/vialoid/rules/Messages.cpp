/*
 * Runs the animated message, the final picture and the entry of a name for a best score.
 * ShowMessageScreen sets up the scene and RunMessageCutScene advances it one frame per call, both
 * using GridA's fields as plain counters. For a best score, OpenNameEntry makes room in Config and
 * sets bestRow_, the typing methods build TypedName while drawing into MenuBox, and CommitName
 * stores the entry, has the configuration written and goes back to the title.
 */
#include "Draw.h"
#include "Game.h"

namespace vialoid {

void VialoidGame::ShowMessageScreen() {
    screen_.FadeOut(100);
    screen_.Back().Fill(0);
    screen_.Front().Fill(0);
    BackgroundSurface.Fill(0);
    MenuBox.Fill(0);
    SmallBox.Fill(0);
    GameState = 8;
    // From here GridA's fields are the scene's counters, so the grid needs a reset before play
    // uses it again. ClearCount is left alone, as it carries the number of the text that
    // RunMessageCutScene paints near the end.
    TRuudukko& g = GridA;
    g.SlideOffset = 65;   // i
    g.DropOffset = -50;   // x
    g.PieceActive = 1;    // f
    g.Settling = 1;       // t
    g.Slide = 2;          // p
    g.SpeedUpSeconds = -300;
    g.NextPiece = 0;      // c
    MessageCounter = 0;
    Sprites.Clear();
    SetStars(plat::Rect8{0, 0, 640, 480}, 8, 1, 0);
    Stars->centreX = 320;
    Stars->centreY = 240;
    screen_.FadeIn(1);
}

// Slide holds the phase and runs 2, 0, 1, where the last one splits in two at NextPiece 50. The
// phases form one if chain, so a change of phase takes effect on the next call.
void VialoidGame::RunMessageCutScene() {
    TRuudukko& g = GridA;
    uint8_t& p = g.Slide;
    int32_t& i = g.SlideOffset;
    int32_t& x = g.DropOffset;
    int32_t& c = g.NextPiece;
    int32_t& logoY = g.SpeedUpSeconds;
    uint8_t& f = g.PieceActive;
    uint8_t& t = g.Settling;
    plat::Surface8& back = screen_.Back();
    if (p == 1 && c == 50) Stars->Step(back);
    else back.Fill(0);
    if (p == 2 && rnd_.Next(1000) < 10 && !Playing(20)) {
        Freq(20, 18000 + rnd_.Next(7000));
        Play(20);
    }
    back.Draw(90, logoY, true, Img(LogoImage()));
    if (p != 1) back.Draw(x, 180, true, Img(i));
    if (p == 2) {
        back.Draw(x - 100, 180, true, Img(i + 35));
        back.Draw(x - 200, 180, true, Img(i + 70));
        ++x;
        if (x == 320) Replay(9);
        // The logo starts to fall while the pictures still move: 21 frames, with x from 381 to
        // 401, take it from -300 to -48, and the next phase brings it down to 140.
        if (x > 380) logoY += 12;
        if (f == 1 && t == 1) ++i;
        if (f == 0 && t == 1) --i;
        if (i >= 70) f = 0;
        if (i <= 65) f = 1;
        if (x > 400) {
            p = 0;
            i = 180;
            f = 0;
        }
    } else if (p == 0) {
        back.Draw(x - 100, 180, true, Img(i + 8));
        back.Draw(x - 200, 180, true, Img(i + 16));
        if (f == 1) ++i;
        logoY += 12;
        // The flag follows t, which flips on each call, so the image number rises every second
        // frame from 180 to 188.
        f = t;
        if (i >= 188) {
            StopSnd(9);
            p = 1;
            x = 140;
            c = 0;
            logoY = 140;
            BurstSparkles(400, 440, 1, 5, 220, 180);
            BurstSparkles(300, 340, 2, 5, 220, 180);
            BurstSparkles(200, 240, 3, 5, 220, 180);
            StopSnd(20);
            Replay(11);
            Replay(19);
        }
    } else if (p == 1 && c != 50) {
        ++c;
        for (int k = 0; k < 3; ++k)
            Sprites.AddStatic(6, 400 - 100 * k + rnd_.Next(40), 36 + k, 180 + rnd_.Next(40));
        logoY += f == 1 ? 9 : -9;
        if (logoY >= 140) f = 0;
        if (logoY <= 130) f = 1;
        // Counting stops here at 31, so 50 can only mean the closing phase. The text is painted
        // once, on the way into it.
        if (c > 30) {
            Play(4);
            c = 50;
            logoY = 140;
            i = 100;
            PaintTextScreen(MenuBox, g.ClearCount, 1);
        }
    } else if (p == 1 && c == 50) {
        back.Draw(140, 120, true, MenuBox);
        // The count climbs by 1 up to 100 and by 10 after that, turns round above 4000 and again
        // below 100, so the field keeps thickening and thinning.
        if (f == 1) Stars->count += Stars->count > 99 ? 10 : 1;
        if (f == 0) Stars->count -= 10;
        if (Stars->count > 4000) f = 0;
        if (Stars->count < 100) f = 1;
        Stars->count = std::clamp<int32_t>(Stars->count, 0, TStarField::kMaxStars);
    }
    t = uint8_t(1 - t);
}

void VialoidGame::ShowFinalScreen() {
    screen_.FadeOut(20);
    Sprites.Clear();
    screen_.Front().Fill(1);
    screen_.Back().Fill(1);
    BackgroundSurface.Fill(1);
    MessageCounter = 0;
    PaintTextScreen(MenuBox, 14, 4);
    BackgroundSurface.Stretch(plat::Rect8{0, 0, 640, 480}, Img(179));
    BackgroundSurface.Draw(145, 160, true, MenuBox);
    BackgroundSurface.Draw(100, 20, true, Img(LogoImage()));
    screen_.Front().Draw(0, 0, false, BackgroundSurface);
    screen_.FadeIn(150);
}

void VialoidGame::DrawBestScoresIntoMenu(int skipRow) {
    // Rows are compared as pixel offsets, so skipRow 40 leaves out the third entry, whose line is
    // being typed.
    for (int k = 0; k < 5; ++k) {
        if (20 * k == skipRow) continue;
        DrawText(lib_, 0, 53 + 20 * k, MenuBox, true, true,
                 Config.names[size_t(k)] + " " + std::to_string(Config.scores[size_t(k)]));
    }
}

void VialoidGame::PlaceBestScore() { OpenNameEntry(true); }

void VialoidGame::OpenNameEntry(bool makeRoom) {
    screen_.FadeOut(50);
    screen_.Front().Fill(1);
    screen_.Back().Fill(1);
    SetStars(plat::Rect8{0, 0, 640, 480}, 5, 1, 2500);
    PaintTextScreen(MenuBox, 13, 1);
    MessageCounter = 0;
    if (makeRoom) {
        auto& sc = Config.scores;
        // A tie stays below the older score. With 900, 700, 500, 300, 100 and a Score of 600,
        // place goes 4, 3, 2; 500 and 300 move down, 100 is lost and bestRow_ becomes 40. Place 4
        // is taken even by a Score below the fifth, so callers must check that it belongs in the
        // list. Reopening the screen passes makeRoom false, as a second shift would lose another
        // entry.
        int place = 4;
        while (place > 0 && Score > sc[size_t(place - 1)]) --place;
        // entries from place on move down one; the fifth is lost
        for (int k = 3; k >= place; --k) {
            Config.names[size_t(k + 1)] = Config.names[size_t(k)];
            sc[size_t(k + 1)] = sc[size_t(k)];
            Config.levels[size_t(k + 1)] = Config.levels[size_t(k)];
        }
        bestRow_ = 20 * place;
    }
    CursorRow() = bestRow_;
    DrawText(lib_, 335, bestRow_ + 53, MenuBox, false, true, std::to_string(Score));
    DrawBestScoresIntoMenu(bestRow_);
    T1 = 89;
    T2 = 0;
    M1 = 179;
    M2 = 89;
    CursorDirection() = 0;
    SwingDivisor() = 6;
    SwingRising() = 0;
    SwingWait() = 0;
    GridA.RoundsWon = 0;
    GridB.RoundsWon = 0;
    screen_.FadeIn(20);
}

void VialoidGame::DrawNameEntry() {
    screen_.Back().Draw(200 + CursorColumn() + S(M2) / 96, 307 + CursorRow() + S(M1) / 96, true, Img(CursorImage()));
    BounceCursor(157, 167);
}

void VialoidGame::TypeCharacter(char ch) {
    if (TypedName.size() >= 16) {
        Replay(2);
        return;
    }
    // Where char is signed, 0xC4, 0xD6, 0xE4 and 0xF6 (Ä, Ö, ä and ö in Windows-1252) would be
    // negative and fail the comparisons.
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0xE4 || c == 0xF6 || c == 0xC4 ||
                    c == 0xD6 || c == ' ';
    if (!ok) return;
    Replay(0);
    if (c != ' ')
        DrawText(lib_, CursorColumn() + 60, CursorRow() + 53, MenuBox, false, false, std::string(1, Lower1252(ch)));
    TypedName.push_back(ch);
    // A space takes its step without drawing anything; NameBackspace steps back by the same 12.
    CursorColumn() += 12;
}

void VialoidGame::NameBackspace() {
    Replay(0);
    int32_t& col = CursorColumn();
    // The column moves first, so the fill lands on the last letter: after two letters it goes from
    // 24 to 12, and x 64 to 79 is wiped around the letter drawn at 72.
    col -= 12;
    const int row = CursorRow();
    if (col > 0) MenuBox.FillRect(plat::Rect8{col + 52, row + 53, col + 67, row + 68}, 1);
    else MenuBox.FillRect(plat::Rect8{col + 50, row + 53, col + 65, row + 68}, 1);
    if (!TypedName.empty()) TypedName.pop_back();
}

void VialoidGame::CommitName() {
    Replay(1);
    std::string name = TypedName;
    if (name.empty()) name = Config.language == 1 ? L1("nimetön") : "nameless";
    if (name.size() > 16) name.resize(16);
    const size_t place = size_t(std::clamp(bestRow_ / 20, 0, 4));
    Config.names[place] = name;
    Config.scores[place] = Score;
    Config.levels[place] = Level;
    // The result is not needed here: the host has already told the player of a failure, and the
    // entry stays in Config either way.
    host_.WriteConfig(Config);
    ShowTitle();
}

}  // namespace vialoid
