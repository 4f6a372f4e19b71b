/*
 * Keeps the colours on the playing field, with 0 for an empty cell and columns and rows from 1 to
 * kSize. Place puts a figure down if Fits agrees; ExplodeOnce then removes one group and returns
 * its points.
 */
#include "Field.h"

namespace zapf {

void TField::Clear() { Cells.fill(0); }

bool TField::Fits(int32_t p, int32_t q, const TFigure& figure) const {
    figure.ClampPosition(p, q);
    for (int i = 1; i <= 4; ++i) {
        const auto c = figure.GetCell(i);
        if (Cell(p + c.X, q + c.Y) != 0) return false;
    }
    return true;
}

bool TField::Place(int32_t p, int32_t q, const TFigure& figure) {
    if (!Fits(p, q, figure)) return false;
    // Fits clamped only its own copies of p and q.
    figure.ClampPosition(p, q);
    for (int i = 1; i <= 4; ++i) {
        const auto c = figure.GetCell(i);
        SetCell(p + c.X, q + c.Y, c.Color);
    }
    return true;
}

int32_t TField::CountGroup(int column, int row, uint8_t c) {
    if (Cell(column, row) != c) return 0;
    // The mark stops a walk from re-entering its own cells and is undone on the way back, so other
    // walks may use the cell: a 2 x 2 square gives 1 + 2 + 2 + 2 = 7.
    SetCell(column, row, static_cast<uint8_t>(255 - c));
    int32_t n = 1;
    if (column > 1) n += CountGroup(column - 1, row, c);
    if (column < kSize) n += CountGroup(column + 1, row, c);
    if (row > 1) n += CountGroup(column, row - 1, c);
    if (row < kSize) n += CountGroup(column, row + 1, c);
    SetCell(column, row, c);
    return n;
}

// c must not be 0, or cleared cells would match again and the recursion would not end.
void TField::ClearGroup(int column, int row, uint8_t c) {
    if (Cell(column, row) != c) return;
    SetCell(column, row, 0);
    if (column > 1) ClearGroup(column - 1, row, c);
    if (column < kSize) ClearGroup(column + 1, row, c);
    if (row > 1) ClearGroup(column, row - 1, c);
    if (row < kSize) ClearGroup(column, row + 1, c);
}

int32_t TField::ExplodeOnce() {
    for (int column = 1; column <= kSize; ++column) {
        for (int row = 1; row <= kSize; ++row) {
            const uint8_t c = Cell(column, row);
            if (c == 0) continue;
            const int32_t n = CountGroup(column, row, c);
            if (n >= 4) {
                ClearGroup(column, row, c);
                return n;
            }
        }
    }
    return 0;
}

}  // namespace zapf
