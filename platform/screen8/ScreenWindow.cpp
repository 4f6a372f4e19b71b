/*
 * Drives the display from a timer and turns Qt key events into callbacks. Each frame first
 * delivers key events that had to wait, then either takes one fade step or runs the frame callback
 * and flips, and last asks for a repaint. Key presses, releases and repeats all go through
 * Deliver, which queues them during a fade or while input is held. The screen is kept by reference
 * and must outlive the window.
 */
#include "screen8/ScreenWindow.h"

#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <cstring>

#include "sys/Clock.h"
#include "sys/KeyRepeat.h"
#include "text/Cp1252.h"

namespace plat {

// Letters and digits give their ASCII codes, and F5 gives 112 + 4 = 116. A key with code 0 sets no
// held state and sends no keyDown, but its text can still arrive as a character.
int VirtualKeyOf(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: return 0;
    }
}

void ExpandPalette(const Surface8& src, const Palette8& pal, QImage& out) {
    if (out.width() != src.Width() || out.height() != src.Height() || out.format() != QImage::Format_RGB32)
        out = QImage(src.Width(), src.Height(), QImage::Format_RGB32);
    uint32_t lut[256];
    // One 32-bit pixel per palette entry, laid out as 0xFFRRGGBB: the colour 1, 2, 3 becomes
    // 0xFF010203.
    for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | uint32_t(pal[i].r) << 16 | uint32_t(pal[i].g) << 8 | pal[i].b;
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* s = src.Pixels() + size_t(y) * src.Pitch();
        auto* d = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < src.Width(); ++x) d[x] = lut[s[x]];
    }
}

void ExpandPaletteScaled(const Surface8& src, const Palette8& pal, int scale, QImage& out) {
    if (scale <= 1) {
        ExpandPalette(src, pal, out);
        return;
    }
    const int w = src.Width() * scale, h = src.Height() * scale;
    if (out.width() != w || out.height() != h || out.format() != QImage::Format_RGB32)
        out = QImage(w, h, QImage::Format_RGB32);
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | uint32_t(pal[i].r) << 16 | uint32_t(pal[i].g) << 8 | pal[i].b;
    const size_t rowBytes = size_t(w) * 4;
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* s = src.Pixels() + size_t(y) * src.Pitch();
        auto* d = reinterpret_cast<uint32_t*>(out.scanLine(y * scale));
        for (int x = 0; x < src.Width(); ++x) {
            const uint32_t c = lut[s[x]];
            for (int k = 0; k < scale; ++k) *d++ = c;
        }
        const uchar* first = out.constScanLine(y * scale);
        // The row is widened once and then copied: at scale 2, source row 3 fills rows 6 and 7.
        // The pointer first stays valid, as the scanLine call above has already detached the
        // picture.
        for (int k = 1; k < scale; ++k) std::memcpy(out.scanLine(y * scale + k), first, rowBytes);
    }
}

ScreenWindow::ScreenWindow(TDGCScreen& screen, Events events)
    : screen_(screen), ev_(std::move(events)), image_(std::make_unique<QImage>()) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setCursor(Qt::BlankCursor);
    // Qt no longer clears the background, so paintEvent has to cover the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    timer_.SetCallback([this] {
        RunFrame();
        ScheduleFrame();
    });
    repeat_.SetCallback([this] { RepeatHeldKey(); });
    // Must be set before the first ScheduleFrame, which counts from it.
    startMs_ = NowMs();
    ScheduleFrame();
}

// Frame n is due at start + n * 1000 / 60 ms, so sixty frames take one second.
void ScreenWindow::ScheduleFrame() {
    ++frameNo_;
    // Rounding the running total, not each interval, avoids drift: frames 1, 2 and 3 are due at
    // 16, 33 and 50 ms.
    const uint64_t due = startMs_ + frameNo_ * 1000 / 60, now = NowMs();
    if (due <= now) {
        // far behind (a blocked thread): start counting again from now
        startMs_ = now;
        frameNo_ = 1;
        timer_.Start(16, true);
        return;
    }
    timer_.Start(uint32_t(due - now), true);
}

ScreenWindow::~ScreenWindow() {
    // Both callbacks capture this, so they must not fire once the window is being destroyed.
    timer_.Stop();
    repeat_.Stop();
}

void ScreenWindow::RunFrame() {
    DeliverWaiting();
    if (screen_.Fading()) {
        screen_.FadeStep();
        // Called after the last step, when the queue is empty, so the callback may queue the next
        // fade.
        if (!screen_.Fading() && ev_.fadeDone) ev_.fadeDone();
    } else if (flipping_ && ev_.frame) {
        ev_.frame();
        // If the frame callback itself asked for a fade, the flip is left out and the front buffer
        // stays as it was for that fade.
        if (!screen_.Fading()) screen_.Flip();
    }
    update();
}

int ScreenWindow::Scale() const {
    // Whole factors only: a window of 1920 by 1080 allows 3 across and 2 down, so 2 is used and
    // Origin is (320, 60). A smaller window still gets 1, and the picture is then cut off at its
    // edges.
    return std::max(1, std::min(width() / TDGCScreen::kWidth, height() / TDGCScreen::kHeight));
}

QPoint ScreenWindow::Origin() const {
    const int s = Scale();
    return QPoint((width() - TDGCScreen::kWidth * s) / 2, (height() - TDGCScreen::kHeight * s) / 2);
}

void ScreenWindow::paintEvent(QPaintEvent*) {
    ExpandPaletteScaled(screen_.Shown(), screen_.ShownPalette(), Scale(), *image_);
    QPainter p(this);
    const QRect shown(Origin(), image_->size());
    const QRegion border = QRegion(rect()).subtracted(shown);
    for (const QRect& r : border) p.fillRect(r, Qt::black);
    p.drawImage(Origin(), *image_);
}

void ScreenWindow::keyPressEvent(QKeyEvent* e) {
    const int vk = VirtualKeyOf(e->key());
    bool repeat = e->isAutoRepeat();
    if (upHold_.Press(vk, e->timestamp())) {
        // the key stays down: its release was the repeat's
        repeat = true;
        // The release had cleared the held state; this puts back what it was before.
        screen_.SetKeyHeld(vk, releasedHeld_);
    }
    if (vk && !repeat) {
        screen_.SetKeyHeld(vk, true);
        // a new key ends the repeat of the one before, as the keyboard does
        repeat_.Stop();
        repeatVk_ = 0;
        const KeyRepeat r = ServerKeyRepeat(e->nativeScanCode());
        if (r.unrepeated) {
            repeatVk_ = vk;
            repeatIntervalMs_ = r.intervalMs;
            repeat_.Start(uint32_t(r.delayMs), true);
        }
    }
    int c = -1;
    const QString t = e->text();
    // Alt with a key is a system key, as on Windows: it types nothing
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (t.size() == 1 && !alt && vk != 8 && vk != 13 && vk != 27) c = UnicodeToCp1252(t.at(0).unicode());
    // Both callbacks travel in one event, so a wait cannot separate a key from its character. The
    // values are captured by copy because the event may run long after this call.
    Deliver([this, vk, c] {
        if (vk && ev_.keyDown) ev_.keyDown(vk);
        if (c >= 32 && ev_.character) ev_.character(char(c));
    });
}

void ScreenWindow::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    const int vk = VirtualKeyOf(e->key());
    if (!vk) return;
    upHold_.Flush();
    if (vk == repeatVk_) {
        repeat_.Stop();
        repeatVk_ = 0;
    }
    // A key no longer marked as held, for example after the focus was lost, gets no keyUp.
    releasedHeld_ = screen_.KeyHeld(vk);
    screen_.SetKeyHeld(vk, false);
    const bool act = releasedHeld_;
    // The release is not delivered directly, because the next press may show that the key never
    // came up. act is a copy, as releasedHeld_ may belong to a later release by then.
    upHold_.Release(vk, e->timestamp(), [this, vk, act] {
        if (act) Deliver([this, vk] { if (ev_.keyUp) ev_.keyUp(vk); });
    });
}

void ScreenWindow::Deliver(std::function<void()> event) {
    // The check for waiting events keeps the order: a new key must not overtake those still queued
    // after a fade has ended.
    if (inputHeld_ || screen_.Fading() || !waiting_.empty()) {
        waiting_.push_back(std::move(event));
        return;
    }
    event();
}

// In order, until one of them starts a fade: the rest wait for its end.
void ScreenWindow::DeliverWaiting() {
    while (!waiting_.empty() && !inputHeld_ && !screen_.Fading()) {
        const std::function<void()> event = std::move(waiting_.front());
        // Removed before it runs, since the event may itself change the queue or start a fade.
        waiting_.pop_front();
        event();
    }
}

void ScreenWindow::RepeatHeldKey() {
    const int vk = repeatVk_;
    // Returning without a new start is what ends the repeat once the key is up.
    if (!vk || !screen_.KeyHeld(vk)) return;
    Deliver([this, vk] { if (ev_.keyDown) ev_.keyDown(vk); });
    repeat_.Start(uint32_t(repeatIntervalMs_), true);
}

void ScreenWindow::focusOutEvent(QFocusEvent* e) {
    repeat_.Stop();
    repeatVk_ = 0;
    upHold_.Flush();
    screen_.ReleaseAllKeys();
    QWidget::focusOutEvent(e);
}

void ScreenWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowStateChange) {
        const bool now = isActiveWindow() && !(windowState() & Qt::WindowMinimized);
        if (!now) {
            active_ = false;
            wasInactive_ = true;
            screen_.ReleaseAllKeys();
        } else if (!active_) {
            // Coming back can raise both an activation and a state change; only the first finds
            // active_ false, so restore runs once.
            active_ = true;
            if (wasInactive_ && ev_.restore) ev_.restore();
            wasInactive_ = false;
        }
    }
    QWidget::changeEvent(e);
}

}  // namespace plat
