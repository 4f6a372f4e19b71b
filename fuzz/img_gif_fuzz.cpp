// Fuzz target: GIF reader in single-picture mode and in frame mode.
#include "images/GifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(16) << 20;
    {
        img::TByteFile file({data, size});
        img::TGIF reader;
        reader.LoadFromFile(file, nullptr);
    }
    img::TGIF frames;
    frames.SetFrameMode(true);
    for (int i = 0; i < 64; ++i) {
        img::TByteFile file({data, size});
        if (frames.LoadFromFile(file, nullptr) != 0) break;
    }
    return 0;
}
