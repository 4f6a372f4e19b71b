#pragma once
// Base of the picture readers: geometry, the packed DIB block, the load sequence
// and the helpers the readers share.
#include "dib/Dib.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace img {

using plat::BITMAPINFOHEADER;
using plat::RGBQUAD;

// Reader results; 0 is success, callers only test for 0.
enum : int {
    kErrNone = 0,
    kErrMemory = 1,
    kErrUnsupported = 2,
    kErrSignature = 5,
    kErrZeroSize = 6,
    kErrRead = 7,
    kErrOpen = 8,
    kErrShortWrite = 9,
    kErrNoBlock = 10,
    kErrPlanes = 12,
    kErrBitCount = 13,
    kErrEntrySize = 14,
    kErrCompression = 15,
    kErrIndex = 16,
    kErrBrokenData = 17,
    kErrOutside = 18,
    kErrNoFrame = 19,
};

// Largest block a reader allocates (and largest file it reads); fuzzers lower it.
extern size_t gMaxBlockBytes;

// A whole file held in memory with a read position. Reads past the end return
// fewer bytes; seeking past the end is allowed and reads nothing there.
class TByteFile {
public:
    TByteFile() = default;
    explicit TByteFile(std::span<const uint8_t> data) : data_(data.data()), size_(data.size()), open_(true) {}
    ~TByteFile();
    TByteFile(const TByteFile&) = delete;
    TByteFile& operator=(const TByteFile&) = delete;
    // Reads a Windows-form path (drive letter, either separator) through the path
    // module; false when it cannot be opened, read or is too large.
    bool Open(const std::string& winPath);
    bool IsOpen() const { return open_; }
    size_t Read(void* dst, size_t n);
    void Seek(uint64_t pos) { pos_ = pos; }
    void Skip(uint64_t n) { pos_ += n; }
    uint64_t Position() const { return pos_; }
    size_t Length() const { return size_; }
    const uint8_t* Data() const { return data_; }
    // Next byte 0..255, or -1 at the end.
    int Get() { return pos_ < size_ ? data_[pos_++] : -1; }
    bool ReadU8(uint8_t& v);
    bool ReadU16(uint16_t& v);
    bool ReadU32(uint32_t& v);

private:
    std::unique_ptr<uint8_t[]> own_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint64_t pos_ = 0;
    bool open_ = false;
};

// Options text: words separated by blanks, tabs or commas, compared ignoring case.
// Return the offset of the matching token in the text, or -1.
long FindOption(const char* options, const char* word);
long FindOptionPrefix(const char* options, const char* prefix);

void InvertBytes(uint8_t* bytes, size_t n);
// Writes n bytes complemented, at most 1024 at a time, and stops after a piece
// that is not written whole; the bytes written.
size_t WriteInverted(std::FILE* file, const uint8_t* bytes, size_t n);

// Most bytes `dataBytes` of LZW codes can decode to: every code at least
// minCodeSize + 1 bits, the k-th code after a clear at most k bytes long.
uint64_t LzwMaxOutput(uint64_t dataBytes, int minCodeSize);

// Row converters; colour triples in blue, green, red order.
void Row16To24(const uint8_t* src, uint8_t* dst, int n);
void Row32To24(const uint8_t* src, uint8_t* dst, int n);
void Row24To32(const uint8_t* src, uint8_t* dst, int n);
void Row24To16(const uint8_t* src, uint8_t* dst, int n);
void Row8To4(const uint8_t* src, uint8_t* dst, int n);
void Row24To1(const uint8_t* src, uint8_t* dst, int n);
void Row1To24(const uint8_t* src, uint8_t* dst, int n);
// Palette rows: the nearest entry (smallest squared distance, the lowest index
// on ties) of each colour; the entry of each index (black past the palette's
// end). Four-bit rows hold two pixels a byte, the first in the high nibble, and
// only the first 16 entries take part.
int NearestPaletteIndex(std::span<const RGBQUAD> palette, const uint8_t* bgr);
void Row24To8ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette);
void Row8To24ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette);
void Row24To4ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette);
void Row4To24ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette);
void MirrorRow24(const uint8_t* src, uint8_t* dst, int n);
void MirrorRow8(const uint8_t* src, uint8_t* dst, int n);
void MirrorRow4(const uint8_t* src, uint8_t* dst, int n);
void MirrorRow1(const uint8_t* src, uint8_t* dst, int n);

class TBitmap_Base {
public:
    TBitmap_Base() { Reset(); }
    virtual ~TBitmap_Base() { FreeImage(); }
    TBitmap_Base(const TBitmap_Base&) = delete;
    TBitmap_Base& operator=(const TBitmap_Base&) = delete;

    virtual int ReadHeader(TByteFile& file, const char* options) = 0;
    virtual int ReadPalette(TByteFile& file, RGBQUAD* table) = 0;
    virtual int ReadBits(TByteFile& file, uint8_t* bits) = 0;
    virtual int Write(std::FILE* file, const plat::GlobalBlock* block) { return kErrNone; }
    // After the header: kErrNone when the file's bytes can decode to the picture
    // (its rows uncompressed, or at the format's largest run or code expansion),
    // else the error that refuses it before the block is allocated.
    virtual int CheckFileHolds(const TByteFile& file) const { return kErrNone; }

    // A Windows-form path (see TByteFile::Open).
    int LoadByName(const std::string& winPath);
    // Loads from a file that is already open (in memory), with an options text.
    int LoadFromFile(TByteFile& file, const char* options);

    void Reset();
    void FreeImage();
    void FillInfoHeader(BITMAPINFOHEADER& h) const;
    void ComputeSizes();
    static int ColorsForBitCount(int bitCount);
    static short BitCountForColors(long n);
    size_t RowBytes() const { return plat::DibRowBytes(width_, bitCount_); }
    // A row of the picture turned by a quarter.
    size_t RowBytesTurned() const { return plat::DibRowBytes(height_, bitCount_); }
    int FlipVertical();
    int MirrorHorizontal();

    // Hands the block to the caller (the owner flag is cleared).
    plat::HGlobal TakeBlock();
    const plat::GlobalBlock* Block() const { return block_.get(); }
    bool Owner() const { return owner_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    int Colors() const { return colors_; }
    uint64_t BlockBytes() const { return blockBytes_; }
    const std::string& FormatName() const { return formatName_; }
    const std::string& ExtensionWords() const { return extensionWords_; }
    uint32_t FormatCode() const { return formatCode_; }

protected:
    void SetFormat(const char* name, const char* words, uint32_t code) {
        formatName_ = name;
        extensionWords_ = words;
        formatCode_ = code;
    }
    uint8_t* BitsPtr() { return bits_; }
    RGBQUAD* ColorTable() { return colorTable_; }

    bool owner_ = true;
    int colors_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    uint32_t headerSize_ = 40;
    uint64_t imageBytes_ = 0;
    uint64_t tableBytes_ = 0;
    uint64_t blockBytes_ = 0;
    int xPelsPerMeter_ = 0;
    int yPelsPerMeter_ = 0;
    int importantColors_ = 0;
    std::string formatName_;
    uint32_t formatCode_ = 0;
    std::string extensionWords_;
    bool masksPresent_ = false;
    uint8_t* masks_ = nullptr;
    uint8_t* bits_ = nullptr;
    RGBQUAD* colorTable_ = nullptr;
    plat::HGlobal block_;

private:
    int Load(TByteFile& file, const char* options);
};

}  // namespace img
