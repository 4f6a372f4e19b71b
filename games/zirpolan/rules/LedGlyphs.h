#pragma once
// The LED glyph strip `Digital`: eleven 14 x 20 glyphs of 5 x 7 dots
// (digits 0..9, then the blank with every dot dark).
#include <cstdint>

namespace zirp {

inline constexpr int kGlyphW = 14, kGlyphH = 20, kGlyphCount = 11;
inline constexpr uint32_t kLedLit = 0x00FF00, kLedDark = 0x008000;

// True when dot (column c, row r) of glyph k is lit.
bool GlyphDotLit(int k, int c, int r);
// Colour 0xRRGGBB of pixel (x, y) of the 154 x 20 strip.
uint32_t StripPixel(int x, int y);

}  // namespace zirp
