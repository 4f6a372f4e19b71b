#pragma once
// A window scroller for ranges beyond the 32767 of 16-bit scroll bars: the
// bars run 0..32767 and positions are scaled by a factor per axis.
#include <cstdint>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "gdi/WinTypes.h"

// What the scroller needs of its window.
class TScrollerWindow {
public:
    virtual ~TScrollerWindow() = default;
    virtual bool Exists() const = 0;
    virtual bool HasBar(bool horizontal) const = 0;
    virtual void GetBarRange(bool horizontal, int& min, int& max) const = 0;
    virtual void SetBarRange(bool horizontal, int min, int max) = 0;
    virtual int GetBarPos(bool horizontal) const = 0;
    virtual void SetBarPos(bool horizontal, int pos) = 0;
    virtual void Invalidate(bool erase) = 0;
    virtual void UpdateWindow() = 0;
    virtual plat::TSize ClientSize() const = 0;
};

enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
};

class TProfiScroller {
public:
    TProfiScroller(TScrollerWindow* window, int32_t xRange, int32_t yRange);

    void SetRange(int32_t xRange, int32_t yRange);
    void ScrollTo(int32_t x, int32_t y);
    void ScrollBy(int32_t dx, int32_t dy) { ScrollTo(XPos + dx, YPos + dy); }
    void HScroll(int code, int thumbPos);
    void VScroll(int code, int thumbPos);
    // Pointer in client coordinates.
    void AutoScroll(plat::TPoint pointer);
    void SetSBarRange();
    void SetScrollBoxes();
    // These do nothing here.
    void SetPageSize() {}
    void BeginView() {}
    void EndView() {}

    double XFactor = 1.0, YFactor = 1.0;
    bool AutoLineSteps = true;
    bool EraseOnScroll = false;
    bool RepaintOnScroll = true;
    bool AutoMode = true;
    int32_t XPos = 0, YPos = 0;
    int32_t XRange = 0, YRange = 0;
    int32_t XUnit = 1, YUnit = 1;
    int32_t XLine = 1, YLine = 1;
    int32_t XPage = 1, YPage = 1;

private:
    void ComputeFactors();
    int32_t Scrolled(int code, int thumbPos, int32_t pos, int32_t line, int32_t page, int32_t range,
                     double factor) const;
    TScrollerWindow* window_;
};

// A window whose scroll bars drive a TProfiScroller: a scroll area with 16-bit
// bars; moving a bar sends the scroller the matching scroll code, and the
// scroller sets the bars' ranges and boxes.
class TProfiScrollWindow : public QAbstractScrollArea, public TScrollerWindow {
public:
    TProfiScrollWindow(QWidget* parent, int32_t xRange, int32_t yRange);
    TProfiScroller& Scroller() { return scroller_; }

    bool Exists() const override { return true; }
    bool HasBar(bool horizontal) const override;
    void GetBarRange(bool horizontal, int& min, int& max) const override;
    void SetBarRange(bool horizontal, int min, int max) override;
    int GetBarPos(bool horizontal) const override;
    void SetBarPos(bool horizontal, int pos) override;
    void Invalidate(bool erase) override;
    void UpdateWindow() override;
    plat::TSize ClientSize() const override;

private:
    void BarAction(bool horizontal, int action);
    QScrollBar* Bar(bool horizontal) const { return horizontal ? horizontalScrollBar() : verticalScrollBar(); }
    TProfiScroller scroller_;
    bool setting_ = false;
};

