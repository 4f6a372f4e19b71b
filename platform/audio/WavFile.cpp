#include "audio/WavFile.h"
namespace plat {
uint64_t WaveFormat::DurationMs(uint64_t bytes) const { auto bps = BytesPerSecond(); return bps ? (bytes * 1000 + bps - 1) / bps : 0; }
bool WaveFormat::IsValid() const { return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate > 0; }
std::optional<WavData> ParseWav(std::span<const uint8_t>, std::string*) { return std::nullopt; }
std::optional<WavData> ReadWavFile(const std::filesystem::path&, std::string*) { return std::nullopt; }
std::vector<uint8_t> BuildWav(const WaveFormat&, std::span<const uint8_t>) { return {}; }
}  // namespace plat
