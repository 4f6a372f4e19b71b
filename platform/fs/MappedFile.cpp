#include "fs/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/Path.h"

namespace plat {

bool MappedFile::MapForReading(const std::string& winPath) {
    Unmap();
    const std::filesystem::path native = ToNativePath(winPath);
    if (native.empty()) return false;
    fd_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return Unmap(), false;
    void* view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (view == MAP_FAILED) return Unmap(), false;
    view_ = static_cast<uint8_t*>(view);
    size_ = size_t(st.st_size);
    return true;
}

bool MappedFile::MapForWriting(const std::string& winPath, Disposition disposition, size_t size) {
    Unmap();
    if (size == 0) return false;
    const std::filesystem::path native = ToNativePath(winPath);
    if (native.empty()) return false;
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    switch (disposition) {
        case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
        case Disposition::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
        case Disposition::OpenExisting: break;
        case Disposition::OpenAlways: flags |= O_CREAT; break;
        case Disposition::TruncateExisting: flags |= O_TRUNC; break;
    }
    fd_ = ::open(native.c_str(), flags, 0644);
    if (fd_ < 0 || ::ftruncate(fd_, off_t(size)) != 0) return Unmap(), false;
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return Unmap(), false;
    view_ = static_cast<uint8_t*>(view);
    size_ = size;
    return true;
}

void MappedFile::Unmap() {
    if (view_) ::munmap(view_, size_);
    if (fd_ >= 0) ::close(fd_);
    view_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

}  // namespace plat
