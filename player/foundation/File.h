#pragma once
// Binary file over an operating-system file handle, with a flag telling whether
// the object closes the handle, and a sticky failed state that the record
// helpers set when a read comes up short or a write is refused or incomplete.
#include <cstddef>
#include <cstdint>
#include <string>

class TFile {
public:
    // Access modes for Open; combine one of the first three with the rest.
    enum : uint32_t {
        ReadOnly = 0x1,
        WriteOnly = 0x2,
        ReadWrite = 0x3,
        Create = 0x10,
        Truncate = 0x20,
        Exclusive = 0x40,
    };
    enum seek_dir { beg = 0, cur = 1, end = 2 };
    static constexpr uint32_t PermReadWrite = 0644;

    TFile() = default;
    // Wraps an open handle; shouldClose: the object closes it when destroyed.
    TFile(int handle, bool shouldClose);
    // Opens a Windows-form path (drive letter, backslashes) through the path module.
    TFile(const std::string& name, uint32_t mode, uint32_t perm = PermReadWrite);
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Windows-form name; false (handle stays negative) when it cannot be opened.
    bool Open(const std::string& name, uint32_t mode, uint32_t perm = PermReadWrite);
    // A native path, for tools and tests that hold one already.
    bool OpenNative(const std::string& path, uint32_t mode, uint32_t perm = PermReadWrite);
    // false when nothing was open.
    bool Close();

    bool IsOpen() const { return handle_ >= 0; }
    int GetHandle() const { return handle_; }
    bool ShouldClose() const { return shouldClose_; }

    // Bytes read: n, fewer at the end of the file, 0 at the end, negative on error.
    int64_t Read(void* buffer, size_t n);
    // Bytes written, negative on error.
    int64_t Write(const void* buffer, size_t n);
    // New position, -1 on failure.
    int64_t Seek(int64_t offset, seek_dir from = beg);
    int64_t Position() const;
    int64_t Length() const;

    // Sticky failure of the record helpers; cleared only on request.
    bool Good() const { return !failed_; }
    void SetFailed() { failed_ = true; }
    void ClearFailed() { failed_ = false; }

private:
    int handle_ = -1;
    bool shouldClose_ = false;
    bool failed_ = false;
};
