#pragma once
// Packed DIBs on the drawing surfaces: transparent composition over a
// background taken from a window's back buffer, bitmap conversions, stretched
// drawing, and the wait cursor.
#include "gdi/Gdi.h"
#include "dibproc/DibUtil.h"

#include <memory>

namespace img {

using Bitmap = std::unique_ptr<QImage>;

// Composes the picture over a background into *composed (made, of area size,
// when empty): the background comes from dest at screenOrigin, or from
// *savedBackground (captured on the first call) when useSavedBackground is set.
// The picture is stretched into (drawOrigin, drawSize); with transparent set,
// pixels of the key colour keep the background, and the picture itself is
// changed: key-coloured pixels (24/16/32 bits) or table entries become black.
// Nothing is drawn onto dest.
void DrawDibTransparent(plat::TDC& dest, plat::TSize areaSize, plat::TSize drawSize, plat::TPoint screenOrigin,
                        plat::TPoint drawOrigin, plat::COLORREF key, bool useSavedBackground, bool transparent,
                        Bitmap* composed, Bitmap* savedBackground, plat::TDib* dib);

// A bitmap of the block's pixels; a null image for no block or a bad one.
// (Palettes only matter on palette displays; the back buffers are true colour.)
QImage DibBlockToBitmap(const GlobalBlock* block, const TPalette* palette);
// A block of the bitmap at bitCount (0 = the bitmap's own depth); 1, 4 and 8
// bits take the nearest colours of the palette (default: black and white, the
// 16 fixed colours, the halftone palette). Null for compression != 0 or failure.
HGlobal BitmapToDibBlock(const QImage& bitmap, const TPalette* palette, int bitCount, uint32_t compression);
// The whole picture stretched into the rectangle with plain source copy; false for no block.
bool StretchDrawDib(plat::TDC& dc, const GlobalBlock* block, const TPalette* palette, int x, int y, int width,
                    int height);

// Makes the DIB library's long-running functions show the wait cursor.
void InstallDibWaitCursor();

// Releases the mouse capture of the application, if any widget holds it.
void ReleaseMouseCapture();

// Shows the wait cursor while it lives; with the capture flag set, the
// destructor also releases the mouse capture.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    void SetCapture(bool on) { capture_ = on; }

private:
    bool shown_ = false;
    bool capture_ = false;
};

}  // namespace img
