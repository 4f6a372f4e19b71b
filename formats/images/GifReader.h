#pragma once
// GIF87a/GIF89a: the first image drawn into a picture of the logical screen, or
// (frame mode) one image per load, each alone in an empty picture.
#include "images/BitmapBase.h"

namespace img {

// Largest logical screen read (8192 x 8192 pixels' worth). Every image, and in
// frame mode every frame, is drawn into a picture of the screen's size, so a
// larger screen is refused as too large (kErrMemory) before anything is allocated.
inline constexpr uint64_t kMaxGifScreenPixels = uint64_t(1) << 26;

class TGIF : public TBitmap_Base {
public:
    TGIF();

    int ReadHeader(plat::ByteReader& file, const char* options) override;
    int ReadPalette(plat::ByteReader& file, RGBQUAD* table) override;
    int ReadBits(plat::ByteReader& file, uint8_t* bits) override;

    void SetFrameMode(bool on) { frameMode_ = on; }
    // Frame mode: where the next load starts (-1: at the first block after the
    // header), and a load from a position taken so: the same image again, with its
    // control values.
    int64_t ResumePosition() const { return resumePosition_; }
    void ResumeAt(int64_t position) { resumePosition_ = position; }

    // Frame description of the last image.
    uint32_t TransparentColor() const { return transparentColor_; }
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }
    int ImageLeft() const { return imageLeft_; }
    int ImageTop() const { return imageTop_; }
    int StoredLeft() const { return storedLeft_; }
    int StoredTop() const { return storedTop_; }
    int Delay() const { return delay_; }
    bool Interlaced() const { return interlaced_; }
    bool Transparent() const { return transparent_; }
    int Disposal() const { return disposal_; }
    bool UserInput() const { return userInput_; }
    bool LocalTablePresent() const { return localTablePresent_; }
    int LocalEntries() const { return localEntries_; }
    int TransparentIndex() const { return transparentIndex_; }

    uint32_t BackgroundColor() const { return backgroundColor_; }
    int LoopCount() const { return loopCount_; }
    int GlobalEntries() const { return globalEntries_; }
    int ImagesPassed() const { return imagesPassed_; }
    const std::string& Comment() const { return comment_; }

private:
    int ReadExtension(plat::ByteReader& file);
    int ReadImage(plat::ByteReader& file, uint8_t* bits);
    int LocalBitsOfNextImage(plat::ByteReader& file);

    uint8_t localTable_[768] = {};
    uint8_t globalTable_[768] = {};
    std::vector<uint8_t> data_;   // LZW bytes of one image, sub-blocks joined
    std::vector<uint8_t> index_;  // decoded image, one byte a pixel
    int minCodeSize_ = 0;
    uint64_t streamStart_ = 0;
    int framesWanted_ = 0;
    bool globalTablePresent_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF;
    int loopCount_ = 0;
    int globalEntries_ = 0;
    uint32_t transparentColor_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0, imageLeft_ = 0, imageTop_ = 0;
    int storedLeft_ = 0, storedTop_ = 0;
    int delay_ = 0;
    bool interlaced_ = false;
    bool transparent_ = false;
    int disposal_ = 0;
    bool userInput_ = false;
    bool localTablePresent_ = false;
    int localEntries_ = 0;
    int transparentIndex_ = 0;
    int imagesPassed_ = -1;
    int64_t resumePosition_ = -1;
    bool frameMode_ = false;
    std::string comment_;
};

}  // namespace img
