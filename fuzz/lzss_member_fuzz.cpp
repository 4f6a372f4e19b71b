// Fuzz target: the input as one LZSS member (the decoder stays within the
// member's size), and as plain bytes through the encoder and back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "setupformats/Lzss.h"

namespace {

// Runs the codec from a memory stream into a growing memory stream.
template <class Step>
std::string Through(const void* data, size_t size, Step step, bool& ok) {
    std::FILE* in = fmemopen(const_cast<void*>(data), size, "rb");
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    ok = step(in, out);
    std::fclose(in);
    std::fclose(out);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TLZSS codec(false);
    auto decode = [&](std::FILE* in, std::FILE* out) { return codec.LzssDecode(in, out); };
    auto encode = [&](std::FILE* in, std::FILE* out) { return codec.LzssEncode(in, out); };
    bool ok = false;
    const std::string got = Through(data, size, decode, ok);
    if (got.size() > codec.UncompressedSize() || (ok && got.size() != codec.UncompressedSize())) __builtin_trap();

    const std::string member = Through(data, size, encode, ok);
    if (!ok) __builtin_trap();
    const std::string back = Through(member.data(), member.size(), decode, ok);
    if (!ok || back.size() != size || std::memcmp(back.data(), data, size) != 0) __builtin_trap();
    return 0;
}
