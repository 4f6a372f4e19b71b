#pragma once
// Windows and OS/2 bitmap files: reader, writer and two ways to make a block.
#include "images/BitmapBase.h"

class QImage;

namespace img {

class _TDIB : public TBitmap_Base {
public:
    _TDIB();
    // An empty zero-filled picture held by the reader (no block when it cannot be allocated).
    _TDIB(int width, int height, int bitCount);
    // A copy of a screen picture: 32 bits a pixel (blue, green, red, unused), no table.
    explicit _TDIB(const QImage& screen);

    int ReadHeader(TByteFile& file, const char* options) override;
    int ReadPalette(TByteFile& file, RGBQUAD* table) override;
    int ReadBits(TByteFile& file, uint8_t* bits) override;
    int CheckFileHolds(const TByteFile& file) const override;
    // Stored-bitmap form: file size field = block + 40, bits offset from the depth.
    int Write(std::FILE* file, const plat::GlobalBlock* block) override;

    uint8_t* Bits() { return bits_; }
    RGBQUAD* Table() { return colorTable_; }

private:
    int ReadRle8(TByteFile& file, uint8_t* bits);
    int ReadRle4(TByteFile& file, uint8_t* bits);

    uint64_t fileHeaderPos_ = 0;
    bool header40_ = false;
    uint32_t compression_ = 0;
    uint32_t usedColors_ = 0;
    uint32_t bitsOffset_ = 0;
    bool invertColors_ = false;
    bool invertBits_ = false;
    uint16_t headerKind_ = 0;
    bool topDown_ = false;
};

// A standard BMP file of a packed DIB block (offsets from the block's own table),
// written to a Windows-form path through the path module.
int WriteBmpFile(const std::string& winPath, const plat::GlobalBlock& block);

}  // namespace img
