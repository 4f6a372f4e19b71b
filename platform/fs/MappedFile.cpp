/*
 * Maps a whole file into memory, privately for reading or shared for writing. Both ways drop the
 * previous mapping first and leave through Unmap on failure, so the object holds either a complete
 * view or nothing.
 */
#include "fs/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/FileOps.h"
#include "fs/Path.h"

namespace plat {

bool MappedFile::MapForReading(const std::string& winPath) {
    Unmap();
    const std::filesystem::path native = ToNativePath(winPath);
    if (native.empty()) return false;
    // Release hands the descriptor over to this object; from here on Unmap has to close it.
    fd_ = OpenNativeFile(native, NativeAccess{}).Release();
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0) return Unmap(), false;
    void* view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (view == MAP_FAILED) return Unmap(), false;
    view_ = static_cast<uint8_t*>(view);
    size_ = size_t(st.st_size);
    return true;
}

bool MappedFile::MapForWriting(const std::string& winPath, Disposition disposition, size_t size) {
    Unmap();
    // Refused before the file is opened, so a zero size neither creates nor empties it.
    if (size == 0) return false;
    const std::filesystem::path native = ToNativePath(winPath);
    if (native.empty()) return false;
    NativeAccess access;
    access.write = access.noFollow = true;
    switch (disposition) {
        case Disposition::CreateNew: access.create = access.exclusive = true; break;
        case Disposition::CreateAlways: access.create = access.truncate = true; break;
        case Disposition::OpenExisting: break;
        case Disposition::OpenAlways: access.create = true; break;
        case Disposition::TruncateExisting: access.truncate = true; break;
    }
    fd_ = OpenNativeFile(native, access).Release();
    // The file must have its full size before it is used through the view: touching pages beyond
    // its end raises SIGBUS. A longer file is cut, a shorter one filled with zeros.
    if (fd_ < 0 || ::ftruncate(fd_, off_t(size)) != 0) return Unmap(), false;
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return Unmap(), false;
    view_ = static_cast<uint8_t*>(view);
    size_ = size;
    return true;
}

void MappedFile::Unmap() {
    // munmap needs the old size_, so the fields are reset only afterwards; the reset makes a
    // second call harmless.
    if (view_) ::munmap(view_, size_);
    if (fd_ >= 0) ::close(fd_);
    view_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

}  // namespace plat
