// Fuzz target: PCX reader, with and without "trunc".
#include "images/PcxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(16) << 20;
    img::TByteFile file({data, size});
    img::TPCX reader;
    reader.LoadFromFile(file, (size & 1) ? "trunc" : nullptr);
    return 0;
}
