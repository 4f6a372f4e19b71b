/*
 * Computes which shapes each step of a page transition paints, without drawing anything itself.
 * The constructor settles the number of steps and, for the random effects, a shuffled order of
 * pieces. Shapes then picks the method for the effect number and answers the shapes of one step.
 * It changes no state, so steps can be asked for in any order. Coordinates are those of the given
 * area, and the methods may overshoot its edges because Add cuts rectangles to it.
 */
#include "display/TransitionEffects.h"

#include <algorithm>
#include <random>

using plat::TPoint;
using plat::TRect;

namespace {

// Indexed by effect number minus one. The entries of effects 6 to 9 are replaced in the
// constructor, where the count depends on the area.
constexpr int kBaseSteps[23] = {1, 16, 16, 16, 16, 16, 16, 16, 16, 24, 24, 16, 16, 24, 32, 32, 16, 16, 28, 32, 16, 31, 20};

// Rounds up so that a partial cell at the edge still counts: 100 pixels in cells of 16 give 7. The
// divisor must be positive.
int CeilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// The part of a rectangle ring between outer and inner (inner inside outer).
void Ring(const TRect& outer, const TRect& inner, std::vector<TRect>& out) {
    // The top and bottom bands take the full width and the side bands only the height between
    // them, so the four do not overlap.
    out.push_back({outer.left, outer.top, outer.right, inner.top});
    out.push_back({outer.left, inner.bottom, outer.right, outer.bottom});
    out.push_back({outer.left, inner.top, inner.left, inner.bottom});
    out.push_back({inner.right, inner.top, outer.right, inner.bottom});
}

}  // namespace

int TransitionEffectNumber(int effect) { return effect >= 1 && effect <= 23 ? effect : 1; }

// A negative duration counts as 0, and the lower limit then applies. 1000 ms over 16 steps gives
// 62 before that limit.
uint32_t TransitionInterval(int32_t durationMs, int steps) {
    const uint32_t d = durationMs > 0 ? uint32_t(durationMs) : 0;
    const uint32_t interval = steps > 0 ? d / uint32_t(steps) : d;
    return std::max<uint32_t>(interval, kTransMinInterval);
}

TTransitionEffect::TTransitionEffect(int effect, const TRect& area, uint32_t seed)
    : number_(TransitionEffectNumber(effect)),
      area_(area),
      width_(std::max(0, area.Width())),
      height_(std::max(0, area.Height())),
      columns_(CeilDiv(width_, kTransCell)),
      rows_(CeilDiv(height_, kTransCell)) {
    steps_ = kBaseSteps[number_ - 1];
    // Each row stays in the wave for 16 steps. With 10 rows, the backward wave's last index is 10,
    // active in steps 10 to 25, which takes 26 steps.
    if (number_ == 6 || number_ == 7) steps_ = rows_ + 16;
    if (number_ == 8 || number_ == 9) steps_ = columns_ + 16;

    // Counted in 64 bits so that the product of columns and rows cannot overflow an int.
    int64_t pieces = 0;
    switch (number_) {
        // Blocks of 32 pixels, two cells each way, rounded up for an odd number of cells.
        case 13: pieces = int64_t(CeilDiv(columns_, 2)) * CeilDiv(rows_, 2); break;
        case 14: pieces = int64_t(columns_) * rows_; break;
        // Four quarters of 8 pixels for each cell.
        case 15: pieces = 4 * int64_t(columns_) * rows_; break;
        // Strips two pixels wide: eight upright ones per cell column, then eight level ones per
        // cell row.
        case 16: pieces = 8 * (int64_t(columns_) + rows_); break;
        default: return;
    }
    order_.resize(size_t(pieces));
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = int32_t(i);
    std::mt19937 random(seed);
    // Shuffles from the end, swapping each place with a random one at or before it. The result
    // stays a permutation, so each piece comes up exactly once over the transition.
    for (size_t i = order_.size(); i > 1; --i) {
        std::uniform_int_distribution<size_t> pick(0, i - 1);
        std::swap(order_[i - 1], order_[pick(random)]);
    }
    // Rounded up so that no piece is left over; the last steps may get fewer. 300 pieces over 16
    // steps make 19 a step, with 15 for the last.
    perStep_ = int((pieces + steps_ - 1) / steps_);
}

void TTransitionEffect::Add(std::vector<TTransShape>& out, TTransShapeKind kind, TRect r) const {
    if (kind == TTransShapeKind::Circle) {
        // A circle is passed on whole, because cutting its bounding box would turn it into a
        // different ellipse. One wholly outside the area is dropped.
        if (!r.IsEmpty() && !r.Intersect(area_).IsEmpty()) out.push_back({kind, r});
        return;
    }
    r = r.Intersect(area_);
    if (!r.IsEmpty()) out.push_back({kind, r});
}

std::vector<TTransShape> TTransitionEffect::Shapes(int s) const {
    std::vector<TTransShape> out;
    // A step outside the range paints nothing, which also protects the methods below, as they do
    // not check s.
    if (s < 0 || s >= steps_) return out;
    switch (number_) {
        case 1: Add(out, TTransShapeKind::Black, area_); break;
        case 2: case 3: case 4: case 5: Blinds(out, s); break;
        case 6: case 7: case 8: case 9: Wave(out, s); break;
        case 10: case 11: Strips(out, s); break;
        case 12: Checkerboard(out, s); break;
        case 13: case 14: case 15: case 16: RandomPieces(out, s); break;
        case 17: case 18: Boxes(out, s); break;
        case 19: case 20: Spirals(out, s); break;
        // Effects 21 to 23; the constructor has already turned numbers outside 1 to 23 into 1.
        default: CellShapes(out, s); break;
    }
    return out;
}

void TTransitionEffect::Blinds(std::vector<TTransShape>& out, int s) const {
    const TRect& a = area_;
    switch (number_) {
        case 2:
            // Step s paints line s of each 16-pixel band, so 16 steps fill the area from the top
            // of each band down.
            for (int r = 0; r < rows_; ++r) Add(out, TTransShapeKind::Paint, {a.left, a.top + 16 * r + s, a.right, a.top + 16 * r + s + 1});
            break;
        case 3:
            // Runs from the last line of each band upwards. The band numbered rows_ lies below the
            // area and is dropped by Add.
            for (int r = rows_; r >= 0; --r) {
                const int y = a.top + 16 * r + 15 - s;
                Add(out, TTransShapeKind::Paint, {a.left, y, a.right, y + 1});
            }
            break;
        case 4:
            for (int c = 0; c < columns_; ++c) Add(out, TTransShapeKind::Paint, {a.left + 16 * c + s, a.top, a.left + 16 * c + s + 1, a.bottom});
            break;
        case 5:
            // The same from right to left; the band numbered columns_ is beyond the right edge.
            for (int c = columns_; c >= 0; --c) {
                const int x = a.left + 16 * c + 15 - s;
                Add(out, TTransShapeKind::Paint, {x, a.top, x + 1, a.bottom});
            }
            break;
    }
}

// Each row (column) joins the wave at its turn and stays for 16 steps, so
// that it gets all 16 lines whatever the number of rows.
void TTransitionEffect::Wave(std::vector<TTransShape>& out, int s) const {
    const bool across = number_ == 8 || number_ == 9;
    const bool backwards = number_ == 7 || number_ == 9;
    const int count = across ? columns_ : rows_;
    const int last = backwards ? count : count - 1;  // the backward wave starts one beyond the end
    const int offset = s % 16;
    // The bands whose turn has come and whose 16 steps are not over yet.
    for (int j = std::max(0, s - 15); j <= std::min(last, s); ++j) {
        const int line = 16 * (backwards ? count - j : j) + offset;
        if (across)
            Add(out, TTransShapeKind::Paint, {area_.left + line, area_.top, area_.left + line + 1, area_.bottom});
        else
            Add(out, TTransShapeKind::Paint, {area_.left, area_.top + line, area_.right, area_.top + line + 1});
    }
}

void TTransitionEffect::Strips(std::vector<TTransShape>& out, int s) const {
    // Half the width over the steps, rounded up, so the strips meet the edges.
    const int w = CeilDiv(width_, 2 * steps_);
    const TRect& a = area_;
    // Effect 10 opens from the centre outwards, effect 11 closes from both sides. At a width of
    // 640 and 24 steps w is 14, so each side covers 336 pixels where 320 are needed.
    if (number_ == 10) {
        const int centre = a.left + width_ / 2;
        Add(out, TTransShapeKind::Paint, {centre - (s + 1) * w, a.top, centre - s * w, a.bottom});
        Add(out, TTransShapeKind::Paint, {centre + s * w, a.top, centre + (s + 1) * w, a.bottom});
    } else {
        Add(out, TTransShapeKind::Paint, {a.left + s * w, a.top, a.left + (s + 1) * w, a.bottom});
        Add(out, TTransShapeKind::Paint, {a.right - (s + 1) * w, a.top, a.right - s * w, a.bottom});
    }
}

void TTransitionEffect::Checkerboard(std::vector<TTransShape>& out, int s) const {
    // Two sixteenths of the width, rounded up, so eight squares span the area.
    const int cw = 2 * CeilDiv(width_, steps_);
    const int rh = 2 * CeilDiv(height_, steps_);
    // Steps 0 to 7 go through the columns from left to right, steps 8 to 15 back again.
    const int column = s < 8 ? s : 15 - s;
    for (int row = 0; row < 8; ++row) {
        // Odd steps paint the even rows, even steps the odd ones. Column 3 comes up in steps 3 and
        // 12, which differ in parity, so its two halves complete each other.
        if ((row % 2 == 0) != (s % 2 == 1)) continue;
        const int x = area_.left + column * cw, y = area_.top + row * rh;
        Add(out, TTransShapeKind::Paint, {x, y, x + cw, y + rh});
    }
}

void TTransitionEffect::RandomPieces(std::vector<TTransShape>& out, int s) const {
    // Takes one slice of the shuffled order. When the slice starts beyond the end, the loop does
    // not run and the step is empty.
    const size_t first = size_t(s) * size_t(perStep_);
    const size_t end = std::min(order_.size(), first + size_t(perStep_));
    const TRect& a = area_;
    for (size_t i = first; i < end; ++i) {
        const int p = order_[i];
        TRect r;
        switch (number_) {
            case 13: {
                // Must round as the constructor does, or piece numbers would map to the wrong
                // block.
                const int across = CeilDiv(columns_, 2);
                r = {a.left + 32 * (p % across), a.top + 32 * (p / across), 0, 0};
                r.right = r.left + 32, r.bottom = r.top + 32;
                break;
            }
            case 14:
                r = {a.left + 16 * (p % columns_), a.top + 16 * (p / columns_), 0, 0};
                r.right = r.left + 16, r.bottom = r.top + 16;
                break;
            case 15: {
                // Numbered along rows of quarter cells, two to each column.
                const int across = 2 * columns_;
                r = {a.left + 8 * (p % across), a.top + 8 * (p / across), 0, 0};
                r.right = r.left + 8, r.bottom = r.top + 8;
                break;
            }
            default:
                // The lower numbers are upright strips, the rest level ones: with 40 columns,
                // piece 320 is the first level strip, at the top edge.
                if (p < 8 * columns_)
                    r = {a.left + 2 * p, a.top, a.left + 2 * p + 2, a.bottom};
                else
                    r = {a.left, a.top + 2 * (p - 8 * columns_), a.right, a.top + 2 * (p - 8 * columns_) + 2};
                break;
        }
        Add(out, TTransShapeKind::Paint, r);
    }
}

void TTransitionEffect::Boxes(std::vector<TTransShape>& out, int s) const {
    const int w = CeilDiv(width_, 2 * steps_), h = CeilDiv(height_, 2 * steps_);
    std::vector<TRect> parts;
    if (number_ == 17) {
        const int cx = area_.left + width_ / 2, cy = area_.top + height_ / 2;
        // The ring between the box of the step before and the one now. In step 0 the inner box is
        // a single point, so the whole first box is painted.
        Ring({cx - (s + 1) * w, cy - (s + 1) * h, cx + (s + 1) * w, cy + (s + 1) * h},
             {cx - s * w, cy - s * h, cx + s * w, cy + s * h}, parts);
    } else {
        // Works inwards from the edges, each step leaving a frame w wide and h high inside the
        // last one.
        const TRect outer{area_.left + s * w, area_.top + s * h, area_.right - s * w, area_.bottom - s * h};
        const TRect inner{outer.left + w, outer.top + h, outer.right - w, outer.bottom - h};
        Ring(outer, inner, parts);
        if (s == steps_ - 1) parts.push_back(inner);
    }
    for (const TRect& r : parts) Add(out, TTransShapeKind::Paint, r);
}

void TTransitionEffect::Spirals(std::vector<TTransShape>& out, int s) const {
    // Twice a step's share, since a round takes four steps and moves both opposite sides by one
    // band.
    const int dw = CeilDiv(2 * width_, steps_), dh = CeilDiv(2 * height_, steps_);
    if (number_ == 19) {
        const int cx = area_.left + width_ / 2, cy = area_.top + height_ / 2;
        if (s == 0) {
            Add(out, TTransShapeKind::Paint, {cx - dw, cy - dh, cx + dw, cy + dh});
            return;
        }
        // Step 0 painted a box one band to each side, so the rounds begin at 2: steps 1 to 4 use
        // 2, steps 5 to 8 use 3. At a width of 640, dw is 46 and the box reaches both side edges
        // at 7.
        const int grown = (s - 1) / 4 + 2;
        const TRect g{cx - grown * dw, cy - grown * dh, cx + grown * dw, cy + grown * dh};
        switch ((s - 1) % 4) {
            case 0: Add(out, TTransShapeKind::Paint, {g.left, g.bottom - dh, g.right, g.bottom}); break;
            case 1: Add(out, TTransShapeKind::Paint, {g.right - dw, g.top, g.right, g.bottom}); break;
            case 2: Add(out, TTransShapeKind::Paint, {g.left, g.top, g.right, g.top + dh}); break;
            default: Add(out, TTransShapeKind::Paint, {g.left, g.top, g.left + dw, g.bottom}); break;
        }
        return;
    }
    // Effect 20 winds inwards: every four steps the rectangle shrinks by one band on each side.
    const int round = s / 4;
    const TRect r{area_.left + round * dw, area_.top + round * dh, area_.right - round * dw, area_.bottom - round * dh};
    if (s == steps_ - 1) {
        // What the bands before have left: the rest of this round's rectangle.
        TRect rest = r;
        const int done = s % 4;  // bands of this round already painted: top, right, bottom
        if (done > 0) rest.top += dh;
        if (done > 1) rest.right -= dw;
        if (done > 2) rest.bottom -= dh;
        // Checked here because the rounded-up bands can already have used up the rectangle.
        if (rest.right > rest.left && rest.bottom > rest.top) Add(out, TTransShapeKind::Paint, rest);
        return;
    }
    switch (s % 4) {
        case 0: Add(out, TTransShapeKind::Paint, {r.left, r.top, r.right, r.top + dh}); break;
        case 1: Add(out, TTransShapeKind::Paint, {r.right - dw, r.top, r.right, r.bottom}); break;
        case 2: Add(out, TTransShapeKind::Paint, {r.left, r.bottom - dh, r.right, r.bottom}); break;
        default: Add(out, TTransShapeKind::Paint, {r.left, r.top, r.left + dw, r.bottom}); break;
    }
}

void TTransitionEffect::CellShapes(std::vector<TTransShape>& out, int s) const {
    // Circles leave the corners of their cells open, so the last step blackens the whole area.
    if (number_ == 23 && s == steps_ - 1) {
        Add(out, TTransShapeKind::Black, area_);
        return;
    }
    // Effect 22: the pen's end points, relative to a cell, before and after this step.
    TPoint from{8, 8};
    // Replays the earlier moves because no pen position is kept between calls. The moves go left,
    // up, right, down with lengths 1, 1, 2, 2, 3, 3 and so on: from (8, 8) to (7, 8), (7, 7), (9,
    // 7), (9, 9).
    for (int k = 0; k < s; ++k) {
        const int len = k / 2 + 1;
        const int dx[4] = {-len, 0, len, 0}, dy[4] = {0, -len, 0, len};
        from.x += dx[k % 4], from.y += dy[k % 4];
    }
    TPoint to = from;
    {
        const int len = s / 2 + 1;
        const int dx[4] = {-len, 0, len, 0}, dy[4] = {0, -len, 0, len};
        to.x += dx[s % 4], to.y += dy[s % 4];
    }
    // Points are held to the area's edges. The pen leaves out its end point,
    // so the far edges themselves are the limits: a line ending at the right
    // edge still paints the area's last column.
    auto clamp = [this](TPoint p) {
        // The upper limit is never let below the lower one, since std::clamp is undefined
        // otherwise.
        return TPoint{std::clamp(p.x, area_.left, std::max(area_.left, area_.right)),
                      std::clamp(p.y, area_.top, std::max(area_.top, area_.bottom))};
    };
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < columns_; ++col) {
            const int x = area_.left + 16 * col, y = area_.top + 16 * row;
            if (number_ == 21) {
                // The square grows from the cell's top left corner and repaints what it covered
                // before; at step 15 it fills the 16-pixel cell.
                Add(out, TTransShapeKind::Paint, {x, y, x + s + 1, y + s + 1});
            } else if (number_ == 23) {
                Add(out, TTransShapeKind::Circle, {x, y, x + s + 1, y + s + 1});
            } else {
                // A pen line covers its start point, not its end point.
                const TPoint a = clamp({x + from.x, y + from.y}), b = clamp({x + to.x, y + to.y});
                TRect r;
                // Rectangles exclude their right and bottom edges, so a line to the left or up is
                // shifted by one to keep its start point: from x 8 to 7 it covers only column 8.
                if (a.y == b.y && a.x < b.x) r = {a.x, a.y, b.x, a.y + 1};
                else if (a.y == b.y && a.x > b.x) r = {b.x + 1, a.y, a.x + 1, a.y + 1};
                else if (a.x == b.x && a.y < b.y) r = {a.x, a.y, a.x + 1, b.y};
                else if (a.x == b.x && a.y > b.y) r = {a.x, b.y + 1, a.x + 1, a.y + 1};
                Add(out, TTransShapeKind::Black, r);
            }
        }
}

// Builds the effect anew for a single step. To get matching steps of a random effect, the caller
// must pass the same seed and area each time.
std::vector<TTransShape> TransitionShapes(int effect, const TRect& area, int step, uint32_t seed) {
    return TTransitionEffect(effect, area, seed).Shapes(step);
}
