#pragma once
// 8-bit palette surfaces: one palette index per pixel, colour key index 0.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
using Palette8 = std::array<Rgb8, 256>;

// Left, top, right, bottom; right and bottom are not part of it.
struct Rect8 {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class Surface8 {
public:
    Surface8() = default;
    Surface8(int width, int height);

    int Width() const { return w_; }
    int Height() const { return h_; }
    int Pitch() const { return w_; }
    bool Empty() const { return w_ == 0 || h_ == 0; }
    uint8_t* Pixels() { return px_.data(); }
    const uint8_t* Pixels() const { return px_.data(); }
    uint8_t At(int x, int y) const { return px_[size_t(y) * w_ + x]; }
    void Set(int x, int y, uint8_t c) { px_[size_t(y) * w_ + x] = c; }

    void Fill(uint8_t colour);
    // Clipped to the surface.
    void FillRect(Rect8 r, uint8_t colour);
    // The whole source with its top-left at (x, y), clipped; colour 0 skipped when transparent.
    void Draw(int x, int y, bool transparent, const Surface8& src);
    // A rectangle of the source to (x, y), clipped on both sides.
    void DrawPart(int x, int y, bool transparent, Rect8 srcRect, const Surface8& src);
    // The whole source scaled into the rectangle (nearest pixel), opaque.
    void Stretch(Rect8 dst, const Surface8& src);
    // True when some pixel is non-zero both here and in img placed at (x, y).
    bool Touches(const Surface8& img, int x, int y) const;

    friend bool operator==(const Surface8&, const Surface8&) = default;

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
};

// An 8-bit BMP file (bottom-up, 256-entry palette) of a surface.
std::string WriteBmp8(const Surface8& s, const Palette8& pal);
struct Bmp8 {
    Surface8 surface;
    Palette8 palette{};
};
// Reads an uncompressed 8-bit BMP; nothing for anything else or a short file.
std::optional<Bmp8> ReadBmp8(std::span<const uint8_t> bytes);

}  // namespace plat
