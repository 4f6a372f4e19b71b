#include "sys/Screen.h"
namespace plat {
ScreenMetrics GetScreenMetrics() { return {}; }
ScopedScreen::ScopedScreen(const ScreenMetrics& m) : hadPrevious_(false) {}
ScopedScreen::ScopedScreen(int32_t w, int32_t h) : hadPrevious_(false) {}
ScopedScreen::~ScopedScreen() = default;
}  // namespace plat
