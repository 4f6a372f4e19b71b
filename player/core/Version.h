#pragma once
// Book versions: Major + Minor / 10, computed in extended precision and
// rounded to a 32-bit float, the same way for the file and for comparisons.
#include <cstdint>

inline float BookVersion(uint8_t major, uint8_t minor) {
    return float(static_cast<long double>(float(major)) + static_cast<long double>(minor) * 0.1L);
}

// The version our writers stamp and whose forms they write by default.
constexpr uint8_t kWriterMajor = 3;
constexpr uint8_t kWriterMinor = 9;
inline float WriterVersion() { return BookVersion(kWriterMajor, kWriterMinor); }
