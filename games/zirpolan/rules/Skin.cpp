/*
 * Builds the ordered list of blits for a panel without drawing anything itself. The order is the
 * layering: tiles first, then the edge strips, the corners over the strip ends, and the heading
 * last. Small helpers round the heading position, centre a panel and give the bevel colours.
 */
#include "Skin.h"

#include <cmath>

#include "Pictures.h"

namespace zirp {

// Works from the floor, so negative values follow the same rule: 2.5 gives 2, 3.5 gives 4, and
// -2.5 has floor -3, which is odd, so it gives -2.
int RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return int(f) + 1;
    if (diff < 0.5) return int(f);
    return (int(f) % 2 == 0) ? int(f) : int(f) + 1;
}

int CentreOffset(int screen, int panel) { return (screen - panel) / 2; }

uint32_t BevelColour(int k) {
    static const uint32_t colours[5] = {0x0E1734, 0x14224E, 0x17275B, 0x1B2D69, 0x1B2D69};
    return colours[k < 0 ? 0 : (k > 4 ? 4 : k)];
}

std::vector<SkinBlit> SkinBlits(const SkinInput& in) {
    std::vector<SkinBlit> out;
    const int W = in.panel.w, H = in.panel.h;
    // A zero size would keep the loops from advancing, so an empty tile adds no blits; the strips
    // below are guarded the same way.
    if (in.tile.w > 0 && in.tile.h > 0)
        for (int x = 0; x <= W; x += in.tile.w)
            for (int y = 0; y <= H; y += in.tile.h)
                out.push_back({SkinSource::Tile, x, y, in.tile.w, in.tile.h, false, SRCCOPY});
    const Size2 hz = in.horizontal, vt = in.vertical, cn = in.corner;
    if (hz.w > 0)
        for (int x = 0; x <= W; x += hz.w) {
            out.push_back({SkinSource::Horizontal, x, 0, hz.w, hz.h, false, SRCCOPY});
            // The negative height mirrors the top strip, so one piece serves both edges.
            out.push_back({SkinSource::Horizontal, x, H, hz.w, -hz.h, true, SRCCOPY});
        }
    if (vt.h > 0)
        for (int y = 0; y <= H; y += vt.h) {
            out.push_back({SkinSource::Vertical, 0, y, vt.w, vt.h, false, SRCCOPY});
            out.push_back({SkinSource::Vertical, W, y, -vt.w, vt.h, true, SRCCOPY});
        }
    out.push_back({SkinSource::Corner, 0, 0, cn.w, cn.h, false, SRCCOPY});
    out.push_back({SkinSource::Corner, 0, H, cn.w, -cn.h, true, SRCCOPY});
    out.push_back({SkinSource::Corner, W, 0, -cn.w, cn.h, true, SRCCOPY});
    out.push_back({SkinSource::Corner, W, H, -cn.w, -cn.h, true, SRCCOPY});
    if (in.heading.w > 0) {
        const int L = RoundHalfEven(in.headingLeft);
        // The mask must come first: MERGEPAINT turns the destination white where the mask is
        // black, and SRCAND then leaves the heading's own colours there. In the other order the
        // lettering would end up white.
        out.push_back({SkinSource::HeadingMask, L, in.headingTop, in.heading.w, in.heading.h, false, MERGEPAINT});
        out.push_back({SkinSource::Heading, L, in.headingTop, in.heading.w, in.heading.h, false, SRCAND});
    }
    return out;
}

}  // namespace zirp
