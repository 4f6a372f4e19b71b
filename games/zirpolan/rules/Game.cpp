/*
 * Runs a falling-block game on a field of 10 columns and 20 rows, driven by key handlers and four
 * timers. NeuerStein puts a piece above the field, FallTimer_Timer moves it until the floor or
 * Pruefen stops it, Warten starts a short delay, and Setzen writes it into the field. ReihePruefen
 * then takes out full rows, and the next piece comes at once or, after a row flash, through
 * FinishRows. The piece position is in pixels while Occupancy and CellColour count cells from 1,
 * so the tests convert first. Form_Load must run before a game starts, because Init composes the
 * piece images.
 */
#include "Game.h"

#include <algorithm>
#include <vector>

#include "Shapes.h"

namespace zirp {
namespace {

// Rounds down for negative a too, which a piece above the field needs: with b = 20, a = -1 gives
// -1, where plain division gives 0 and would put the piece one row too low. b must be positive.
int FloorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

struct TurnCells {
    std::vector<Cell> cells;
    // Extra cells, tested when the new image is wide and the piece lies between two rows. Both
    // lists hold (column, row) offsets from the base cell.
    std::vector<Cell> straddle;
};

// The cells each turn must find free, from (c, r) for turns into a wide image
// and from (c, t) for turns into a tall image.
const TurnCells& TurnTable(int i) {
    // Indexed by the image being turned, with four images to a shape. Images 20 to 23 have empty
    // lists, so for them the cell test in DrehPruefer decides alone.
    static const std::array<TurnCells, 28> table = {{
        {{{1, 2}, {1, 3}}, {}},
        {{{2, 0}, {2, 1}}, {{2, 2}}},
        {{{0, 1}, {0, 3}, {1, 3}}, {}},
        {{{0, 1}, {2, 0}}, {{0, 2}, {2, 1}}},
        {{{0, 2}, {0, 3}, {0, 4}}, {}},
        {{{1, 0}, {2, 0}, {3, 0}}, {{3, 1}}},
        {{{0, 2}, {0, 3}, {0, 4}}, {}},
        {{{1, 0}, {2, 0}, {3, 0}}, {{3, 1}}},
        {{{0, 2}, {1, 3}}, {}},
        {{{1, 0}, {2, 1}}, {{2, 2}}},
        {{{0, 1}, {0, 3}}, {}},
        {{{1, 1}, {2, 0}}, {{2, 1}}},
        {{{0, 1}, {1, 3}}, {}},
        {{{1, 1}, {2, 0}}, {{1, 2}, {2, 1}}},
        {{{0, 1}, {1, 3}}, {}},
        {{{1, 1}, {2, 0}}, {{1, 2}, {2, 1}}},
        {{{0, 2}, {0, 3}}, {}},
        {{{1, 0}, {2, 1}}, {{2, 2}}},
        {{{0, 2}, {0, 3}}, {}},
        {{{1, 0}, {2, 1}}, {{2, 2}}},
        {{}, {}},
        {{}, {}},
        {{}, {}},
        {{}, {}},
        {{{0, 3}, {1, 2}, {1, 3}}, {}},
        {{{0, 0}, {2, 1}}, {{2, 2}}},
        {{{0, 3}, {1, 1}}, {}},
        {{{2, 0}, {2, 1}}, {{2, 2}}},
    }};
    return table[i];
}

}  // namespace

Game::Game(Surfaces& surfaces, GameHost& host, HighscoreStore store)
    : s_(surfaces), host_(host), store_(std::move(store)) {}

// Reads outside the array give 0, so walls and floor look free here. Callers must test the field's
// edges themselves.
int16_t Game::Occ(int c, int r) const {
    if (c < 0 || c > 10 || r < 0 || r > 20) return 0;
    return Occupancy[c][r];
}

// Also restarts a timer that is already running, since the due time is counted afresh from now.
void Game::Enable(GameTimer& t) {
    t.Enabled = true;
    t.Due = host_.NowMs() + t.Interval;
}

void Game::Sound(const char* name) {
    if (Module1::SoundOn == -1 && host_.WaveDeviceExists()) host_.PlaySound(name);
}

// The order of the two blits matters: MERGEPAINT ORs in the inverted mask, which turns the field
// white where the mask is black, and SRCAND then leaves the picture's own colours there. Without
// the first step the picture would mix with what lies beneath.
void Game::DrawPieceAt(int x, int y) {
    const int w = ImageWidthPx(CurrentImage), h = ImageHeightPx(CurrentImage);
    s_.BitBlt(pic::TBox, x, y, w, h, pic::NB(CurrentImage), 0, 0, MERGEPAINT);
    s_.BitBlt(pic::TBox, x, y, w, h, pic::N(CurrentImage), 0, 0, SRCAND);
}

// Picks the earliest due timer again after each handler, because a handler may start or stop the
// others. On equal due times the one listed first wins, so a fall goes before a lock. The pass
// limit ends the loop even if the clock runs ahead of the handlers.
void Game::RunDueTimers() {
    GameTimer* order[4] = {&FallTimer, &WartenTimer, &ReiheTimer, &GameOverTimer};
    for (int guard = 0; guard < 10000; ++guard) {
        const int64_t now = host_.NowMs();
        int best = -1;
        for (int i = 0; i < 4; ++i)
            if (order[i]->Enabled && order[i]->Due <= now && (best < 0 || order[i]->Due < order[best]->Due)) best = i;
        if (best < 0) return;
        GameTimer& t = *order[best];
        // The next tick is due one interval on; missed ticks are not queued.
        t.Due += t.Interval;
        // With an interval of 50 and a tick due at 100, a call at 120 sets the next to 150, but a
        // call at 180 finds 150 already past and sets 230. This is done before the handler runs,
        // so that a handler's own Enable or Disable has the last word.
        if (t.Due <= now) t.Due = now + t.Interval;
        switch (best) {
        case 0: FallTimer_Timer(); break;
        case 1: WartenTimer_Timer(); break;
        case 2: ReiheTimer_Timer(); break;
        case 3: GameOverTimer_Timer(); break;
        }
    }
}

// ---- load and new game ----

void Game::Form_Load() {
    Module1::SoundOn = -1;
    Paused = 0;
    // Value 10 takes the picture cell after the digits 0 to 9, so the displays show no number
    // until a game starts.
    for (int p = 1; p <= 6; ++p) DigAnz(pic::PunkteDigAnz, p, 10);
    for (int p = 1; p <= 2; ++p) DigAnz(pic::LevelDigAnz, p, 10);
    for (int p = 1; p <= 4; ++p) DigAnz(pic::ReihenDigAnz, p, 10);
    GameEnded = true;
    Init();
}

// Besides the background and the frame, this builds the 28 piece images and their masks cell by
// cell. Image i takes pattern i / 4, so images 12 to 15 share pattern 3, the same number from
// which Setzen derives the stored colour.
void Game::Init() {
    s_.BitBlt(pic::TBox, 0, 0, kFieldW, kFieldH, pic::TBoxSich, 0, 0, SRCCOPY);
    s_.Refresh(pic::TBox);
    for (int i = 0; i < 28; ++i)
        for (const Cell& c : ShapeOf(i).cells) Pattern(i / 4, i, 20 * c.dx, 20 * c.dy);
    for (int y = 0; y <= 400; y += 20) {
        s_.BitBlt(pic::TBoxRahmen(0), 0, y, 20, 20, pic::RahmenMuster, 0, 0, SRCCOPY);
        s_.BitBlt(pic::TBoxRahmen(2), 0, y, 20, 20, pic::RahmenMuster, 0, 0, SRCCOPY);
    }
    for (int x = 0; x <= 240; x += 20) s_.BitBlt(pic::TBoxRahmen(1), x, 0, 20, 20, pic::RahmenMuster, 0, 0, SRCCOPY);
    for (int i = 0; i < 3; ++i) s_.Refresh(pic::TBoxRahmen(i));
}

void Game::Pattern(int M, int Wo, int Xp, int Yp) {
    s_.BitBlt(pic::N(Wo), Xp, Yp, 20, 20, pic::Muster(M), 0, 0, SRCCOPY);
    s_.BitBlt(pic::NB(Wo), Xp, Yp, 20, 20, pic::Schwarz, 0, 0, SRCCOPY);
}

// Places count from 1 at the left, 16 pixels apart, and digits are 14 pixels wide in the source:
// digit 7 at place 3 is copied from x = 98 to x = 32.
void Game::DigAnz(int Wohin, int Stelle, int Zahl) {
    s_.BitBlt(Wohin, (Stelle - 1) * 16, 0, 14, 20, pic::Digital, Zahl * 14, 0, SRCCOPY);
}

// Can be called in the middle of a game, so it first stops whatever the old one left running and
// then rebuilds the state. GameEnded is cleared last, once a piece is in place for the keys to act
// on.
void Game::picButtonNeuesSpiel_Click() {
    Sound("\\CLICK.WAV");
    if (GameOverTimer.Enabled) Disable(GameOverTimer);
    // A lock delay or row flash of the game being replaced ends here.
    Disable(WartenTimer);
    LockPending = false;
    Disable(ReiheTimer);
    flashPending_ = false;
    FlashDone = 0;
    HardDrop = false;
    held_ = {};
    Paused = 0;
    s_.BitBlt(pic::TBox, 0, 0, kFieldW, kFieldH, pic::TBoxSich, 0, 0, SRCCOPY);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 20; ++r) Occupancy[c][r] = CellColour[c][r] = 0;
    RowsCleared = 0;
    ReihenAnzeige();
    Level = 0;
    // NextLevel raises this to 3 and the level to 1. That must come before Punkte(0): at level 0 a
    // score of 0 would already meet the limit of 0 * 500 and raise the level a second time.
    FallStep = 2;
    NextLevel();
    Score = 0;
    Punkte(0);
    s_.Refresh(pic::TBox);
    host_.FocusField();
    host_.Randomize();
    // Each shape starts with the first of its four images: a random value of 0.5 gives int(3.5) =
    // 3 and so image 12. NeuerStein makes this the current piece and draws another for the
    // preview.
    NextImage = 4 * std::clamp(int(host_.Rnd() * 7), 0, 6);
    NeuerStein();
    GameEnded = false;
}

// ---- keys ----

void Game::Form_KeyDown(int keyCode) {
    if (keyCode == VK_V) {
        VorschauVisible = !VorschauVisible;
        host_.SetPreviewVisible(VorschauVisible);
        return;
    }
    if (keyCode == VK_S) {
        Module1::ToggleSound();
        return;
    }
    if (keyCode == VK_P) {
        if (!GameEnded) Pause();
        return;
    }
    // Preview, sound and pause are handled above this test, so the first two work at any time.
    // Moving and turning need a running game with no row flash.
    if (GameEnded || FlashRunning() || Paused == -1) return;
    if (keyCode == VK_RIGHT || keyCode == VK_LEFT) {
        const bool right = keyCode == VK_RIGHT;
        // LinksBelegt and RechtsBelegt see the cells beyond the field as free, so the wall has to
        // be tested here.
        const bool atWall = right ? PieceX == kFieldW - ImageWidthPx(CurrentImage) : PieceX == 0;
        if (atWall || (right ? RechtsBelegt() : LinksBelegt())) return;
        PieceX += right ? kCell : -kCell;
        // A sideways move during the lock delay cancels the lock and lets the piece fall again, as
        // it may now hang over a gap. The next fall tick redraws it, and a new delay starts if it
        // is still supported.
        if (LockPending) {
            Enable(FallTimer);
            Disable(WartenTimer);
            LockPending = false;
        }
        return;
    }
    // From here on the keys have no effect during the lock delay; only a sideways move can still
    // change a resting piece.
    if (LockPending) return;
    if (keyCode == VK_UP) {
        Sound("\\TURN.WAV");
        if (DrehPruefer()) CurrentImage = NextRotation(CurrentImage);
    } else if (keyCode == VK_SPACE) {
        FallStein();
    } else if (keyCode == VK_DOWN) {
        // Key repeat sends this key again while it is held. Without the test the second press
        // would save 19 as the normal step, and the piece would stay fast after release.
        if (FallStep != 19) {
            SavedFallStep = FallStep;
            FallStep = 19;
        }
    }
}

// The normal step is Level + 2, from 3 at level 1 to 12 at level 10, so a step of 19 can only mean
// a fast drop. The same sum serves as the fallback here.
void Game::Form_KeyUp(int keyCode) {
    // Only a fast drop in force is ended; otherwise the step stays as it is.
    if (keyCode == VK_DOWN && FallStep == 19) FallStep = SavedFallStep > 0 ? SavedFallStep : Level + 2;
}

// ---- timers ----

void Game::FallTimer_Timer() {
    const int w = ImageWidthPx(CurrentImage), h = ImageHeightPx(CurrentImage);
    // A new piece has not been drawn yet, so there is no saved background to put back.
    if (FreshPiece)
        FreshPiece = false;
    else
        s_.BitBlt(pic::TBox, SavedX, SavedY, SavedWidth / kTwipsPerPixel, SavedHeight / kTwipsPerPixel, pic::SichBox,
                  0, 0, SRCCOPY);
    SavedX = PieceX;
    SavedY = PieceY;
    // The size is kept along with the place because a turn between two ticks changes CurrentImage
    // while the old picture is still on the field.
    SavedWidth = w * kTwipsPerPixel;
    SavedHeight = h * kTwipsPerPixel;
    s_.BitBlt(pic::SichBox, 0, 0, w, h, pic::TBox, PieceX, PieceY, SRCCOPY);
    DrawPieceAt(PieceX, PieceY);
    s_.Refresh(pic::TBox);
    PieceY += FallStep;
    const int limit = kFieldH - h;
    // Past the floor, the piece is erased from where it was just drawn and set exactly on the
    // bottom row. Pruefen does the same for a piece that lands on others.
    if (PieceY > limit) {
        Disable(FallTimer);
        s_.BitBlt(pic::TBox, SavedX, SavedY, w, h, pic::SichBox, 0, 0, SRCCOPY);
        PieceY = limit;
        s_.BitBlt(pic::SichBox, 0, 0, w, h, pic::TBox, PieceX, PieceY, SRCCOPY);
        SavedX = PieceX;
        SavedY = PieceY;
        DrawPieceAt(PieceX, PieceY);
        s_.Refresh(pic::TBox);
        Warten();
    } else if (Pruefen()) {
        Disable(FallTimer);
        Warten();
    }
}

void Game::WartenTimer_Timer() {
    LockPending = false;
    // Stopped before the lock, so a tick during the row flash cannot lock twice.
    Disable(WartenTimer);
    Setzen();
}

void Game::ReiheTimer_Timer() {
    FlashDone = 1;
    Disable(ReiheTimer);
    if (flashPending_) FinishRows();
}

// Slides two pictures towards each other, 7 pixels a tick: SlideStep runs from -33 to 156, taking
// the upper one down to y = 156 and the lower one up from 400 to 211. At 163 the timer stops and
// the pictures stay.
void Game::GameOverTimer_Timer() {
    if (SlideStep >= 161) {
        Disable(GameOverTimer);
        SlideStep = 0;
        return;
    }
    // On the first tick, with SlideStep at -33, there is no saved background yet. Later ticks
    // restore the previous place, 7 pixels back; the test on y2 does the same for the lower
    // picture.
    if (SlideStep > -33) s_.BitBlt(pic::TBox, 27, SlideStep - 7, 146, 39, pic::GameOverSich1, 0, 0, SRCCOPY);
    s_.BitBlt(pic::GameOverSich1, 0, 0, 146, 39, pic::TBox, 27, SlideStep, SRCCOPY);
    s_.BitBlt(pic::TBox, 27, SlideStep, 146, 39, pic::GameOverBl1, 0, 0, MERGEPAINT);
    s_.BitBlt(pic::TBox, 27, SlideStep, 146, 39, pic::GameOverPic1, 0, 0, SRCAND);
    const int y2 = 367 - SlideStep;
    if (y2 < 400) s_.BitBlt(pic::TBox, 29, y2 + 7, 142, 39, pic::GameOverSich2, 0, 0, SRCCOPY);
    s_.BitBlt(pic::GameOverSich2, 0, 0, 142, 39, pic::TBox, 29, y2, SRCCOPY);
    s_.BitBlt(pic::TBox, 29, y2, 142, 39, pic::GameOverBl2, 0, 0, MERGEPAINT);
    s_.BitBlt(pic::TBox, 29, y2, 142, 39, pic::GameOverPic2, 0, 0, SRCAND);
    s_.Refresh(pic::TBox);
    SlideStep = int16_t(SlideStep + 7);
}

// ---- tests ----

bool Game::DrehPruefer() const {
    const int i = CurrentImage;
    const int ni = NextRotation(i);
    const Shape& next = ShapeOf(ni);
    const int c0 = PieceX / kCell, c = c0 + 1;
    const int t = FloorDiv(PieceY, kCell) + 1;
    // This division rounds towards zero while t rounds down, so the two differ only above the
    // field: with 20-pixel cells, PieceY = -10 gives r = 1 and t = 0.
    int r = PieceY / kCell + 1;
    if (r < 0) r = 0;
    const bool s = PieceY % kCell != 0;
    // Occ reports columns past the right wall as free, so the width is tested first. A three-cell
    // image may start at zero-based column 7 at most.
    if (c0 + next.w > 10) return false;
    bool ok = true;
    const TurnCells& list = TurnTable(i);
    const bool wide = ni % 2 == 0;
    const int base = wide ? r : t;
    for (const Cell& cell : list.cells)
        if (Occ(c + cell.dx, base + cell.dy) == -1) ok = false;
    if (wide && s)
        for (const Cell& cell : list.straddle)
            if (Occ(c + cell.dx, r + cell.dy) == -1) ok = false;
    if (t + next.h > 20) ok = false;
    // Every cell the new image would cover must be free as well.
    for (const Cell& cell : next.cells) {
        if (Occ(c + cell.dx, t + cell.dy) == -1) ok = false;
        // Between two rows an image cell reaches into the row below as well, so both must be free.
        if (s && Occ(c + cell.dx, t + cell.dy + 1) == -1) ok = false;
    }
    return ok;
}

// For each image row, looks at the cell just left of its leftmost block. The left wall is not seen
// here, because column 0 counts as free.
bool Game::LinksBelegt() const {
    const Shape& sh = ShapeOf(CurrentImage);
    const int c = PieceX / kCell + 1;
    int r = PieceY / kCell + 1;
    if (r < 0) r = 0;
    bool blocked = false;
    for (int j = 0; j < sh.h; ++j)
        if (Occ(c + ProfileL(CurrentImage, j) - 1, r + j) == -1) blocked = true;
    // Between rows, a field row is touched by two neighbouring image rows, so the one reaching
    // further left decides. The lowest field row is touched by the last image row alone.
    // RechtsBelegt mirrors this with the larger right edge.
    if (PieceY % kCell != 0)
        for (int j = 1; j <= sh.h; ++j) {
            const int m = j < sh.h ? std::min(ProfileL(CurrentImage, j - 1), ProfileL(CurrentImage, j))
                                   : ProfileL(CurrentImage, sh.h - 1);
            if (Occ(c + m - 1, r + j) == -1) blocked = true;
        }
    return blocked;
}

bool Game::RechtsBelegt() const {
    const Shape& sh = ShapeOf(CurrentImage);
    const int c = PieceX / kCell + 1;
    int r = PieceY / kCell + 1;
    if (r < 0) r = 0;
    bool blocked = false;
    for (int j = 0; j < sh.h; ++j)
        if (Occ(c + ProfileR(CurrentImage, j) + 1, r + j) == -1) blocked = true;
    if (PieceY % kCell != 0)
        for (int j = 1; j <= sh.h; ++j) {
            const int m = j < sh.h ? std::max(ProfileR(CurrentImage, j - 1), ProfileR(CurrentImage, j))
                                   : ProfileR(CurrentImage, sh.h - 1);
            if (Occ(c + m + 1, r + j) == -1) blocked = true;
        }
    return blocked;
}

// Looks below the lowest block of each column and, if something is there, snaps the piece up to
// whole cells and returns true. With 20-pixel cells, PieceY = 95 tests from row 5 and snaps to 80.
// Steps must stay shorter than a cell, or an occupied row could be jumped over.
bool Game::Pruefen() {
    const Shape& sh = ShapeOf(CurrentImage);
    const int c = PieceX / kCell + 1;
    const int t = FloorDiv(PieceY, kCell) + 1;
    // The row below the image is outside the field here. The floor is left to the callers, which
    // compare PieceY with their own limit.
    if (t + sh.h > 20) return false;
    bool blocked = false;
    for (int i = 0; i < sh.w; ++i)
        if (Occ(c + i, t + ProfileD(CurrentImage, i) + 1) == -1) blocked = true;
    if (!blocked) return false;
    PieceX = FloorDiv(PieceX, kCell) * kCell;
    PieceY = FloorDiv(PieceY, kCell) * kCell;
    // During a hard drop FallStein draws the piece once at the end, so this redraw is left out.
    if (!HardDrop) {
        s_.BitBlt(pic::TBox, SavedX, SavedY, SavedWidth / kTwipsPerPixel, SavedHeight / kTwipsPerPixel, pic::SichBox,
                  0, 0, SRCCOPY);
        s_.BitBlt(pic::SichBox, 0, 0, ImageWidthPx(CurrentImage), ImageHeightPx(CurrentImage), pic::TBox, PieceX,
                  PieceY, SRCCOPY);
        SavedX = PieceX;
        SavedY = PieceY;
        DrawPieceAt(PieceX, PieceY);
        s_.Refresh(pic::TBox);
    }
    return true;
}

// ---- locking, rows, scoring ----

void Game::Warten() {
    LockPending = true;
    Enable(WartenTimer);
}

// Writes the piece into the field or ends the game. The guard makes a second call return while a
// lock is in progress or rows are flashing, so one piece is not set twice.
void Game::Setzen() {
    if (locking_ || flashPending_) return;
    locking_ = true;
    const int col = PieceX / kCell + 1;
    const int row = FloorDiv(PieceY, kCell) + 1;
    // A piece that comes to rest with its top edge at or above the top of the field ends the game.
    // Past this test the row is at least 1, which keeps the writes below off the margin row.
    if (PieceY <= 0) {
        GameOver();
        locking_ = false;
        return;
    }
    const Shape& sh = ShapeOf(CurrentImage);
    for (const Cell& cell : sh.cells) Occupancy[col + cell.dx][row + cell.dy] = -1;
    // Stored as pattern number plus 1, because 0 means empty: image 13 is stored as 4, and
    // FinishRows takes the 1 off again.
    for (const Cell& cell : sh.cells) CellColour[col + cell.dx][row + cell.dy] = int16_t(CurrentImage / 4 + 1);
    const bool flashing = ReihePruefen();
    locking_ = false;
    if (!flashing) NeuerStein();
}

// Removes full rows from the arrays at once, while the screen shows them flashing until FinishRows
// redraws the field. Going from top to bottom is what makes this work: a removal moves only rows
// above r, so lower rows keep their numbers. With rows 18 and 20 full, row 20 is still found and
// flashed at y = 380.
bool Game::ReihePruefen() {
    int count = 0;
    for (int r = 1; r <= 20; ++r) {
        int k = 0;
        for (int c = 1; c <= 10; ++c)
            if (Occupancy[c][r] == -1) ++k;
        if (k != 10) continue;
        ++count;
        for (int rr = r; rr >= 2; --rr)
            for (int c = 1; c <= 10; ++c) {
                Occupancy[c][rr] = Occupancy[c][rr - 1];
                CellColour[c][rr] = CellColour[c][rr - 1];
            }
        for (int c = 1; c <= 10; ++c) {
            Occupancy[c][1] = 0;
            CellColour[c][1] = 0;
            s_.BitBlt(pic::TBox, (c - 1) * 20, (r - 1) * 20, 20, 20, pic::Reihe, 0, 0, SRCCOPY);
        }
    }
    if (count == 0) {
        Sound("\\down.wav");
        return false;
    }
    const std::string name = "\\ROW" + std::to_string(count) + ".WAV";
    Sound(name.c_str());
    RowsCleared += count;
    ReihenAnzeige();
    Punkte(count);
    s_.Refresh(pic::TBox);
    flashPending_ = true;
    FlashDone = 0;
    Enable(ReiheTimer);
    return true;
}

void Game::FinishRows() {
    flashPending_ = false;
    FlashDone = 0;
    s_.BitBlt(pic::TBox, 0, 0, kFieldW, kFieldH, pic::TBoxSich, 0, 0, SRCCOPY);
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 10; ++c)
            if (CellColour[c][r] != 0)
                s_.BitBlt(pic::TBox, (c - 1) * 20, (r - 1) * 20, 20, 20, pic::Muster(CellColour[c][r] - 1), 0, 0,
                          SRCCOPY);
    s_.Refresh(pic::TBox);
    NeuerStein();
}

// Adds the points for n rows and redraws the display with leading zeros: 380 fills places 4 to 6
// after three zeros. Called with 0 it only redraws. A call raises the level by one at most, at 500
// points for level 1 and 1000 for level 2, up to level 10.
void Game::Punkte(int n) {
    if (n == 1) Score += 20;
    if (n == 2) Score += 60;
    if (n == 3) Score += 120;
    if (n == 4) Score += 200;
    if (Score > kMaxScore) Score = kMaxScore;
    const std::string s = std::to_string(Score);
    const int len = int(s.size());
    for (int p = 1; p <= 6 - len; ++p) DigAnz(pic::PunkteDigAnz, p, 0);
    for (int i = 0; i < len; ++i) DigAnz(pic::PunkteDigAnz, 6 - len + 1 + i, s[i] - '0');
    s_.Refresh(pic::PunkteDigAnz);
    if (Score >= Level * 500L && Level != 10) NextLevel();
}

void Game::NextLevel() {
    ++Level;
    // During a fast drop the saved step is raised instead, so the higher speed applies when the
    // key is released and 19 keeps its meaning.
    if (FallStep == 19)
        ++SavedFallStep;
    else
        ++FallStep;
    const std::string s = std::to_string(Level);
    if (Level < 10) {
        DigAnz(pic::LevelDigAnz, 1, 0);
        DigAnz(pic::LevelDigAnz, 2, Level);
    } else {
        DigAnz(pic::LevelDigAnz, 1, s.front() - '0');
        DigAnz(pic::LevelDigAnz, 2, s.back() - '0');
    }
    s_.Refresh(pic::LevelDigAnz);
}

void Game::ReihenAnzeige() {
    const std::string s = std::to_string(RowsCleared);
    const int len = int(s.size());
    for (int p = 1; p <= 4 - len; ++p) DigAnz(pic::ReihenDigAnz, p, 0);
    for (int i = 0; i < len; ++i) DigAnz(pic::ReihenDigAnz, 4 - len + 1 + i, s[i] - '0');
    s_.Refresh(pic::ReihenDigAnz);
}

// ---- spawning and hard drop ----

void Game::NeuerStein() {
    CurrentImage = NextImage;
    FreshPiece = true;
    ++PiecesSpawned;
    // Starts just above the visible field, with its left edge in column 5, and slides in.
    PieceY = -ImageHeightPx(CurrentImage);
    PieceX = 4 * kCell;
    Enable(FallTimer);
    host_.Randomize();
    NextImage = 4 * std::clamp(int(host_.Rnd() * 7), 0, 6);
    s_.ClearPicture(pic::Vorschau);
    const int w = ImageWidthPx(NextImage), h = ImageHeightPx(NextImage);
    const int x = (80 - w) / 2, y = (40 - h) / 2;
    s_.BitBlt(pic::Vorschau, x, y, w, h, pic::NB(NextImage), 0, 0, MERGEPAINT);
    s_.BitBlt(pic::Vorschau, x, y, w, h, pic::N(NextImage), 0, 0, SRCAND);
    s_.Refresh(pic::Vorschau);
}

// Drops the piece in one go and locks it without the delay. Steps of 19 stay under a cell, so
// Pruefen sees each row on the way.
void Game::FallStein() {
    Disable(FallTimer);
    HardDrop = true;
    const int limit = kFieldH - ImageHeightPx(CurrentImage);
    bool blocked = false;
    do {
        PieceY += 19;
        blocked = Pruefen();
    } while (!(PieceY >= limit || blocked));
    // Takes off the overshoot at the floor: with 20-pixel cells and a limit of 360, PieceY ends
    // between 360 and 379 and becomes 360. A blocked piece is already on whole cells.
    PieceY = (PieceY / kCell) * kCell;
    // If the key comes before the first fall tick, nothing has been drawn and the saved area
    // belongs to the previous piece.
    if (!FreshPiece)
        s_.BitBlt(pic::TBox, SavedX, SavedY, SavedWidth / kTwipsPerPixel, SavedHeight / kTwipsPerPixel, pic::SichBox,
                  0, 0, SRCCOPY);
    DrawPieceAt(PieceX, PieceY);
    s_.Refresh(pic::TBox);
    HardDrop = false;
    Setzen();
}

// ---- pause, dialogs, game over ----

void Game::Freeze() {
    const int64_t now = host_.NowMs();
    if (WartenTimer.Enabled) {
        held_.warten = true;
        held_.wartenLeft = std::max<int64_t>(0, WartenTimer.Due - now);
        Disable(WartenTimer);
    }
    if (ReiheTimer.Enabled) {
        held_.reihe = true;
        held_.reiheLeft = std::max<int64_t>(0, ReiheTimer.Due - now);
        Disable(ReiheTimer);
    }
}

// The result tells the caller whether a delay was resumed. If so, the fall timer must stay off,
// since the piece is resting or already set.
bool Game::Thaw() {
    const bool any = held_.warten || held_.reihe;
    const int64_t now = host_.NowMs();
    if (held_.warten) {
        WartenTimer.Enabled = true;
        WartenTimer.Due = now + held_.wartenLeft;
    }
    if (held_.reihe) {
        ReiheTimer.Enabled = true;
        ReiheTimer.Due = now + held_.reiheLeft;
    }
    held_ = {};
    return any;
}

void Game::Pause() {
    const int x = (kFieldW - 190) / 2, y = (kFieldH - 48) / 2;
    if (Paused == 0) {
        if (FallTimer.Enabled) Disable(FallTimer);
        Freeze();
        // The area under the pause picture is saved first, so that resuming can put the field back
        // without redrawing it.
        s_.BitBlt(pic::PauseSich, 0, 0, 190, 48, pic::TBox, x, y, SRCCOPY);
        s_.BitBlt(pic::TBox, x, y, 190, 48, pic::PausePicBl, 0, 0, MERGEPAINT);
        s_.BitBlt(pic::TBox, x, y, 190, 48, pic::PausePic, 0, 0, SRCAND);
        Paused = -1;
    } else {
        s_.BitBlt(pic::TBox, x, y, 190, 48, pic::PauseSich, 0, 0, SRCCOPY);
        Paused = 0;
        // A held lock delay or row flash goes on; otherwise the piece falls.
        if (!Thaw() && !FallTimer.Enabled) Enable(FallTimer);
    }
    s_.Refresh(pic::TBox);
}

// Sets Interrupted only if it really stopped something. A game that was already paused therefore
// stays paused when HSZurueck runs after the dialog.
void Game::StopForDialog() {
    if (FallTimer.Enabled) {
        Disable(FallTimer);
        Interrupted = true;
    } else if (Paused == 0 && !GameEnded && (WartenTimer.Enabled || ReiheTimer.Enabled)) {
        Freeze();
        Interrupted = true;
    }
}

void Game::PrepareHighscoreButton() {
    std::string error;
    // The error text stays empty when an earlier failure has already been met, so the message is
    // not repeated.
    if (!store_.CreateDefaultIfMissing(&error) && !error.empty()) host_.ReportScoreFileError(error);
}

void Game::HSZurueck() {
    if (Interrupted && Paused == 0) {
        if (!Thaw()) Enable(FallTimer);
        Interrupted = false;
    }
}

void Game::GameOver() {
    GameEnded = true;
    Disable(FallTimer);
    SlideStep = -33;
    Enable(GameOverTimer);
    HighscoreEintrag();
}

// If no table can be read, the empty one has scores of 0, so a score above 0 takes rank 1. A score
// of 0 never gets a rank.
void Game::HighscoreEintrag() {
    std::string error;
    store_.CreateDefaultIfMissing(&error);
    HighscoreTable table;
    if (auto read = store_.Read()) table = *read;
    const int rank = RankFor(Score, table);
    if (rank != 0) {
        // saving the entry tells the same file and cause
        host_.OpenNameEntry(rank, Score);
        Sound("\\ENTRY.WAV");
    } else {
        Sound("\\GAMEOVER.WAV");
        if (!error.empty()) host_.ReportScoreFileError(error);
    }
}

}  // namespace zirp
