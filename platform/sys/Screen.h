#pragma once
// Screen metrics of the primary screen, with an override for tests.
#include <cstdint>

#include "gdi/WinTypes.h"

namespace plat {

struct ScreenMetrics {
    int32_t width = 0;   // pixels
    int32_t height = 0;
    TRect workArea;      // the screen less panels and docks
    int32_t colorBits = 0;  // colour depth in bits per pixel
    int32_t dpiX = 96;   // logical dots per inch
    int32_t dpiY = 96;
};

// Metrics of the primary screen (or the override when one is set).
ScreenMetrics GetScreenMetrics();

// Replaces the screen's metrics while it lives (tests: a screen of the size a case needs).
class ScopedScreen {
public:
    explicit ScopedScreen(const ScreenMetrics& m);
    // width x height, work area = whole screen, 32 bits, 96 dpi.
    ScopedScreen(int32_t width, int32_t height);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    bool hadPrevious_;
    ScreenMetrics previous_;
};

}  // namespace plat
