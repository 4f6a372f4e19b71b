#pragma once
// The two sounds, synthesized: a short click for a placement and a boom for
// an explosion, as 16-bit mono PCM WAV files.
#include <cstdint>
#include <string>
#include <vector>

namespace zapf::art {

inline constexpr int kSampleRate = 22050;

std::vector<int16_t> SynthClick();
std::vector<int16_t> SynthBoom();
std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);

}  // namespace zapf::art
