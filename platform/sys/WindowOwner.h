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

// The window a box or dialog that names no owner belongs to: the program's
// modal window, else its active one, else the first window it shows that
// takes the focus; none before the program shows one.
QWidget* DefaultOwner();

// For a dialog shown while its owner takes no input (shown without a modal
// loop over a disabled owner): owned by the owner and modal to it, so that a
// window manager keeps it above the owner and gives it the focus a click on
// the owner would take. The dialog is of the dialog type; call this before it
// is first shown.
void SetModalOwner(QWidget* dialog, QWidget* owner);

// From now on a window that a modal window blocks passes an activation it
// gets (a click on it under a window manager that focuses what is clicked)
// on to the modal window, which is raised and takes the keys, as on Windows,
// where a blocked owner is never activated. And when a modal window closes
// while the display's focus is nowhere (no window manager hands it on), its
// owner is activated and takes the keys again. Without a GUI application nothing.
void PassActivationToModalWindows();

// Gives a shown top-level window an empty caption. Qt names a window without
// a title after the program; call it once the window is created (in its
// show event) and again after every change of its title.
void ClearWindowCaption(QWidget* window);

// The parts of a top-level window's frame, as a window manager is asked to
// draw them and to offer their functions (_MOTIF_WM_HINTS under X11).
enum : unsigned {
    kFrameCaption = 0x1,   // a caption (title bar) with a border; the window moves
    kFrameSizing = 0x2,    // a sizing border; without a caption a plain border
    kFrameMinimise = 0x4,  // a minimise box
    kFrameMaximise = 0x8,  // a maximise box
    kFrameClose = 0x10,    // a system menu and close box
};
// Asks for exactly these frame parts; none is a window without frame. Qt
// writes its own reading of the window flags whenever it makes the native
// window or changes its flags: call this again afterwards.
void SetFrameParts(QWidget* window, unsigned parts);

// Calls gone, from the event loop, when the native window of the top-level
// window is destroyed by another program (`xdotool windowclose`, a window
// manager's kill): the window is then gone from the screen, though the widget
// lives on. The toolkit's own making anew of the window does not count. Held
// by a poll or short wait like our own events. One watch per window.
void WatchWindowGone(QWidget* window, std::function<void()> gone);

}  // namespace plat
