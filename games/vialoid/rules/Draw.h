#pragma once
// Drawing with the game's bitmap font, picture texts, tiled frames and the mesh.
#include <string>
#include <string_view>

#include "screen8/ImageLib.h"

namespace vialoid {

constexpr int kFontImage = 59, kFrameImage = 51;

// UTF-8 source text as 1252 bytes (the game's texts use Latin-1 letters only).
std::string L1(std::string_view utf8);
// 1252 lower case.
char Lower1252(char c);
// Glyph cell of a character after lower-casing: x and row in the font sheet; false when none.
bool GlyphOf(char c, int& x, int& row);

void DrawText(const plat::TDGCImageLib& lib, int x, int y, plat::Surface8& s, bool centred, bool transparent,
              std::string_view text);
void DrawPictureText(const plat::TDGCImageLib& lib, int x, int y, plat::Surface8& s, bool centred,
                     bool transparent, int picture);
void DrawFrame(const plat::TDGCImageLib& lib, int x1, int y1, plat::Surface8& s, int style, int y2, int x2);
void DrawMesh(plat::Surface8& s, int height, int width);
// Two digits with a leading "0" below 10.
std::string TwoDigits(int v);

}  // namespace vialoid
