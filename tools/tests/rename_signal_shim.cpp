// Preloaded into a tool under test: after the Nth successful rename
// (RENAME_SIGNAL_AFTER=N) the process sends itself the signal numbered
// RENAME_SIGNAL, as if it came from outside while a group of renames runs.
// With RENAME_HOLD=FILE it makes FILE after its first rename of a staged file
// (".~qmv-") and waits there until FILE is gone, held amid its group.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using RenameFn = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
    static std::atomic<int> count{0};
    static std::atomic<bool> held{false};
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const int r = real(from, to);
    const int e = errno;
    const char* after = std::getenv("RENAME_SIGNAL_AFTER");
    const char* sig = std::getenv("RENAME_SIGNAL");
    if (r == 0 && after && sig && ++count == std::atoi(after)) ::kill(::getpid(), std::atoi(sig));
    const char* hold = std::getenv("RENAME_HOLD");
    if (r == 0 && hold && std::strstr(from, ".~qmv-") && !held.exchange(true)) {
        const int fd = ::open(hold, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        while (::access(hold, F_OK) == 0) ::usleep(10000);
    }
    errno = e;
    return r;
}
