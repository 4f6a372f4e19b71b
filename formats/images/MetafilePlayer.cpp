#include "images/MetafilePlayer.h"

#include "images/BitmapBase.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace img {

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// Windows-1252 bytes to text.
QString From1252(const uint8_t* s, size_t n) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                           0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = s[i];
        out.append(QChar(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : char16_t(c)));
    }
    return out;
}

struct PenSpec {
    uint32_t style = 0;
    double width = 0;
    QColor color = Qt::black;
    bool geometric = false;
};
struct BrushSpec {
    uint32_t style = 0;  // 0 solid, 1 null, 2 hatched, 3/5 pattern
    QColor color = Qt::white;
    uint32_t hatch = 0;
    QImage pattern;
};
struct FontSpec {
    int height = 0, escapement = 0, weight = 400;
    bool italic = false, underline = false, strike = false;
    QString face;
};
struct Obj {
    enum Kind { None, Pen, Brush, Font, Other } kind = None;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
};

struct State {
    int mapMode = 1;
    QPointF winOrg{0, 0}, winExt{1, 1}, vpOrg{0, 0}, vpExt{1, 1};
    QTransform world;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
    QColor textColor = Qt::black, bkColor = Qt::white;
    int bkMode = 2;
    int polyFill = 1;
    uint32_t textAlign = 0;
    bool clockwise = false;
    QPointF cur;
    bool hasClip = false;
    QPainterPath clip;  // in page space (before the device transform)
};

constexpr double kMaxCoord = 1e7;

QPointF Clamp(QPointF p) {
    auto c = [](double v) { return std::isfinite(v) ? std::clamp(v, -kMaxCoord, kMaxCoord) : 0.0; };
    return QPointF(c(p.x()), c(p.y()));
}

class Dc {
public:
    Dc(QPainter& p, const QTransform& device, double dpiX, double dpiY, bool wmf, QSize size, QRect window)
        : p_(p), device_(device), dpiX_(dpiX), dpiY_(dpiY), wmf_(wmf), size_(size) {
        if (wmf) {
            s_.winOrg = window.topLeft();
            s_.winExt = QPointF(window.width() ? window.width() : 1, window.height() ? window.height() : 1);
        }
        text_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        p_.setClipping(false);
    }

    State& S() { return s_; }

    QTransform Page() const {
        double sx = 1, sy = 1;
        QPointF wo = s_.winOrg, vo = s_.vpOrg;
        if (wmf_) {
            sx = size_.width() / s_.winExt.x();
            sy = size_.height() / s_.winExt.y();
            vo = QPointF(0, 0);
        } else {
            switch (s_.mapMode) {
                case 2: sx = dpiX_ / 254; sy = -dpiY_ / 254; break;
                case 3: sx = dpiX_ / 2540; sy = -dpiY_ / 2540; break;
                case 4: sx = dpiX_ / 100; sy = -dpiY_ / 100; break;
                case 5: sx = dpiX_ / 1000; sy = -dpiY_ / 1000; break;
                case 6: sx = dpiX_ / 1440; sy = -dpiY_ / 1440; break;
                case 7:
                case 8:
                    sx = s_.vpExt.x() / s_.winExt.x();
                    sy = s_.vpExt.y() / s_.winExt.y();
                    if (s_.mapMode == 7) {
                        const double m = std::min(std::abs(sx), std::abs(sy));
                        sx = std::copysign(m, sx);
                        sy = std::copysign(m, sy);
                    }
                    break;
                default: break;
            }
        }
        if (!std::isfinite(sx) || sx == 0) sx = 1;
        if (!std::isfinite(sy) || sy == 0) sy = 1;
        return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
    }
    QTransform ToPage() const { return s_.world * Page(); }
    QTransform Logical() const { return ToPage() * device_; }

    void SetWindowExt(double x, double y) {
        if (x != 0 && y != 0) s_.winExt = QPointF(x, y);
    }
    void SetViewportExt(double x, double y) {
        if (x != 0 && y != 0) s_.vpExt = QPointF(x, y);
    }

    QPen MakePen() const {
        const uint32_t kind = s_.pen.style & 0xF;
        if (kind == 5) return QPen(Qt::NoPen);
        QPen pen(s_.pen.color);
        const QTransform t = Logical();
        const double scale = std::sqrt(std::abs(t.determinant()));
        double w = s_.pen.width;
        if (!std::isfinite(w) || w * scale <= 1.5) {
            pen.setCosmetic(true);
            pen.setWidthF(1);
        } else {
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

    QBrush MakeBrush() const {
        switch (s_.brush.style) {
            case 0: return QBrush(s_.brush.color);
            case 2: {
                static constexpr Qt::BrushStyle kHatch[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
                QBrush b(s_.brush.color, kHatch[std::min<uint32_t>(s_.brush.hatch, 5)]);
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

    void Begin() {
        p_.setTransform(Logical());
        p_.setBackground(s_.bkColor);
        p_.setBackgroundMode(s_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
    }

    // Geometry goes into the open path, or is drawn.
    void Shape(const QPainterPath& path, bool fill, bool stroke) {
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

    void MoveTo(QPointF pt) {
        s_.cur = Clamp(pt);
        if (inPath_) path_.moveTo(s_.cur);
    }
    void LineTo(QPointF pt) {
        pt = Clamp(pt);
        if (inPath_) {
            if (path_.elementCount() == 0) path_.moveTo(s_.cur);
            path_.lineTo(pt);
        } else {
            QPainterPath l(s_.cur);
            l.lineTo(pt);
            Shape(l, false, true);
        }
        s_.cur = pt;
    }
    void Poly(const std::vector<QPointF>& pts, bool closed, bool fromCurrent) {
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
    void Beziers(const std::vector<QPointF>& pts, bool fromCurrent) {
        QPainterPath path;
        size_t i = 0;
        if (fromCurrent) {
            path.moveTo(s_.cur);
        } else {
            if (pts.empty()) return;
            path.moveTo(Clamp(pts[0]));
            i = 1;
        }
        for (; i + 2 < pts.size(); i += 3) path.cubicTo(Clamp(pts[i]), Clamp(pts[i + 1]), Clamp(pts[i + 2]));
        if (fromCurrent && i > 0) s_.cur = Clamp(pts[i - 1]);
        if (inPath_) {
            if (fromCurrent && path_.elementCount() != 0) {
                path_.connectPath(path);
            } else {
                path_.addPath(path);
            }
            return;
        }
        Shape(path, false, true);
    }
    void PolyPoly(const std::vector<std::vector<QPointF>>& polys, bool closed) {
        QPainterPath path;
        for (const auto& poly : polys) {
            if (poly.empty()) continue;
            path.moveTo(Clamp(poly[0]));
            for (size_t i = 1; i < poly.size(); ++i) path.lineTo(Clamp(poly[i]));
            if (closed) path.closeSubpath();
        }
        Shape(path, closed, true);
    }
    static QRectF Box(double l, double t, double r, double b) {
        const QPointF a = Clamp({l, t}), c = Clamp({r, b});
        return QRectF(a, c).normalized();
    }
    void Rect(QRectF r) {
        QPainterPath path;
        path.addRect(r);
        Shape(path, true, true);
    }
    void Ellipse(QRectF r) {
        QPainterPath path;
        path.addEllipse(r);
        Shape(path, true, true);
    }
    void RoundRect(QRectF r, double cw, double ch) {
        QPainterPath path;
        path.addRoundedRect(r, std::abs(cw) / 2, std::abs(ch) / 2);
        Shape(path, true, true);
    }
    // kind: 0 arc, 1 chord, 2 pie.
    void Arc(QRectF r, QPointF start, QPointF end, int kind) {
        if (r.width() <= 0 || r.height() <= 0) return;
        const QPointF c = r.center();
        auto angle = [&](QPointF q) {
            return std::atan2(-(q.y() - c.y()) / r.height(), (q.x() - c.x()) / r.width()) * 180 / M_PI;
        };
        const double a0 = angle(start), a1 = angle(end);
        double sweep = a1 - a0;
        if (s_.clockwise) {
            while (sweep >= 0) sweep -= 360;
        } else {
            while (sweep <= 0) sweep += 360;
        }
        QPainterPath path;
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
    void Pixel(QPointF pt, QColor c) {
        if (inPath_) return;
        const QPointF at = Logical().map(Clamp(pt));
        p_.setTransform(QTransform());
        p_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), c);
    }

    // Clip rectangles are given in logical units and kept in page space.
    void ClipRect(QRectF r, bool intersect) {
        QPainterPath rp;
        rp.addRect(r);
        rp = ToPage().map(rp);
        if (intersect) {
            s_.clip = s_.hasClip ? s_.clip.intersected(rp) : rp;
        } else {
            if (!s_.hasClip) {
                s_.clip = QPainterPath();
                s_.clip.addRect(QRectF(-kMaxCoord, -kMaxCoord, 2 * kMaxCoord, 2 * kMaxCoord));
            }
            s_.clip = s_.clip.subtracted(rp);
        }
        s_.hasClip = true;
        ApplyClip();
    }
    void ClipPage(const QPainterPath& pagePath, int mode) {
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
    void ResetClip() {
        s_.hasClip = false;
        s_.clip = QPainterPath();
        ApplyClip();
    }
    void ApplyClip() {
        if (!s_.hasClip) {
            p_.setClipping(false);
            return;
        }
        p_.setTransform(device_);
        p_.setClipPath(s_.clip);
    }

    void Save() {
        if (saved_.size() < 4096) saved_.push_back(s_);
    }
    void Restore(int which) {
        // Negative: relative to the current level; positive: that absolute level.
        int64_t index = which < 0 ? int64_t(saved_.size()) + which : int64_t(which) - 1;
        if (index < 0 || index >= int64_t(saved_.size())) return;
        s_ = saved_[size_t(index)];
        saved_.resize(size_t(index));
        ApplyClip();
    }

    void BeginPath() {
        inPath_ = true;
        path_ = QPainterPath();
    }
    void EndPath() { inPath_ = false; }
    void CloseFigure() {
        if (inPath_) path_.closeSubpath();
    }
    void DrawPath(bool fill, bool stroke) {
        inPath_ = false;
        Shape(path_, fill, stroke);
        path_ = QPainterPath();
    }
    void ClipToPath(int mode) {
        inPath_ = false;
        ClipPage(ToPage().map(path_), mode);
        path_ = QPainterPath();
    }
    void AbortPath() {
        inPath_ = false;
        path_ = QPainterPath();
    }

    // rop: the ternary raster operation of a blit.
    void Blit(QRectF dest, const QImage& image, QRectF src, uint32_t rop) {
        if (inPath_) return;
        Begin();
        if (rop == 0x00F00021 || rop == 0x00000042 || rop == 0x00FF0062) {
            const QBrush b = rop == 0x00F00021 ? MakeBrush() : QBrush(rop == 0x42 ? Qt::black : Qt::white);
            p_.fillRect(dest.normalized(), b);
            return;
        }
        if (rop == 0x00550009) {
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
        QTransform t;
        t.translate(dest.left(), dest.top());
        t.scale(dest.width() / src.width(), dest.height() / src.height());
        p_.setTransform(t * Logical());
        p_.setCompositionMode(mode);
        p_.drawImage(QRectF(0, 0, src.width(), src.height()), image, src);
        p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Text at a logical reference point; dx (logical advances) may be empty.
    void Text(QPointF ref, const QString& text, const std::vector<int>& dx, uint32_t options, std::optional<QRectF> rect) {
        if (inPath_ || !text_) return;
        const QTransform tp = ToPage();
        const bool updateCp = s_.textAlign & 1;
        if (updateCp) ref = s_.cur;
        const double xScale = std::hypot(tp.m11(), tp.m12()), yScale = std::hypot(tp.m21(), tp.m22());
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
            for (qsizetype i = 0; i < text.size(); ++i) {
                xs.push_back(width);
                width += (size_t(i) < dx.size() ? dx[size_t(i)] : 0) * xScale;
            }
        } else {
            width = m.horizontalAdvance(text);
        }
        double x = 0, y = 0;
        const uint32_t h = s_.textAlign & 6, v = s_.textAlign & 24;
        if (h == 2) x = -width;
        else if (h == 6) x = -width / 2;
        if (v == 0) y = m.ascent();
        else if (v == 8) y = -m.descent();
        const QPointF at = Clamp(tp.map(ref));
        p_.setTransform(device_);
        p_.translate(at);
        if (s_.font.escapement) p_.rotate(-s_.font.escapement / 10.0);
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
        if (updateCp) s_.cur = tp.inverted().map(at + QPointF(h == 2 ? 0 : width, 0));
    }

private:
    QPainter& p_;
    QTransform device_;
    double dpiX_, dpiY_;
    bool wmf_;
    QSize size_;
    bool text_ = false;
    State s_;
    std::vector<State> saved_;
    bool inPath_ = false;
    QPainterPath path_;
};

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

void SelectObj(State& s, const Obj& o) {
    switch (o.kind) {
        case Obj::Pen: s.pen = o.pen; break;
        case Obj::Brush: s.brush = o.brush; break;
        case Obj::Font: s.font = o.font; break;
        default: break;
    }
}

}  // namespace

QImage DibToImage(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize) {
    if (!info || infoSize < 12) return {};
    const uint32_t hs = Le32(info);
    int64_t w, h;
    int bpp;
    uint32_t comp = 0, used = 0;
    size_t entry = 4;
    if (hs == 12) {
        w = Le16(info + 4);
        h = int16_t(Le16(info + 6));
        bpp = Le16(info + 10);
        entry = 3;
    } else {
        if (hs < 40 || infoSize < 40) return {};
        w = int32_t(Le32(info + 4));
        h = int32_t(Le32(info + 8));
        bpp = Le16(info + 14);
        comp = Le32(info + 16);
        used = Le32(info + 32);
    }
    if (comp != 0 && comp != 3) return {};
    const bool topDown = h < 0;
    h = std::abs(h);
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || uint64_t(w) * uint64_t(h) * 4 > gMaxBlockBytes) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    size_t colors = 0;
    if (bpp <= 8) colors = used && used < (1u << bpp) ? used : (1u << bpp);
    size_t tableAt = hs;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (comp == 3) {
        const size_t at = hs == 40 ? 40 : 40;
        if (infoSize < at + 12) return {};
        for (int i = 0; i < 3; ++i) masks[i] = Le32(info + at + 4 * i);
        if (hs == 40) tableAt += 12;
    }
    std::vector<QRgb> table(colors, qRgb(0, 0, 0));
    for (size_t i = 0; i < colors; ++i)
        if (tableAt + entry * i + 3 <= infoSize) {
            const uint8_t* e = info + tableAt + entry * i;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
    if (!bits) bits = info + tableAt + entry * colors, bitsSize = tableAt + entry * colors <= infoSize ? infoSize - (tableAt + entry * colors) : 0;
    const size_t rowBytes = plat::DibRowBytes(w, bpp);
    QImage out(int(w), int(h), QImage::Format_RGB32);
    if (out.isNull()) return {};
    out.fill(Qt::black);
    auto channel = [](uint32_t v, uint32_t mask) -> int {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const uint32_t m = mask >> shift;
        return int(((v & mask) >> shift) * 255 / m);
    };
    for (int64_t y = 0; y < h; ++y) {
        const uint64_t at = uint64_t(topDown ? y : h - 1 - y) * rowBytes;
        if (at + rowBytes > bitsSize) continue;
        const uint8_t* src = bits + at;
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (int64_t x = 0; x < w; ++x) {
            switch (bpp) {
                case 1: { const size_t i = (src[x / 8] >> (7 - x % 8)) & 1; dst[x] = i < colors ? table[i] : 0xFF000000; break; }
                case 4: { const size_t i = (x & 1) ? src[x / 2] & 15 : src[x / 2] >> 4; dst[x] = i < colors ? table[i] : 0xFF000000; break; }
                case 8: { const size_t i = src[x]; dst[x] = i < colors ? table[i] : 0xFF000000; break; }
                case 16: { const uint32_t v = Le16(src + 2 * x); dst[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2])); break; }
                case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
                default: { const uint32_t v = Le32(src + 4 * x); dst[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2])); break; }
            }
        }
    }
    return out;
}

std::vector<QRgb> EmfPaletteEntries(const std::vector<uint8_t>& emf, uint32_t count) {
    std::vector<QRgb> out;
    if (count == 0) return out;
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = Le32(&emf[pos]), size = Le32(&emf[pos + 4]);
        if (size < 8 || size % 4 || pos + size > emf.size()) break;
        if (type == 14 && size >= 20) {
            const uint32_t n = Le32(&emf[pos + 8]), off = Le32(&emf[pos + 12]);
            for (uint32_t i = 0; i < n && i < 65536 && uint64_t(off) + 4 * (i + 1) <= size; ++i) {
                const uint8_t* e = &emf[pos + off + 4 * i];
                out.push_back(qRgb(e[0], e[1], e[2]));
            }
            break;
        }
        pos += size;
    }
    return out;
}

void PlayEmfRecords(QPainter& painter, const std::vector<uint8_t>& emf, const QTransform& device, double dpiX,
                    double dpiY) {
    Dc dc(painter, device, dpiX, dpiY, false, {}, {});
    std::map<uint32_t, Obj> objects;
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = Le32(&emf[pos]), size = Le32(&emf[pos + 4]);
        if (size < 8 || size % 4 || size > emf.size() - pos) break;
        const uint8_t* r = &emf[pos];
        auto u = [&](size_t off) -> uint32_t { return off + 4 <= size ? Le32(r + off) : 0; };
        auto i32 = [&](size_t off) -> double { return double(int32_t(u(off))); };
        auto s16 = [&](size_t off) -> double { return off + 2 <= size ? double(int16_t(Le16(r + off))) : 0.0; };
        auto f32 = [&](size_t off) -> double {
            float f;
            const uint32_t v = u(off);
            std::memcpy(&f, &v, 4);
            return std::isfinite(f) ? double(f) : 0.0;
        };
        auto points = [&](size_t off, uint64_t n, bool shorts) {
            std::vector<QPointF> pts;
            const size_t each = shorts ? 4 : 8;
            if (off > size) return pts;
            n = std::min<uint64_t>(n, (size - off) / each);
            pts.reserve(size_t(n));
            for (uint64_t i = 0; i < n; ++i) {
                const size_t at = off + size_t(i) * each;
                pts.emplace_back(shorts ? s16(at) : i32(at), shorts ? s16(at + 2) : i32(at + 4));
            }
            return pts;
        };
        auto rect = [&](size_t off) { return Dc::Box(i32(off), i32(off + 4), i32(off + 8), i32(off + 12)); };
        auto image = [&](size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits) -> QImage {
            const uint32_t ob = u(offBmi), cb = u(cbBmi), obits = u(offBits), cbits = u(cbBits);
            if (cb == 0 || uint64_t(ob) + cb > size || uint64_t(obits) + cbits > size) return {};
            return DibToImage(r + ob, cb, r + obits, cbits);
        };
        State& s = dc.S();
        switch (type) {
            case 14: return;  // end of file
            case 2: case 85: dc.Beziers(points(type == 2 ? 28 : 28, u(24), type == 85), false); break;
            case 3: case 86: dc.Poly(points(28, u(24), type == 86), true, false); break;
            case 4: case 87: dc.Poly(points(28, u(24), type == 87), false, false); break;
            case 5: case 88: dc.Beziers(points(28, u(24), type == 88), true); break;
            case 6: case 89: dc.Poly(points(28, u(24), type == 89), false, true); break;
            case 7: case 8: case 90: case 91: {
                const uint32_t n = std::min<uint32_t>(u(24), (size - 32) / 4);
                const bool shorts = type >= 90;
                size_t at = 32 + 4 * size_t(n);
                std::vector<std::vector<QPointF>> polys;
                for (uint32_t i = 0; i < n && at <= size; ++i) {
                    const uint32_t c = u(32 + 4 * i);
                    polys.push_back(points(at, c, shorts));
                    at += size_t(polys.back().size()) * (shorts ? 4 : 8);
                }
                if (type == 7 || type == 90) {
                    for (auto& p : polys) dc.Poly(p, false, false);
                } else {
                    dc.PolyPoly(polys, true);
                }
                break;
            }
            case 9: dc.SetWindowExt(i32(8), i32(12)); break;
            case 10: s.winOrg = QPointF(i32(8), i32(12)); break;
            case 11: dc.SetViewportExt(i32(8), i32(12)); break;
            case 12: s.vpOrg = QPointF(i32(8), i32(12)); break;
            case 31: case 32: {
                const double xn = i32(8), xd = i32(12), yn = i32(16), yd = i32(20);
                if (xd != 0 && yd != 0) {
                    if (type == 31) dc.SetViewportExt(s.vpExt.x() * xn / xd, s.vpExt.y() * yn / yd);
                    else dc.SetWindowExt(s.winExt.x() * xn / xd, s.winExt.y() * yn / yd);
                }
                break;
            }
            case 15: dc.Pixel(QPointF(i32(8), i32(12)), ColorRef(u(16))); break;
            case 17: s.mapMode = int(u(8)); break;
            case 18: s.bkMode = int(u(8)); break;
            case 19: s.polyFill = int(u(8)); break;
            case 22: s.textAlign = u(8); break;
            case 24: s.textColor = ColorRef(u(8)); break;
            case 25: s.bkColor = ColorRef(u(8)); break;
            case 27: dc.MoveTo(QPointF(i32(8), i32(12))); break;
            case 29: dc.ClipRect(rect(8), false); break;
            case 30: dc.ClipRect(rect(8), true); break;
            case 33: dc.Save(); break;
            case 34: dc.Restore(int32_t(u(8))); break;
            case 35: s.world = QTransform(f32(8), f32(12), f32(16), f32(20), f32(24), f32(28)); break;
            case 36: {
                const QTransform x(f32(8), f32(12), f32(16), f32(20), f32(24), f32(28));
                switch (u(32)) {
                    case 1: s.world = QTransform(); break;
                    case 2: s.world = x * s.world; break;
                    case 3: s.world = s.world * x; break;
                    case 4: s.world = x; break;
                    default: break;
                }
                break;
            }
            case 37: {
                const uint32_t ih = u(8);
                if (ih & 0x80000000u) SelectStock(s, ih & 0x7FFFFFFF);
                else if (auto it = objects.find(ih); it != objects.end()) SelectObj(s, it->second);
                break;
            }
            case 38: {
                Obj o;
                o.kind = Obj::Pen;
                o.pen = {u(12), i32(16), ColorRef(u(24)), false};
                objects[u(8)] = o;
                break;
            }
            case 39: {
                Obj o;
                o.kind = Obj::Brush;
                o.brush = {u(12), ColorRef(u(16)), u(20), {}};
                objects[u(8)] = o;
                break;
            }
            case 93: case 94: {
                Obj o;
                o.kind = Obj::Brush;
                o.brush = {3, Qt::black, 0, image(16, 20, 24, 28)};
                objects[u(8)] = o;
                break;
            }
            case 95: {
                Obj o;
                o.kind = Obj::Pen;
                const uint32_t style = u(28);
                o.pen = {style, (style & 0x10000) ? i32(32) : 0.0, ColorRef(u(40)), (style & 0x10000) != 0};
                if (u(36) == 1) o.pen.style = (o.pen.style & ~0xFu) | 5;  // hollow brush: no pen
                objects[u(8)] = o;
                break;
            }
            case 82: {
                Obj o;
                o.kind = Obj::Font;
                o.font.height = int32_t(u(12));
                o.font.escapement = int32_t(u(20));
                o.font.weight = int32_t(u(28));
                o.font.italic = size > 32 && r[32];
                o.font.underline = size > 33 && r[33];
                o.font.strike = size > 34 && r[34];
                QString face;
                for (size_t i = 0; i < 32 && 44 + 2 * i + 2 <= size; ++i) {
                    const char16_t c = Le16(r + 44 + 2 * i);
                    if (!c) break;
                    face.append(QChar(c));
                }
                o.font.face = face;
                objects[u(8)] = o;
                break;
            }
            case 49: {
                Obj o;
                o.kind = Obj::Other;
                objects[u(8)] = o;
                break;
            }
            case 40: objects.erase(u(8)); break;
            case 42: dc.Ellipse(rect(8)); break;
            case 43: dc.Rect(rect(8)); break;
            case 44: dc.RoundRect(rect(8), i32(24), i32(28)); break;
            case 45: case 46: case 47:
                dc.Arc(rect(8), QPointF(i32(24), i32(28)), QPointF(i32(32), i32(36)), type == 45 ? 0 : type == 46 ? 1 : 2);
                break;
            case 54: dc.LineTo(QPointF(i32(8), i32(12))); break;
            case 57: s.clockwise = u(8) == 2; break;
            case 59: dc.BeginPath(); break;
            case 60: dc.EndPath(); break;
            case 61: dc.CloseFigure(); break;
            case 62: dc.DrawPath(true, false); break;
            case 63: dc.DrawPath(true, true); break;
            case 64: dc.DrawPath(false, true); break;
            case 67: dc.ClipToPath(int(u(8))); break;
            case 68: dc.AbortPath(); break;
            case 75: {
                const uint32_t cb = u(8), mode = u(12);
                if (cb < 32 || 16 + uint64_t(cb) > size) {
                    if (mode == 5) dc.ResetClip();
                    break;
                }
                const uint32_t n = u(16 + 8);
                QPainterPath region;
                for (uint32_t i = 0; i < n && 48 + 16 * uint64_t(i) + 16 <= 16 + uint64_t(cb); ++i) {
                    const size_t at = 48 + 16 * size_t(i);
                    region.addRect(Dc::Box(i32(at), i32(at + 4), i32(at + 8), i32(at + 12)));
                }
                dc.ClipPage(region, int(mode));
                break;
            }
            case 76: case 77: {
                const QRectF dest(i32(8 + 16), i32(12 + 16), i32(16 + 16), i32(20 + 16));
                const uint32_t rop = u(40);
                const double xs = i32(44), ys = i32(48);
                const double cxs = type == 77 ? i32(100) : dest.width(), cys = type == 77 ? i32(104) : dest.height();
                dc.Blit(dest, image(84, 88, 92, 96), QRectF(xs, ys, cxs, cys), rop);
                break;
            }
            case 80: {
                const QRectF dest(i32(24), i32(28), i32(40), i32(44));
                const QImage im = image(48, 52, 56, 60);
                // The image's rows count from the bottom; the source origin is its lower left.
                const double srcTop = im.isNull() ? 0 : im.height() - i32(36) - i32(44);
                dc.Blit(dest, im, QRectF(i32(32), srcTop, i32(40), i32(44)), 0x00CC0020);
                break;
            }
            case 81: {
                const QRectF dest(i32(24), i32(28), i32(72), i32(76));
                const QImage im = image(48, 52, 56, 60);
                const double srcTop = im.isNull() ? 0 : im.height() - i32(36) - i32(44);
                dc.Blit(dest, im, QRectF(i32(32), srcTop, i32(40), i32(44)), u(68));
                break;
            }
            case 83: case 84: {
                const QPointF ref(i32(36), i32(40));
                const uint32_t n = std::min<uint32_t>(u(44), 65536), off = u(48), options = u(52), offDx = u(72);
                const size_t each = type == 84 ? 2 : 1;
                QString text;
                if (uint64_t(off) + uint64_t(n) * each <= size) {
                    if (type == 84) {
                        for (uint32_t i = 0; i < n; ++i) text.append(QChar(char16_t(Le16(r + off + 2 * i))));
                    } else {
                        text = From1252(r + off, n);
                    }
                }
                std::vector<int> dx;
                if (offDx && uint64_t(offDx) + 4 * uint64_t(n) <= size)
                    for (uint32_t i = 0; i < n; ++i) dx.push_back(int32_t(Le32(r + offDx + 4 * i)));
                std::optional<QRectF> box;
                if (options & 6) box = rect(56);
                dc.Text(ref, text, dx, options, box);
                break;
            }
            default: break;
        }
        pos += size;
    }
}

void PlayWmfRecords(QPainter& painter, const std::vector<uint8_t>& wmf, const QTransform& device, QSize size,
                    const QRect& window) {
    Dc dc(painter, device, 96, 96, true, size, window);
    if (wmf.size() < 18) return;
    const uint16_t numObjects = Le16(&wmf[10]);
    std::vector<Obj> objects(numObjects);
    auto create = [&](const Obj& o) {
        for (auto& slot : objects)
            if (slot.kind == Obj::None) {
                slot = o;
                return;
            }
        if (objects.size() < 65535) objects.push_back(o);
    };
    size_t pos = size_t(Le16(&wmf[2])) * 2;
    while (pos + 6 <= wmf.size()) {
        const uint64_t words = Le32(&wmf[pos]);
        const uint16_t fn = Le16(&wmf[pos + 4]);
        if (words < 3 || words * 2 > wmf.size() - pos) break;
        const uint8_t* r = &wmf[pos + 6];
        const size_t n = size_t(words - 3);  // parameter words
        auto w = [&](size_t i) -> double { return i < n ? double(int16_t(Le16(r + 2 * i))) : 0.0; };
        auto uw = [&](size_t i) -> uint32_t { return i < n ? Le16(r + 2 * i) : 0; };
        auto dw = [&](size_t i) -> uint32_t { return uw(i) | uw(i + 1) << 16; };
        auto points = [&](size_t at, uint64_t count) {
            std::vector<QPointF> pts;
            count = std::min<uint64_t>(count, at <= n ? (n - at) / 2 : 0);
            for (uint64_t i = 0; i < count; ++i) pts.emplace_back(w(at + 2 * i), w(at + 2 * i + 1));
            return pts;
        };
        // A DIB stored from parameter word `at` to the end of the record.
        auto dib = [&](size_t at) -> QImage {
            if (at >= n) return {};
            return DibToImage(r + 2 * at, (n - at) * 2, nullptr, 0);
        };
        State& s = dc.S();
        switch (fn) {
            case 0x0000: return;
            case 0x020B: s.winOrg = QPointF(w(1), w(0)); break;
            case 0x020C: dc.SetWindowExt(w(1), w(0)); break;
            case 0x020F: s.winOrg += QPointF(w(1), w(0)); break;
            case 0x0410:
                if (w(0) != 0 && w(2) != 0) dc.SetWindowExt(s.winExt.x() * w(3) / w(2), s.winExt.y() * w(1) / w(0));
                break;
            case 0x0201: s.bkColor = ColorRef(dw(0)); break;
            case 0x0102: s.bkMode = int(uw(0)); break;
            case 0x0106: s.polyFill = int(uw(0)); break;
            case 0x0209: s.textColor = ColorRef(dw(0)); break;
            case 0x012E: s.textAlign = uw(0); break;
            case 0x02FA: {
                Obj o;
                o.kind = Obj::Pen;
                o.pen = {uw(0), w(1), ColorRef(dw(3)), false};
                create(o);
                break;
            }
            case 0x02FC: {
                Obj o;
                o.kind = Obj::Brush;
                o.brush = {uw(0), ColorRef(dw(1)), uw(3), {}};
                create(o);
                break;
            }
            case 0x0142: {
                Obj o;
                o.kind = Obj::Brush;
                o.brush = {5, Qt::black, 0, dib(2)};
                create(o);
                break;
            }
            case 0x02FB: {
                Obj o;
                o.kind = Obj::Font;
                o.font.height = int(w(0));
                o.font.escapement = int(w(2));
                o.font.weight = int(w(4));
                const uint8_t* b = r + 10;
                const size_t avail = n * 2 > 10 ? n * 2 - 10 : 0;
                auto byte = [&](size_t i) -> uint8_t { return i < avail ? b[i] : 0; };
                o.font.italic = byte(0);
                o.font.underline = byte(1);
                o.font.strike = byte(2);
                size_t len = 0;
                while (len < 32 && 8 + len < avail && b[8 + len]) ++len;
                o.font.face = len ? From1252(b + 8, len) : QString();
                create(o);
                break;
            }
            case 0x00F7: case 0x01F9: case 0x06FF: {
                Obj o;
                o.kind = Obj::Other;
                create(o);
                break;
            }
            case 0x012D:
                if (uw(0) < objects.size()) SelectObj(s, objects[uw(0)]);
                break;
            case 0x01F0:
                if (uw(0) < objects.size()) objects[uw(0)] = Obj{};
                break;
            case 0x0214: dc.MoveTo(QPointF(w(1), w(0))); break;
            case 0x0213: dc.LineTo(QPointF(w(1), w(0))); break;
            case 0x041B: dc.Rect(Dc::Box(w(3), w(2), w(1), w(0))); break;
            case 0x0418: dc.Ellipse(Dc::Box(w(3), w(2), w(1), w(0))); break;
            case 0x061C: dc.RoundRect(Dc::Box(w(5), w(4), w(3), w(2)), w(1), w(0)); break;
            case 0x0817: case 0x081A: case 0x0830:
                dc.Arc(Dc::Box(w(7), w(6), w(5), w(4)), QPointF(w(3), w(2)), QPointF(w(1), w(0)),
                       fn == 0x0817 ? 0 : fn == 0x0830 ? 1 : 2);
                break;
            case 0x0324: dc.Poly(points(1, uw(0)), true, false); break;
            case 0x0325: dc.Poly(points(1, uw(0)), false, false); break;
            case 0x0538: {
                const size_t count = std::min<size_t>(uw(0), n);
                std::vector<std::vector<QPointF>> polys;
                size_t at = 1 + count;
                for (size_t i = 0; i < count; ++i) {
                    polys.push_back(points(at, uw(1 + i)));
                    at += polys.back().size() * 2;
                }
                dc.PolyPoly(polys, true);
                break;
            }
            case 0x0521: {
                const size_t count = std::min<size_t>(uw(0), n * 2 > 2 ? n * 2 - 2 : 0);
                const size_t after = 1 + (count + 1) / 2;
                dc.Text(QPointF(w(after + 1), w(after)), From1252(r + 2, count), {}, 0, std::nullopt);
                break;
            }
            case 0x0A32: {
                const uint32_t options = uw(3);
                size_t at = 4;
                std::optional<QRectF> box;
                if (options & 6) {
                    box = Dc::Box(w(4), w(5), w(6), w(7));
                    at = 8;
                }
                const size_t count = std::min<size_t>(uw(2), at < n ? (n - at) * 2 : 0);
                const QString text = From1252(r + 2 * at, count);
                std::vector<int> dx;
                const size_t dxAt = at + (count + 1) / 2;
                if (dxAt + count <= n)
                    for (size_t i = 0; i < count; ++i) dx.push_back(int(w(dxAt + i)));
                dc.Text(QPointF(w(1), w(0)), text, dx, options, box);
                break;
            }
            case 0x001E: dc.Save(); break;
            case 0x0127: dc.Restore(int16_t(uw(0))); break;
            case 0x0416: dc.ClipRect(Dc::Box(w(3), w(2), w(1), w(0)), true); break;
            case 0x0415: dc.ClipRect(Dc::Box(w(3), w(2), w(1), w(0)), false); break;
            case 0x012C: dc.ResetClip(); break;
            case 0x041F: dc.Pixel(QPointF(w(3), w(2)), ColorRef(dw(0))); break;
            case 0x061D: dc.Blit(QRectF(w(5), w(4), w(3), w(2)), {}, {}, dw(0)); break;
            case 0x0F43: {
                const QImage im = dib(11);
                const double srcTop = im.isNull() ? 0 : im.height() - w(5) - w(3);
                dc.Blit(QRectF(w(10), w(9), w(8), w(7)), im, QRectF(w(6), srcTop, w(4), w(3)), dw(0));
                break;
            }
            case 0x0B41: {
                if (n <= 11) {
                    dc.Blit(QRectF(w(10), w(9), w(8), w(7)), {}, {}, dw(0));
                    break;
                }
                const QImage im = dib(10);
                const double srcTop = im.isNull() ? 0 : im.height() - w(4) - w(2);
                dc.Blit(QRectF(w(9), w(8), w(7), w(6)), im, QRectF(w(5), srcTop, w(3), w(2)), dw(0));
                break;
            }
            case 0x0940: {
                if (n <= 9) {
                    dc.Blit(QRectF(w(8), w(7), w(6), w(5)), {}, {}, dw(0));
                    break;
                }
                const QImage im = dib(8);
                const double srcTop = im.isNull() ? 0 : im.height() - w(2) - w(4);
                dc.Blit(QRectF(w(7), w(6), w(5), w(4)), im, QRectF(w(3), srcTop, w(5), w(4)), dw(0));
                break;
            }
            default: break;
        }
        pos += size_t(words * 2);
    }
}

}  // namespace img
