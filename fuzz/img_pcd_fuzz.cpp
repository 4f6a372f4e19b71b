// Fuzz target: Photo CD reader behind TKPCD, 24-bit and palette formats.
#include "images/BitmapBase.h"
#include "images/PhotoCd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(16) << 20;
    img::TKPCD pcd;
    pcd.resolution = size > 0 ? data[size - 1] % 7 : 3;
    pcd.format = size > 1 ? data[size - 2] % 5 : 2;
    pcd.LoadMemory({data, size});
    return 0;
}
