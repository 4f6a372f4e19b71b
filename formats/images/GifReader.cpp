/*
 * Decodes GIF pictures into a bottom-up bitmap of the logical screen's size with 1, 4 or 8 bits a
 * pixel. ReadHeader must run first: it fixes the size and bit count and notes in streamStart_
 * where the blocks begin. ReadBits then walks the blocks, letting ReadExtension collect control
 * values until ReadImage joins, decodes, clips and draws an image and has ReadPalette fill the
 * colour table. In frame mode resumePosition_, imagesPassed_ and framesWanted_ carry the place in
 * the file from one load to the next.
 */
#include "images/GifReader.h"

#include "bytes/ByteReader.h"
#include "images/Lzw.h"

#include <algorithm>
#include <cstring>

namespace img {

namespace {
// Rounds a table depth up to a bit count used for the bitmap: a table of 8 colours has g = 3 and
// gives 4 bits, one of 32 has g = 5 and gives 8.
int BitCountForTableBits(int g) { return g == 1 ? 1 : g <= 4 ? 4 : 8; }

// Skips data sub-blocks up to and including the terminator; false at the end of the file.
bool SkipSubBlocks(plat::ByteReader& file) {
    for (;;) {
        const int n = GetByte(file);
        if (n < 0) return false;
        if (n == 0) return true;
        SkipClamped(file, uint64_t(n));
    }
}
}  // namespace

TGIF::TGIF() { SetFormat("CompuServe Graphics Interchange Format", "GIF", 119); }

// Depth of the colour table of the image this load returns (0 when it has none),
// so that a local table larger than the global one fits the picture.
int TGIF::LocalBitsOfNextImage(plat::ByteReader& file) {
    const uint64_t keep = file.Pos();
    // The same start as in ReadBits, so the image looked at here is the one that will be drawn.
    SeekClamped(file, frameMode_ && resumePosition_ >= 0 ? uint64_t(resumePosition_) : streamStart_);
    int bits = 0;
    for (;;) {
        const int b = GetByte(file);
        if (b < 0 || b == 0x3B) break;
        if (b == 0x21) {
            if (GetByte(file) < 0 || !SkipSubBlocks(file)) break;
        } else if (b == 0x2C) {
            uint8_t d[9];
            if (ReadSome(file, d, 9) == 9 && (d[8] & 0x80)) bits = (d[8] & 7) + 1;
            break;
        } else if (b != 0) {
            break;
        }
    }
    SeekClamped(file, keep);
    return bits;
}

int TGIF::ReadHeader(plat::ByteReader& file, const char* options) {
    SeekClamped(file, 0);
    char sig[6];
    if (ReadSome(file, sig, 6) != 6 || std::memcmp(sig, "GIF", 3) != 0 ||
        (std::memcmp(sig + 3, "87a", 3) != 0 && std::memcmp(sig + 3, "89a", 3) != 0))
        return kErrSignature;
    uint16_t w, h;
    uint8_t flags, bg, aspect;
    if (!ReadU16(file, w) || !ReadU16(file, h) || !ReadU8(file, flags) || !ReadU8(file, bg) || !ReadU8(file, aspect))
        return kErrRead;
    if (w == 0 || h == 0) return kErrZeroSize;
    // Widened to 64 bits first, as 65535 x 65535 does not fit in an int.
    if (uint64_t(w) * h > kMaxGifScreenPixels) return kErrMemory;
    const int g = (flags & 7) + 1;
    bitCount_ = BitCountForTableBits(g);
    globalTablePresent_ = false;
    globalEntries_ = 0;
    if (flags & 0x80) {
        globalEntries_ = 1 << g;
        if (ReadSome(file, globalTable_, size_t(3 * globalEntries_)) != size_t(3 * globalEntries_)) return kErrRead;
        globalTablePresent_ = true;
        backgroundColor_ = uint32_t(globalTable_[3 * bg]) | uint32_t(globalTable_[3 * bg + 1]) << 8 |
                           uint32_t(globalTable_[3 * bg + 2]) << 16;
    }
    width_ = w;
    height_ = h;
    streamStart_ = file.Pos();
    // Needs streamStart_ set above. A 4-colour global table gives 4 bits, but a 256-colour local
    // table raises the picture to 8, so that ReadImage can accept it.
    if (const int lb = LocalBitsOfNextImage(file); lb > 0)
        bitCount_ = std::max(bitCount_, BitCountForTableBits(lb));
    colors_ = ColorsForBitCount(bitCount_);
    ComputeSizes();
    return kErrNone;
}

int TGIF::ReadPalette(plat::ByteReader& file, RGBQUAD* table) {
    const uint8_t* src = localTablePresent_ ? localTable_ : globalTable_;
    int n = localTablePresent_ ? localEntries_ : globalEntries_;
    if (n == 0 || n > colors_) n = colors_;
    // The file stores red, green, blue; RGBQUAD starts with blue.
    for (int i = 0; i < n; ++i) table[i] = RGBQUAD{src[3 * i + 2], src[3 * i + 1], src[3 * i], 0};
    if (transparent_) {
        transparentIndex_ = std::min(transparentIndex_, 255);
        transparentColor_ = uint32_t(src[3 * transparentIndex_]) | uint32_t(src[3 * transparentIndex_ + 1]) << 8 |
                            uint32_t(src[3 * transparentIndex_ + 2]) << 16;
    }
    return kErrNone;
}

int TGIF::ReadExtension(plat::ByteReader& file) {
    const int label = GetByte(file);
    // The end of the file is no error here: the next GetByte in ReadBits meets it and returns
    // kErrRead.
    if (label < 0) return kErrNone;
    bool netscape = false;
    bool inComment = false;
    for (;;) {
        const int n = GetByte(file);
        if (n <= 0) break;
        uint8_t d[255];
        const size_t got = ReadSome(file, d, size_t(n));
        // A flag byte of 0x09 gives transparent 1, no user input and disposal 2. The delay is
        // stored in hundredths of a second, so 10 becomes 100 milliseconds.
        if (label == 0xF9 && got >= 4) {
            transparent_ = d[0] & 1;
            userInput_ = (d[0] >> 1) & 1;
            disposal_ = (d[0] & 0x1C) >> 2;
            delay_ = plat::ByteReader(d, got).U16At(1) * 10;
            transparentIndex_ = d[3];
        } else if (label == 0xFF) {
            // Tests the flag left by the previous sub-block, so it must come before the line that
            // sets it anew for the next one.
            if (netscape && got >= 3 && d[0] == 1) loopCount_ = plat::ByteReader(d, got).U16At(1);
            netscape = got <= 11 && std::memcmp(d, "NETSCAPE2.0", got) == 0;
        } else if (label == 0xFE) {
            comment_.append(reinterpret_cast<const char*>(d), got);
            inComment = true;
        }
        if (got < size_t(n)) break;
    }
    (void)inComment;
    return kErrNone;
}

int TGIF::ReadImage(plat::ByteReader& file, uint8_t* bits) {
    // Cleared first, or ReadPalette would take the table of an earlier image.
    localTablePresent_ = false;
    uint16_t left, top, w, h;
    uint8_t flags;
    if (!ReadU16(file, left) || !ReadU16(file, top) || !ReadU16(file, w) || !ReadU16(file, h) || !ReadU8(file, flags))
        return kErrRead;
    interlaced_ = flags & 0x40;
    storedLeft_ = left;
    storedTop_ = top;
    if (flags & 0x80) {
        const int n = 1 << ((flags & 7) + 1);
        // The bitmap's depth is already fixed by ReadHeader, so a table with more colours than it
        // can hold is refused.
        if (n > (1 << bitCount_)) return kErrIndex;
        if (ReadSome(file, localTable_, size_t(3 * n)) != size_t(3 * n)) return kErrRead;
        localEntries_ = n;
        localTablePresent_ = true;
    } else {
        localEntries_ = globalEntries_;
        if (!globalTablePresent_) return kErrIndex;
    }
    const int s = GetByte(file);
    if (s < 0) return kErrRead;
    data_.clear();
    // A file that ends amid the data is read as far as it goes: decoding stops
    // at the end code, so an image whose end code is there is whole.
    bool cut = false;
    for (;;) {
        const int n = GetByte(file);
        if (n < 0) {
            cut = true;
            break;
        }
        if (n == 0) break;
        const size_t at = data_.size();
        data_.resize(at + size_t(n));
        const size_t got = ReadSome(file, data_.data() + at, size_t(n));
        if (got != size_t(n)) {
            data_.resize(at + got);
            cut = true;
            break;
        }
    }
    const uint64_t pixels = uint64_t(w) * h;
    // Refused before the index buffer when the codes cannot reach the image's size.
    if (pixels > LzwMaxOutput(data_.size(), s)) return cut ? kErrRead : kErrBrokenData;
    if (pixels + 256 > gMaxBlockBytes) return kErrMemory;
    // The buffer starts as zeros, so pixels missing before an early end code come out as index 0.
    index_.assign(size_t(pixels + 256 + kLzwSlack), 0);
    const LzwResult r = LzwDecode<false>(data_.data(), data_.size(), s, index_.data(), size_t(pixels + 256));
    if (cut && !r.sawEnd) return kErrRead;
    // Without an end code the pixel count must match exactly; with one, a shorter image is
    // accepted.
    if (r.bad || r.overflow || (!r.sawEnd && r.written != pixels)) return kErrBrokenData;

    const int W = width_, H = height_;
    int copyH = h, copyW = w;
    // On a screen 100 high, an image at top 90 with 20 rows keeps 10; one of them starting at row
    // 100 or below is refused.
    if (top + h > H) {
        if (top >= H) return kErrOutside;
        copyH = H - top;
    }
    if (left + w > W) {
        if (left >= W) return kErrOutside;
        copyW = W - left;
    }
    imageLeft_ = left;
    imageTop_ = top;
    imageWidth_ = w;
    imageHeight_ = copyH;

    // Image row of each decoded row: interlaced images store rows 0, 8, 16 ...,
    // then 4, 12 ..., then 2, 6 ..., then the odd rows, over the stored height.
    const size_t rowBytes = RowBytes();
    const unsigned mask = (1u << bitCount_) - 1;
    // Rows are counted from the top of the image while the bitmap is stored bottom row first. Rows
    // cut off by the screen are dropped here, since the interlaced loop passes them too.
    auto drawRow = [&](int imageRow, const uint8_t* src) {
        if (imageRow >= copyH) return;
        uint8_t* dst = bits + size_t(H - 1 - (top + imageRow)) * rowBytes;
        if (bitCount_ == 8) {
            std::memcpy(dst + left, src, size_t(copyW));
        } else if (bitCount_ == 4) {
            for (int x = 0; x < copyW; ++x) {
                const int px = left + x;
                const uint8_t v = src[x] & mask;
                uint8_t& b = dst[px / 2];
                b = (px & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | v << 4);
            }
        } else {
            for (int x = 0; x < copyW; ++x) {
                const int px = left + x;
                const uint8_t bit = uint8_t(0x80 >> (px & 7));
                uint8_t& b = dst[px / 8];
                b = (src[x] & 1) ? uint8_t(b | bit) : uint8_t(b & ~bit);
            }
        }
    };
    if (!interlaced_) {
        for (int r2 = 0; r2 < copyH; ++r2) drawRow(r2, index_.data() + size_t(r2) * w);
    } else {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        // Counts rows in stream order over the stored height h, so the source row stays right when
        // the image is clipped. With h = 10 the rows come as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        int decoded = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < h; row += kStep[pass], ++decoded)
                drawRow(row, index_.data() + size_t(decoded) * w);
    }
    index_.clear();
    return ReadPalette(file, colorTable_);
}

int TGIF::ReadBits(plat::ByteReader& file, uint8_t* bits) {
    SeekClamped(file, frameMode_ && resumePosition_ >= 0 ? uint64_t(resumePosition_) : streamStart_);
    // Graphic control values belong to the one image that follows them.
    transparent_ = userInput_ = false;
    disposal_ = delay_ = transparentIndex_ = 0;
    bool trailer = false;
    for (;;) {
        const int b = GetByte(file);
        if (b < 0) return kErrRead;
        if (b == 0x21) {
            ReadExtension(file);
        } else if (b == 0x2C) {
            if (int rc = ReadImage(file, bits)) return rc;
            ++imagesPassed_;
        } else if (b == 0x3B) {
            trailer = true;
        } else if (b != 0) {
            return kErrBitCount;
        }
        // imagesPassed_ starts at -1 and framesWanted_ at 0, so the first image matches. Frame
        // mode then asks for one more and notes where the next load goes on; an image that failed
        // has returned before this, leaving the position unchanged.
        if (imagesPassed_ == framesWanted_) {
            if (frameMode_) {
                ++framesWanted_;
                resumePosition_ = int64_t(file.Pos());
            }
            break;
        }
        if (trailer) break;
    }
    // Reaching the trailer in frame mode means that no frame was left to draw.
    if (frameMode_) return trailer ? kErrNoFrame : kErrNone;
    return imagesPassed_ < framesWanted_ ? kErrNoFrame : kErrNone;
}

}  // namespace img
