#pragma once
// Book versions: Major + Minor / 10, computed in extended precision and
// rounded to a 32-bit float, the same way for the file and for comparisons.
#include <cmath>
#include <cstdint>

inline float BookVersion(uint8_t major, uint8_t minor) {
    return float(static_cast<long double>(float(major)) + static_cast<long double>(minor) * 0.1L);
}

// The version our writers stamp and whose forms they write by default.
constexpr uint8_t kWriterMajor = 3;
constexpr uint8_t kWriterMinor = 9;
inline float WriterVersion() { return BookVersion(kWriterMajor, kWriterMinor); }

// A version as one number, major * 10 + minor: the same order as the rounded
// versions for every 8-bit pair (3.10 and 4.0 are one version).
constexpr int VersionCode(uint8_t major, uint8_t minor) { return int(major) * 10 + minor; }
// The same number of a version as stamped (BookVersion).
inline int VersionCodeOf(float version) { return int(std::lround(double(version) * 10)); }

// The version whose forms data records are written in: the writer's own,
// or the book's while a book of another version is written (TWritingVersion).
inline float& WritingVersionSlot() {
    static thread_local float version = WriterVersion();
    return version;
}
inline float WritingVersion() { return WritingVersionSlot(); }
class TWritingVersion {
public:
    explicit TWritingVersion(float version) : previous_(WritingVersionSlot()) { WritingVersionSlot() = version; }
    ~TWritingVersion() { WritingVersionSlot() = previous_; }
    TWritingVersion(const TWritingVersion&) = delete;
    TWritingVersion& operator=(const TWritingVersion&) = delete;

private:
    float previous_;
};
