/*
 * Carries one game from aiming through placing to undoing. A successful TryPlace saves field and
 * score, AdvanceFigures then saves the placed figure, and UndoPlacement needs both. ExplodeStep is
 * meant to be repeated until it returns 0.
 */
#include "Game.h"

namespace zapf {

TFigure TGame::RandomFigure() {
    TFigure f(Random.Below(TFigure::kKinds) + 1);
    f.RandomizeColors(Random);
    return f;
}

void TGame::NewGame(uint32_t seed) {
    Score = 0;
    // Seeding comes before both draws; the current figure is drawn first, then the next one, so a
    // seed fixes both.
    Random.Seed(seed);
    Figure = RandomFigure();
    PlayField.Clear();
    NextFigure = RandomFigure();
    UndoFigure.reset();
    UndoEnabled = false;
    Playing = true;
}

int32_t TGame::ColumnAt(int32_t x, int32_t w) const {
    if (x < 0 || x > w || w <= 0) return -1;
    // With x = 100, w = 320 and MaxX 3 this is 2 - 1 + 1 = 2. At x = w the quotient is 8, which
    // MoveAim's clamp brings back onto the field.
    return (x * 8) / w - (Figure.MaxX() / 2) + 1;
}

int32_t TGame::RowAt(int32_t y, int32_t h) const {
    if (y < 0 || y > h || h <= 0) return -1;
    return (y * 8) / h - (Figure.MaxY() / 2) + 1;
}

bool TGame::MoveAim(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t column = ColumnAt(x, w);
    int32_t row = RowAt(y, h);
    Figure.ClampPosition(column, row);
    if (column == AimX && row == AimY) return false;
    AimX = column;
    AimY = row;
    return true;
}

void TGame::RotateRight() {
    Figure.RotateRight();
    Figure.ClampPosition(AimX, AimY);
}

void TGame::RotateLeft() {
    Figure.RotateLeft();
    Figure.ClampPosition(AimX, AimY);
}

bool TGame::TryPlace(int32_t column, int32_t row) {
    TField before;
    before.CopyFrom(PlayField);
    if (!PlayField.Place(column, row, Figure)) return false;
    // Copied only after Place succeeds, so a refused placement leaves the earlier undo state
    // intact.
    UndoField.CopyFrom(before);
    UndoScore = Score;
    UndoEnabled = true;
    return true;
}

void TGame::AdvanceFigures() {
    UndoFigure = Figure;
    Figure = NextFigure;
    NextFigure = RandomFigure();
}

int32_t TGame::ExplodeStep() {
    const int32_t n = PlayField.ExplodeOnce();
    if (n > 0) Score += n;
    return n;
}

bool TGame::CanPlaceAnywhere() {
    bool found = false;
    for (int column = 1; column <= 8; ++column) {
        for (int row = 1; row <= 8; ++row) {
            for (int turn = 0; turn < 4; ++turn) {
                // No early return here: the figure needs all four turns to get back to its
                // starting orientation.
                if (PlayField.Fits(column, row, Figure)) found = true;
                Figure.RotateRight();
            }
        }
    }
    return found;
}

void TGame::UndoPlacement() {
    if (!UndoEnabled || !UndoFigure) return;
    PlayField.CopyFrom(UndoField);
    // The figure drawn last is dropped, and the random source is not wound back, so the next draw
    // continues its sequence.
    NextFigure = Figure;
    Figure = *UndoFigure;
    UndoFigure.reset();
    UndoEnabled = false;
    Score = UndoScore;
}

void TGame::Finish() {
    Playing = false;
    UndoEnabled = false;
}

}  // namespace zapf
