#pragma once
// `FormAnpassen`: the blits that paint a skinned panel (texture tiles, bevel
// frame from three mirrored pieces, masked heading), as a list the window runs.
#include <cstdint>
#include <vector>

namespace zirp {

enum class SkinSource { Tile, Horizontal, Vertical, Corner, HeadingMask, Heading };

struct SkinBlit {
    SkinSource src;
    int x, y;    // destination origin
    int w, h;    // destination extent; negative mirrors along that axis
    bool stretch;
    uint32_t rop;
};

struct Size2 {
    int w = 0, h = 0;
};

struct SkinInput {
    Size2 panel{640, 480};
    Size2 tile;
    Size2 horizontal{30, 5};
    Size2 vertical{5, 27};
    Size2 corner{5, 5};
    Size2 heading;
    double headingLeft = 0;  // pixels, rounded halves to even when used
    int headingTop = 0;
};

std::vector<SkinBlit> SkinBlits(const SkinInput& in);
// Whole pixels from a computed position, halves to the even neighbour.
int RoundHalfEven(double v);
// Panel origin on a screen: half the difference, toward zero.
int CentreOffset(int screen, int panel);

// The bevel colour of line k (0 = outer edge) of the frame pieces.
uint32_t BevelColour(int k);

}  // namespace zirp
