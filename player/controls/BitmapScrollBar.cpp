/*
 * Runs a windowless scroll bar: it measures the bar from its bitmaps, turns mouse, key and timer
 * input into a position, and paints the result. Input handlers work out a value and a scroll code,
 * clamp the value and pass both to SetPosition, which tells the listener and repaints through the
 * owner's device context. Layout must run before hit testing or painting, since both rely on the
 * cell and track rectangles it stores. Those rectangles start at the bar's own corner, while
 * Placement and Origin locate the bar in the host. The last part implements the owner services
 * over a Qt widget.
 */
#include "controls/BitmapScrollBar.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <map>

#include "controls/ObjectFrame.h"
#include "controls/ScrollBarFields.h"
#include "sys/Timer.h"

using namespace plat;

namespace {
// The system's timer takes its interval unsigned and keeps it within these bounds.
constexpr uint32_t kTimerMinimumMs = 10;
constexpr uint32_t kTimerMaximumMs = 0x7FFFFFFF;

// The cast comes before the clamp, so 0 is raised to 10 ms, while a negative interval becomes a
// huge unsigned number and ends up at the upper bound.
uint32_t SystemTimerInterval(int32_t ms) { return std::clamp(uint32_t(ms), kTimerMinimumMs, kTimerMaximumMs); }

// The conversion truncates toward zero, so this rounds halves up for x of zero or more: 36.5 gives
// 37. Small negative values collapse to 0, as -0.7 does.
int HalfUp(long double x) { return int(x + 0.5L); }

// An id of 0 stands for no picture. The bitmap holds its cells side by side at equal width, so
// cells is also the divisor that yields the width of one.
struct ImageSpec {
    int id;
    int cells;
};

// Thumb bitmaps per style for (vertical, horizontal); style 3 uses two bitmaps.
ImageSpec ThumbSpec(int style, bool vertical) {
    switch (style) {
        case 1: return vertical ? ImageSpec{IDB_THUMB_7, 2} : ImageSpec{IDB_THUMB_8, 2};
        case 2: return vertical ? ImageSpec{IDB_THUMB_1, 2} : ImageSpec{IDB_THUMB_2, 2};
        case 3: return {IDB_THUMB_3, 1};
        case 4: return vertical ? ImageSpec{IDB_THUMB_6, 1} : ImageSpec{IDB_THUMB_5, 1};
        case 5: return vertical ? ImageSpec{IDB_THUMB_9, 2} : ImageSpec{IDB_THUMB_10, 2};
        default: return {0, 0};
    }
}

ImageSpec ArrowSpec(int style, bool vertical) {
    switch (style) {
        case 1: return vertical ? ImageSpec{IDB_SCR_2, 4} : ImageSpec{IDB_SCR_1, 4};
        case 2: return {IDB_SCR_3, 4};
        default: return {0, 0};
    }
}

// Gives the size of one cell, placed at 0,0. An unknown style or a bitmap that fails to load gives
// an empty rectangle, so that part takes no room in Layout and is not drawn.
TRect CellOf(const ImageSpec& s) {
    if (!s.id) return {};
    const QImage img = LoadBitmapResource(s.id);
    if (img.isNull()) return {};
    return {0, 0, img.width() / s.cells, img.height()};
}

// Copies one cell of a bitmap; transparent: light yellow pixels are skipped.
void DrawCell(TDC& dc, const QImage& bmp, int cell, int cellWidth, int x, int y, bool transparent) {
    if (bmp.isNull()) return;
    if (!transparent) {
        BitBlt(dc, x, y, cellWidth, bmp.height(), &bmp, cell * cellWidth, 0, SRCCOPY);
        return;
    }
    const QImage img = bmp.convertToFormat(QImage::Format_RGB32);
    for (int yy = 0; yy < img.height(); ++yy)
        for (int xx = 0; xx < cellWidth; ++xx) {
            // The mask drops the alpha byte, which would otherwise make the comparison with the
            // key colour fail.
            const QRgb p = img.pixel(cell * cellWidth + xx, yy) & 0xFFFFFF;
            if (p != 0xFFFF00) dc.SetPixel(x + xx, y + yy, RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)));
        }
}

}  // namespace

// The system colours are read on each call, and the drawing code calls this while painting, so
// nothing mapped is kept between paints.
QImage MapScrollBarBitmap(const QImage& src, COLORREF key) {
    const TColorMap map[] = {
        {RGB(192, 192, 192), GetSysColor(COLOR_3DFACE)},   {RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
        {RGB(128, 128, 128), GetSysColor(COLOR_3DSHADOW)}, {RGB(255, 255, 255), GetSysColor(COLOR_3DHILIGHT)},
        {RGB(255, 255, 0), key},
    };
    return MapBitmapColors(src, map);
}

TBitmapScrollBar::TBitmapScrollBar() : TBitmapScrollBar(DefaultsTag{}) {}

// Applies the stored settings' defaults over the member initialisers. Both the public constructor
// and Reset come through here, so a new bar and a reset one start alike.
TBitmapScrollBar::TBitmapScrollBar(DefaultsTag) {
    TScrollBarDefaults defaults;
    TScrollBarSettings{*this}.Fields(defaults);
}

// Everything but Origin returns to its default. Background, Buffer, Listener and Owner become null
// without being freed, so the host must supply them again before the bar can paint or report.
void TBitmapScrollBar::Reset() {
    const TPoint keep = Origin;
    *this = TBitmapScrollBar(DefaultsTag{});
    Origin = keep;
}

// Has to run again after a change to Placement, Vertical or either style, because the results are
// stored. The bitmaps are registered first so that CellOf can load them. For a vertical bar 200
// high with arrows 16 high, the track runs from 16 to 184 and TrackHeight is 168.
void TBitmapScrollBar::Layout() {
    RegisterScrollBarBitmaps();
    Origin = {Placement.left, Placement.top};
    ThumbCell = CellOf(ThumbSpec(ThumbStyle, Vertical));
    ArrowCell = CellOf(ArrowSpec(ArrowStyle, Vertical));
    if (Vertical) {
        const int thick = std::max(ThumbCell.Width(), ArrowCell.Width());
        BarRect = {0, 0, thick, Placement.Height()};
        TrackRect = {0, ArrowCell.Height(), thick, Placement.Height() - ArrowCell.Height()};
    } else {
        const int thick = std::max(ThumbCell.Height(), ArrowCell.Height());
        BarRect = {0, 0, Placement.Width(), thick};
        TrackRect = {ArrowCell.Width(), 0, Placement.Width() - ArrowCell.Width(), thick};
    }
    TrackWidth = TrackRect.Width();
    TrackHeight = TrackRect.Height();
}

TRect TBitmapScrollBar::GetBarRect() const {
    TRect r = BarRect;
    if (!Vertical && TickMarks) r.bottom += 6;
    return r;
}

// The distance in pixels the thumb's leading edge can cover: a track of 168 and a thumb of 20
// leave 148. It is negative when the thumb is longer than the track.
int TBitmapScrollBar::Travel() const {
    return Vertical ? TrackHeight - ThumbCell.Height() : TrackWidth - ThumbCell.Width();
}

// With a travel of 148 and Maximum 100, position 25 lies at pixel 37. The zero test guards the
// division.
int TBitmapScrollBar::PositionToOffset(int p) const {
    if (Maximum == 0) return 0;
    return HalfUp((long double)Travel() * p / Maximum);
}

// Inverse of PositionToOffset, up to rounding. When Maximum exceeds the travel, a drag can't reach
// every position: with a travel of 148 and Maximum 1000, pixel 1 gives 7 and pixel 2 gives 14. The
// result is not clamped, so callers do that.
int TBitmapScrollBar::OffsetToPosition(int offset) const {
    const int travel = Travel();
    if (travel == 0) return 0;
    return HalfUp((long double)offset * Maximum / travel);
}

// The upper bound is applied last, so a negative Maximum wins over 0. std::clamp would require
// ordered bounds here.
void TBitmapScrollBar::ClampPosition(int& p) const { p = std::min(std::max(p, 0), Maximum); }

TRect TBitmapScrollBar::GetThumbRect() const {
    int off;
    // During a drag the thumb follows the pointer pixel by pixel instead of standing at the
    // rounded place of Position. The inner max keeps the clamp's bounds in order when the thumb is
    // longer than the track.
    if (Dragging) {
        off = AxisOf(DragThumbOffset) + (AxisOf(DragLastPoint) - AxisOf(DragStartPoint));
        off = std::clamp(off, 0, std::max(Travel(), 0));
    } else {
        off = PositionToOffset(Position);
    }
    TRect t = ThumbCell.Offset(TrackRect.left, TrackRect.top);
    if (Vertical)
        t = t.Offset(TrackWidth / 2 - ThumbCell.Width() / 2, off);
    else
        t = t.Offset(off, TrackHeight / 2 - ThumbCell.Height() / 2);
    return t;
}

TRect TBitmapScrollBar::GetFirstArrowRect() const {
    if (ArrowCell.IsEmpty()) return {};
    if (Vertical) return ArrowCell.Offset(TrackWidth / 2 - ArrowCell.Width() / 2, 0);
    return ArrowCell.Offset(0, TrackHeight / 2 - ArrowCell.Height() / 2);
}

TRect TBitmapScrollBar::GetSecondArrowRect() const {
    if (ArrowCell.IsEmpty()) return {};
    if (Vertical) return ArrowCell.Offset(TrackWidth / 2 - ArrowCell.Width() / 2, TrackRect.bottom);
    return ArrowCell.Offset(TrackRect.right, TrackHeight / 2 - ArrowCell.Height() / 2);
}

// Returns a scroll code, or -1 for no part. Arrows are tested before the thumb, and the thumb
// before the track around it. Code 4 means beside the thumb across the bar's axis; StepValue
// leaves the position unchanged for it.
int TBitmapScrollBar::HitTest(TPoint p) const {
    const TPoint q{p.x - (Placement.right - GetBarRect().Width()), p.y - Placement.top};
    if (!BarRect.Contains(q)) return -1;
    if (GetFirstArrowRect().Contains(q)) return 0;
    if (GetSecondArrowRect().Contains(q)) return 1;
    const TRect t = GetThumbRect();
    if (t.Contains(q)) return 5;
    if (!Vertical) {
        if (q.y > t.bottom) return 4;
        if (q.x < t.left) return 2;
        if (q.x >= t.right) return 3;
        return -1;
    }
    if (q.x > t.right || q.x < t.left) return 4;
    if (q.y < t.top) return 2;
    if (q.y >= t.bottom) return 3;
    return -1;
}

TPoint TBitmapScrollBar::GetOwnerScrollOffset() const { return Owner ? Owner->ScrollOffset() : TPoint{}; }

int TBitmapScrollBar::HitTestAtCursor() const {
    if (!Owner) return HitTest({0, 0});
    const TPoint c = Owner->CursorClientPos();
    // Placement is compared with scrolled coordinates, so the scroll offset is added to the client
    // position. MouseDown and MouseMove hand their point to HitTest unchanged, so their caller
    // must pass it in that same space.
    const TPoint s = GetOwnerScrollOffset();
    return HitTest({c.x + s.x, c.y + s.y});
}

// The result may lie outside 0 to Maximum; callers clamp it. With PageByTrack, a mouse page equals
// the track length in pixels, taken as position units, and PageStep is not used.
int TBitmapScrollBar::StepValue(int code, bool mouse) const {
    const int page = (mouse && PageByTrack) ? (Vertical ? TrackHeight : TrackWidth) : PageStep;
    switch (code) {
        case 0: return Position - LineStep;
        case 1: return Position + LineStep;
        case 2: return Position - page;
        case 3: return Position + page;
        default: return Position;
    }
}

void TBitmapScrollBar::MouseDown(uint32_t, TPoint p) {
    if (!Visible || !Enabled) return;
    const int code = HitTest(p);
    if (code < 0) return;
    int value = StepValue(code, true);
    // Records where the thumb stood and where it was gripped, so later moves shift it by the
    // pointer's travel and it doesn't jump to the pointer. The position stays as it is, but
    // SetPosition below still repaints and shows the thumb pressed.
    if (code == 5) {
        Dragging = 1;
        if (Owner) Owner->SetCapture();
        const int off = PositionToOffset(Position);
        DragThumbOffset = Vertical ? TPoint{0, off} : TPoint{off, 0};
        DragStartPoint = DragLastPoint = p;
    }
    ClampPosition(value);
    // Must precede SetPosition, whose repaint looks at ArrowPressed to choose the pressed picture.
    if (code == 0 || code == 1) {
        ArrowPressed = 1;
        shownArrow_ = code;
    }
    SetPosition(value, code);
    // Arrows and track pages repeat; the thumb and the area beside it do not. RepeatRunning keeps
    // a second press from starting the timer again before MouseUp.
    if (AutoRepeat && code <= 3 && !RepeatRunning && Owner) {
        RepeatRunning = 1;
        Owner->SetTimer(kScrollBarTimerId, SystemTimerInterval(RepeatInterval));
    }
}

void TBitmapScrollBar::MouseMove(uint32_t keys, TPoint p) {
    if (!Visible || !Enabled || !HoldsMouse()) return;
    // A move without the left button means the release was not delivered here, so it is handled as
    // one.
    if (!(keys & MK_LBUTTON)) {
        MouseUp(keys, p);
        return;
    }
    if (!Dragging) {
        // A held arrow shows pressed only while the pointer is on it.
        const int at = HitTest(p);
        const int shown = (at == 0 || at == 1) ? at : -1;
        // Repaints when the pointer enters or leaves an arrow, not on each move.
        if (shown != shownArrow_ && Owner) {
            shownArrow_ = shown;
            if (auto dc = Owner->ClientDC()) Paint(*dc, Origin, false, true);
        }
        return;
    }
    // Stored before SetPosition because the repaint places the thumb from it. Gripped at offset 37
    // and moved 74 pixels, the thumb is at 111, which with a travel of 148 and Maximum 100 gives
    // position 75.
    DragLastPoint = p;
    int value = OffsetToPosition(AxisOf(DragThumbOffset) + AxisOf(p) - AxisOf(DragStartPoint));
    ClampPosition(value);
    SetPosition(value, 5);
}

void TBitmapScrollBar::MouseUp(uint32_t, TPoint) {
    if (!Visible || !Enabled) return;
    if (Dragging) {
        // Cleared before SetPosition so that its repaint draws the thumb unpressed, at the pixel
        // that belongs to Position.
        Dragging = 0;
        SetPosition(Position, 5);
        if (Owner) Owner->ReleaseCapture();
    }
    if (Owner) Owner->KillTimer(kScrollBarTimerId);
    RepeatRunning = 0;
    if (ArrowPressed) {
        ArrowPressed = 0;
        if (Owner) {
            auto dc = Owner->ClientDC();
            if (dc) Paint(*dc, Origin, false, true);
        }
    }
}

void TBitmapScrollBar::Timer(uint32_t id) {
    if (!Visible || !Enabled || id != kScrollBarTimerId) return;
    // The part under the pointer is looked up anew at each tick. Paging therefore pauses once the
    // thumb lies under the pointer, and moving onto the other arrow reverses the direction. The
    // timer itself runs on until MouseUp.
    const int code = HitTestAtCursor();
    if (code < 0 || code > 3) return;
    int value = StepValue(code, true);
    ClampPosition(value);
    SetPosition(value, code);
}

void TBitmapScrollBar::KeyDown(uint32_t key, uint32_t, uint32_t) {
    if (!Visible || !Enabled) return;
    // Without an owner Ctrl counts as up, so Home and End do nothing.
    const bool ctrl = Owner ? Owner->IsCtrlDown() : false;
    int value, code;
    switch (key) {
        case VK_PRIOR: value = Position - PageStep, code = 2; break;
        case VK_NEXT: value = Position + PageStep, code = 3; break;
        case VK_UP:
            if (!Vertical) return;
            value = Position - LineStep, code = 0;
            break;
        case VK_DOWN:
            if (!Vertical) return;
            value = Position + LineStep, code = 1;
            break;
        case VK_LEFT:
            if (Vertical) return;
            value = Position - LineStep, code = 0;
            break;
        case VK_RIGHT:
            if (Vertical) return;
            value = Position + LineStep, code = 1;
            break;
        case VK_HOME:
            if (!ctrl) return;
            value = 0, code = 5;
            break;
        case VK_END:
            if (!ctrl) return;
            value = Maximum, code = 5;
            break;
        default: return;
    }
    ClampPosition(value);
    SetPosition(value, code);
}

// Stores the position as given, so callers clamp first. The listener hears of it only when it
// differs from the last one reported, but the bar is repainted either way, which callers use to
// refresh the pressed look.
void TBitmapScrollBar::SetPosition(int position, int code) {
    Position = position;
    if (Position != NotifiedPosition && Listener) {
        Listener->Scroll(code, NotifiedPosition, *this);
        // Written after the call, so a Position changed directly by the listener inside Scroll
        // counts as already reported.
        NotifiedPosition = Position;
    }
    if (Owner) {
        auto dc = Owner->ClientDC();
        if (dc) Paint(*dc, Origin, false, true);
    }
}

void TBitmapScrollBar::Paint(TDC& dc, TPoint origin, bool capture, bool notify) {
    Origin = origin;
    // The listener gets Origin by reference and may move the bar. This comes before the visibility
    // test, so a hidden bar's origin is kept current too.
    if (notify && Listener) Listener->PlaceScrollBar(Origin);
    if (!Visible) return;
    const TRect bar = GetBarRect();
    // Painting without the host's surfaces is a host fault; draw nothing then.
    if (!Background || Background->isNull()) return;
    if (Transparent) {
        if (!Buffer || Buffer->isNull()) return;
        // The pixels beneath the bar are saved once and reused by later paints. The host's picture
        // must be in dc without the bar at that moment, or the bar would become part of its own
        // background. Setting CapturePending again allows a new capture.
        if (capture && CapturePending) {
            CapturePending = 0;
            TDC bg(*Background);
            BitBlt(bg, 0, 0, bar.Width(), bar.Height(), &dc, Origin.x, Origin.y, SRCCOPY);
        }
        {
            TDC buf(*Buffer);
            BitBlt(buf, 0, 0, bar.Width(), bar.Height(), Background, 0, 0, SRCCOPY);
            Compose(buf);
        }
        BitBlt(dc, Origin.x, Origin.y, bar.Width(), bar.Height(), Buffer, 0, 0, SRCCOPY);
    } else {
        {
            // An opaque bar needs no saved pixels, so Background itself serves as the drawing
            // surface and Buffer may be null.
            TDC bg(*Background);
            bg.FillRect(bar, BarColor);
            Compose(bg);
        }
        BitBlt(dc, Origin.x, Origin.y, bar.Width(), bar.Height(), Background, 0, 0, SRCCOPY);
    }
}

// The order matters: the thumb covers the groove, and DrawArrows takes its key colour from the
// background colour that DrawGroove sets and DrawTicks restores.
void TBitmapScrollBar::Compose(TDC& s) {
    DrawGroove(s);
    DrawTicks(s);
    DrawThumb(s);
    DrawArrows(s);
}

void TBitmapScrollBar::DrawGroove(TDC& s) {
    int t = GrooveThickness;
    // A filled groove of 4 or less is widened to 6, while 5 stays 5.
    if (FillGroove && GrooveThickness <= 4) t = 6;
    s.SetBkColor(BarColor);
    const TRect& tr = TrackRect;
    TRect g;
    if (!Vertical) {
        const int top = tr.top + TrackHeight / 2 - t / 2;
        // Both ends are inset by half a thumb, so the groove spans the path of the thumb's centre.
        g = {tr.left + ThumbCell.Width() / 2, top, tr.left + TrackWidth - ThumbCell.Width() / 2, top + t};
    } else {
        const int left = tr.left + TrackWidth / 2 - t / 2;
        g = {left, tr.top + ThumbCell.Height() / 2, left + t, tr.top + TrackHeight - ThumbCell.Height() / 2};
    }
    if (FillGroove) {
        const TRect th = GetThumbRect();
        if (!Vertical) {
            s.FillRect({g.left, g.top, th.left, g.bottom}, BeforeColor);
            // At the far end the thumb reaches beyond the groove. With a track of 168 and a thumb
            // of 20, the groove ends at 158 and the thumb at 168; the min then leaves a rectangle
            // of zero width.
            s.FillRect({std::min(g.right, th.right), g.top, g.right, g.bottom}, AfterColor);
        } else {
            s.FillRect({g.left, g.top, g.right, th.top}, BeforeColor);
            s.FillRect({g.left, std::min(g.bottom, th.bottom), g.right, g.bottom}, AfterColor);
        }
    }
    if (Border) DrawObjectFrame(&s, g, 9, nullptr, false);
}

void TBitmapScrollBar::DrawTicks(TDC& s) {
    if (!TickMarks) return;
    const COLORREF saved = s.BkColor();
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    std::vector<int> positions;
    // Below a Maximum of 10 the step is 0 and would never end the loop, so just the two ends are
    // marked. Integer division can give more than eleven ticks: 25 has step 2, hence 0 to 24 by
    // twos, plus 25.
    const int step = Maximum / 10;
    if (step == 0) {
        positions.push_back(0);
    } else {
        // The 64-bit counter keeps the last addition from overflowing when Maximum is near the top
        // of the int range.
        for (int64_t v = 0; v < Maximum; v += step) positions.push_back(int(v));
    }
    positions.push_back(Maximum);
    const TRect& tr = TrackRect;
    for (int v : positions) {
        const int off = PositionToOffset(v);
        if (!Vertical) {
            const int x = tr.left + ThumbCell.Width() / 2 + off;
            const int y = tr.top + ThumbCell.Height() + 2;
            const int len = (v == 0 || v == Maximum) ? 5 : 3;
            s.FillRect({x, y, x + 1, y + len}, ink);
        } else {
            const int y = tr.top - 1 + off + ThumbCell.Height() / 2;
            // Length of the marks on either side of the thumb: a track 30 wide and a thumb 22 wide
            // give 15 - 10 + 1 = 6.
            const int g = TrackWidth / 2 - (ThumbCell.Width() - 2) / 2 + 1;
            s.FillRect({tr.left, y, tr.left + g, y + 1}, ink);
            s.FillRect({tr.right - 1 - g, y, tr.right - 1, y + 1}, ink);
        }
    }
    s.SetBkColor(saved);
}

void TBitmapScrollBar::DrawThumb(TDC& s) {
    const ImageSpec spec = ThumbSpec(ThumbStyle, Vertical);
    if (!spec.id || ThumbCell.IsEmpty()) return;
    // A disabled bar shows the same thumb picture as a dragged one.
    const bool pressed = Dragging || !Enabled;
    const TRect t = GetThumbRect();
    if (ThumbStyle == kThumbTwoBitmaps) {
        DrawCell(s, LoadBitmapResource(pressed ? IDB_THUMB_4 : IDB_THUMB_3), 0, ThumbCell.Width(), t.left, t.top, true);
        return;
    }
    // Styles with a single cell have no pressed picture and stay on cell 0; cell 1 would lie past
    // the bitmap's edge.
    const int cell = (pressed && spec.cells > 1) ? 1 : 0;
    // The bitmap is drawn unmapped here, because mapping would replace the light yellow that
    // DrawCell has to recognise and skip.
    if (ThumbStyle == kThumbKeyedCells && Transparent) {
        DrawCell(s, LoadBitmapResource(spec.id), cell, ThumbCell.Width(), t.left, t.top, true);
        return;
    }
    DrawCell(s, MapScrollBarBitmap(LoadBitmapResource(spec.id), BarColor), cell, ThumbCell.Width(), t.left, t.top,
             false);
}

void TBitmapScrollBar::DrawArrows(TDC& s) {
    const ImageSpec spec = ArrowSpec(ArrowStyle, Vertical);
    if (!spec.id || ArrowCell.IsEmpty()) return;
    const QImage bmp = MapScrollBarBitmap(LoadBitmapResource(spec.id), s.BkColor());
    // The pressed look depends on where the pointer is at paint time, so a held arrow springs back
    // when the pointer leaves it. Cells 0 and 1 are the two arrows at rest, 2 and 3 the same two
    // pressed.
    const int hit = ArrowPressed ? HitTestAtCursor() : -1;
    const TRect a = GetFirstArrowRect(), b = GetSecondArrowRect();
    DrawCell(s, bmp, hit == 0 ? 2 : 0, ArrowCell.Width(), a.left, a.top, false);
    DrawCell(s, bmp, hit == 1 ? 3 : 1, ArrowCell.Width(), b.left, b.top, false);
}

// ---- Owner over a buffered widget ----

struct TWidgetScrollOwner::Timers {
    std::map<uint32_t, std::unique_ptr<plat::Timer>> byId;
};

TWidgetScrollOwner::TWidgetScrollOwner(TBufferedWidget* widget) : widget_(widget), timers_(std::make_unique<Timers>()) {}
// Defined here, where Timers is a complete type, as the unique_ptr needs that to delete it.
TWidgetScrollOwner::~TWidgetScrollOwner() = default;

void TWidgetScrollOwner::SetCapture() {
    if (widget_) widget_->grabMouse();
}
void TWidgetScrollOwner::ReleaseCapture() {
    if (widget_) widget_->releaseMouse();
}
void TWidgetScrollOwner::SetTimer(uint32_t id, uint32_t ms) {
    auto& t = timers_->byId[id];
    // Created on first use and restarted afterwards. The handler is looked up when the timer
    // fires, so it may be set or replaced after the timer has started.
    if (!t) t = std::make_unique<plat::Timer>([this, id] {
        if (handler_) handler_(id);
    });
    t->Start(ms);
}
void TWidgetScrollOwner::KillTimer(uint32_t id) {
    auto it = timers_->byId.find(id);
    // The timer is stopped but kept in the map for the next SetTimer. An id that was never started
    // is ignored.
    if (it != timers_->byId.end()) it->second->Stop();
}
// Each call makes a new context that the caller owns. Without a widget it returns null, so callers
// test it before painting.
std::unique_ptr<TDC> TWidgetScrollOwner::ClientDC() {
    if (!widget_) return nullptr;
    return std::make_unique<TDC>(widget_->Buffer());
}
TPoint TWidgetScrollOwner::CursorClientPos() {
    if (!widget_) return {};
    const QPoint p = widget_->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}
bool TWidgetScrollOwner::IsCtrlDown() {
    // The state as of the input read so far (the key being handled), not the keyboard's now.
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}
