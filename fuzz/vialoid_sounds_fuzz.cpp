// Vialoid's sound library sounds.dat, read and mixed.
#include <cstddef>
#include <cstdint>

#include "audio/Mixer.h"
#include "audio/SoundLib.h"

// Loads a sound library, plays all its sounds at once through one mixer, then rebuilds the library
// and checks that it loads with the same count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TDGCSoundLib lib;
    if (!lib.Load(std::span(data, size))) return 0;
    plat::TDGCAudio mix(nullptr);
    for (const auto& s : lib.Sounds()) {
        const int i = mix.AddBuffer(s);
        // Three times the recorded rate: 11025 becomes 33075.
        mix.SetFrequency(i, int(s.format.sampleRate) * 3);
        mix.Play(i);
    }
    // 256 frames of two samples, 512 values.
    std::vector<int16_t> out(2 * 256);
    mix.MixInto(out.data(), 256);
    const std::string again = plat::TDGCSoundLib::Build(lib.Sounds());
    plat::TDGCSoundLib back;
    if (!back.Load(std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size())) || back.Count() != lib.Count())
        __builtin_trap();
    return 0;
}
