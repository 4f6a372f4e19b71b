/*
 * Writes output to a temporary file in the target's own folder, so that a single rename puts the
 * whole file in place. Open chooses between that and writing in place, Finish syncs and closes,
 * and Commit finishes when needed and then renames. Discard, which also runs from the destructor,
 * drops what was not committed. MadeFolders treats new folders likewise: its destructor takes them
 * away again unless Keep was called.
 */
#include "fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace plat {
namespace {

// /dev/stdout, /dev/fd/N, /proc/self/fd/N and links to them lead to an open
// stream, a file of its own even where they resolve to a regular file.
bool IsStreamPath(const std::filesystem::path& target) {
    std::filesystem::path p = AbsolutePathNative(target).lexically_normal();
    // Links are followed one at a time because a full resolution of /dev/stdout could end at the
    // regular file behind it and hide the /dev/ prefix. The 40 hops bound a loop of links.
    for (int hop = 0; hop < 40; ++hop) {
        const std::string s = p.string();
        if (s.rfind("/dev/", 0) == 0 || s.rfind("/proc/", 0) == 0) return true;
        std::error_code ec;
        if (!std::filesystem::is_symlink(p, ec)) return false;
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) return false;
        p = (next.is_absolute() ? next : p.parent_path() / next).lexically_normal();
    }
    return false;
}

}  // namespace

bool AtomicFile::Open(const std::filesystem::path& target) {
    Discard();
    target_ = target;
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode) || IsStreamPath(target)) {
            NativeAccess access;
            access.read = false;
            access.write = true;
            file_ = OpenNativeFile(target, access);
            inPlace_ = file_.IsOpen();
            return inPlace_;
        }
        perm_ = st.st_mode & 0777;
    } else {
        // umask() has no form that only reads, so the mask is set to 0 and put back at once. With
        // a mask of 022 a new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        perm_ = 0666 & ~mask;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    temp_ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd < 0) {
        temp_.clear();
        return false;
    }
    file_ = FileHandle(fd);
    return true;
}

bool AtomicFile::Finish() {
    if (finished_) return true;
    if (!file_.IsOpen()) {
        errno = EBADF;
        return false;
    }
    // Both calls need the open descriptor, so they come before Close. mkostemp made the file with
    // 0600, which would otherwise stay.
    bool ok = inPlace_ || (file_.SetPermissions(perm_) && file_.Sync());
    int e = ok ? 0 : errno;
    if (!file_.Close() && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        Discard();
        errno = e;
        return false;
    }
    finished_ = true;
    return true;
}

bool AtomicFile::Commit() {
    if (!Finish()) return false;
    if (inPlace_) return true;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        Discard();
        errno = e;
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::Discard() {
    const int e = errno;
    file_.Close();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    inPlace_ = finished_ = false;
    errno = e;
}

bool MadeFolders::Make(const std::filesystem::path& path, std::string* cause) {
    path_ = path;
    std::filesystem::path top;
    // Climbs to the highest missing folder: for /a/b/c with only /a present, top ends as /a/b.
    // This has to run before the creation, after which nothing is missing.
    for (std::filesystem::path p = path; !p.empty() && QueryPathNative(p, false).kind == EntryKind::Missing;
         p = p.parent_path()) {
        top = p;
        if (p == p.parent_path()) break;
    }
    if (!MakeFolderPathNative(path, cause)) return false;
    outermost_ = top;
    return true;
}

MadeFolders::~MadeFolders() {
    if (outermost_.empty()) return;
    std::error_code ec;
    // Goes from the deepest folder up to outermost_ and stops at the first one that cannot be
    // removed, such as one that holds a file.
    for (std::filesystem::path p = path_; std::filesystem::remove(p, ec) && p != outermost_; p = p.parent_path()) {}
}

}  // namespace plat
