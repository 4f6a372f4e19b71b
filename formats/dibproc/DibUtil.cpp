/*
 * Checks, builds, copies, crops and unpacks pictures stored as one block of header, colour table
 * and bottom-up rows. ViewDib turns a header into checked offsets, and CropDibBlock and
 * ExpandRleDib go on only when it succeeds. Both get their output from NewDibBlock, then fill in
 * the table and the rows. The small getters read just the header and answer 0 when the block is
 * too short for one, so they say nothing about whether the rows fit.
 */
#include "dibproc/DibUtil.h"

#include <algorithm>
#include <cstring>

namespace img {

size_t gMaxBlockBytes = plat::kMaxGlobalBlock;
void (*gDibBusy)(bool) = nullptr;

namespace {

bool ReadHeader40(const GlobalBlock* block, BITMAPINFOHEADER& h) {
    if (!block || block->Size() < plat::kDibHeaderSize) return false;
    h = plat::ReadDibHeader(*block);
    return true;
}

}  // namespace

uint32_t DibHeaderColorCount(const BITMAPINFOHEADER& h) {
    // A stated count wins over the depth and is not limited here, so callers must bound it before
    // using it as a table size.
    if (h.biClrUsed != 0) return h.biClrUsed;
    switch (h.biBitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

// On failure the view may be partly filled and must not be used. The bit depth is not checked,
// which leaves that to the caller.
bool ViewDib(const GlobalBlock* block, DibView& v, bool allowCompressed) {
    if (!ReadHeader40(block, v.h) || v.h.biSize != 40) return false;
    if (v.h.biWidth <= 0 || v.h.biHeight <= 0) return false;
    v.colors = DibHeaderColorCount(v.h);
    if (v.colors > 256) return false;
    v.stride = plat::DibRowBytes(v.h);
    v.bitsOffset = 40 + 4 * size_t(v.colors);
    v.base = block->Lock();
    // This test must come before the subtraction below, which is unsigned and would wrap for a
    // block shorter than its table.
    if (v.bitsOffset > block->Size()) return false;
    const bool compressed = v.h.biCompression != plat::BI_RGB;
    if (compressed) return allowCompressed;
    return plat::DibImageBytes(v.h) <= block->Size() - v.bitsOffset;
}

// colorsUsed goes into the header while tableEntries sets the room, and readers find the rows from
// the header, so the two must agree: 8 bits with 0 used and 256 entries works, since 0 means 256
// there. A 5 x 2 picture at 24 bits has 16-byte rows and takes 40 + 32 = 72 bytes.
HGlobal NewDibBlock(int width, int height, int bitCount, uint32_t colorsUsed, uint32_t tableEntries, int32_t xPels,
                    int32_t yPels) {
    if (width <= 0 || height <= 0) return nullptr;
    const uint64_t stride = plat::DibRowBytes(width, bitCount);
    const uint64_t image = stride * uint64_t(height);
    const uint64_t total = 40 + 4 * uint64_t(tableEntries) + image;
    if (total > plat::kMaxGlobalBlock || total > gMaxBlockBytes) return nullptr;
    HGlobal b = plat::GlobalAlloc(size_t(total));
    if (!b) return nullptr;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bitCount);
    h.biCompression = plat::BI_RGB;
    h.biSizeImage = uint32_t(image);
    h.biXPelsPerMeter = xPels;
    h.biYPelsPerMeter = yPels;
    h.biClrUsed = colorsUsed;
    plat::WriteDibHeader(h, b->Lock());
    return b;
}

const uint8_t* GetDibBlockPixels(const GlobalBlock* block) {
    BITMAPINFOHEADER h;
    if (!ReadHeader40(block, h)) return nullptr;
    // Uses the header's own size instead of 40, so longer headers work too. The offset may equal
    // the block size, which gives an end pointer with nothing to read.
    const size_t off = size_t(h.biSize) + 4 * size_t(DibHeaderColorCount(h));
    return off <= block->Size() ? block->Lock() + off : nullptr;
}
uint8_t* GetDibBlockPixels(GlobalBlock* block) {
    return const_cast<uint8_t*>(GetDibBlockPixels(static_cast<const GlobalBlock*>(block)));
}

int GetDibBlockBitCount(const GlobalBlock* block) {
    BITMAPINFOHEADER h;
    return ReadHeader40(block, h) ? h.biBitCount : 0;
}
int GetDibBlockWidth(const GlobalBlock* block) {
    BITMAPINFOHEADER h;
    return ReadHeader40(block, h) ? h.biWidth : 0;
}
int GetDibBlockHeight(const GlobalBlock* block) {
    BITMAPINFOHEADER h;
    return ReadHeader40(block, h) ? h.biHeight : 0;
}
uint32_t GetDibBlockColorCount(const GlobalBlock* block) {
    BITMAPINFOHEADER h;
    return ReadHeader40(block, h) ? DibHeaderColorCount(h) : 0;
}

HPalette CreateDibBlockPalette(const GlobalBlock* block) {
    BITMAPINFOHEADER h;
    if (!ReadHeader40(block, h) || h.biSize != 40) return nullptr;
    const uint32_t n = DibHeaderColorCount(h);
    std::vector<PALETTEENTRY> e;
    if (n == 0) {
        if (h.biBitCount != 24) return nullptr;
        e.resize(256);
        // Red changes fastest and blue slowest: entry 77 has 77 % 8 = 5, so red 160; 9 % 8 = 1, so
        // green 32; and 77 / 64 = 1, so blue 64.
        for (int i = 0; i < 256; ++i)
            e[size_t(i)] = {uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32), uint8_t((i / 64) * 64), 0};
    } else {
        if (n > 256 || 40 + 4 * size_t(n) > block->Size()) return nullptr;
        const auto* t = reinterpret_cast<const RGBQUAD*>(block->Lock() + 40);
        e.resize(n);
        for (uint32_t i = 0; i < n; ++i) e[i] = {t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue, 0};
    }
    return std::make_unique<TPalette>(std::move(e));
}

HPalette DuplicatePalette(const TPalette* palette) {
    if (!palette || palette->NumEntries() == 0) return nullptr;
    return std::make_unique<TPalette>(palette->Entries(), palette->Version());
}

HGlobal CopyDibBlock(const GlobalBlock* block) {
    if (!block) return nullptr;
    // Every byte is copied: the zero fill would be overwritten whole.
    HGlobal copy = plat::GlobalAlloc(block->Size(), plat::GlobalFill::Undefined);
    if (!copy) return nullptr;
    if (block->Size()) std::memcpy(copy->Lock(), block->Lock(), block->Size());
    return copy;
}

// ---- Geometry and compression ----

HGlobal CropDibBlock(const GlobalBlock* block, int x, int firstRow, int width, int height) {
    DibView v;
    if (!ViewDib(block, v)) return nullptr;
    const int bits = v.h.biBitCount;
    // Adding in 64 bits keeps a huge x plus width from overflowing and slipping past the limit.
    if (x < 0 || firstRow < 0 || width <= 0 || height <= 0 || int64_t(x) + width > v.h.biWidth ||
        int64_t(firstRow) + height > v.h.biHeight)
        return nullptr;
    // The table keeps the source's entry count, so the rows start where the
    // colour count says (a table shorter than 2^bits would otherwise misplace them).
    HGlobal out = NewDibBlock(width, height, bits, v.colors, v.colors, v.h.biXPelsPerMeter, v.h.biYPelsPerMeter);
    if (!out) return nullptr;
    std::memcpy(out->Lock() + 40, v.Table(), 4 * size_t(v.colors));
    const size_t dstStride = plat::DibRowBytes(width, bits);
    uint8_t* dst = out->Lock() + 40 + 4 * size_t(v.colors);
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = v.StoredRow(firstRow + r);
        uint8_t* d = dst + size_t(r) * dstStride;
        // Bytes past the source row read as 0.
        auto at = [&](size_t i) -> unsigned { return i < v.stride ? s[i] : 0u; };
        switch (bits) {
            // For x = 10 the row starts in byte 1 with shift 2, so each result byte joins the low
            // 6 bits of one source byte and the top 2 bits of the next. Bits after the last wanted
            // pixel keep what the source had.
            case 1: {
                const size_t start = size_t(x) / 8;
                const int shift = x % 8;
                const size_t n = (size_t(width) + 7) / 8;
                for (size_t i = 0; i < n; ++i)
                    d[i] = shift ? uint8_t((at(start + i) << shift | at(start + i + 1) >> (8 - shift)) & 0xFF)
                                 : uint8_t(at(start + i));
                break;
            }
            case 4: {
                const size_t start = size_t(x) / 2;
                const size_t n = (size_t(width) + 1) / 2;
                for (size_t i = 0; i < n; ++i)
                    d[i] = (x & 1) ? uint8_t((at(start + i) & 0x0F) << 4 | at(start + i + 1) >> 4)
                                   : uint8_t(at(start + i));
                break;
            }
            case 8: std::memcpy(d, s + x, size_t(width)); break;
            case 24: std::memcpy(d, s + 3 * size_t(x), 3 * size_t(width)); break;
            default: break;
        }
    }
    return out;
}

namespace {

// Writes decoded pixels into a zero-filled bottom-up picture; nothing lands
// outside a row or past the last row.
struct RleSink {
    uint8_t* bits;
    size_t stride;
    int width, height, bitCount;
    int x = 0, y = 0;
    bool Done() const { return y >= height; }
    // The position advances even when nothing is stored, so later pixels keep their place. The OR
    // for 4 bits relies on zero-filled rows and on positions that only move forward, so no nibble
    // is written twice.
    void Put(unsigned v) {
        if (x >= 0 && x < width && y < height) {
            uint8_t* row = bits + size_t(y) * stride;
            if (bitCount == 8)
                row[x] = uint8_t(v);
            else
                row[x / 2] |= uint8_t((x & 1) ? (v & 15) : (v & 15) << 4);
        }
        ++x;
    }
};

// Input is read as byte pairs. A first byte above 0 is a run: in 4-bit data 5 and 0x12 give 1, 2,
// 1, 2, 1. A first byte of 0 makes the second a command: 0 ends the row, 1 ends the picture, 2
// moves right and up, and larger values announce that many literal pixels.
void DecodeRle(const uint8_t* p, size_t n, RleSink& out) {
    const bool rle8 = out.bitCount == 8;
    size_t i = 0;
    while (i + 2 <= n && !out.Done()) {
        const unsigned c = p[i], v = p[i + 1];
        i += 2;
        if (c > 0) {
            for (unsigned k = 0; k < c && out.x < out.width; ++k) out.Put(rle8 ? v : (k & 1 ? v & 15 : v >> 4));
            if (out.x < out.width) continue;
            out.x = out.width;  // the rest of an overlong run is dropped
        } else if (v == 0) {
            out.x = 0;
            ++out.y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (i + 2 > n) break;
            out.x += p[i];
            out.y += p[i + 1];
            i += 2;
        } else {
            const size_t bytes = rle8 ? v : (v + 1) / 2;
            // Literal data is padded to an even length: 5 pixels at 4 bits fill 3 bytes and take
            // 4. Input that stops early yields only the pixels present, and i never passes n, so n
            // - i cannot wrap.
            const size_t padded = bytes + (bytes & 1);
            const size_t have = std::min(bytes, n - i);
            for (unsigned k = 0; k < v; ++k) {
                const size_t at = rle8 ? k : k / 2;
                if (at >= have) break;
                out.Put(rle8 ? p[i + at] : (k & 1 ? p[i + at] & 15 : p[i + at] >> 4));
            }
            i += std::min(padded, n - i);
        }
    }
}

}  // namespace

HGlobal ExpandRleDib(const GlobalBlock* block) {
    DibView v;
    if (!ViewDib(block, v, true)) return nullptr;
    const int bits = v.h.biBitCount;
    if ((v.h.biCompression != plat::BI_RLE8 && v.h.biCompression != plat::BI_RLE4) || (bits != 8 && bits != 4))
        return nullptr;
    HGlobal out = NewDibBlock(v.h.biWidth, v.h.biHeight, bits, v.h.biClrUsed, v.colors, v.h.biXPelsPerMeter,
                              v.h.biYPelsPerMeter);
    if (!out) return nullptr;
    std::memcpy(out->Lock() + 40, v.Table(), 4 * size_t(v.colors));
    size_t n = block->Size() - v.bitsOffset;
    // A stated image size can only shorten the input; one larger than the block is cut to what is
    // there.
    if (v.h.biSizeImage != 0) n = std::min<size_t>(n, v.h.biSizeImage);
    RleSink sink{out->Lock() + 40 + 4 * size_t(v.colors), plat::DibRowBytes(v.h.biWidth, bits), v.h.biWidth,
                 v.h.biHeight, bits};
    DecodeRle(v.Bits(), n, sink);
    return out;
}

// Below 8 bits several pixels share a byte: x = 5 at 4 bits gives 20 / 8 = byte 2, and the caller
// picks the nibble.
uint8_t* GetDibPixelPtr(plat::TDib& dib, int x, int y) {
    if (!dib.Valid() || x < 0 || y < 0 || x >= dib.Width() || y >= dib.Height()) return nullptr;
    return dib.Row(y) + (size_t(x) * size_t(dib.BitsPixel())) / 8;
}

}  // namespace img
