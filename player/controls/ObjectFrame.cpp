/*
 * Works out the rectangle of a frame lying outside an object's rectangle and, unless only
 * measuring, paints it as a black outline or a Windows 3D edge; both uses take one path, so the
 * measured rectangle is the drawn one.
 */
#include "controls/ObjectFrame.h"

using namespace plat;

namespace {

struct EdgeStyle {
    uint32_t edge;
    uint32_t flags;
};

// Styles 2..10; style 0 draws nothing and style 1 is a plain black rectangle.
constexpr EdgeStyle kEdges[] = {
    {BDR_RAISEDOUTER, 0},       {BDR_SUNKENOUTER, 0}, {EDGE_BUMP, 0},
    {EDGE_ETCHED, 0},           {EDGE_RAISED, BF_SOFT}, {EDGE_SUNKEN, BF_SOFT},
    {EDGE_RAISED, 0},           {EDGE_SUNKEN, 0},       {EDGE_ETCHED, BF_MONO},
};

// Thickness of an edge, measured on a 4 x 4 rectangle as the inner rectangle it leaves.
TSize Thickness(const EdgeStyle& e) {
    // BF_ADJUST makes DrawEdge shrink r to the interior, so the result is both sides together: an
    // edge 2 pixels thick gives 4.
    QImage scratch(4, 4, QImage::Format_RGB32);
    TDC dc(scratch);
    TRect r{0, 0, 4, 4};
    DrawEdge(dc, r, e.edge, e.flags | BF_RECT | BF_ADJUST);
    return {4 - r.Width(), 4 - r.Height()};
}

}  // namespace

int NormalizeFrameStyle(int style) { return (style < 0 || style > 10) ? 9 : style; }

void DrawObjectFrame(TDC* dc, const TRect& rect, int style, TRect* out, bool measureOnly) {
    style = NormalizeFrameStyle(style);
    TRect frame = rect;
    if (style == 1) {
        frame = {rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
        if (dc && !measureOnly) dc->FrameRect(frame, RGB(0, 0, 0));
    } else if (style >= 2) {
        const EdgeStyle& e = kEdges[style - 2];
        const TSize t = Thickness(e);
        // Half the thickness goes to each side: with t.cx at 4, an object from 10 to 50 gets a
        // frame from 8 to 52.
        frame = {rect.left - t.cx / 2, rect.top - t.cy / 2, rect.right + t.cx / 2, rect.bottom + t.cy / 2};
        if (dc && !measureOnly) {
            TRect r = frame;
            DrawEdge(*dc, r, e.edge, e.flags | BF_RECT);
        }
    }
    if (out) *out = frame;
}

void GetObjectFrameRect(const TRect& rect, int style, TRect& out) { DrawObjectFrame(nullptr, rect, style, &out, true); }
