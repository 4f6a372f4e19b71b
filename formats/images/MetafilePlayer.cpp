/*
 * Plays enhanced and Windows metafiles by turning their binary records into QPainter calls, and
 * decodes the device-independent bitmaps they carry. A player loop walks the bytes record by
 * record, looks up a handler by record number and gives it a view of that record alone. The
 * handler reads its parameters and calls the shared Dc, which holds the drawing state, the stack
 * of saved states and the path being built. Order matters: a record draws with whatever earlier
 * records selected, mapped or clipped. Points go from logical units through the world and page
 * transforms to the caller's device transform, while the clip is kept in page space.
 */
#include "images/MetafilePlayer.h"

#include "bytes/ByteReader.h"
#include "images/BitmapBase.h"
#include "images/MetafileRecords.h"
#include "text/QtText.h"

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

// Red sits in the lowest byte and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

QString From1252(std::span<const uint8_t> s) {
    return plat::FromCp1252(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

// The style packs three things that MakePen takes apart: the line kind in the low four bits, the
// end cap in 0xF00 and the join in 0xF000. The width is in logical units, and 0 comes out as a
// one-pixel line.
struct PenSpec {
    uint32_t style = 0;
    double width = 0;
    QColor color = Qt::black;
    bool geometric = false;
};
// For style 2, hatch is an index into the table in MakeBrush. For styles 3 and 5 the pattern may
// be null, when its bitmap could not be decoded, and the brush then paints black.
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
// The kind tells which one of the three specs counts. None marks a free slot in the
// Windows-metafile table, while Other keeps a slot or handle occupied by an object that changes
// nothing when selected.
struct Obj {
    enum Kind { None, Pen, Brush, Font, Other } kind = None;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
};

// Everything that Save copies and Restore brings back. The path being built lives in Dc instead,
// so saving or restoring in the middle of a path leaves its points alone.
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

// Coordinates are held within this distance of zero, which also gives the half-width of the
// "everything" area that ClipRect cuts from.
constexpr double kMaxCoord = 1e7;

// NaN and infinity become 0, not the limit; a finite 2e9 becomes 1e7.
QPointF Clamp(QPointF p) {
    auto c = [](double v) { return std::isfinite(v) ? std::clamp(v, -kMaxCoord, kMaxCoord) : 0.0; };
    return QPointF(c(p.x()), c(p.y()));
}

// The drawing target that both players share. It keeps a reference to the painter, so the painter
// must outlive it. Drawing methods set the painter's transform themselves before they paint,
// because the last one used may have left another in place.
class Dc {
public:
    Dc(QPainter& p, const QTransform& device, double dpiX, double dpiY, bool wmf, QSize size, QRect window)
        : p_(p), device_(device), dpiX_(dpiX), dpiY_(dpiY), wmf_(wmf), size_(size) {
        // A Windows metafile starts with the window the caller found for it. A zero width or
        // height becomes 1, since Page divides by the extent.
        if (wmf) {
            s_.winOrg = window.topLeft();
            s_.winExt = QPointF(window.width() ? window.width() : 1, window.height() ? window.height() : 1);
        }
        // Fonts need a QGuiApplication. Under a plain QCoreApplication, or with no application
        // object, Text returns early and the shapes are still drawn.
        text_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        p_.setClipping(false);
    }

    State& S() { return s_; }

    // Maps a point p to (p - window origin) * scale + viewport origin. In mode 8 with window
    // extent 1000, viewport extent 500, window origin 100 and viewport origin 20, the scale is 0.5
    // and x = 300 lands on 20 + 200 * 0.5 = 120.
    QTransform Page() const {
        double sx = 1, sy = 1;
        QPointF wo = s_.winOrg, vo = s_.vpOrg;
        if (wmf_) {
            // The window is stretched over the whole output size, so the mapping mode and viewport
            // play no part for Windows metafiles.
            sx = size_.width() / s_.winExt.x();
            sy = size_.height() / s_.winExt.y();
            vo = QPointF(0, 0);
        } else {
            switch (s_.mapMode) {
                // Modes 2 to 6 use physical units, counted per inch by the divisor: in mode 3 at
                // 96 dpi, 2540 units make 96 pixels. The y scale is negative because y grows
                // upwards in these modes.
                case 2: sx = dpiX_ / 254; sy = -dpiY_ / 254; break;
                case 3: sx = dpiX_ / 2540; sy = -dpiY_ / 2540; break;
                case 4: sx = dpiX_ / 100; sy = -dpiY_ / 100; break;
                case 5: sx = dpiX_ / 1000; sy = -dpiY_ / 1000; break;
                case 6: sx = dpiX_ / 1440; sy = -dpiY_ / 1440; break;
                case 7:
                case 8:
                    sx = s_.vpExt.x() / s_.winExt.x();
                    sy = s_.vpExt.y() / s_.winExt.y();
                    // Mode 7 keeps the proportions: both axes take the smaller scale but keep
                    // their own sign, so 2 and -0.5 become 0.5 and -0.5.
                    if (s_.mapMode == 7) {
                        const double m = std::min(std::abs(sx), std::abs(sy));
                        sx = std::copysign(m, sx);
                        sy = std::copysign(m, sy);
                    }
                    break;
                default: break;
            }
        }
        // A zero or non-finite scale would make the page matrix impossible to invert, and the
        // brushes and the text position need the inverse.
        if (!std::isfinite(sx) || sx == 0) sx = 1;
        if (!std::isfinite(sy) || sy == 0) sy = 1;
        return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
    }
    // Qt applies the left factor first, so a point goes through the world transform, then the page
    // mapping, and in Logical the device transform last.
    QTransform ToPage() const { return s_.world * Page(); }
    QTransform Logical() const { return ToPage() * device_; }

    // Page divides by the window extent, so a zero on either axis rejects the whole change and the
    // old extent stays in force.
    void SetWindowExt(double x, double y) {
        if (x != 0 && y != 0) s_.winExt = QPointF(x, y);
    }
    // A zero here would give a zero scale in Page; the previous extent is kept instead.
    void SetViewportExt(double x, double y) {
        if (x != 0 && y != 0) s_.vpExt = QPointF(x, y);
    }

    // The width stays in logical units because strokes are painted under Logical(), which scales
    // it to the device.
    QPen MakePen() const {
        const uint32_t kind = s_.pen.style & 0xF;
        if (kind == 5) return QPen(Qt::NoPen);
        QPen pen(s_.pen.color);
        const QTransform t = Logical();
        // The square root of the determinant is the mean scale of the two axes: scales of 2 and 8
        // give 4. It stands in for both when the pen's device width is judged.
        const double scale = std::sqrt(std::abs(t.determinant()));
        double w = s_.pen.width;
        // Pens of up to 1.5 device pixels turn cosmetic, one pixel wide at any scale, so thin
        // lines don't fade out: width 10 at scale 0.1 is one pixel. A zero scale ends up here too,
        // which keeps it out of the division below.
        if (!std::isfinite(w) || w * scale <= 1.5) {
            pen.setCosmetic(true);
            pen.setWidthF(1);
        } else {
            // Caps the stroke at 4096 device pixels, converted back to logical units.
            if (w * scale > 4096) w = 4096 / scale;
            pen.setWidthF(w);
        }
        // Kind 0 and the numbers not listed stay solid; 5 has already returned as no pen.
        switch (kind) {
            case 1: pen.setStyle(Qt::DashLine); break;
            case 2: pen.setStyle(Qt::DotLine); break;
            case 3: pen.setStyle(Qt::DashDotLine); break;
            case 4: pen.setStyle(Qt::DashDotDotLine); break;
            default: break;
        }
        const uint32_t cap = s_.pen.style & 0xF00, join = s_.pen.style & 0xF000;
        // Cap and join both fall back to round, which is also what zero bits mean.
        pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
        return pen;
    }

    // Builds the fill for the current brush. Style 1 and unknown styles paint nothing.
    QBrush MakeBrush() const {
        switch (s_.brush.style) {
            case 0: return QBrush(s_.brush.color);
            case 2: {
                static constexpr Qt::BrushStyle kHatch[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
                // Hatch numbers above 5 use the last pattern, so the index stays inside the table.
                QBrush b(s_.brush.color, kHatch[std::min<uint32_t>(s_.brush.hatch, 5)]);
                // The inverse cancels the painter's transform for the brush alone. The hatch lines
                // keep their device spacing instead of growing or shrinking with the drawing; the
                // pattern bitmaps below are treated the same way.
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

    // Has to run before painting in logical units, since Pixel, Text, Blit and ApplyClip each
    // leave a different transform on the painter. The background settings decide whether the gaps
    // of a hatched brush are filled with the background colour.
    void Begin() {
        p_.setTransform(Logical());
        p_.setBackground(s_.bkColor);
        p_.setBackgroundMode(s_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
    }

    // Geometry goes into the open path, or is drawn.
    void Shape(const QPainterPath& path, bool fill, bool stroke) {
        // The fill and stroke flags are dropped here, as the record that later draws the path
        // decides them. The points stay in logical units until then.
        if (inPath_) {
            path_.addPath(path);
            return;
        }
        Begin();
        QPainterPath fp = path;
        // The fill rule is set on a copy at drawing time, so a path follows the mode in force when
        // it is painted.
        fp.setFillRule(s_.polyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        if (fill) p_.fillPath(fp, MakeBrush());
        if (stroke) p_.strokePath(fp, MakePen());
    }

    // Sets the current point that LineTo, the "from current" shapes and, if its alignment asks for
    // it, Text start from.
    void MoveTo(QPointF pt) {
        s_.cur = Clamp(pt);
        if (inPath_) path_.moveTo(s_.cur);
    }
    void LineTo(QPointF pt) {
        pt = Clamp(pt);
        if (inPath_) {
            // A path opened after the last MoveTo has no start yet, and Qt would begin it at (0,
            // 0). It starts at the current point instead.
            if (path_.elementCount() == 0) path_.moveTo(s_.cur);
            path_.lineTo(pt);
        } else {
            QPainterPath l(s_.cur);
            l.lineTo(pt);
            Shape(l, false, true);
        }
        s_.cur = pt;
    }
    // Closed shapes are filled as well as stroked, open ones are stroked. With fromCurrent the
    // line starts at the current point and moves it to the last point; otherwise the first point
    // is the start and the current point stays where it was.
    void Poly(const std::vector<QPointF>& pts, bool closed, bool fromCurrent) {
        if (pts.empty()) return;
        QPainterPath path;
        if (fromCurrent) {
            // Adds the lines straight to the open path so that they continue its figure. Going
            // through Shape would add them as a separate figure with its own start.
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
    // Each curve takes three points, two controls and an end. Without fromCurrent the first point
    // is the start, so 7 points make two curves. Points left over that don't fill a group of three
    // are ignored.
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
        // After the loop, i - 1 is the end of the last complete curve. With fewer than three
        // points i is still 0 and the current point stays.
        if (fromCurrent && i > 0) s_.cur = Clamp(pts[i - 1]);
        if (inPath_) {
            // connectPath continues the open figure, where addPath would start a new one. An empty
            // path has nothing to connect to, so it takes the curves with their own starting
            // point.
            if (fromCurrent && path_.elementCount() != 0) {
                path_.connectPath(path);
            } else {
                path_.addPath(path);
            }
            return;
        }
        Shape(path, false, true);
    }
    // Puts all polygons into one path so that they are filled together: with the odd-even rule a
    // ring inside another becomes a hole. Filling them one at a time would paint over the hole.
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
    // Accepts corners in any order: (10, 20) and (0, 5) give left 0, top 5, width 10, height 15.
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
    // The corner sizes arrive as full ellipse width and height, while Qt wants radii: 20 becomes
    // 10. The sign is ignored.
    void RoundRect(QRectF r, double cw, double ch) {
        QPainterPath path;
        path.addRoundedRect(r, std::abs(cw) / 2, std::abs(ch) / 2);
        Shape(path, true, true);
    }
    // kind: 0 arc, 1 chord, 2 pie.
    void Arc(QRectF r, QPointF start, QPointF end, int kind) {
        // The angle calculation divides by the width and height, so an empty box draws nothing.
        if (r.width() <= 0 || r.height() <= 0) return;
        const QPointF c = r.center();
        // The end points give directions and need not lie on the ellipse. Dividing by width and
        // height turns the ellipse into a circle, which is how Qt measures arc angles, and y is
        // negated because they run counterclockwise. In a box 200 wide and 100 high, the top
        // centre gives atan2(0.5, 0) = 90 degrees.
        auto angle = [&](QPointF q) {
            return std::atan2(-(q.y() - c.y()) / r.height(), (q.x() - c.x()) / r.width()) * 180 / M_PI;
        };
        const double a0 = angle(start), a1 = angle(end);
        // The sign of the sweep carries the direction. From 90 to 0 degrees the difference is -90:
        // clockwise keeps it, counterclockwise adds 360 and sweeps 270. Equal start and end points
        // give a full turn.
        double sweep = a1 - a0;
        if (s_.clockwise) {
            while (sweep >= 0) sweep -= 360;
        } else {
            while (sweep <= 0) sweep += 360;
        }
        QPainterPath path;
        // For a pie, arcTo adds the line from the centre to the arc's start, and closing the
        // figure adds the other edge.
        if (kind == 2) {
            path.moveTo(c);
            path.arcTo(r, a0, sweep);
            path.closeSubpath();
        } else {
            // Places the start on the ellipse first; otherwise arcTo would draw a line to it from
            // the path's origin.
            path.arcMoveTo(r, a0);
            path.arcTo(r, a0, sweep);
            if (kind == 1) path.closeSubpath();
        }
        // A plain arc is stroked without fill; chord and pie get both.
        Shape(path, kind != 0, true);
    }
    void Pixel(QPointF pt, QColor c) {
        if (inPath_) return;
        // The point is mapped by hand and painted with no transform, so it covers exactly one
        // device pixel at any scale.
        const QPointF at = Logical().map(Clamp(pt));
        p_.setTransform(QTransform());
        p_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), c);
    }

    // Clip rectangles are given in logical units and kept in page space.
    void ClipRect(QRectF r, bool intersect) {
        QPainterPath rp;
        rp.addRect(r);
        // Mapping the rectangle now fixes the clip in place: later changes to the window, viewport
        // or world transform don't move it.
        rp = ToPage().map(rp);
        if (intersect) {
            s_.clip = s_.hasClip ? s_.clip.intersected(rp) : rp;
        } else {
            // With no clip set there is nothing to cut from, so the exclusion starts from a
            // rectangle that covers the full range of clamped coordinates.
            if (!s_.hasClip) {
                s_.clip = QPainterPath();
                s_.clip.addRect(QRectF(-kMaxCoord, -kMaxCoord, 2 * kMaxCoord, 2 * kMaxCoord));
            }
            s_.clip = s_.clip.subtracted(rp);
        }
        s_.hasClip = true;
        ApplyClip();
    }
    // The path must already be in page space. ClipToPath maps its path first, while
    // EmfExtSelectClipRgn hands over its region rectangles unmapped.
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
    // Qt fixes a clip path under the transform in force when it is set. The clip is in page units,
    // so the device transform alone has to be active here. Whatever changes the clip in the state
    // must call this, or the painter keeps the old one.
    void ApplyClip() {
        if (!s_.hasClip) {
            p_.setClipping(false);
            return;
        }
        p_.setTransform(device_);
        p_.setClipPath(s_.clip);
    }

    void Save() {
        // The limit bounds the memory that a long run of save records can take, as each entry
        // copies the clip path and brush pattern too.
        if (saved_.size() < 4096) saved_.push_back(s_);
    }
    // With three saved states, -1 gives index 2, the latest, and both -3 and 1 give index 0, the
    // first.
    void Restore(int which) {
        // Negative: relative to the current level; positive: that absolute level.
        int64_t index = which < 0 ? int64_t(saved_.size()) + which : int64_t(which) - 1;
        // Level 0 and levels that were never saved leave the state as it is.
        if (index < 0 || index >= int64_t(saved_.size())) return;
        s_ = saved_[size_t(index)];
        // Drops the restored level together with those saved after it, so each saved state can be
        // restored once.
        saved_.resize(size_t(index));
        ApplyClip();
    }

    void BeginPath() {
        inPath_ = true;
        path_ = QPainterPath();
    }
    // Stops collecting but keeps the path, which DrawPath or ClipToPath still has to use.
    void EndPath() { inPath_ = false; }
    void CloseFigure() {
        if (inPath_) path_.closeSubpath();
    }
    void DrawPath(bool fill, bool stroke) {
        // Collecting must stop first, or Shape would add the path to itself instead of painting
        // it. The path is emptied afterwards, so it is drawn once.
        inPath_ = false;
        Shape(path_, fill, stroke);
        path_ = QPainterPath();
    }
    void ClipToPath(int mode) {
        inPath_ = false;
        // Uses the transforms in force now to bring the collected logical points into page space.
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
        // These operations need no source picture: the first fills with the current brush, the
        // other two with black and white. They are handled before the check for a null image
        // because their records often carry none.
        if (rop == 0x00F00021 || rop == 0x00000042 || rop == 0x00FF0062) {
            const QBrush b = rop == 0x00F00021 ? MakeBrush() : QBrush(rop == 0x42 ? Qt::black : Qt::white);
            p_.fillRect(dest.normalized(), b);
            return;
        }
        // This mode inverts what is already there, whatever colour is painted. The composition
        // mode is put back at once, since the other drawing methods expect plain painting.
        if (rop == 0x00550009) {
            p_.setCompositionMode(QPainter::RasterOp_NotDestination);
            p_.fillRect(dest.normalized(), Qt::black);
            p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            return;
        }
        // Besides a missing picture this catches a zero source size, which the scale below divides
        // by.
        if (image.isNull() || src.width() == 0 || src.height() == 0) return;
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        // Operations not listed here are painted as a plain copy.
        switch (rop) {
            case 0x008800C6: mode = QPainter::RasterOp_SourceAndDestination; break;
            case 0x00EE0086: mode = QPainter::RasterOp_SourceOrDestination; break;
            case 0x00660046: mode = QPainter::RasterOp_SourceXorDestination; break;
            case 0x00330008: mode = QPainter::RasterOp_NotSource; break;
            default: break;
        }
        // The scaling is done by the transform rather than by a target rectangle, so a negative
        // size mirrors the image. With left 100, width -50 and source width 50 the x scale is -1,
        // and the picture runs from 100 back to 50.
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
        // With this bit set the text starts at the current point instead of ref, and moves that
        // point on when done.
        const bool updateCp = s_.textAlign & 1;
        if (updateCp) ref = s_.cur;
        // The lengths of the mapped unit vectors give the scales without their sign or rotation.
        // Text is painted under the device transform with a font sized in page units, so it stays
        // upright even where the page's y axis points up.
        const double xScale = std::hypot(tp.m11(), tp.m12()), yScale = std::hypot(tp.m21(), tp.m22());
        // The background rectangle is painted even when there is no text to follow.
        if (rect && (options & 2)) {
            Begin();
            p_.fillRect(*rect, s_.bkColor);
        }
        if (text.isEmpty()) return;
        // Height 0 means a default of 12 page units. Sizes below 1 are skipped as unreadable, and
        // the cap of 2048 below limits glyph size.
        double px = s_.font.height == 0 ? 12 : std::abs(double(s_.font.height)) * yScale;
        if (!std::isfinite(px) || px < 1) return;
        px = std::min(px, 2048.0);
        QFont font(s_.font.face.isEmpty() ? QStringLiteral("Liberation Sans") : s_.font.face);
        font.setPixelSize(std::max(1, int(std::lround(px))));
        if (s_.font.height > 0) {
            // A positive height is the cell height: ascent plus descent.
            const QFontMetricsF m(font);
            const double cell = m.ascent() + m.descent();
            // Scales the size by px / cell so that ascent plus descent fill the requested height:
            // at 20 with a measured cell of 23, 400 / 23 rounds to 17. A negative height is the
            // character size itself and is used unchanged.
            if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(px * px / cell))));
        }
        const int weight = s_.font.weight == 0 ? 400 : std::clamp(s_.font.weight, 100, 900);
        font.setWeight(QFont::Weight(weight));
        font.setItalic(s_.font.italic);
        font.setUnderline(s_.font.underline);
        font.setStrikeOut(s_.font.strike);
        // Measured again because the size, weight and slant may have changed since the cell height
        // was taken.
        const QFontMetricsF m(font);
        std::vector<double> xs;
        double width = 0;
        // xs holds each character's start and width the running total. Advances 10, 12, 8 at scale
        // 2 give starts 0, 20, 44 and width 60. Characters without an advance add 0.
        if (!dx.empty()) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                xs.push_back(width);
                width += (size_t(i) < dx.size() ? dx[size_t(i)] : 0) * xScale;
            }
        } else {
            width = m.horizontalAdvance(text);
        }
        double x = 0, y = 0;
        // The offsets place the left end of the baseline relative to the reference point: 2 puts
        // the text to its left and 6 centres it. Vertically, 0 puts the point at the top of the
        // cell, 8 at the bottom and 24 on the baseline.
        const uint32_t h = s_.textAlign & 6, v = s_.textAlign & 24;
        if (h == 2) x = -width;
        else if (h == 6) x = -width / 2;
        if (v == 0) y = m.ascent();
        else if (v == 8) y = -m.descent();
        const QPointF at = Clamp(tp.map(ref));
        p_.setTransform(device_);
        p_.translate(at);
        // The angle is in tenths of a degree counterclockwise, while Qt turns clockwise for
        // positive angles: 900 becomes -90.
        if (s_.font.escapement) p_.rotate(-s_.font.escapement / 10.0);
        // The rectangle is in logical units, so the clip is set under Logical() and the text
        // transform is then rebuilt. The painter's save and the restore after drawing confine this
        // clip to the one string.
        if (rect && (options & 4)) {
            p_.save();
            p_.setTransform(Logical());
            p_.setClipRect(*rect, Qt::IntersectClip);
            p_.setTransform(device_);
            p_.translate(at);
            if (s_.font.escapement) p_.rotate(-s_.font.escapement / 10.0);
        }
        // Opaque mode paints a box behind the characters, unless option 2 has already filled the
        // given rectangle.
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
        // The width is in page units, so the end point is worked out there and mapped back to the
        // logical units of the current point.
        if (updateCp) s_.cur = tp.inverted().map(at + QPointF(h == 2 ? 0 : width, 0));
    }

private:
    QPainter& p_;
    // Takes page units to the painter's coordinates and stays fixed during playback.
    QTransform device_;
    double dpiX_, dpiY_;
    bool wmf_;
    QSize size_;
    bool text_ = false;
    State s_;
    // Index 0 is the first state saved; Restore relies on this order for absolute levels.
    std::vector<State> saved_;
    // While this is set, shapes are collected in path_, and text, pixels and blits are ignored.
    bool inPath_ = false;
    QPainterPath path_;
};

// Selects a built-in object by number. Brush style 1 and pen style 5 draw nothing, and the pens of
// width 0 give one-pixel lines. Numbers not listed leave the state as it is.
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

// Copies the spec into the state, so the object can be deleted or its slot reused while it stays
// selected.
void SelectObj(State& s, const Obj& o) {
    switch (o.kind) {
        case Obj::Pen: s.pen = o.pen; break;
        case Obj::Brush: s.brush = o.brush; break;
        case Obj::Font: s.font = o.font; break;
        default: break;
    }
}

}  // namespace

// Decodes an uncompressed bitmap into RGB32 and returns a null image for a header it can't handle.
// With bits null, the pixels are taken from info itself, right after the colour table.
QImage DibToImage(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize) {
    if (!info || infoSize < 12) return {};
    const plat::ByteReader head(info, infoSize);
    const uint32_t hs = head.U32At(0);
    int64_t w, h;
    int bpp;
    uint32_t comp = 0, used = 0;
    size_t entry = 4;
    // A 12-byte header is the old short form, with 16-bit sizes and three-byte colour entries
    // instead of four.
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
    // Plain pixels (0) and pixels with explicit channel masks (3) are decoded; compressed data is
    // refused.
    if (comp != 0 && comp != 3) return {};
    // A negative height means the top row is stored first. The height is held in 64 bits, so even
    // the lowest 32-bit value can be negated.
    const bool topDown = h < 0;
    h = std::abs(h);
    // Bounds the size before anything is allocated, counting four bytes for each output pixel.
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || uint64_t(w) * uint64_t(h) * 4 > gMaxBlockBytes) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    size_t colors = 0;
    // A used count of 0, or one too large for the depth, means the full table: 8 bits with 0 gives
    // 256 entries, with 16 gives 16.
    if (bpp <= 8) colors = used && used < (1u << bpp) ? used : (1u << bpp);
    size_t tableAt = hs;
    // Default channel masks: five bits each for 16-bit pixels, and a byte each for 32-bit ones
    // below.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (comp == 3) {
        // The masks sit at byte 40 either way. After a 40-byte header they are extra data and push
        // the colour table 12 bytes on; in a longer header they are part of it.
        const size_t at = hs == 40 ? 40 : 40;
        if (infoSize < at + 12) return {};
        for (int i = 0; i < 3; ++i) masks[i] = head.U32At(at + 4 * size_t(i));
        if (hs == 40) tableAt += 12;
    }
    // Entries that lie beyond the data stay black. Stored entries run blue, green, red.
    std::vector<QRgb> table(colors, qRgb(0, 0, 0));
    for (size_t i = 0; i < colors; ++i)
        if (tableAt + entry * i + 3 <= infoSize) {
            const uint8_t* e = info + tableAt + entry * i;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
    // For a 40-byte header with 8 bits and a full table the pixels start at 40 + 4 * 256 = 1064.
    // If that lies past the end, the size becomes 0 and the loop below reads no row.
    if (!bits) bits = info + tableAt + entry * colors, bitsSize = tableAt + entry * colors <= infoSize ? infoSize - (tableAt + entry * colors) : 0;
    const size_t rowBytes = plat::DibRowBytes(w, bpp);
    QImage out(int(w), int(h), QImage::Format_RGB32);
    if (out.isNull()) return {};
    out.fill(Qt::black);
    // Shifts the masked bits down and stretches them to 0-255: with mask 0x03E0, the value 0x0200
    // gives 16 * 255 / 31 = 131. An empty mask must return early, as the search for its lowest bit
    // would not end.
    auto channel = [](uint32_t v, uint32_t mask) -> int {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const uint32_t m = mask >> shift;
        return int(((v & mask) >> shift) * 255 / m);
    };
    for (int64_t y = 0; y < h; ++y) {
        // Stored rows normally run from the bottom up: with 10 rows, output row 0 reads stored row
        // 9.
        const uint64_t at = uint64_t(topDown ? y : h - 1 - y) * rowBytes;
        // A row that isn't wholly present is skipped and keeps the black fill, so a cut-off bitmap
        // still shows its other rows.
        if (at + rowBytes > bitsSize) continue;
        const uint8_t* src = bits + at;
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
        for (int64_t x = 0; x < w; ++x) {
            switch (bpp) {
                // The leftmost pixel is in the highest bit, and with 4 bits in the high half of
                // the byte. An index beyond a shortened colour table gives opaque black.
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

// Walks the records to the end record, where the palette is stored. The count decides whether to
// look at all; the number of entries comes from the end record.
std::vector<QRgb> EmfPaletteEntries(const std::vector<uint8_t>& emf, uint32_t count) {
    std::vector<QRgb> out;
    if (count == 0) return out;
    const plat::ByteReader file(emf);
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = file.U32At(pos), size = file.U32At(pos + 4);
        // A size below 8 would let the walk stall or step into the record's own header, so a
        // malformed size ends the search.
        if (size < 8 || size % 4 || pos + size > emf.size()) break;
        if (type == kEmrEof && size >= 20) {
            const plat::ByteReader r = file.From(pos);
            const uint32_t n = r.U32At(8), off = r.U32At(12);
            // The offset counts from the start of the record. The sum is taken in 64 bits, so a
            // huge offset can't wrap around and pass the check.
            for (uint32_t i = 0; i < n && i < 65536 && uint64_t(off) + 4 * (i + 1) <= size; ++i) {
                const auto e = r.BytesAt(off + 4 * size_t(i), 4);
                out.push_back(qRgb(e[0], e[1], e[2]));
            }
            break;
        }
        pos += size;
    }
    return out;
}

namespace {

// One enhanced-metafile record as it plays: parameters are read from the
// record's own bytes, zero past its end.
struct EmfRecord {
    uint32_t type;
    plat::ByteReader bytes;  // the whole record, type and size included
    Dc& dc;
    std::map<uint32_t, Obj>& objects;

    size_t Size() const { return bytes.Size(); }
    State& S() const { return dc.S(); }
    uint32_t U(size_t off) const { return bytes.U32At(off); }
    double I32(size_t off) const { return double(bytes.I32At(off)); }
    double S16(size_t off) const { return double(bytes.I16At(off)); }
    // Replaces NaN and infinity with 0 so that they don't get into the world transform.
    double F32(size_t off) const {
        float f;
        const uint32_t v = U(off);
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? double(f) : 0.0;
    }
    // Reads up to n points of 16-bit or 32-bit pairs. The count is cut to what the record can hold
    // before memory is reserved: 60 bytes with offset 28 leave 32, so at most four 8-byte points.
    std::vector<QPointF> Points(size_t off, uint64_t n, bool shorts) const {
        std::vector<QPointF> pts;
        const size_t each = shorts ? 4 : 8;
        if (off > Size()) return pts;
        n = std::min<uint64_t>(n, (Size() - off) / each);
        pts.reserve(size_t(n));
        for (uint64_t i = 0; i < n; ++i) {
            const size_t at = off + size_t(i) * each;
            pts.emplace_back(shorts ? S16(at) : I32(at), shorts ? S16(at + 2) : I32(at + 4));
        }
        return pts;
    }
    // The count at 24 and the points after it.
    std::vector<QPointF> CountedPoints(bool shorts) const { return Points(28, U(24), shorts); }
    QRectF Rect(size_t off) const { return Dc::Box(I32(off), I32(off + 4), I32(off + 8), I32(off + 12)); }
    // The arguments are the places of four fields, not their values: the offset and size of the
    // header with its colours, then those of the pixels. A bitmap that is missing or reaches past
    // the record gives a null image, which Blit treats as no source.
    QImage Image(size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits) const {
        const uint32_t ob = U(offBmi), cb = U(cbBmi), obits = U(offBits), cbits = U(cbBits);
        if (cb == 0 || uint64_t(ob) + cb > Size() || uint64_t(obits) + cbits > Size()) return {};
        return DibToImage(bytes.Data() + ob, cb, bytes.Data() + obits, cbits);
    }
    // Keeps an object under the handle at 8.
    void Create(Obj o) const { objects[U(8)] = std::move(o); }
};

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

// The number of figures is at 24, the point count of each from 32, and all points follow: two
// figures have counts at 32 and 36 and points from 40.
void EmfPolyPoly(EmfRecord& r) {
    const uint32_t n = std::min<uint32_t>(r.U(24), (uint32_t(r.Size()) - 32) / 4);
    const bool shorts = r.type == kEmrPolyPolyline16 || r.type == kEmrPolyPolygon16;
    size_t at = 32 + 4 * size_t(n);
    std::vector<std::vector<QPointF>> polys;
    for (uint32_t i = 0; i < n && at <= r.Size(); ++i) {
        const uint32_t c = r.U(32 + 4 * i);
        polys.push_back(r.Points(at, c, shorts));
        // Moves on by the points actually read, which can be fewer than the count claims.
        at += size_t(polys.back().size()) * (shorts ? 4 : 8);
    }
    // Polylines are independent and can be stroked one by one. Polygons go in together so that
    // inner rings become holes.
    if (r.type == kEmrPolyPolyline || r.type == kEmrPolyPolyline16) {
        for (auto& p : polys) r.dc.Poly(p, false, false);
    } else {
        r.dc.PolyPoly(polys, true);
    }
}

// Multiplies the present extent by a fraction for each axis: 300 with 1 over 3 becomes 100. A zero
// denominator drops the record, and a zero result is refused by the setter.
void EmfScaleExt(EmfRecord& r) {
    const double xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
    if (xd == 0 || yd == 0) return;
    State& s = r.S();
    if (r.type == kEmrScaleViewportExtEx) r.dc.SetViewportExt(s.vpExt.x() * xn / xd, s.vpExt.y() * yn / yd);
    else r.dc.SetWindowExt(s.winExt.x() * xn / xd, s.winExt.y() * yn / yd);
}

void EmfModifyWorldTransform(EmfRecord& r) {
    const QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
    State& s = r.S();
    switch (r.U(32)) {
        case 1: s.world = QTransform(); break;
        // The left factor acts first: mode 2 applies the new matrix before the existing transform,
        // mode 3 after it. Mode 1 resets to identity and 4 replaces.
        case 2: s.world = x * s.world; break;
        case 3: s.world = s.world * x; break;
        case 4: s.world = x; break;
        default: break;
    }
}

void EmfSelectObject(EmfRecord& r) {
    const uint32_t ih = r.U(8);
    // The top bit marks a built-in object: 0x80000005 selects number 5, the empty brush. An
    // unknown handle leaves the current selection alone.
    if (ih & 0x80000000u) SelectStock(r.S(), ih & 0x7FFFFFFF);
    else if (auto it = r.objects.find(ih); it != r.objects.end()) SelectObj(r.S(), it->second);
}

void EmfExtCreatePen(EmfRecord& r) {
    const uint32_t style = r.U(28);
    // The width counts when bit 0x10000 is set; other pens get 0 and are drawn one pixel wide.
    Obj o = PenObj({style, (style & 0x10000) ? r.I32(32) : 0.0, ColorRef(r.U(40)), (style & 0x10000) != 0});
    if (r.U(36) == 1) o.pen.style = (o.pen.style & ~0xFu) | 5;  // hollow brush: no pen
    r.Create(std::move(o));
}

void EmfCreateFont(EmfRecord& r) {
    Obj o;
    o.kind = Obj::Font;
    o.font.height = int32_t(r.U(12));
    o.font.escapement = int32_t(r.U(20));
    o.font.weight = int32_t(r.U(28));
    o.font.italic = r.bytes.U8At(32);
    o.font.underline = r.bytes.U8At(33);
    o.font.strike = r.bytes.U8At(34);
    QString face;
    // The name is at most 32 UTF-16 units and ends at the first zero or at the end of the record.
    // An empty name makes Text use its default face.
    for (size_t i = 0; i < 32 && r.bytes.HasAt(44 + 2 * i, 2); ++i) {
        const char16_t c = r.bytes.U16At(44 + 2 * i);
        if (!c) break;
        face.append(QChar(c));
    }
    o.font.face = face;
    r.Create(std::move(o));
}

void EmfExtSelectClipRgn(EmfRecord& r) {
    const uint32_t cb = r.U(8), mode = r.U(12);
    // Without usable region data, mode 5 lifts the clip and the other modes change nothing.
    if (cb < 32 || 16 + uint64_t(cb) > r.Size()) {
        if (mode == 5) r.dc.ResetClip();
        return;
    }
    const uint32_t n = r.U(16 + 8);
    QPainterPath region;
    // The rectangles start at 48, after 16 bytes of record fields and a 32-byte region header.
    // Both the stated count and the data size limit them: 64 bytes of region data hold two.
    for (uint32_t i = 0; i < n && 48 + 16 * uint64_t(i) + 16 <= 16 + uint64_t(cb); ++i)
        region.addRect(r.Rect(48 + 16 * size_t(i)));
    r.dc.ClipPage(region, int(mode));
}

void EmfBitBlt(EmfRecord& r) {
    const QRectF dest(r.I32(8 + 16), r.I32(12 + 16), r.I32(16 + 16), r.I32(20 + 16));
    const uint32_t rop = r.U(40);
    const double xs = r.I32(44), ys = r.I32(48);
    const bool stretch = r.type == kEmrStretchBlt;
    // A stretch record stores its own source size; a plain one copies at the destination's size.
    const double cxs = stretch ? r.I32(100) : dest.width(), cys = stretch ? r.I32(104) : dest.height();
    r.dc.Blit(dest, r.Image(84, 88, 92, 96), QRectF(xs, ys, cxs, cys), rop);
}

// SetDIBitsToDevice and StretchDIBits: the image's rows count from the bottom;
// the source origin is its lower left.
void EmfDiBits(EmfRecord& r) {
    const bool stretch = r.type == kEmrStretchDiBits;
    // The stretching form has its own destination size at 72 and 76. The other draws at the source
    // size from 40 and 44.
    const QRectF dest(r.I32(24), r.I32(28), r.I32(stretch ? 72 : 40), r.I32(stretch ? 76 : 44));
    const QImage im = r.Image(48, 52, 56, 60);
    // Turns the lower-left origin into a top row: height 100, origin 10 and 30 rows give 100 - 10
    // - 30 = 60.
    const double srcTop = im.isNull() ? 0 : im.height() - r.I32(36) - r.I32(44);
    r.dc.Blit(dest, im, QRectF(r.I32(32), srcTop, r.I32(40), r.I32(44)), stretch ? r.U(68) : 0x00CC0020);
}

void EmfExtTextOut(EmfRecord& r) {
    const QPointF ref(r.I32(36), r.I32(40));
    const uint32_t n = std::min<uint32_t>(r.U(44), 65536), off = r.U(48), options = r.U(52), offDx = r.U(72);
    const bool wide = r.type == kEmrExtTextOutW;
    QString text;
    // The text is taken if all its characters lie inside the record and is otherwise left empty.
    // Text is still called, since it may have a background to paint.
    if (const auto chars = r.bytes.BytesAt(off, size_t(n) * (wide ? 2 : 1)); chars.size() == size_t(n) * (wide ? 2 : 1)) {
        if (wide) {
            const plat::ByteReader w(chars);
            for (uint32_t i = 0; i < n; ++i) text.append(QChar(char16_t(w.U16At(2 * size_t(i)))));
        } else {
            text = From1252(chars);
        }
    }
    std::vector<int> dx;
    // The spacing is used if there is a value for every character; without it the font's own
    // widths apply.
    if (offDx && r.bytes.HasAt(offDx, 4 * size_t(n)))
        for (uint32_t i = 0; i < n; ++i) dx.push_back(r.bytes.I32At(offDx + 4 * size_t(i)));
    std::optional<QRectF> box;
    // Options 2 (fill) and 4 (clip) are the two that use the rectangle.
    if (options & 6) box = r.Rect(56);
    r.dc.Text(ref, text, dx, options, box);
}

using EmfHandler = RecordHandler<EmfRecord>;
// Entries must stay in ascending record number, which the assertion below enforces, so a new one
// goes in its numeric place. The numbers in the handlers are byte offsets from the start of the
// record, whose type and size take the first 8. Records without an entry are skipped by the
// player.
constexpr EmfHandler kEmfHandlers[] = {
    {kEmrPolyBezier, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(false), false); }},
    {kEmrPolygon, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(false), true, false); }},
    {kEmrPolyline, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(false), false, false); }},
    {kEmrPolyBezierTo, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(false), true); }},
    {kEmrPolylineTo, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(false), false, true); }},
    {kEmrPolyPolyline, EmfPolyPoly},
    {kEmrPolyPolygon, EmfPolyPoly},
    {kEmrSetWindowExtEx, [](EmfRecord& r) { r.dc.SetWindowExt(r.I32(8), r.I32(12)); }},
    {kEmrSetWindowOrgEx, [](EmfRecord& r) { r.S().winOrg = QPointF(r.I32(8), r.I32(12)); }},
    {kEmrSetViewportExtEx, [](EmfRecord& r) { r.dc.SetViewportExt(r.I32(8), r.I32(12)); }},
    {kEmrSetViewportOrgEx, [](EmfRecord& r) { r.S().vpOrg = QPointF(r.I32(8), r.I32(12)); }},
    {kEmrSetPixelV, [](EmfRecord& r) { r.dc.Pixel(QPointF(r.I32(8), r.I32(12)), ColorRef(r.U(16))); }},
    {kEmrSetMapMode, [](EmfRecord& r) { r.S().mapMode = int(r.U(8)); }},
    {kEmrSetBkMode, [](EmfRecord& r) { r.S().bkMode = int(r.U(8)); }},
    {kEmrSetPolyFillMode, [](EmfRecord& r) { r.S().polyFill = int(r.U(8)); }},
    {kEmrSetTextAlign, [](EmfRecord& r) { r.S().textAlign = r.U(8); }},
    {kEmrSetTextColor, [](EmfRecord& r) { r.S().textColor = ColorRef(r.U(8)); }},
    {kEmrSetBkColor, [](EmfRecord& r) { r.S().bkColor = ColorRef(r.U(8)); }},
    {kEmrMoveToEx, [](EmfRecord& r) { r.dc.MoveTo(QPointF(r.I32(8), r.I32(12))); }},
    {kEmrExcludeClipRect, [](EmfRecord& r) { r.dc.ClipRect(r.Rect(8), false); }},
    {kEmrIntersectClipRect, [](EmfRecord& r) { r.dc.ClipRect(r.Rect(8), true); }},
    {kEmrScaleViewportExtEx, EmfScaleExt},
    {kEmrScaleWindowExtEx, EmfScaleExt},
    {kEmrSaveDc, [](EmfRecord& r) { r.dc.Save(); }},
    {kEmrRestoreDc, [](EmfRecord& r) { r.dc.Restore(int32_t(r.U(8))); }},
    {kEmrSetWorldTransform,
     [](EmfRecord& r) { r.S().world = QTransform(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)); }},
    {kEmrModifyWorldTransform, EmfModifyWorldTransform},
    {kEmrSelectObject, EmfSelectObject},
    {kEmrCreatePen, [](EmfRecord& r) { r.Create(PenObj({r.U(12), r.I32(16), ColorRef(r.U(24)), false})); }},
    {kEmrCreateBrushIndirect, [](EmfRecord& r) { r.Create(BrushObj({r.U(12), ColorRef(r.U(16)), r.U(20), {}})); }},
    {kEmrDeleteObject, [](EmfRecord& r) { r.objects.erase(r.U(8)); }},
    {kEmrEllipse, [](EmfRecord& r) { r.dc.Ellipse(r.Rect(8)); }},
    {kEmrRectangle, [](EmfRecord& r) { r.dc.Rect(r.Rect(8)); }},
    {kEmrRoundRect, [](EmfRecord& r) { r.dc.RoundRect(r.Rect(8), r.I32(24), r.I32(28)); }},
    {kEmrArc, [](EmfRecord& r) { r.dc.Arc(r.Rect(8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)), 0); }},
    {kEmrChord, [](EmfRecord& r) { r.dc.Arc(r.Rect(8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)), 1); }},
    {kEmrPie, [](EmfRecord& r) { r.dc.Arc(r.Rect(8), QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)), 2); }},
    {kEmrCreatePalette, [](EmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kEmrLineTo, [](EmfRecord& r) { r.dc.LineTo(QPointF(r.I32(8), r.I32(12))); }},
    {kEmrSetArcDirection, [](EmfRecord& r) { r.S().clockwise = r.U(8) == 2; }},
    {kEmrBeginPath, [](EmfRecord& r) { r.dc.BeginPath(); }},
    {kEmrEndPath, [](EmfRecord& r) { r.dc.EndPath(); }},
    {kEmrCloseFigure, [](EmfRecord& r) { r.dc.CloseFigure(); }},
    {kEmrFillPath, [](EmfRecord& r) { r.dc.DrawPath(true, false); }},
    {kEmrStrokeAndFillPath, [](EmfRecord& r) { r.dc.DrawPath(true, true); }},
    {kEmrStrokePath, [](EmfRecord& r) { r.dc.DrawPath(false, true); }},
    {kEmrSelectClipPath, [](EmfRecord& r) { r.dc.ClipToPath(int(r.U(8))); }},
    {kEmrAbortPath, [](EmfRecord& r) { r.dc.AbortPath(); }},
    {kEmrExtSelectClipRgn, EmfExtSelectClipRgn},
    {kEmrBitBlt, EmfBitBlt},
    {kEmrStretchBlt, EmfBitBlt},
    {kEmrSetDiBitsToDevice, EmfDiBits},
    {kEmrStretchDiBits, EmfDiBits},
    {kEmrExtCreateFontIndirectW, EmfCreateFont},
    {kEmrExtTextOutA, EmfExtTextOut},
    {kEmrExtTextOutW, EmfExtTextOut},
    {kEmrPolyBezier16, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(true), false); }},
    {kEmrPolygon16, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(true), true, false); }},
    {kEmrPolyline16, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(true), false, false); }},
    {kEmrPolyBezierTo16, [](EmfRecord& r) { r.dc.Beziers(r.CountedPoints(true), true); }},
    {kEmrPolylineTo16, [](EmfRecord& r) { r.dc.Poly(r.CountedPoints(true), false, true); }},
    {kEmrPolyPolyline16, EmfPolyPoly},
    {kEmrPolyPolygon16, EmfPolyPoly},
    {kEmrCreateMonoBrush, [](EmfRecord& r) { r.Create(BrushObj({3, Qt::black, 0, r.Image(16, 20, 24, 28)})); }},
    {kEmrCreateDibPatternBrushPt, [](EmfRecord& r) { r.Create(BrushObj({3, Qt::black, 0, r.Image(16, 20, 24, 28)})); }},
    {kEmrExtCreatePen, EmfExtCreatePen},
};
static_assert(std::is_sorted(std::begin(kEmfHandlers), std::end(kEmfHandlers),
                             [](const EmfHandler& a, const EmfHandler& b) { return a.number < b.number; }));

}  // namespace

// Plays records until the end record, the end of the data or a malformed size. The objects and
// drawing state last for this one call.
void PlayEmfRecords(QPainter& painter, const std::vector<uint8_t>& emf, const QTransform& device, double dpiX,
                    double dpiY) {
    Dc dc(painter, device, dpiX, dpiY, false, {}, {});
    std::map<uint32_t, Obj> objects;
    const plat::ByteReader file(emf);
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = file.U32At(pos), size = file.U32At(pos + 4);
        // The size must be a multiple of four and fit in the remaining bytes. The minimum of 8
        // also guarantees that the loop moves forward.
        if (size < 8 || size % 4 || size > emf.size() - pos) break;
        if (type == kEmrEof) return;
        if (const auto play = FindRecordHandler<EmfRecord>(kEmfHandlers, type)) {
            // The view covers this record alone, so a bad offset in it can't reach into the next
            // one.
            EmfRecord r{type, plat::ByteReader(file.BytesAt(pos, size)), dc, objects};
            play(r);
        }
        pos += size;
    }
}

namespace {

// One Windows-metafile record as it plays: its parameter words, zero past its end.
struct WmfRecord {
    uint16_t function;
    plat::ByteReader params;  // the words after size and function
    Dc& dc;
    std::vector<Obj>& objects;

    size_t Words() const { return params.Size() / 2; }
    State& S() const { return dc.S(); }
    double W(size_t i) const { return i < Words() ? double(params.I16At(2 * i)) : 0.0; }
    uint32_t UW(size_t i) const { return i < Words() ? params.U16At(2 * i) : 0; }
    // The low word comes first: words 0x0021 and 0x00F0 make 0x00F00021.
    uint32_t DW(size_t i) const { return UW(i) | UW(i + 1) << 16; }
    // Point lists store x before y, unlike the single points and sizes in these records, which are
    // stored y first.
    std::vector<QPointF> Points(size_t at, uint64_t count) const {
        std::vector<QPointF> pts;
        count = std::min<uint64_t>(count, at <= Words() ? (Words() - at) / 2 : 0);
        for (uint64_t i = 0; i < count; ++i) pts.emplace_back(W(at + 2 * i), W(at + 2 * i + 1));
        return pts;
    }
    // The rectangle of words at..at+3, stored bottom, right, top, left.
    QRectF Box(size_t at) const { return Dc::Box(W(at + 3), W(at + 2), W(at + 1), W(at)); }
    // A DIB stored from parameter word `at` to the end of the record.
    QImage Dib(size_t at) const {
        if (at >= Words()) return {};
        // The bitmap is packed, so no separate pixel pointer is given and DibToImage finds the
        // pixels after the colour table.
        return DibToImage(params.Data() + 2 * at, (Words() - at) * 2, nullptr, 0);
    }
    // Puts an object in the first free slot.
    void Create(Obj o) const {
        // Later records refer to objects by slot number, counted by this lowest-free-slot rule.
        // Each creating record must therefore take a slot, even for a kind that isn't drawn, or
        // the numbers after it would be off.
        for (auto& slot : objects)
            if (slot.kind == Obj::None) {
                slot = std::move(o);
                return;
            }
        // Grows the table when the file creates more objects than its header announced.
        if (objects.size() < 65535) objects.push_back(std::move(o));
    }
};

void WmfCreateFont(WmfRecord& r) {
    Obj o;
    o.kind = Obj::Font;
    o.font.height = int(r.W(0));
    o.font.escapement = int(r.W(2));
    o.font.weight = int(r.W(4));
    // The style flags begin at byte 10 and the face name 8 bytes further on, as up to 32
    // single-byte characters ended by a zero.
    const plat::ByteReader b = r.params.From(10);
    o.font.italic = b.U8At(0);
    o.font.underline = b.U8At(1);
    o.font.strike = b.U8At(2);
    size_t len = 0;
    while (len < 32 && b.U8At(8 + len)) ++len;
    o.font.face = len ? From1252(b.BytesAt(8, len)) : QString();
    r.Create(std::move(o));
}

void WmfPolyPolygon(WmfRecord& r) {
    const size_t count = std::min<size_t>(r.UW(0), r.Words());
    std::vector<std::vector<QPointF>> polys;
    // The points follow the list of counts. Two polygons of 3 and 4 points start at words 3 and 3
    // + 3 * 2 = 9.
    size_t at = 1 + count;
    for (size_t i = 0; i < count; ++i) {
        polys.push_back(r.Points(at, r.UW(1 + i)));
        at += polys.back().size() * 2;
    }
    r.dc.PolyPoly(polys, true);
}

void WmfTextOut(WmfRecord& r) {
    const size_t count = std::min<size_t>(r.UW(0), r.Words() * 2 > 2 ? r.Words() * 2 - 2 : 0);
    // The string is padded to whole words, and the y and x position comes after it: 5 characters
    // take 3 words, so y is word 4 and x word 5.
    const size_t after = 1 + (count + 1) / 2;
    r.dc.Text(QPointF(r.W(after + 1), r.W(after)), From1252(r.params.BytesAt(2, count)), {}, 0, std::nullopt);
}

void WmfExtTextOut(WmfRecord& r) {
    const uint32_t options = r.UW(3);
    size_t at = 4;
    std::optional<QRectF> box;
    // The rectangle is stored when one of these options is set, and then pushes the string from
    // word 4 to word 8.
    if (options & 6) {
        box = Dc::Box(r.W(4), r.W(5), r.W(6), r.W(7));
        at = 8;
    }
    const size_t count = std::min<size_t>(r.UW(2), at < r.Words() ? (r.Words() - at) * 2 : 0);
    const QString text = From1252(r.params.BytesAt(2 * at, count));
    std::vector<int> dx;
    const size_t dxAt = at + (count + 1) / 2;
    // Spacing is one word per character after the padded string. It is optional, so it is read
    // when there is room for all of it.
    if (dxAt + count <= r.Words())
        for (size_t i = 0; i < count; ++i) dx.push_back(int(r.W(dxAt + i)));
    r.dc.Text(QPointF(r.W(1), r.W(0)), text, dx, options, box);
}

// Blits the DIB at word dibAt; the source's rows count from the bottom, so its
// origin is its lower left.
void WmfBlitDib(WmfRecord& r, size_t dibAt, const QRectF& dest, double srcX, double srcBottom, double srcW,
                double srcH) {
    const QImage im = r.Dib(dibAt);
    const double srcTop = im.isNull() ? 0 : im.height() - srcBottom - srcH;
    // The records that come through here all keep the raster operation in their first two words.
    r.dc.Blit(dest, im, QRectF(srcX, srcTop, srcW, srcH), r.DW(0));
}

void WmfStretchDib(WmfRecord& r) {
    WmfBlitDib(r, 11, QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), r.W(6), r.W(5), r.W(4), r.W(3));
}

// Without a bitmap the record is a pattern blit of the destination.
void WmfDibStretchBlt(WmfRecord& r) {
    // The form without a bitmap has one more word before the destination, so its fields sit one
    // place higher than in the form below. The record's length tells the two apart.
    if (r.Words() <= 11) r.dc.Blit(QRectF(r.W(10), r.W(9), r.W(8), r.W(7)), {}, {}, r.DW(0));
    else WmfBlitDib(r, 10, QRectF(r.W(9), r.W(8), r.W(7), r.W(6)), r.W(5), r.W(4), r.W(3), r.W(2));
}

void WmfDibBitBlt(WmfRecord& r) {
    // The same shift by one word as in the stretching record. This one has no source size, so the
    // destination size is passed for both.
    if (r.Words() <= 9) r.dc.Blit(QRectF(r.W(8), r.W(7), r.W(6), r.W(5)), {}, {}, r.DW(0));
    else WmfBlitDib(r, 8, QRectF(r.W(7), r.W(6), r.W(5), r.W(4)), r.W(3), r.W(2), r.W(5), r.W(4));
}

void WmfArc(WmfRecord& r) {
    const int kind = r.function == kMetaArc ? 0 : r.function == kMetaChord ? 1 : 2;
    // Parameters run backwards: the end point first, then the start point, each y before x, and
    // the box last.
    r.dc.Arc(r.Box(4), QPointF(r.W(3), r.W(2)), QPointF(r.W(1), r.W(0)), kind);
}

using WmfHandler = RecordHandler<WmfRecord>;
// Kept in ascending function number like the table above, with the same check. The numbers in the
// handlers are word positions after the record's size and function, mostly in reverse order of the
// drawing call's arguments.
constexpr WmfHandler kWmfHandlers[] = {
    {kMetaSaveDc, [](WmfRecord& r) { r.dc.Save(); }},
    {kMetaCreatePalette, [](WmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kMetaSetBkMode, [](WmfRecord& r) { r.S().bkMode = int(r.UW(0)); }},
    {kMetaSetPolyFillMode, [](WmfRecord& r) { r.S().polyFill = int(r.UW(0)); }},
    {kMetaRestoreDc, [](WmfRecord& r) { r.dc.Restore(int16_t(r.UW(0))); }},
    {kMetaSelectClipRegion, [](WmfRecord& r) { r.dc.ResetClip(); }},
    {kMetaSelectObject,
     [](WmfRecord& r) {
         // A slot number outside the table is ignored, and selecting a free slot changes nothing.
         if (r.UW(0) < r.objects.size()) SelectObj(r.S(), r.objects[r.UW(0)]);
     }},
    {kMetaSetTextAlign, [](WmfRecord& r) { r.S().textAlign = r.UW(0); }},
    {kMetaDibCreatePatternBrush, [](WmfRecord& r) { r.Create(BrushObj({5, Qt::black, 0, r.Dib(2)})); }},
    {kMetaDeleteObject,
     [](WmfRecord& r) {
         // Marks the slot free instead of removing it, so the other objects keep their numbers.
         if (r.UW(0) < r.objects.size()) r.objects[r.UW(0)] = Obj{};
     }},
    {kMetaCreatePatternBrush, [](WmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kMetaSetBkColor, [](WmfRecord& r) { r.S().bkColor = ColorRef(r.DW(0)); }},
    {kMetaSetTextColor, [](WmfRecord& r) { r.S().textColor = ColorRef(r.DW(0)); }},
    {kMetaSetWindowOrg, [](WmfRecord& r) { r.S().winOrg = QPointF(r.W(1), r.W(0)); }},
    {kMetaSetWindowExt, [](WmfRecord& r) { r.dc.SetWindowExt(r.W(1), r.W(0)); }},
    {kMetaOffsetWindowOrg, [](WmfRecord& r) { r.S().winOrg += QPointF(r.W(1), r.W(0)); }},
    {kMetaLineTo, [](WmfRecord& r) { r.dc.LineTo(QPointF(r.W(1), r.W(0))); }},
    {kMetaMoveTo, [](WmfRecord& r) { r.dc.MoveTo(QPointF(r.W(1), r.W(0))); }},
    {kMetaCreatePenIndirect, [](WmfRecord& r) { r.Create(PenObj({r.UW(0), r.W(1), ColorRef(r.DW(3)), false})); }},
    {kMetaCreateFontIndirect, WmfCreateFont},
    {kMetaCreateBrushIndirect, [](WmfRecord& r) { r.Create(BrushObj({r.UW(0), ColorRef(r.DW(1)), r.UW(3), {}})); }},
    {kMetaPolygon, [](WmfRecord& r) { r.dc.Poly(r.Points(1, r.UW(0)), true, false); }},
    {kMetaPolyline, [](WmfRecord& r) { r.dc.Poly(r.Points(1, r.UW(0)), false, false); }},
    {kMetaScaleWindowExt,
     [](WmfRecord& r) {
         // Words run y denominator, y numerator, x denominator, x numerator; a zero denominator
         // drops the record.
         if (r.W(0) != 0 && r.W(2) != 0)
             r.dc.SetWindowExt(r.S().winExt.x() * r.W(3) / r.W(2), r.S().winExt.y() * r.W(1) / r.W(0));
     }},
    {kMetaExcludeClipRect, [](WmfRecord& r) { r.dc.ClipRect(r.Box(0), false); }},
    {kMetaIntersectClipRect, [](WmfRecord& r) { r.dc.ClipRect(r.Box(0), true); }},
    {kMetaEllipse, [](WmfRecord& r) { r.dc.Ellipse(r.Box(0)); }},
    {kMetaRectangle, [](WmfRecord& r) { r.dc.Rect(r.Box(0)); }},
    {kMetaSetPixel, [](WmfRecord& r) { r.dc.Pixel(QPointF(r.W(3), r.W(2)), ColorRef(r.DW(0))); }},
    {kMetaTextOut, WmfTextOut},
    {kMetaPolyPolygon, WmfPolyPolygon},
    {kMetaRoundRect, [](WmfRecord& r) { r.dc.RoundRect(r.Box(2), r.W(1), r.W(0)); }},
    {kMetaPatBlt, [](WmfRecord& r) { r.dc.Blit(QRectF(r.W(5), r.W(4), r.W(3), r.W(2)), {}, {}, r.DW(0)); }},
    {kMetaCreateRegion, [](WmfRecord& r) { r.Create(Obj{Obj::Other, {}, {}, {}}); }},
    {kMetaArc, WmfArc},
    {kMetaPie, WmfArc},
    {kMetaChord, WmfArc},
    {kMetaDibBitBlt, WmfDibBitBlt},
    {kMetaExtTextOut, WmfExtTextOut},
    {kMetaDibStretchBlt, WmfDibStretchBlt},
    {kMetaStretchDib, WmfStretchDib},
};
static_assert(std::is_sorted(std::begin(kWmfHandlers), std::end(kWmfHandlers),
                             [](const WmfHandler& a, const WmfHandler& b) { return a.number < b.number; }));

}  // namespace

// Expects the standard header at byte 0, without a prefix. The window is the starting one and is
// stretched over size; window records in the file can change it. The 96 dpi passed on has no
// effect on this mapping.
void PlayWmfRecords(QPainter& painter, const std::vector<uint8_t>& wmf, const QTransform& device, QSize size,
                    const QRect& window) {
    Dc dc(painter, device, 96, 96, true, size, window);
    if (wmf.size() < 18) return;
    const plat::ByteReader file(wmf);
    std::vector<Obj> objects(file.U16At(10));
    // The header states its own length in 16-bit words: 9 means the records start at byte 18.
    size_t pos = size_t(file.U16At(2)) * 2;
    while (pos + 6 <= wmf.size()) {
        const uint64_t words = file.U32At(pos);
        const uint16_t fn = file.U16At(pos + 4);
        // Sizes count words, and 3 is the least, for the size and the function number. The product
        // is taken in 64 bits so that it can't wrap.
        if (words < 3 || words * 2 > wmf.size() - pos) break;
        if (fn == kMetaEof) return;
        if (const auto play = FindRecordHandler<WmfRecord>(kWmfHandlers, fn)) {
            // Hands over the parameters without the 6 leading bytes: a record of 5 words has 4
            // parameter bytes, and the next record starts 10 bytes on.
            WmfRecord r{fn, plat::ByteReader(file.BytesAt(pos + 6, size_t(words - 3) * 2)), dc, objects};
            play(r);
        }
        pos += size_t(words * 2);
    }
}

}  // namespace img
