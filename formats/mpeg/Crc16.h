#pragma once
// The frame checksum of ISO/IEC 11172-3: generator x^16 + x^15 + x^2 + 1, start 0xFFFF.
#include <cstdint>

namespace mpeg {

class Crc16 {
public:
    // Feeds the n low bits of value, highest first.
    void AddBits(uint32_t value, int n) {
        for (uint32_t mask = n > 0 ? 1u << (n - 1) : 0; mask; mask >>= 1) {
            bool carry = (crc_ & 0x8000) != 0;
            bool bit = (value & mask) != 0;
            crc_ = uint16_t(crc_ << 1);
            if (carry != bit) crc_ ^= 0x8005;
        }
    }
    // The register's value; the register starts again at 0xFFFF.
    uint16_t Checksum() {
        uint16_t v = crc_;
        crc_ = 0xFFFF;
        return v;
    }
    uint16_t Value() const { return crc_; }

private:
    uint16_t crc_ = 0xFFFF;
};

}  // namespace mpeg
