/*
 * Draws the title, its menu cursors and the pause box one frame at a time, and moves the cursor as
 * keys arrive or are held. The cursor lives in fields borrowed from GridA: MenuStep changes its
 * row on a key press, the sliders change it while a key is held, and the drawing methods use it as
 * a pixel offset. DrawMenuCursor chooses by ScreenType, and three screens hand over to a slider
 * that turns the row into Level, RoundsToWin or the volume. DrawTitle advances M1 and M2, which
 * the menu cursor's swing and image steps follow.
 */
#include "Draw.h"
#include "Game.h"

namespace vialoid {

namespace {
// The cursor rows of a menu, top to bottom.
struct TMenuRows {
    const int* rows;
    int count;
};
// These are pixel offsets added straight to the cursor's y, so they have to match the spacing of
// the lines painted in the box.
constexpr int kPauseRows[] = {0, 20, 40};
constexpr int kMainRows[] = {0, 40, 80, 120};
constexpr int kTwoRows[] = {0, 45};
constexpr int kOptionRows[] = {0, 25, 50, 100};
constexpr int kLevelRows[] = {0, 30, 60, 90, 120};

// The next row up (step -1) or down (+1), wrapping at the ends.
int StepRow(TMenuRows m, int row, int step) {
    int i = 0;
    while (i < m.count && m.rows[i] != row) ++i;
    // A row that is not in the menu counts as the first one, which keeps the index below in range.
    if (i == m.count) i = 0;
    // Adding count keeps the sum from going negative: in the pause menu, row 0 with step -1 gives
    // (0 - 1 + 3) % 3 = 2, which is row 40.
    return m.rows[(i + step + m.count) % m.count];
}
}  // namespace

void VialoidGame::MenuStep(int step) {
    TMenuRows m{nullptr, 0};
    if (GameState == 3) {
        m = {kPauseRows, 3};
    } else if (GameState == 0) {
        switch (ScreenType) {
        case 0: m = {kMainRows, 4}; break;
        case 1: m = {kTwoRows, 2}; break;
        case 4: m = {kOptionRows, 4}; break;
        case 6: m = {kLevelRows, 5}; break;
        // On 2, 3 and 5 the row is a slider position, so stepping it like a menu row would change
        // the setting.
        case 2: case 3: case 5: case 7: return;
        default: Replay(0); return;
        }
    } else {
        return;
    }
    Replay(0);
    int& r = CursorRow();
    r = StepRow(m, r, step);
}

void VialoidGame::MenuUp() { MenuStep(-1); }

void VialoidGame::MenuDown() { MenuStep(1); }

void VialoidGame::DrawTitle() {
    plat::Surface8& back = screen_.Back();
    uint8_t& d = SwingDivisor();
    back.Draw(100 + S(T2) / (d ? d : 1), 50, true, Img(LogoImage()));
    Stars->centreX = 320 + S(T1);
    Stars->centreY = 240 + S(T2);
    auto wrap = [](int32_t& a, int inc) { a += inc; if (a > 359) a -= 360; };
    wrap(T1, 1);
    wrap(T2, 1);
    wrap(M1, 7);
    wrap(M2, 7);
    // The divisor changes where the swing is at zero, because the logo's x is 100 there for any
    // divisor and nothing jumps. It falls from 6 to 1, one per zero, and the swing widens;
    // SwingWait then counts to 3 at the widest, and SwingRising takes the divisor back up to 6.
    if (S(T2) == 0) {
        uint8_t& u = SwingRising();
        int32_t& w = SwingWait();
        if (u == 0 && w == 0) --d;
        if (u == 1) ++d;
        if (d >= 6) u = 0;
        if (d <= 1) ++w;
        if (w == 3) {
            w = 0;
            u = 1;
        }
        if (d < 1) d = 1;
    }
    DrawText(lib_, 80, 465, back, false, true, "v: 1.35");
    back.Draw(145, 260, true, MenuBox);
}

// Runs the image number to and fro between lo and hi; a number from outside walks back into the
// range. M1 grows by the odd 7 and wraps by the even 360, so its lowest bit flips at each step and
// the image moves every second frame.
void VialoidGame::BounceCursor(int lo, int hi) {
    int32_t& img = CursorImage();
    uint8_t& dir = CursorDirection();
    if (img >= hi) dir = 1;
    if (img <= lo) dir = 0;
    if (M1 & 1) img += dir == 0 ? 1 : -1;
}

void VialoidGame::DrawMenuCursor() {
    plat::Surface8& back = screen_.Back();
    const int row = CursorRow();
    const plat::Surface8& img = Img(CursorImage());
    switch (ScreenType) {
    case 0:
        back.Draw(180 + S(M2) / 64, 280 + row + S(M1) / 64, true, img);
        back.Draw(450 + S(M1) / 64, 280 + row + S(M2) / 64, true, img);
        BounceCursor(132, 142);
        break;
    case 1:
        back.Draw(212 + S(M2) / 64, 275 + row + S(M1) / 64, true, img);
        back.Draw(420 + S(M1) / 64, 275 + row + S(M2) / 64, true, img);
        BounceCursor(60, 70);
        break;
    case 4:
    case 6:
        back.Draw(212 + S(M2) / 64, 265 + row + S(M1) / 64, true, img);
        back.Draw(420 + S(M1) / 64, 265 + row + S(M2) / 64, true, img);
        BounceCursor(ScreenType == 4 ? 60 : 96, ScreenType == 4 ? 70 : 106);
        break;
    case 2:
        StartLevelSlider();
        BounceCursor(96, 106);
        break;
    case 3:
        RoundsSlider();
        BounceCursor(96, 106);
        break;
    case 5:
        VolumeSlider();
        BounceCursor(132, 142);
        break;
    default: break;
    }
}

// Held Right and Left move a slider row by step within 0..310, with a rising tone.
void VialoidGame::RunSlider(int step, int32_t& row) {
    if (screen_.KeyHeld(VK_RIGHT)) {
        if (row < 310) {
            Freq(14, row * 70 + 22050);
            Play(14);
        }
        row = std::min(row + step, 310);
    }
    if (screen_.KeyHeld(VK_LEFT)) {
        if (row > 0) {
            Freq(14, row * 70 + 22050);
            Play(14);
        }
        row = std::max(row - step, 0);
    }
}

void VialoidGame::StartLevelSlider() {
    plat::Surface8& back = screen_.Back();
    DrawText(lib_, Config.language == 1 ? 367 : 372, 281, back, false, true, TwoDigits(Level));
    int32_t& row = CursorRow();
    back.Draw(160 + row + S(M2) / 16, 305 + S(M1) / 16, true, Img(CursorImage()));
    RunSlider(2, row);
    // Fifteen pixels make a level: row 30 gives 29 / 15 + 1 = 2 and row 31 gives 3. The test at
    // 286 also caps the top, as row 301 would otherwise give 21.
    Level = uint8_t(row <= 15 ? 1 : row >= 286 ? 20 : (row - 1) / 15 + 1);
    if (Config.soundOn && !Playing(14)) Freq(14, 22050);
}

void VialoidGame::RoundsSlider() {
    plat::Surface8& back = screen_.Back();
    const int lang = Config.language;
    DrawText(lib_, lang == 1 ? 272 : lang == 4 ? 245 : 275, 281, back, false, true, std::to_string(RoundsToWin));
    int32_t& row = CursorRow();
    back.Draw(160 + row + S(M2) / 16, 305 + S(M1) / 16, true, Img(CursorImage()));
    RunSlider(5, row);
    RoundsToWin = uint8_t(row <= 60 ? 1 : row <= 120 ? 2 : row <= 180 ? 3 : row <= 240 ? 4 : 5);
    if (Config.soundOn && !Playing(14)) Freq(14, 22050);
}

void VialoidGame::VolumeSlider() {
    plat::Surface8& back = screen_.Back();
    const int lang = Config.language;
    const plat::Surface8& img = Img(CursorImage());
    back.Draw(167 + S(M2) / 64, 275 + S(M1) / 64, true, img);
    back.Draw(465 + S(M1) / 64, 275 + S(M2) / 64, true, img);
    int32_t& row = CursorRow();
    if (Config.soundOn) {
        back.Draw(210 + 2 * row + S(M2) / 32, 380 + S(M1) / 32, true, Img(CursorImage() - 36));
        if (lang == 2) {
            DrawPictureText(lib_, 350, 350, back, false, true, 237);
            DrawText(lib_, 390, 350, back, false, true, std::to_string(row));
        } else {
            const int x = lang == 1 ? 420 : lang == 3 ? 400 : 380;
            DrawText(lib_, x, 350, back, false, true,
                     T(lang, "volume ", "äänenvoimakkuus ", "Lautstärke ", "Volume ") + std::to_string(row));
        }
        if (screen_.KeyHeld(VK_RIGHT) || screen_.KeyHeld(VK_F6)) {
            // Rows 0 to 100 span -5000 to 0 hundredths of a decibel, so row 50 is -25 dB. Sound 0
            // is the sample, heard at the level of the row before this step.
            Vol(0, row * 50 - 5000);
            Play(0);
            row = std::min(row + 1, 100);
            Config.soundOn = 1;
        }
        if (screen_.KeyHeld(VK_LEFT) || screen_.KeyHeld(VK_F5)) {
            Vol(0, row * 50 - 5000);
            Play(0);
            --row;
            // One step below 0 switches the effects off. The enclosing test then skips the slider,
            // so this method cannot switch them on again.
            if (row < 0) {
                row = 0;
                Config.soundOn = 0;
            }
        }
    }
    if (lang == 2) {
        DrawPictureText(lib_, Config.soundOn ? 397 : 404, 290, back, false, true, Config.soundOn ? 238 : 239);
    } else {
        const bool on = Config.soundOn;
        const int x = lang == 3 ? 450 : lang == 1 ? (on ? 402 : 395) : (on ? 397 : 404);
        DrawText(lib_, x, 290, back, false, true,
                 on ? T(lang, "effects are on", "äänet on päällä", "Soundeffekte eingeschaltet", "Sons activés")
                    : T(lang, "effects are off", "äänet on pois", "Soundeffekte ausgeschaltet", "Sons désactivés"));
    }
}

void VialoidGame::DrawPauseCursor() {
    plat::Surface8& back = screen_.Back();
    // The pause box swings its cursors on T1 and T2, which DrawTitle moves by 1 a frame, so the
    // title's swing goes on from wherever the pause left them unless they are set anew.
    T1 += 7;
    if (T1 > 359) T1 -= 360;
    T2 += 7;
    if (T2 > 359) T2 -= 360;
    back.Draw(195, 180, true, SmallBox);
    const int row = CursorRow();
    const plat::Surface8& img = Img(CursorImage());
    back.Draw(217 + S(T1) / 64, 235 + row + S(T2) / 64, true, img);
    back.Draw(403 + S(T2) / 64, 235 + row + S(T1) / 64, true, img);
    int32_t& im = CursorImage();
    uint8_t& dir = CursorDirection();
    if (M1 & 1) im += dir == 0 ? 1 : -1;
    if (im >= 84) dir = 1;
    if (im <= 78) dir = 0;
}

}  // namespace vialoid
