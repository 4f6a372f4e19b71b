#pragma once
// Shows a TDGCScreen: a frameless full-screen window without a mouse cursor
// that draws the front buffer through the palette, scaled by the largest
// whole factor and centred on black. Frames come from a 60 Hz timer on the
// platform clock; queued fades take one step per frame and hold input.
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "screen8/DGCScreen.h"
#include "sys/KeyRelease.h"
#include "sys/Timer.h"

class QImage;

namespace plat {

// The platform's key code of a Qt key (0 when the game has no code for it).
int VirtualKeyOf(int qtKey);
// The palette expansion: an 8-bit surface as a 32-bit picture.
void ExpandPalette(const Surface8& src, const Palette8& pal, QImage& out);
// The same, each pixel made a scale x scale square.
void ExpandPaletteScaled(const Surface8& src, const Palette8& pal, int scale, QImage& out);

class ScreenWindow : public QWidget {
public:
    struct Events {
        std::function<void()> frame;          // once per frame while flipping is on
        std::function<void(int)> keyDown;     // repeated while held
        std::function<void(int)> keyUp;       // once, at the real release
        std::function<void(char)> character;  // 1252 byte
        std::function<void()> restore;        // back after deactivation or minimising
        std::function<void()> fadeDone;       // the fade queue ran empty
    };

    ScreenWindow(TDGCScreen& screen, Events events);
    ~ScreenWindow() override;

    void SetFlipping(bool on) { flipping_ = on; }
    // While on, key events wait (a program's start-up wait); they follow in order.
    void HoldInput(bool on) { inputHeld_ = on; }
    bool Flipping() const { return flipping_; }
    bool Active() const { return active_; }
    // One frame as the timer would run it (tests).
    void RunFrame();
    // Where the screen's (0, 0) lies in the window, and the scale factor.
    QPoint Origin() const;
    int Scale() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void ScheduleFrame();
    // Key events wait while the screen fades, as a blocked thread's input waits.
    void Deliver(std::function<void()> event);
    void DeliverWaiting();
    // Repeats of a held key the X server does not repeat (Ctrl), at its pace.
    void RepeatHeldKey();

    TDGCScreen& screen_;
    Events ev_;
    Timer timer_;
    KeyReleaseHold upHold_;
    bool releasedHeld_ = false;  // the key of the release held was held
    std::deque<std::function<void()>> waiting_;
    bool inputHeld_ = false;
    Timer repeat_;
    int repeatVk_ = 0;
    int repeatIntervalMs_ = 0;
    uint64_t startMs_ = 0, frameNo_ = 0;
    bool flipping_ = false;
    bool active_ = true;
    bool wasInactive_ = false;
    std::unique_ptr<QImage> image_;
};

}  // namespace plat
