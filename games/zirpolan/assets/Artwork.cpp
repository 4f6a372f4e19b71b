/*
 * Computes the game's pictures in memory and returns them as a list of file names and images.
 * AllPictures calls the functions above it: tiles and backgrounds are set pixel by pixel from a
 * colour ramp plus seeded noise, while lettering, captions and buttons are painted with QPainter.
 * Lettering on white also passes through MaskOf, so picture and mask come from the same pixels.
 * The functions share no changing state, and noise starts from fixed seeds, so the order of calls
 * changes no pixel. Text needs fonts, so a QGuiApplication must exist before AllPictures runs.
 */
#include "Artwork.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdint>

#include "LedGlyphs.h"
#include "Skin.h"

namespace zirp::art {
namespace {

// Small deterministic noise so every build draws the same pixels.
struct Noise {
    // Unsigned, so the multiplications wrap modulo 2^32 by definition; in a signed type the
    // overflow would be undefined.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    // Returns 0 to n - 1; n must be above 0. The shift drops the lowest 8 bits, which repeat in
    // short cycles in this kind of generator and would show up as a regular pattern.
    int Next(int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

QImage Blank(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Adding 0.5 before the cut to int rounds to the nearest value: red 162 to 244 at t = 0.25 gives
// 182.5 + 0.5, so 183. Keep t within 0 to 1, else a channel can leave 0..255.
QColor Mix(QColor a, QColor b, double t) {
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5), int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

// A textured 20 x 20 tile: body shades from lo to hi, light top/left edge,
// dark bottom/right edge (top-right pixel dark, bottom-left light).
QImage Tile(QColor lo, QColor hi, QColor light, QColor dark, uint32_t seed) {
    QImage img = Blank(20, 20, lo);
    Noise n(seed);
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 19; ++x) {
            // Brightness falls from top left to bottom right: without noise t is about 0.73 at (1,
            // 1) and 0.35 at (18, 18). The noise of -4..4 shifts it by up to 0.2 either way.
            const double t = std::clamp((0.35 + 0.4 * (1.0 - (x + y) / 36.0)) + (n.Next(9) - 4) / 20.0, 0.0, 1.0);
            img.setPixelColor(x, y, Mix(lo, hi, t));
        }
    for (int i = 0; i < 20; ++i) {
        img.setPixelColor(i, 0, light);
        img.setPixelColor(0, i, light);
        img.setPixelColor(i, 19, dark);
        img.setPixelColor(19, i, dark);
    }
    // At i = 19 the loop paints (19, 0) light over the dark set at i = 0, so this corner must be
    // set after the loop.
    img.setPixelColor(19, 0, dark);
    img.setPixelColor(0, 19, light);
    return img;
}

// Uses `shades` evenly spaced colours, lo and hi included. shades must be at least 2, because the
// step is divided by shades - 1.
QImage Texture(int w, int h, QColor lo, QColor hi, int shades, uint32_t seed) {
    QImage img = Blank(w, h, lo);
    Noise n(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Soft blotches: neighbouring pixels lean the same way.
            const int base = ((x / 3 + y / 2) * 7 + (x * y) / 11) % shades;
            // With 14 shades, pixel (6, 4) has base ((2 + 2) * 7 + 2) % 14 = 2, and noise makes it
            // 1 to 3. The clamp keeps the noise from stepping past either end of the ramp.
            const int s = std::clamp(base + n.Next(3) - 1, 0, shades - 1);
            img.setPixelColor(x, y, Mix(lo, hi, double(s) / (shades - 1)));
        }
    return img;
}

// The size is in pixels, not points, so the lettering keeps its size whatever dpi the platform
// reports.
QFont Font(const QString& family, int pixelSize, bool bold, bool wide = false) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    if (wide) f.setStretch(QFont::Expanded);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Lettering with an outline on white, centred.
QImage Lettering(int w, int h, const QString& text, const QFont& font, QColor fillTop, QColor fillBottom,
                 QColor outline, qreal outlineWidth) {
    QImage img = Blank(w, h, Qt::white);
    QPainter p(&img);
    // Blended edge pixels would be almost white yet not white, so MaskOf would count them as
    // picture and leave a pale fringe around the letters.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    QFontMetrics fm(font);
    const int tw = fm.horizontalAdvance(text);
    // addText takes the left end of the baseline, not a corner. With h = 48, ascent 36 and descent
    // 8 the baseline is at 38, so the text spans 2 to 46 with equal margins.
    path.addText((w - tw) / 2.0, (h + fm.ascent() - fm.descent()) / 2.0, font, text);
    // The gradient runs over the picture's height, not the letters', so the letters show only the
    // part of it they cover.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, fillTop);
    g.setColorAt(1, fillBottom);
    p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(path);
    return img;
}

// Caption picture: green capitals on black.
QImage Caption(int w, int h, const QString& text, int pixelSize) {
    QImage img = Blank(w, h, Qt::black);
    QPainter p(&img);
    p.setFont(Font("Liberation Sans", pixelSize, true, true));
    p.setPen(QColor(0, 255, 0));
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    return img;
}

// Grey bevelled button face with its word.
QImage Button(int w, int h, const QString& text) {
    QImage img = Blank(w, h, QColor(192, 192, 192));
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(214, 214, 214));
    g.setColorAt(1, QColor(160, 160, 160));
    p.fillRect(2, 2, w - 4, h - 4, g);
    // Two one-pixel rings form the bevel around the face. The light lines stop one pixel short,
    // leaving the top-right and bottom-left corners to the dark lines.
    p.setPen(Qt::white);
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(QColor(223, 223, 223));
    p.drawLine(1, 1, w - 3, 1);
    p.drawLine(1, 1, 1, h - 3);
    p.setPen(Qt::black);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(1, h - 2, w - 2, h - 2);
    p.drawLine(w - 2, 1, w - 2, h - 2);
    p.setFont(Font("Liberation Sans", 12, true));
    p.setPen(QColor(0, 0, 64));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    return img;
}

QImage BrickWall(int w, int h) {
    QImage img = Blank(w, h, QColor(200, 200, 200));
    Noise n(77);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = y / 12;
            // Bricks are 32 x 12 with their joint included, and every second course is shifted by
            // half a brick: vertical joints are at x = 31, 63 in the first course and at x = 15,
            // 47 in the second.
            const int off = (row % 2) ? 16 : 0;
            const bool joint = (y % 12 == 11) || ((x + off) % 32 == 31);
            const int v = joint ? 168 : 204 + n.Next(20);
            img.setPixelColor(x, y, QColor(v, v, v));
        }
    return img;
}

QImage InfoPicture() {
    QImage img = Texture(61, 166, QColor(70, 80, 110), QColor(120, 130, 160), 10, 91);
    QPainter p(&img);
    const QColor colours[] = {QColor(200, 0, 0), QColor(0, 180, 0), QColor(200, 200, 0), QColor(140, 0, 140),
                              QColor(0, 0, 220)};
    const int cells[][2] = {{1, 1}, {1, 2}, {2, 2}, {0, 4}, {1, 4}, {1, 5}, {0, 7}, {0, 8}, {1, 8}, {2, 8}, {1, 10},
                            {1, 11}, {1, 12}, {0, 12}};
    int i = 0;
    for (auto& c : cells) {
        // The colour changes after every third cell, so cells 0 to 2 are red and cells 12 and 13
        // blue. The modulo keeps the index inside the table if cells are added.
        const QColor col = colours[(i++ / 3) % 5];
        p.fillRect(2 + c[0] * 19, 4 + c[1] * 12, 18, 11, col);
        p.setPen(col.lighter(150));
        // Both ends of a line are drawn, so 2 to 19 covers exactly the cell's 18 pixels.
        p.drawLine(2 + c[0] * 19, 4 + c[1] * 12, 19 + c[0] * 19, 4 + c[1] * 12);
    }
    return img;
}

QImage HandPointer() {
    QImage img(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before painting; what the path
    // leaves uncovered stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    // Pointing finger with its tip at (12, 1), the hot spot.
    path.moveTo(10, 2);
    path.lineTo(10, 1);
    path.lineTo(14, 1);
    path.lineTo(14, 12);
    path.lineTo(22, 12);
    path.lineTo(25, 15);
    path.lineTo(25, 24);
    path.lineTo(22, 29);
    path.lineTo(11, 29);
    path.lineTo(5, 19);
    path.lineTo(7, 16);
    path.lineTo(10, 18);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // The lines separating the folded fingers come after the path, whose white fill would
    // otherwise cover them.
    p.drawLine(17, 13, 17, 19);
    p.drawLine(20, 13, 20, 19);
    return img;
}

}  // namespace

QImage ProgramIcon() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const struct { int x, y, k; } cells[] = {{1, 0, 2}, {0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {0, 2, 0}, {1, 2, 4}, {2, 2, 4}};
    // Tiles are halved to 10 x 10 and set on a 3 x 3 grid from (2, 2), so the last column ends at
    // pixel 31, the icon's edge. Grid places without a cell stay transparent.
    for (const auto& c : cells) p.drawImage(2 + c.x * 10, 2 + c.y * 10, MusterTile(c.k).scaled(10, 10));
    return img;
}

QImage MusterTile(int k) {
    struct T { QColor lo, hi, light, dark; };
    static const T tiles[7] = {
        {QColor(162, 0, 0), QColor(244, 0, 0), QColor(121, 121, 121), QColor(55, 55, 55)},
        {QColor(0, 135, 0), QColor(0, 210, 0), QColor(111, 111, 111), QColor(45, 45, 45)},
        {QColor(145, 145, 0), QColor(220, 220, 0), QColor(121, 121, 121), QColor(55, 55, 55)},
        {QColor(74, 0, 74), QColor(173, 0, 173), QColor(132, 132, 132), QColor(66, 66, 66)},
        {QColor(0, 0, 173), QColor(0, 0, 255), QColor(132, 132, 132), QColor(66, 66, 66)},
        {QColor(0, 49, 0), QColor(0, 132, 0), QColor(132, 132, 132), QColor(66, 66, 66)},
        {QColor(107, 107, 107), QColor(189, 189, 189), QColor(132, 132, 132), QColor(66, 66, 66)},
    };
    // A k outside 0..6 takes the colours of the nearest end instead of reading past the table. The
    // seed also depends on k, so each colour has its own grain.
    const T& t = tiles[std::clamp(k, 0, 6)];
    return Tile(t.lo, t.hi, t.light, t.dark, 11 + k);
}

QImage RahmenMusterTile() {
    return Tile(QColor(0, 0, 28), QColor(0, 0, 111), QColor(53, 53, 185), QColor(0, 0, 28), 5);
}

// 10 x 20 cells of 20 pixels, the size of one tile.
QImage EmptyField() { return Texture(200, 400, QColor(0, 0, 24), QColor(10, 18, 70), 8, 3); }

// Diagonal stripes two pixels wide: x + y = 0, 1 is white, 2, 3 black, 4, 5 white. The period of 4
// divides 20, so copies laid side by side join without a seam.
QImage RowHatch() {
    QImage img = Blank(20, 20, Qt::black);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (((x + y) / 2) % 2 == 0) img.setPixelColor(x, y, Qt::white);
    return img;
}

QImage DigitStrip() {
    QImage img = Blank(154, 20, Qt::black);
    // setPixel takes a whole 32-bit value, and Format_RGB32 expects 0xFF in its top byte, hence
    // the OR.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 154; ++x) img.setPixel(x, y, 0xFF000000u | StripPixel(x, y));
    return img;
}

QImage FrameHorizontal() {
    QImage img = Blank(30, 5, Qt::black);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 30; ++x) img.setPixel(x, y, 0xFF000000u | BevelColour(y));
    return img;
}

QImage FrameVertical() {
    QImage img = Blank(5, 27, Qt::black);
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, 0xFF000000u | BevelColour(x));
    return img;
}

QImage FrameCorner() {
    QImage img = Blank(5, 5, Qt::black);
    // The smaller distance to the two outer edges picks the shade: (3, 1) and (1, 3) both take
    // shade 1. Rows thus run on into the top edge and columns into the left edge, meeting on the
    // diagonal.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, 0xFF000000u | BevelColour(std::min(x, y)));
    return img;
}

QImage MaskOf(const QImage& picture) {
    QImage mask = Blank(picture.width(), picture.height(), Qt::white);
    // Only exact white counts as background; the top byte is ignored. A pixel of 0xFEFFFF is
    // already picture, so a pure white part inside a letter would become a hole.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) mask.setPixel(x, y, 0xFF000000u);
    return mask;
}

std::vector<NamedImage> AllPictures() {
    std::vector<NamedImage> out;
    for (int k = 0; k < 7; ++k) out.push_back({QString("Muster%1.bmp").arg(k), MusterTile(k)});
    out.push_back({"RahmenMuster.bmp", RahmenMusterTile()});
    out.push_back({"TBoxSich.bmp", EmptyField()});
    out.push_back({"Reihe.bmp", RowHatch()});
    out.push_back({"Digital.bmp", DigitStrip()});
    out.push_back({"picRandHorizontal.bmp", FrameHorizontal()});
    out.push_back({"picRandVertikal.bmp", FrameVertical()});
    out.push_back({"picEcke.bmp", FrameCorner()});

    // Pushes a picture and its mask together, derived from one image, so their sizes and outlines
    // cannot drift apart.
    auto masked = [&](const QString& name, const QString& maskName, const QImage& pic) {
        out.push_back({name, pic});
        out.push_back({maskName, MaskOf(pic)});
    };
    masked("PausePic.bmp", "PausePicBl.bmp",
           Lettering(190, 48, "PAUSE", Font("Liberation Sans", 40, true, true), QColor(40, 90, 255),
                     QColor(0, 20, 150), QColor(170, 200, 255), 3));
    masked("GameOverPic1.bmp", "GameOverBl1.bmp",
           Lettering(146, 39, "GAME", Font("Liberation Sans", 34, true, true), QColor(255, 80, 40),
                     QColor(150, 0, 0), QColor(255, 220, 120), 3));
    masked("GameOverPic2.bmp", "GameOverBl2.bmp",
           Lettering(142, 39, "OVER", Font("Liberation Sans", 34, true, true), QColor(255, 80, 40),
                     QColor(150, 0, 0), QColor(255, 220, 120), 3));
    // The fill starts at 250, just below pure white, so MaskOf still counts the letters as
    // picture.
    masked("Logo.bmp", "LogoBlack.bmp",
           Lettering(244, 58, "ZIRPOLAN", Font("Liberation Sans", 40, true, true), QColor(250, 250, 250),
                     QColor(150, 156, 170), QColor(6, 12, 70), 2.5));
    masked("HSTitel.bmp", "HSTitelBl.bmp",
           Lettering(419, 33, "Highscore:", Font("Liberation Sans", 28, true, true), QColor(60, 255, 60),
                     QColor(0, 150, 0), QColor(0, 60, 0), 2));
    masked("AnleitTitel.bmp", "AnleitTitelBl.bmp",
           Lettering(307, 25, "Anleitung:", Font("Liberation Sans", 22, true, true), QColor(60, 255, 60),
                     QColor(0, 150, 0), QColor(0, 60, 0), 2));

    // 14 shades between (16, 33, 74) and (38, 66, 159).
    out.push_back({"picHG.bmp", Texture(125, 125, QColor(16, 33, 74), QColor(38, 66, 159), 14, 1)});
    out.push_back({"HSpicHG.bmp", Texture(144, 144, QColor(14, 30, 66), QColor(36, 60, 150), 14, 2)});
    // 24 shades over nearly the same colour range give finer steps than the 14 of the other
    // backgrounds.
    out.push_back({"ANpicHG.bmp", Texture(189, 194, QColor(14, 30, 66), QColor(40, 70, 160), 24, 4)});
    out.push_back({"EGpicHG.bmp", Texture(160, 114, QColor(12, 24, 60), QColor(34, 58, 140), 14, 6)});

    out.push_back({"btnNeuesSpiel.bmp", Button(80, 28, "Neues Spiel")});
    out.push_back({"btnHighscore.bmp", Button(80, 28, "Highscore")});
    out.push_back({"btnCopyright.bmp", Button(80, 28, "Copyright")});
    out.push_back({"btnAnleitung.bmp", Button(80, 28, "Anleitung")});
    out.push_back({"btnBeenden.bmp", Button(80, 28, "Beenden")});
    out.push_back({"btnZurueck.bmp", Button(140, 28, QString::fromUtf8("Zurück"))});
    out.push_back({"btnOK.bmp", Button(100, 28, "OK")});

    out.push_back({"VorschauTitel.bmp", Caption(163, 17, QString::fromUtf8("NÄCHSTER:"), 15)});
    out.push_back({"PunkteTitel.bmp", Caption(123, 14, "PUNKTE :", 13)});
    out.push_back({"LevelTitel.bmp", Caption(100, 14, "LEVEL :", 13)});
    out.push_back({"ReihenTitel.bmp", Caption(118, 14, "REIHEN :", 13)});

    out.push_back({"HGPic.bmp", BrickWall(219, 163)});
    out.push_back({"InfoPic.bmp", InfoPicture()});
    // These two images carry transparency, which PNG keeps; the generator picks the format by the
    // name's extension.
    out.push_back({"Hand.png", HandPointer()});
    out.push_back({"Zirpolan.png", ProgramIcon()});
    return out;
}

}  // namespace zirp::art
