/*
 * Scrambles text byte by byte into hex digits and back. Each byte is XORed with the high half of a
 * 16-bit state, which then advances by the scrambled byte. Both directions know that byte, so
 * their states stay in step as long as the seed is the same.
 */
#include "KeyUtils.h"

namespace zapf {
namespace {
constexpr char kDigits[] = "0123456789ABCDEF";

uint16_t Advance(uint16_t state, uint8_t s) {
    return static_cast<uint16_t>((static_cast<uint32_t>(state + s) * kScrambleMultiplier + kScrambleAddend) & 0xFFFFu);
}
}  // namespace

std::string ByteToHex(uint8_t b) { return {kDigits[b / 16], kDigits[b % 16]}; }

int HexDigitValue(char digit) {
    // Lower-case digits are refused, since ByteToHex writes capitals only.
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

std::optional<uint8_t> HexToByte(char high, char low) {
    const int h = HexDigitValue(high), l = HexDigitValue(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<uint8_t>(h * 16 + l);
}

std::string ScrambleLine(const std::string& text, uint16_t seed) {
    std::string out;
    out.reserve(text.size() * 2);
    uint16_t state = seed;
    for (char ch : text) {
        // With the default seed the first high half is 0x5A, so 'A' (0x41) becomes 0x1B, written
        // "1B".
        const uint8_t s = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (state >> 8));
        state = Advance(state, s);
        out += ByteToHex(s);
    }
    return out;
}

std::string UnscrambleLine(const std::string& line, uint16_t seed) {
    if (line.size() % 2 != 0) return {};
    std::string out;
    out.reserve(line.size() / 2);
    uint16_t state = seed;
    for (size_t i = 0; i < line.size(); i += 2) {
        const auto s = HexToByte(line[i], line[i + 1]);
        // One bad pair discards the whole line, including what was already decoded.
        if (!s) return {};
        out += static_cast<char>(*s ^ (state >> 8));
        state = Advance(state, *s);
    }
    return out;
}

}  // namespace zapf
