#pragma once
// Animated GIF89a writer for 1-, 4- and 8-bit pictures: header with an optional
// global colour table, a looping block, per frame a graphic control block and
// an image with an optional local table, a comment and the trailer.
#include "dib/Dib.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace img {

class TGIF;

// Frame description, in the order of the reader's fields.
struct TGifFrame {
    uint32_t transparentColor = 0;  // colour reference 0x00BBGGRR
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t imageLeft = 0;
    int32_t imageTop = 0;
    int32_t storedLeft = 0;
    int32_t storedTop = 0;
    int32_t delay = 0;  // milliseconds
    uint8_t interlaced = 0;
    uint8_t transparent = 0;
    uint8_t disposal = 0;
    uint8_t userInput = 0;
    uint8_t localTablePresent = 0;
    uint16_t localEntries = 0;
    int32_t transparentIndex = 0;
};
// The description of the last image a reader returned.
TGifFrame FrameOf(const TGIF& reader);

// Calls: WriteHeader, then per frame WriteGraphicControl and WriteImage, then
// WriteComment (optional) and WriteTrailer. Every call reports failure: a write
// error, or a part left unwritten (colour count not a power of two from 2 to
// 256, no picture, no memory). Failed() stays set once anything failed.
class TGifWriter {
public:
    TGifWriter();

    // Settings taken by the header and the looping block.
    bool globalTablePresent = true;
    uint32_t backgroundColor = 0xFFFFFF;
    int loopCount = 0;
    uint16_t globalEntries = 0;  // 0: 2^bit count
    std::string comment;

    // File position after the header, or -1.
    long WriteHeader(std::FILE* file, int width, int height, int bitCount, const plat::TDib* picture);
    bool WriteGraphicControl(std::FILE* file, const TGifFrame& frame, const plat::TDib* picture);
    bool WriteImage(std::FILE* file, const TGifFrame& frame, const plat::TDib* picture);
    bool WriteComment(std::FILE* file);
    // Writes the trailer and flushes the file.
    bool WriteTrailer(std::FILE* file);

    bool Failed() const { return failed_; }
    bool LoopingBlockWritten() const { return loopingBlockWritten_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Colors() const { return colors_; }
    long StreamStart() const { return streamStart_; }

private:
    bool Put(std::FILE* f, const void* data, size_t n);
    bool Put8(std::FILE* f, unsigned v) {
        const uint8_t b = uint8_t(v);
        return Put(f, &b, 1);
    }
    bool Put16(std::FILE* f, unsigned v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        return Put(f, b, 2);
    }
    bool Fail() {
        failed_ = true;
        return false;
    }
    bool Compress(std::FILE* f, const std::vector<uint8_t>& pixels);
    void PutCode(std::FILE* f, int code, int width);
    void FlushCodes(std::FILE* f);

    int width_ = 0, height_ = 0, bitCount_ = 0, colors_ = 0;
    long streamStart_ = -1;
    bool loopingBlockWritten_ = false;
    bool failed_ = false;
    TGifFrame frame_;
    int minCodeSize_ = 0, codeWidth_ = 0, clearCode_ = 0, endCode_ = 0, nextCode_ = 0;
    std::vector<int32_t> prefix_;   // string table: 4096 prefix codes
    std::vector<uint8_t> suffix_;   // and 4096 suffix bytes
    std::vector<int32_t> links_;    // 4096 x 12 child links, 4096 = free
    uint8_t block_[256] = {};       // sub-block being filled (length byte first)
    int blockFill_ = 0;
    uint32_t bitBuffer_ = 0;
    int bitCount32_ = 0;
};

}  // namespace img
