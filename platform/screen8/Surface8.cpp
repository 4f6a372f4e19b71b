/*
 * Fills, copies, scales and compares palette-index pixel blocks, and converts them to and from BMP
 * files. Rows lie one after another without padding, so a pixel is at y * width + x. The drawing
 * methods first cut their rectangles to the surfaces and then work row by row, while the BMP
 * functions add or skip the padding that the file format needs.
 */
#include "screen8/Surface8.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace plat {

// Negative sizes become 0. The buffer's size is taken from the clamped members, which are declared
// before it and so are set first.
Surface8::Surface8(int width, int height)
    : w_(std::max(0, width)), h_(std::max(0, height)), px_(size_t(w_) * h_, 0) {}

void Surface8::Fill(uint8_t colour) { std::fill(px_.begin(), px_.end(), colour); }

void Surface8::FillRect(Rect8 r, uint8_t colour) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, w_);
    r.bottom = std::min(r.bottom, h_);
    // Nothing is left after clipping when the rectangle is empty, reversed or wholly outside.
    if (r.left >= r.right || r.top >= r.bottom) return;
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(&px_[size_t(y) * w_ + r.left], colour, size_t(r.right - r.left));
}

void Surface8::Draw(int x, int y, bool transparent, const Surface8& src) {
    DrawPart(x, y, transparent, Rect8{0, 0, src.w_, src.h_}, src);
}

void Surface8::DrawPart(int x, int y, bool transparent, Rect8 sr, const Surface8& src) {
    sr.left = std::max(sr.left, 0);
    sr.top = std::max(sr.top, 0);
    sr.right = std::min(sr.right, src.w_);
    sr.bottom = std::min(sr.bottom, src.h_);
    // clip the destination
    if (x < 0) { sr.left -= x; x = 0; }
    // What hangs over the top or left is cut from the source too, so the rest keeps its place: a
    // 4-pixel source at -1 loses its first row or column and fills 0 to 2.
    if (y < 0) { sr.top -= y; y = 0; }
    sr.right = std::min(sr.right, sr.left + (w_ - x));
    sr.bottom = std::min(sr.bottom, sr.top + (h_ - y));
    const int cw = sr.right - sr.left, ch = sr.bottom - sr.top;
    // A source wholly outside gives a size of zero or less, and must stop here before row pointers
    // are formed.
    if (cw <= 0 || ch <= 0) return;
    for (int row = 0; row < ch; ++row) {
        const uint8_t* s = &src.px_[size_t(sr.top + row) * src.w_ + sr.left];
        uint8_t* d = &px_[size_t(y + row) * w_ + x];
        if (!transparent) {
            std::memcpy(d, s, size_t(cw));
        } else {
            for (int i = 0; i < cw; ++i)
                if (s[i]) d[i] = s[i];
        }
    }
}

void Surface8::Stretch(Rect8 dst, const Surface8& src) {
    const int dw = dst.Width(), dh = dst.Height();
    if (dw <= 0 || dh <= 0 || src.Empty()) return;
    for (int y = std::max(dst.top, 0); y < std::min(dst.bottom, h_); ++y) {
        // Measured from the unclipped top, so a partly hidden rectangle still shows the right
        // part. Two source rows over four give 0, 0, 1, 1. The product is 64-bit so that it can't
        // overflow.
        const int sy = int(int64_t(y - dst.top) * src.h_ / dh);
        for (int x = std::max(dst.left, 0); x < std::min(dst.right, w_); ++x) {
            const int sx = int(int64_t(x - dst.left) * src.w_ / dw);
            px_[size_t(y) * w_ + x] = src.px_[size_t(sy) * src.w_ + sx];
        }
    }
}

bool Surface8::Touches(const Surface8& img, int x, int y) const {
    // The scan is limited to the overlap: a 4 by 4 image at (8, 8) on a 10 by 10 surface is tested
    // in columns and rows 8 and 9.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(w_, x + img.w_), y1 = std::min(h_, y + img.h_);
    for (int yy = y0; yy < y1; ++yy) {
        const uint8_t* a = &px_[size_t(yy) * w_];
        const uint8_t* b = &img.px_[size_t(yy - y) * img.w_ - x];
        for (int xx = x0; xx < x1; ++xx)
            if (a[xx] && b[xx]) return true;
    }
    return false;
}

std::string WriteBmp8(const Surface8& s, const Palette8& pal) {
    // BMP rows are padded to a multiple of 4 bytes: width 13 gives 16.
    const uint32_t stride = (uint32_t(s.Width()) + 3) & ~3u;
    // File header, info header and 256 palette entries of 4 bytes: the pixels start at byte 1078.
    const uint32_t bits = 14 + 40 + 1024;
    std::string out;
    out.reserve(bits + stride * s.Height());
    out += "BM";
    ByteWriter w(out);
    w.U32(bits + stride * uint32_t(s.Height()));
    w.U32(0);
    w.U32(bits);
    w.U32(40);
    w.U32(uint32_t(s.Width()));
    w.U32(uint32_t(s.Height()));
    w.U16(1);
    w.U16(8);
    w.U32(0);
    w.U32(stride * uint32_t(s.Height()));
    w.U32(2835);
    w.U32(2835);
    w.U32(256);
    w.U32(256);
    for (const Rgb8& c : pal) {
        out.push_back(char(c.b));
        out.push_back(char(c.g));
        out.push_back(char(c.r));
        out.push_back(0);
    }
    // A positive height in the header means that the bottom row comes first.
    for (int y = s.Height() - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(s.Pixels() + size_t(y) * s.Pitch()), size_t(s.Width()));
        out.append(stride - uint32_t(s.Width()), '\0');
    }
    return out;
}

std::optional<Bmp8> ReadBmp8(std::span<const uint8_t> b) {
    // 54 bytes cover both headers, so the fixed-offset reads below stay inside the data.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const ByteReader rd(b);
    const uint32_t offBits = rd.U32At(10), hdr = rd.U32At(14);
    if (hdr < 40 || 14 + size_t(hdr) > b.size()) return std::nullopt;
    const int32_t w = int32_t(rd.U32At(18)), hRaw = int32_t(rd.U32At(22));
    if (rd.U16At(28) != 8 || rd.U32At(30) != 0) return std::nullopt;
    // The height is bounded before its sign is turned, so the negation can't overflow.
    if (w <= 0 || w > 16384 || hRaw == 0 || hRaw < -16384 || hRaw > 16384) return std::nullopt;
    const bool topDown = hRaw < 0;
    const int h = topDown ? -hRaw : hRaw;
    uint32_t colours = rd.U32At(46);
    // Zero stands for the full 256. With a smaller count the remaining entries stay black.
    if (colours == 0 || colours > 256) colours = 256;
    // The palette follows the header's stated size, which may be more than 40.
    const size_t palOff = 14 + hdr;
    if (palOff + size_t(colours) * 4 > b.size()) return std::nullopt;
    Bmp8 r;
    for (uint32_t i = 0; i < colours; ++i)
        r.palette[i] = Rgb8{b[palOff + 4 * i + 2], b[palOff + 4 * i + 1], b[palOff + 4 * i]};
    const size_t stride = (size_t(w) + 3) & ~size_t(3);
    // Dividing the remaining bytes avoids an overflowing product. The last row needs its padding
    // as well.
    if (offBits > b.size() || (b.size() - offBits) / stride < size_t(h)) return std::nullopt;
    r.surface = Surface8(w, h);
    for (int y = 0; y < h; ++y) {
        const size_t srcRow = topDown ? size_t(y) : size_t(h - 1 - y);
        std::memcpy(r.surface.Pixels() + size_t(y) * w, b.data() + offBits + srcRow * stride, size_t(w));
    }
    return r;
}

}  // namespace plat
