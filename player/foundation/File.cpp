#include "foundation/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/Path.h"

namespace {
int OpenFlags(uint32_t mode) {
    int flags = O_CLOEXEC;
    switch (mode & TFile::ReadWrite) {
        case TFile::WriteOnly: flags |= O_WRONLY; break;
        case TFile::ReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
    }
    if (mode & TFile::Create) flags |= O_CREAT;
    if (mode & TFile::Truncate) flags |= O_TRUNC;
    if (mode & TFile::Exclusive) flags |= O_EXCL;
    return flags;
}
}  // namespace

TFile::TFile(int handle, bool shouldClose) : handle_(handle), shouldClose_(shouldClose) {}

TFile::TFile(const std::string& name, uint32_t mode, uint32_t perm) { Open(name, mode, perm); }

TFile::~TFile() {
    if (shouldClose_ && handle_ >= 0) ::close(handle_);
}

bool TFile::Open(const std::string& name, uint32_t mode, uint32_t perm) {
    Close();
    failed_ = false;
    const std::filesystem::path native = plat::ToNativePath(name);
    if (native.empty()) return false;
    return OpenNative(native.string(), mode, perm);
}

bool TFile::OpenNative(const std::string& path, uint32_t mode, uint32_t perm) {
    Close();
    failed_ = false;
    int fd;
    do {
        fd = ::open(path.c_str(), OpenFlags(mode), static_cast<mode_t>(perm));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    shouldClose_ = true;
    return true;
}

bool TFile::Close() {
    if (handle_ < 0) return false;
    bool ok = true;
    if (shouldClose_) ok = ::close(handle_) == 0;
    handle_ = -1;
    shouldClose_ = false;
    return ok;
}

int64_t TFile::Read(void* buffer, size_t n) {
    if (handle_ < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(handle_, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return done ? int64_t(done) : -1;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return int64_t(done);
}

int64_t TFile::Write(const void* buffer, size_t n) {
    if (handle_ < 0) return -1;
    const auto* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(handle_, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return done ? int64_t(done) : -1;
        }
        if (w == 0) break;
        done += size_t(w);
    }
    return int64_t(done);
}

int64_t TFile::Seek(int64_t offset, seek_dir from) {
    if (handle_ < 0) return -1;
    int whence = from == cur ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle_, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : int64_t(r);
}

int64_t TFile::Position() const {
    if (handle_ < 0) return -1;
    off_t r = ::lseek(handle_, 0, SEEK_CUR);
    return r < 0 ? -1 : int64_t(r);
}

int64_t TFile::Length() const {
    if (handle_ < 0) return -1;
    struct stat st {};
    if (::fstat(handle_, &st) != 0) return -1;
    return int64_t(st.st_size);
}
