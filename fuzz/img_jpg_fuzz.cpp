// Fuzz target: JPEG loader (libjpeg with our error handling and block).
#include "images/BitmapBase.h"
#include "images/JpegLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(16) << 20;
    img::SetJpegMessages(false);
    img::LoadJpegFromMemory({data, size});
    return 0;
}
