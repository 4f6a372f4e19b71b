// Fuzz target: BMP/DIB reader, with and without options.
#include "images/DibReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(16) << 20;
    img::TByteFile file({data, size});
    img::TDIBFile reader;
    reader.LoadFromFile(file, (size & 1) ? "inv,invb index=2" : nullptr);
    return 0;
}
