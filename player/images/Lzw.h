#pragma once
// LZW decoding for GIF (least significant bit first) and TIFF (most significant
// bit first, code width grows one code early). Each table entry keeps the first
// eight bytes of its string, so a short string is one 8-byte store; a longer one
// is copied from where the output already holds it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace img {

struct LzwResult {
    size_t written = 0;
    bool sawEnd = false;    // the end code was reached
    bool bad = false;       // a code outside the table
    bool overflow = false;  // more output than fits
};

static_assert(std::endian::native == std::endian::little, "string heads are stored as little-endian words");

template <bool kTiff>
LzwResult LzwDecode(const uint8_t* in, size_t inLen, int minCodeSize, uint8_t* out, size_t cap) {
    LzwResult r;
    if (minCodeSize < 1 || minCodeSize > 8) {
        r.bad = true;
        return r;
    }
    uint64_t head[4096];   // first eight bytes of the string
    uint32_t start[4096];  // where the output holds the whole string
    uint16_t len[4096];
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        head[i] = uint64_t(i);
        len[i] = 1;
    }
    // Plain locals (no lambda taking their address) so that they stay in registers.
    const int firstWidth = minCodeSize + 1;
    const int firstGrowAt = kTiff ? (1 << firstWidth) - 1 : (1 << firstWidth);
    int width = firstWidth, next = clear + 2, growAt = firstGrowAt;
    uint32_t mask = (1u << width) - 1;
    int prev = -1;
    size_t prevStart = 0, prevLen = 0;
    uint64_t prevHead = 0;
    uint64_t buf = 0;
    int nbits = 0;
    size_t ip = 0, op = 0;
    for (;;) {
        if (nbits < width) {
            if (ip + 4 <= inLen) {
                uint32_t w4;
                std::memcpy(&w4, in + ip, 4);
                if constexpr (kTiff) buf = (buf << 32) | __builtin_bswap32(w4);
                else buf |= uint64_t(w4) << nbits;
                ip += 4;
                nbits += 32;
            } else {
                while (nbits <= 56 && ip < inLen) {
                    if constexpr (kTiff) buf = (buf << 8) | in[ip++];
                    else buf |= uint64_t(in[ip++]) << nbits;
                    nbits += 8;
                }
                if (nbits < width) break;
            }
        }
        int code;
        if constexpr (kTiff) {
            code = int((buf >> (nbits - width)) & mask);
        } else {
            code = int(buf & mask);
            buf >>= width;
        }
        nbits -= width;
        if (code == clear) {
            width = firstWidth;
            mask = (1u << width) - 1;
            next = clear + 2;
            growAt = firstGrowAt;
            prev = -1;
            continue;
        }
        if (code == end) {
            r.sawEnd = true;
            break;
        }
        size_t curLen;
        uint64_t curHead;
        if (code < next) {
            // Right after a clear only single bytes are below `next`.
            curLen = len[code];
            curHead = head[code];
        } else if (code == next && prev >= 0) {
            // The code being defined: the previous string plus its own first byte.
            curLen = prevLen + 1;
            curHead = prevLen < 8 ? prevHead | (prevHead & 0xFF) << (8 * prevLen) : prevHead;
        } else {
            r.bad = true;
            break;
        }
        uint8_t* to = out + op;
        if (cap - op >= curLen + 8) {
            // Whole 8-byte words: bytes past the string are rewritten by the next codes.
            std::memcpy(to, &curHead, 8);
            if (curLen > 8) {
                const uint8_t* from = code < next ? out + start[code] : out + prevStart;
                for (size_t i = 8; i < curLen; i += 8) std::memcpy(to + i, from + i, 8);
                if (code >= next) to[curLen - 1] = uint8_t(prevHead);
            }
        } else if (cap - op >= curLen) {
            for (size_t i = 0; i < curLen && i < 8; ++i) to[i] = uint8_t(curHead >> (8 * i));
            if (curLen > 8) {
                const uint8_t* from = code < next ? out + start[code] : out + prevStart;
                std::memmove(to + 8, from + 8, curLen - 8 - (code >= next ? 1 : 0));
                if (code >= next) to[curLen - 1] = uint8_t(prevHead);
            }
        } else {
            r.overflow = true;
            break;
        }
        if (prev >= 0 && next < 4096) {
            head[next] = prevLen < 8 ? prevHead | (curHead & 0xFF) << (8 * prevLen) : prevHead;
            start[next] = uint32_t(prevStart);
            len[next] = uint16_t(prevLen + 1);
            if (++next >= growAt && width < 12) {
                ++width;
                mask = (1u << width) - 1;
                growAt = kTiff ? (1 << width) - 1 : (1 << width);
            }
        }
        prev = code;
        prevStart = op;
        prevLen = curLen;
        prevHead = curHead;
        op += curLen;
    }
    // The chunked copies may have run a few bytes past the output: those stay unwritten.
    std::memset(out + op, 0, std::min<size_t>(8, cap - op));
    r.written = op;
    return r;
}

}  // namespace img
