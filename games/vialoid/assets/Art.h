#pragma once
// The game's palette and its 339 pictures, drawn by our own code.
#include <vector>

#include "screen8/Surface8.h"

namespace vialoid::art {

constexpr int kImages = 339;
// Ramps of 32 shades (Cyan 30); index = base + shade (0 dark .. 31 bright).
enum Ramp : int { Grey = 2, Red = 34, Yellow = 66, Blue = 98, Green = 130, Purple = 162, Gold = 194, Cyan = 226 };

plat::Palette8 MakePalette();
// Every picture; text pictures need a QGuiApplication.
std::vector<plat::Surface8> MakeImages();

}  // namespace vialoid::art
