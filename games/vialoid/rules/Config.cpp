/*
 * Converts settings and the five best scores between ConfigRecord and their 184-byte form, and
 * carries best scores from one record to another. Parse keeps a copy of all the bytes in raw, and
 * Serialize starts from that copy, so bytes without a field survive a round trip. NewBestEntries
 * finds what one record has gained over another, and its result can be handed to AddBestEntries to
 * merge into a third.
 */
#include "Config.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace vialoid {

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
    const plat::ByteReader r(b);
    std::memcpy(c.raw.data(), b.data(), kSize);
    for (size_t i = 0; i < 5; ++i) {
        const size_t o = 17 * i;
        // Each name slot is 17 bytes, a length and up to 16 characters. The limit keeps a length
        // byte of 200, say, from reading into the next slot.
        const size_t len = std::min<size_t>(b[o], 16);
        c.names[i].assign(reinterpret_cast<const char*>(b.data() + o + 1), len);
        c.scores[i] = r.I32At(0x58 + 4 * i);
        c.levels[i] = r.I32At(0x6C + 4 * i);
    }
    // A negative score is none the game makes: the entry is left out, the places
    // below move up and the last ones stay empty.
    size_t kept = 0;
    // kept never passes i, so entries move down without overwriting one still to be read. Scores
    // 500, -1, 300, 200, 100 become 500, 300, 200, 100, 0.
    for (size_t i = 0; i < 5; ++i) {
        if (c.scores[i] < 0) continue;
        c.names[kept] = c.names[i];
        c.scores[kept] = c.scores[i];
        c.levels[kept] = c.levels[i];
        ++kept;
    }
    for (; kept < 5; ++kept) {
        c.names[kept].clear();
        c.scores[kept] = 0;
        c.levels[kept] = 0;
    }
    c.soundOn = b[0xAE] ? 1 : 0;
    c.language = b[0xAF] > 4 ? 0 : b[0xAF];
    c.showNext = b[0xB0] ? 1 : 0;
    c.fpsDisplay = b[0xB1] ? 1 : 0;
    c.volume = std::clamp(r.I32At(0xB4), 0, 100);
    return c;
}

std::string ConfigRecord::Serialize() const {
    std::array<uint8_t, kSize> out = raw;
    for (size_t i = 0; i < 5; ++i) {
        const size_t o = 17 * i;
        const size_t len = std::min<size_t>(names[i].size(), 16);
        // Only the length and the used characters are written; the rest of the slot keeps its
        // bytes from raw.
        out[o] = uint8_t(len);
        std::memcpy(&out[o + 1], names[i].data(), len);
        plat::StoreLe32(&out[0x58 + 4 * i], uint32_t(scores[i]));
        plat::StoreLe32(&out[0x6C + 4 * i], uint32_t(levels[i]));
    }
    out[0xAE] = soundOn ? 1 : 0;
    out[0xAF] = language;
    out[0xB0] = showNext ? 1 : 0;
    out[0xB1] = fpsDisplay ? 1 : 0;
    plat::StoreLe32(&out[0xB4], uint32_t(volume));
    return std::string(reinterpret_cast<const char*>(out.data()), kSize);
}

std::vector<BestEntry> NewBestEntries(const ConfigRecord& before, const ConfigRecord& now) {
    // Marks entries of before that are already paired, so duplicates count: if now holds an entry
    // twice and before once, one copy is returned.
    std::array<bool, 5> matched{};
    std::vector<BestEntry> added;
    for (size_t i = 0; i < now.names.size(); ++i) {
        const BestEntry e{now.names[i], now.scores[i], now.levels[i]};
        bool old = false;
        for (size_t j = 0; j < before.names.size() && !old; ++j) {
            if (matched[j] || BestEntry{before.names[j], before.scores[j], before.levels[j]} != e) continue;
            matched[j] = old = true;
        }
        if (!old) added.push_back(e);
    }
    return added;
}

void AddBestEntries(ConfigRecord& c, const std::vector<BestEntry>& entries) {
    for (const BestEntry& e : entries) {
        if (e.score <= c.scores[4]) continue;
        // Relies on c.scores being in descending order. With 500, 400, 300, 200, 100 a new 300
        // climbs past 200, stops at the equal 300 and takes index 3, so the list ends 300, 300,
        // 200.
        size_t place = 4;
        while (place > 0 && e.score > c.scores[place - 1]) --place;
        // Runs from the bottom up so that each entry is copied before it is overwritten.
        for (size_t k = 4; k > place; --k) {
            c.names[k] = c.names[k - 1];
            c.scores[k] = c.scores[k - 1];
            c.levels[k] = c.levels[k - 1];
        }
        c.names[place] = e.name;
        c.scores[place] = e.score;
        c.levels[place] = e.level;
    }
}

}  // namespace vialoid
