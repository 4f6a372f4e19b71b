#pragma once
// The game's pictures, drawn in code: cell, aim and preview strips in a plain
// and a marbled set, and the right panel's background. Pixels the masked
// drawing leaves out hold kKeyColor.
#include <cstdint>
#include <string>
#include <vector>

namespace zapf::art {

struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Rgb;  // 0x00RRGGBB, row 0 at the top
    uint32_t At(int x, int y) const { return Rgb[static_cast<size_t>(y * Width + x)]; }
    void Set(int x, int y, uint32_t c) { Rgb[static_cast<size_t>(y * Width + x)] = c; }
};

inline constexpr uint32_t kKeyColor = 0xFF00FF;
inline constexpr int kCell = 40;
inline constexpr int kPreviewCell = 20;
inline constexpr int kPanelWidth = 113;
inline constexpr int kPanelHeight = 320;

// Base colour of colour 1..4; 0 is the empty cell's grey.
uint32_t BaseColor(int color);

// 5 pictures of 40 x 40 side by side: empty cell, colours 1..4.
TPixels MakeCells(bool marbled);
// 4 pictures of 40 x 40: the aim frame of colours 1..4, open in the middle.
TPixels MakeAim(bool marbled);
// 4 pictures of 20 x 20: colours 1..4.
TPixels MakePreview(bool marbled);
TPixels MakePanel();

// A 24-bit bottom-up BMP file.
std::string EncodeBmp24(const TPixels& p);

}  // namespace zapf::art
