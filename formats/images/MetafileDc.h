#pragma once
// The drawing state a metafile plays on: mapping modes, world transform, selected
// pen, brush and font, clipping, paths and the saved-state stack, drawn on a QPainter.
// Shared by the enhanced and the Windows metafile players.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QString>
#include <QTransform>

class QPainter;

namespace img::metafile {

// A COLORREF: red in the low byte.
inline QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }
// Code page 1252 text of a record.
QString From1252(std::span<const uint8_t> s);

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
// An entry of a metafile's object table.
struct Obj {
    enum Kind { None, Pen, Brush, Font, Other } kind = None;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
};

// What SaveDC keeps and RestoreDC brings back.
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

// A point with both coordinates finite and within kMaxCoord.
QPointF Clamp(QPointF p);

// The device context: logical coordinates go through the world transform and the
// page mapping (window and viewport, or a Windows metafile's window stretched onto
// size) to the painter under `device`.
class Dc {
public:
    Dc(QPainter& p, const QTransform& device, double dpiX, double dpiY, bool wmf, QSize size, QRect window);
    State& S() { return s_; }

    // Mapping.
    QTransform Page() const;
    QTransform ToPage() const { return s_.world * Page(); }
    QTransform Logical() const { return ToPage() * device_; }
    void SetWindowExt(double x, double y);
    void SetViewportExt(double x, double y);

    // The selected pen and brush as Qt draws them.
    QPen MakePen() const;
    QBrush MakeBrush() const;
    void Begin();

    // Geometry goes into the open path, or is drawn.
    void Shape(const QPainterPath& path, bool fill, bool stroke);
    void MoveTo(QPointF pt);
    void LineTo(QPointF pt);
    void Poly(const std::vector<QPointF>& pts, bool closed, bool fromCurrent);
    void Beziers(const std::vector<QPointF>& pts, bool fromCurrent);
    void PolyPoly(const std::vector<std::vector<QPointF>>& polys, bool closed);
    static QRectF Box(double l, double t, double r, double b);
    void Rect(QRectF r);
    void Ellipse(QRectF r);
    void RoundRect(QRectF r, double cw, double ch);
    // kind: 0 arc, 1 chord, 2 pie.
    void Arc(QRectF r, QPointF start, QPointF end, int kind);
    void Pixel(QPointF pt, QColor c);

    // Clipping and the saved states.
    // Clip rectangles are given in logical units and kept in page space.
    void ClipRect(QRectF r, bool intersect);
    void ClipPage(const QPainterPath& pagePath, int mode);
    void ResetClip();
    void ApplyClip();
    void Save();
    void Restore(int which);

    // Paths.
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void CloseFigure();
    void DrawPath(bool fill, bool stroke);
    void ClipToPath(int mode);
    void AbortPath();

    // Pictures and text.
    // rop: the ternary raster operation of a blit.
    void Blit(QRectF dest, const QImage& image, QRectF src, uint32_t rop);
    // Text at a logical reference point; dx (logical advances) may be empty.
    void Text(QPointF ref, const QString& text, const std::vector<int>& dx, uint32_t options, std::optional<QRectF> rect);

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

// The stock object n (without its high bit) selected into s.
void SelectStock(State& s, uint32_t n);
// A created pen, brush or font selected into s; other objects change nothing.
void SelectObj(State& s, const Obj& o);
Obj PenObj(PenSpec pen);
Obj BrushObj(BrushSpec brush);

}  // namespace img::metafile
