/*
 * Keeps a window centred on the screen and paints two small Qt widgets, a row of seven-segment
 * digits and a picture of a block. The centring object watches its window through an event filter,
 * which queues Centre(), and a timer, which calls it directly. Centre() records the frame margins
 * and size that later events are compared with. The widgets hold plain state, and paintEvent turns
 * it into filled rectangles or scaled cell pictures after blackening the whole area, as their
 * opaque attribute demands.
 */
#include "Widgets.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include "sys/Screen.h"

namespace pelto {

TScreenCentre::TScreenCentre(QWidget* window, bool followSize)
    : QObject(window), window_(window), followSize_(followSize), look_(new QTimer(this)) {
    window->installEventFilter(this);
    look_->setInterval(100);
    connect(look_, &QTimer::timeout, this, [this] {
        if (!window_->isVisible()) return look_->stop();
        // The position is corrected before the stop test below, so the last tick still centres the
        // window.
        if (window_->frameGeometry().topLeft() != Target()) Centre();
        // until the frame has come and the window stands centred in it, or about ten seconds of ticks
        const bool framed = window_->windowHandle() && !window_->windowHandle()->frameMargins().isNull();
        if (++looks_ >= 100 || framed) look_->stop();
    });
}

void TScreenCentre::Centre() {
    // Cleared before the visibility test: left set for a hidden window, it would keep eventFilter
    // from queueing any further call.
    queued_ = false;
    if (!window_->isVisible()) return;
    frame_ = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
    size_ = window_->size();
    window_->move(Target());
}

QPoint TScreenCentre::Target() const {
    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    // The outer size includes the frame: on a screen 1024 wide, a 400 wide frame gets x = (1024 -
    // 400) / 2 = 312.
    const QSize outer = window_->frameGeometry().size();
    return {(screen.width - outer.width()) / 2, (screen.height - outer.height()) / 2};
}

bool TScreenCentre::eventFilter(QObject* watched, QEvent* e) {
    if (watched != window_) return false;
    const QEvent::Type t = e->type();
    bool due = t == QEvent::Show;
    if (due) {
        looks_ = 0;
        look_->start();
    } else if ((t == QEvent::Move || t == QEvent::Resize || t == QEvent::Paint || t == QEvent::WindowActivate) &&
               window_->isVisible() && window_->windowHandle()) {
        // A move by the user changes neither the margins nor the size stored by Centre(), so it is
        // not due.
        due = window_->windowHandle()->frameMargins() != frame_ || (followSize_ && window_->size() != size_);
    }
    if (due && !queued_) {
        // Several due events before the event loop runs the queued call lead to one Centre().
        queued_ = true;
        QMetaObject::invokeMethod(this, [this] { Centre(); }, Qt::QueuedConnection);
    }
    return false;
}

TSevenSegment::TSevenSegment(int digits, QWidget* parent) : QWidget(parent), digits_(digits) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSevenSegment::SetValue(const std::string& text) {
    text_ = text;
    update();
}

void TSevenSegment::paintEvent(QPaintEvent*) {
    // Segments a..g of the digits, '-' lights g alone.
    static const uint8_t kMask[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int cw = width() / std::max(1, digits_);
    const int m = std::max(2, cw / 8), seg = std::max(2, cw / 7);
    const int w = cw - 2 * m, h = height() - 2 * m;
    // A text that is too long keeps its right end: with three digits, "1234" shows as "234".
    std::string shown = text_.size() > size_t(digits_) ? text_.substr(text_.size() - size_t(digits_)) : text_;
    // Short texts stand at the right: "42" in four digits gives pad 2, so places 0 and 1 stay
    // dark.
    const size_t pad = size_t(digits_) - shown.size();
    for (int d = 0; d < digits_; ++d) {
        uint8_t mask = 0;
        if (size_t(d) >= pad) {
            char ch = shown[size_t(d) - pad];
            if (ch >= '0' && ch <= '9') mask = kMask[ch - '0'];
            else if (ch == '-') mask = 0x40;
        }
        const int x0 = d * cw + m, y0 = m, half = h / 2;
        const QRect segs[7] = {
            {x0 + seg, y0, w - 2 * seg, seg},                          // a
            {x0 + w - seg, y0 + seg, seg, half - seg},                 // b
            {x0 + w - seg, y0 + half + seg / 2, seg, half - seg},      // c
            {x0 + seg, y0 + h - seg, w - 2 * seg, seg},                // d
            {x0, y0 + half + seg / 2, seg, half - seg},                // e
            {x0, y0 + seg, seg, half - seg},                           // f
            {x0 + seg, y0 + half - seg / 2, w - 2 * seg, seg},         // g
        };
        // Bit s of the mask belongs to segs[s], so both must keep the order a to g. A '1' is 0x06,
        // bits 1 and 2, which lights b and c.
        for (int s = 0; s < 7; ++s) p.fillRect(segs[s], QColor::fromRgb((mask >> s) & 1 ? kLit : kUnlit));
    }
}

TNextPreview::TNextPreview(const TCellArt& art, QWidget* parent) : QWidget(parent), art_(art) {
    Block.CellCount = 3;
    resize(100, 100);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TNextPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!ShowNext) return;
    // With 26 x 22 cells in a 100 x 100 widget, three lying cells start at x = 11, y = 39, three
    // standing ones at x = 37, y = 17.
    const int bw = art_.BlockWidth, bh = art_.BlockHeight, n = Block.CellCount;
    int x, y;
    if (Block.Horizontal) {
        x = (width() - n * bw) / 2;
        y = (height() - bh) / 2;
    } else {
        x = (width() - bw) / 2;
        y = (height() - n * bh) / 2;
    }
    for (int i = 0; i < n; ++i) {
        const int c = Block.Colors[i];
        // The range test comes first because the colour is the index into Skins.
        if (c < 1 || c > 7 || art_.Skins[size_t(c)].isNull()) continue;
        const QRect r = Block.Horizontal ? QRect(x + i * bw, y, bw, bh) : QRect(x, y + i * bh, bw, bh);
        p.drawImage(r, art_.Skins[size_t(c)]);
    }
}

}  // namespace pelto
