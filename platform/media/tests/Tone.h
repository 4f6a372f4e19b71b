/*
 * Synthesises a sine with a peak of 12000, so tests need no stored sound file.
 */
#pragma once
// A 440 Hz tone as a 16-bit mono WAV file's bytes.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/WavFile.h"

inline std::string Tone16(double seconds, uint32_t rate) {
    std::vector<uint8_t> pcm;
    for (uint32_t i = 0; i < uint32_t(seconds * rate); ++i) {
        const auto s = int16_t(std::lround(12000 * std::sin(2 * M_PI * 440.0 * i / rate)));
        pcm.push_back(uint8_t(s));
        // Low byte first, as WAV wants; -2 is 0xFFFE and becomes FE, FF.
        pcm.push_back(uint8_t(uint16_t(s) >> 8));
    }
    const auto wav = plat::BuildWav(plat::WaveFormat{1, rate, 16}, pcm);
    return std::string(wav.begin(), wav.end());
}
