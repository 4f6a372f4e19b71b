#pragma once
// The game's pictures, made by code: the 28 cell skins, the four dissolve
// masks, the mode buttons, the icon and the two background textures.
#include <QImage>
#include <string>

namespace pelto::art {

inline constexpr int kCellW = 26;
inline constexpr int kCellH = 22;

// A skin picture by resource name ("SOLID2561" .. "NUMBER7"); null when unknown.
QImage SkinBitmap(const std::string& name);
// A skin picture by set (1 SOLID256, 2 SOLID, 3 PYRAMID, 4 NUMBER) and colour 1..7.
QImage Skin(int set, int colour);
// The resource name prefix of a set, "" for other numbers.
const char* SkinPrefix(int set);
// "SOLVE1".."SOLVE4": black where the cell still shows.
QImage VanishFrame(int frame);
// Mode buttons 1 horizontal, 2 vertical, 3 rotation (24 x 24).
QImage ModeButton(int mode);
QImage Icon();
// Tileable textures: 1 the window's, 2 the well's.
QImage Texture(int which);

}  // namespace pelto::art
