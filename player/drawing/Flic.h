#pragma once
// FLI/FLC animations: a reader that decodes the frames strictly forward into
// one 8-bit DIB (wrapping from the ring frame to the second frame), and a
// writer that records 256-colour pictures as an FLC stream.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dib/Dib.h"
#include "foundation/File.h"
#include "foundation/MemStream.h"

namespace plat { class TDC; struct TPoint; }

enum : uint16_t { kFliMagic = 0xAF11, kFlcMagic = 0xAF12, kFlicFrameMagic = 0xF1FA };
enum : uint16_t {
    kFlicColor256 = 4,
    kFlicWordDelta = 7,
    kFlicColor64 = 11,
    kFlicByteDelta = 12,
    kFlicBlack = 13,
    kFlicByteRun = 15,
    kFlicLiteral = 16,
    kFlicStamp = 18,
};
// Updater value our writer puts into the header.
inline constexpr uint32_t kFlicUpdater = 0x31564D51;
// Largest frame bitmap the reader makes (pixels including row padding).
inline constexpr uint64_t kFlicMaxPixels = uint64_t(1) << 26;

class TFLX {
public:
    TFLX();
    // Opens a Windows-form path; preload: the whole file into memory.
    TFLX(const std::string& fileName, bool preload);
    // On an open file from its current position. attach: share its handle
    // (without it nothing is read); close: close the handle when deleted.
    TFLX(TFile& file, bool attach, bool close, bool preload);
    virtual ~TFLX();
    TFLX(const TFLX&) = delete;
    TFLX& operator=(const TFLX&) = delete;

    uint32_t Speed() const { return speed_; }
    uint16_t FrameCount() const { return frameCount_; }
    uint16_t CurrentFrame() const { return currentFrame_; }
    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    const plat::TDib* FrameDib() const { return dib_.get(); }
    plat::TDib* FrameDib() { return dib_.get(); }
    bool Valid() const { return valid_; }
    uint32_t FirstFrameOffset() const { return firstOffset_; }
    uint32_t SecondFrameOffset() const { return secondOffset_; }

    bool Rewind();
    bool Step();

    // Drawing (in the drawing library): the whole frame unstretched at p.
    void Draw(plat::TDC& dc, plat::TPoint p);
    void ShowFirst(plat::TDC& dc, plat::TPoint p);
    void ShowLast(plat::TDC& dc, plat::TPoint p);
    // False exactly when the last frame is showing; *stepped: whether the step succeeded.
    bool ShowNext(plat::TDC& dc, plat::TPoint p, bool* stepped = nullptr);
    // Brings the reader to the last frame without drawing.
    void StepToLast();

    // Writing side. Create takes a Windows-form path (native: a path of this system).
    bool Create(const std::string& fileName, uint32_t speed, const plat::TDib* first, bool native = false);
    bool StartWriting(TFile& file, uint32_t speed, const plat::TDib* first);
    bool AppendFrame(const plat::TDib* picture);
    bool FinishWriting(const plat::TDib* ringPicture);
    // A literal chunk of the picture at the current position (not used by the writer itself).
    bool WriteLiteralChunk(const plat::TDib* picture);
    // Every write so far succeeded.
    bool WriteOk() const { return !writeFailed_; }

private:
    void Init();
    void Attach(TFile& file, bool preload);
    // The stream from base into memory, or (no memory for it) read from the file.
    void Preload(int64_t base);
    bool ReadHeader();
    bool ReadBytes(void* buffer, size_t n);
    bool SeekTo(uint32_t offset);  // relative to the base
    int64_t Tell() const;          // relative to the base
    int64_t BytesLeft() const;
    bool ReadFrameHeader(uint32_t& size, uint16_t& chunks);
    bool DecodeFrame(uint32_t size, uint16_t chunks);

    void ApplyColors(const uint8_t* p, size_t n, int shift);
    void ApplyWordDelta(const uint8_t* p, size_t n);
    void ApplyByteDelta(const uint8_t* p, size_t n);
    void ApplyByteRun(const uint8_t* p, size_t n);
    void ApplyLiteral(const uint8_t* p, size_t n);
    void ApplyBlack();
    uint8_t* RowPtr(int y) { return bits_ + size_t(height_ - 1 - y) * stride_; }
    bool RunFits(int x, int y, int n) const {
        return x >= 0 && x < width_ && y >= 0 && y < height_ && n >= 0 && x + n <= width_;
    }

    // Writer helpers.
    bool Put(const void* data, size_t n);
    bool Put8(uint8_t v) { return Put(&v, 1); }
    bool Put16(uint16_t v);
    bool Put32(uint32_t v);
    bool PutAt(int64_t pos, const void* data, size_t n);
    bool WriteFirstFrame(const plat::TDib& pic);
    bool WriteDeltaFrame(const plat::TDib& pic);
    bool WriteColorsChunk(const plat::TDib& pic, const plat::TDib* previous, bool& written);
    bool WriteByteRunChunk(const plat::TDib& pic);
    bool WriteWordDeltaChunk(const plat::TDib& pic, bool& written);
    void EncodeDeltaLine(const uint8_t* now, const uint8_t* before, std::vector<uint8_t>& out);
    void EncodeWordRuns(const uint8_t* now, int firstWord, int words, uint8_t firstSkip, std::vector<uint8_t>& out,
                        int& packets);
    bool KeepPrevious(const plat::TDib& pic);

    std::unique_ptr<TFile> file_;
    uint32_t speed_ = 0;
    uint16_t frameCount_ = 0;
    uint16_t currentFrame_ = 0;
    uint16_t width_ = 0, height_ = 0;
    uint32_t firstOffset_ = 0, secondOffset_ = 0;
    int64_t base_ = 0;
    std::unique_ptr<plat::TDib> dib_;
    bool valid_ = false;
    std::unique_ptr<TMemStream> stream_;
    bool preload_ = false;
    bool close_ = false;
    size_t stride_ = 0;
    uint8_t* bits_ = nullptr;
    std::vector<uint8_t> frameData_;
    // Writer state.
    std::unique_ptr<plat::TDib> previous_;
    uint16_t framesWritten_ = 0;
    bool ownFile_ = false;
    bool writeFailed_ = false;
};
