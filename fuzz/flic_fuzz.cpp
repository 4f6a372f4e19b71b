// Arbitrary bytes as an FLI/FLC stream: header, first frame, then every frame
// and the wrap, from the file and preloaded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "drawing/Flic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool preload : {false, true}) {
        auto file = FuzzMemoryFile(data, size);
        if (!file) return 0;
        TFLX flx(*file, true, false, preload);
        if (!flx.Valid()) continue;
        const int steps = flx.FrameCount() + 2;
        for (int i = 0; i < steps && i < 300; ++i)
            if (!flx.Step()) break;
        flx.StepToLast();
        flx.Rewind();
    }
    return 0;
}
