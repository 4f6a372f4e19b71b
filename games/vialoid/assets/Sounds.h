#pragma once
// The game's 22 sound effects, synthesised: 22050 Hz, 8-bit mono PCM samples.
#include <cstdint>
#include <vector>

namespace vialoid::art {

constexpr int kSounds = 22;
constexpr int kSoundRate = 22050;
std::vector<uint8_t> MakeSound(int n);

}  // namespace vialoid::art
