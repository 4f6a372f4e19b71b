// Arbitrary bytes as the data record of an animation (first byte 0), animated
// bitmap (1) or slide overview (2), read, written and read back; or (3) as a
// bitmap-container file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzFile.h"
#include "pictures/AnimationObjects.h"
#include "pictures/SlideOverview.h"

namespace {
std::unique_ptr<TData> MakeRecord(uint8_t kind) {
    switch (kind % 3) {
        case 0: return std::make_unique<TFLXData>();
        case 1: return std::make_unique<TABPData>();
        default: return std::make_unique<TBmpContData>();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto file = FuzzMemoryFile(data + 1, size - 1);
    if (!file) return 0;
    if (data[0] % 4 == 3) {
        TBmpContainer c;
        c.Read(*file, false);
        auto out = FuzzMemoryFile(nullptr, 0);
        if (out) c.Write(*out);
        return 0;
    }
    std::unique_ptr<TData> record = MakeRecord(data[0]);
    record->Read(*file);
    auto out = FuzzMemoryFile(nullptr, 0);
    if (!out) return 0;
    record->Write(*out);
    out->Seek(0);
    std::unique_ptr<TData> back = MakeRecord(data[0]);
    back->Read(*out);
    return 0;
}
