#pragma once
// A bounded view over bytes read from outside: little-endian (and big-endian
// where a format wants it) integers at a position. A read past the end returns
// zero, leaves the position at the end and marks the reader failed; nothing is
// ever read outside the view, and unaligned data is read byte by byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace plat {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
    ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}

    size_t Size() const { return size_; }
    size_t Pos() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ == size_; }
    // False once a read, skip or seek went past the end.
    bool Ok() const { return ok_; }
    // True when n bytes are there from the position (or from off).
    bool Has(size_t n) const { return n <= size_ - pos_; }
    bool HasAt(size_t off, size_t n) const { return off <= size_ && n <= size_ - off; }
    const uint8_t* Data() const { return data_; }
    std::span<const uint8_t> All() const { return {data_, size_}; }
    std::span<const uint8_t> Rest() const { return {data_ + pos_, size_ - pos_}; }

    // Reads that advance.
    uint8_t U8() { return Take(1) ? data_[pos_ - 1] : 0; }
    uint16_t U16() { return Take(2) ? Le16(data_ + pos_ - 2) : 0; }
    uint32_t U32() { return Take(4) ? Le32(data_ + pos_ - 4) : 0; }
    int8_t I8() { return int8_t(U8()); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }
    uint16_t U16Be() { return Take(2) ? Be16(data_ + pos_ - 2) : 0; }
    uint32_t U24Be() { return Take(3) ? Be24(data_ + pos_ - 3) : 0; }
    uint32_t U32Be() { return Take(4) ? Be32(data_ + pos_ - 4) : 0; }
    // The next n bytes, or an empty span (and failure) when fewer are left.
    std::span<const uint8_t> Bytes(size_t n) {
        if (!Take(n)) return {};
        return {data_ + pos_ - n, n};
    }
    // The next n bytes as text (Windows-1252 on file, not converted).
    std::string String(size_t n) {
        const auto b = Bytes(n);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // Copies n bytes to dst; on failure dst is left alone.
    bool Read(void* dst, size_t n) {
        const auto b = Bytes(n);
        if (b.size() != n) return false;
        if (n) std::memcpy(dst, b.data(), n);
        return true;
    }
    // The next n bytes as a reader of their own, positioned at their start.
    ByteReader Sub(size_t n) {
        const auto b = Bytes(n);
        ByteReader r(b);
        r.ok_ = ok_;
        return r;
    }
    bool Skip(size_t n) { return Take(n); }
    bool Seek(size_t pos) {
        if (pos > size_) return Fail();
        pos_ = pos;
        return true;
    }

    // Reads at an offset from the view's start; they neither move nor fail
    // the reader and give zero outside the view.
    uint8_t U8At(size_t off) const { return HasAt(off, 1) ? data_[off] : 0; }
    uint16_t U16At(size_t off) const { return HasAt(off, 2) ? Le16(data_ + off) : 0; }
    uint32_t U32At(size_t off) const { return HasAt(off, 4) ? Le32(data_ + off) : 0; }
    int16_t I16At(size_t off) const { return int16_t(U16At(off)); }
    int32_t I32At(size_t off) const { return int32_t(U32At(off)); }
    uint16_t U16BeAt(size_t off) const { return HasAt(off, 2) ? Be16(data_ + off) : 0; }
    uint32_t U32BeAt(size_t off) const { return HasAt(off, 4) ? Be32(data_ + off) : 0; }
    // n bytes at off, or an empty span when they are not all there.
    std::span<const uint8_t> BytesAt(size_t off, size_t n) const {
        return HasAt(off, n) ? std::span<const uint8_t>(data_ + off, n) : std::span<const uint8_t>();
    }
    // The view from off to its end (empty past the end).
    ByteReader From(size_t off) const { return off <= size_ ? ByteReader(data_ + off, size_ - off) : ByteReader(); }

    // The byte order itself, for a caller holding a fixed-size array it filled.
    static uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
    static uint32_t Le32(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    static uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
    static uint32_t Be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
    static uint32_t Be32(const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }

private:
    bool Fail() {
        ok_ = false;
        pos_ = size_;
        return false;
    }
    bool Take(size_t n) {
        if (!ok_ || n > size_ - pos_) return Fail();
        pos_ += n;
        return true;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace plat
