#pragma once
// Line scrambler and hexadecimal coding of the high-score file.
#include <cstdint>
#include <optional>
#include <string>

namespace zapf {

inline constexpr uint16_t kScrambleSeed = 0x5A17;
inline constexpr uint16_t kScrambleMultiplier = 0x3C6D;
inline constexpr uint16_t kScrambleAddend = 0x1F35;

std::string ByteToHex(uint8_t b);
// 0..15, or -1 for a character that is not one of "0123456789ABCDEF".
int HexDigitValue(char digit);
// Two hex digits to a byte; nullopt when either is not a digit.
std::optional<uint8_t> HexToByte(char high, char low);

std::string ScrambleLine(const std::string& text, uint16_t seed = kScrambleSeed);
// A line of odd length or with a character outside the sixteen digits is
// damaged and decodes as empty.
std::string UnscrambleLine(const std::string& line, uint16_t seed = kScrambleSeed);

}  // namespace zapf
