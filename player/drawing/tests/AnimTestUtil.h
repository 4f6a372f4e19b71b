#pragma once
// Byte fixtures for the animation tests: FLIC streams assembled from chunks,
// 256-colour pictures, and files in a temporary folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dib/Dib.h"

struct AnimBytes {
    std::string s;
    AnimBytes& u8(unsigned v) { s.push_back(char(v)); return *this; }
    AnimBytes& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    AnimBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    AnimBytes& raw(const std::string& b) { s += b; return *this; }
    AnimBytes& fill(size_t n, unsigned v = 0) { s.append(n, char(v)); return *this; }
};

// A chunk: size, type, body.
std::string FlicChunk(uint16_t type, const std::string& body);
// A frame: 16-byte header with the chunk count, then the chunks.
std::string FlicFrame(const std::vector<std::string>& chunks);
// A stream: 128-byte header (magic, frame count, size, speed field), then the frames.
std::string FlicStream(uint16_t magic, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed,
                       const std::vector<std::string>& frameBytes);

// Writes bytes to a new file in the test's temporary folder; the native path.
std::string TempFile(const std::string& name, const std::string& bytes);
std::string TempDir();
std::string ReadAll(const std::string& nativePath);

// A 256-colour picture: entry i is (i, 255 - i, i / 2); pixels from f(x, y).
template <class F>
std::unique_ptr<plat::TDib> Picture256(int w, int h, F f) {
    auto d = std::make_unique<plat::TDib>(w, h, 8, 256);
    for (int i = 0; i < 256; ++i) d->Colors()[i] = {uint8_t(i / 2), uint8_t(255 - i), uint8_t(i), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d->Row(y)[x] = uint8_t(f(x, y));
    return d;
}

// A Windows-form name (drive T: is the temporary folder) of a file written there.
std::string WinTempFile(const std::string& name, const std::string& bytes);
