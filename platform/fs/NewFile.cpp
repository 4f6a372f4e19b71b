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
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int e = errno;
        file_.Close();
        errno = e;
        return false;
    }
    return file_.Close();
}

}  // namespace plat
