/*
 * Scrolls a window over ranges larger than its bars can hold: positions stay in full units and are
 * converted by a factor per axis only where they meet a bar. A bar action becomes a scroll code,
 * Scrolled turns the code into a wanted position, and ScrollTo clamps and stores it, repaints the
 * window and moves the bars' boxes. The scroller reaches its window only through TScrollerWindow.
 * Ranges have to be set before positions, because ScrollTo clamps to them.
 */
#include "controls/ProfiScroller.h"

#include <algorithm>

namespace {
constexpr int32_t kBarMax = 32767;

// A range that fits gives exactly 1.0, which the other methods compare against to mean unscaled; a
// range of 65534 gives 2.0.
double FactorOf(int32_t range) { return range <= kBarMax ? 1.0 : double(range) / kBarMax; }

// Auto-scroll step: a tenth of the distance in lines, at least one line, at most one page.
int32_t AutoStep(int32_t distance, int32_t line, int32_t page) {
    const int64_t s = int64_t(distance / 10) * line;
    return int32_t(std::min<int64_t>(std::max<int64_t>(s, line), std::max(page, line)));
}
}  // namespace

// Makes no call to the window, so a window can pass itself in while it is still being built; the
// bars get their ranges with SetRange.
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
        // The fraction is dropped: with factor 2.0, position 1001 puts the box at 500, which
        // converts back to 1000. The exact position therefore lives in XPos and YPos, not in the
        // bar.
        const int box = f != 1.0 ? int(pos / f) : int(pos);
        if (window_->GetBarPos(h) != box) window_->SetBarPos(h, box);
    }
}

// Negative ranges become 0, which keeps the bounds of the clamp in ScrollTo in order. The factors
// must be computed before the bars are set, since they decide the bar's maximum.
void TProfiScroller::SetRange(int32_t xRange, int32_t yRange) {
    XRange = std::max(xRange, 0);
    YRange = std::max(yRange, 0);
    ComputeFactors();
    SetSBarRange();
    ScrollTo(XPos, YPos);  // clamps the position to the new ranges
    if (AutoLineSteps && window_ && window_->Exists()) {
        const plat::TSize c = window_->ClientSize();
        // Replaces any line step set before: a client area 600 wide gives 60, and a very small one
        // still gives 1.
        XLine = std::max(c.cx / 10, 1);
        YLine = std::max(c.cy / 10, 1);
    }
}

void TProfiScroller::ScrollTo(int32_t x, int32_t y) {
    x = std::clamp(x, 0, XRange);
    y = std::clamp(y, 0, YRange);
    // A position that stays put after clamping causes no repaint, for example a line down at the
    // end of the range.
    if (x == XPos && y == YPos) return;
    // Stored before the window is told, because UpdateWindow may paint at once and has to find the
    // new position.
    XPos = x;
    YPos = y;
    if (window_) {
        window_->Invalidate(EraseOnScroll);
        if (RepaintOnScroll) window_->UpdateWindow();
    }
    SetScrollBoxes();
}

// The result may lie outside the range, as ScrollTo clamps it. An unknown code returns the
// position unchanged, and a thumb position of 500 with factor 2.0 gives 1000.
int32_t TProfiScroller::Scrolled(int code, int thumbPos, int32_t pos, int32_t line, int32_t page, int32_t range,
                                 double factor) const {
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
    // Unlike the vertical test, this one includes the edges: a pointer at x 0 or at the client
    // width already scrolls by one line.
    if (p.x <= 0)
        dx = -AutoStep(-p.x, XLine, XPage);
    else if (p.x >= c.cx)
        dx = AutoStep(p.x - c.cx, XLine, XPage);
    ScrollBy(dx, dy);
}

TProfiScrollWindow::TProfiScrollWindow(QWidget* parent, int32_t xRange, int32_t yRange)
    : QAbstractScrollArea(parent), scroller_(this, 0, 0) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (bool horizontal : {true, false}) {
        QScrollBar* bar = Bar(horizontal);
        bar->setTracking(true);
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, horizontal](int action) {
            BarAction(horizontal, action);
        });
    }
    // Comes last, so that the bars are already set up when the scroller gives them their ranges.
    scroller_.SetRange(xRange, yRange);
}

// Qt's slider actions as scroll codes; the bar itself stays where the scroller puts it.
void TProfiScrollWindow::BarAction(bool horizontal, int action) {
    // Skips actions raised while a bar is being set from the scroller's side, which would
    // otherwise come back as user scrolling.
    if (setting_) return;
    QScrollBar* bar = Bar(horizontal);
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = bar->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION; break;
        default: return;
    }
    // Qt emits actionTriggered with the slider position already moved but the value not yet
    // updated, so the target has to be read from sliderPosition.
    const int thumb = bar->sliderPosition();
    if (horizontal)
        scroller_.HScroll(code, thumb);
    else
        scroller_.VScroll(code, thumb);
    // The action's own move is replaced by the position the scroller chose.
    const int pos = horizontal ? scroller_.XPos : scroller_.YPos;
    const double factor = horizontal ? scroller_.XFactor : scroller_.YFactor;
    setting_ = true;
    bar->setSliderPosition(factor == 1.0 ? pos : int(pos / factor));
    setting_ = false;
}

bool TProfiScrollWindow::HasBar(bool horizontal) const { return Bar(horizontal) != nullptr; }

void TProfiScrollWindow::GetBarRange(bool horizontal, int& min, int& max) const {
    min = Bar(horizontal)->minimum();
    max = Bar(horizontal)->maximum();
}

void TProfiScrollWindow::SetBarRange(bool horizontal, int min, int max) {
    setting_ = true;
    Bar(horizontal)->setRange(min, max);
    setting_ = false;
}

int TProfiScrollWindow::GetBarPos(bool horizontal) const { return Bar(horizontal)->value(); }

void TProfiScrollWindow::SetBarPos(bool horizontal, int pos) {
    setting_ = true;
    Bar(horizontal)->setValue(pos);
    setting_ = false;
}

// The erase flag has no effect here; update only schedules a paint, while UpdateWindow paints
// immediately.
void TProfiScrollWindow::Invalidate(bool) { viewport()->update(); }

void TProfiScrollWindow::UpdateWindow() { viewport()->repaint(); }

plat::TSize TProfiScrollWindow::ClientSize() const { return {viewport()->width(), viewport()->height()}; }
