/*
 * Answers with the primary screen's size, work area, depth and dpi, or with an override while one
 * is set. Each scoped override saves what stood before it and puts that back, so nested ones must
 * end in reverse order.
 */
#include "sys/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <optional>

namespace plat {
namespace {
std::optional<ScreenMetrics> g_override;
}

ScreenMetrics GetScreenMetrics() {
    if (g_override) return *g_override;
    ScreenMetrics m;
    QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) {
        m.width = 800;
        m.height = 600;
        m.workArea = {0, 0, 800, 600};
        m.colorBits = 32;
        return m;
    }
    const QRect g = s->geometry();
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 below: an area 1920
    // wide at 0 has right() 1919 and gives 1920.
    const QRect a = s->availableGeometry();
    m.width = g.width();
    m.height = g.height();
    // Work area relative to the screen's own origin, like the primary screen's.
    m.workArea = {a.left() - g.left(), a.top() - g.top(), a.right() + 1 - g.left(), a.bottom() + 1 - g.top()};
    m.colorBits = s->depth();
    m.dpiX = qRound(s->logicalDotsPerInchX());
    m.dpiY = qRound(s->logicalDotsPerInchY());
    return m;
}

ScopedScreen::ScopedScreen(const ScreenMetrics& m) : hadPrevious_(g_override.has_value()) {
    if (hadPrevious_) previous_ = *g_override;
    g_override = m;
}

ScopedScreen::ScopedScreen(int32_t width, int32_t height)
    : ScopedScreen(ScreenMetrics{width, height, TRect{0, 0, width, height}, 32, 96, 96}) {}

ScopedScreen::~ScopedScreen() {
    if (hadPrevious_)
        g_override = previous_;
    else
        g_override.reset();
}

}  // namespace plat
