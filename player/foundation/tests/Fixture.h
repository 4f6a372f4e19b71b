#pragma once
// Byte fixtures for record tests: little-endian pieces and files holding them.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "TestEnv.h"
#include "foundation/File.h"

namespace fixture {

inline std::string LE16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string LE32(uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
inline std::string Str(const std::string& s) { return LE16(uint16_t(s.size())) + s; }

inline std::string NewName() {
    static std::atomic<int> n{0};
    return "fixture/f" + std::to_string(n++) + ".bin";
}

// A file holding the bytes, open for reading and writing at position 0.
inline std::unique_ptr<TFile> FileWith(const std::string& bytes, std::string* path = nullptr) {
    auto p = testenv::WriteFile(NewName(), bytes);
    if (path) *path = p.string();
    auto f = std::make_unique<TFile>();
    f->OpenNative(p.string(), TFile::ReadWrite);
    return f;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fixture
