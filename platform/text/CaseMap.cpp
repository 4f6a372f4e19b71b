/*
 * Maps case and compares text byte by byte through two 256-entry tables built at compile time. One
 * byte is one character here, so no locale is involved and mapping keeps a string's length. The
 * compares and the search fold both sides to lower case as they go, without copying them.
 */
#include "text/CaseMap.h"

#include <algorithm>
#include <array>

namespace plat {
namespace {

struct Tables {
    std::array<unsigned char, 256> upper{}, lower{};
    constexpr Tables() {
        // Starts from identity, so bytes that no pair() call touches, such as digits or ß (0xDF),
        // map to themselves.
        for (int c = 0; c < 256; ++c) upper[c] = lower[c] = static_cast<unsigned char>(c);
        auto pair = [this](int up, int lo) {
            upper[lo] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(lo);
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        // Partners lie 32 apart: Ä 0xC4 + 32 = ä 0xE4. The range ends at 0xDE because 0xDF + 32
        // would tie ß to ÿ.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32);  // × and ÷ are no letters
        pair(0x8A, 0x9A);  // Š š
        pair(0x8C, 0x9C);  // Œ œ
        pair(0x8E, 0x9E);  // Ž ž
        pair(0x9F, 0xFF);  // Ÿ ÿ
    }
};
constexpr Tables kTables;

// Where char is signed, 0xE4 would be a negative index without the cast.
inline unsigned char Lo(char c) { return kTables.lower[static_cast<unsigned char>(c)]; }

}  // namespace

char ToUpper1252(char c) { return static_cast<char>(kTables.upper[static_cast<unsigned char>(c)]); }
char ToLower1252(char c) { return static_cast<char>(Lo(c)); }

void ToUpper1252InPlace(std::string& s) {
    for (char& c : s) c = ToUpper1252(c);
}
void ToLower1252InPlace(std::string& s) {
    for (char& c : s) c = ToLower1252(c);
}
std::string ToUpper1252(std::string_view s) {
    std::string r(s);
    ToUpper1252InPlace(r);
    return r;
}
std::string ToLower1252(std::string_view s) {
    std::string r(s);
    ToLower1252InPlace(r);
    return r;
}

// Order is by byte value, not by dictionary: ä (0xE4) sorts after z (0x7A). If one string is a
// prefix of the other, the shorter comes first.
int CompareNoCase1252(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = int(Lo(a[i])) - int(Lo(b[i]));
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool EqualsNoCase1252(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lo(a[i]) != Lo(b[i])) return false;
    return true;
}

size_t FindNoCase1252(std::string_view text, std::string_view part, size_t start) {
    if (start > text.size()) return std::string_view::npos;
    // An empty part is found at start itself, even at the very end of text.
    if (part.empty()) return start;
    // Written as a sum because text.size() - part.size() would wrap around for a part longer than
    // text.
    for (size_t i = start; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && Lo(text[i + k]) == Lo(part[k])) ++k;
        if (k == part.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace plat
