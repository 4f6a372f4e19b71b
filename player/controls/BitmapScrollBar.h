#pragma once
// A scroll bar without a window of its own: a plain record that a page object
// embeds and paints into its host window, built from small resource bitmaps.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>

#include "gdi/Gdi.h"

class TBitmapScrollBar;

// Timer id of the auto-repeat on the owner window.
inline constexpr uint32_t kScrollBarTimerId = 17500;

// Told of position changes.
class TScrollAble {
public:
    virtual ~TScrollAble() = default;
    virtual void Scroll(int code, int previousPosition, TBitmapScrollBar& bar) = 0;
    virtual void PlaceScrollBar(plat::TPoint& origin) = 0;
};

// What the bar needs of the window it paints into.
class TScrollOwner {
public:
    virtual ~TScrollOwner() = default;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetTimer(uint32_t id, uint32_t ms) = 0;
    virtual void KillTimer(uint32_t id) = 0;
    // A device context on the client area (the window's back buffer).
    virtual std::unique_ptr<plat::TDC> ClientDC() = 0;
    // Pointer position in client coordinates.
    virtual plat::TPoint CursorClientPos() = 0;
    // Scroll position of the window's scroller (position x unit), if any.
    virtual plat::TPoint ScrollOffset() { return {}; }
    virtual bool IsCtrlDown() = 0;
};

// Scroll codes passed to TScrollAble::Scroll.
enum : int {
    SB_CODE_HOST = -1,
    SB_CODE_LINEUP = 0,
    SB_CODE_LINEDOWN = 1,
    SB_CODE_PAGEUP = 2,
    SB_CODE_PAGEDOWN = 3,
    SB_CODE_BESIDE = 4,
    SB_CODE_THUMB = 5,
};

// Virtual keys the bar handles.
enum : uint32_t { VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                  VK_RIGHT = 0x27, VK_DOWN = 0x28 };
// Mouse key flag: left button down.
inline constexpr uint32_t MK_LBUTTON = 0x1;
inline constexpr uint32_t MK_SHIFT = 0x4;

class TBitmapScrollBar {
public:
    TBitmapScrollBar();
    void Reset();

    void Layout();
    plat::TRect GetBarRect() const;
    void Paint(plat::TDC& dc, plat::TPoint origin, bool captureBackground, bool notify);
    void MouseDown(uint32_t keys, plat::TPoint p);
    void MouseMove(uint32_t keys, plat::TPoint p);
    void MouseUp(uint32_t keys, plat::TPoint p);
    // A drag or a held arrow: the host passes every mouse move on, wherever
    // the pointer is, until the button comes up.
    bool HoldsMouse() const { return Visible && Enabled && (Dragging || ArrowPressed); }
    void Timer(uint32_t id);
    void KeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void SetPosition(int position, int code);
    void ClampPosition(int& position) const;

    int HitTest(plat::TPoint p) const;
    int HitTestAtCursor() const;
    plat::TRect GetThumbRect() const;
    plat::TRect GetFirstArrowRect() const;
    plat::TRect GetSecondArrowRect() const;
    int PositionToOffset(int position) const;
    int OffsetToPosition(int offset) const;
    plat::TPoint GetOwnerScrollOffset() const;

    // The stored settings take their defaults from their list
    // (ScrollBarFields.h); the rest is the bar's live state.
    int32_t Position = 0;
    int32_t NotifiedPosition = 0;
    int32_t TrackWidth = 0, TrackHeight = 0;
    plat::COLORREF BarColor = 0;
    int32_t Maximum = 0;
    int32_t GrooveThickness = 0;
    plat::TRect ThumbCell;
    plat::TRect Placement;
    plat::TRect BarRect;
    plat::TRect TrackRect;
    plat::TRect ArrowCell;
    plat::TPoint Origin;
    plat::TPoint DragThumbOffset;
    plat::TPoint DragStartPoint;
    plat::TPoint DragLastPoint;
    int32_t PageStep = 2;
    int32_t RepeatInterval = 0;
    int32_t LineStep = 10;
    int32_t ThumbStyle = 0;
    int32_t ArrowStyle = 0;
    uint16_t Enabled = 1;
    uint16_t Dragging = 0;
    uint16_t Visible = 0;
    uint16_t Vertical = 0;
    uint16_t AutoRepeat = 1;
    uint16_t TickMarks = 0;
    uint16_t PageByTrack = 1;
    uint16_t ArrowPressed = 0;
    uint16_t Transparent = 0;
    uint16_t FillGroove = 0;
    uint16_t RepeatRunning = 0;
    uint16_t CapturePending = 1;
    uint16_t Border = 0;
    plat::COLORREF BeforeColor = 0;
    plat::COLORREF AfterColor = 0;
    uint8_t Reserved[32] = {};
    QImage* Background = nullptr;  // given and freed by the host
    QImage* Buffer = nullptr;      // given and freed by the host
    TScrollAble* Listener = nullptr;
    TScrollOwner* Owner = nullptr;

private:
    // The arrow drawn pressed while one is held (0, 1), -1 for none.
    int shownArrow_ = -1;
    struct DefaultsTag {};
    explicit TBitmapScrollBar(DefaultsTag);
    int Travel() const;
    int AxisOf(plat::TPoint p) const { return Vertical ? p.y : p.x; }
    int StepValue(int code, bool mouse) const;
    void Compose(plat::TDC& surface);
    void DrawGroove(plat::TDC& surface);
    void DrawTicks(plat::TDC& surface);
    void DrawThumb(plat::TDC& surface);
    void DrawArrows(plat::TDC& surface);
};

// Values of TBitmapScrollBar::ThumbStyle that draw differently from the
// others (the styles 1 to 5 pick the thumb pictures).
enum : int32_t {
    kThumbKeyedCells = 2,  // two cells; drawn with the key colour transparent in transparent mode
    kThumbTwoBitmaps = 3,  // normal and pressed in two bitmaps, always keyed
};

// The fourteen scroll-bar bitmaps, registered as bitmap resources by number.
enum : int {
    IDB_THUMB_1 = 7101,
    IDB_THUMB_2,
    IDB_THUMB_3,
    IDB_THUMB_4,
    IDB_THUMB_5,
    IDB_THUMB_6,
    IDB_THUMB_7,
    IDB_THUMB_8,
    IDB_THUMB_9,
    IDB_THUMB_10,
    IDB_SCR_1 = 7121,
    IDB_SCR_2,
    IDB_SCR_3,
};
// Registers the scroll-bar bitmaps (idempotent).
void RegisterScrollBarBitmaps();
// A bitmap mapped to the user-interface colours, light yellow becoming key.
QImage MapScrollBarBitmap(const QImage& src, plat::COLORREF key);

// Owner services over a buffered widget: capture, timers routed back to a
// callback, the widget's back buffer as client area, the cursor from QCursor.
class TWidgetScrollOwner : public TScrollOwner {
public:
    explicit TWidgetScrollOwner(plat::TBufferedWidget* widget);
    ~TWidgetScrollOwner() override;
    // Called with the timer id when an owner timer fires.
    void SetTimerHandler(std::function<void(uint32_t)> handler) { handler_ = std::move(handler); }
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetTimer(uint32_t id, uint32_t ms) override;
    void KillTimer(uint32_t id) override;
    std::unique_ptr<plat::TDC> ClientDC() override;
    plat::TPoint CursorClientPos() override;
    bool IsCtrlDown() override;

private:
    plat::TBufferedWidget* widget_;
    std::function<void(uint32_t)> handler_;
    struct Timers;
    std::unique_ptr<Timers> timers_;
};
