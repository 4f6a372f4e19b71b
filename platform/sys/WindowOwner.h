#pragma once
// Ownership between top-level windows: an owned window stays above its
// owner. Under X11 the owned window is transient for its owner
// (WM_TRANSIENT_FOR), which window managers keep above it and minimise
// with it.
class QWidget;

namespace plat {

// Makes owner the owner of owned; a null owner gives owned up. Showing
// owned again drops it under X11: call it again once owned is shown.
void SetWindowOwner(QWidget* owned, QWidget* owner);

// Gives a shown top-level window an empty caption. Qt names a window without
// a title after the program; call it once the window is created (in its
// show event) and again after every change of its title.
void ClearWindowCaption(QWidget* window);

}  // namespace plat
