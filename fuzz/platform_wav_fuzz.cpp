// WAV parser: any bytes give a parsed sound or a clear refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto wav = plat::ParseWav(std::span<const uint8_t>(data, size), &error);
    if (wav) {
        // A-law and mu-law bytes come out as two bytes each.
        if (!wav->format.IsValid() || wav->samples.size() % wav->format.BlockAlign() != 0 ||
            wav->samples.size() > 2 * size)
            std::abort();
        auto again = plat::ParseWav(plat::BuildWav(wav->format, wav->samples));
        if (!again || again->samples != wav->samples || !(again->format == wav->format)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
