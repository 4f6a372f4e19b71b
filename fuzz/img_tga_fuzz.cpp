// Fuzz target: Targa reader.
#include "images/TgaReader.h"

// Sets the block limit to 16 MiB before the reader sees the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(16) << 20;
    img::TByteFile file({data, size});
    img::TTGA reader;
    reader.LoadFromFile(file, nullptr);
    return 0;
}
