/*
 * Declares two picture readers that plug into TBitmap_Base by overriding the same four steps:
 * header, palette, pixel rows and a check of the file's size. What the header step learns stays in
 * private fields for the later steps.
 */
#pragma once
// Targa (8 and 24 bits out) and PCX (1, 4, 8 and 24 bits out) readers.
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
    // Filled by ReadHeader from the 18-byte file header; the palette, size check and pixel steps
    // mean nothing before it has succeeded.
    uint8_t imageType_ = 0, idLength_ = 0;
    uint32_t firstEntry_ = 0, mapLength_ = 0;
    uint8_t entrySize_ = 0, mapType_ = 0, descriptor_ = 0, depth_ = 0;
};

class TPCX : public TBitmap_Base {
public:
    TPCX();
    int ReadHeader(plat::ByteReader& file, const char* options) override;
    int ReadPalette(plat::ByteReader& file, RGBQUAD* table) override;
    int ReadBits(plat::ByteReader& file, uint8_t* bits) override;
    int CheckFileHolds(const plat::ByteReader& file) const override;

private:
    bool trunc_ = false;
    uint8_t version_ = 0, planes_ = 0, bitsPerPixel_ = 0;
    uint16_t bytesPerLine_ = 0;
    uint8_t headerPalette_[48] = {};
};

}  // namespace img
