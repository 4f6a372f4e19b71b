#pragma once
// PCX reader (1, 4, 8 and 24 bits out).
#include "images/BitmapBase.h"

namespace img {

class TPCX : public TBitmap_Base {
public:
    TPCX();
    int ReadHeader(plat::ByteReader& file, const char* options) override;
    int ReadPalette(plat::ByteReader& file, RGBQUAD* table) override;
    int ReadBits(plat::ByteReader& file, uint8_t* bits) override;
    int CheckFileHolds(const plat::ByteReader& file) const override;
    // The words for a failed load; kErrCompression from this reader means the
    // palette a 256-colour file ends with is missing.
    static std::string FailureText(const std::string& winPath, int error);

private:
    bool trunc_ = false;
    uint8_t version_ = 0, planes_ = 0, bitsPerPixel_ = 0;
    uint16_t bytesPerLine_ = 0;
    uint8_t headerPalette_[48] = {};
};

}  // namespace img
