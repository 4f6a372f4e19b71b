#pragma once
// The 23 page-transition patterns as plain geometry: for an area and a step
// number, the shapes that step paints. No drawing happens here.
#include <cstdint>
#include <vector>

#include "gdi/WinTypes.h"

constexpr int kTransCell = 16;
constexpr int kTransMinInterval = 55;

enum class TTransShapeKind : uint8_t {
    Paint,   // black in blackout mode, else the captured picture
    Black,   // black in either mode
    Circle,  // black filled ellipse in Rect, clipped to the area
};

struct TTransShape {
    TTransShapeKind Kind = TTransShapeKind::Paint;
    plat::TRect Rect;
    friend bool operator==(const TTransShape&, const TTransShape&) = default;
};

// 1..23; 0, 24 and above (and negatives) select effect 1.
int TransitionEffectNumber(int effect);
// Milliseconds between steps: duration / steps, at least 55 (a negative
// duration counts as 0).
uint32_t TransitionInterval(int32_t durationMs, int steps);

// One effect prepared over one area. The random effects (13 to 16) draw their
// order once, from the seed; everything else follows from the step number.
class TTransitionEffect {
public:
    TTransitionEffect(int effect, const plat::TRect& area, uint32_t seed = 0);

    int Number() const { return number_; }
    int Steps() const { return steps_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    const plat::TRect& Area() const { return area_; }
    // Shapes of step s (0 .. Steps() - 1), each cut to the area; empty ones left out.
    std::vector<TTransShape> Shapes(int s) const;

private:
    void Add(std::vector<TTransShape>& out, TTransShapeKind kind, plat::TRect r) const;
    void Blinds(std::vector<TTransShape>& out, int s) const;
    void Wave(std::vector<TTransShape>& out, int s) const;
    void Strips(std::vector<TTransShape>& out, int s) const;
    void Checkerboard(std::vector<TTransShape>& out, int s) const;
    void RandomPieces(std::vector<TTransShape>& out, int s) const;
    void Boxes(std::vector<TTransShape>& out, int s) const;
    void Spirals(std::vector<TTransShape>& out, int s) const;
    void CellShapes(std::vector<TTransShape>& out, int s) const;

    int number_;
    plat::TRect area_;
    int width_, height_;
    int columns_, rows_;
    int steps_;
    std::vector<int32_t> order_;  // random effects: piece numbers in painting order
    int perStep_ = 0;
};

// Pure form: the shapes of one step of an effect over an area.
std::vector<TTransShape> TransitionShapes(int effect, const plat::TRect& area, int step, uint32_t seed = 0);
