/*
 * Paints the bitmaps of the media objects and the control bar, and registers them under resource
 * ids together with four display names. DrawMediaSymbol and DrawBarStrip both draw into an RGB32
 * image and convert it to its final depth at the end; a strip is put together from Bevel for the
 * button face and Glyph for the sign on it. RegisterMediaAssets passes the resource table small
 * functions that call these two by id, so it has to run before one of those ids is looked up.
 */
#include "MediaAssets.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "MCIBar.h"
#include "MCIObjects.h"
#include "gdi/Gdi.h"
#include "sys/StringTable.h"

namespace {

// The sixteen colours of the classic palette.
QVector<QRgb> Palette16() {
    // A pixel is stored as its position in this list, so the order matters: 0 is black, 7 the
    // light grey of the faces, 15 white.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// ThresholdDither takes the nearest palette colour instead of scattering dots, so flat areas stay
// flat.
QImage To16(const QImage& img) { return img.convertToFormat(QImage::Format_Indexed8, Palette16(), Qt::ThresholdDither); }

void Bevel(QPainter& p, const QRect& r, bool sunken) {
    p.fillRect(r, QColor(192, 192, 192));
    const QColor light = sunken ? QColor(128, 128, 128) : QColor(255, 255, 255);
    const QColor dark = sunken ? QColor(255, 255, 255) : QColor(0, 0, 0);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // The second pair of lines is drawn last and so owns the two shared corners, bottom left and
    // top right.
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// Button glyphs in strip order: play, pause, stop, to start, to end, eject.
void Glyph(QPainter& p, int index, const QRect& r, const QColor& c) {
    // Without a pen, drawRect fills exactly the width and height it is given; a pen would add a
    // pixel to both.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const int h = r.height(), w = r.width();
    const int cx = r.center().x(), cy = r.center().y();
    // In the small strip the inner area is 13 x 8, so s is 4; in the large one it is 19 x 15 and s
    // is 7. The lower limit of 2 keeps the triangles from shrinking to a line.
    const int s = std::max(2, std::min(w, h) / 2);  // glyph half size
    auto tri = [&](int x0, int dir) {                 // triangle pointing right (dir 1) or left (-1)
        QPolygon t;
        t << QPoint(x0, cy - s + 1) << QPoint(x0, cy + s - 1) << QPoint(x0 + dir * (s - 1), cy);
        p.drawPolygon(t);
    };
    switch (index) {
    case 0: tri(cx - s / 2, 1); break;
    case 1:
        p.drawRect(cx - s + 1, cy - s + 1, std::max(1, s / 2), 2 * s - 3);
        p.drawRect(cx + 1, cy - s + 1, std::max(1, s / 2), 2 * s - 3);
        break;
    case 2: p.drawRect(cx - s + 2, cy - s + 2, 2 * s - 4, 2 * s - 4); break;
    case 3:
        p.drawRect(cx - s, cy - s + 1, 1, 2 * s - 2);
        tri(cx, -1);
        tri(cx + s - 1, -1);
        break;
    case 4:
        tri(cx - s + 1, 1);
        tri(cx, 1);
        p.drawRect(cx + s - 1, cy - s + 1, 1, 2 * s - 2);
        break;
    case 5: {
        QPolygon t;
        t << QPoint(cx - s + 1, cy) << QPoint(cx + s - 1, cy) << QPoint(cx, cy - s + 1);
        p.drawPolygon(t);
        p.drawRect(cx - s + 1, cy + 2, 2 * s - 2, std::max(1, s / 3));
        break;
    }
    }
}

}  // namespace

QImage DrawMediaSymbol(int id) {
    QImage img(kMediaSymbolWidth, kMediaSymbolHeight, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    p.setPen(QColor(0, 0, 0));
    // A one-pixel pen makes the frame one pixel wider and higher than its rectangle, hence the
    // minus one. An id that matches none of the branches below yields just this empty frame.
    p.drawRect(0, 0, kMediaSymbolWidth - 1, kMediaSymbolHeight - 1);
    if (id == IDB_WAVE_SYMBOL) {
        // A loudspeaker with two waves.
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(5, 13, 6, 8);
        QPolygon cone;
        cone << QPoint(11, 13) << QPoint(18, 6) << QPoint(18, 28) << QPoint(11, 21);
        p.drawPolygon(cone);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so this runs from -60
        // to +60 degrees and opens towards the cone.
        p.drawArc(QRect(14, 10, 10, 14), -60 * 16, 120 * 16);
        p.drawArc(QRect(14, 5, 16, 24), -60 * 16, 120 * 16);
    } else if (id == IDB_MIDI_SYMBOL) {
        // Two beamed notes.
        p.setBrush(QColor(128, 0, 0));
        p.setPen(QColor(128, 0, 0));
        p.drawEllipse(QRect(6, 22, 8, 6));
        p.drawEllipse(QRect(18, 19, 8, 6));
        p.drawRect(13, 8, 1, 17);
        p.drawRect(25, 5, 1, 17);
        QPolygon beam;
        beam << QPoint(13, 8) << QPoint(26, 5) << QPoint(26, 9) << QPoint(13, 12);
        p.drawPolygon(beam);
    } else if (id == IDB_CD_SYMBOL) {
        // A disc with its hole.
        p.setPen(QColor(0, 0, 0));
        p.setBrush(QColor(0, 255, 255));
        // The three circles share one centre and go from large to small, since each covers the
        // middle of the one before.
        p.drawEllipse(QRect(3, 4, 27, 27));
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QRect(8, 9, 17, 17));
        p.setBrush(QColor(192, 192, 192));
        p.drawEllipse(QRect(13, 14, 7, 7));
    }
    // The painter has to let go of the image before it is converted.
    p.end();
    return To16(img);
}

QImage DrawBarStrip(int id) {
    const bool large = id == IDB_BAR_STRIP_LARGE;
    const int w = large ? 396 : 288, h = large ? 18 : 11;
    // The small strip gives 288 / 6 = 48 pixels per button and 16 per state; the large one 66 and
    // 22.
    const int cel = w / kBarButtons, third = cel / 3;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    for (int i = 0; i < kBarButtons; ++i) {
        for (int state = 0; state < 3; ++state) {
            // The pressed picture of button 2 in the small strip starts at 2 * 48 + 16 = 112.
            const QRect r(i * cel + state * third, 0, third, h);
            Bevel(p, r.adjusted(0, 0, -1, -1), state == 1);
            // The pressed state moves the glyph one pixel right and down, so that it appears to
            // sink with the face.
            const QRect inner = r.adjusted(1, 1, -2, -2).translated(state == 1 ? 1 : 0, state == 1 ? 1 : 0);
            Glyph(p, i, inner, state == 2 ? QColor(128, 128, 128) : QColor(0, 0, 0));
        }
    }
    p.end();
    return large ? img.convertToFormat(QImage::Format_RGB888) : To16(img);
}

void RegisterMediaAssets() {
    // Later calls return here, so the ids and strings are registered once per run.
    static bool done = false;
    if (done) return;
    done = true;
    for (int id : {int(IDB_WAVE_SYMBOL), int(IDB_MIDI_SYMBOL), int(IDB_CD_SYMBOL)})
        plat::RegisterBitmapResource(id, [id] { return DrawMediaSymbol(id); });
    for (int id : {int(IDB_BAR_STRIP_SMALL), int(IDB_BAR_STRIP_LARGE)})
        plat::RegisterBitmapResource(id, [id] { return DrawBarStrip(id); });
    static const plat::ResString kStrings[] = {
        {IDS_VIDEO_OBJECT, "Video-Objekt"},
        {IDS_SOUND_OBJECT, "Sound-Objekt"},
        {IDS_CDAUDIO_OBJECT, "CD-Audio-Objekt"},
        {IDS_MCI_BAR, "MCI-Knopfleiste"},
    };
    plat::RegisterStrings(kStrings);
}
