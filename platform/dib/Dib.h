#pragma once
// Packed device-independent bitmaps: one memory block holding the header,
// the colour table and the pixel rows, as pictures are handed around and stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

// Storage of a block: bytes that resize() adds are left as they come (a
// caller that needs zeros asks for them), and a large block is backed by huge
// pages where the system offers them, so its first touch costs little.
void* AllocateBlockBytes(size_t n);
void FreeBlockBytes(void* p) noexcept;
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateBlockBytes(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { FreeBlockBytes(p); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};
using BlockBytes = std::vector<uint8_t, BlockAllocator<uint8_t>>;

// A block of "global memory". Its reported size may exceed what its user asked for.
struct GlobalBlock {
    BlockBytes bytes;
    size_t Size() const { return bytes.size(); }
    uint8_t* Lock() { return bytes.data(); }
    const uint8_t* Lock() const { return bytes.data(); }
};
using HGlobal = std::unique_ptr<GlobalBlock>;

// Largest block we hand out; larger requests fail like an exhausted allocator.
inline constexpr size_t kMaxGlobalBlock = size_t(1) << 30;

// A block of n bytes, or null when n exceeds kMaxGlobalBlock: zero-filled
// (GMEM_ZEROINIT), or with its bytes undefined for a caller that writes every
// byte it hands on.
enum class GlobalFill { Zero, Undefined };
HGlobal GlobalAlloc(size_t n, GlobalFill fill = GlobalFill::Zero);
// Resizes with zero fill; false (block unchanged) when n exceeds the limit.
bool GlobalReAlloc(GlobalBlock& block, size_t n);

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
struct RGBQUAD {
    uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPFILEHEADER {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// Bytes of the header on file and in a block.
inline constexpr size_t kDibHeaderSize = 40;
// The header at the start of bytes, field by field (little-endian); fields
// past the end read as zero.
BITMAPINFOHEADER ReadDibHeader(const uint8_t* bytes, size_t size);
inline BITMAPINFOHEADER ReadDibHeader(const GlobalBlock& block) { return ReadDibHeader(block.Lock(), block.Size()); }
// Stores the header's 40 bytes at `at`, which the caller sized.
void WriteDibHeader(const BITMAPINFOHEADER& h, uint8_t* at);
// The three colour masks behind the header of a BI_BITFIELDS block (zero
// where the block ends).
void ReadDibMasks(const GlobalBlock& block, uint32_t (&masks)[3]);

// Bytes of one pixel row, padded to 4 bytes.
constexpr size_t DibRowBytes(int64_t width, int bitCount) {
    return static_cast<size_t>(((width * bitCount + 31) / 32) * 4);
}
// The same from a header (positive width); the bytes of all rows in 64 bits
// (as many rows as the height says, either sign); a row of the picture turned
// by a quarter (the height in place of the width).
inline size_t DibRowBytes(const BITMAPINFOHEADER& h) { return DibRowBytes(h.biWidth, h.biBitCount); }
inline uint64_t DibImageBytes(const BITMAPINFOHEADER& h) {
    return uint64_t(DibRowBytes(h)) * uint64_t(std::abs(int64_t(h.biHeight)));
}
inline size_t DibRowBytesTurned(const BITMAPINFOHEADER& h) { return DibRowBytes(std::abs(int64_t(h.biHeight)), h.biBitCount); }

// Colour-table entries of a header: biClrUsed when set (and the depth has a
// table), else 2^bitCount for depths up to 8, else 0 (plus 3 masks for BI_BITFIELDS).
uint32_t DibColorCount(const BITMAPINFOHEADER& h);
// Bytes from the block start to the first pixel row.
size_t DibBitsOffset(const BITMAPINFOHEADER& h);

// True when a block's header and sizes fit inside it (what TDib::Valid tests).
bool DibBlockValid(const GlobalBlock& block);

// Owner of one packed DIB block.
class TDib {
public:
    TDib() = default;
    // Takes a block; Valid() tells whether header and sizes fit inside it.
    explicit TDib(HGlobal block);
    // New bottom-up bitmap, zero pixels; colours = table entries (depth <= 8 defaults to 2^depth).
    TDib(int width, int height, int bitCount, int colors = -1);

    bool Valid() const;
    bool HasBlock() const { return block_ != nullptr; }
    GlobalBlock* Block() { return block_.get(); }
    const GlobalBlock* Block() const { return block_.get(); }
    HGlobal Release() { return std::move(block_); }

    // The block's header (decoded), and its replacement in the block.
    BITMAPINFOHEADER Header() const;
    void SetHeader(const BITMAPINFOHEADER& h);
    int Width() const;
    int Height() const;           // always positive
    bool TopDown() const;         // negative biHeight
    int BitsPixel() const;
    uint32_t NumColors() const;   // colour-table entries
    RGBQUAD* Colors();
    const RGBQUAD* Colors() const;
    uint8_t* Bits();
    const uint8_t* Bits() const;
    size_t RowBytes() const;
    // Start of image row y counted from the top, whatever the storage order.
    uint8_t* Row(int y);
    const uint8_t* Row(int y) const;

private:
    HGlobal block_;
};

}  // namespace plat
