#pragma once
// LZW decoding for GIF (least significant bit first) and TIFF (most significant
// bit first, code width grows one code early). Each table entry keeps the first
// eight bytes of its string, so a short string is one 8-byte store; a longer one
// is copied from where the output already holds it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes/ByteReader.h"

namespace img {

struct LzwResult {
    size_t written = 0;
    bool sawEnd = false;    // the end code was reached
    bool bad = false;       // a code outside the table
    bool overflow = false;  // more output than fits
};

static_assert(std::endian::native == std::endian::little, "string heads are stored as little-endian words");

// Decodes into out[0, cap); `out` must have 8 writable bytes past `cap` (kLzwSlack).
inline constexpr size_t kLzwSlack = 8;

template <bool kTiff>
LzwResult LzwDecode(const uint8_t* in, size_t inLen, int minCodeSize, uint8_t* out, size_t cap) {
    LzwResult r;
    if (minCodeSize < 1 || minCodeSize > 8 || (kTiff && minCodeSize != 8)) {
        r.bad = true;
        return r;
    }
    uint64_t head[4096];   // first eight bytes of the string
    uint32_t start[4096];  // where the output holds the whole string
    uint16_t len[4096];
    const int clear = kTiff ? 256 : 1 << minCodeSize;
    for (int i = 0; i < clear; ++i) {
        head[i] = uint64_t(i);
        len[i] = 1;
    }
    const int firstWidth = kTiff ? 9 : minCodeSize + 1;
    const int firstGrowAt = kTiff ? (1 << firstWidth) - 1 : (1 << firstWidth);
    int width = firstWidth, next = clear + 2, growAt = firstGrowAt;
    // The previous string ends where the output stands; length 0 = none since a clear.
    size_t prevLen = 0;
    uint64_t prevHead = 0;
    uint64_t buf = 0;
    int nbits = 0;
    const uint8_t* ip = in;
    const uint8_t* const inEnd = in + inLen;
    size_t op = 0;
    for (;;) {
        if (nbits < width) {
            if (inEnd - ip >= 4) {
                if constexpr (kTiff) buf = (buf << 32) | plat::ByteReader::Be32(ip);
                else buf |= uint64_t(plat::ByteReader::Le32(ip)) << nbits;
                ip += 4;
                nbits += 32;
            } else {
                while (nbits <= 56 && ip < inEnd) {
                    if constexpr (kTiff) buf = (buf << 8) | *ip++;
                    else buf |= uint64_t(*ip++) << nbits;
                    nbits += 8;
                }
                if (nbits < width) break;
            }
        }
        int code;
        nbits -= width;
        if constexpr (kTiff) {
            code = int((buf >> nbits) & ((1u << width) - 1));
        } else {
            code = int(buf & ((1u << width) - 1));
            buf >>= width;
        }
        if (code >= clear && code <= clear + 1) {
            if (code == clear + 1) {
                r.sawEnd = true;
                break;
            }
            width = firstWidth;
            next = clear + 2;
            growAt = firstGrowAt;
            prevLen = 0;
            continue;
        }
        size_t curLen;
        uint64_t curHead;
        const uint8_t* from;
        if (code < next) {
            // Right after a clear only single bytes are below `next`.
            curLen = len[code];
            curHead = head[code];
            from = out + start[code];
        } else if (code == next && prevLen != 0) {
            // The code being defined: the previous string plus its own first byte.
            curLen = prevLen + 1;
            curHead = prevLen < 8 ? prevHead | (prevHead & 0xFF) << (8 * prevLen) : prevHead;
            from = out + op - prevLen;
        } else {
            r.bad = true;
            break;
        }
        if (curLen > cap - op) {
            r.overflow = true;
            break;
        }
        uint8_t* to = out + op;
        // Whole 8-byte words: bytes past the string are rewritten by the next codes.
        // The head holds the string's first byte lowest: stored little-endian.
        uint64_t headBytes = curHead;
        if constexpr (std::endian::native == std::endian::big) headBytes = __builtin_bswap64(headBytes);
        std::memcpy(to, &headBytes, 8);
        if (curLen > 8) {
            for (size_t i = 8; i < curLen; i += 8) std::memcpy(to + i, from + i, 8);
            if (code >= next) to[curLen - 1] = uint8_t(prevHead);
        }
        if (prevLen != 0 && next < 4096) {
            head[next] = prevLen < 8 ? prevHead | (curHead & 0xFF) << (8 * prevLen) : prevHead;
            start[next] = uint32_t(op - prevLen);
            len[next] = uint16_t(prevLen + 1);
            if (++next >= growAt && width < 12) {
                ++width;
                growAt = kTiff ? (1 << width) - 1 : (1 << width);
            }
        }
        prevLen = curLen;
        prevHead = curHead;
        op += curLen;
    }
    // The word stores may have run up to 8 bytes past the output: those stay unwritten.
    std::memset(out + op, 0, 8);
    r.written = op;
    return r;
}

}  // namespace img
