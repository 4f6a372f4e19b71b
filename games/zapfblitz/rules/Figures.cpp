/*
 * Builds four-cell figures from a table of offsets and turns them by coordinate arithmetic. After
 * each turn the cells are shifted back so that the smallest X and Y are 0, the state in which
 * MaxX, MaxY and ClampPosition give a figure's true extent. Colours stay with their cells through
 * a turn.
 */
#include "Figures.h"

#include <algorithm>

#include "Random.h"

namespace zapf {
namespace {
struct Offset {
    int8_t x, y;
};
constexpr Offset kShapes[TFigure::kKinds][4] = {
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
    {{0, 0}, {1, 0}, {2, 0}, {2, 1}},
    {{0, 0}, {0, 1}, {1, 0}, {2, 0}},
    {{0, 0}, {1, 0}, {1, 1}, {2, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{0, 1}, {0, 2}, {1, 0}, {1, 1}},
    {{0, 0}, {0, 1}, {1, 1}, {1, 2}},
};
}  // namespace

TFigure::TFigure(int kind) {
    if (kind < 1 || kind > kKinds) kind = 1;
    Kind_ = static_cast<uint8_t>(kind);
    for (size_t i = 0; i < 4; ++i) {
        Cells[i] = {kShapes[kind - 1][i].x, kShapes[kind - 1][i].y, 0};
    }
}

// Maps (x, y) to (4 - y, x). The flat bar (0,0) to (3,0) becomes (4,0) to (4,3), and Normalize
// then moves it to column 0.
void TFigure::RotateRight() {
    for (auto& c : Cells) {
        const int32_t x = c.X;
        c.X = 4 - c.Y;
        c.Y = x;
    }
    Normalize();
}

void TFigure::RotateLeft() {
    for (auto& c : Cells) {
        const int32_t x = c.X;
        c.X = c.Y;
        c.Y = 4 - x;
    }
    Normalize();
}

void TFigure::Normalize() {
    int32_t minX = Cells[0].X, minY = Cells[0].Y;
    for (const auto& c : Cells) minX = std::min(minX, c.X);
    for (auto& c : Cells) c.X -= minX;
    for (const auto& c : Cells) minY = std::min(minY, c.Y);
    for (auto& c : Cells) c.Y -= minY;
}

uint8_t TFigure::MaxX() const {
    int32_t m = Cells[0].X;
    for (const auto& c : Cells) m = std::max(m, c.X);
    return static_cast<uint8_t>(m);
}

uint8_t TFigure::MaxY() const {
    int32_t m = Cells[0].Y;
    for (const auto& c : Cells) m = std::max(m, c.Y);
    return static_cast<uint8_t>(m);
}

void TFigure::ClampPosition(int32_t& p, int32_t& q) const {
    // A normalized figure has MaxX and MaxY of at most 3, so the upper limit is at least 5 and
    // cannot undo the lower one.
    if (p < 1) p = 1;
    if (q < 1) q = 1;
    if (p > 8 - MaxX()) p = 8 - MaxX();
    if (q > 8 - MaxY()) q = 8 - MaxY();
}

void TFigure::RandomizeColors(TRandom& random) {
    // Below(4) gives 0..3; adding 1 keeps 0 free for "none".
    for (auto& c : Cells) c.Color = static_cast<uint8_t>(random.Below(4) + 1);
}

}  // namespace zapf
