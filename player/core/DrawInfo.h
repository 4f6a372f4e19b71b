#pragma once
// The drawing context handed to an object's Paint and to page backgrounds:
// where to draw and which page point the context's (0, 0) stands for.
#include <cstdint>

#include "gdi/WinTypes.h"

namespace plat {
class TDC;
}

// Bits of TObjectDrawInfo::Flags.
enum : uint32_t {
    kDrawOnlyUpdated = 0x1,  // paint only the objects that meet UpdateRect
    kDrawPaintFlags = 0x3,   // what a paint sets
};

struct TObjectDrawInfo {
    plat::TDC* Dc = nullptr;
    plat::TDC* FrameDc = nullptr;
    bool DrawDib = false;  // pictures go through the DrawDib path
    plat::TRect UpdateRect{};
    plat::TPoint Origin{};
    plat::TRect PageRect{};
    uint32_t Flags = 0;
};
