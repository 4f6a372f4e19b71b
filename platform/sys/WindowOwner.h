#pragma once
// Ownership between top-level windows: an owned window stays above its
// owner. Under X11 the owned window is transient for its owner
// (WM_TRANSIENT_FOR), which window managers keep above it and minimise
// with it.
#include <functional>

class QWidget;

namespace plat {

// Makes owner the owner of owned; a null owner gives owned up. Showing
// owned again drops it under X11: call it again once owned is shown.
void SetWindowOwner(QWidget* owned, QWidget* owner);

// Gives a shown top-level window an empty caption. Qt names a window without
// a title after the program; call it once the window is created (in its
// show event) and again after every change of its title.
void ClearWindowCaption(QWidget* window);

// Calls gone, from the event loop, when the native window of the top-level
// window is destroyed by another program (`xdotool windowclose`, a window
// manager's kill): the window is then gone from the screen, though the widget
// lives on. The toolkit's own making anew of the window does not count. Held
// by a poll or short wait like our own events. One watch per window.
void WatchWindowGone(QWidget* window, std::function<void()> gone);

}  // namespace plat
