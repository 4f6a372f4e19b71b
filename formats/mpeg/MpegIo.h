#pragma once
// Byte sources and sinks the decoder reads from and writes to, and the
// reporting hook through which it shows its messages (a message box in the
// player, stderr in the tools).
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mpeg {

// Message flags, as the message box takes them.
inline constexpr uint32_t kMsgOk = 0x0;
inline constexpr uint32_t kMsgError = 0x10;
inline constexpr uint32_t kMsgWarning = 0x30;

// text, caption, flags
using Report = std::function<void(std::string_view, std::string_view, uint32_t)>;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; bytes read (0 at the end) or -1.
    virtual int64_t Read(void* buf, size_t n) = 0;
    virtual bool Seek(int64_t pos) = 0;
    virtual int64_t Tell() const = 0;
    virtual int64_t Size() const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemorySource(const uint8_t* data, size_t n) : bytes_(data, data + n) {}
    int64_t Read(void* buf, size_t n) override {
        size_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
        if (n > left) n = left;
        if (n) std::memcpy(buf, bytes_.data() + pos_, n);
        pos_ += n;
        return int64_t(n);
    }
    bool Seek(int64_t pos) override {
        if (pos < 0 || uint64_t(pos) > bytes_.size()) return false;
        pos_ = size_t(pos);
        return true;
    }
    int64_t Tell() const override { return int64_t(pos_); }
    int64_t Size() const override { return int64_t(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Bytes that stay owned by the caller for the source's lifetime.
class MemoryViewSource : public ByteSource {
public:
    MemoryViewSource(const uint8_t* data, size_t n) : data_(data), size_(n) {}
    int64_t Read(void* buf, size_t n) override {
        size_t left = pos_ < size_ ? size_ - pos_ : 0;
        if (n > left) n = left;
        if (n) std::memcpy(buf, data_ + pos_, n);
        pos_ += n;
        return int64_t(n);
    }
    bool Seek(int64_t pos) override {
        if (pos < 0 || uint64_t(pos) > size_) return false;
        pos_ = size_t(pos);
        return true;
    }
    int64_t Tell() const override { return int64_t(pos_); }
    int64_t Size() const override { return int64_t(size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes at the end; false on failure.
    virtual bool Write(const void* buf, size_t n) = 0;
    // Overwrites n bytes at pos (inside what was written); false on failure.
    virtual bool WriteAt(int64_t pos, const void* buf, size_t n) = 0;
    // Finishes the output; false when it could not be completed.
    virtual bool Close() { return true; }
};

class MemorySink : public ByteSink {
public:
    bool Write(const void* buf, size_t n) override {
        auto p = static_cast<const uint8_t*>(buf);
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    bool WriteAt(int64_t pos, const void* buf, size_t n) override {
        if (pos < 0 || uint64_t(pos) + n > bytes.size()) return false;
        std::memcpy(bytes.data() + pos, buf, n);
        return true;
    }
    std::vector<uint8_t> bytes;
};

}  // namespace mpeg
