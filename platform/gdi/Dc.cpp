/*
 * Draws in the manner of a GDI device context onto a 32-bit QImage, partly by writing pixels
 * directly and partly through a QPainter made on demand. The setters of TDC store the state and
 * drop the painter, and the next drawing call that needs one builds it again from that state. Code
 * that writes pixels ends the painter first, so the two ways of drawing follow each other in call
 * order. Both ways add to one dirty rectangle, which Flush or the destructor passes to the back
 * buffer, whose widget then repaints itself from the image. Text with tabs has a layout of its
 * own, and the blits meet in one pixel loop that applies a raster operation.
 */
#include <QFontMetrics>
#include <QTextLayout>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/Gdi.h"

namespace plat {

namespace {

// COLORREF keeps red in its lowest byte, while the pixel has it in bits 16 to 23, so the bytes
// change places: RGB(1, 2, 3) becomes 0xFF010203. The top byte is set to 0xFF so that the pixel is
// opaque in an ARGB32 image too.
inline uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
// The top byte is dropped, so the colour read back does not depend on alpha.
inline COLORREF FromPixel(uint32_t p) { return RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)); }

// Images we draw on directly hold 32-bit pixels with the colour in the low 24
// bits. False, the image unchanged, when there is no room for the conversion.
bool Normalise(QImage& img) {
    if (img.isNull()) return false;
    if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32) return true;
    QImage converted = img.convertToFormat(QImage::Format_RGB32);
    if (converted.isNull()) return false;
    img = std::move(converted);
    return true;
}

}  // namespace

// A fixed palette, independent of the desktop's theme. An index without a case gives black.
COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_SCROLLBAR: return RGB(192, 192, 192);
        case COLOR_BACKGROUND: return RGB(0, 128, 128);
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        case COLOR_3DFACE: return RGB(192, 192, 192);
        case COLOR_3DSHADOW: return RGB(128, 128, 128);
        case COLOR_GRAYTEXT: return RGB(128, 128, 128);
        case COLOR_BTNTEXT: return RGB(0, 0, 0);
        case COLOR_3DHILIGHT: return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
        case COLOR_3DLIGHT: return RGB(223, 223, 223);
        default: return RGB(0, 0, 0);
    }
}

// ---- Back buffer ----

bool OwnPixels(QImage& image) {
    // QImage shares its pixels between copies until one is written to. Taking a private copy here
    // puts the one step that can run out of memory in a place where it can be reported; on failure
    // the image is left as it was.
    if (image.isNull()) return false;
    if (image.isDetached()) return true;
    QImage own = image.copy();
    if (own.isNull()) return false;
    image = std::move(own);
    return true;
}

TBackBuffer::TBackBuffer(QWidget* owner) : owner_(owner) {}

// Keeps the picture across a change of size: the overlap stays at the top left, new area gets the
// fill colour, and what no longer fits is cut off.
void TBackBuffer::Resize(int width, int height, COLORREF fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A null QImage reports 0 x 0 as well, so without the isNull test a first call with an empty
    // size would return and leave no image behind.
    if (width == image_.width() && height == image_.height() && !image_.isNull()) return;
    // At least one pixel each way, because a QImage with a zero side is null and could not be
    // drawn on.
    QImage next(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    // When memory runs out the old image stays in use at its old size.
    if (next.isNull()) return;
    next.fill(ToQColor(fill));
    if (!image_.isNull()) {
        // The painter lives only inside this block, so it has finished with the new image before
        // that is moved into place.
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

// This only schedules a repaint; the pixels reach the screen when Paint runs from the widget's
// paint event.
void TBackBuffer::Invalidate(const QRect& r) {
    if (owner_) owner_->update(r);
}

void TBackBuffer::InvalidateAll() {
    if (owner_) owner_->update();
}

// The image may be smaller or larger than the widget. The part of the dirty area beyond the image
// is left unpainted, and the rest is copied one to one without scaling.
void TBackBuffer::Paint(QPainter& p, const QRect& dirty) const {
    if (image_.isNull()) return;
    const QRect r = dirty.intersected(image_.rect());
    if (!r.isEmpty()) p.drawImage(r.topLeft(), image_, r);
}

TBufferedWidget::TBufferedWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f), buffer_(this) {
    // Tells Qt not to erase the background before a paint event, which avoids flicker but makes
    // the buffer responsible for the pixels shown.
    setAttribute(Qt::WA_OpaquePaintEvent);
    buffer_.Resize(std::max(width(), 1), std::max(height(), 1), fill_);
}

void TBufferedWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    buffer_.Paint(p, e->rect());
}

void TBufferedWidget::resizeEvent(QResizeEvent* e) {
    // Grow only: pixels outside the current size survive a shrink and regrow.
    const QSize s = e->size();
    // Each side grows on its own: a buffer of 800 x 600 in a widget resized to 500 x 700 becomes
    // 800 x 700.
    buffer_.Resize(std::max(s.width(), buffer_.Image().width()), std::max(s.height(), buffer_.Image().height()),
                   fill_);
    QWidget::resizeEvent(e);
}

// ---- Device context ----

namespace {

// r within box, computed without overflow for any coordinates.
QRect ClipRect(const TRect& r, const QRect& box) {
    // A TRect ends before its right and bottom, whereas QRect::right() and bottom() name the last
    // pixel inside, hence the + 1. With a box over 0..99 and r from 90 to 120 the edges are 90 and
    // 100, so the width is 10. A rectangle that misses the box, or is itself inverted, gives an
    // empty QRect.
    const int64_t l = std::max<int64_t>(r.left, box.left()), t = std::max<int64_t>(r.top, box.top());
    const int64_t rr = std::min<int64_t>(r.right, int64_t(box.right()) + 1);
    const int64_t b = std::min<int64_t>(r.bottom, int64_t(box.bottom()) + 1);
    if (rr <= l || b <= t) return QRect();
    return QRect(int(l), int(t), int(rr - l), int(b - t));
}

// Cuts the segment a-b to the box grown by margin (Liang-Barsky). A segment
// inside stays exactly as it is; false when nothing of it is near the box.
bool ClipSegment(TPoint& a, TPoint& b, const QRect& box, int margin) {
    // In double, since the difference of two int coordinates may not fit an int.
    const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double lo[2] = {double(box.left()) - margin, double(box.top()) - margin};
    const double hi[2] = {double(box.right()) + margin, double(box.bottom()) + margin};
    double t0 = 0, t1 = 1;
    // One entry for each side of the box: the point at parameter t lies within side i when p[i] *
    // t <= q[i]. A negative p means that the segment enters across that side, a positive one that
    // it leaves, and zero that it runs parallel and is either wholly within or wholly beyond.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo[0], hi[0] - x0, y0 - lo[1], hi[1] - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        // With a box starting at 0, a margin of 4 and a segment from x = -104 to 96, the left side
        // has p = -200 and q = -100. That gives t = 0.5, and the start moves to x = -4.
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // b is measured from the original start, which the next line may overwrite. The two conditions
    // below leave an end that was not cut unrounded.
    const TPoint from = a;
    if (t0 > 0) a = {int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy))};
    if (t1 < 1) b = {int(std::lround(from.x + t1 * dx)), int(std::lround(from.y + t1 * dy))};
    return true;
}

}  // namespace

// image_ is set before Attach runs, because Attach may point it at none_ instead.
TDC::TDC(TBackBuffer& buffer) : buffer_(&buffer), image_(&buffer.Image()) { Attach(buffer.Image()); }

TDC::TDC(QImage& image) : image_(&image) { Attach(image); }

void TDC::Attach(QImage& image) {
    // Pixels are written straight into the image, so they must be 32-bit and
    // its own; without them the DC is null and the image stays as it was.
    if (!Normalise(image) || !OwnPixels(image)) image_ = &none_;
}

// Ends any painter while the image is still there and requests the repaint, so a short-lived DC
// needs no explicit Flush.
TDC::~TDC() { Flush(); }

// Gives the painter, building it from the stored state if the last one was dropped. The reference
// holds until the next setter, Flush or direct pixel write, as those destroy the painter.
QPainter& TDC::Painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        // An empty clip_ stands for no clip, so it must not be handed to the painter, which would
        // then draw nothing.
        if (!clip_.isEmpty()) painter_->setClipRect(clip_);
        painter_->setFont(font_);
        if (hasPen_) {
            QPen pen(ToQColor(pen_));
            // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
            pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
            painter_->setPen(pen);
        } else {
            painter_->setPen(Qt::NoPen);
        }
        if (hasBrush_)
            painter_->setBrush(ToQColor(brush_));
        else
            painter_->setBrush(Qt::NoBrush);
    }
    // What the caller is going to draw is not known here, so the whole image counts as changed,
    // also when an existing painter is used again.
    dirty_ = image_->rect();
    return *painter_;
}

// Must come before direct access to the pixels, since an image should not be written while a
// painter is active on it. The dirty area is kept for Flush.
void TDC::EndPainter() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

// A DC on a plain image has no buffer to notify, but its dirty area is cleared all the same.
void TDC::Flush() {
    EndPainter();
    if (buffer_ && !dirty_.isEmpty()) buffer_->Invalidate(dirty_);
    dirty_ = QRect();
}

// The union is one bounding rectangle: touching (0, 0) and (99, 99) marks 100 x 100 pixels for
// repainting.
void TDC::Touch(const QRect& r) { dirty_ = dirty_.united(r.intersected(image_->rect())); }

// The width is stored as at least 1. The pen reaches a painter only when the next one is built,
// which is why the current one is dropped.
void TDC::SetPen(COLORREF c, int width) {
    pen_ = c;
    penWidth_ = std::max(width, 1);
    hasPen_ = true;
    EndPainter();
}
void TDC::SetNullPen() {
    hasPen_ = false;
    EndPainter();
}
void TDC::SetBrush(COLORREF c) {
    brush_ = c;
    hasBrush_ = true;
    EndPainter();
}
void TDC::SetNullBrush() {
    hasBrush_ = false;
    EndPainter();
}
void TDC::SelectFont(const QFont& f) {
    font_ = f;
    EndPainter();
}
void TDC::SetClip(const TRect& r) {
    clip_ = ToQRect(r);
    EndPainter();
}
void TDC::ClearClip() {
    clip_ = QRect();
    EndPainter();
}

// The result lies within the image in either case, so loops bounded by it need no further range
// check. It is empty when the clip misses the image.
QRect TDC::ClipBox() const { return clip_.isEmpty() ? image_->rect() : clip_.intersected(image_->rect()); }

bool TDC::InClip(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return false;
    return clip_.isEmpty() || clip_.contains(x, y);
}

// Outside the image or the clip the answer is CLR_INVALID. The painter is ended even in this const
// method, so that its drawing is complete before the pixel is read.
COLORREF TDC::GetPixel(int x, int y) const {
    if (!InClip(x, y)) return CLR_INVALID;
    const_cast<TDC*>(this)->EndPainter();
    return FromPixel(reinterpret_cast<const uint32_t*>(image_->constScanLine(y))[x]);
}

// The clip test comes first, so a pixel that falls outside does not cost the current painter.
void TDC::SetPixel(int x, int y, COLORREF c) {
    if (!InClip(x, y)) return;
    EndPainter();
    reinterpret_cast<uint32_t*>(image_->scanLine(y))[x] = ToPixel(c);
    Touch(QRect(x, y, 1, 1));
}

// Combines the pen with one pixel by the rop2 mode; a mode without a case draws as a plain copy.
// LineTo must have ended the painter before, and it calls Touch once for the whole line. The mask
// confines NOT and XOR to the colour bits, so drawing the same pixel twice in either mode brings
// its colour back.
void TDC::PutLinePixel(int x, int y) {
    if (!InClip(x, y)) return;
    uint32_t& p = reinterpret_cast<uint32_t*>(image_->scanLine(y))[x];
    switch (rop2_) {
        case R2_BLACK: p = 0xFF000000u; break;
        case R2_WHITE: p = 0xFFFFFFFFu; break;
        case R2_NOT: p = 0xFF000000u | (~p & 0xFFFFFFu); break;
        case R2_XORPEN: p = 0xFF000000u | ((p ^ ToPixel(pen_)) & 0xFFFFFFu); break;
        default: p = ToPixel(pen_); break;
    }
}

void TDC::MoveTo(int x, int y) { pos_ = {x, y}; }

void TDC::LineTo(int x, int y) {
    TPoint from = pos_;
    // The position advances even when there is no pen or the line is out of sight, as the next
    // LineTo starts from here.
    pos_ = {x, y};
    if (!hasPen_) return;
    const QRect box = ClipBox();
    // Wide lines go through QPainter, but only in copy mode; in the other modes a line is drawn
    // one pixel wide by the loop below, whatever the pen's width.
    if (penWidth_ > 1 && rop2_ == R2_COPYPEN) {
        TPoint to{x, y};
        // The margin exceeds the pen's width, so the ends made by cutting, with their caps, fall
        // outside the visible box. Cutting also spares the painter from huge coordinates.
        if (ClipSegment(from, to, box, penWidth_ + 2)) Painter().drawLine(from.x, from.y, to.x, to.y);
        return;
    }
    if (box.isEmpty()) return;
    EndPainter();
    // Bresenham, last point excluded. The k-th pixel along the major axis lies
    // at minor offset floor((2k*minor + major) / (2*major)), so only the steps
    // whose major coordinate falls inside the box are visited.
    const int64_t ddx = std::abs(int64_t(x) - from.x), ddy = std::abs(int64_t(y) - from.y);
    const int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    const bool xMajor = ddx >= ddy;
    // Along the major axis each step moves exactly one pixel; along the minor one it moves one or
    // none. An exact diagonal counts as x-major.
    const int64_t major = xMajor ? ddx : ddy, minor = xMajor ? ddy : ddx;
    const int64_t start = xMajor ? from.x : from.y, minorStart = xMajor ? from.y : from.x;
    const int step = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    const int64_t lo = xMajor ? box.left() : box.top(), hi = xMajor ? box.right() : box.bottom();
    // Steps k in [0, major) with start + step*k in [lo, hi].
    int64_t k0 = step > 0 ? lo - start : start - hi;
    int64_t k1 = step > 0 ? hi - start : start - lo;
    k0 = std::max<int64_t>(k0, 0);
    // major - 1 leaves out the end point. For a line of no length this makes k1 equal to -1, so
    // the loop does not run and the division by major is not reached with zero.
    k1 = std::min<int64_t>(k1, major - 1);
    bool touched = false;
    for (int64_t k = k0; k <= k1; ++k) {
        // From (0, 0) to (5, 2) the offsets for k = 0..4 are 0, 0, 1, 1, 2, which ends the line at
        // (4, 2). The product needs 128 bits: both factors can approach 2^32, and doubled that no
        // longer fits 64.
        const int64_t off = int64_t((__int128(2) * k * minor + major) / (__int128(2) * major));
        const int64_t a = start + step * k, b = minorStart + minorStep * off;
        const int64_t px = xMajor ? a : b, py = xMajor ? b : a;
        // k0 and k1 bound the major coordinate alone, so the minor one still has to be tested.
        if (px < box.left() || px > box.right() || py < box.top() || py > box.bottom()) continue;
        PutLinePixel(int(px), int(py));
        touched = true;
    }
    // Marks the whole clip box rather than the line's own extent.
    if (touched) Touch(box);
}

// A solid fill in the given colour within the clip; the selected brush and the rop2 mode play no
// part.
void TDC::FillRect(const TRect& r, COLORREF c) {
    const QRect q = ClipRect(r, ClipBox());
    if (q.isEmpty()) return;
    EndPainter();
    const uint32_t px = ToPixel(c);
    for (int y = q.top(); y <= q.bottom(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image_->scanLine(y));
        // right() is the last pixel inside while std::fill stops before its end, hence the + 1.
        std::fill(line + q.left(), line + q.right() + 1, px);
    }
    Touch(q);
}

// Four fills one pixel thick, inside the rectangle. They overlap at the corners, which does not
// show because each writes the same colour.
void TDC::FrameRect(const TRect& r, COLORREF c) {
    if (r.IsEmpty()) return;
    FillRect({r.left, r.top, r.right, r.top + 1}, c);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillRect({r.left, r.top, r.left + 1, r.bottom}, c);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, c);
}

// Flips the colour bits and keeps the top byte at 0xFF, so a second call with the same rectangle
// and clip restores the colours.
void TDC::InvertRect(const TRect& r) {
    const QRect q = ClipRect(r, ClipBox());
    if (q.isEmpty()) return;
    EndPainter();
    for (int y = q.top(); y <= q.bottom(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image_->scanLine(y));
        for (int x = q.left(); x <= q.right(); ++x) line[x] = 0xFF000000u | (~line[x] & 0xFFFFFFu);
    }
    Touch(q);
}

void TDC::Rectangle(const TRect& r) {
    if (r.IsEmpty()) return;
    if (hasPen_) {
        // The fill leaves out a one-pixel border, so an outline one pixel wide combines with the
        // old picture, not with the brush, in modes such as R2_XORPEN.
        if (hasBrush_) FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush_);
        const int saved = rop2_;
        // Each side stops short of its end point and the next begins there. With a one-pixel pen
        // and a rectangle at least two pixels wide and high, each corner is therefore drawn once,
        // which matters in the inverting modes. The current position ends up at the top left.
        MoveTo(r.left, r.top);
        LineTo(r.right - 1, r.top);
        LineTo(r.right - 1, r.bottom - 1);
        LineTo(r.left, r.bottom - 1);
        LineTo(r.left, r.top);
        rop2_ = saved;
    } else if (hasBrush_) {
        // Without a pen the filled area is one pixel smaller at right and bottom.
        FillRect({r.left, r.top, r.right - 1, r.bottom - 1}, brush_);
    }
}

// Drawn through the painter with the current pen and brush, closing the outline from the last
// point to the first. Odd-even filling leaves areas enclosed twice empty, such as the middle of a
// five-pointed star drawn in one stroke.
void TDC::Polygon(std::span<const TPoint> pts) {
    if (pts.size() < 2) return;
    QPolygon poly;
    for (const auto& p : pts) poly << QPoint(p.x, p.y);
    Painter().drawPolygon(poly, Qt::OddEvenFill);
}

void TDC::Ellipse(const TRect& r) {
    // Leaving early when nothing is visible also keeps Painter() from marking the whole image
    // dirty.
    if (r.IsEmpty() || ClipRect(r, ClipBox()).isEmpty()) return;
    // In floating point: the extent of a huge rectangle does not fit an int.
    Painter().drawEllipse(QRectF(r.left, r.top, double(r.right) - r.left - 1, double(r.bottom) - r.top - 1));
}

void TDC::DrawFocusRect(const TRect& r) {
    if (r.IsEmpty()) return;
    const QRect box = ClipBox();
    if (ClipRect(r, box).isEmpty()) return;
    EndPainter();
    // Every other pixel along the outline, counted from the top left corner
    // clockwise; only the pixels of each side inside the box are visited.
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    // The index follows from the position, not from a counter, so the dots stay in place when part
    // of the outline is clipped. For 4 x 3 at (0, 0) the top has indexes 0..3, the right 4 and 5,
    // the bottom 6..8 and the left 9. The even ones flip (0, 0), (2, 0), (3, 1), (2, 2) and (0,
    // 2).
    auto flip = [&](int64_t index, int64_t x, int64_t y) {
        if ((index & 1) == 0 && InClip(int(x), int(y))) {
            uint32_t& p = reinterpret_cast<uint32_t*>(image_->scanLine(int(y)))[x];
            p = 0xFF000000u | (~p & 0xFFFFFFu);
        }
    };
    const int64_t bl = box.left(), br = box.right(), bt = box.top(), bb = box.bottom();
    // Top: x = left .. right-1, index x-left.
    if (r.top >= bt && r.top <= bb)
        for (int64_t x = std::max<int64_t>(r.left, bl); x <= std::min<int64_t>(int64_t(r.right) - 1, br); ++x)
            flip(x - r.left, x, r.top);
    // Right: y = top+1 .. bottom-1, index w + (y-top-1).
    const int64_t rx = int64_t(r.right) - 1;
    if (rx >= bl && rx <= br)
        for (int64_t y = std::max<int64_t>(int64_t(r.top) + 1, bt); y <= std::min<int64_t>(int64_t(r.bottom) - 1, bb); ++y)
            flip(w + (y - r.top - 1), rx, y);
    // Bottom: x = right-2 down to left, index w + h-1 + (right-2-x).
    const int64_t by = int64_t(r.bottom) - 1;
    if (by >= bt && by <= bb)
        for (int64_t x = std::max<int64_t>(r.left, bl); x <= std::min<int64_t>(int64_t(r.right) - 2, br); ++x)
            flip(w + h - 1 + (int64_t(r.right) - 2 - x), x, by);
    // Left: y = bottom-2 down to top+1, index w + h-1 + w-1 + (bottom-2-y).
    if (r.left >= bl && r.left <= br)
        for (int64_t y = std::max<int64_t>(int64_t(r.top) + 1, bt); y <= std::min<int64_t>(int64_t(r.bottom) - 2, bb); ++y)
            flip(w + h - 1 + w - 1 + (int64_t(r.bottom) - 2 - y), r.left, y);
    Touch(ClipRect(r, box));
}

// Measured from the font alone, without making a painter. The height is that of the font, whatever
// the text.
TSize TDC::TextExtent(const QString& s) {
    QFontMetrics fm(font_);
    return {fm.horizontalAdvance(s), fm.height()};
}

void TDC::TextOut(int x, int y, const QString& s) {
    QPainter& p = Painter();
    QFontMetrics fm(font_);
    if (bkMode_ == OPAQUE) p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(bk_));
    p.setPen(ToQColor(text_));
    // y is the top of the text, but drawText takes the baseline, which lies one ascent lower.
    p.drawText(QPoint(x, y + fm.ascent()), s);
    // The painter is kept for later calls, so its pen is set back by hand; otherwise the next
    // polygon or ellipse would be outlined in the text colour.
    if (hasPen_) {
        QPen pen(ToQColor(pen_));
        pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
}

namespace {

// The average character width as the fonts of GDI's time give it (their OS/2
// table): the lower-case letters and the space weighted by their frequency in
// English. The faces standing in for Arial, Times New Roman and Courier New have
// their advances, so they get their averages too (Qt's is the stand-in's own table).
int AverageCharWidth(const QFont& font) {
    // The entries are for a to z and then the space, and they add up to 1000, which is the divisor
    // below. If each character were 8 wide, the sum would be 8000 and the average 8.
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2, 166};
    // Fractional widths are kept through the sum, so rounding happens once, at the end.
    const QFontMetricsF fm(font);
    qreal sum = 0;
    for (int i = 0; i < 27; ++i) sum += kWeights[i] * fm.horizontalAdvance(i < 26 ? QChar(u'a' + i) : QChar(u' '));
    return int(std::lround(sum / 1000));
}

// Text with tabs, laid out as DrawText with DT_EXPANDTABS: a stop every 8 average
// character widths from each line's start, also in centred and right-aligned lines
// (Qt's own flags turn tabs into blanks there). Prefixes: "&&" is "&", "&x" underlines x.
struct TTabbedText {
    QTextLayout layout;
    qreal width = 0, height = 0;
    QPointF origin;  // of the first line, once placed

    // Does the whole line breaking and measuring, so width and height are ready for DT_CALCRECT
    // without a call to Place.
    TTabbedText(const QString& s, const QFont& font, uint32_t flags, int boxWidth) : layout(QString(), font) {
        QString text;
        QList<QTextLayout::FormatRange> underlines;
        for (qsizetype i = 0; i < s.size(); ++i) {
            QChar c = s[i];
            // An ampersand at the very end has nothing to mark and stays in the text as it is.
            if (c == u'&' && !(flags & DT_NOPREFIX) && i + 1 < s.size()) {
                c = s[++i];
                if (c != u'&') {
                    QTextCharFormat f;
                    f.setFontUnderline(true);
                    // The position counts in the stripped text, which the layout sees, not in s:
                    // "a&&b&c" becomes "a&bc" with the underline at 3.
                    underlines.push_back({int(text.size()), 1, f});
                }
            }
            // QTextLayout breaks lines at LineSeparator, so a newline is turned into one, or into
            // a blank when a single line is asked for.
            if (c == u'\r' || (c == u'\n' && (flags & DT_SINGLELINE))) c = u' ';
            else if (c == u'\n') c = QChar::LineSeparator;
            text += c;
        }
        layout.setText(text);
        layout.setFormats(underlines);
        QTextOption option;
        // With an average width of 7 the stops are at 56, 112 and so on, measured from the start
        // of the line.
        option.setTabStopDistance(8 * AverageCharWidth(font));
        const bool wrap = (flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE);
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        // The lines stand where the painter's text without tabs puts them: each
        // on a whole pixel, the leading and the unrounded height of the one before above.
        const qreal leading = QFontMetricsF(font).leading();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Without wrapping the line gets a width so large that it breaks only at the
            // separators.
            line.setLineWidth(wrap ? boxWidth : 0x1000000);
            if (line.lineNumber() > 0) height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
        }
        layout.endLayout();
    }

    // Each line placed in box by the horizontal flags; the block by the vertical
    // ones when it is one line (DT_VCENTER and DT_BOTTOM need DT_SINGLELINE).
    QRect Place(const QRect& box, uint32_t flags) {
        qreal top = box.top();
        if (flags & DT_SINGLELINE) {
            if (flags & DT_VCENTER) top += (box.height() - height) / 2;
            else if (flags & DT_BOTTOM) top += box.height() - height;
        }
        // Starts just beyond the box so that the minimum taken in the loop finds the leftmost
        // line.
        qreal left = box.right() + 1;
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            const qreal w = line.naturalTextWidth();
            qreal x = box.left();
            if (flags & DT_CENTER) x += (box.width() - w) / 2;
            else if (flags & DT_RIGHT) x += box.width() - w;
            x = std::round(x);
            left = std::min(left, x);
            // Positions are relative to origin, which already includes the left edge of the box,
            // so that edge is subtracted here.
            line.setPosition(QPointF(x - box.left(), line.position().y()));
        }
        origin = QPointF(box.left(), std::round(top));
        return QRect(int(left), int(origin.y()), int(std::ceil(width)), int(std::ceil(height)));
    }
};

}  // namespace

// Returns the height of the text. With DT_CALCRECT it only measures and changes the right and
// bottom of r; otherwise it draws and leaves r alone.
int TDC::DrawText(const QString& s, TRect& r, uint32_t flags) {
    if ((flags & DT_EXPANDTABS) && s.contains(u'\t')) return DrawTabbedText(s, r, flags);
    int qf = 0;
    if (flags & DT_CENTER)
        qf |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        qf |= Qt::AlignRight;
    else
        qf |= Qt::AlignLeft;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            qf |= Qt::AlignVCenter;
        else if (flags & DT_BOTTOM)
            qf |= Qt::AlignBottom;
        else
            qf |= Qt::AlignTop;
    } else {
        // Vertical centring and bottom alignment are honoured for single lines only; other text
        // starts at the top.
        qf |= Qt::AlignTop;
        if (flags & DT_WORDBREAK) qf |= Qt::TextWordWrap;
    }
    QString text = s;
    if (!(flags & DT_NOPREFIX)) qf |= Qt::TextShowMnemonic;
    QFontMetrics fm(font_);
    const QRect box = ToQRect(r);
    if (flags & DT_CALCRECT) {
        // Wrapped text is measured at the width of the box, other text in an area meant to be
        // ample. Alignment is stripped because only the size is wanted, and r keeps its left and
        // top.
        const QRect b = fm.boundingRect(QRect(box.left(), box.top(), (flags & DT_WORDBREAK) ? box.width() : 100000, 100000),
                                        qf & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
                                        text);
        r.right = r.left + b.width();
        r.bottom = r.top + b.height();
        return b.height();
    }
    QPainter& p = Painter();
    QRect used;
    // The background is filled only behind the text's own rectangle, not over the whole box.
    if (bkMode_ == OPAQUE) {
        used = fm.boundingRect(box, qf, text);
        p.fillRect(used, ToQColor(bk_));
    }
    // Brackets the change of pen and clip, since the painter and its state are used again by later
    // calls.
    p.save();
    // Intersecting keeps the clip of the DC in force; replacing it would let text out of that
    // area.
    if (!(flags & DT_NOCLIP)) p.setClipRect(box, Qt::IntersectClip);
    p.setPen(ToQColor(text_));
    p.drawText(box, qf, text, &used);
    p.restore();
    return used.height();
}

// The counterpart of DrawText for text with tabs, with the same results: the height is returned,
// and r is changed only when measuring.
int TDC::DrawTabbedText(const QString& s, TRect& r, uint32_t flags) {
    const QRect box = ToQRect(r);
    TTabbedText t(s, font_, flags, box.width());
    if (flags & DT_CALCRECT) {
        r.right = r.left + int(std::ceil(t.width));
        r.bottom = r.top + int(std::ceil(t.height));
        return int(std::ceil(t.height));
    }
    const QRect used = t.Place(box, flags);
    QPainter& p = Painter();
    if (bkMode_ == OPAQUE) p.fillRect(used, ToQColor(bk_));
    p.save();
    if (!(flags & DT_NOCLIP)) p.setClipRect(box, Qt::IntersectClip);
    p.setPen(ToQColor(text_));
    t.layout.draw(&p, t.origin);
    p.restore();
    return used.height();
}

// ---- Raster operations and blits ----

uint32_t ApplyRop3(uint32_t rop, uint32_t d, uint32_t s, uint32_t p) {
    // Bits 16 to 23 of the operation are a truth table. Bit i holds the result for the pattern,
    // source and destination bits given by bits 2, 1 and 0 of i.
    const uint32_t code = (rop >> 16) & 0xFF;
    switch (code) {
        // Shortcuts for common operations; each must give what the loop below would give for the
        // same code.
        case 0xCC: return s & 0xFFFFFF;
        case 0x88: return d & s & 0xFFFFFF;
        case 0xEE: return (d | s) & 0xFFFFFF;
        case 0xBB: return (d | ~s) & 0xFFFFFF;
        case 0x66: return (d ^ s) & 0xFFFFFF;
        default: break;
    }
    uint32_t out = 0;
    // Collects the input combinations whose table bit is set. Code 0x5A has bits 1, 3, 4 and 6
    // set, which are the cases where pattern and destination differ, so it yields d ^ p whatever
    // the source.
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        const uint32_t pp = (i & 4) ? p : ~p;
        const uint32_t ss = (i & 2) ? s : ~s;
        const uint32_t dd = (i & 1) ? d : ~d;
        out |= pp & ss & dd;
    }
    // The complements above also set bits of the top byte, which is not part of the colour.
    return out & 0xFFFFFF;
}

namespace {

bool RopUsesSource(uint32_t rop) {
    // Shifting by 2 lines up the entries for source 1 with those for source 0, and 0x33 picks the
    // latter. For 0xCC this compares 0x33 with 0, so the source counts; for 0x5A both sides are
    // 0x12, so it does not.
    const uint32_t code = (rop >> 16) & 0xFF;
    // The source matters when swapping S changes the result table.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// Core: for destination pixel (dx, dy) in [0,|w|) x [0,|h|) the source pixel is map(dx, dy).
template <class Map>
void BlitCore(TDC& dst, int64_t left, int64_t top, int64_t width, int64_t height, const QImage* src, uint32_t rop,
              Map map) {
    QImage& img = dst.Image();
    const QRect box = dst.ClipBox();
    // In 64 bits, because left + width can exceed an int for coordinates far outside the image.
    const int64_t l = std::max<int64_t>(left, box.left()), t = std::max<int64_t>(top, box.top());
    const int64_t r = std::min<int64_t>(left + width, int64_t(box.right()) + 1);
    const int64_t b = std::min<int64_t>(top + height, int64_t(box.bottom()) + 1);
    if (r <= l || b <= t) return;
    const QRect target(int(l), int(t), int(r - l), int(b - t));
    dst.Flush();  // no active painter while we write pixels
    // Without a brush the pattern is black.
    const uint32_t pat = dst.HasBrush() ? (ToPixel(dst.BrushColor()) & 0xFFFFFF) : 0;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = target.left(); x <= target.right(); ++x) {
            uint32_t s = 0;
            // A null src means that the operation ignores the source, so the zero in s has no
            // effect on the result.
            if (src) {
                int sx, sy;
                // Where the map finds no source pixel, the destination stays as it is.
                if (!map(int64_t(x) - left, int64_t(y) - top, sx, sy)) continue;
                s = reinterpret_cast<const uint32_t*>(src->constScanLine(sy))[sx];
            }
            line[x] = 0xFF000000u | ApplyRop3(rop, line[x], s, pat);
        }
    }
    dst.Touch(target);
}

// Returns src itself when its format can be read as 32-bit pixels, else a converted copy in
// holder, which must outlive the returned pointer.
const QImage* Rgb32(const QImage* src, QImage& holder) {
    if (!src || src->isNull()) return nullptr;
    if (src->format() == QImage::Format_RGB32 || src->format() == QImage::Format_ARGB32) return src;
    holder = src->convertToFormat(QImage::Format_RGB32);
    return &holder;
}

}  // namespace

bool StretchBlt(TDC& dst, int x, int y, int w, int h, const QImage* srcIn, int sx, int sy, int sw, int sh,
                uint32_t rop) {
    QImage holder;
    // An operation that ignores the source works with none given, and its source size is not
    // looked at either.
    const bool needSrc = RopUsesSource(rop);
    const QImage* src = needSrc ? Rgb32(srcIn, holder) : nullptr;
    // Tested before the sizes, so a missing source is reported even when there would be nothing to
    // draw.
    if (needSrc && !src) return false;
    if (w == 0 || h == 0) return true;
    if (needSrc && (sw == 0 || sh == 0)) return true;
    // Destination pixels x+w .. x-1 when w < 0 (the same for y and the source).
    const int64_t dl = w > 0 ? int64_t(x) : int64_t(x) + w, dt = h > 0 ? int64_t(y) : int64_t(y) + h;
    const int64_t aw = std::abs(int64_t(w)), ah = std::abs(int64_t(h));
    // Only differing signs mirror the picture; two negative sizes cancel out.
    const bool flipX = needSrc && ((w < 0) != (sw < 0));
    const bool flipY = needSrc && ((h < 0) != (sh < 0));
    const int64_t sl = sw > 0 ? int64_t(sx) : int64_t(sx) + sw, st = sh > 0 ? int64_t(sy) : int64_t(sy) + sh;
    const int64_t asw = std::abs(int64_t(sw)), ash = std::abs(int64_t(sh));
    const QRect srcRect = src ? src->rect() : QRect();
    BlitCore(dst, dl, dt, aw, ah, src, rop, [&](int64_t ix, int64_t iy, int& ox, int& oy) {
        // Picks one source pixel without blending. Two pixels stretched to four are read as 0, 0,
        // 1, 1; four shrunk to two as 0 and 2, or as 3 and 1 when mirrored.
        int64_t u = (ix * asw) / aw;
        int64_t v = (iy * ash) / ah;
        if (flipX) u = asw - 1 - u;
        if (flipY) v = ash - 1 - v;
        const int64_t px = sl + u, py = st + v;
        if (px < srcRect.left() || px > srcRect.right() || py < srcRect.top() || py > srcRect.bottom()) return false;
        ox = int(px);
        oy = int(py);
        return true;
    });
    return true;
}

bool StretchBlt(TDC& dst, int x, int y, int w, int h, TDC* src, int sx, int sy, int sw, int sh, uint32_t rop) {
    if (src == &dst) {
        // Source and destination may overlap, so the pixels are read from a copy; otherwise the
        // loop could read pixels it had already overwritten.
        QImage copy = dst.Image().copy();
        return StretchBlt(dst, x, y, w, h, &copy, sx, sy, sw, sh, rop);
    }
    // Ends the source's painter, so that its drawing is finished before its pixels are read.
    if (src) src->Flush();
    return StretchBlt(dst, x, y, w, h, src ? &src->Image() : nullptr, sx, sy, sw, sh, rop);
}

bool BitBlt(TDC& dst, int x, int y, int w, int h, const QImage* src, int sx, int sy, uint32_t rop) {
    // Sizes below zero draw nothing here, whereas StretchBlt would take them as mirrored. The
    // result still tells whether a needed source was given.
    if (w <= 0 || h <= 0) return RopUsesSource(rop) ? src != nullptr : true;
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

bool BitBlt(TDC& dst, int x, int y, int w, int h, TDC* src, int sx, int sy, uint32_t rop) {
    // The same rule as in the overload for images, tested before the source DC is touched.
    if (w <= 0 || h <= 0) return RopUsesSource(rop) ? src != nullptr : true;
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

bool PatBlt(TDC& dst, int x, int y, int w, int h, uint32_t rop) {
    // There is no source to read, so an operation that depends on one is refused.
    if (RopUsesSource(rop)) return false;
    // The cast selects the overload for images, since a bare nullptr would fit both. The zero
    // source size does no harm, as it is not used without a source.
    return StretchBlt(dst, x, y, w, h, static_cast<const QImage*>(nullptr), 0, 0, 0, 0, rop);
}

}  // namespace plat
