#pragma once
// Drawing straight onto the screen, over every window: the dotted focus
// rectangle that follows a window being dragged. Drawn by inverting pixels,
// so drawing the same rectangle again removes it.
#include <functional>
#include <vector>

#include "gdi/WinTypes.h"

namespace plat {

// The pixels a focus rectangle inverts: every other pixel of its one-pixel
// border, those whose x + y is even, each once.
std::vector<TPoint> FocusRectDots(const TRect& r);

// Inverts a focus rectangle (screen coordinates) on the screen. Under X11 it
// is drawn on the root window through all windows; elsewhere nothing is
// drawn and the answer is false.
bool InvertScreenFocusRect(const TRect& r);

// Tests: while set, each rectangle goes here instead of onto the screen.
std::function<void(const TRect&)>& ScreenFocusRectHook();

}  // namespace plat
