/*
 * Declares the Targa reader, whose ReadHeader fills the private fields that the palette, size
 * check and pixel steps then rely on, with PixelsAt giving the last two a common start.
 */
#pragma once
// Targa reader (8 and 24 bits out).
#include "images/BitmapBase.h"

namespace img {

class TTGA : public TBitmap_Base {
public:
    TTGA();
    int ReadHeader(plat::ByteReader& file, const char* options) override;
    int ReadPalette(plat::ByteReader& file, RGBQUAD* table) override;
    int ReadBits(plat::ByteReader& file, uint8_t* bits) override;
    int CheckFileHolds(const plat::ByteReader& file) const override;

private:
    uint64_t PixelsAt() const;
    uint8_t imageType_ = 0, idLength_ = 0;
    uint32_t firstEntry_ = 0, mapLength_ = 0;
    uint8_t entrySize_ = 0, mapType_ = 0, descriptor_ = 0, depth_ = 0;
};

}  // namespace img
