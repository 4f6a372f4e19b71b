// Icon files and PE icon resources: reading and decoding never leave the bytes.
#include <cstddef>
#include <cstdint>

#include "controls/IconChooser.h"
#include "controls/IconResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const TIconGroup& g : ReadIcons({data, size})) {
        for (const TIconImage& img : g.images) DecodeIconImage(img);
        BestIconImage(g, 32);
    }
    return 0;
}
