#pragma once
// A page transition over an area of a window: the steps paint on an overlay
// that starts as a copy of what the window shows, standing in for the screen.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "display/TransitionEffects.h"
#include "sys/Timer.h"

namespace plat {
class TDC;
}

// The picture of the transition over its window. It stays on top after the
// transition ends until its release condition holds at a repaint of the window,
// so the window's old picture never shows again between the last step and the
// new page.
class TTransitionOverlay : public QWidget {
public:
    TTransitionOverlay(QWidget* owner, const QRect& area, QImage picture);
    QImage& Picture() { return picture_; }
    void Refresh(const QRect& r) { update(r); }
    // Deletes itself at the first repaint of the owner for which ready() holds
    // (at once when there is no owner or ready holds already).
    void ReleaseWhen(std::function<bool()> ready);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QImage picture_;
    std::function<bool()> ready_;
};

class TTransition {
public:
    // area: in the owner's coordinates. callerDriven: the caller calls Timer
    // for every step; otherwise a timer of the transition drives it.
    TTransition(QWidget* owner, const plat::TRect& area, bool callerDriven);
    ~TTransition();
    TTransition(const TTransition&) = delete;
    TTransition& operator=(const TTransition&) = delete;

    // Both answer the step interval (ms). Start paints black, StartRestoring
    // brings back the captured picture. A transition that is not usable does
    // not start (Running stays false).
    uint32_t Start(int effect, int32_t durationMs);
    uint32_t StartRestoring(int effect, int32_t durationMs);
    // One step when id is 1234 or the transition is caller-driven.
    void Timer(int id);
    void Step();
    void Stop();

    // False when the transition's pictures could not be made (no room): it
    // then never runs.
    bool Usable() const { return usable_; }
    bool Running() const { return running_; }
    uint32_t Interval() const { return interval_; }
    int StepNumber() const { return step_; }
    int Steps() const { return effect_ ? effect_->Steps() : 0; }
    bool Blackout() const { return blackout_; }
    // What the area shows now (area-sized; its (0, 0) is the area's top left).
    const QImage& Screen() const;
    const QImage& Capture() const { return capture_; }
    // The overlay outlives the transition until ready() holds at a repaint.
    void KeepOverlayUntil(std::function<bool()> ready) { keepUntil_ = std::move(ready); }
    // Seed of the random effects (default: the tick count at start).
    void SetSeed(uint32_t seed) { seed_ = seed, seeded_ = true; }

private:
    uint32_t Begin(int effect, int32_t durationMs);
    void Paint(plat::TDC& dc, const TTransShape& shape);
    QImage& Surface();

    QPointer<QWidget> owner_;
    plat::TRect area_;
    bool callerDriven_;
    bool stepAllowed_ = true;
    bool running_ = false;
    bool usable_ = true;
    bool blackout_ = true;
    int step_ = 0;
    uint32_t interval_ = kTransMinInterval;
    uint32_t seed_ = 0;
    bool seeded_ = false;
    std::unique_ptr<TTransitionEffect> effect_;
    QImage capture_;  // the area's picture at construction
    QImage screen_;   // the area as shown now, while there is no overlay
    QPointer<TTransitionOverlay> overlay_;
    std::unique_ptr<plat::Timer> timer_;
    std::function<bool()> keepUntil_;
};

// The area a window shows, children included (a buffered window's own
// picture is its back buffer).
QImage CaptureWindowArea(QWidget* owner, const QRect& area);
