// Preloaded into a tool under test: after the Nth successful rename
// (RENAME_SIGNAL_AFTER=N) the process sends itself the signal numbered
// RENAME_SIGNAL, as if it came from outside while a group of renames runs.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" int rename(const char* from, const char* to) {
    using RenameFn = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
    static std::atomic<int> count{0};
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const int r = real(from, to);
    const char* after = std::getenv("RENAME_SIGNAL_AFTER");
    const char* sig = std::getenv("RENAME_SIGNAL");
    if (r == 0 && after && sig && ++count == std::atoi(after)) ::kill(::getpid(), std::atoi(sig));
    return r;
}
