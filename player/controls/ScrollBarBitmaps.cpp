// The scroll-bar bitmaps, drawn here in the 16-colour palette the bar maps:
// light yellow is the key colour, light grey the face, white the highlight,
// grey the shadow and black the button text.
#include <QPainter>

#include <cmath>
#include <mutex>

#include "controls/BitmapScrollBar.h"

namespace {

const QRgb kKey = qRgb(255, 255, 0), kFace = qRgb(192, 192, 192), kHi = qRgb(255, 255, 255),
           kShadow = qRgb(128, 128, 128), kText = qRgb(0, 0, 0);

void Fill(QImage& img, int l, int t, int r, int b, QRgb c) {
    for (int y = std::max(t, 0); y < std::min(b, img.height()); ++y)
        for (int x = std::max(l, 0); x < std::min(r, img.width()); ++x) img.setPixel(x, y, c);
}

// A button face in cell (x0, w, h): raised or pressed.
void Button(QImage& img, int x0, int w, int h, bool pressed) {
    Fill(img, x0, 0, x0 + w, h, kFace);
    if (!pressed) {
        Fill(img, x0, 0, x0 + w - 1, 1, kHi);
        Fill(img, x0, 0, x0 + 1, h - 1, kHi);
        Fill(img, x0, h - 1, x0 + w, h, kText);
        Fill(img, x0 + w - 1, 0, x0 + w, h, kText);
        Fill(img, x0 + 1, h - 2, x0 + w - 1, h - 1, kShadow);
        Fill(img, x0 + w - 2, 1, x0 + w - 1, h - 1, kShadow);
    } else {
        Fill(img, x0, 0, x0 + w, 1, kShadow);
        Fill(img, x0, 0, x0 + 1, h, kShadow);
        Fill(img, x0, h - 1, x0 + w, h, kHi);
        Fill(img, x0 + w - 1, 0, x0 + w, h, kHi);
    }
}

// Grip lines across the middle of a thumb cell.
void Grip(QImage& img, int x0, int w, int h, bool alongX) {
    if (alongX) {
        for (int i = -1; i <= 1; ++i) Fill(img, x0 + w / 2 + 2 * i, 2, x0 + w / 2 + 2 * i + 1, h - 2, kShadow);
    } else {
        for (int i = -1; i <= 1; ++i) Fill(img, x0 + 2, h / 2 + 2 * i, x0 + w - 2, h / 2 + 2 * i + 1, kShadow);
    }
}

QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kKey);
    return img;
}

// Two cells side by side: normal, pressed.
QImage Thumb(int w, int h, bool grip) {
    QImage img = Blank(w, h);
    const int cw = w / 2;
    for (int c = 0; c < 2; ++c) {
        Button(img, c * cw, cw, h, c == 1);
        if (grip) Grip(img, c * cw, cw, h, cw < h);
    }
    return img;
}

// A round knob on the key colour.
QImage Knob(int size, bool pressed, bool diamond) {
    QImage img = Blank(size, size);
    const double c = (size - 1) / 2.0, r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - c, dy = y - c;
            const double d = diamond ? std::abs(dx) + std::abs(dy) : std::sqrt(dx * dx + dy * dy);
            if (d > r - 0.3) continue;
            QRgb col = kFace;
            if (d > r - 1.5) col = (dx + dy < 0) != pressed ? kHi : kText;
            else if (pressed) col = kShadow;
            img.setPixel(x, y, col);
        }
    return img;
}

// Triangle pointing in direction dir (0 up, 1 down, 2 left, 3 right) inside a box.
void Triangle(QImage& img, int x0, int y0, int size, int dir, QRgb c) {
    const int half = size / 2;
    for (int i = 0; i < half + 1; ++i) {
        // Row i of the triangle from its tip, 2i+1 wide.
        for (int j = -i; j <= i; ++j) {
            int x, y;
            switch (dir) {
                case 0: x = x0 + half + j, y = y0 + i; break;
                case 1: x = x0 + half + j, y = y0 + half - i; break;
                case 2: x = x0 + i, y = y0 + half + j; break;
                default: x = x0 + half - i, y = y0 + half + j; break;
            }
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) img.setPixel(x, y, c);
        }
    }
}

// Four 16 x 16 cells: first arrow, second arrow, both pressed.
QImage Arrows(bool vertical) {
    QImage img = Blank(64, 16);
    for (int c = 0; c < 4; ++c) {
        const bool pressed = c >= 2;
        Button(img, c * 16, 16, 16, pressed);
        const int dir = vertical ? (c % 2 == 0 ? 0 : 1) : (c % 2 == 0 ? 2 : 3);
        const int shift = pressed ? 1 : 0;
        const bool alongY = vertical;
        Triangle(img, c * 16 + (alongY ? 4 : 5) + shift, (alongY ? 5 : 4) + shift, 7, dir, kText);
    }
    return img;
}

// Four 5 x 5 cells of small diamonds for either orientation.
QImage SmallArrows() {
    QImage img = Blank(20, 5);
    for (int c = 0; c < 4; ++c) {
        const QRgb col = c >= 2 ? kShadow : kText;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                if (std::abs(x - 2) + std::abs(y - 2) <= 2) img.setPixel(c * 5 + x, y, col);
    }
    return img;
}

}  // namespace

void RegisterScrollBarBitmaps() {
    static std::once_flag once;
    std::call_once(once, [] {
        using plat::RegisterBitmapResource;
        RegisterBitmapResource(IDB_THUMB_7, [] { return Thumb(40, 9, false); });
        RegisterBitmapResource(IDB_THUMB_8, [] { return Thumb(18, 20, false); });
        RegisterBitmapResource(IDB_THUMB_1, [] { return Thumb(36, 10, true); });
        RegisterBitmapResource(IDB_THUMB_2, [] { return Thumb(18, 18, true); });
        RegisterBitmapResource(IDB_THUMB_3, [] { return Knob(14, false, false); });
        RegisterBitmapResource(IDB_THUMB_4, [] { return Knob(14, true, false); });
        RegisterBitmapResource(IDB_THUMB_6, [] { return Knob(16, false, true); });
        RegisterBitmapResource(IDB_THUMB_5, [] { return Knob(16, false, true); });
        RegisterBitmapResource(IDB_THUMB_9, [] { return Thumb(52, 10, true); });
        RegisterBitmapResource(IDB_THUMB_10, [] { return Thumb(20, 26, true); });
        RegisterBitmapResource(IDB_SCR_2, [] { return Arrows(true); });
        RegisterBitmapResource(IDB_SCR_1, [] { return Arrows(false); });
        RegisterBitmapResource(IDB_SCR_3, [] { return SmallArrows(); });
    });
}
