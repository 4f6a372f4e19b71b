#pragma once
// Windows and OS/2 bitmap files: reader, writer and two ways to make a block.
#include "images/BitmapBase.h"
#include "fs/FileOps.h"

class QImage;

namespace img {

class TPalette;

class TDIBFile : public TBitmap_Base {
public:
    TDIBFile();
    // An empty zero-filled picture held by the reader (no block when it cannot be allocated).
    TDIBFile(int width, int height, int bitCount);
    // A copy of a device-dependent bitmap at its own depth: 1 and 8 bits with a
    // colour table (the palette's first entries when it has 1 to 256, else the
    // bitmap's own), 16 bits as 5-5-5, 24 and 32 bits (blue, green, red[, unused]).
    explicit TDIBFile(const QImage& bitmap, const TPalette* palette = nullptr);

    int ReadHeader(plat::ByteReader& file, const char* options) override;
    int ReadPalette(plat::ByteReader& file, RGBQUAD* table) override;
    int ReadBits(plat::ByteReader& file, uint8_t* bits) override;
    int CheckFileHolds(const plat::ByteReader& file) const override;
    // Uncompressed rows are read whole or refused.
    bool WritesEveryRowByte() const override { return headerKind_ == 1 || compression_ == 0 || compression_ == 3; }
    // Stored-bitmap form: file size field = block + 40, bits offset from the depth.
    int Write(std::FILE* file, const plat::GlobalBlock* block) override;

    uint8_t* Bits() { return bits_; }
    RGBQUAD* Table() { return colorTable_; }

private:
    int ReadRle8(plat::ByteReader& file, uint8_t* bits);
    int ReadRle4(plat::ByteReader& file, uint8_t* bits);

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
// written to a Windows-form path through the path module: whole or not at all
// (a temporary file beside it, then renamed); false with the cause in words.
bool WriteBmpFile(const std::string& winPath, const plat::GlobalBlock& block, std::string* cause = nullptr);
// The same to a native path, taken as it stands.
bool WriteBmpFileNative(const std::filesystem::path& native, const plat::GlobalBlock& block,
                        std::string* cause = nullptr);
// The same into an open file at its position.
bool WriteBmp(plat::FileHandle& file, const plat::GlobalBlock& block, std::string* cause = nullptr);

// True for any file name, false for none: the reader reads nothing to answer.
bool ProbeBmpFile(const char* fileName);

// Plain BMP files read into a block (native paths).
// "BM" and then a header size of 40 or 12.
bool IsBmpFile(const std::string& path);
// File header and info header (a 12-byte core header widened to 40 bytes) and
// the colour table; the file is left at the pixel data. Null when the file is
// not a BMP file this library can hold.
HGlobal ReadBmpInfo(plat::ByteReader& file);
// The whole picture (uncompressed or RLE as stored); null on any failure.
HGlobal ReadBmpFile(const std::string& path);
// The same from a file already in memory.
HGlobal ReadBmpFile(TByteFile& file);

}  // namespace img
