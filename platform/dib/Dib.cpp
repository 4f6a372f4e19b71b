/*
 * Allocates memory blocks, and reads, checks and addresses the packed bitmaps in them. TDib keeps
 * no copy of the header: its accessors decode it from the block on each call, so a change through
 * SetHeader takes effect at once on the colour table, the bits and the rows. DibColorCount feeds
 * DibBitsOffset, on which both validation and row addressing rest. Valid() copes with an absent
 * block, but the accessors that read the header need one.
 */
#include "dib/Dib.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <new>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"

namespace plat {

namespace {
// From this size on a block is aligned to, and advised into, huge pages.
constexpr size_t kHugePage = size_t(2) << 20;
// Four MiB, so rounding up to whole huge pages adds less than half of the request.
constexpr size_t kHugeFrom = 2 * kHugePage;
}  // namespace

void* AllocateBlockBytes(size_t n) {
    void* p = nullptr;
    if (n >= kHugeFrom) {
        // Rounds up to whole huge pages: 5 MiB becomes 3 pages, or 6 MiB.
        const size_t whole = (n + kHugePage - 1) / kHugePage * kHugePage;
        if (posix_memalign(&p, kHugePage, whole) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // Only a hint, so its result is ignored; the block works with ordinary pages too.
        madvise(p, whole, MADV_HUGEPAGE);
#endif
        return p;
    }
    // malloc(0) may return null, which the next line would take for a failure.
    p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// free() suits memory from malloc and posix_memalign alike, so the block's size is not needed
// here.
void FreeBlockBytes(void* p) noexcept { std::free(p); }

namespace {
// QMV_UNDEFINED_FILL=BYTE fills undefined blocks with that byte, so that a
// check can show that nothing read depends on what they held.
int UndefinedFill() {
    // The variable is read once per process. -1 means unset, which keeps a fill of 0 distinct;
    // larger numbers keep their low byte, so 300 fills with 44.
    static const int fill = [] {
        const char* v = std::getenv("QMV_UNDEFINED_FILL");
        return v && *v ? int(std::strtol(v, nullptr, 10) & 0xFF) : -1;
    }();
    return fill;
}
}  // namespace

HGlobal GlobalAlloc(size_t n, GlobalFill fill) {
    // Null reports the size limit only; running out of memory throws std::bad_alloc from the
    // allocator.
    if (n > kMaxGlobalBlock) return nullptr;
    auto b = std::make_unique<GlobalBlock>();
    if (fill == GlobalFill::Zero) b->bytes.assign(n, 0);
    else if (UndefinedFill() >= 0) b->bytes.assign(n, uint8_t(UndefinedFill()));
    else b->bytes.resize(n);
    return b;
}

bool GlobalReAlloc(GlobalBlock& block, size_t n) {
    if (n > kMaxGlobalBlock) return false;
    // The explicit 0 is needed, since resize(n) alone leaves added bytes undefined with this
    // allocator. Growing may move the bytes, so fetch pointers from Lock() again.
    block.bytes.resize(n, 0);
    return true;
}

BITMAPINFOHEADER ReadDibHeader(const uint8_t* bytes, size_t size) {
    ByteReader r(bytes, size);
    BITMAPINFOHEADER h;
    // Each read moves the reader on, so these lines must keep the order of the fields in the
    // block.
    h.biSize = r.U32();
    h.biWidth = r.I32();
    h.biHeight = r.I32();
    h.biPlanes = r.U16();
    h.biBitCount = r.U16();
    h.biCompression = r.U32();
    h.biSizeImage = r.U32();
    h.biXPelsPerMeter = r.I32();
    h.biYPelsPerMeter = r.I32();
    h.biClrUsed = r.U32();
    h.biClrImportant = r.U32();
    return h;
}

void WriteDibHeader(const BITMAPINFOHEADER& h, uint8_t* at) {
    StoreLe32(at, h.biSize);
    StoreLe32(at + 4, uint32_t(h.biWidth));
    StoreLe32(at + 8, uint32_t(h.biHeight));
    StoreLe16(at + 12, h.biPlanes);
    StoreLe16(at + 14, h.biBitCount);
    StoreLe32(at + 16, h.biCompression);
    StoreLe32(at + 20, h.biSizeImage);
    StoreLe32(at + 24, uint32_t(h.biXPelsPerMeter));
    StoreLe32(at + 28, uint32_t(h.biYPelsPerMeter));
    StoreLe32(at + 32, h.biClrUsed);
    StoreLe32(at + 36, h.biClrImportant);
}

void ReadDibMasks(const GlobalBlock& block, uint32_t (&masks)[3]) {
    const ByteReader r(block.Lock(), block.Size());
    // The masks follow the header, whose length is its first field: with 40 they are at 40, 44 and
    // 48.
    const size_t at = r.U32At(0);
    for (size_t k = 0; k < 3; ++k) masks[k] = r.U32At(at + 4 * k);
}

uint32_t DibColorCount(const BITMAPINFOHEADER& h) {
    if (h.biBitCount <= 8) {
        // A biClrUsed outside the table's range counts as a full table: at 8 bits 16 gives 16, but
        // 0 or 300 gives 256.
        uint32_t full = 1u << h.biBitCount;
        return (h.biClrUsed != 0 && h.biClrUsed < full) ? h.biClrUsed : full;
    }
    // Masks count as entries because each takes four bytes like an RGBQUAD. Longer headers hold
    // them within biSize, so counting them again would shift the pixels.
    uint32_t masks = (h.biCompression == BI_BITFIELDS && h.biSize == 40) ? 3 : 0;
    return masks + h.biClrUsed;
}

size_t DibBitsOffset(const BITMAPINFOHEADER& h) {
    return size_t(h.biSize) + size_t(DibColorCount(h)) * sizeof(RGBQUAD);
}

TDib::TDib(HGlobal block) : block_(std::move(block)) {}

TDib::TDib(int width, int height, int bitCount, int colors) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bitCount);
    h.biCompression = BI_RGB;
    // A count of 0 ends up as a full table as well, because DibColorCount reads 0 that way.
    if (bitCount <= 8) h.biClrUsed = colors < 0 ? (1u << bitCount) : uint32_t(colors);
    // Negated in 64 bits, because the smallest int has no positive counterpart.
    const size_t rows = DibRowBytes(width, bitCount) * size_t(height < 0 ? -int64_t(height) : height);
    h.biSizeImage = static_cast<uint32_t>(rows);
    block_ = GlobalAlloc(DibBitsOffset(h) + rows);
    if (block_) WriteDibHeader(h, block_->Lock());
}

bool DibBlockValid(const GlobalBlock& block) {
    if (block.Size() < kDibHeaderSize) return false;
    const BITMAPINFOHEADER hd = ReadDibHeader(block);
    const auto* h = &hd;
    if (h->biSize < 40 || h->biSize > block.Size()) return false;
    // The smallest height is refused because Height() could not negate it.
    if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == std::numeric_limits<int32_t>::min()) return false;
    switch (h->biBitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    if (h->biCompression != BI_RGB && h->biCompression != BI_BITFIELDS) return false;
    // biSizeImage is not consulted; the dimensions decide. A 4x4 picture at 8 bits needs 40 + 1024
    // + 16 = 1080 bytes.
    return uint64_t(DibBitsOffset(*h)) + DibImageBytes(*h) <= block.Size();
}

bool TDib::Valid() const { return block_ && DibBlockValid(*block_); }

BITMAPINFOHEADER TDib::Header() const { return ReadDibHeader(*block_); }
void TDib::SetHeader(const BITMAPINFOHEADER& h) {
    if (block_->Size() >= kDibHeaderSize) WriteDibHeader(h, block_->Lock());
}
int TDib::Width() const { return Header().biWidth; }
int TDib::Height() const {
    const int32_t h = Header().biHeight;
    return h < 0 ? -h : h;
}
bool TDib::TopDown() const { return Header().biHeight < 0; }
int TDib::BitsPixel() const { return Header().biBitCount; }
uint32_t TDib::NumColors() const {
    const BITMAPINFOHEADER h = Header();
    // Deeper formats report 0 even when masks or a palette follow the header; DibBitsOffset still
    // skips those.
    return h.biBitCount <= 8 ? DibColorCount(h) : 0;
}
// RGBQUAD is four bytes: the colour table is read in place.
RGBQUAD* TDib::Colors() { return reinterpret_cast<RGBQUAD*>(block_->Lock() + Header().biSize); }
const RGBQUAD* TDib::Colors() const { return reinterpret_cast<const RGBQUAD*>(block_->Lock() + Header().biSize); }
uint8_t* TDib::Bits() { return block_->Lock() + DibBitsOffset(Header()); }
const uint8_t* TDib::Bits() const { return block_->Lock() + DibBitsOffset(Header()); }
size_t TDib::RowBytes() const { return DibRowBytes(Header()); }

namespace {
// Bottom-up pictures store the last row first: with height 3, row 0 starts two rows into the bits.
// y is not checked, so callers must keep it from 0 to height - 1.
size_t RowOffset(const BITMAPINFOHEADER& h, int y) {
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    return DibBitsOffset(h) + DibRowBytes(h) * size_t(h.biHeight < 0 ? y : height - 1 - y);
}
}  // namespace

uint8_t* TDib::Row(int y) { return block_->Lock() + RowOffset(Header(), y); }
const uint8_t* TDib::Row(int y) const { return block_->Lock() + RowOffset(Header(), y); }

}  // namespace plat
