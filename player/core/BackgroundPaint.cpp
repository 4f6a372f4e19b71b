// Painting of backgrounds into device contexts.
#include <QBrush>
#include <QImage>

#include <algorithm>

#include "core/Background.h"
#include "core/DrawInfo.h"
#include "gdi/Gdi.h"

namespace {
// Gives a null image for a number outside 0..11.
QImage PatternImage(int n) {
    uint8_t rows[8][8];
    QImage image(8, 8, QImage::Format_RGB32);
    if (!GetPatternBits(n, rows)) return QImage();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, plat::ToQColor(PatternPalette()[rows[y][x]]).rgb());
    return image;
}

// Fills r with the brush; a pattern's cell (0, 0) lies at device point anchor.
void FillWithBrush(plat::TDC& dc, const TBrushSpec& brush, const plat::TRect& r, plat::TPoint anchor) {
    if (r.IsEmpty()) return;
    if (!brush.IsPattern) {
        dc.FillRect(r, brush.Color);
        return;
    }
    QPainter& p = dc.Painter();
    p.save();
    // The origin fixes the pattern to the anchor, so parts painted at different times join without
    // a seam. The restore below takes it back for later users of the painter.
    p.setBrushOrigin(anchor.x, anchor.y);
    p.fillRect(plat::ToQRect(r), QBrush(PatternImage(brush.Pattern)));
    p.restore();
    dc.Touch(plat::ToQRect(r));
}

// Rounds down also below zero, where plain division rounds towards zero: -1 by 8 gives -1, not 0.
// b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Tiles of the picture on a grid through `grid`, covering `cover` (device points).
void Tile(plat::TDC& dc, const plat::TDib& dib, const plat::TRect& cover, plat::TPoint grid) {
    const int w = dib.Width(), h = dib.Height();
    // A zero width or height would divide by zero below and keep the loops from advancing.
    if (w <= 0 || h <= 0 || cover.IsEmpty()) return;
    const QRect oldClip = dc.ClipBox();
    const plat::TRect clip = cover.Intersect(plat::FromQRect(oldClip));
    if (clip.IsEmpty()) return;
    dc.SetClip(clip);
    // First column at or left of the clip: grid.x -30, width 20 and clip.left 0 give -30 + 1 * 20
    // = -10, so the tile from -10 to 10 covers the edge.
    const int x0 = grid.x + FloorDiv(clip.left - grid.x, w) * w;
    const int y0 = grid.y + FloorDiv(clip.top - grid.y, h) * h;
    for (int y = y0; y < clip.bottom; y += h)
        for (int x = x0; x < clip.right; x += w) plat::DrawDib(dc, dib, {0, 0, w, h}, {x, y, x + w, y + h});
    // The caller's clip must come back, or later painting would stay confined to this area.
    dc.SetClip(plat::FromQRect(oldClip));
}

bool HasPicture(const std::unique_ptr<plat::TDib>& p) { return p && p->Valid() && p->Width() > 0 && p->Height() > 0; }
}  // namespace

void TBackground::PaintGradient(plat::TDC& dc, const plat::TRect& rect) const {
    const int bands = GradientBands(rect.Height());
    for (int i = 0; i < bands; ++i) {
        // The last band is cut at the rectangle: height 20 gives 3 bands, the third from 16 to 24
        // trimmed to 16 to 20.
        const plat::TRect band = plat::TRect{rect.left, rect.top + 8 * i, rect.right, rect.top + 8 * i + 8}.Intersect(rect);
        if (!band.IsEmpty()) dc.FillRect(band, GradientColor(i, bands));
    }
}

// A kind whose brush or picture is missing ends in the window-colour branch, the only one that
// uses offset.
void TBackground::Paint(plat::TDC& dc, const plat::TRect& rect, plat::TPoint offset, bool /*drawDib*/) const {
    if (HasBrushKind() && Brush) {
        FillWithBrush(dc, *Brush, rect, {0, 0});
    } else if (HasGradientKind()) {
        PaintGradient(dc, rect);
    } else if (Kind == BackgroundKind::Stretched && HasPicture(Picture)) {
        plat::DrawDib(dc, *Picture, {0, 0, Picture->Width(), Picture->Height()}, rect);
    } else if (Kind == BackgroundKind::Tiled && HasPicture(Picture)) {
        Tile(dc, *Picture, rect, {rect.left, rect.top});
    } else {
        dc.FillRect(rect.Offset(offset.x, offset.y), plat::GetSysColor(plat::COLOR_WINDOW));
    }
}

void TBackground::PaintPage(const TObjectDrawInfo& info) const {
    if (!info.Dc) return;
    plat::TDC& dc = *info.Dc;
    const int ox = info.Origin.x, oy = info.Origin.y;
    const plat::TRect update = info.UpdateRect.Offset(-ox, -oy);
    if (HasBrushKind() && Brush) {
        FillWithBrush(dc, *Brush, update, {-ox, -oy});
    } else if (HasGradientKind()) {
        // Gradient and stretched picture are laid out over the whole page, not the update area;
        // otherwise a partial repaint would squeeze the full range into that area.
        PaintGradient(dc, info.PageRect.Offset(-ox, -oy));
    } else if (Kind == BackgroundKind::Stretched && HasPicture(Picture)) {
        plat::DrawDib(dc, *Picture, {0, 0, Picture->Width(), Picture->Height()}, info.PageRect.Offset(-ox, -oy));
    } else if (Kind == BackgroundKind::Tiled && HasPicture(Picture)) {
        Tile(dc, *Picture, update, {-ox, -oy});
    } else {
        dc.FillRect(update, plat::GetSysColor(plat::COLOR_WINDOW));
    }
}
