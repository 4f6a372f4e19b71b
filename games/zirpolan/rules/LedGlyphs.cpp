/*
 * Finds the colour of a strip pixel by turning x into a glyph and a place within it, then that
 * place into a dot on a grid of 3-pixel steps, whose state GlyphDotLit looks up. Glyph 10 is
 * outside the table, so its dots all read as unlit and the blank needs no pattern.
 */
#include "LedGlyphs.h"

namespace zirp {
namespace {
// Indexed by digit, row, column, so GlyphDotLit swaps its c and r when it reads.
constexpr const char* kDigits[10][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {".###.", "#...#", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "....#", "...#.", "..#..", "..#..", "..#.."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "#...#", ".###."},
};
}  // namespace

bool GlyphDotLit(int k, int c, int r) {
    if (k < 0 || k > 9 || c < 0 || c > 4 || r < 0 || r > 6) return false;
    return kDigits[k][r][c] == '#';
}

uint32_t StripPixel(int x, int y) {
    if (x < 0 || x >= kGlyphW * kGlyphCount || y < 0 || y >= kGlyphH) return 0;
    const int k = x / kGlyphW, gx = x % kGlyphW;
    const int c = gx / 3, r = y / 3, px = gx % 3, py = y % 3;
    // Each dot covers 2 x 2 pixels; the third pixel of every step is the black gap.
    if (px == 2 || py == 2 || c > 4 || r > 6) return 0;
    if (GlyphDotLit(k, c, r)) return kLedLit;
    // An unlit dot shows only its diagonal, pixels (0, 0) and (1, 1), in dark green.
    return (px == py) ? kLedDark : 0;
}

}  // namespace zirp
