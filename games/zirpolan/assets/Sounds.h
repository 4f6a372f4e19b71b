#pragma once
// The game's sounds, synthesized: 22050 Hz, 16-bit mono PCM WAV files.
#include <string>
#include <vector>

namespace zirp::snd {

struct NamedSound {
    std::string file;   // file name in the program folder
    std::string bytes;  // the whole WAV file
};

std::vector<NamedSound> AllSounds();

}  // namespace zirp::snd
