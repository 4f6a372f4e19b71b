/*
 * Reads PCX pictures into bottom-up bitmap rows of 1, 4, 8 or 24 bits. ReadHeader must run first,
 * because the palette, the size check and the pixel decoder work from the depth, plane count and
 * line length it stores. ReadBits then unpacks the run-length data one plane line at a time and
 * merges the planes into a row. Each method moves to its own place in the file, so none depends on
 * where another stopped.
 */
#include "images/PcxReader.h"

#include "bytes/ByteReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace img {

namespace {
// Plane byte to four packed 4-bit pixel bytes with bit 0 of each pixel set where the plane has a 1.
constexpr std::array<uint32_t, 256> kSpread = [] {
    // Byte k of an entry holds pixels 2k and 2k+1, the left one in the high nibble. 0x41 has
    // pixels 1 and 7 set and gives 0x01000001.
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[size_t(b)] |= ((i & 1) ? 0x01u : 0x10u) << (8 * (i / 2));
    return t;
}();
}  // namespace

TPCX::TPCX() { SetFormat("ZSoft PCX", "PCX", 255); }

int TPCX::ReadHeader(plat::ByteReader& file, const char* options) {
    trunc_ = FindOption(options, "trunc") >= 0;
    SeekClamped(file, 0);
    uint8_t h[70];
    if (ReadSome(file, h, 70) != 70) return kErrRead;
    if (h[0] != 10) return kErrSignature;
    version_ = h[1];
    if (version_ == 4 || version_ > 5) return kErrPlanes;
    if (h[2] != 1) return kErrBitCount;
    bitsPerPixel_ = h[3];
    planes_ = h[65];
    // Four 1-bit planes and one 4-bit plane both come out as 4 bits; ReadBits tells them apart by
    // planes_.
    if (bitsPerPixel_ == 1 && planes_ == 1) bitCount_ = 1;
    else if ((bitsPerPixel_ == 1 && planes_ == 4) || (bitsPerPixel_ == 4 && planes_ == 1)) bitCount_ = 4;
    else if (bitsPerPixel_ == 8 && planes_ == 1) bitCount_ = 8;
    else if (bitsPerPixel_ == 8 && planes_ == 3) bitCount_ = 24;
    else return kErrEntrySize;
    const plat::ByteReader r(h, sizeof h);
    const int xmin = r.I16At(4), ymin = r.I16At(6);
    const int xmax = r.I16At(8), ymax = r.I16At(10);
    // The corners are inclusive, so 0 to 639 is 640 pixels. The sums are done in int, where the
    // 16-bit extremes cannot overflow.
    if (xmax - xmin + 1 <= 0 || ymax - ymin + 1 <= 0) return kErrZeroSize;
    width_ = xmax - xmin + 1;
    height_ = ymax - ymin + 1;
    bytesPerLine_ = r.U16At(66);
    std::memcpy(headerPalette_, h + 16, 48);
    colors_ = ColorsForBitCount(bitCount_);
    ComputeSizes();
    return kErrNone;
}

int TPCX::ReadPalette(plat::ByteReader& file, RGBQUAD* table) {
    if (bitCount_ == 1) {
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bitCount_ == 4) {
        // The header stores red, green, blue; RGBQUAD starts with blue, hence the reversed
        // indices.
        for (int i = 0; i < 16; ++i)
            table[i] = RGBQUAD{headerPalette_[3 * i + 2], headerPalette_[3 * i + 1], headerPalette_[3 * i], 0};
    } else {
        if (file.Size() < 769) return kErrCompression;
        // The 256-colour table is the last 769 bytes of the file: a marker byte of 12, then 256
        // triples.
        SeekClamped(file, file.Size() - 769);
        uint8_t pal[769];
        ReadSome(file, pal, 769);
        if (pal[0] != 12) return kErrCompression;
        for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{pal[1 + 3 * i + 2], pal[1 + 3 * i + 1], pal[1 + 3 * i], 0};
    }
    return kErrNone;
}

int TPCX::CheckFileHolds(const plat::ByteReader& file) const {
    // Two bytes give a run of at most 63.
    const uint64_t have = file.Size() > 128 ? file.Size() - 128 : 0;
    // Compares the unpacked size with the most the data could yield. An odd last byte counts as a
    // whole pair: 101 data bytes allow 51 * 63 = 3213. Passing does not prove the data complete;
    // ReadBits still checks for its end.
    const uint64_t need = uint64_t(bytesPerLine_) * planes_ * uint64_t(height_);
    return need <= (have + 1) / 2 * 63 ? kErrNone : kErrRead;
}

int TPCX::ReadBits(plat::ByteReader& file, uint8_t* bits) {
    SeekClamped(file, 128);
    const size_t bpl = bytesPerLine_;
    std::vector<uint8_t> line(bpl);
    // These outlive a decode call, so a run may cross from one plane line into the next.
    int runLeft = 0;
    uint8_t runValue = 0;
    // Bytes of a plane line the file ran out before (n when it gave them all).
    auto decode = [&](uint8_t* dst, size_t n) -> size_t {
        size_t i = 0;
        while (i < n && runLeft > 0) {
            dst[i++] = runValue;
            --runLeft;
        }
        while (i < n) {
            const int b = GetByte(file);
            if (b < 0) return i;
            // Both top bits set mark a run: 0xC5 0x20 gives five bytes of 0x20. A literal of 0xC0
            // or more therefore has to be stored as a run of one.
            if ((b & 0xC0) == 0xC0) {
                int count = b & 0x3F;
                const int v = GetByte(file);
                if (v < 0) return i;
                runValue = uint8_t(v);
                while (count > 0 && i < n) {
                    dst[i++] = runValue;
                    --count;
                }
                // With 10 bytes of the line still open and a run of 20, 10 are written now and 10
                // wait for the next call.
                runLeft = count;
            } else {
                dst[i++] = uint8_t(b);
            }
        }
        // With the "trunc" option a run ends at its line, and the next line starts on a fresh
        // code.
        if (trunc_) runLeft = 0;
        return n;
    };
    // A file that ends before the last plane line's pixels ends early (what
    // is missing of the last line's padding is not needed).
    const size_t pixelBytes = (size_t(width_) * bitsPerPixel_ + 7) / 8;
    // Declared outside the loops because nextLine reads them to recognise the last plane line;
    // each branch below must keep p current.
    int y = 0, p = 0;
    auto nextLine = [&](uint8_t* dst) {
        const size_t got = decode(dst, bpl);
        if (got == bpl) return true;
        const bool lastLine = y == height_ - 1 && p == planes_ - 1;
        std::memset(dst + got, 0, bpl - got);
        return lastLine && got >= pixelBytes;
    };
    const size_t R = RowBytes();
    const int W = width_;
    for (y = 0; y < height_; ++y) {
        uint8_t* row = bits + R * size_t(height_ - 1 - y);
        if (bitCount_ == 24) {
            for (p = 0; p < 3; ++p) {
                if (!nextLine(line.data())) return kErrRead;
                // Planes come red, green, blue, while a row stores blue first.
                const int channel = 2 - p;
                const int n = int(std::min<size_t>(bpl, size_t(W)));
                for (int x = 0; x < n; ++x) row[3 * x + channel] = line[x];
            }
        } else if (bitCount_ == 4 && planes_ == 4) {
            // The planes are merged with OR, so the row must start at zero.
            std::memset(row, 0, R);
            for (p = 0; p < 4; ++p) {
                if (!nextLine(line.data())) return kErrRead;
                const size_t n = std::min<size_t>(bpl * 8, size_t(W));
                // Eight pixels of a plane byte become bit p of four packed bytes.
                for (size_t j = 0; j * 8 < n; ++j) {
                    const size_t left = n - j * 8;
                    // Masks the padding bits of the last byte: with 3 pixels left, 0xFF00 >> 3
                    // ends in 0xE0 and keeps the top three bits. Two row bytes are then written.
                    const uint8_t bits = left >= 8 ? line[j] : uint8_t(line[j] & (0xFF00 >> left));
                    const uint32_t v = kSpread[bits] << p;
                    const size_t bytes = std::min<size_t>(4, (left + 1) / 2);
                    for (size_t k = 0; k < bytes; ++k) row[4 * j + k] |= uint8_t(v >> (8 * k));
                }
            }
        } else {
            p = 0;
            if (!nextLine(line.data())) return kErrRead;
            // One plane is already packed as the row needs it; the shorter length keeps the copy
            // inside both buffers.
            if (const size_t n = std::min(bpl, R)) std::memcpy(row, line.data(), n);
        }
    }
    return kErrNone;
}

std::string TPCX::FailureText(const std::string&, int error) {
    return error == kErrCompression ? "damaged picture data" : "";
}

}  // namespace img
