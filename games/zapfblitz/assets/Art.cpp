/*
 * Paints the game's picture strips and the panel background into pixel arrays, then packs such an
 * array into the bytes of a BMP file. The strip makers take their marbled colours from Surface and
 * shade them for bevels and outlines. The veins come from Marble, which builds on ValueNoise and
 * Hash; these depend on coordinates and seed alone, so each run draws the same pictures.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zapf::art {
namespace {

constexpr uint32_t kColors[5] = {0xC0C0C0, 0xD83030, 0x2EB040, 0x3A64E0, 0xF0C820};

int R(uint32_t c) { return int((c >> 16) & 0xFF); }
int G(uint32_t c) { return int((c >> 8) & 0xFF); }
int B(uint32_t c) { return int(c & 0xFF); }
uint32_t Rgb(int r, int g, int b) {
    // Clamping comes before the shifts, since a channel above 255 or below 0 would spill into its
    // neighbours.
    auto cl = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (cl(r) << 16) | (cl(g) << 8) | cl(b);
}
// t < 0 darkens towards black, t > 0 lightens towards white.
uint32_t Shade(uint32_t c, double t) {
    // Each channel moves by the share t of its distance to white or black: 192 becomes 229 for t =
    // 0.6 and 124 for t = -0.35.
    if (t >= 0) {
        return Rgb(int(R(c) + (255 - R(c)) * t), int(G(c) + (255 - G(c)) * t), int(B(c) + (255 - B(c)) * t));
    }
    return Rgb(int(R(c) * (1 + t)), int(G(c) * (1 + t)), int(B(c) * (1 + t)));
}

TPixels Blank(int w, int h, uint32_t fill) {
    TPixels p;
    p.Width = w;
    p.Height = h;
    p.Rgb.assign(static_cast<size_t>(w * h), fill);
    return p;
}

// Scrambles a grid point into a repeatable value in 0..1. The arithmetic is unsigned so that
// overflow wraps in a defined way.
double Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double ValueNoise(double x, double y, int seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    // Smoothed weights have slope 0 at both ends, so the blend of the four corner values shows no
    // creases along grid lines.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    const double c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Marble veins: a sine band bent by layered noise, 0..1.
double Marble(double x, double y, int seed) {
    double n = 0, amp = 1, freq = 1.0 / 12;
    // Four layers, each half as strong and twice as fine as the one before: patches of 12, 6, 3
    // and 1.5 pixels.
    for (int o = 0; o < 4; ++o) {
        n += amp * ValueNoise(x * freq, y * freq, seed + o);
        amp *= 0.5;
        freq *= 2;
    }
    return 0.5 + 0.5 * std::sin((x + y) * 0.18 + n * 6.0);
}

uint32_t Surface(uint32_t base, bool marbled, int x, int y, int seed) {
    if (!marbled) return base;
    const double m = Marble(x, y, seed);
    // Only the crests above 0.85 turn into light veins, up to 0.55 at m = 1. The rest darkens, by
    // 0.35 at m = 0 and about 0.05 just below the crest.
    return Shade(base, m > 0.85 ? 0.55 * (m - 0.85) / 0.15 : -0.35 * (1 - m));
}

// A raised square of size s at (ox, oy): light top and left edges, dark bottom and right.
void Tile(TPixels& p, int ox, int oy, int s, uint32_t base, bool marbled, int bevel, int seed) {
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            uint32_t c = Surface(base, marbled, ox + x, oy + y, seed);
            const int fromRight = s - 1 - x, fromBottom = s - 1 - y;
            // The comparisons with fromBottom and fromRight mitre the corners along the diagonal.
            // With s = 40 and bevel = 4, pixel (2, 38) has fromBottom = 1, fails the left-edge
            // test and ends up in the dark bottom edge.
            if (x < bevel && x <= fromBottom) c = Shade(c, 0.45);
            else if (y < bevel && y <= fromRight) c = Shade(c, 0.6);
            else if (fromRight < bevel) c = Shade(c, -0.45);
            else if (fromBottom < bevel) c = Shade(c, -0.3);
            else if (!marbled) {
                // soft highlight towards the upper left
                const double d = std::hypot(x - s * 0.35, y - s * 0.35) / s;
                // The highlight is 0.3 at its centre and fades to nothing at half the tile's size,
                // 20 pixels for a tile of 40.
                c = Shade(c, std::max(0.0, 0.3 - d * 0.6));
            }
            p.Set(ox + x, oy + y, c);
        }
    }
}

// Light and dark are swapped against Tile, dark at the top left and light at the bottom right, so
// the cell looks sunken.
void EmptyCell(TPixels& p, int ox, bool marbled) {
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            uint32_t c = marbled ? Shade(Surface(0xB8B8B8, true, x + 3, y + 7, 99), 0.25) : kColors[0];
            if (x == 0 || y == 0) c = Shade(c, -0.35);
            else if (x == kCell - 1 || y == kCell - 1) c = Shade(c, 0.6);
            p.Set(ox + x, y, c);
        }
    }
}

void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

uint32_t BaseColor(int color) { return kColors[std::clamp(color, 0, 4)]; }

TPixels MakeCells(bool marbled) {
    TPixels p = Blank(kCell * 5, kCell, 0);
    EmptyCell(p, 0, marbled);
    // Colour c lands at picture c because the empty cell takes picture 0; the aim and preview
    // strips have no empty cell and start with colour 1.
    for (int c = 1; c <= 4; ++c) Tile(p, c * kCell, 0, kCell, kColors[c], marbled, 4, c * 17);
    return p;
}

TPixels MakeAim(bool marbled) {
    TPixels p = Blank(kCell * 4, kCell, kKeyColor);
    constexpr int ring = 7;
    for (int c = 1; c <= 4; ++c) {
        const int ox = (c - 1) * kCell;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const int edge = std::min({x, y, kCell - 1 - x, kCell - 1 - y});
                const bool dot = std::abs(x - kCell / 2) + std::abs(y - kCell / 2) < 6;
                // Skipped pixels keep kKeyColor from Blank. What remains is a frame 7 pixels wide
                // and a small diamond around (20, 20), which do not touch.
                if (edge >= ring && !dot) continue;
                uint32_t col = Surface(kColors[c], marbled, ox + x, y, c * 31);
                if (edge == 0 || edge == ring - 1) col = Shade(col, -0.55);
                else if (edge == 1) col = Shade(col, 0.5);
                if (dot) col = Shade(kColors[c], -0.2);
                p.Set(ox + x, y, col);
            }
        }
    }
    return p;
}

TPixels MakePreview(bool marbled) {
    TPixels p = Blank(kPreviewCell * 4, kPreviewCell, 0);
    for (int c = 1; c <= 4; ++c) Tile(p, (c - 1) * kPreviewCell, 0, kPreviewCell, kColors[c], marbled, 2, c * 53);
    return p;
}

TPixels MakePanel() {
    TPixels p = Blank(kPanelWidth, kPanelHeight, 0);
    for (int y = 0; y < kPanelHeight; ++y) {
        const double t = double(y) / (kPanelHeight - 1);
        for (int x = 0; x < kPanelWidth; ++x) {
            const double n = ValueNoise(x / 9.0, y / 9.0, 7) * 0.25;
            p.Set(x, y, Rgb(int(20 + 50 * t + 30 * n), int(24 + 10 * t + 20 * n), int(70 + 60 * (1 - t) + 40 * n)));
        }
    }
    // a zigzag bolt below the score
    const int bolt[][2] = {{70, 185}, {42, 240}, {62, 240}, {36, 310}, {84, 228}, {62, 228}, {88, 185}};
    constexpr int kPoints = sizeof(bolt) / sizeof(bolt[0]);
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            bool inside = false;
            for (int i = 0, j = kPoints - 1; i < kPoints; j = i++) {
                const int xi = bolt[i][0], yi = bolt[i][1], xj = bolt[j][0], yj = bolt[j][1];
                // Even-odd test: each bolt edge crossed to the right of the pixel flips inside.
                // The first condition also rules out level edges, so yj - yi is never 0 in the
                // division.
                if ((yi > y) != (yj > y) && x < double(xj - xi) * (y - yi) / double(yj - yi) + xi) inside = !inside;
            }
            // Green falls from 230 at the bolt's top to 168 at its tip, turning yellow into
            // orange.
            if (inside) p.Set(x, y, Rgb(255, 230 - (y - 185) / 2, 90));
        }
    }
    // a few stars
    for (int i = 0; i < 40; ++i) {
        const int x = int(Hash(i, 1, 5) * kPanelWidth), y = int(Hash(i, 2, 5) * kPanelHeight);
        if (y > 20 && y < 130 && x > 5 && x < 112) continue;  // behind the next box
        p.Set(x, y, Rgb(230, 230, 255));
    }
    return p;
}

std::string EncodeBmp24(const TPixels& p) {
    // BMP rows are padded to a multiple of 4 bytes: the panel's 113 pixels need 339 bytes and take
    // 340.
    const uint32_t rowBytes = uint32_t(((p.Width * 24 + 31) / 32) * 4);
    const uint32_t imageBytes = rowBytes * uint32_t(p.Height);
    std::string s;
    s += "BM";
    Put32(s, 14 + 40 + imageBytes);
    Put16(s, 0);
    Put16(s, 0);
    Put32(s, 14 + 40);
    Put32(s, 40);
    Put32(s, uint32_t(p.Width));
    Put32(s, uint32_t(p.Height));
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, imageBytes);
    Put32(s, 3780);
    Put32(s, 3780);
    Put32(s, 0);
    Put32(s, 0);
    // A positive height in the header means bottom-up, so the last row goes first, each pixel as
    // blue, green, red.
    for (int y = p.Height - 1; y >= 0; --y) {
        const size_t start = s.size();
        for (int x = 0; x < p.Width; ++x) {
            const uint32_t c = p.At(x, y);
            s += char(B(c));
            s += char(G(c));
            s += char(R(c));
        }
        s.append(rowBytes - (s.size() - start), '\0');
    }
    return s;
}

}  // namespace zapf::art
