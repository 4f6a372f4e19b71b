// Preloaded into a tool under test: after the Nth successful rename
// (RENAME_SIGNAL_AFTER=N) the process sends itself the signal numbered
// RENAME_SIGNAL, as if it came from outside while a group of renames runs.
// With RENAME_HOLD=FILE it makes FILE after its first rename of a staged file
// (".~qmv-") and waits there until FILE is gone, held amid its group; with
// RENAME_HOLD_BEFORE=FILE it does the same before its first such rename, its
// staged file whole and not yet in place. With SYNC_HOLD=FILE it does the
// same at the Nth fsync of a staged file (SYNC_HOLD_AT=N, default 1): its bytes
// written, nothing renamed yet, no lock taken and no signal held back.
// With RENAME_FAIL_AT=N the Nth rename of a staged file over its target fails
// with the error numbered RENAME_FAIL_ERRNO (default EIO), as a member of a
// group that cannot be replaced; RENAME_LOG=FILE appends the target of each
// such rename to FILE, one a line.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Makes FILE and waits until it is gone.
void HoldUntilGone(const char* file) {
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    while (::access(file, F_OK) == 0) ::usleep(10000);
}

// Whether fd is open on a staged file (".~qmv-" in its name).
bool IsStaged(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return std::strstr(slash ? slash + 1 : path, ".~qmv-") != nullptr;
}

}  // namespace

extern "C" int fsync(int fd) {
    using SyncFn = int (*)(int);
    static const auto real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    static std::atomic<int> stagedSyncs{0};
    const int r = real ? real(fd) : (errno = ENOSYS, -1);
    const int e = errno;
    if (const char* hold = std::getenv("SYNC_HOLD"); hold && IsStaged(fd)) {
        const char* at = std::getenv("SYNC_HOLD_AT");
        if (++stagedSyncs == (at ? std::atoi(at) : 1)) HoldUntilGone(hold);
    }
    errno = e;
    return r;
}

extern "C" int rename(const char* from, const char* to) {
    using RenameFn = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
    static std::atomic<int> count{0};
    static std::atomic<bool> held{false};
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    // A staged file renamed over its target (not a file moved aside).
    const bool staged = std::strstr(from, ".~qmv-") && !std::strstr(to, ".~qmv-");
    static std::atomic<int> stagedCount{0};
    static std::atomic<bool> heldBefore{false};
    if (const char* hold = std::getenv("RENAME_HOLD_BEFORE"); hold && staged && !heldBefore.exchange(true))
        HoldUntilGone(hold);
    if (staged) {
        if (const char* log = std::getenv("RENAME_LOG")) {
            const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, to, std::strlen(to));
                (void)!::write(fd, "\n", 1);
                ::close(fd);
            }
        }
        const char* failAt = std::getenv("RENAME_FAIL_AT");
        if (failAt && ++stagedCount == std::atoi(failAt)) {
            const char* code = std::getenv("RENAME_FAIL_ERRNO");
            errno = code ? std::atoi(code) : EIO;
            return -1;
        }
    }
    const int r = real(from, to);
    const int e = errno;
    const char* after = std::getenv("RENAME_SIGNAL_AFTER");
    const char* sig = std::getenv("RENAME_SIGNAL");
    if (r == 0 && after && sig && ++count == std::atoi(after)) ::kill(::getpid(), std::atoi(sig));
    const char* hold = std::getenv("RENAME_HOLD");
    if (r == 0 && hold && std::strstr(from, ".~qmv-") && !held.exchange(true)) HoldUntilGone(hold);
    errno = e;
    return r;
}
