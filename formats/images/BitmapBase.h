#pragma once
// Base of the picture readers: geometry, the packed DIB block, the load sequence
// and the helpers the readers share.
#include "bytes/ByteReader.h"
#include "dib/Dib.h"
#include "dibproc/DibUtil.h"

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
    kErrNoCode = -1,  // a load that failed with no code of its reader (Photo CD, JPEG, metafiles)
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

// A whole file held in memory; its bytes are read through a plat::ByteReader.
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
    size_t Length() const { return size_; }
    const uint8_t* Data() const { return data_; }
    plat::ByteReader Reader() const { return {data_, size_}; }

private:
    plat::HGlobal own_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool open_ = false;
};

// Reads as the picture formats take them, none of which fails the reader:
// past the end a read gives the bytes that are there (the position then
// stands at the end), a byte gives -1, and a seek or skip stops at the end.
size_t ReadSome(plat::ByteReader& file, void* dst, size_t n);
inline int GetByte(plat::ByteReader& file) { return file.Has(1) ? file.U8() : -1; }
inline void SeekClamped(plat::ByteReader& file, uint64_t pos) {
    file.Seek(pos < file.Size() ? size_t(pos) : file.Size());
}
inline void SkipClamped(plat::ByteReader& file, uint64_t n) {
    file.Seek(n < file.Remaining() ? file.Pos() + size_t(n) : file.Size());
}
// Little-endian integers; false (the position at the end) when fewer bytes are left.
bool ReadU8(plat::ByteReader& file, uint8_t& v);
bool ReadU16(plat::ByteReader& file, uint16_t& v);
bool ReadU32(plat::ByteReader& file, uint32_t& v);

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

    virtual int ReadHeader(plat::ByteReader& file, const char* options) = 0;
    virtual int ReadPalette(plat::ByteReader& file, RGBQUAD* table) = 0;
    virtual int ReadBits(plat::ByteReader& file, uint8_t* bits) = 0;
    virtual int Write(std::FILE* file, const plat::GlobalBlock* block) { return kErrNone; }
    // After the header: kErrNone when the file's bytes can decode to the picture
    // (its rows uncompressed, or at the format's largest run or code expansion),
    // else the error that refuses it before the block is allocated.
    virtual int CheckFileHolds(const plat::ByteReader& file) const { return kErrNone; }
    // True when a successful ReadBits writes every byte of the rows, padding
    // included: the rows are then not zero-filled first.
    virtual bool WritesEveryRowByte() const { return false; }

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
    int Load(plat::ByteReader& file, const char* options);
};

}  // namespace img
