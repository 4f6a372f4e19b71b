/*
 * Decodes Targa pictures, raw or run-length packed, into 8-bit or 24-bit rows stored bottom row
 * first. ReadHeader must succeed first, because its fields tell ReadPalette, CheckFileHolds and
 * ReadBits where the colour map and pixels lie and how to unpack them. The pixel position comes
 * from PixelsAt, which the size check and the decoder share so that both start at the same byte.
 */
#include "images/TgaReader.h"

#include "bytes/ByteReader.h"

#include <cstring>
#include <vector>

namespace img {

TTGA::TTGA() { SetFormat("Truevision Targa", "TGA VST AFI", 204); }

int TTGA::ReadHeader(plat::ByteReader& file, const char* options) {
    SeekClamped(file, 0);
    uint8_t h[18];
    if (ReadSome(file, h, 18) != 18) return kErrRead;
    idLength_ = h[0];
    mapType_ = h[1];
    imageType_ = h[2];
    const plat::ByteReader r(h, sizeof h);
    firstEntry_ = r.U16At(3);
    mapLength_ = r.U16At(5);
    entrySize_ = h[7];
    const int w = r.U16At(12), ht = r.U16At(14);
    depth_ = h[16];
    descriptor_ = h[17];
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, which is why later code tests
    // imageType_ < 9 for raw data.
    switch (imageType_) {
        case 1: case 9:
            if (depth_ != 8) return kErrPlanes;
            if (entrySize_ != 24) return kErrEntrySize;
            break;
        case 2: case 10:
            if (depth_ != 16 && depth_ != 24 && depth_ != 32) return kErrPlanes;
            break;
        case 3: case 11:
            if (depth_ != 8) return kErrPlanes;
            break;
        default:
            return kErrBitCount;
    }
    if (w == 0 || ht == 0) return kErrZeroSize;
    width_ = w;
    height_ = ht;
    // Depths 16 and 32 also come out as 24 bits, so the source row size differs from the output
    // row size.
    bitCount_ = depth_ == 8 ? 8 : 24;
    colors_ = ColorsForBitCount(bitCount_);
    ComputeSizes();
    return kErrNone;
}

int TTGA::ReadPalette(plat::ByteReader& file, RGBQUAD* table) {
    if (imageType_ == 1 || imageType_ == 9) {
        SeekClamped(file, 18 + uint64_t(idLength_));
        // The map may start above entry 0 or be short; indexes it does not cover stay black. The
        // table must have room for 256 entries.
        std::memset(table, 0, 256 * sizeof(RGBQUAD));
        for (uint32_t i = 0; i < mapLength_; ++i) {
            uint8_t bgr[3];
            if (ReadSome(file, bgr, 3) != 3) return kErrRead;
            // Entries past the 256 a picture can index are read and dropped.
            if (firstEntry_ + i < 256) table[firstEntry_ + i] = RGBQUAD{bgr[0], bgr[1], bgr[2], 0};
        }
    } else {
        for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    return kErrNone;
}

// A colour map is skipped even when the picture does not use it. Entries of 15 bits take two whole
// bytes. With a 10-byte id and 256 entries of 24 bits, pixels start at 18 + 10 + 768 = 796.
uint64_t TTGA::PixelsAt() const {
    const uint64_t map = mapType_ != 0 ? uint64_t(mapLength_) * (entrySize_ == 15 ? 16 : entrySize_) / 8 : 0;
    return 18 + uint64_t(idLength_) + map;
}

// Gives an upper bound, not a proof: packed data can pass and still run out in ReadBits. With
// 3-byte pixels, 10 packed bytes count as (10 + 3) / 4 = 3 packets, at most 384 pixels.
int TTGA::CheckFileHolds(const plat::ByteReader& file) const {
    const uint64_t at = PixelsAt();
    const uint64_t have = file.Size() > at ? file.Size() - at : 0;
    const uint64_t bpp = depth_ / 8, pixels = uint64_t(width_) * uint64_t(height_);
    // A run packet of 1 + bpp bytes gives at most 128 pixels.
    const uint64_t most = imageType_ < 9 ? have / bpp : (have + bpp) / (1 + bpp) * 128;
    return pixels <= most ? kErrNone : kErrRead;
}

int TTGA::ReadBits(plat::ByteReader& file, uint8_t* bits) {
    SeekClamped(file, PixelsAt());
    const size_t R = RowBytes();
    const bool topFirst = descriptor_ & 0x20;
    // Output rows run bottom up, as Targa rows do by default, so only a top-first file needs its
    // row index turned round.
    auto rowPtr = [&](int i) { return bits + R * size_t(topFirst ? height_ - 1 - i : i); };
    const int bpp = depth_ / 8;
    const size_t srcRow = size_t(width_) * size_t(bpp);
    std::vector<uint8_t> tmp(srcRow);
    if (imageType_ < 9) {
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = rowPtr(y);
            if (depth_ == 8 || depth_ == 24) {
                if (ReadSome(file, row, srcRow) != srcRow) return kErrRead;
            } else {
                if (ReadSome(file, tmp.data(), srcRow) != srcRow) return kErrRead;
                if (depth_ == 16) Row16To24(tmp.data(), row, width_);
                else Row32To24(tmp.data(), row, width_);
            }
        }
        return kErrNone;
    }
    // Packets run on across row ends; each row starts at its oriented position.
    const uint64_t total = uint64_t(width_) * uint64_t(height_);
    // Counts pixels across the whole picture; row and column are derived from it, so a packet may
    // cross a row end.
    uint64_t n = 0;
    uint8_t px[4] = {};
    auto put = [&](const uint8_t* p) {
        const int y = int(n / uint64_t(width_)), x = int(n % uint64_t(width_));
        uint8_t* dst = rowPtr(y);
        if (depth_ == 8) {
            dst[x] = p[0];
        } else if (depth_ == 16) {
            Row16To24(p, dst + 3 * size_t(x), 1);
        } else {
            dst[3 * x] = p[0];
            dst[3 * x + 1] = p[1];
            dst[3 * x + 2] = p[2];
        }
        ++n;
    };
    while (n < total) {
        const int h = GetByte(file);
        if (h < 0) return kErrRead;
        if (h & 0x80) {
            if (ReadSome(file, px, size_t(bpp)) != size_t(bpp)) return kErrRead;
            // The low seven bits hold the count less one: 0x83 is 131, giving 4 pixels. A run past
            // the last pixel is cut off.
            for (int i = 0; i < h - 127 && n < total; ++i) put(px);
        } else {
            for (int i = 0; i <= h; ++i) {
                if (ReadSome(file, px, size_t(bpp)) != size_t(bpp)) return kErrRead;
                if (n < total) put(px);
            }
        }
    }
    return kErrNone;
}

}  // namespace img
