#pragma once
// Appends little-endian integers to a byte container (std::vector<uint8_t>,
// std::string, QByteArray ...) or stores them into a fixed record: the writing
// side of ByteReader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace plat {

template <class Container>
class ByteWriter {
public:
    explicit ByteWriter(Container& out) : out_(out) {}

    ByteWriter& U8(uint8_t v) {
        out_.push_back(typename Container::value_type(v));
        return *this;
    }
    ByteWriter& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    ByteWriter& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    ByteWriter& I16(int16_t v) { return U16(uint16_t(v)); }
    ByteWriter& I32(int32_t v) { return U32(uint32_t(v)); }
    ByteWriter& U16Be(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    ByteWriter& U32Be(uint32_t v) { return U16Be(uint16_t(v >> 16)).U16Be(uint16_t(v)); }
    ByteWriter& Bytes(std::span<const uint8_t> b) {
        for (uint8_t c : b) U8(c);
        return *this;
    }
    ByteWriter& Bytes(std::string_view b) {
        for (char c : b) U8(uint8_t(c));
        return *this;
    }
    size_t Size() const { return size_t(out_.size()); }

private:
    Container& out_;
};

template <class Container>
ByteWriter(Container&) -> ByteWriter<Container>;

// Little-endian stores into a fixed record the caller has sized.
inline void StoreLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
    StoreLe16(p, uint16_t(v));
    StoreLe16(p + 2, uint16_t(v >> 16));
}

}  // namespace plat
