// Fuzz target: the input as one LZSS member (the decoder stays within the
// member's size), and as plain bytes through the encoder and back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actions/install/Lzss.h"

namespace {
std::string Drain(char* buf, size_t len) {
    std::string s(buf, len);
    std::free(buf);
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TLZSS codec(false);
    {
        std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        char* buf = nullptr;
        size_t len = 0;
        std::FILE* out = open_memstream(&buf, &len);
        const bool ok = codec.LzssDecode(in, out);
        std::fclose(in);
        std::fclose(out);
        const std::string got = Drain(buf, len);
        if (got.size() > codec.UncompressedSize() || (ok && got.size() != codec.UncompressedSize()))
            __builtin_trap();
    }
    char* packed = nullptr;
    size_t packedLen = 0;
    {
        std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        std::FILE* out = open_memstream(&packed, &packedLen);
        if (!codec.LzssEncode(in, out)) __builtin_trap();
        std::fclose(in);
        std::fclose(out);
    }
    const std::string member = Drain(packed, packedLen);
    std::FILE* in = fmemopen(const_cast<char*>(member.data()), member.size(), "rb");
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    const bool ok = codec.LzssDecode(in, out);
    std::fclose(in);
    std::fclose(out);
    const std::string back = Drain(buf, len);
    if (!ok || back.size() != size || std::memcmp(back.data(), data, size) != 0) __builtin_trap();
    return 0;
}
