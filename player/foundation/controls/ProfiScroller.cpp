/*
 * Keeps a scroll position per axis and matches the window's scroll bars to it. HScroll and VScroll
 * turn a bar event into a target for ScrollTo, which limits and stores it, repaints and moves the
 * boxes. Bars run to 32,767 at most, so longer ranges are scaled by a factor that must be
 * recomputed before the bars are set.
 */
#include "foundation/controls/ProfiScroller.h"

#include <algorithm>

namespace {
constexpr int32_t kBarMax = 32767;

// A range of 65,534 gives 2.0, two units per bar step. Shorter ranges give exactly 1.0, which the
// other methods test for to skip scaling.
double FactorOf(int32_t range) { return range <= kBarMax ? 1.0 : double(range) / kBarMax; }

// Auto-scroll step: a tenth of the distance in lines, at least one line, at most one page.
int32_t AutoStep(int32_t distance, int32_t line, int32_t page) {
    const int64_t s = int64_t(distance / 10) * line;
    return int32_t(std::min<int64_t>(std::max<int64_t>(s, line), std::max(page, line)));
}
}  // namespace

TProfiScroller::TProfiScroller(TScrollerWindow* window, int32_t xRange, int32_t yRange)
    : XRange(xRange), YRange(yRange), window_(window) {
    ComputeFactors();
}

void TProfiScroller::ComputeFactors() {
    XFactor = FactorOf(XRange);
    YFactor = FactorOf(YRange);
}

void TProfiScroller::SetSBarRange() {
    if (!window_) return;
    for (bool h : {true, false}) {
        if (!window_->HasBar(h)) continue;
        const double f = h ? XFactor : YFactor;
        const int max = f != 1.0 ? kBarMax : int(h ? XRange : YRange);
        int curMin = 0, curMax = 0;
        window_->GetBarRange(h, curMin, curMax);
        if (curMin != 0 || curMax != max) window_->SetBarRange(h, 0, max);
    }
}

void TProfiScroller::SetScrollBoxes() {
    if (!window_) return;
    for (bool h : {true, false}) {
        if (!window_->HasBar(h)) continue;
        const double f = h ? XFactor : YFactor;
        const int32_t pos = h ? XPos : YPos;
        // Position 10,000 at factor 2.0 puts the box at 5,000; fractions are cut off.
        const int box = f != 1.0 ? int(pos / f) : int(pos);
        if (window_->GetBarPos(h) != box) window_->SetBarPos(h, box);
    }
}

void TProfiScroller::SetRange(int32_t xRange, int32_t yRange) {
    // Negative ranges become 0, since the clamp in ScrollTo needs an upper bound of at least 0.
    XRange = std::max(xRange, 0);
    YRange = std::max(yRange, 0);
    ComputeFactors();
    SetSBarRange();
    ScrollTo(XPos, YPos);  // clamps the position to the new ranges
    if (AutoLineSteps && window_ && window_->Exists()) {
        const plat::TSize c = window_->ClientSize();
        XLine = std::max(c.cx / 10, 1);
        YLine = std::max(c.cy / 10, 1);
    }
}

void TProfiScroller::ScrollTo(int32_t x, int32_t y) {
    x = std::clamp(x, 0, XRange);
    y = std::clamp(y, 0, YRange);
    // Scrolling on at the end of a range stops here, without a repaint.
    if (x == XPos && y == YPos) return;
    XPos = x;
    YPos = y;
    if (window_) {
        window_->Invalidate(EraseOnScroll);
        if (RepaintOnScroll) window_->UpdateWindow();
    }
    SetScrollBoxes();
}

int32_t TProfiScroller::Scrolled(int code, int thumbPos, int32_t pos, int32_t line, int32_t page, int32_t range,
                                 double factor) const {
    // Results may leave the range, as ScrollTo limits them: position 5 less a line of 10 gives -5
    // and ends at 0. An unknown code keeps the position.
    switch (code) {
        case SB_LINEUP: return pos - line;
        case SB_LINEDOWN: return pos + line;
        case SB_PAGEUP: return pos - page;
        case SB_PAGEDOWN: return pos + page;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return factor != 1.0 ? int32_t(thumbPos * factor) : thumbPos;
        case SB_TOP: return 0;
        case SB_BOTTOM: return range;
        default: return pos;
    }
}

void TProfiScroller::HScroll(int code, int thumbPos) {
    ScrollTo(Scrolled(code, thumbPos, XPos, XLine, XPage, XRange, XFactor), YPos);
}

void TProfiScroller::VScroll(int code, int thumbPos) {
    ScrollTo(XPos, Scrolled(code, thumbPos, YPos, YLine, YPage, YRange, YFactor));
}

void TProfiScroller::AutoScroll(plat::TPoint p) {
    if (!AutoMode || !window_) return;
    const plat::TSize c = window_->ClientSize();
    int32_t dx = 0, dy = 0;
    if (p.y < 0)
        dy = -AutoStep(-p.y, YLine, YPage);
    else if (p.y > c.cy)
        dy = AutoStep(p.y - c.cy, YLine, YPage);
    // Sideways the border itself counts: p.x = 0 has distance 0, which AutoStep raises to one
    // line.
    if (p.x <= 0)
        dx = -AutoStep(-p.x, XLine, XPage);
    else if (p.x >= c.cx)
        dx = AutoStep(p.x - c.cx, XLine, XPage);
    ScrollBy(dx, dy);
}
