/*
 * Draws the button's stock icons and its pointing hand with QPainter, so no image files are
 * needed. Each drawing helper starts from a cleared square of kIconSize and paints in fixed pixel
 * coordinates; SystemIcon and CursorOfIndex pick a result by table index. Images and cursors are
 * built anew on every call and nothing is cached.
 */
#include "ButtonAssets.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QImage Blank() {
    QImage img(kIconSize, kIconSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill is what makes the area around each shape
    // transparent.
    img.fill(Qt::transparent);
    return img;
}

// Changes the painter's font and pen and leaves them so; the callers draw their outline first. The
// size is in pixels, so the glyph fits its shape at any screen resolution.
void Glyph(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size) {
    QFont f("DejaVu Sans");
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

QImage Application() {
    QImage img = Blank();
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 4, 27, 23);
    // The title bar stays inside the outline: it fills x 3 to 28 and y 5 to 9, while the frame's
    // left and top lines lie at x 2 and y 4.
    p.fillRect(3, 5, 26, 5, QColor(0, 0, 128));
    return img;
}

QImage Round(const QColor& fill, const QString& glyph, const QColor& glyphColor) {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(fill);
    p.drawEllipse(QRectF(2.5, 2.5, 26, 26));
    Glyph(p, QRect(2, 2, 28, 28), glyph, glyphColor, 20);
    return img;
}

QImage Exclamation() {
    QImage img = Blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 0));
    const QPointF tri[3] = {{16, 2}, {30, 29}, {2, 29}};
    p.drawPolygon(tri, 3);
    // The text box starts at y 9, below the tip, so the mark is centred where the triangle is wide
    // enough for it.
    Glyph(p, QRect(2, 9, 28, 20), "!", Qt::black, 18);
    return img;
}

QImage Hand() {
    // White glove pointing up, outlined in black; hot spot at the index finger tip.
    QImage img = Blank();
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    QPainterPath path;
    path.moveTo(5, 2);
    path.lineTo(8, 0);
    path.lineTo(9, 2);
    path.lineTo(9, 12);
    path.lineTo(12, 11);
    path.lineTo(13, 13);
    path.lineTo(16, 12);
    path.lineTo(17, 14);
    path.lineTo(20, 13);
    path.lineTo(21, 16);
    path.lineTo(21, 24);
    path.lineTo(18, 29);
    path.lineTo(8, 29);
    path.lineTo(2, 20);
    path.lineTo(1, 16);
    path.lineTo(3, 15);
    path.lineTo(5, 18);
    path.closeSubpath();
    p.drawPath(path);
    return img;
}

}  // namespace

QImage SystemIcon(int index) {
    switch (index) {
        case 0: return Application();
        case 1: return Round(QColor(255, 0, 0), "X", Qt::white);
        case 2: return Round(Qt::white, "?", QColor(0, 0, 255));
        case 3: return Exclamation();
        case 4: return Round(Qt::white, "i", QColor(0, 0, 255));
        // An index outside 0 to 4 gives a null image, which a caller can test with isNull().
        default: return {};
    }
}

QImage PointingHandImage() { return Hand(); }

QCursor CursorOfIndex(int index) {
    switch (index) {
        case 1: return QCursor(Qt::IBeamCursor);
        case 2: return QCursor(Qt::UpArrowCursor);
        case 3: return QCursor(Qt::CrossCursor);
        case 4: return QCursor(Qt::WaitCursor);
        case 6: return QCursor(QPixmap::fromImage(PointingHandImage()), kHandHotX, kHandHotY);
        default: return QCursor(Qt::ArrowCursor);  // the icon cursor looks like the arrow nowadays
    }
}
