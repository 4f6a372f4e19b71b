/*
 * Decodes the first image of a TIFF file into a bottom-up picture of 1, 4, 8 or 24 bits.
 * ReadHeader borrows the file's bytes, gathers the tags and refuses layouts the rest cannot
 * handle; ReadPalette, CheckFileHolds and ReadBits then work from those fields. CheckFileHolds
 * must pass before ReadBits, which follows strip offsets without testing them again. ReadBits
 * unpacks strip by strip and hands each row to StoreRow, and on reaching its end it lets go of the
 * borrowed bytes.
 */
#include "images/TifReader.h"

#include "bytes/ByteReader.h"
#include "images/Lzw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if QMV_TIF_SSSE3
#include <tmmintrin.h>
#endif

namespace img {

TTIF::TTIF() { SetFormat("Tagged Image File Format", "TIF", 119); }

// Reads in the byte order the header chose. When the value does not fit in the file, v is left
// untouched, so callers either test the result or set v beforehand. The offset is compared in 64
// bits before it is narrowed to size_t.
bool TTIF::U16(uint64_t off, uint32_t& v) const {
    const plat::ByteReader r(copy_, copySize_);
    if (off > copySize_ || !r.HasAt(size_t(off), 2)) return false;
    v = little_ ? r.U16At(size_t(off)) : r.U16BeAt(size_t(off));
    return true;
}

bool TTIF::U32(uint64_t off, uint32_t& v) const {
    const plat::ByteReader r(copy_, copySize_);
    if (off > copySize_ || !r.HasAt(size_t(off), 4)) return false;
    v = little_ ? r.U32At(size_t(off)) : r.U32BeAt(size_t(off));
    return true;
}

// Type 3 arrays hold two-byte values; other types are read as four-byte values. An element outside
// the file reads as 0.
uint32_t TTIF::StripValue(uint64_t pos, int type, uint32_t i) const {
    uint32_t v = 0;
    if (type == 3) U16(pos + 2 * uint64_t(i), v);
    else U32(pos + 4 * uint64_t(i), v);
    return v;
}

// Starts at pixel from, so it can finish a row that the vector loop left incomplete.
void SwapRedBluePortable(const uint8_t* src, uint8_t* dst, int from, int w) {
    for (int x = from; x < w; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
    }
}

#if QMV_TIF_SSSE3
namespace {
// Five pixels per step; the sixteenth byte is rewritten by the next step.
__attribute__((target("ssse3"))) int SwapRedBlueSsse3(const uint8_t* src, uint8_t* dst, int w) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    // Each step loads and stores 16 bytes but advances 15, so six pixels (18 bytes) must remain to
    // stay inside the row. With w = 11 it runs at x = 0 and 5 and returns 10. At least one pixel
    // is left after a step, and the portable loop then rewrites the stray sixteenth byte.
    for (; x + 6 <= w; x += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(v, order));
    }
    return x;
}
}  // namespace
#endif

void SwapRedBlue(const uint8_t* src, uint8_t* dst, int w) {
    int x = 0;
#if QMV_TIF_SSSE3
    // The processor is asked once; later rows reuse the answer.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) x = SwapRedBlueSsse3(src, dst, w);
#endif
    SwapRedBluePortable(src, dst, x, w);
}

bool SwapRedBlueHasFastPath() {
#if QMV_TIF_SSSE3
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

namespace {
int ClampPels(double v) {
    // Written as a negated test so that NaN also gives 0. The upper limit is needed because
    // converting an out-of-range double to int is undefined.
    if (!(v > 0)) return 0;
    return v >= 2147483647.0 ? 2147483647 : int(v);
}
}  // namespace

int TTIF::ReadHeader(plat::ByteReader& file, const char* options) {
    // Only a pointer is kept, so the file's bytes must stay alive and in place until ReadBits has
    // finished.
    copy_ = file.Data();
    copySize_ = file.Size();
    if (copySize_ < 8) return copySize_ >= 2 ? kErrNoFrame : kErrRead;
    // The byte order must be settled before the first U16 or U32 call. Those two calls cannot fail
    // here, since at least 8 bytes are present.
    if (copy_[0] == 'I' && copy_[1] == 'I') little_ = true;
    else if (copy_[0] == 'M' && copy_[1] == 'M') little_ = false;
    else return kErrNoFrame;
    uint32_t magic, ifd, entries;
    U16(2, magic);
    U32(4, ifd);
    if (magic != 42 || ifd == 0) return kErrSignature;
    if (!U16(ifd, entries)) return kErrRead;

    // Values for tags the file leaves out, also clearing what an earlier header set. A strip byte
    // count of zero entries makes StripBytes fall back to the rest of the file.
    imageWidth_ = imageLength_ = 0;
    bitsPerSample_ = samplesPerPixel_ = compression_ = 1;
    photometric_ = 0;
    rowsPerStrip_ = -1;
    stripOffsets_ = stripByteCounts_ = 0;
    stripOffsetsCount_ = stripByteCountsCount_ = 0;
    stripOffsetsType_ = stripByteCountsType_ = 4;
    xResolution_ = yResolution_ = 0;
    resolutionUnit_ = 2;
    colorMap_ = 0;
    fillOrder_ = planarConfig_ = predictor_ = 1;
    extraSamples_ = tileWidth_ = tileLength_ = 0;

    for (uint32_t e = 0; e < entries; ++e) {
        const uint64_t at = uint64_t(ifd) + 2 + 12 * uint64_t(e);
        uint32_t tag, type, count, value, v16;
        if (!U16(at, tag) || !U16(at + 2, type) || !U32(at + 4, count) || !U32(at + 8, value)) return kErrRead;
        // A short sits in the first two bytes of the value field. In a big-endian file a 3 is
        // stored as 00 03 00 00, which read as four bytes would be 0x30000, so shorts need their
        // own read.
        U16(at + 8, v16);
        const uint32_t scalar = type == 3 ? v16 : value;
        // Arrays of values that fit the four bytes of the field are stored in it.
        const uint64_t arrayPos = uint64_t(count) * (type == 3 ? 2 : 4) <= 4 ? at + 8 : value;
        // A rational is a numerator and a denominator of four bytes each, stored at the offset in
        // value. A zero denominator gives 0, and an unreadable pair leaves the default.
        auto rational = [&](double& out) {
            uint32_t num, den;
            if (U32(value, num) && U32(uint64_t(value) + 4, den)) out = den ? double(num) / den : 0;
        };
        switch (tag) {
            case 256: imageWidth_ = int(std::min<uint32_t>(scalar, INT32_MAX)); break;
            case 257: imageLength_ = int(std::min<uint32_t>(scalar, INT32_MAX)); break;
            // With several samples, the first three must all be 8 bits. Any other set becomes 0, a
            // depth that the photometric switch below refuses.
            case 258:
                if (count <= 1) {
                    bitsPerSample_ = int(v16);
                } else {
                    const uint64_t pos = uint64_t(count) * 2 <= 4 ? at + 8 : value;
                    uint32_t a = 0, b = 0, c = 0;
                    const bool ok = count >= 3 && U16(pos, a) && U16(pos + 2, b) && U16(pos + 4, c);
                    bitsPerSample_ = ok && a == 8 && b == 8 && c == 8 ? 8 : 0;
                }
                break;
            case 259: compression_ = int(v16); break;
            case 262: photometric_ = int(v16); break;
            case 266: fillOrder_ = int(v16); break;
            case 273:
                stripOffsets_ = arrayPos;
                stripOffsetsCount_ = count;
                stripOffsetsType_ = int(type);
                break;
            case 277: samplesPerPixel_ = int(v16); break;
            case 278: rowsPerStrip_ = scalar; break;
            case 279:
                stripByteCounts_ = arrayPos;
                stripByteCountsCount_ = count;
                stripByteCountsType_ = int(type);
                break;
            case 282: rational(xResolution_); break;
            case 283: rational(yResolution_); break;
            case 284: planarConfig_ = int(v16); break;
            case 296: resolutionUnit_ = int(v16); break;
            case 317: predictor_ = int(v16); break;
            // Taken as an offset without the stored-in-field case: even a 16-colour map needs 96
            // bytes, far more than the field's four.
            case 320: colorMap_ = value; break;
            case 322: tileWidth_ = int(scalar); break;
            case 323: tileLength_ = int(scalar); break;
            case 338: extraSamples_ = int(v16); break;
            default: break;
        }
    }
    // The header refuses CCITT and old JPEG and the layouts below; the sample
    // layout is judged before a compression the strips cannot be decoded with.
    if (compression_ == 3 || compression_ == 4 || compression_ == 6 || fillOrder_ != 1 || planarConfig_ != 1 ||
        extraSamples_ != 0 || (predictor_ != 1 && bitsPerSample_ != 8) || tileWidth_ != 0 || tileLength_ != 0 ||
        stripOffsetsCount_ == 0)
        return kErrUnsupported;
    // The photometric value settles the output depth and where the palette comes from: 0 and 1 are
    // grey, 2 is red-green-blue, 3 uses the file's colour map.
    switch (photometric_) {
        case 0:
        case 1:
            if (samplesPerPixel_ != 1 || (bitsPerSample_ != 8 && bitsPerSample_ != 4 && bitsPerSample_ != 1))
                return kErrIndex;
            bitCount_ = bitsPerSample_;
            greyRamp_ = true;
            break;
        case 2:
            if (samplesPerPixel_ != 3 || bitsPerSample_ != 8) return kErrIndex;
            bitCount_ = 24;
            greyRamp_ = false;
            break;
        case 3:
            if (samplesPerPixel_ != 1 || (bitsPerSample_ != 8 && bitsPerSample_ != 4)) return kErrIndex;
            bitCount_ = bitsPerSample_;
            greyRamp_ = false;
            break;
        case 4: case 5: case 6: case 8:
            return kErrUnsupported;
        default:
            return kErrIndex;
    }
    // Only raw, LZW and PackBits strips are decoded; any other compression is
    // refused here, before the strip sizes are weighed against it.
    if (compression_ != 1 && compression_ != 5 && compression_ != 32773) return kErrUnsupported;
    // The strip arrays must lie inside the file.
    const auto arrayEnd = [](uint64_t pos, uint32_t count, int type) { return pos + uint64_t(count) * (type == 3 ? 2 : 4); };
    // The sums are made in 64 bits, so a huge count cannot wrap round and appear to fit.
    if (arrayEnd(stripOffsets_, stripOffsetsCount_, stripOffsetsType_) > copySize_ ||
        arrayEnd(stripByteCounts_, stripByteCountsCount_, stripByteCountsType_) > copySize_)
        return kErrRead;
    if (imageWidth_ == 0 || imageLength_ == 0) return kErrZeroSize;
    width_ = imageWidth_;
    height_ = imageLength_;
    // Unit 3 is per centimetre; other units are treated as per inch. 300 per inch gives 300 *
    // 39.37007874, cut to 11811 per metre. A zero resolution under a unit that is neither gets a
    // fixed 2953.
    auto pels = [&](double res) {
        if (resolutionUnit_ == 3) return ClampPels(res * 100);
        if (resolutionUnit_ != 2 && res == 0) return 2953;
        return ClampPels(res * 0.3937007874 * 100);
    };
    xPelsPerMeter_ = pels(xResolution_);
    yPelsPerMeter_ = pels(yResolution_);
    colors_ = ColorsForBitCount(bitCount_);
    ComputeSizes();
    return kErrNone;
}

// Bytes in one unpacked file row, which ends on a whole byte without the padding of a DIB row. A
// width of 10 takes 2 bytes at 1 bit, 5 at 4 bits and 30 at 24 bits.
uint64_t TTIF::SourceRowBytes() const {
    return bitCount_ == 1 ? (uint64_t(width_) + 7) / 8 : bitCount_ == 4 ? (uint64_t(width_) + 1) / 2
                                                                        : uint64_t(width_) * uint64_t(bitCount_ / 8);
}

// A missing, zero or oversized value means one strip holds the whole picture. After a good header
// the result is at least 1, so callers can divide by it.
int64_t TTIF::RowsPerStrip() const {
    return rowsPerStrip_ <= 0 || rowsPerStrip_ > imageLength_ ? imageLength_ : rowsPerStrip_;
}

// Without a byte count for this strip, everything from its offset to the end of the file is taken;
// an offset past the end gives 0.
uint64_t TTIF::StripBytes(uint32_t i) const {
    const uint64_t off = StripValue(stripOffsets_, stripOffsetsType_, i);
    if (i < stripByteCountsCount_) return StripValue(stripByteCounts_, stripByteCountsType_, i);
    return off < copySize_ ? copySize_ - off : 0;
}

// Every strip the picture needs lies in the file, and its bytes can decode to its rows.
int TTIF::CheckFileHolds(const plat::ByteReader&) const {
    const int64_t rps = RowsPerStrip();
    // Rounds up: 100 rows at 30 per strip need 4 strips, and the last holds only 10 rows.
    const uint64_t strips = uint64_t((int64_t(imageLength_) + rps - 1) / rps);
    if (strips > stripOffsetsCount_) return kErrRead;
    const uint64_t srcRow = SourceRowBytes();
    for (uint64_t i = 0; i < strips; ++i) {
        const uint64_t off = StripValue(stripOffsets_, stripOffsetsType_, uint32_t(i));
        const uint64_t count = StripBytes(uint32_t(i));
        // The offset is tested first so that the subtraction cannot wrap below zero.
        if (off > copySize_ || count > copySize_ - off) return kErrRead;
        const uint64_t rows = std::min<uint64_t>(uint64_t(rps), uint64_t(imageLength_) - i * uint64_t(rps));
        // The most bytes the strip could unpack to. PackBits yields at most 128 bytes from a
        // two-byte run, so 3 bytes count as 2 * 128 = 256.
        const uint64_t most = compression_ == 5       ? LzwMaxOutput(count, 8)
                            : compression_ == 32773 ? (count + 1) / 2 * 128
                                                    : count;
        if (srcRow * rows > most) return kErrRead;
    }
    return kErrNone;
}

int TTIF::ReadPalette(plat::ByteReader& file, RGBQUAD* table) {
    const int n = 1 << bitCount_;
    if (greyRamp_) {
        // The step spreads the indexes over 0 to 255: at 4 bits, 15 * 17 = 255. Photometric 0
        // means zero is white, so there the ramp runs backwards and index 0 gets 255.
        const int step = bitCount_ == 8 ? 1 : bitCount_ == 4 ? 17 : 255;
        for (int i = 0; i < n; ++i) {
            const uint8_t g = uint8_t(photometric_ == 1 ? step * i : step * (n - 1 - i));
            table[i] = RGBQUAD{g, g, g, 0};
        }
        return kErrNone;
    }
    // The map holds all reds, then all greens, then all blues, two bytes each, hence 6 bytes per
    // entry. This test covers the unchecked reads in the loop.
    if (colorMap_ + 6 * uint64_t(n) > copySize_) return kErrRead;
    for (int i = 0; i < n; ++i) {
        uint32_t r, g, b;
        U16(colorMap_ + 2 * i, r);
        U16(colorMap_ + 2 * (n + i), g);
        U16(colorMap_ + 2 * (2 * n + i), b);
        // Map values are 16 bits wide; the high byte is kept, so 0xFFFF becomes 255.
        table[i] = RGBQUAD{uint8_t(b >> 8), uint8_t(g >> 8), uint8_t(r >> 8), 0};
    }
    return kErrNone;
}

void TTIF::StoreRow(uint8_t* bits, int row, const uint8_t* src) {
    // File rows come top first and the picture is stored bottom first, so row 0 goes to the last
    // place.
    uint8_t* dst = bits + size_t(height_ - 1 - row) * RowBytes();
    const int w = width_;
    switch (bitCount_) {
        case 1: std::memcpy(dst, src, size_t(w + 7) / 8); break;
        case 4: std::memcpy(dst, src, size_t(w + 1) / 2); break;
        case 8:
            if (predictor_ == 2) {
                // Predictor 2 stores differences from the pixel to the left, starting afresh on
                // each row. Sums wrap at 256: 250 followed by a difference of 10 gives 4.
                uint8_t acc = 0;
                for (int x = 0; x < w; ++x) dst[x] = acc = uint8_t(acc + src[x]);
            } else {
                std::memcpy(dst, src, size_t(w));
            }
            break;
        case 24:
            if (predictor_ == 2) {
                // Each channel has its own running sum, because differences are between like
                // samples of neighbouring pixels. The bytes are swapped to blue, green, red on the
                // way out.
                uint8_t r = 0, g = 0, b = 0;
                for (int x = 0; x < w; ++x) {
                    r = uint8_t(r + src[3 * x]);
                    g = uint8_t(g + src[3 * x + 1]);
                    b = uint8_t(b + src[3 * x + 2]);
                    dst[3 * x] = b;
                    dst[3 * x + 1] = g;
                    dst[3 * x + 2] = r;
                }
            } else {
                SwapRedBlue(src, dst, w);
            }
            break;
        default: break;
    }
}

int TTIF::ReadBits(plat::ByteReader& file, uint8_t* bits) {
    // The pointer is null before a header is read and after a decode has run to its end, so
    // another decode needs ReadHeader again.
    if (!copy_) return kErrMemory;
    if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 24) return kErrNone;
    const int64_t length = imageLength_;
    const int64_t rps = RowsPerStrip();
    if (rps <= 0) return kErrNone;
    const int64_t strips = (length + rps - 1) / rps;
    const uint64_t srcRow = SourceRowBytes();
    if (srcRow == 0) return kErrNone;
    int rc = kErrNone;
    for (int64_t i = 0; i < strips && rc == kErrNone; ++i) {
        if (uint64_t(i) >= stripOffsetsCount_) break;
        // CheckFileHolds has placed every strip inside the file.
        const uint64_t off = StripValue(stripOffsets_, stripOffsetsType_, uint32_t(i));
        const uint64_t count = StripBytes(uint32_t(i));
        const uint8_t* in = copy_ + off;
        const int64_t firstRow = i * rps;
        const int64_t rowsHere = std::min(rps, length - firstRow);
        const uint64_t need = srcRow * uint64_t(rowsHere);
        const uint8_t* data = nullptr;
        uint64_t have = 0;
        switch (compression_) {
            case 1:
                data = in;
                have = count;
                break;
            case 5: {
                if (need > gMaxBlockBytes) return kErrMemory;
                // The buffer is kept between strips and only grows. The LZW decoder is given
                // kLzwSlack bytes beyond the output it is asked for.
                if (strip_.size() < need + kLzwSlack) strip_.resize(size_t(need + kLzwSlack));
                LzwResult r = LzwDecode<true>(in, size_t(count), 8, strip_.data(), size_t(need));
                data = strip_.data();
                have = r.written;
                break;
            }
            case 32773: {
                if (need > gMaxBlockBytes) return kErrMemory;
                if (strip_.size() < need) strip_.resize(size_t(need));
                uint64_t ip = 0, op = 0;
                // PackBits: a byte n below 128 is followed by n + 1 literal bytes, one above 128
                // repeats the next byte 257 - n times, and 128 does nothing. So 2 copies three
                // bytes and 254 repeats one byte three times. Lengths are cut to the room left in
                // the strip and, for literals, to the input left.
                while (ip < count && op < need) {
                    const uint8_t n = in[ip++];
                    if (n == 128) continue;
                    if (n > 128) {
                        if (ip >= count) break;
                        const uint64_t k = std::min<uint64_t>(257 - n, need - op);
                        std::memset(strip_.data() + op, in[ip++], size_t(k));
                        op += k;
                    } else {
                        const uint64_t k = std::min<uint64_t>({uint64_t(n) + 1, need - op, count - ip});
                        std::memcpy(strip_.data() + op, in + ip, size_t(k));
                        op += k;
                        // Steps over the full literal length even when the copy was cut short;
                        // passing count simply ends the loop.
                        ip += uint64_t(n) + 1;
                    }
                }
                data = strip_.data();
                have = op;
                break;
            }
            default:
                rc = kErrUnsupported;
                // Continues the strip loop, whose condition then sees rc and stops. ReadHeader has
                // already refused such compressions.
                continue;
        }
        // Rows the strip's data do not reach keep the zeros of the block.
        const int64_t rows = std::min<int64_t>(rowsHere, int64_t(have / srcRow));
        for (int64_t j = 0; j < rows; ++j) StoreRow(bits, int(firstRow + j), data + uint64_t(j) * srcRow);
    }
    strip_.clear();
    strip_.shrink_to_fit();
    copy_ = nullptr;
    return rc;
}

// Only these two codes have wording of their own here; any other gives an empty string.
std::string TTIF::FailureText(const std::string&, int error) {
    if (error == kErrIndex) return "a picture variant that is not read";
    if (error == kErrNoFrame) return "not a picture of the kind its extension names";
    return {};
}

}  // namespace img
