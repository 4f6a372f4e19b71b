// Window-outline files: the point count never reaches beyond the bytes.
#include <cstddef>
#include <cstdint>

#include "controls/DrawHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto pts = ParseContour({data, size})) {
        if (pts->size() > size / 8) __builtin_trap();
    }
    return 0;
}
