/*
 * Wraps the system's file calls for two kinds of callers: those with Windows-form paths, which are
 * converted first, and those with native ones. Most report failure by a plain result and leave the
 * cause in errno, so helpers save errno around clean-up calls. Opening goes largely through
 * OpenRegular, which refuses devices, pipes and sockets without waiting on them; ReadAll makes an
 * exception for pipes. FileHandle owns the descriptor and hides interrupted and partial transfers.
 * Copies are written to a temporary file and moved into place by Commit.
 */
#include "fs/FileOps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "fs/Path.h"
#include "fs/StagedFile.h"

namespace plat {
namespace fsys = std::filesystem;
namespace {

fsys::path Native(std::string_view winPath) {
    fsys::path p = ToNativePath(winPath);
    // A path that converts to nothing makes no system call, so errno is set here for callers that
    // report it.
    if (p.empty()) errno = ENOENT;
    return p;
}

bool StatOf(std::string_view winPath, struct stat& st) {
    const fsys::path p = Native(winPath);
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

// Process-wide switch that nothing here turns off again. It decides whether ReadAll accepts a
// pipe.
std::atomic<bool> g_regularOnly{false};

bool IsSpecial(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// open() of a file that must be a regular one, which never waits: a device,
// FIFO or socket seen at the path is refused unopened; one that takes its
// place between that look and the open is opened without blocking and refused
// then. A folder is refused with EISDIR.
int OpenRegular(const char* path, int flags, mode_t perm) {
    struct stat st{};
    // With O_NOFOLLOW the look must not follow a link either, so that it judges the same object as
    // the open.
    if (((flags & O_NOFOLLOW) ? ::lstat(path, &st) : ::stat(path, &st)) == 0 && IsSpecial(st.st_mode)) {
        errno = kNotRegularFile;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK, perm);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // open() gives ENXIO for a FIFO without a reader and for a socket only
        if (errno == ENXIO) errno = kNotRegularFile;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : IsSpecial(st.st_mode) ? kNotRegularFile : errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // The flag was added for the open alone; it is taken off again unless the caller asked for it.
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // write may take fewer bytes than offered: of 100 bytes with 60 taken, the next round
        // offers the remaining 40. An interrupted call is repeated from the same place.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Moves a finished temporary file onto target, keeping or refusing an existing one.
bool Commit(const std::string& tmp, const fsys::path& target, bool replace) {
    int r;
    if (replace) {
        r = ::rename(tmp.c_str(), target.c_str());
    } else {
        // link fails with EEXIST when the name is taken, so the test and the placing are one step,
        // where rename would silently replace. The file then has two names until the temporary one
        // is removed.
        r = ::link(tmp.c_str(), target.c_str());
        if (r == 0) ::unlink(tmp.c_str());
    }
    if (r != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return false;
    }
    return true;
}

}  // namespace

void UseRegularFilesOnly() { g_regularOnly = true; }
bool RegularFilesOnly() { return g_regularOnly; }

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    // Without this test a move onto itself would close the descriptor and lose it.
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

bool FileHandle::Close() {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    // Forgotten even when close reports an error: on Linux the number is free by then, and a
    // second close could hit a file opened since. Closing an empty handle succeeds.
    fd_ = -1;
    return r == 0;
}

// Reads on until n bytes are there or the file ends, so a result below n means the end and 0 means
// nothing was left. An error gives -1 even after some bytes arrived; the file position has moved
// by then.
int64_t FileHandle::Read(void* buf, size_t n) {
    if (fd_ < 0) return -1;
    auto* p = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    return int64_t(got);
}

// Like Read, but pread leaves the file position alone, so it can be mixed with Read and Seek.
// After 100 of 300 bytes at offset 1000 the next call asks for 200 at 1100.
int64_t FileHandle::ReadAt(int64_t offset, void* buf, size_t n) {
    if (fd_ < 0 || offset < 0) return -1;
    auto* p = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd_, p + got, n - got, off_t(offset + int64_t(got)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    return int64_t(got);
}

bool FileHandle::Write(const void* buf, size_t n) {
    return fd_ >= 0 && WriteAll(fd_, static_cast<const char*>(buf), n);
}

int64_t FileHandle::Seek(int64_t offset, int whence) {
    return fd_ < 0 ? -1 : int64_t(::lseek(fd_, off_t(offset), whence));
}

int64_t FileHandle::Tell() { return Seek(0, SEEK_CUR); }

int64_t FileHandle::Size() {
    struct stat st{};
    return (fd_ >= 0 && ::fstat(fd_, &st) == 0) ? int64_t(st.st_size) : -1;
}

bool FileHandle::Truncate(int64_t size) { return fd_ >= 0 && ::ftruncate(fd_, off_t(size)) == 0; }
bool FileHandle::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }
bool FileHandle::SetPermissions(unsigned perm) { return fd_ >= 0 && ::fchmod(fd_, mode_t(perm & 07777)) == 0; }

bool FileHandle::SetModified(int64_t seconds) {
    // UTIME_OMIT leaves the access time as it is; the modification time gets whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    return fd_ >= 0 && ::futimens(fd_, times) == 0;
}

FileHandle OpenFile(std::string_view winPath, OpenMode mode) {
    const fsys::path p = Native(winPath);
    if (p.empty()) return {};
    int flags = O_CLOEXEC;
    // CreateReadWrite keeps the contents of an existing file, CreateTruncate empties it, and
    // CreateNew fails when the name is taken. Read and ReadWrite need an existing file.
    switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
        case OpenMode::CreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case OpenMode::CreateReadWrite: flags |= O_RDWR | O_CREAT; break;
        case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
        case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    const int fd = OpenRegular(p.c_str(), flags, 0666);
    return fd < 0 ? FileHandle() : FileHandle(fd);
}

FileHandle OpenNativeFile(const std::filesystem::path& native, const NativeAccess& access) {
    int flags = O_CLOEXEC;
    flags |= access.write ? (access.read ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (access.create) flags |= O_CREAT;
    if (access.truncate) flags |= O_TRUNC;
    if (access.exclusive) flags |= O_EXCL;
    if (access.noFollow) flags |= O_NOFOLLOW;
    // Unless anyKind is set the open neither waits on nor accepts special files. With it a plain
    // open is used, which may block on a FIFO until the other end is opened.
    if (!access.anyKind) {
        const int fd = OpenRegular(native.c_str(), flags, static_cast<mode_t>(access.perm));
        return fd < 0 ? FileHandle() : FileHandle(fd);
    }
    int fd;
    do {
        fd = ::open(native.c_str(), flags, static_cast<mode_t>(access.perm));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    struct stat st{};
    // A folder can be opened for reading, so it has to be turned away after the open.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return {};
    }
    return FileHandle(fd);
}

FileHandle CreateFileNoFollow(const fsys::path& native, unsigned perm) {
    NativeAccess access;
    access.read = false;
    access.write = access.create = access.truncate = access.noFollow = true;
    access.perm = perm;
    return OpenNativeFile(native, access);
}

std::FILE* OpenStreamNative(const fsys::path& native, const char* mode) {
    if (native.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // the flags fopen gives the mode
    const std::string_view m(mode ? mode : "");
    // A null or empty mode ends up as '\0' and is refused with EINVAL like any other unknown
    // letter.
    const char kind = m.empty() ? '\0' : m[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') {
        errno = EINVAL;
        return nullptr;
    }
    int flags = O_CLOEXEC;
    // "w+x" becomes O_RDWR, O_CREAT, O_TRUNC and O_EXCL; "r" becomes O_RDONLY and creates nothing.
    flags |= m.find('+') != std::string_view::npos ? O_RDWR : kind == 'r' ? O_RDONLY : O_WRONLY;
    if (kind != 'r') flags |= O_CREAT | (kind == 'w' ? O_TRUNC : O_APPEND);
    if (m.find('x') != std::string_view::npos) flags |= O_EXCL;
    const int fd = OpenRegular(native.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

int64_t StreamModified(std::FILE* stream) {
    struct stat st{};
    return stream && ::fstat(::fileno(stream), &st) == 0 ? int64_t(st.st_mtime) : -1;
}

std::string ErrorText(int code) {
    // kNotRegularFile is tested first because it has a text of its own here.
    return code == kNotRegularFile ? "not a regular file" : std::generic_category().message(code);
}

namespace {
// The length of the printable UTF-8 character at s[i], or 0 (a control
// character, C1 included, or a byte that starts no valid character).
size_t PrintableAt(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    if (c < 0x80) return c >= 0x20 && c != 0x7F ? 1 : 0;
    const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // Keeps the payload bits of the first byte, then each further byte adds six. For C3 A9 the
    // mask is 0x7F >> 2 = 0x1F, which leaves 3, and (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses a character spelt with more bytes than it needs: E0 80 80 decodes to 0, below the
    // 0x800 that three bytes start at. The next line also drops surrogates and the control range
    // 0x80 to 0x9F.
    const bool shortest = (n == 2 && cp >= 0x80) || (n == 3 && cp >= 0x800) || (n == 4 && cp >= 0x10000);
    if (!shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0)) return 0;
    return n;
}
}  // namespace

// Makes a name fit to show on one line. A name of printable characters comes back unchanged,
// spaces and quotes included. Otherwise it is written in shell quoting, printable runs in '...'
// and the rest in $'...': an a, a line feed and a b give 'a'$'\n''b'.
std::string ShownName(std::string_view name) {
    bool plain = true;
    for (size_t i = 0, n; plain && i < name.size(); i += n) plain = (n = PrintableAt(name, i)) != 0;
    if (plain) return std::string(name);
    std::string out;
    bool inPrintable = false, inEscaped = false;
    // Ends whichever quoted run is open, so it must be called before the other kind starts. At
    // most one of the two flags is set.
    const auto close = [&] {
        if (inPrintable || inEscaped) out += '\'';
        inPrintable = inEscaped = false;
    };
    for (size_t i = 0; i < name.size();) {
        const size_t n = PrintableAt(name, i);
        // A single quote cannot stand inside '...', so the run is closed and the quote written as
        // \' between runs.
        if (n != 0 && name[i] == '\'') {
            close();
            out += "\\'";
        } else if (n != 0) {
            if (!inPrintable) {
                close();
                out += '\'';
                inPrintable = true;
            }
            out.append(name.substr(i, n));
        } else {
            if (!inEscaped) {
                close();
                out += "$'";
                inEscaped = true;
            }
            const unsigned char c = static_cast<unsigned char>(name[i]);
            // Codes 7 to 13 have letter escapes in this order: a line feed is 10, and index 3 of
            // the string is n.
            if (c >= 7 && c <= 13) {
                out += '\\';
                out += "abtnvfr"[c - 7];
            } else {
                char octal[5];
                // Always three digits, so that a digit following in the name is not read as part
                // of the code: 0x1B gives \033. With the backslash and the final zero that fills
                // the five bytes.
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                out += octal;
            }
        }
        i += n != 0 ? n : 1;
    }
    close();
    return out;
}

EntryInfo QueryPathNative(const fsys::path& native, bool followLinks) {
    EntryInfo info;
    struct stat st{};
    if (native.empty()) {
        errno = ENOENT;
        return info;
    }
    // On failure the untouched default info is returned and errno holds the cause, which
    // ReadableFileFault relies on.
    if ((followLinks ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st)) != 0) return info;
    info.kind = S_ISREG(st.st_mode)   ? EntryKind::File
                : S_ISDIR(st.st_mode) ? EntryKind::Folder
                : S_ISLNK(st.st_mode) ? EntryKind::Link
                                      : EntryKind::Other;
    info.perm = unsigned(st.st_mode & 07777);
    info.size = int64_t(st.st_size);
    return info;
}

EntryInfo QueryPath(std::string_view winPath, bool followLinks) {
    return QueryPathNative(Native(winPath), followLinks);
}

fsys::path ResolvedPathNative(const fsys::path& native, bool mayBeMissing) {
    if (native.empty()) return {};
    std::error_code ec;
    // canonical needs the whole path to exist; weakly_canonical resolves the part that does and
    // adds the rest lexically. An error of either gives an empty path.
    fsys::path r = mayBeMissing ? fsys::weakly_canonical(native, ec) : fsys::canonical(native, ec);
    return ec ? fsys::path() : r;
}

std::string ReadableFileFault(const fsys::path& native, bool allowEmpty) {
    // Cleared so that a value left over from an earlier call is not taken for the cause below.
    errno = 0;
    const EntryInfo info = QueryPathNative(native, true);
    // The system's cause: a loop of links, a file in place of a folder ...
    if (native.empty() || info.kind == EntryKind::Missing) return ErrorText(errno ? errno : ENOENT);
    if (info.kind == EntryKind::Folder) return "is a folder";
    if (info.kind != EntryKind::File) return "not a regular file";
    NativeAccess read;
    // Tries a real open, since permission bits alone do not tell whether reading will work. The
    // temporary handle closes again at once.
    if (!OpenNativeFile(native, read)) return ErrorText(errno);
    if (info.size == 0 && !allowEmpty) return "empty file";
    return {};
}

fsys::path AbsolutePathNative(const fsys::path& native) {
    std::error_code ec;
    fsys::path r = fsys::absolute(native, ec);
    return ec ? native : r;
}

bool IsExecutableFileNative(const fsys::path& p) {
    struct stat st{};
    // The regular-file test is needed because on a folder X_OK means leave to search it.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::vector<fsys::path> FilesInFolderNative(const fsys::path& folder) {
    std::vector<fsys::path> files;
    std::error_code ec;
    for (fsys::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one entry that cannot be examined from ending the whole
        // listing. Links to regular files are included, and the order is the file system's own.
        std::error_code fec;
        if (it->is_regular_file(fec)) files.push_back(it->path());
    }
    return files;
}

bool PathExists(std::string_view winPath) {
    struct stat st{};
    return StatOf(winPath, st);
}

bool IsFile(std::string_view winPath) {
    struct stat st{};
    return StatOf(winPath, st) && S_ISREG(st.st_mode);
}

bool IsFolder(std::string_view winPath) {
    struct stat st{};
    return StatOf(winPath, st) && S_ISDIR(st.st_mode);
}

int64_t FileSize(std::string_view winPath) {
    struct stat st{};
    return StatOf(winPath, st) ? int64_t(st.st_size) : -1;
}

bool IsReadOnly(std::string_view winPath) {
    const fsys::path p = Native(winPath);
    // A missing file is not read-only, hence the F_OK test before the write test.
    return !p.empty() && ::access(p.c_str(), F_OK) == 0 && ::access(p.c_str(), W_OK) != 0;
}

bool RemoveFile(std::string_view winPath) {
    const fsys::path p = Native(winPath);
    return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool RemoveFileNative(const fsys::path& native) { return !native.empty() && ::unlink(native.c_str()) == 0; }

bool SetPermissionsNative(const fsys::path& native, unsigned perm) {
    return !native.empty() && ::chmod(native.c_str(), mode_t(perm & 07777)) == 0;
}

bool SyncFileSystems(const std::vector<fsys::path>& natives, std::string* cause) {
    std::vector<dev_t> done;
    for (const fsys::path& p : natives) {
        // O_NONBLOCK keeps a FIFO in the list from holding up the open.
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st{};
        // syncfs covers a whole file system, so a path on a device already handled needs no second
        // call: three paths on two devices make two calls.
        const bool seen = fd >= 0 && ::fstat(fd, &st) == 0 &&
                          std::find(done.begin(), done.end(), st.st_dev) != done.end();
        const bool ok = fd >= 0 && (seen || ::syncfs(fd) == 0);
        // Saved before close, which may change it.
        const int e = errno;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            if (cause) *cause = ErrorText(e);
            errno = e;
            return false;
        }
        if (!seen) done.push_back(st.st_dev);
    }
    return true;
}

bool SetFileModifiedNative(const fsys::path& native, int64_t seconds) {
    if (native.empty()) return false;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}

bool RemoveFolder(std::string_view winPath) {
    const fsys::path p = Native(winPath);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
}

bool RenamePath(std::string_view from, std::string_view to, bool replaceExisting) {
    const fsys::path a = Native(from);
    const fsys::path b = Native(to);
    if (a.empty() || b.empty()) return false;
    if (replaceExisting) return ::rename(a.c_str(), b.c_str()) == 0;
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two codes mean that the kernel or file system lacks the flag; any other, such as
    // EEXIST, is the real answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE.
    struct stat st{};
    // lstat, so that a dangling link at the new name counts as existing too.
    if (::lstat(b.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(a.c_str(), b.c_str()) == 0;
}

bool CopyFileBytes(std::string_view from, std::string_view to, bool overwrite) {
    const fsys::path a = Native(from);
    const fsys::path b = Native(to);
    if (a.empty() || b.empty()) return false;
    const int in = OpenRegular(a.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) return false;
    FileHandle src(in);
    struct stat sst{}, tst{};
    if (::fstat(in, &sst) != 0) return false;
    if (::stat(b.c_str(), &tst) == 0) {
        if (tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) {
            errno = EINVAL;  // copying a file onto itself would empty it
            return false;
        }
        if (!overwrite) {
            errno = EEXIST;
            return false;
        }
    }
    std::string tmp;
    const int out = CreateTempBeside(b, tmp);
    if (out < 0) return false;
    // src and dst own the descriptors from here on, so every return below closes them; the
    // temporary file has to be removed by hand.
    FileHandle dst(out);
    char buf[65536];
    for (;;) {
        const int64_t n = src.Read(buf, sizeof buf);
        if (n < 0 || (n > 0 && !dst.Write(buf, size_t(n)))) {
            const int e = errno;
            ::unlink(tmp.c_str());
            errno = e;
            return false;
        }
        if (n == 0) break;
    }
    ::fchmod(out, sst.st_mode & 0777);
    // Some file systems report a failed write only at close, so this result decides whether the
    // copy may be put in place.
    if (!dst.Close()) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Passing overwrite on repeats the earlier test at the moment of placing: a file that appeared
    // at the target during the copy is kept and the call fails.
    return Commit(tmp, b, overwrite);
}

bool MakeFolder(std::string_view winPath) {
    const fsys::path p = Native(winPath);
    if (p.empty()) return false;
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    struct stat st{};
    // A folder that already exists counts as made, a file of that name does not. errno is tested
    // first, before stat can change it. Missing parents are not created.
    return errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolderPath(std::string_view winPath) {
    const fsys::path p = Native(winPath);
    return !p.empty() && MakeFolderPathNative(p);
}

bool MakeFolderPathNative(const fsys::path& p, std::string* cause) {
    if (p.empty()) {
        errno = ENOENT;
        if (cause) *cause = ErrorText(errno);
        return false;
    }
    std::error_code ec, isDir;
    fsys::create_directories(p, ec);
    // What stands at the path decides, not the creation's result, so an existing folder or a link
    // to one is a success.
    if (fsys::is_directory(p, isDir)) return true;
    errno = ec ? ec.value() : ENOTDIR;  // the creation's own cause, not the later look-up's
    if (cause) *cause = ErrorText(errno);
    return false;
}

namespace {
// What ReadAll refuses besides the system's causes.
enum class ReadFault { None, PipeTooLong, FileTooLarge };

std::optional<std::string> ReadAll(const fsys::path& p, ReadFault& fault, bool bounded = false) {
    fault = ReadFault::None;
    if (p.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    // A device or socket is never opened: some never end, some block on open.
    // A pipe is waited for, unless only regular files are read.
    struct stat st{};
    const bool pipe = !RegularFilesOnly() && ::stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    // A pipe is opened in blocking mode and so waits for a writer; anything else takes the path
    // that never waits.
    const int fd = pipe ? ::open(p.c_str(), O_RDONLY | O_CLOEXEC) : OpenRegular(p.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    FileHandle f(fd);
    // Examined again through the descriptor, as another file may have taken the name since the
    // first look.
    if (::fstat(fd, &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        return std::nullopt;
    }
    // Refuses by the stated size before reading anything; the test in the loop catches a file that
    // grows or states less than it holds.
    if (bounded && S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxPipeRead) {
        fault = ReadFault::FileTooLarge;
        errno = EFBIG;
        return std::nullopt;
    }
    std::string out;
    // The size only saves reallocations. Reading goes on to the end of the file, since files under
    // /proc state 0 bytes and still have contents.
    if (st.st_size > 0) out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const int64_t n = f.Read(buf, sizeof buf);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        out.append(buf, size_t(n));
        // Tested after each block, so at most one buffer beyond the limit is held. An unbounded
        // read of a regular file has no limit.
        if ((S_ISFIFO(st.st_mode) || bounded) && out.size() > kMaxPipeRead) {
            fault = S_ISFIFO(st.st_mode) ? ReadFault::PipeTooLong : ReadFault::FileTooLarge;
            errno = EFBIG;
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> ReadWhole(const fsys::path& p, std::string* cause, bool bounded) {
    ReadFault fault = ReadFault::None;
    auto bytes = ReadAll(p, fault, bounded);
    // The shift by 20 divides by 1048576, turning bytes into MiB for the message.
    const std::string limit = std::to_string(kMaxPipeRead >> 20) + " MiB";
    if (!bytes && cause)
        *cause = fault == ReadFault::PipeTooLong    ? "more than " + limit + " from a pipe"
                 : fault == ReadFault::FileTooLarge ? "larger than " + limit + ", too large to read"
                                                    : ErrorText(errno);
    return bytes;
}
}  // namespace

std::optional<std::string> ReadWholeFileNative(const fsys::path& p, std::string* cause) {
    return ReadWhole(p, cause, false);
}

std::optional<std::string> ReadBoundedFileNative(const fsys::path& p, std::string* cause) {
    return ReadWhole(p, cause, true);
}

std::optional<std::string> ReadWholeFile(std::string_view winPath) {
    const fsys::path p = Native(winPath);
    if (p.empty()) return std::nullopt;
    return ReadWholeFileNative(p);
}

bool WriteFileAtomic(std::string_view winPath, std::string_view bytes) {
    return WriteFileAtomicNative(Native(winPath), bytes);
}

std::optional<FileTimes> GetFileTimes(std::string_view winPath) {
    struct stat st{};
    if (!StatOf(winPath, st)) return std::nullopt;
    FileTimes t;
    t.modified = int64_t(st.st_mtim.tv_sec);
    t.modifiedNs = int32_t(st.st_mtim.tv_nsec);
    t.accessed = int64_t(st.st_atim.tv_sec);
    t.accessedNs = int32_t(st.st_atim.tv_nsec);
    return t;
}

bool SetFileModified(std::string_view winPath, int64_t seconds) {
    const fsys::path p = Native(winPath);
    if (p.empty()) return false;
    timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = time_t(seconds);
    ts[1].tv_nsec = 0;
    // Flag 0 follows a link, so the time is set on the file it leads to.
    return ::utimensat(AT_FDCWD, p.c_str(), ts, 0) == 0;
}

// Unpacks the two packed halves, date above and time below, as local time. A year field of 44
// counts from 1980 and becomes tm_year 124, which counts from 1900; month 3 becomes 2, as tm_mon
// starts at 0; a seconds field of 15 means 30, since it counts in twos.
int64_t DosDateTimeToUnix(uint32_t dos) {
    const unsigned date = dos >> 16, time = dos & 0xFFFF;
    std::tm tm{};
    tm.tm_year = int((date >> 9) & 0x7F) + 80;
    tm.tm_mon = int((date >> 5) & 0x0F) - 1;
    tm.tm_mday = int(date & 0x1F);
    tm.tm_hour = int((time >> 11) & 0x1F);
    tm.tm_min = int((time >> 5) & 0x3F);
    tm.tm_sec = int(time & 0x1F) * 2;
    // Lets mktime work out whether daylight saving time applied at that moment.
    tm.tm_isdst = -1;
    // The fields are wide enough for values no clock shows: a month of 0 gives -1, and a seconds
    // field of 30 gives 60. An all-zero value, with day and month 0, is refused here as well.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return -1;
    const time_t t = std::mktime(&tm);
    return t == time_t(-1) ? -1 : int64_t(t);
}

bool SetFileModifiedFromDos(std::string_view winPath, uint32_t dosDateTime) {
    const int64_t t = DosDateTimeToUnix(dosDateTime);
    if (t < 0) return false;
    NativeAccess access;
    // A link in the last place makes the open fail, so the time of the file behind it is not
    // changed.
    access.noFollow = true;
    FileHandle f = OpenNativeFile(Native(winPath), access);
    return f && f.SetModified(t);
}

std::optional<FileId> GetFileId(std::string_view winPath) {
    struct stat st{};
    if (!StatOf(winPath, st)) return std::nullopt;
    return FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

bool SameFile(std::string_view a, std::string_view b) {
    const auto x = GetFileId(a);
    const auto y = GetFileId(b);
    // Two paths that cannot be examined are not the same file, even when they are spelt alike.
    return x && y && *x == *y;
}

// A text that changes when the file is replaced, resized or gets a new modification time; "-"
// stands for one that cannot be examined. It is for comparing as a whole: the nanoseconds carry no
// leading zeros, so the last part is not a decimal fraction.
std::string FileStampNative(const fsys::path& p) {
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Waits until no other holder is left, then keeps the lock as long as handle_ stays open. A folder
// is locked through a read-only descriptor; for a file, the file is created when missing, open to
// the owner alone. flock binds only those who also ask for it. When the open or the lock fails,
// held_ is not set to true.
PathLock::PathLock(const fsys::path& p, bool isFolder) {
    const int fd = isFolder ? ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : OpenRegular(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    handle_ = FileHandle(fd);
    held_ = ::flock(fd, LOCK_EX) == 0;
}

}  // namespace plat
