/*
 * Draws text, picture texts, frames and a mesh onto 8-bit surfaces from sheets in the image
 * library. Text goes through L1 when the source is UTF-8, then DrawText places each character and
 * GlyphOf finds its cell in the font sheet. The functions keep no state, and the caller supplies
 * both the library and the target surface.
 */
#include "Draw.h"

namespace vialoid {

std::string L1(std::string_view u) {
    std::string out;
    for (size_t i = 0; i < u.size(); ++i) {
        const unsigned char c = u[i];
        if (c < 0x80) out.push_back(char(c));
        else if ((c & 0xE0) == 0xC0 && i + 1 < u.size()) {
            // Joins the low five bits of the lead byte with six of the next: C3 A4 gives 0xC0 |
            // 0x24 = 0xE4. Longer or broken sequences become one question mark below.
            out.push_back(char(((c & 0x1F) << 6) | (static_cast<unsigned char>(u[i + 1]) & 0x3F)));
            ++i;
        } else {
            out.push_back('?');
            while (i + 1 < u.size() && (static_cast<unsigned char>(u[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

char Lower1252(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return char(c + 32);
    // Capitals in this range lie 32 below their small letters. 0xD7 is the multiplication sign,
    // not a letter, and stays as it is.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char(c + 32);
    return ch;
}

// Cells are 12 wide, with digits first and letters from 120, so C gives x 144 in row 0. When the
// result is false, x and row are left unset.
bool GlyphOf(char ch, int& x, int& row) {
    const unsigned char c = static_cast<unsigned char>(Lower1252(ch));
    if (c >= '0' && c <= '9') { x = 12 * (c - '0'); row = 0; return true; }
    if (c >= 'a' && c <= 'z') { x = 120 + 12 * (c - 'a'); row = 0; return true; }
    static constexpr unsigned char kRow1[] = {0xE5, 0xE4, 0xF6, 0xFC, 0xE0, 0xE2, 0xE9, 0xE8, 0xEA, 0xEF,
                                              '.',  ',',  ':',  '-',  '@',  '<',  '>',  '|',  '!',  '^',
                                              '/',  '~',  '\'', '(',  ')'};
    for (size_t i = 0; i < sizeof kRow1; ++i)
        if (kRow1[i] == c) { x = int(12 * i); row = 1; return true; }
    return false;
}

namespace {
void Glyph(const plat::TDGCImageLib& lib, plat::Surface8& s, int x, int y, bool transparent, char c) {
    int gx, row;
    if (!GlyphOf(c, gx, row)) return;
    s.DrawPart(x, y, transparent, plat::Rect8{gx, 14 * row, gx + 12, 14 * row + 14}, lib.Image(kFontImage));
}
}  // namespace

void DrawText(const plat::TDGCImageLib& lib, int x, int y, plat::Surface8& s, bool centred, bool transparent,
              std::string_view text) {
    const int n = int(text.size());
    // Here x is the right edge and k counts characters from the end. Opaque digits step by 10 and
    // the rest by 9, so an opaque 25 at x 109 puts its digits at 89 and 99.
    if (!centred) {
        for (int i = 0; i < n; ++i) {
            const int k = n - i;
            const char c = text[size_t(i)];
            if (c == ' ') {
                if (!transparent) s.FillRect(plat::Rect8{x - 9 * k, y, x - 9 * k + 9, y + 15}, 1);
            } else if (!transparent && c >= '0' && c <= '9') {
                Glyph(lib, s, x - 10 * k, y, false, c);
            } else {
                Glyph(lib, s, x - 9 * k, y, transparent, c);
            }
        }
        return;
    }
    // Centred text ignores x. It is laid out on a strip with a 3-pixel left margin, then the whole
    // strip is placed in the middle of the surface.
    const int tw = 9 * n + 6;
    plat::Surface8 tmp(tw, 15);
    tmp.Fill(transparent ? 0 : 1);
    for (int i = 0; i < n; ++i) {
        const int k = n - i;
        const int gx = tw - 9 * k - 3;
        const char c = text[size_t(i)];
        if (c == ' ') {
            if (!transparent) tmp.FillRect(plat::Rect8{gx, 0, gx + 9, 14}, 1);
        } else {
            Glyph(lib, tmp, gx, 0, transparent, c);
        }
    }
    s.Draw(s.Width() / 2 - tw / 2, y, transparent, tmp);
}

void DrawPictureText(const plat::TDGCImageLib& lib, int x, int y, plat::Surface8& s, bool centred,
                     bool transparent, int picture) {
    const plat::Surface8& img = lib.Image(picture);
    if (centred) x = s.Width() / 2 - img.Width() / 2;
    // These shifts apply after centring, so they move the three pictures left in either mode.
    if (picture == 237) x -= 50;
    if (picture == 238) x -= 100;
    if (picture == 239) x -= 110;
    s.Draw(x, y, transparent, img);
}

void DrawFrame(const plat::TDGCImageLib& lib, int x1, int y1, plat::Surface8& s, int st, int y2, int x2) {
    // An unknown style falls back to 1. The style picks a 9-pixel column of corner tiles, so style
    // 3 starts at x 18 in the sheet.
    if (st < 1 || st > 4) st = 1;
    const plat::Surface8& sheet = lib.Image(kFrameImage);
    const int cx = 9 * (st - 1);
    s.DrawPart(x1, y1, false, plat::Rect8{cx, 0, cx + 9, 9}, sheet);
    s.DrawPart(x2, y1, false, plat::Rect8{cx, 9, cx + 9, 18}, sheet);
    s.DrawPart(x2, y2, false, plat::Rect8{cx, 18, cx + 9, 27}, sheet);
    s.DrawPart(x1, y2, false, plat::Rect8{cx, 27, cx + 9, 36}, sheet);
    // The edges repeat a slice one pixel thick, so a frame can have any size. The top and bottom
    // share one slice, as do the left and right.
    for (int x = x1 + 9; x < x2; ++x) {
        s.DrawPart(x, y1, false, plat::Rect8{35 + st, 0, 36 + st, 9}, sheet);
        s.DrawPart(x, y2, false, plat::Rect8{35 + st, 0, 36 + st, 9}, sheet);
    }
    for (int y = y1 + 9; y < y2; ++y) {
        s.DrawPart(x1, y, false, plat::Rect8{40, st - 1, 49, st}, sheet);
        s.DrawPart(x2, y, false, plat::Rect8{40, st - 1, 49, st}, sheet);
    }
}

void DrawMesh(plat::Surface8& s, int height, int width) {
    // Lines lie 3 pixels apart and stop short of the far edge: a height of 9 gives lines at 0 and
    // 3.
    for (int y = 0; y < height - 3; y += 3) s.FillRect(plat::Rect8{0, y, width, y + 1}, 1);
    for (int x = 0; x < width - 3; x += 3) s.FillRect(plat::Rect8{x, 0, x + 1, height}, 1);
}

std::string TwoDigits(int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace vialoid
