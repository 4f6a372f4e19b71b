#pragma once
// Pictures drawn with one key colour transparent: a mask combined with AND,
// then the picture with its key-colour pixels black combined with OR.
#include <QImage>

#include <memory>

#include "core/DrawInfo.h"
#include "dib/Dib.h"
#include "gdi/WinTypes.h"

class TTransDib {
public:
    TTransDib() = default;
    TTransDib(plat::TDib* source, plat::COLORREF keyColor) : Source(source), KeyColor(keyColor) {}
    TTransDib(const TTransDib&) = delete;
    TTransDib& operator=(const TTransDib&) = delete;

    // Builds Mask and Image for a true-colour source when they are missing.
    void Prepare();
    // Draws the picture (frameIndex -1) or one frame of a horizontal strip into
    // dest (page coordinates) with the key colour transparent.
    void Draw(const plat::TRect& dest, const TObjectDrawInfo& info, int frameIndex = -1, int frameWidth = 0);
    // Call whenever Source or KeyColor changes.
    void DropCopies() {
        Mask.reset();
        Image.reset();
    }

    plat::TDib* Source = nullptr;   // not owned; null draws nothing
    plat::COLORREF KeyColor = 0;    // red, green, blue in the low three bytes
    uint8_t Reserved = 0;
    std::unique_ptr<plat::TDib> Mask;   // key pixels white, others black (16/24/32 bits)
    std::unique_ptr<plat::TDib> Image;  // key pixels black, others the source's
};

// Whether a pixel of a true-colour picture (16, 24 or 32 bits, plain or with
// colour masks) has the key colour. For 16 bits the key is cut to the pixel's
// channel widths first, so a key of 8-bit channels matches its 5-bit form.
class TKeyColorMatcher {
public:
    TKeyColorMatcher(const plat::TDib& dib, plat::COLORREF key);
    bool Matches(const uint8_t* pixel) const { return (Read(pixel) & all_) == key_; }
    int Bytes() const { return bytes_; }
    uint32_t White() const { return all_; }
    uint32_t Read(const uint8_t* p) const;
    void Write(uint8_t* p, uint32_t v) const;

private:
    int bytes_ = 3;
    uint32_t all_ = 0xFFFFFF;
    uint32_t key_ = 0;
};

// The picture stretched into a screen-compatible bitmap of the given size.
QImage DibToCompatibleBitmap(const plat::TDib& dib, plat::TSize size);
