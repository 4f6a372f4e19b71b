/*
 * Queues fades as dimming steps that FadeStep takes one by one; Shown and ShownPalette then give
 * the picture and palette for the step in force.
 */
#include "screen8/DGCScreen.h"

namespace plat {

TDGCScreen::TDGCScreen() : front_(kWidth, kHeight), back_(kWidth, kHeight) {}

void TDGCScreen::FadeOut(int steps) {
    if (steps <= 0) return;
    // A fade out asked for in the dark stays at 0 instead of flashing up.
    const Step& last = fade_.empty() ? current_ : fade_.back();
    const bool dark = last.k == 0;
    if (!dark && fade_.empty()) snapshot_ = front_;
    // Both ends are included: 4 steps queue five entries, 4 down to 0.
    for (int k = steps; k >= 0; --k) fade_.push_back(Step{dark ? 0 : k, steps, true});
}

void TDGCScreen::FadeIn(int steps) {
    if (steps <= 0) return;
    for (int k = 0; k <= steps; ++k) fade_.push_back(Step{k, steps, false});
}

void TDGCScreen::FadeStep() {
    if (fade_.empty()) return;
    current_ = fade_.front();
    fade_.pop_front();
    if (!current_.snapshot) snapshot_ = Surface8();
}

const Surface8& TDGCScreen::Shown() const {
    if (current_.snapshot && !snapshot_.Empty()) return snapshot_;
    return front_;
}

Palette8 TDGCScreen::ShownPalette() const {
    const int k = current_.k, n = current_.n;
    if (k >= n) return palette_;
    Palette8 p;
    for (int i = 0; i < 256; ++i)
        p[i] = Rgb8{uint8_t(palette_[i].r * k / n), uint8_t(palette_[i].g * k / n), uint8_t(palette_[i].b * k / n)};
    return p;
}

void TDGCScreen::SetKeyHeld(int code, bool down) {
    if (down) held_.insert(code);
    else held_.erase(code);
}

}  // namespace plat
