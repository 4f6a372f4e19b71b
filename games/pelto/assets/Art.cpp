/*
 * Draws the game's pictures pixel by pixel or from smaller pictures, so no image files are read.
 * Skin() picks one of four cell painters by set and colour, and SkinBitmap() reaches it from a
 * resource name. The painters take their colours from two hue tables indexed by the same colour
 * number, one shaded smoothly and one with fixed bevel colours. The mode buttons and the icon are
 * put together from scaled skins of set 1, so a change to that painter shows in them too. No
 * function keeps state between calls.
 */
#include "Art.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pelto::art {

namespace {

struct Rgb {
    int r, g, b;
};
// Colour index 1..7: purple, cyan, blue, green, yellow, red, magenta.
constexpr Rgb kHue[8] = {{0, 0, 0},     {140, 40, 200}, {0, 200, 220}, {30, 60, 230},
                         {20, 190, 40}, {240, 220, 0},  {225, 20, 20}, {235, 40, 200}};
// The same hues from the 16-colour palette, with their bevel colours.
constexpr Rgb kHue16[8] = {{0, 0, 0},   {128, 0, 128}, {0, 255, 255}, {0, 0, 255},
                           {0, 255, 0}, {255, 255, 0}, {255, 0, 0},   {255, 0, 255}};
// Edge colours for kHue16, under the same index. Purple is itself a half-bright palette colour, so
// its dark edge is black.
constexpr Rgb kDark16[8] = {{0, 0, 0},   {0, 0, 0},     {0, 128, 128}, {0, 0, 128},
                            {0, 128, 0}, {128, 128, 0}, {128, 0, 0},   {128, 0, 128}};
constexpr Rgb kLight16[8] = {{0, 0, 0},       {255, 0, 255},   {255, 255, 255}, {0, 255, 255},
                             {255, 255, 255}, {255, 255, 255}, {255, 255, 0},   {255, 255, 255}};

// Rounds to the nearest integer and limits the result to a byte, as qRgb would otherwise keep just
// the low eight bits.
int Clamp8(double v) { return std::clamp(int(std::lround(v)), 0, 255); }
QRgb Shade(const Rgb& c, double f) {
    // f < 1 darkens, f > 1 lightens towards white.
    if (f <= 1) return qRgb(Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f));
    // The share of the way to white: f = 1.55 gives t = 0.55, so a channel of 40 becomes 40 + 215
    // * 0.55, rounded to 158. At f = 2 every channel is 255.
    double t = f - 1;
    return qRgb(Clamp8(c.r + (255 - c.r) * t), Clamp8(c.g + (255 - c.g) * t), Clamp8(c.b + (255 - c.b) * t));
}

QImage Blank() {
    QImage img(kCellW, kCellH, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Paints a smoothly lit cell with a one-pixel border. The colour indexes kHue unchecked; Skin()
// has already limited it to 1..7.
QImage Solid256(int colour) {
    QImage img = Blank();
    const Rgb c = kHue[colour];
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            // A soft light from the top left, darker towards the bottom right edge.
            double dx = (x + 0.5) / kCellW, dy = (y + 0.5) / kCellH;
            // Inside the border the factor falls from about 1.32 at the top left to about 0.83 at
            // the bottom right, so it crosses from lightening to darkening.
            double f = 1.35 - 0.55 * (dx * 0.45 + dy * 0.55);
            if (x == 0 || y == 0) f = 1.55;
            // Tested after the light edges, so the top right and bottom left corner pixels, which
            // belong to both, come out dark.
            if (x == kCellW - 1 || y == kCellH - 1) f = 0.45;
            img.setPixel(x, y, Shade(c, f));
        }
    return img;
}

// Paints a flat cell with a bevel two pixels wide, using palette colours alone.
QImage Solid16(int colour) {
    QImage img = Blank();
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            Rgb c = kHue16[colour];
            bool light = x < 2 || y < 2;
            bool dark = x >= kCellW - 2 || y >= kCellH - 2;
            // Where the light and dark edges overlap, the sum x + y decides against 21. At the
            // bottom left (0,20) stays light, while (1,20) and (0,21) are dark; at the top right
            // the sums start at 24, so all four pixels are dark.
            if (dark && !(light && x + y < kCellH - 1)) c = kDark16[colour];
            else if (light) c = kLight16[colour];
            img.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    return img;
}

// Paints four triangular faces that meet in the middle, each with its own brightness.
QImage Pyramid(int colour) {
    QImage img = Blank();
    const Rgb c = kHue[colour];
    const double cx = (kCellW - 1) / 2.0, cy = (kCellH - 1) / 2.0;
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            // Dividing by the half width and half height maps both axes to -1..1, so the faces
            // meet along the cell's diagonals although it is wider than high.
            double dx = (x - cx) / cx, dy = (y - cy) / cy;
            double f;
            if (std::abs(dy) >= std::abs(dx)) f = dy < 0 ? 1.45 : 0.5;  // top and bottom faces
            else f = dx < 0 ? 1.2 : 0.72;                              // left and right faces
            // The distance from the centre, 1 at the border. It scales the face's brightness from
            // about 0.9 in the middle to the full value at the edge.
            double edge = std::max(std::abs(dx), std::abs(dy));
            f *= 0.9 + 0.1 * edge;
            img.setPixel(x, y, Shade(c, f));
        }
    return img;
}

// 5 x 7 digits 1..7, one row per byte, bit 4 on the left.
constexpr uint8_t kDigits[8][7] = {{0},
                                   {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
                                   {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
                                   {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
                                   {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
                                   {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
                                   {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
                                   {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}};

// Paints a grey raised button and lays the digit of the colour number over it.
QImage Number(int colour) {
    QImage img = Blank();
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            QRgb p = qRgb(192, 192, 192);
            if (x == 0 || y == 0) p = qRgb(255, 255, 255);
            if (x == kCellW - 1 || y == kCellH - 1) p = qRgb(128, 128, 128);
            img.setPixel(x, y, p);
        }
    const Rgb c = kHue16[colour];
    // Each font dot becomes 2 x 2 pixels, so the digit measures 10 x 14 and starts at (8, 5). In
    // the loop below the low bit of k picks the column within a dot and the high bit the row.
    const int ox = (kCellW - 10) / 2, oy = (kCellH - 14) / 2 + 1;
    for (int r = 0; r < 7; ++r)
        for (int b = 0; b < 5; ++b)
            if (kDigits[colour][r] & (0x10 >> b))
                for (int k = 0; k < 4; ++k) img.setPixel(ox + b * 2 + (k & 1), oy + r * 2 + (k >> 1), qRgb(c.r, c.g, c.b));
    return img;
}

}  // namespace

const char* SkinPrefix(int set) {
    switch (set) {
    case 1: return "SOLID256";
    case 2: return "SOLID";
    case 3: return "PYRAMID";
    case 4: return "NUMBER";
    default: return "";
    }
}

QImage Skin(int set, int colour) {
    // This test guards the eight-entry tables, whose entry 0 is just a filler.
    if (colour < 1 || colour > 7) return {};
    switch (set) {
    case 1: return Solid256(colour);
    case 2: return Solid16(colour);
    case 3: return Pyramid(colour);
    case 4: return Number(colour);
    default: return {};
    }
}

QImage SkinBitmap(const std::string& name) {
    for (int set = 4; set >= 1; --set) {  // "SOLID256" before "SOLID"
        std::string p = SkinPrefix(set);
        // The name must be the prefix and one more character, so "SOLID2561" with nine characters
        // cannot pass for "SOLID", which needs six.
        if (set == 2 && name.size() != p.size() + 1) continue;
        if (name.size() == p.size() + 1 && name.compare(0, p.size(), p) == 0) return Skin(set, name.back() - '0');
    }
    // Reached when no prefix fits. A fitting prefix with a wrong last character, as in "NUMBER9",
    // gets its null image from Skin().
    return {};
}

QImage VanishFrame(int frame) {
    QImage img(kCellW, kCellH, QImage::Format_RGB32);
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            // The patterns work on dots of 2 x 2 pixels. Frames 1 to 4 leave about three quarters,
            // a half, a quarter and an eighth of the dots black; other numbers give a white
            // picture.
            const int bx = x / 2, by = y / 2;
            bool black = false;
            switch (frame) {
            case 1: black = by % 2 == 0 || bx % 2 == 1; break;
            case 2: black = (bx + by) % 2 == 0; break;
            case 3: black = bx % 2 == 0 && by % 2 == 0; break;
            case 4: black = by % 2 == 0 && bx % 4 == by % 4; break;
            default: break;
            }
            img.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return img;
}

QImage ModeButton(int mode) {
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(qRgb(192, 192, 192));
    QPainter p(&img);
    // Scales a 26 x 22 skin down to 7 x 6, so cells 7 apart across or 6 apart down touch without a
    // gap.
    auto cell = [&](int x, int y, int colour) { p.drawImage(QRect(x, y, 7, 6), Skin(1, colour)); };
    if (mode == 1) {
        for (int i = 0; i < 3; ++i) cell(2 + i * 7, 9, 2 + i);
    } else if (mode == 2) {
        for (int i = 0; i < 3; ++i) cell(8, 3 + i * 6, 2 + i);
    } else {
        for (int i = 0; i < 3; ++i) cell(2 + i * 7, 15, 4 + i);
        cell(2, 3, 2);
        cell(2, 9, 3);
        p.setPen(QPen(QColor(0, 0, 0), 1));
        // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // quarter arc thus joins the right side to the top, and the two lines below form an
        // arrowhead at its right end (20, 8).
        p.drawArc(QRect(8, 2, 12, 12), 0, 90 * 16);
        p.drawLine(20, 8, 18, 6);
        p.drawLine(20, 8, 22, 6);
    }
    return img;
}

QImage Icon() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Rows of skin colours, with 0 for a place left transparent. Three columns of 10 after a
    // margin of 1 and four rows of 8 fit the 32 x 32 icon.
    const int colours[4][3] = {{0, 2, 0}, {0, 5, 0}, {1, 6, 3}, {6, 4, 4}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (colours[r][c]) p.drawImage(QRect(1 + c * 10, r * 8, 10, 8), Skin(1, colours[r][c]));
    return img;
}

QImage Texture(int which) {
    const int n = 64;
    QImage img(n, n, QImage::Format_RGB32);
    const double k = 2 * M_PI / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Whole periods of every wave along the tile keep the edges seamless.
            double v = std::sin(k * x * 2 + std::sin(k * y * 3) * 1.7) + 0.6 * std::sin(k * (x + y) * 3) +
                       0.4 * std::cos(k * (x * 5 - y * 2));
            // The three waves have amplitudes 1, 0.6 and 0.4, so v lies within -2..2 and t within
            // 0..1. Red, for example, then runs from 70 to 130 in texture 1 and from 8 to 34 in
            // the other.
            double t = (v + 2.0) / 4.0;
            if (which == 1)
                img.setPixel(x, y, qRgb(Clamp8(70 + 60 * t), Clamp8(80 + 60 * t), Clamp8(110 + 70 * t)));
            else
                img.setPixel(x, y, qRgb(Clamp8(8 + 26 * t), Clamp8(10 + 24 * t), Clamp8(30 + 40 * t)));
        }
    return img;
}

}  // namespace pelto::art
