#pragma once
// WAV files: RIFF with a "fmt " and a "data" chunk, PCM 8/16-bit, mono or stereo; A-law,
// mu-law, PCM of 24 and 32 bits and floats are read as 16-bit PCM.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

struct WaveFormat {
    uint16_t channels = 1;         // 1 or 2
    uint32_t sampleRate = 22050;   // frames per second
    uint16_t bitsPerSample = 8;    // 8 (unsigned) or 16 (signed little-endian)

    uint32_t BlockAlign() const { return uint32_t(channels) * (bitsPerSample / 8); }
    uint32_t BytesPerSecond() const { return sampleRate * BlockAlign(); }
    // Playing time of a byte count in milliseconds (rounded up).
    uint64_t DurationMs(uint64_t bytes) const;
    // True for the formats the wave output plays.
    bool IsValid() const;
    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

struct WavData {
    WaveFormat format;
    std::vector<uint8_t> samples;  // whole frames only
};

// Parses a WAV image. On failure returns nothing and, when error is given,
// a clear English reason ("not a RIFF WAVE file", "unsupported format: ...").
std::optional<WavData> ParseWav(std::span<const uint8_t> bytes, std::string* error = nullptr);
// Reads and parses a WAV file.
std::optional<WavData> ReadWavFile(const std::filesystem::path& path, std::string* error = nullptr);
// A canonical 44-byte-header WAV image of the samples.
std::vector<uint8_t> BuildWav(const WaveFormat& format, std::span<const uint8_t> samples);

}  // namespace plat
