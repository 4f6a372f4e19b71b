#pragma once
// The sound library file sounds.dat: "SL10", a count, then per sound a wave
// format record, pan, volume (1/100 dB) and the sample data.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/WavFile.h"

namespace plat {

struct TDGCLibSound {
    WaveFormat format;
    int32_t pan = 0;     // -10000 left .. 10000 right
    int32_t volume = 0;  // hundredths of a decibel, 0 = full
    std::vector<uint8_t> data;
};

class TDGCSoundLib {
public:
    // Reads a whole library; lengths are checked against the bytes before
    // anything is allocated. Only 8/16-bit PCM, 1 or 2 channels.
    bool Load(std::span<const uint8_t> bytes, int minSounds = 0, std::string* error = nullptr);
    bool LoadFile(const std::string& nativePath, int minSounds = 0, std::string* error = nullptr);
    int Count() const { return int(sounds_.size()); }
    const TDGCLibSound& Sound(int i) const { return sounds_.at(size_t(i)); }
    const std::vector<TDGCLibSound>& Sounds() const { return sounds_; }

    static std::string Build(const std::vector<TDGCLibSound>& sounds);

private:
    std::vector<TDGCLibSound> sounds_;
};

}  // namespace plat
