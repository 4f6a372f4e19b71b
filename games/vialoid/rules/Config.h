#pragma once
// config.dat: the 184-byte settings and best-score record.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vialoid {

struct ConfigRecord {
    static constexpr size_t kSize = 184;
    std::array<std::string, 5> names;  // 1252 bytes, at most 16
    std::array<int32_t, 5> scores{};
    std::array<int32_t, 5> levels{};
    uint8_t soundOn = 1;
    uint8_t language = 0;  // 0 English, 1 Finnish, 2 pictures, 3 German, 4 French
    uint8_t showNext = 1;
    uint8_t fpsDisplay = 0;
    int32_t volume = 100;
    // The bytes as read; the ones the game does not use are written back unchanged.
    std::array<uint8_t, kSize> raw{};

    static ConfigRecord Defaults();
    // A record of exactly 184 bytes, with out-of-range values brought into range
    // and best-score entries with a negative score left out; else nothing.
    static std::optional<ConfigRecord> Parse(std::span<const uint8_t> bytes);
    std::string Serialize() const;
};

// One best score: name, score, level.
struct BestEntry {
    std::string name;
    int32_t score = 0;
    int32_t level = 0;
    bool operator==(const BestEntry&) const = default;
};
// The entries of now that before does not hold (each of before's matching one
// entry of now at most), best first.
std::vector<BestEntry> NewBestEntries(const ConfigRecord& before, const ConfigRecord& now);
// Enters each entry as the name entry places a score: above every lower one,
// below equal ones, the fifth dropping out; one not above the fifth is left out.
void AddBestEntries(ConfigRecord& c, const std::vector<BestEntry>& entries);

}  // namespace vialoid
