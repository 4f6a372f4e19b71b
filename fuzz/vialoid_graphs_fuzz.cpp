// Vialoid's image library graphs.dat: what reads must write back the same.
#include <cstddef>
#include <cstdint>

#include "screen8/ImageLib.h"

// Loads an image library, rebuilds it from its palette and images, and traps unless the rebuilt
// one loads with equal images.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TDGCImageLib lib;
    if (!lib.Load(std::span(data, size))) return 0;
    std::vector<plat::Surface8> images;
    for (int i = 0; i < lib.Count(); ++i) images.push_back(lib.Image(i));
    const std::string again = plat::TDGCImageLib::Build(lib.GetPalette(), images);
    plat::TDGCImageLib back;
    if (!back.Load(std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size())) || back.Count() != lib.Count())
        __builtin_trap();
    // The counts are known to match here, so i is valid in both libraries.
    for (int i = 0; i < lib.Count(); ++i)
        if (!(back.Image(i) == lib.Image(i))) __builtin_trap();
    return 0;
}
