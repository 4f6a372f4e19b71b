/*
 * Converts between 1252 bytes and UTF-8 one character at a time, with a Unicode code point as the
 * step between. One table of 32 entries serves both directions: indexed by byte on the way out,
 * searched by value on the way back. Both functions that take UTF-8 read it through the same
 * strict decoder, so a text passes as representable exactly when its conversion needs no
 * substitute '?'.
 */
#include "text/Cp1252.h"

#include <array>

namespace plat {
namespace {

// 0x80..0x9F; the undefined bytes keep their C1 value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns -1 for malformed input
// (one byte consumed).
long DecodeUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int len;
    char32_t u;
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2; they, stray
    // continuation bytes and 0xF5 upwards are refused below.
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; u = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; u = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; u = b0 & 0x07; }
    else { ++i; return -1; }
    if (i + len > s.size()) { ++i; return -1; }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return -1; }
        u = (u << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are malformed.
    if ((len == 3 && u < 0x800) || (len == 4 && (u < 0x10000 || u > 0x10FFFF)) ||
        (u >= 0xD800 && u <= 0xDFFF)) {
        // Only the lead byte is skipped, as in every failure here: the bytes after it are read
        // afresh, and ED A0 80 counts as three malformed bytes.
        ++i;
        return -1;
    }
    i += len;
    return static_cast<long>(u);
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

int UnicodeToCp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return int(u);
    // U+0081 is found at k = 1 and returns as 0x81, but U+0080 is not in the table and gives -1,
    // since byte 0x80 is the euro sign.
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == u) return 0x80 + k;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    // Enough for any input: each step consumes at least one byte and writes one.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const long u = DecodeUtf8(utf8, i);
        const int b = u < 0 ? -1 : UnicodeToCp1252(char32_t(u));
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

bool IsCp1252Representable(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const long u = DecodeUtf8(utf8, i);
        if (u < 0 || UnicodeToCp1252(char32_t(u)) < 0) return false;
    }
    return true;
}

}  // namespace plat
