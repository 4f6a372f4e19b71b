#pragma once
// LZW decoding for GIF (least significant bit first) and TIFF (most significant
// bit first, code width grows one code early). Each code's string is found in
// the output already written, so a code costs one copy.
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

template <bool kTiff>
LzwResult LzwDecode(const uint8_t* in, size_t inLen, int minCodeSize, uint8_t* out, size_t cap) {
    LzwResult r;
    if (minCodeSize < 1 || minCodeSize > 8) {
        r.bad = true;
        return r;
    }
    uint32_t start[4096];
    uint16_t len[4096];
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int width = minCodeSize + 1;
    int next = clear + 2;
    int prev = -1;
    size_t prevStart = 0, prevLen = 0;
    uint64_t buf = 0;
    int nbits = 0;
    size_t ip = 0;
    size_t op = 0;
    for (;;) {
        while (nbits <= 56 && ip < inLen) {
            if constexpr (kTiff) buf = (buf << 8) | in[ip++];
            else buf |= uint64_t(in[ip++]) << nbits;
            nbits += 8;
        }
        if (nbits < width) break;
        int code;
        if constexpr (kTiff) {
            code = int((buf >> (nbits - width)) & ((1u << width) - 1));
        } else {
            code = int(buf & ((1u << width) - 1));
            buf >>= width;
        }
        nbits -= width;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) {
            r.sawEnd = true;
            break;
        }
        const size_t curStart = op;
        size_t curLen;
        if (prev < 0) {
            if (code > clear) {
                r.bad = true;
                break;
            }
            if (op >= cap) {
                r.overflow = true;
                break;
            }
            out[op++] = uint8_t(code);
            curLen = 1;
        } else {
            if (code > next) {
                r.bad = true;
                break;
            }
            if (code < clear) {
                if (op >= cap) {
                    r.overflow = true;
                    break;
                }
                out[op++] = uint8_t(code);
                curLen = 1;
            } else if (code < next) {
                curLen = len[code];
                if (curLen > cap - op) {
                    r.overflow = true;
                    break;
                }
                const uint8_t* src = out + start[code];
                uint8_t* dst = out + op;
                if (curLen <= 8) {
                    for (size_t i = 0; i < curLen; ++i) dst[i] = src[i];
                } else {
                    std::memcpy(dst, src, curLen);
                }
                op += curLen;
            } else {
                // The code being defined: the previous string plus its own first byte.
                curLen = prevLen + 1;
                if (curLen > cap - op) {
                    r.overflow = true;
                    break;
                }
                std::memmove(out + op, out + prevStart, prevLen);
                out[op + prevLen] = out[prevStart];
                op += curLen;
            }
            if (next < 4096) {
                start[next] = uint32_t(prevStart);
                len[next] = uint16_t(prevLen + 1 > 0xFFFF ? 0xFFFF : prevLen + 1);
                ++next;
                const int limit = kTiff ? (1 << width) - 1 : (1 << width);
                if (next >= limit && width < 12) ++width;
            }
        }
        prev = code;
        prevStart = curStart;
        prevLen = curLen;
    }
    r.written = op;
    return r;
}

}  // namespace img
