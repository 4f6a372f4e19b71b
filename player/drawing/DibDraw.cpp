/*
 * Composes DIB pictures over a page background in memory and converts between packed DIB blocks
 * and QImages. A transparent picture goes through two raster operations: an AND with a mask cuts
 * its shape out of the background, then an OR puts the picture, its key colour turned black, into
 * the hole. Both steps rewrite the DIB in place, through its colour table or its pixels depending
 * on its depth. The wait cursor at the end is tied to object lifetime, and the DIB library
 * switches it on and off through a callback.
 */
#include "drawing/DibDraw.h"

#include "dibproc/DibConvert.h"
#include "dibproc/Quantize.h"

#include <QApplication>
#include <QWidget>

#include <bit>
#include <cstring>
#include <vector>

namespace img {

namespace {

// Takes the format of dest, and at least 1 x 1 pixel, since a QImage of zero width or height would
// be null and could not be painted on.
Bitmap Compatible(const plat::TDC& dest, plat::TSize size) {
    auto b = std::make_unique<QImage>(std::max(1, size.cx), std::max(1, size.cy), dest.Image().format());
    b->fill(Qt::black);
    return b;
}

void DrawPicture(plat::TDC& mem, const plat::TDib& dib, plat::TPoint at, plat::TSize size, uint32_t rop) {
    const QImage img = plat::DibToImage(dib);
    if (img.isNull()) return;
    plat::StretchBlt(mem, at.x, at.y, size.cx, size.cy, &img, 0, 0, img.width(), img.height(), rop);
}

// Pixel access of 16- and 32-bit rows through their colour masks.
struct MaskedPixels {
    int bytes;
    uint32_t mask[3];  // red, green, blue
    uint32_t Read(const uint8_t* p) const {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
        return v;
    }
    void Write(uint8_t* p, uint32_t v) const {
        for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
    }
    uint32_t All() const { return mask[0] | mask[1] | mask[2]; }
    // The key colour in this pixel form (each channel cut to its mask's width).
    uint32_t Encode(plat::COLORREF c) const {
        // For example, red 255 under mask 0x7C00 has width 5 and shift 10: 255 >> 3 is 31, and 31
        // << 10 is 0x7C00. Masks wider than 8 bits shift the channel up instead.
        const uint8_t ch[3] = {plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c)};
        uint32_t v = 0;
        for (int k = 0; k < 3; ++k) {
            const int width = std::popcount(mask[k]);
            const int shift = std::countr_zero(mask[k]);
            // An empty mask has 32 trailing zeros, and shifting a 32-bit value by that much is
            // undefined.
            if (!mask[k]) continue;
            const uint32_t part = width <= 8 ? uint32_t(ch[k]) >> (8 - width) : uint32_t(ch[k]) << (width - 8);
            v |= (part << shift) & mask[k];
        }
        return v;
    }
};

MaskedPixels MasksOf(const plat::TDib& dib) {
    // Without BI_BITFIELDS, 16-bit pixels are read as 5-5-5; the lines below replace these masks
    // for 32 bits and for a DIB that carries its own.
    MaskedPixels m{dib.BitsPixel() / 8, {0x7C00, 0x03E0, 0x001F}};
    if (dib.BitsPixel() == 32) m.mask[0] = 0xFF0000, m.mask[1] = 0x00FF00, m.mask[2] = 0x0000FF;
    if (dib.Header().biCompression == plat::BI_BITFIELDS) plat::ReadDibMasks(*dib.Block(), m.mask);
    return m;
}

// Changes only the colour table, so the pixel indices stay as they are. Key entries remain black
// afterwards, so a later call on the same DIB with a key other than black no longer finds them.
void TransparentWithTable(plat::TDC& mem, plat::TDib& dib, plat::TPoint at, plat::TSize size, plat::COLORREF key) {
    plat::RGBQUAD* t = dib.Colors();
    const uint32_t n = dib.NumColors();
    std::vector<plat::RGBQUAD> saved(t, t + n);
    const plat::RGBQUAD white{255, 255, 255, 0}, black{0, 0, 0, 0};
    for (uint32_t i = 0; i < n; ++i)
        t[i] = plat::RGB(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue) == key ? white : black;
    DrawPicture(mem, dib, at, size, plat::SRCAND);
    for (uint32_t i = 0; i < n; ++i) {
        // The mask pass left only white and black in the table, so white identifies the key
        // entries without comparing with the key again.
        const bool wasKey = t[i].rgbRed == 255 && t[i].rgbGreen == 255 && t[i].rgbBlue == 255;
        t[i] = wasKey ? black : saved[i];
    }
    DrawPicture(mem, dib, at, size, plat::SRCPAINT);
}

void TransparentWithPixels(plat::TDC& mem, plat::TDib& dib, plat::TPoint at, plat::TSize size, plat::COLORREF key) {
    const int w = dib.Width(), h = dib.Height(), bpp = dib.BitsPixel();
    const size_t stride = dib.RowBytes();
    uint8_t* bits = dib.Bits();
    // The mask overwrites the DIB's own pixels, so the second pass needs this copy to bring back
    // the picture.
    std::vector<uint8_t> copy;
    try {
        copy.assign(bits, bits + stride * size_t(h));
    } catch (const std::bad_alloc&) {
        return;  // only the background
    }
    if (bpp == 24) {
        for (int y = 0; y < h; ++y) {
            uint8_t* p = bits + size_t(y) * stride;
            for (int x = 0; x < w; ++x, p += 3) {
                // 24-bit pixels are stored blue, green, red, hence the reversed indices.
                const bool isKey = plat::RGB(p[2], p[1], p[0]) == key;
                p[0] = p[1] = p[2] = isKey ? 255 : 0;
            }
        }
        DrawPicture(mem, dib, at, size, plat::SRCAND);
        for (int y = 0; y < h; ++y) {
            uint8_t* p = bits + size_t(y) * stride;
            const uint8_t* o = copy.data() + size_t(y) * stride;
            for (int x = 0; x < w; ++x, p += 3, o += 3) {
                if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                    p[0] = p[1] = p[2] = 0;
                else
                    std::memcpy(p, o, 3);
            }
        }
    } else {
        // 16 and 32 bits: whole pixels of their own size, compared through the masks.
        const MaskedPixels m = MasksOf(dib);
        // Only bits under the masks are compared, so the spare top bit of a 5-5-5 pixel or the
        // fourth byte of a 32-bit one cannot hide a match. Writing all sets every channel to its
        // maximum, which is white: 0x7FFF for 5-5-5.
        const uint32_t all = m.All(), keyPx = m.Encode(key);
        for (int y = 0; y < h; ++y) {
            uint8_t* p = bits + size_t(y) * stride;
            for (int x = 0; x < w; ++x, p += m.bytes) m.Write(p, (m.Read(p) & all) == keyPx ? all : 0);
        }
        DrawPicture(mem, dib, at, size, plat::SRCAND);
        for (int y = 0; y < h; ++y) {
            uint8_t* p = bits + size_t(y) * stride;
            const uint8_t* o = copy.data() + size_t(y) * stride;
            for (int x = 0; x < w; ++x, p += m.bytes, o += m.bytes) {
                if (m.Read(p) == all)
                    m.Write(p, 0);
                else
                    std::memcpy(p, o, size_t(m.bytes));
            }
        }
    }
    // Key pixels are black here and leave the background unchanged under OR; elsewhere the AND
    // pass has left black, so the picture's colours arrive unmixed.
    DrawPicture(mem, dib, at, size, plat::SRCPAINT);
}

}  // namespace

void DrawDibTransparent(plat::TDC& dest, plat::TSize areaSize, plat::TSize drawSize, plat::TPoint screenOrigin,
                        plat::TPoint drawOrigin, plat::COLORREF key, bool useSavedBackground, bool transparent,
                        Bitmap* composed, Bitmap* savedBackground, plat::TDib* dib) {
    if (!dib || !dib->Valid() || !composed) return;
    // A bitmap already present is drawn into at the size it has, so the caller must have made it
    // to fit areaSize.
    if (!*composed) *composed = Compatible(dest, areaSize);
    dest.Flush();
    const QImage& screen = dest.Image();
    {
        plat::TDC mem(**composed);
        if (!useSavedBackground || !savedBackground) {
            plat::BitBlt(mem, 0, 0, areaSize.cx, areaSize.cy, &screen, screenOrigin.x, screenOrigin.y, plat::SRCCOPY);
        } else {
            // Captured once, so later frames start from the page as it was and not from an earlier
            // frame. A bitmap already in the slot counts as captured, so a caller that makes its
            // own must also fill it.
            if (!*savedBackground) {
                *savedBackground = Compatible(dest, areaSize);
                plat::TDC save(**savedBackground);
                plat::BitBlt(save, 0, 0, areaSize.cx, areaSize.cy, &screen, screenOrigin.x, screenOrigin.y,
                             plat::SRCCOPY);
            }
            plat::BitBlt(mem, 0, 0, areaSize.cx, areaSize.cy, savedBackground->get(), 0, 0, plat::SRCCOPY);
        }
        // The background is in place by now; the choice below follows the depth, as DIBs under 16
        // bits carry their colours in a table.
        if (!transparent)
            DrawPicture(mem, *dib, drawOrigin, drawSize, plat::SRCCOPY);
        else if (dib->BitsPixel() < 16)
            TransparentWithTable(mem, *dib, drawOrigin, drawSize, key);
        else
            TransparentWithPixels(mem, *dib, drawOrigin, drawSize, key);
    }
}

QImage DibBlockToBitmap(const GlobalBlock* block, const TPalette*) {
    if (!block) return {};
    // TDib takes ownership of its block, so it is given a copy and the caller's block stays
    // untouched.
    const plat::TDib dib(std::make_unique<GlobalBlock>(*block));
    return plat::DibToImage(dib);
}

HGlobal BitmapToDibBlock(const QImage& bitmap, const TPalette* palette, int bitCount, uint32_t compression) {
    if (bitmap.isNull() || compression != plat::BI_RGB) return nullptr;
    if (bitCount == 0) bitCount = bitmap.depth();
    if (bitCount > 8) {
        plat::TDib dib = plat::ImageToDib(bitmap, bitCount);
        return dib.Valid() ? dib.Release() : nullptr;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return nullptr;
    std::vector<PALETTEENTRY> table;
    if (palette) {
        table = palette->Entries();
    } else if (bitCount == 1) {
        table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bitCount == 4) {
        for (const auto& c : kFixed16Colors) table.push_back({c[0], c[1], c[2], 0});
    } else {
        table = CreateScreenHalftonePalette();
    }
    // The table is cut to what bitCount can index; a shorter palette limits the search below to
    // its own n entries, and an empty one yields no block.
    const size_t n = std::min<size_t>(table.size(), size_t(1) << bitCount);
    if (n == 0) return nullptr;
    const QImage src = bitmap.convertToFormat(QImage::Format_RGB32);
    HGlobal out = NewDibBlock(src.width(), src.height(), bitCount, uint32_t(size_t(1) << bitCount),
                              uint32_t(size_t(1) << bitCount));
    if (!out) return nullptr;
    // The colour table follows the 40-byte info header.
    auto* t = reinterpret_cast<RGBQUAD*>(out->Lock() + 40);
    for (size_t i = 0; i < n; ++i) t[i] = {table[i].peBlue, table[i].peGreen, table[i].peRed, 0};
    uint8_t* bits = GetDibBlockPixels(out.get());
    const size_t stride = plat::DibRowBytes(src.width(), bitCount);
    for (int y = 0; y < src.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        // DIB rows run bottom-up: in a picture 3 rows high, row 0 of the image is written to row 2
        // of the block.
        uint8_t* row = bits + size_t(src.height() - 1 - y) * stride;
        for (int x = 0; x < src.width(); ++x) {
            size_t best = 0;
            int bestD = 1 << 30;
            for (size_t i = 0; i < n; ++i) {
                const int d = ColorDistance(qRed(s[x]), qGreen(s[x]), qBlue(s[x]), table[i].peRed, table[i].peGreen,
                                            table[i].peBlue);
                // The strict comparison keeps the first of equally near entries.
                if (d < bestD) best = i, bestD = d;
            }
            // Pixels are packed from the high bits down. At x = 5, 4 bits go to the low half of
            // row[2], and 1 bit sets 0x80 >> 5 = 0x04 in row[0]. The |= needs pixels that start at
            // zero.
            if (bitCount == 8)
                row[x] = uint8_t(best);
            else if (bitCount == 4)
                row[x / 2] |= uint8_t((x & 1) ? best : best << 4);
            else if (best)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return out;
}

bool StretchDrawDib(plat::TDC& dc, const GlobalBlock* block, const TPalette*, int x, int y, int width, int height) {
    if (!block) return false;
    const plat::TDib dib(std::make_unique<GlobalBlock>(*block));
    if (!dib.Valid()) return false;
    return plat::DrawDib(dc, dib, {0, 0, dib.Width(), dib.Height()}, {x, y, x + width, y + height});
}

// Each call with true pushes a cursor and each call with false pops one, so nested operations keep
// it until the outermost ends; a surplus false is ignored. The vector is static because the
// callback outlives this function.
void InstallDibWaitCursor() {
    static std::vector<std::unique_ptr<TWaitCursor>> shown;
    gDibBusy = [](bool on) {
        if (on)
            shown.push_back(std::make_unique<TWaitCursor>());
        else if (!shown.empty())
            shown.pop_back();
    };
}

void ReleaseMouseCapture() {
    if (QWidget* w = QWidget::mouseGrabber()) w->releaseMouse();
}

TWaitCursor::TWaitCursor() {
    // Override cursors need a QApplication; under a plain QCoreApplication, or none, nothing is
    // set.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
}

TWaitCursor::~TWaitCursor() {
    // Qt stacks override cursors, so only an object that pushed one may restore. The capture is
    // released whether or not a cursor was shown.
    if (shown_) QApplication::restoreOverrideCursor();
    if (capture_) ReleaseMouseCapture();
}

}  // namespace img
