// Arbitrary bytes as an FLI/FLC stream: header, first frame, then every frame
// and the wrap, from the file and preloaded.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "images/Flic.h"

namespace {
std::unique_ptr<TFile> MemoryFile(const uint8_t* data, size_t size) {
    const int fd = memfd_create("flic", 0);
    if (fd < 0) return nullptr;
    if (size > 0 && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return nullptr;
    }
    lseek(fd, 0, SEEK_SET);
    return std::make_unique<TFile>(fd, true);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool preload : {false, true}) {
        auto file = MemoryFile(data, size);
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
