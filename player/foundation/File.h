#pragma once
// Binary file over an operating-system file handle, with a flag telling whether
// the object closes the handle, and a sticky failed state that the record
// helpers set when a read comes up short or a write is refused or incomplete.
// Reads go through a buffer (a record's many small fields cost one system call);
// writes go straight to the file, each reporting its own result, unless the
// writer asks to gather them (GatherWrites).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fs/FileOps.h"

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

    bool IsOpen() const { return file_.IsOpen(); }
    // The handle, positioned where this object reads next (read-ahead is dropped).
    int GetHandle() const;
    bool ShouldClose() const { return shouldClose_; }

    // Bytes read: n, fewer at the end of the file, 0 at the end, negative on error.
    int64_t Read(void* buffer, size_t n) {
        if (n != 0 && n <= bufLen_ - bufPos_) {
            std::memcpy(buffer, buffer_.get() + bufPos_, n);
            bufPos_ += n;
            return int64_t(n);
        }
        return ReadMore(buffer, n);
    }
    // The bytes read ahead from the position on, as a view: Buffered() of them
    // at Peek(); Skip(n) moves past n <= Buffered() of them.
    size_t Buffered() const { return bufLen_ - bufPos_; }
    const uint8_t* Peek() const { return buffer_.get() + bufPos_; }
    void Skip(size_t n) { bufPos_ += n; }
    // Moves to offset and reads up to n bytes from there (at most 4 MiB) in one
    // go, so a record block parses from memory; reads past them refill as usual.
    // False (the position stays) when the offset cannot be reached or read.
    bool Preload(int64_t offset, size_t n);
    // Reads at an offset without moving the position (safe on a shared handle).
    int64_t ReadAt(int64_t offset, void* buffer, size_t n) const;
    // Bytes written, negative on error.
    int64_t Write(const void* buffer, size_t n);
    // From now on writes are gathered in memory and go to the file when the
    // gathered bytes fill a buffer, before anything else touches the file
    // (a seek other than to the end they extend, a read, the length, the handle)
    // and at Flush or Close. A gathered
    // write that fails marks the file failed (Good() false, errno set): for a
    // writer of many small fields that checks once, after a Flush.
    void GatherWrites() { gather_ = true; }
    // Writes what is gathered; false (and failed) when that fails.
    bool Flush() const;
    // New position, -1 on failure.
    int64_t Seek(int64_t offset, seek_dir from = beg) {
        // Inside what the buffer holds: no system call.
        if (from == beg && known_ && offset >= bufStart_ && offset <= bufStart_ + int64_t(bufLen_)) {
            bufPos_ = size_t(offset - bufStart_);
            return offset;
        }
        return SeekFar(offset, from);
    }
    int64_t Position() const {
        if (!gathered_.empty()) return gatheredAt_ + int64_t(gathered_.size());
        return known_ ? bufStart_ + int64_t(bufPos_) : AskPosition();
    }
    int64_t Length() const { return length_ >= 0 ? length_ : AskLength(); }

    // Sticky failure of the record helpers; cleared only on request.
    bool Good() const { return !failed_; }
    void SetFailed() { failed_ = true; }
    void ClearFailed() { failed_ = false; }

    // The version (major * 10 + minor) whose forms the file's records are
    // stored in, told by whoever knows it (a book's header); -1: not told.
    int RecordForms() const { return forms_; }
    void SetRecordForms(int code) { forms_ = code; }

private:
    int64_t ReadMore(void* buffer, size_t n);
    int64_t SeekFar(int64_t offset, seek_dir from);
    int64_t AskPosition() const;
    int64_t AskLength() const;
    // Puts the handle at the logical position and forgets the read-ahead.
    void DropBuffer() const;

    static constexpr size_t kBufferSize = 64 * 1024;
    static constexpr size_t kMaxPreload = 4 * 1024 * 1024;
    mutable plat::FileHandle file_;
    bool shouldClose_ = false;
    mutable bool failed_ = false;
    int forms_ = -1;
    // buffer_[0, bufLen_) holds the file from bufStart_ on; the handle stands at
    // bufStart_ + bufLen_ while known_ is set, else nothing is buffered.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    mutable size_t bufLen_ = 0;
    mutable size_t bufPos_ = 0;
    mutable int64_t bufStart_ = 0;
    mutable bool known_ = false;
    // The file's length as last asked, kept while the buffer is not refilled and
    // nothing is written (-1: ask the file).
    mutable int64_t length_ = -1;
    // Gathered writes: gathered_ goes to the file at gatheredAt_, where the
    // handle stands; gatheredAtEnd_: they extend the file (a seek to its end
    // stays among them).
    bool gather_ = false;
    mutable bool gatheredAtEnd_ = false;
    mutable std::string gathered_;
    mutable int64_t gatheredAt_ = 0;
};
