#pragma once
// Helpers of the picture tests: running outside tools, reading PPM/PGM and BMP
// files into plain RGB pixels, and building little-endian byte fixtures.
#include "dib/Dib.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace imgtest {

struct Rgb {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // r, g, b from the top row
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 3]; }
};

// Runs a program with an argument list (no shell); stdout optionally to a file.
int Run(const std::vector<std::string>& argv, const std::string& stdoutFile = {});
bool HaveProgram(const std::string& name);

Rgb ReadPnm(const std::filesystem::path& path);
void WritePpm(const std::filesystem::path& path, const Rgb& image);
// Pixels of a packed DIB block or of a standard BMP file.
Rgb FromDib(const plat::GlobalBlock& block);
Rgb FromBmpFile(const std::filesystem::path& path);
// Largest channel difference and mean absolute difference.
struct Diff {
    int max = 0;
    double mean = 0;
    bool sizeMatch = false;
};
Diff Compare(const Rgb& a, const Rgb& b);

std::string ReadAll(const std::filesystem::path& path);
// With QMV_WRITE_SEEDS set to a folder, keeps a byte fixture there as a fuzz seed
// (fuzz corpus folder name / file name); otherwise does nothing.
void Seed(const std::string& relPath, const std::string& bytes);

// Little-endian byte builder.
struct Bytes {
    std::string s;
    Bytes& u8(unsigned v) { s.push_back(char(v)); return *this; }
    Bytes& u16(unsigned v) { u8(v & 0xFF); return u8(v >> 8 & 0xFF); }
    Bytes& u32(uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Bytes& str(const std::string& t) { s += t; return *this; }
    Bytes& zeros(size_t n) { s.append(n, '\0'); return *this; }
    size_t size() const { return s.size(); }
    void put32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i)); }
    void put16(size_t at, unsigned v) { s[at] = char(v); s[at + 1] = char(v >> 8); }
};

// GIF image data for the given indices: every code a root, the table cleared
// before the code width would grow.
std::string GifLzw(const std::vector<uint8_t>& indices, int minCodeSize);

}  // namespace imgtest
