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

}  // namespace plat
