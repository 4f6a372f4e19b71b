/*
 * Fills the 256-entry halftone table in a fixed order and wraps it in a palette object; the order
 * matters because the light fixed colours must land on the last eight indices.
 */
#include "dibproc/Quantize.h"

#include "dibproc/DibConvert.h"

namespace img {

std::vector<PALETTEENTRY> CreateScreenHalftonePalette() {
    std::vector<PALETTEENTRY> e;
    e.reserve(256);
    // Dark fixed colours first, light ones last, cube and greys between.
    for (int i = 0; i < 8; ++i) e.push_back({kFixed16Colors[size_t(i)][0], kFixed16Colors[size_t(i)][1], kFixed16Colors[size_t(i)][2], 0});
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) e.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
    // 24 greys between the cube's six grey levels.
    for (int i = 0; i < 30 && e.size() < 248; ++i) {
        // With 224 entries already present, the size limit stops the ramp after i = 23, so v runs
        // from 8 to 200.
        const int v = 8 + i * 8;
        if (v % 51 == 0) continue;
        e.push_back({uint8_t(v), uint8_t(v), uint8_t(v), 0});
    }
    while (e.size() < 248) e.push_back({0, 0, 0, 0});
    for (int i = 8; i < 16; ++i) e.push_back({kFixed16Colors[size_t(i)][0], kFixed16Colors[size_t(i)][1], kFixed16Colors[size_t(i)][2], 0});
    return e;
}

std::unique_ptr<TOrthoPal> CreateHalftonePal() { return std::make_unique<TOrthoPal>(CreateScreenHalftonePalette()); }

}  // namespace img
