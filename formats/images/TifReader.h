#pragma once
// TIFF: the first image of a stripped file (raw, LZW, PackBits; predictor 2 on
// 8-bit samples), bilevel, grey, palette or 8-bit RGB, either byte order.
#include "images/BitmapBase.h"

namespace img {

// Red-green-blue rows to blue-green-red: the portable loop from pixel `from` on,
// and the row as the reader does it (a vector path first where the build has one
// and the processor runs it).
void SwapRedBluePortable(const uint8_t* src, uint8_t* dst, int from, int w);
void SwapRedBlue(const uint8_t* src, uint8_t* dst, int w);
bool SwapRedBlueHasFastPath();

class TTIF : public TBitmap_Base {
public:
    TTIF();
    // The words for a failed load; from this reader kErrIndex means a sample
    // layout it does not read, and kErrNoFrame a file without a byte-order mark.
    static std::string FailureText(const std::string& winPath, int error);

    int ReadHeader(plat::ByteReader& file, const char* options) override;
    int ReadPalette(plat::ByteReader& file, RGBQUAD* table) override;
    int ReadBits(plat::ByteReader& file, uint8_t* bits) override;
    int CheckFileHolds(const plat::ByteReader& file) const override;

private:
    uint64_t SourceRowBytes() const;
    int64_t RowsPerStrip() const;
    uint64_t StripBytes(uint32_t i) const;
    bool U16(uint64_t off, uint32_t& v) const;
    bool U32(uint64_t off, uint32_t& v) const;
    uint32_t StripValue(uint64_t pos, int type, uint32_t i) const;
    void StoreRow(uint8_t* bits, int row, const uint8_t* src);

    int imageWidth_ = 0, imageLength_ = 0;
    int bitsPerSample_ = 1, samplesPerPixel_ = 1, compression_ = 1, photometric_ = 0;
    int64_t rowsPerStrip_ = -1;
    uint64_t stripOffsets_ = 0, stripByteCounts_ = 0;
    uint32_t stripOffsetsCount_ = 0, stripByteCountsCount_ = 0;
    int stripOffsetsType_ = 4, stripByteCountsType_ = 4;
    double xResolution_ = 0, yResolution_ = 0;
    int resolutionUnit_ = 2;
    uint64_t colorMap_ = 0;
    int fillOrder_ = 1, planarConfig_ = 1, extraSamples_ = 0, predictor_ = 1;
    int tileWidth_ = 0, tileLength_ = 0;
    const uint8_t* copy_ = nullptr;
    size_t copySize_ = 0;
    bool greyRamp_ = false;
    bool little_ = true;
    std::vector<uint8_t> strip_;
};

}  // namespace img
