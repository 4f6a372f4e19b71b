// Preloaded into a program under test: fsync fails with EIO for the staged
// file of the target named in FAIL_SYNC_TARGET (its temporary ".NAME.~qmv-..."
// beside the target); every other file is synced as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fsync(int fd) {
    using SyncFn = int (*)(int);
    static const auto real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* target = std::getenv("FAIL_SYNC_TARGET"); target && *target) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char path[4096];
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            const char* slash = std::strrchr(path, '/');
            const char* base = slash ? slash + 1 : path;
            const size_t len = std::strlen(target);
            if (base[0] == '.' && std::strncmp(base + 1, target, len) == 0 && base[1 + len] == '.') {
                errno = EIO;
                return -1;
            }
        }
    }
    return real ? real(fd) : (errno = ENOSYS, -1);
}
