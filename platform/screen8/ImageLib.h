#pragma once
// The image library file graphs.dat: "IL10", image count, a 256-colour
// palette and images of 8-bit rows padded to 4 bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen8/Surface8.h"

namespace plat {

class TDGCImageLib {
public:
    // Reads a whole library. Counts and sizes are checked against the bytes
    // before anything is allocated; fewer than minImages images is an error.
    bool Load(std::span<const uint8_t> bytes, int minImages = 0, std::string* error = nullptr);
    bool LoadFile(const std::string& nativePath, int minImages = 0, std::string* error = nullptr);

    int Count() const { return int(images_.size()); }
    const Surface8& Image(int i) const;
    const Palette8& GetPalette() const { return palette_; }

    // The file image of a library (the packer and the tests write with it).
    static std::string Build(const Palette8& palette, const std::vector<Surface8>& images);

private:
    std::vector<Surface8> images_;
    Palette8 palette_{};
    Surface8 none_;
};

}  // namespace plat
