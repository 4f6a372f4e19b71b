#include "Config.h"

#include <algorithm>
#include <cstring>

namespace vialoid {

namespace {
int32_t Get32(std::span<const uint8_t> b, size_t o) {
    return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
}
void Put32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t((uint32_t(v) >> (8 * i)) & 0xFF);
}
}  // namespace

ConfigRecord ConfigRecord::Defaults() {
    ConfigRecord c;
    for (int i = 0; i < 5; ++i) {
        c.names[size_t(i)] = "Olli Tuulmaa";
        c.scores[size_t(i)] = 500 - 100 * i;
        c.levels[size_t(i)] = 5 - i;
    }
    c.raw.fill(0);
    return c;
}

std::optional<ConfigRecord> ConfigRecord::Parse(std::span<const uint8_t> b) {
    if (b.size() != kSize) return std::nullopt;
    ConfigRecord c;
    std::memcpy(c.raw.data(), b.data(), kSize);
    for (size_t i = 0; i < 5; ++i) {
        const size_t o = 17 * i;
        const size_t len = std::min<size_t>(b[o], 16);
        c.names[i].assign(reinterpret_cast<const char*>(b.data() + o + 1), len);
        c.scores[i] = Get32(b, 0x58 + 4 * i);
        c.levels[i] = Get32(b, 0x6C + 4 * i);
    }
    c.soundOn = b[0xAE] ? 1 : 0;
    c.language = b[0xAF] > 4 ? 0 : b[0xAF];
    c.showNext = b[0xB0] ? 1 : 0;
    c.fpsDisplay = b[0xB1] ? 1 : 0;
    c.volume = std::clamp(Get32(b, 0xB4), 0, 100);
    return c;
}

std::string ConfigRecord::Serialize() const {
    std::array<uint8_t, kSize> out = raw;
    for (size_t i = 0; i < 5; ++i) {
        const size_t o = 17 * i;
        const size_t len = std::min<size_t>(names[i].size(), 16);
        out[o] = uint8_t(len);
        std::memcpy(&out[o + 1], names[i].data(), len);
        Put32(&out[0x58 + 4 * i], scores[i]);
        Put32(&out[0x6C + 4 * i], levels[i]);
    }
    out[0xAE] = soundOn ? 1 : 0;
    out[0xAF] = language;
    out[0xB0] = showNext ? 1 : 0;
    out[0xB1] = fpsDisplay ? 1 : 0;
    Put32(&out[0xB4], volume);
    return std::string(reinterpret_cast<const char*>(out.data()), kSize);
}

}  // namespace vialoid
