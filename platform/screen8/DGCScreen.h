#pragma once
// The 640x480 8-bit display: front and back buffer, palette, flip, fades of
// one step per displayed frame, the held state of keys and screenshots.
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

#include "screen8/Surface8.h"

namespace plat {

class TDGCScreen {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    TDGCScreen();

    Surface8& Front() { return front_; }
    Surface8& Back() { return back_; }
    const Surface8& Front() const { return front_; }

    void SetPalette(const Palette8& p) { palette_ = p; }
    const Palette8& GetPalette() const { return palette_; }

    // The back buffer becomes what is shown; it keeps its contents.
    void Flip() { front_ = back_; }

    // Fades are queued; each displayed frame takes one step. A fade out dims
    // the picture shown when it was asked for; a fade in brightens the front buffer.
    void FadeOut(int steps);
    void FadeIn(int steps);
    bool Fading() const { return !fade_.empty(); }
    // Makes the next queued step the one shown (the presenter calls it once per frame while fading).
    void FadeStep();
    // What to show now and its palette (dimmed by the step shown).
    const Surface8& Shown() const;
    Palette8 ShownPalette() const;

    void SetKeyHeld(int code, bool down);
    bool KeyHeld(int code) const { return held_.count(code) != 0; }
    void ReleaseAllKeys() { held_.clear(); }

    // An 8-bit BMP of a surface with the current palette.
    std::string SaveSurface(const Surface8& s) const { return WriteBmp8(s, palette_); }

private:
    struct Step {
        int k, n;
        bool snapshot;
    };
    Surface8 front_, back_, snapshot_;
    Palette8 palette_{};
    std::deque<Step> fade_;
    Step current_{1, 1, false};  // the step shown now
    std::unordered_set<int> held_;
};

}  // namespace plat
