/*
 * Inverts the dots of a focus rectangle on the X11 root window. The dots are computed first, then
 * sent over Qt's own xcb connection with a graphics context made for this one call. A set hook
 * takes the rectangle before any display is looked for, and without an X11 connection the answer
 * is false.
 */
#include "sys/ScreenDraw.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace plat {

std::vector<TPoint> FocusRectDots(const TRect& r) {
    std::vector<TPoint> dots;
    if (r.right <= r.left || r.bottom <= r.top) return dots;
    auto add = [&](int32_t x, int32_t y) {
        if (((x + y) & 1) == 0) dots.push_back({x, y});
    };
    // The four sides share no pixel, since a dot inverted twice would vanish: {0, 0, 3, 3} gives
    // just its corners (0,0), (2,0), (0,2) and (2,2).
    for (int32_t x = r.left; x < r.right; ++x) add(x, r.top);
    if (r.bottom - 1 > r.top)
        for (int32_t x = r.left; x < r.right; ++x) add(x, r.bottom - 1);
    for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
        add(r.left, y);
        if (r.right - 1 > r.left) add(r.right - 1, y);
    }
    return dots;
}

std::function<void(const TRect&)>& ScreenFocusRectHook() {
    static std::function<void(const TRect&)> hook;
    return hook;
}

bool InvertScreenFocusRect(const TRect& r) {
    if (ScreenFocusRectHook()) {
        ScreenFocusRectHook()(r);
        return true;
    }
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    const std::vector<TPoint> dots = FocusRectDots(r);
    std::vector<xcb_point_t> points;
    points.reserve(dots.size());
    for (const TPoint& d : dots) points.push_back({int16_t(d.x), int16_t(d.y)});
    // Inverting on the root window through its children: what the screen shows.
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // The values must stand in the order of their mask bits, lowest first.
    const uint32_t values[] = {XCB_GX_INVERT, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
    xcb_create_gc(c, gc, screen->root, XCB_GC_FUNCTION | XCB_GC_SUBWINDOW_MODE, values);
    // One request holds a bounded number of points.
    constexpr size_t kChunk = 16000;
    for (size_t i = 0; i < points.size(); i += kChunk)
        xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, screen->root, gc, uint32_t(std::min(kChunk, points.size() - i)),
                       points.data() + i);
    xcb_free_gc(c, gc);
    // xcb buffers requests; unflushed, the dots could show up late.
    xcb_flush(c);
    return true;
}

}  // namespace plat
