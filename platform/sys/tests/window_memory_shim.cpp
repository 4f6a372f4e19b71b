// Preloaded into a program under test: the memory for a window's picture cannot
// be had, as when the address space is used up at the window's first painting.
// QMV_FAIL_WINDOW_MEMORY=shared: the first shared mapping of more than 256 KiB
// (the picture Qt shares with the X server) fails with ENOMEM; =all: the
// allocation of the same size Qt makes in its place fails as well.
#include <dlfcn.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(size_t size);

namespace {
std::atomic<bool> mappingFailed{false};
std::atomic<size_t> failNextOfSize{0};
constexpr size_t kPictureAtLeast = 256 * 1024;
}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    using MapFn = void* (*)(void*, size_t, int, int, int, off_t);
    static const auto real = reinterpret_cast<MapFn>(dlsym(RTLD_NEXT, "mmap"));
    const char* mode = std::getenv("QMV_FAIL_WINDOW_MEMORY");
    if (mode && (flags & MAP_SHARED) && fd >= 0 && length > kPictureAtLeast && !mappingFailed.exchange(true)) {
        if (std::strcmp(mode, "all") == 0) failNextOfSize = length;
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return real(address, length, protection, flags, fd, offset);
}

extern "C" void* malloc(size_t size) {
    size_t expected = size;
    if (size > kPictureAtLeast && failNextOfSize.compare_exchange_strong(expected, 0)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
