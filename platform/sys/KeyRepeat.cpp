/*
 * Finds out from the X server whether one key is exempt from auto-repeat while repeat is on in
 * general, and at what rate others repeat.
 */
#include "sys/KeyRepeat.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace plat {

KeyRepeat ServerKeyRepeat(unsigned keycode) {
    KeyRepeat r;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* d = x11 ? x11->display() : nullptr;
    if (!d || keycode == 0 || keycode > 255) return r;
    XKeyboardState s{};
    XGetKeyboardControl(d, &s);
    if (s.global_auto_repeat != AutoRepeatModeOn) return r;
    // One bit per keycode: 38 is bit 6 of byte 4. A set bit means the server repeats it.
    if (s.auto_repeats[keycode / 8] & (1 << (keycode % 8))) return r;
    unsigned delay = 0, interval = 0;
    if (XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval) && delay > 0 && interval > 0) {
        r.delayMs = int(delay);
        r.intervalMs = int(interval);
    }
    r.unrepeated = true;
    return r;
}

}  // namespace plat
