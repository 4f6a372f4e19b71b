#pragma once
// The 28 piece images (4 x type + rotation): cells, sizes and the side and
// bottom profiles the move tests read.
#include <array>
#include <cstdint>

namespace zirp {

constexpr int kCell = 20;          // pixels per cell
constexpr int kTwipsPerPixel = 15; // the game's only display setting
constexpr int kFieldW = 200, kFieldH = 400;
constexpr int kCols = 10, kRows = 20;

struct Cell {
    int dx, dy;
};

struct Shape {
    int w, h;                   // size in cells
    std::array<Cell, 4> cells;  // in painting order
};

const Shape& ShapeOf(int image);
inline int ImageWidthPx(int image) { return ShapeOf(image).w * kCell; }
inline int ImageHeightPx(int image) { return ShapeOf(image).h * kCell; }
// Next image of the group of four: 3 -> 0, 27 -> 24, 5 -> 6.
inline int NextRotation(int image) { return (image % 4 == 3) ? image - 3 : image + 1; }

// Profiles: L(j)/R(j) smallest/largest column offset in image row j,
// D(i) largest row offset in image column i.
int ProfileL(int image, int row);
int ProfileR(int image, int row);
int ProfileD(int image, int col);

}  // namespace zirp
