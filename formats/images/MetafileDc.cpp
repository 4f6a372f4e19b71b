/*
 * Turns metafile drawing calls into QPainter operations and decodes the bitmaps that metafile
 * records carry. Coordinates pass through the world transform and the page mapping into page
 * space, then through the device transform. Figures are built in logical units and meet in Shape,
 * which adds them to an open path or draws them with a pen and brush made from the current state
 * at that moment. Clips are stored in page space and must be handed to the painter again whenever
 * the state that holds them is replaced. DibToImage stands apart from this state: it checks a
 * bitmap header and expands the pixels to 32 bits, leaving black whatever the data does not cover.
 */
#include "images/MetafileDc.h"

#include "bytes/ByteReader.h"
#include "images/BitmapBase.h"
#include "images/MetafilePlayer.h"
#include "text/QtText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace img {

namespace metafile {

QString From1252(std::span<const uint8_t> s) {
    return plat::FromCp1252(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

// Infinity and NaN become 0 rather than the limit, while a finite 3e9 becomes 1e7. Geometry is
// passed through here before it reaches Qt, so damaged records cannot put unbounded numbers into a
// path.
QPointF Clamp(QPointF p) {
    auto c = [](double v) { return std::isfinite(v) ? std::clamp(v, -kMaxCoord, kMaxCoord) : 0.0; };
    return QPointF(c(p.x()), c(p.y()));
}

Dc::Dc(QPainter& p, const QTransform& device, double dpiX, double dpiY, bool wmf, QSize size, QRect window)
    : p_(p), device_(device), dpiX_(dpiX), dpiY_(dpiY), wmf_(wmf), size_(size) {
    if (wmf) {
        // A Windows metafile starts with the caller's window, so records drawn before any window
        // record are already scaled. A zero extent becomes 1 because Page divides by it.
        s_.winOrg = window.topLeft();
        s_.winExt = QPointF(window.width() ? window.width() : 1, window.height() ? window.height() : 1);
    }
    // Qt needs a QGuiApplication for fonts. Without one, Text returns at once and the rest of the
    // picture still plays.
    text_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // Matches the initial state, which has no clip, whatever clip the painter came with.
    p_.setClipping(false);
}

QTransform Dc::Page() const {
    double sx = 1, sy = 1;
    QPointF wo = s_.winOrg, vo = s_.vpOrg;
    // The whole window is stretched onto size_, and the viewport is ignored. With a window 2000
    // units wide and a size of 500, sx is 0.25.
    if (wmf_) {
        sx = size_.width() / s_.winExt.x();
        sy = size_.height() / s_.winExt.y();
        vo = QPointF(0, 0);
    } else {
        switch (s_.mapMode) {
            // The fixed modes divide the dots per inch by the units in an inch: 254 tenths of a
            // millimetre, 2540 hundredths, 100 or 1000 fractions of an inch, or 1440 twips. At 96
            // dpi in mode 4, 100 units give 96 pixels. The minus sign is there because y grows
            // upwards in these modes and downwards in Qt.
            case 2: sx = dpiX_ / 254; sy = -dpiY_ / 254; break;
            case 3: sx = dpiX_ / 2540; sy = -dpiY_ / 2540; break;
            case 4: sx = dpiX_ / 100; sy = -dpiY_ / 100; break;
            case 5: sx = dpiX_ / 1000; sy = -dpiY_ / 1000; break;
            case 6: sx = dpiX_ / 1440; sy = -dpiY_ / 1440; break;
            case 7:
            case 8:
                sx = s_.vpExt.x() / s_.winExt.x();
                sy = s_.vpExt.y() / s_.winExt.y();
                // Mode 7 keeps both axes at the same scale by taking the smaller magnitude, but
                // each axis keeps its direction: scales of 2 and -3 become 2 and -2.
                if (s_.mapMode == 7) {
                    const double m = std::min(std::abs(sx), std::abs(sy));
                    sx = std::copysign(m, sx);
                    sy = std::copysign(m, sy);
                }
                break;
            default: break;
        }
    }
    // A zero scale would make the matrix singular, and MakeBrush and Text both rely on inverting
    // it.
    if (!std::isfinite(sx) || sx == 0) sx = 1;
    if (!std::isfinite(sy) || sy == 0) sy = 1;
    return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
}

// A zero extent is ignored and the earlier one stays, since Page uses the extent as a divisor.
void Dc::SetWindowExt(double x, double y) {
    if (x != 0 && y != 0) s_.winExt = QPointF(x, y);
}

void Dc::SetViewportExt(double x, double y) {
    if (x != 0 && y != 0) s_.vpExt = QPointF(x, y);
}

QPen Dc::MakePen() const {
    const uint32_t kind = s_.pen.style & 0xF;
    if (kind == 5) return QPen(Qt::NoPen);
    QPen pen(s_.pen.color);
    const QTransform t = Logical();
    // The square root of the determinant is the mean scale of both axes, so one pen width serves
    // even when they differ.
    const double scale = std::sqrt(std::abs(t.determinant()));
    double w = s_.pen.width;
    // Thin lines become cosmetic, one pixel wide at any scale, so they do not fade out when the
    // picture shrinks. A width of 10 at scale 0.1 is one pixel and lands here, as does the zero
    // width of the stock pens.
    if (!std::isfinite(w) || w * scale <= 1.5) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    } else {
        // The cap is set in device pixels and converted back to logical units, because the painter
        // will scale the width again.
        if (w * scale > 4096) w = 4096 / scale;
        pen.setWidthF(w);
    }
    switch (kind) {
        case 1: pen.setStyle(Qt::DashLine); break;
        case 2: pen.setStyle(Qt::DotLine); break;
        case 3: pen.setStyle(Qt::DashDotLine); break;
        case 4: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
    }
    const uint32_t cap = s_.pen.style & 0xF00, join = s_.pen.style & 0xF000;
    pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

QBrush Dc::MakeBrush() const {
    switch (s_.brush.style) {
        case 0: return QBrush(s_.brush.color);
        case 2: {
            static constexpr Qt::BrushStyle kHatch[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            QBrush b(s_.brush.color, kHatch[std::min<uint32_t>(s_.brush.hatch, 5)]);
            // The painter draws under Logical(), so the inverse cancels it and the hatch keeps its
            // pixel size instead of stretching with the picture. Pattern images below get the same
            // treatment.
            b.setTransform(Logical().inverted());
            return b;
        }
        case 3:
        case 5:
            if (!s_.brush.pattern.isNull()) {
                QBrush b(s_.brush.pattern);
                b.setTransform(Logical().inverted());
                return b;
            }
            return QBrush(Qt::black);
        default: return QBrush(Qt::NoBrush);
    }
}

// Reloads the mapping and background from the state before drawing. Pixel, Text and ApplyClip
// leave other transforms on the painter, so nothing may count on the one set last.
void Dc::Begin() {
    p_.setTransform(Logical());
    p_.setBackground(s_.bkColor);
    p_.setBackgroundMode(s_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
}

void Dc::Shape(const QPainterPath& path, bool fill, bool stroke) {
    // An open path collects logical coordinates and ignores the fill and stroke flags. They are
    // mapped when the path is finally drawn or made a clip, with the transform in force then.
    if (inPath_) {
        path_.addPath(path);
        return;
    }
    Begin();
    QPainterPath fp = path;
    fp.setFillRule(s_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill) p_.fillPath(fp, MakeBrush());
    if (stroke) p_.strokePath(fp, MakePen());
}

void Dc::MoveTo(QPointF pt) {
    s_.cur = Clamp(pt);
    if (inPath_) path_.moveTo(s_.cur);
}

void Dc::LineTo(QPointF pt) {
    pt = Clamp(pt);
    if (inPath_) {
        // The current point may have been set before the path was opened. Without this, Qt would
        // start the line at (0, 0).
        if (path_.elementCount() == 0) path_.moveTo(s_.cur);
        path_.lineTo(pt);
    } else {
        QPainterPath l(s_.cur);
        l.lineTo(pt);
        Shape(l, false, true);
    }
    s_.cur = pt;
}

// Only a closed figure is filled. The current point moves only when the figure starts from it.
void Dc::Poly(const std::vector<QPointF>& pts, bool closed, bool fromCurrent) {
    if (pts.empty()) return;
    QPainterPath path;
    if (fromCurrent) {
        if (inPath_) {
            if (path_.elementCount() == 0) path_.moveTo(s_.cur);
            for (const auto& q : pts) path_.lineTo(Clamp(q));
            s_.cur = Clamp(pts.back());
            return;
        }
        path.moveTo(s_.cur);
        for (const auto& q : pts) path.lineTo(Clamp(q));
        s_.cur = Clamp(pts.back());
    } else {
        path.moveTo(Clamp(pts[0]));
        for (size_t i = 1; i < pts.size(); ++i) path.lineTo(Clamp(pts[i]));
        if (closed) path.closeSubpath();
    }
    Shape(path, closed, true);
}

void Dc::Beziers(const std::vector<QPointF>& pts, bool fromCurrent) {
    QPainterPath path;
    size_t i = 0;
    if (fromCurrent) {
        path.moveTo(s_.cur);
    } else {
        if (pts.empty()) return;
        path.moveTo(Clamp(pts[0]));
        i = 1;
    }
    // Each curve takes two control points and an end point, and an incomplete group at the end is
    // dropped. Six points that include their own start give one curve, from points 0 to 3, and
    // points 4 and 5 are unused.
    for (; i + 2 < pts.size(); i += 3) path.cubicTo(Clamp(pts[i]), Clamp(pts[i + 1]), Clamp(pts[i + 2]));
    if (fromCurrent && i > 0) s_.cur = Clamp(pts[i - 1]);
    if (inPath_) {
        // Connecting continues the open subpath. Adding would begin a new one, and a later
        // CloseFigure would close back to the wrong point.
        if (fromCurrent && path_.elementCount() != 0) {
            path_.connectPath(path);
        } else {
            path_.addPath(path);
        }
        return;
    }
    Shape(path, false, true);
}

// All polygons go into one path, so the fill rule works across them and an inner polygon can cut a
// hole in an outer one.
void Dc::PolyPoly(const std::vector<std::vector<QPointF>>& polys, bool closed) {
    QPainterPath path;
    for (const auto& poly : polys) {
        if (poly.empty()) continue;
        path.moveTo(Clamp(poly[0]));
        for (size_t i = 1; i < poly.size(); ++i) path.lineTo(Clamp(poly[i]));
        if (closed) path.closeSubpath();
    }
    Shape(path, closed, true);
}

QRectF Dc::Box(double l, double t, double r, double b) {
    const QPointF a = Clamp({l, t}), c = Clamp({r, b});
    return QRectF(a, c).normalized();
}

void Dc::Rect(QRectF r) {
    QPainterPath path;
    path.addRect(r);
    Shape(path, true, true);
}

void Dc::Ellipse(QRectF r) {
    QPainterPath path;
    path.addEllipse(r);
    Shape(path, true, true);
}

void Dc::RoundRect(QRectF r, double cw, double ch) {
    QPainterPath path;
    // The record gives the full width and height of the corner ellipse, while Qt wants radii,
    // hence the halves.
    path.addRoundedRect(r, std::abs(cw) / 2, std::abs(ch) / 2);
    Shape(path, true, true);
}

void Dc::Arc(QRectF r, QPointF start, QPointF end, int kind) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const QPointF c = r.center();
    auto angle = [&](QPointF q) {
        // Offsets are divided by the box size, which turns the ellipse into a circle and gives the
        // kind of angle arcTo expects. The y offset is negated because Qt counts angles
        // counter-clockwise.
        return std::atan2(-(q.y() - c.y()) / r.height(), (q.x() - c.x()) / r.width()) * 180 / M_PI;
    };
    const double a0 = angle(start), a1 = angle(end);
    // The sweep is brought to the sign of the arc direction. From 90 to 0 degrees the difference
    // is -90: clockwise it stays, counter-clockwise it becomes 270. Equal angles give a full turn,
    // not an empty arc.
    double sweep = a1 - a0;
    if (s_.clockwise) {
        while (sweep >= 0) sweep -= 360;
    } else {
        while (sweep <= 0) sweep += 360;
    }
    QPainterPath path;
    // Starting at the centre makes arcTo add the first radius, and closing adds the second. The
    // other kinds jump straight to the arc's start so that no such line appears.
    if (kind == 2) {
        path.moveTo(c);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (kind == 1) path.closeSubpath();
    }
    Shape(path, kind != 0, true);
}

void Dc::Pixel(QPointF pt, QColor c) {
    if (inPath_) return;
    // The point is mapped by hand and filled under an identity transform, so it covers one device
    // pixel however the picture is scaled.
    const QPointF at = Logical().map(Clamp(pt));
    p_.setTransform(QTransform());
    p_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), c);
}

void Dc::ClipRect(QRectF r, bool intersect) {
    QPainterPath rp;
    rp.addRect(r);
    // Mapping now, with the current transform, keeps the clip in place when later records change
    // the window or the world transform.
    rp = ToPage().map(rp);
    if (intersect) {
        s_.clip = s_.hasClip ? s_.clip.intersected(rp) : rp;
    } else {
        // Excluding needs something to subtract from, so the absence of a clip is first written as
        // a square covering the whole coordinate range.
        if (!s_.hasClip) {
            s_.clip = QPainterPath();
            s_.clip.addRect(QRectF(-kMaxCoord, -kMaxCoord, 2 * kMaxCoord, 2 * kMaxCoord));
        }
        s_.clip = s_.clip.subtracted(rp);
    }
    s_.hasClip = true;
    ApplyClip();
}

void Dc::ClipPage(const QPainterPath& pagePath, int mode) {
    if (mode == 5 || !s_.hasClip) {  // RGN_COPY
        s_.clip = pagePath;
    } else if (mode == 1) {
        s_.clip = s_.clip.intersected(pagePath);
    } else if (mode == 2) {
        s_.clip = s_.clip.united(pagePath);
    } else if (mode == 4) {
        s_.clip = s_.clip.subtracted(pagePath);
    } else {
        s_.clip = pagePath;
    }
    s_.hasClip = true;
    ApplyClip();
}

void Dc::ResetClip() {
    s_.hasClip = false;
    s_.clip = QPainterPath();
    ApplyClip();
}

// Qt reads a clip path under the transform set at that moment. The clip is already in page space,
// so only the device transform may be active here.
void Dc::ApplyClip() {
    if (!s_.hasClip) {
        p_.setClipping(false);
        return;
    }
    p_.setTransform(device_);
    p_.setClipPath(s_.clip);
}

void Dc::Save() {
    // Bounds the memory a metafile can use by saving repeatedly; deeper saves are ignored.
    if (saved_.size() < 4096) saved_.push_back(s_);
}

// With three saved states, -1 picks the third and 1 the first. The chosen state and those above it
// leave the stack, and 0 or a level that does not exist changes nothing.
void Dc::Restore(int which) {
    // Negative: relative to the current level; positive: that absolute level.
    int64_t index = which < 0 ? int64_t(saved_.size()) + which : int64_t(which) - 1;
    if (index < 0 || index >= int64_t(saved_.size())) return;
    s_ = saved_[size_t(index)];
    saved_.resize(size_t(index));
    // The painter still holds the clip of the state just dropped.
    ApplyClip();
}

void Dc::BeginPath() {
    inPath_ = true;
    path_ = QPainterPath();
}

void Dc::CloseFigure() {
    if (inPath_) path_.closeSubpath();
}

void Dc::DrawPath(bool fill, bool stroke) {
    // Must come before Shape, which would otherwise append the path to itself instead of drawing
    // it.
    inPath_ = false;
    Shape(path_, fill, stroke);
    path_ = QPainterPath();
}

void Dc::ClipToPath(int mode) {
    inPath_ = false;
    // The path was gathered in logical units, while ClipPage takes page space.
    ClipPage(ToPage().map(path_), mode);
    path_ = QPainterPath();
}

void Dc::AbortPath() {
    inPath_ = false;
    path_ = QPainterPath();
}

void Dc::Blit(QRectF dest, const QImage& image, QRectF src, uint32_t rop) {
    if (inPath_) return;
    Begin();
    // These operations need no source picture, so they are handled before the check for a null
    // image. The first paints with the selected brush, the others with plain black or white.
    if (rop == 0x00F00021 || rop == 0x00000042 || rop == 0x00FF0062) {
        const QBrush b = rop == 0x00F00021 ? MakeBrush() : QBrush(rop == 0x42 ? Qt::black : Qt::white);
        p_.fillRect(dest.normalized(), b);
        return;
    }
    if (rop == 0x00550009) {
        // Inverts what is already there; the black brush only marks the area. The mode has to be
        // set back, or later drawing would invert too.
        p_.setCompositionMode(QPainter::RasterOp_NotDestination);
        p_.fillRect(dest.normalized(), Qt::black);
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    if (image.isNull() || src.width() == 0 || src.height() == 0) return;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
        case 0x008800C6: mode = QPainter::RasterOp_SourceAndDestination; break;
        case 0x00EE0086: mode = QPainter::RasterOp_SourceOrDestination; break;
        case 0x00660046: mode = QPainter::RasterOp_SourceXorDestination; break;
        case 0x00330008: mode = QPainter::RasterOp_NotSource; break;
        default: break;
    }
    // A negative destination size mirrors the picture through the scale. With left 100, width -50
    // and a source 25 wide, the scale is -2, so source x 0 lands at 100 and x 25 at 50.
    QTransform t;
    t.translate(dest.left(), dest.top());
    t.scale(dest.width() / src.width(), dest.height() / src.height());
    p_.setTransform(t * Logical());
    p_.setCompositionMode(mode);
    p_.drawImage(QRectF(0, 0, src.width(), src.height()), image, src);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Dc::Text(QPointF ref, const QString& text, const std::vector<int>& dx, uint32_t options, std::optional<QRectF> rect) {
    if (inPath_ || !text_) return;
    // Text is laid out in page space, not logical space, so an upward y axis does not turn the
    // letters over. The scales are the lengths of the mapped unit vectors and convert font height
    // and advances.
    const QTransform tp = ToPage();
    const bool updateCp = s_.textAlign & 1;
    if (updateCp) ref = s_.cur;
    const double xScale = std::hypot(tp.m11(), tp.m12()), yScale = std::hypot(tp.m21(), tp.m22());
    // Done before the test for empty text, because a record may use an empty string just to fill a
    // rectangle.
    if (rect && (options & 2)) {
        Begin();
        p_.fillRect(*rect, s_.bkColor);
    }
    if (text.isEmpty()) return;
    double px = s_.font.height == 0 ? 12 : std::abs(double(s_.font.height)) * yScale;
    if (!std::isfinite(px) || px < 1) return;
    px = std::min(px, 2048.0);
    QFont font(s_.font.face.isEmpty() ? QStringLiteral("Liberation Sans") : s_.font.face);
    font.setPixelSize(std::max(1, int(std::lround(px))));
    if (s_.font.height > 0) {
        // A positive height is the cell height: ascent plus descent.
        const QFontMetricsF m(font);
        const double cell = m.ascent() + m.descent();
        // The cell was measured at size px and grows in proportion to it. If px is 20 and the cell
        // comes out as 24, the size becomes 20 * 20 / 24, rounded to 17, whose cell is about 20.
        if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(px * px / cell))));
    }
    const int weight = s_.font.weight == 0 ? 400 : std::clamp(s_.font.weight, 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(s_.font.italic);
    font.setUnderline(s_.font.underline);
    font.setStrikeOut(s_.font.strike);
    const QFontMetricsF m(font);
    std::vector<double> xs;
    double width = 0;
    if (!dx.empty()) {
        // Each character starts at the sum of the advances before it. Advances 10 and 12 at scale
        // 0.5 give starts 0 and 5 and a width of 11. Characters without an advance add nothing.
        for (qsizetype i = 0; i < text.size(); ++i) {
            xs.push_back(width);
            width += (size_t(i) < dx.size() ? dx[size_t(i)] : 0) * xScale;
        }
    } else {
        width = m.horizontalAdvance(text);
    }
    double x = 0, y = 0;
    // Qt draws from the left end of the baseline, so x and y are offsets from the reference point
    // to there. Top alignment moves the baseline down by the ascent, bottom alignment up by the
    // descent.
    const uint32_t h = s_.textAlign & 6, v = s_.textAlign & 24;
    if (h == 2) x = -width;
    else if (h == 6) x = -width / 2;
    if (v == 0) y = m.ascent();
    else if (v == 8) y = -m.descent();
    const QPointF at = Clamp(tp.map(ref));
    p_.setTransform(device_);
    p_.translate(at);
    // Escapement is in tenths of a degree counter-clockwise and Qt rotates clockwise, so 900
    // becomes -90.
    if (s_.font.escapement) p_.rotate(-s_.font.escapement / 10.0);
    // The rectangle is logical, so the clip is set under Logical() and the text transform is then
    // rebuilt. The restore after drawing removes this extra clip.
    if (rect && (options & 4)) {
        p_.save();
        p_.setTransform(Logical());
        p_.setClipRect(*rect, Qt::IntersectClip);
        p_.setTransform(device_);
        p_.translate(at);
        if (s_.font.escapement) p_.rotate(-s_.font.escapement / 10.0);
    }
    if (s_.bkMode == 2 && !(options & 2))
        p_.fillRect(QRectF(x, y - m.ascent(), width, m.ascent() + m.descent()), s_.bkColor);
    p_.setFont(font);
    p_.setPen(s_.textColor);
    if (dx.empty()) {
        p_.drawText(QPointF(x, y), text);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) p_.drawText(QPointF(x + xs[size_t(i)], y), QString(text[i]));
    }
    if (rect && (options & 4)) p_.restore();
    // The end of the text is known in page space and goes back to logical units for the next
    // record.
    if (updateCp) s_.cur = tp.inverted().map(at + QPointF(h == 2 ? 0 : width, 0));
}

// Other numbers leave the state alone. The fonts all reset to the default, whose height of 0 makes
// Text use 12 pixels.
void SelectStock(State& s, uint32_t n) {
    switch (n) {
        case 0: s.brush = {0, Qt::white, 0, {}}; break;
        case 1: s.brush = {0, QColor(192, 192, 192), 0, {}}; break;
        case 2: s.brush = {0, QColor(128, 128, 128), 0, {}}; break;
        case 3: s.brush = {0, QColor(64, 64, 64), 0, {}}; break;
        case 4: s.brush = {0, Qt::black, 0, {}}; break;
        case 5: s.brush = {1, Qt::black, 0, {}}; break;
        case 6: s.pen = {0, 0, Qt::white, false}; break;
        case 7: s.pen = {0, 0, Qt::black, false}; break;
        case 8: s.pen = {5, 0, Qt::black, false}; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17: s.font = FontSpec{}; break;
        default: break;
    }
}

// The state takes a copy, so a later change to the object table does not affect what is selected.
void SelectObj(State& s, const Obj& o) {
    switch (o.kind) {
        case Obj::Pen: s.pen = o.pen; break;
        case Obj::Brush: s.brush = o.brush; break;
        case Obj::Font: s.font = o.font; break;
        default: break;
    }
}

Obj PenObj(PenSpec pen) {
    Obj o;
    o.kind = Obj::Pen;
    o.pen = std::move(pen);
    return o;
}
Obj BrushObj(BrushSpec brush) {
    Obj o;
    o.kind = Obj::Brush;
    o.brush = std::move(brush);
    return o;
}

}  // namespace metafile

// With null bits the pixels are taken to follow the colour table within info. Unsupported or
// oversized bitmaps give a null image.
QImage DibToImage(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize) {
    if (!info || infoSize < 12) return {};
    const plat::ByteReader head(info, infoSize);
    const uint32_t hs = head.U32At(0);
    int64_t w, h;
    int bpp;
    uint32_t comp = 0, used = 0;
    size_t entry = 4;
    // The 12-byte header has 16-bit sizes and three-byte colour entries, and no compression field.
    if (hs == 12) {
        w = head.U16At(4);
        h = head.I16At(6);
        bpp = head.U16At(10);
        entry = 3;
    } else {
        if (hs < 40 || infoSize < 40) return {};
        w = head.I32At(4);
        h = head.I32At(8);
        bpp = head.U16At(14);
        comp = head.U32At(16);
        used = head.U32At(32);
    }
    if (comp != 0 && comp != 3) return {};
    const bool topDown = h < 0;
    h = std::abs(h);
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || uint64_t(w) * uint64_t(h) * 4 > gMaxBlockBytes) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    size_t colors = 0;
    // A count of 0 or one too large means the full table: at 8 bits, 16 gives 16 colours, while 0
    // or 300 gives 256.
    if (bpp <= 8) colors = used && used < (1u << bpp) ? used : (1u << bpp);
    size_t tableAt = hs;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    // The masks sit at offset 40 in either case. After a 40-byte header they are extra data and
    // push the colour table back by 12 bytes; a longer header already includes them.
    if (comp == 3) {
        const size_t at = hs == 40 ? 40 : 40;
        if (infoSize < at + 12) return {};
        for (int i = 0; i < 3; ++i) masks[i] = head.U32At(at + 4 * size_t(i));
        if (hs == 40) tableAt += 12;
    }
    std::vector<QRgb> table(colors, qRgb(0, 0, 0));
    for (size_t i = 0; i < colors; ++i)
        if (tableAt + entry * i + 3 <= infoSize) {
            const uint8_t* e = info + tableAt + entry * i;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
    // If the table runs past the end of info, the size becomes 0 and the row check below skips
    // every row.
    if (!bits) bits = info + tableAt + entry * colors, bitsSize = tableAt + entry * colors <= infoSize ? infoSize - (tableAt + entry * colors) : 0;
    const size_t rowBytes = plat::DibRowBytes(w, bpp);
    QImage out(int(w), int(h), QImage::Format_RGB32);
    if (out.isNull()) return {};
    out.fill(Qt::black);
    // Stretches a masked field to 0..255. With mask 0x7C00 and value 0x4000 the field is 16 of 31,
    // giving 131. A zero mask must return early, or the search for its lowest bit would never end.
    auto channel = [](uint32_t v, uint32_t mask) -> int {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const uint32_t m = mask >> shift;
        return int(((v & mask) >> shift) * 255 / m);
    };
    for (int64_t y = 0; y < h; ++y) {
        const uint64_t at = uint64_t(topDown ? y : h - 1 - y) * rowBytes;
        // Skips the row instead of stopping: in a bottom-up bitmap cut short, the missing rows are
        // the top ones, which come first here.
        if (at + rowBytes > bitsSize) continue;
        const uint8_t* src = bits + at;
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (int64_t x = 0; x < w; ++x) {
            switch (bpp) {
                // The leftmost pixel is the highest bit: x 10 reads bit 5 of byte 1. An index
                // beyond the table gives black.
                case 1: { const size_t i = (src[x / 8] >> (7 - x % 8)) & 1; dst[x] = i < colors ? table[i] : 0xFF000000; break; }
                case 4: { const size_t i = (x & 1) ? src[x / 2] & 15 : src[x / 2] >> 4; dst[x] = i < colors ? table[i] : 0xFF000000; break; }
                case 8: { const size_t i = src[x]; dst[x] = i < colors ? table[i] : 0xFF000000; break; }
                case 16: { const uint32_t v = plat::ByteReader::Le16(src + 2 * x); dst[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2])); break; }
                case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
                default: { const uint32_t v = plat::ByteReader::Le32(src + 4 * x); dst[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2])); break; }
            }
        }
    }
    return out;
}

}  // namespace img
