#include "fs/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace plat {

bool UnnamedNewFile::Open(const std::filesystem::path& target, unsigned perm) {
    file_.Close();
    target_ = target;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    file_ = FileHandle(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(perm & 07777)));
    return file_.IsOpen();
}

bool UnnamedNewFile::Commit() {
    if (!file_.IsOpen()) {
        errno = EBADF;
        return false;
    }
    // The descriptor itself where the kernel lets its opener link it (Linux 6.10
    // on, or with the capability), else its name in /proc.
    int linked = ::linkat(file_.fd(), "", AT_FDCWD, target_.c_str(), AT_EMPTY_PATH);
    if (linked != 0 && (errno == ENOENT || errno == EPERM)) {
        const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
        linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW);
    }
    if (linked != 0) {
        const int e = errno;
        file_.Close();
        errno = e;
        return false;
    }
    return file_.Close();
}

}  // namespace plat
