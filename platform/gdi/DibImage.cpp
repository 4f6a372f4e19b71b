/*
 * Converts packed DIBs to RGB32 images and back, and draws a DIB rectangle through a device
 * context. Reading first builds a decoder for the DIB, holding either a 256-entry colour table or
 * three channel masks, which then turns rows into 0xFFrrggbb values. Uncompressed 8 and 24 bit
 * pictures try Qt's bulk conversion before that decoder. Drawing samples just the source pixels
 * that land in the visible destination, or converts the whole picture and stretches it when the
 * rectangles are mirrored or reach outside. Writing goes through an RGB32 copy and, up to 8 bits,
 * an exact palette.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>
#include <map>

#include "bytes/ByteReader.h"
#include "gdi/Gdi.h"

namespace plat {

namespace {

// One colour component of a 16 or 32 bit pixel: its mask, the position of the mask's lowest set
// bit, and the length of the run of ones starting there. A zero mask reads as 0.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint8_t Get(uint32_t v) const {
        if (!mask) return 0;
        uint32_t x = (v & mask) >> shift;
        // Wide channels keep their top eight bits: a 10 bit 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8) return uint8_t(x >> (bits - 8));
        // Replicate the high bits into the low ones: 5 bits 31 -> 255.
        uint32_t out = 0;
        int filled = 0;
        // Ends because a nonzero mask has at least one bit. For 5 bits and x = 16, out goes 16,
        // then 528 with 10 bits filled, and 528 >> 2 gives 132.
        while (filled < 8) {
            out = (out << bits) | x;
            filled += bits;
        }
        return uint8_t(out >> (filled - 8));
    }
};

Channel MakeChannel(uint32_t mask) {
    Channel c;
    c.mask = mask;
    // Must come before the search below, which stops only at a set bit. A mask of 0x07E0 ends with
    // shift 5 and bits 6.
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    uint32_t m = mask >> c.shift;
    while (m & 1) {
        ++c.bits;
        m >>= 1;
    }
    return c;
}

}  // namespace

namespace {

// How the pixels of one DIB become RGB32 values.
struct DibPixels {
    int bpp = 0;
    uint32_t table[256] = {};
    Channel r, g, b;

    // Null when the DIB's compression is not drawn.
    static std::optional<DibPixels> Of(const TDib& dib) {
        const BITMAPINFOHEADER h = dib.Header();
        DibPixels p;
        p.bpp = dib.BitsPixel();
        if (h.biCompression == BI_BITFIELDS && p.bpp != 16 && p.bpp != 32) return std::nullopt;
        if (p.bpp <= 8) {
            const uint32_t n = std::min<uint32_t>(dib.NumColors(), 256);
            const RGBQUAD* c = dib.Colors();
            for (uint32_t i = 0; i < n; ++i)
                p.table[i] = 0xFF000000u | (uint32_t(c[i].rgbRed) << 16) | (uint32_t(c[i].rgbGreen) << 8) | c[i].rgbBlue;
            // Indices past the DIB's own colours read as opaque black, so a pixel of up to 8 bits
            // can index the table unchecked.
            for (uint32_t i = n; i < 256; ++i) p.table[i] = 0xFF000000u;
        }
        if (p.bpp == 16 || p.bpp == 32) {
            uint32_t mr, mg, mb;
            if (h.biCompression == BI_BITFIELDS) {
                const uint8_t* base = dib.Block()->Lock();
                // A header of 52 bytes or more contains the masks itself, at offset 40; after a
                // shorter one they follow directly.
                const uint8_t* m = h.biSize >= 52 ? base + 40 : base + h.biSize;
                const ByteReader masks(m, 12);
                mr = masks.U32At(0);
                mg = masks.U32At(4);
                mb = masks.U32At(8);
            } else if (p.bpp == 16) {
                // Without masks, 16 bit pixels are 5-5-5 and the top bit is ignored.
                mr = 0x7C00, mg = 0x03E0, mb = 0x001F;
            } else {
                mr = 0xFF0000, mg = 0x00FF00, mb = 0x0000FF;
            }
            p.r = MakeChannel(mr);
            p.g = MakeChannel(mg);
            p.b = MakeChannel(mb);
        }
        return p;
    }

    // Pixels at(0) .. at(n - 1) of one row into d.
    template <class At>
    void Row(const uint8_t* s, uint32_t* d, int n, At at) const {
        // Nothing here checks the columns that at() returns; callers must keep them inside the
        // row.
        switch (bpp) {
            case 1:
                for (int i = 0; i < n; ++i) {
                    const int x = at(i);
                    // The leftmost pixel is the high bit: x = 10 takes byte 1 shifted right by 5.
                    d[i] = table[(s[x >> 3] >> (7 - (x & 7))) & 1];
                }
                break;
            case 4:
                for (int i = 0; i < n; ++i) {
                    const int x = at(i);
                    d[i] = table[(x & 1) ? (s[x >> 1] & 0xF) : (s[x >> 1] >> 4)];
                }
                break;
            case 8:
                for (int i = 0; i < n; ++i) d[i] = table[s[at(i)]];
                break;
            case 16:
                for (int i = 0; i < n; ++i) {
                    const uint32_t v = ByteReader::Le16(s + 2 * at(i));
                    d[i] = 0xFF000000u | (uint32_t(r.Get(v)) << 16) | (uint32_t(g.Get(v)) << 8) | b.Get(v);
                }
                break;
            case 24:
                for (int i = 0; i < n; ++i) {
                    const uint8_t* q = s + 3 * at(i);
                    d[i] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
                }
                break;
            case 32:
                for (int i = 0; i < n; ++i) {
                    const uint32_t v = ByteReader::Le32(s + 4 * at(i));
                    d[i] = 0xFF000000u | (uint32_t(r.Get(v)) << 16) | (uint32_t(g.Get(v)) << 8) | b.Get(v);
                }
                break;
        }
    }
};

// Rows of 8 and 24 bits through Qt's own conversion: the block's rows as they
// lie (bottom-up unless the DIB is top-down), then turned over in place.
QImage ConvertRowsByQt(const TDib& dib, const uint32_t* table) {
    const int w = dib.Width(), h = dib.Height(), bpp = dib.BitsPixel();
    // Bottom-up DIBs store the last picture row first, so that row has the lowest address.
    const uint8_t* lowest = dib.Row(dib.TopDown() ? 0 : h - 1);
    // A null result makes DibToImage fall back to its own row decoder.
    if (reinterpret_cast<uintptr_t>(lowest) % 4 != 0) return {};
    // This wraps the DIB's memory without copying; the conversion below is what gives the result
    // its own pixels.
    QImage rows(lowest, w, h, qsizetype(dib.RowBytes()), bpp == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8);
    if (bpp == 8) rows.setColorTable(QList<QRgb>(table, table + 256));
    QImage img = rows.convertToFormat(QImage::Format_RGB32);
    if (img.isNull() || dib.TopDown()) return img;
    // Swapping half the rows is enough: with h = 5, rows 0 and 4 and rows 1 and 3 trade places and
    // row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        auto* top = reinterpret_cast<uint32_t*>(img.scanLine(y));
        std::swap_ranges(top, top + w, reinterpret_cast<uint32_t*>(img.scanLine(h - 1 - y)));
    }
    return img;
}

}  // namespace

QImage DibToImage(const TDib& dib) {
    if (!dib.Valid()) return {};
    const std::optional<DibPixels> pixels = DibPixels::Of(dib);
    if (!pixels) return {};
    if ((pixels->bpp == 8 || pixels->bpp == 24) && dib.Header().biCompression == BI_RGB) {
        QImage img = ConvertRowsByQt(dib, pixels->table);
        if (!img.isNull()) return img;
    }
    const int w = dib.Width(), hgt = dib.Height();
    QImage img(w, hgt, QImage::Format_RGB32);
    if (img.isNull()) return {};
    for (int y = 0; y < hgt; ++y) pixels->Row(dib.Row(y), reinterpret_cast<uint32_t*>(img.scanLine(y)), w, [](int i) { return i; });
    return img;
}

QImage DibToImageSampled(const TDib& dib, std::span<const int> columns, std::span<const int> rows) {
    if (!dib.Valid()) return {};
    const std::optional<DibPixels> pixels = DibPixels::Of(dib);
    if (!pixels) return {};
    const int w = dib.Width(), hgt = dib.Height();
    // Checked up front because Row indexes the source blindly. Columns and rows may repeat or come
    // in any order.
    for (int x : columns)
        if (x < 0 || x >= w) return {};
    for (int y : rows)
        if (y < 0 || y >= hgt) return {};
    QImage img(int(columns.size()), int(rows.size()), QImage::Format_RGB32);
    // An empty column or row list ends here too, since a zero-sized QImage is null.
    if (img.isNull()) return {};
    for (size_t i = 0; i < rows.size(); ++i)
        pixels->Row(dib.Row(rows[i]), reinterpret_cast<uint32_t*>(img.scanLine(int(i))), int(columns.size()),
                    [&columns](int k) { return columns[size_t(k)]; });
    return img;
}

TDib ImageToDib(const QImage& image, int bitCount) {
    if (image.isNull()) return {};
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    if (bitCount <= 8 && bitCount != 1 && bitCount != 4 && bitCount != 8) return {};
    if (bitCount > 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return {};

    std::map<uint32_t, int> index;
    std::vector<uint32_t> colours;
    if (bitCount <= 8) {
        // Keep an indexed image's own table order; otherwise collect colours.
        if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
            image.format() == QImage::Format_MonoLSB) {
            for (QRgb c : image.colorTable()) {
                const uint32_t k = c & 0xFFFFFF;
                // A repeated table colour keeps its slot, so later positions don't move, but
                // pixels use the first one: for red, red, blue, red maps to 0 and blue to 2.
                if (!index.count(k)) index[k] = int(colours.size());
                colours.push_back(k);
            }
        }
        for (int y = 0; y < h; ++y) {
            const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint32_t k = s[x] & 0xFFFFFF;
                if (!index.count(k)) {
                    index[k] = int(colours.size());
                    colours.push_back(k);
                }
            }
        }
        // Colours are never merged or approximated: 17 entries fail at 4 bits, and unused entries
        // of the image's own table count as well.
        if (colours.size() > (size_t(1) << bitCount)) return {};
    }

    TDib dib(w, h, bitCount, bitCount <= 8 ? int(size_t(1) << bitCount) : -1);
    if (!dib.HasBlock()) return {};
    if (bitCount <= 8) {
        RGBQUAD* t = dib.Colors();
        // The low byte of a collected colour is blue, which is also RGBQUAD's first member.
        for (size_t i = 0; i < colours.size(); ++i)
            t[i] = RGBQUAD{uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16), 0};
    }
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        uint8_t* d = dib.Row(y);
        if (bitCount == 24) {
            for (int x = 0; x < w; ++x, d += 3) {
                d[0] = uint8_t(s[x]);
                d[1] = uint8_t(s[x] >> 8);
                d[2] = uint8_t(s[x] >> 16);
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t v = s[x] & 0xFFFFFF;
            switch (bitCount) {
                case 1: {
                    // Bits are only ORed in, here and for 4 bits, so the row must start out
                    // zeroed. The lookup always finds v, as every pixel colour was indexed above.
                    if (index[v] & 1) d[x >> 3] |= uint8_t(0x80 >> (x & 7));
                    break;
                }
                case 4: {
                    const int i = index[v];
                    d[x >> 1] |= uint8_t((x & 1) ? i : (i << 4));
                    break;
                }
                case 8: d[x] = uint8_t(index[v]); break;
                case 16: {
                    // Each component drops its low three bits: 0xFF8000 gives 31, 16, 0 and packs
                    // to 0x7E00.
                    const uint16_t p = uint16_t((((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31));
                    d[2 * x] = uint8_t(p);
                    d[2 * x + 1] = uint8_t(p >> 8);
                    break;
                }
                case 24:
                    d[3 * x] = uint8_t(v);
                    d[3 * x + 1] = uint8_t(v >> 8);
                    d[3 * x + 2] = uint8_t(v >> 16);
                    break;
                case 32:
                    d[4 * x] = uint8_t(v);
                    d[4 * x + 1] = uint8_t(v >> 8);
                    d[4 * x + 2] = uint8_t(v >> 16);
                    d[4 * x + 3] = 0;
                    break;
            }
        }
    }
    return dib;
}

bool DrawDib(TDC& dc, const TDib& dib, const TRect& src, const TRect& dst) {
    const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    if (sw > 0 && sh > 0 && dw > 0 && dh > 0 && src.left >= 0 && src.top >= 0 && dib.Valid() &&
        src.right <= dib.Width() && src.bottom <= dib.Height()) {
        // Only the pixels that reach the visible part of the destination are
        // converted, each as the stretch below would pick it.
        const QRect box = dc.ClipBox().intersected(QRect(dst.left, dst.top, dw, dh));
        // Nothing visible counts as success as long as the DIB's format can be decoded.
        if (box.isEmpty()) return DibPixels::Of(dib).has_value();
        std::vector<int> xs(size_t(box.width())), ys(size_t(box.height()));
        // Offsets are measured from dst, not from the clipped box, so clipping doesn't shift the
        // picture. Stretching 2 columns over 4 picks 0, 0, 1, 1. The product is 64 bit so that
        // large extents don't overflow.
        for (size_t i = 0; i < xs.size(); ++i)
            xs[i] = src.left + int((int64_t(box.left()) + int64_t(i) - dst.left) * sw / dw);
        for (size_t i = 0; i < ys.size(); ++i)
            ys[i] = src.top + int((int64_t(box.top()) + int64_t(i) - dst.top) * sh / dh);
        const QImage part = DibToImageSampled(dib, xs, ys);
        if (part.isNull()) return false;
        // The samples are already at destination scale, so this is a one to one copy.
        return StretchBlt(dc, box.left(), box.top(), box.width(), box.height(), &part, 0, 0, box.width(), box.height(),
                          SRCCOPY);
    }
    // Mirrored, empty or partly outside rectangles need StretchBlt's own clipping and mirroring,
    // hence the full picture.
    const QImage img = DibToImage(dib);
    if (img.isNull()) return false;
    return StretchBlt(dc, dst.left, dst.top, dst.Width(), dst.Height(), &img, src.left, src.top, src.Width(),
                      src.Height(), SRCCOPY);
}

}  // namespace plat
