#pragma once
// A file mapped into memory whole, for reading or for writing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// How a file opened for writing is created (the values of the Windows dispositions).
enum class Disposition : uint32_t {
    CreateNew = 1,         // fails when the file exists
    CreateAlways = 2,      // created, or emptied when it exists
    OpenExisting = 3,      // fails when the file does not exist
    OpenAlways = 4,        // opened, or created when it does not exist
    TruncateExisting = 5,  // emptied; fails when the file does not exist
};

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Unmap(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // A Windows-form path mapped read-only, whole; false when it is missing,
    // empty or cannot be mapped (nothing stays open).
    bool MapForReading(const std::string& winPath);
    // `size` bytes of a Windows-form path mapped read-write (the file takes that
    // size); false on any failure, nothing stays open.
    bool MapForWriting(const std::string& winPath, Disposition disposition, size_t size);
    // Unmaps the view and closes the file; written bytes reach the file.
    void Unmap();

    const uint8_t* Data() const { return view_; }
    uint8_t* Data() { return view_; }
    size_t Size() const { return size_; }
    bool Mapped() const { return view_ != nullptr; }

private:
    int fd_ = -1;
    uint8_t* view_ = nullptr;
    size_t size_ = 0;
};

}  // namespace plat
