#include "dib/Dib.h"

#include <cstring>
#include <limits>

namespace plat {

HGlobal GlobalAlloc(size_t n) {
    if (n > kMaxGlobalBlock) return nullptr;
    auto b = std::make_unique<GlobalBlock>();
    b->bytes.assign(n, 0);
    return b;
}

bool GlobalReAlloc(GlobalBlock& block, size_t n) {
    if (n > kMaxGlobalBlock) return false;
    block.bytes.resize(n, 0);
    return true;
}

uint32_t DibColorCount(const BITMAPINFOHEADER& h) {
    if (h.biBitCount <= 8) {
        uint32_t full = 1u << h.biBitCount;
        return (h.biClrUsed != 0 && h.biClrUsed < full) ? h.biClrUsed : full;
    }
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
    if (bitCount <= 8) h.biClrUsed = colors < 0 ? (1u << bitCount) : uint32_t(colors);
    const size_t rows = DibRowBytes(width, bitCount) * size_t(height < 0 ? -int64_t(height) : height);
    h.biSizeImage = static_cast<uint32_t>(rows);
    block_ = GlobalAlloc(DibBitsOffset(h) + rows);
    if (block_) std::memcpy(block_->Lock(), &h, sizeof h);
}

bool DibBlockValid(const GlobalBlock& block) {
    if (block.Size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER hd;
    std::memcpy(&hd, block.Lock(), sizeof hd);
    const auto* h = &hd;
    if (h->biSize < 40 || h->biSize > block.Size()) return false;
    if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == std::numeric_limits<int32_t>::min()) return false;
    switch (h->biBitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    if (h->biCompression != BI_RGB && h->biCompression != BI_BITFIELDS) return false;
    return uint64_t(DibBitsOffset(*h)) + DibImageBytes(*h) <= block.Size();
}

bool TDib::Valid() const { return block_ && DibBlockValid(*block_); }

BITMAPINFOHEADER* TDib::Header() { return reinterpret_cast<BITMAPINFOHEADER*>(block_->Lock()); }
const BITMAPINFOHEADER* TDib::Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(block_->Lock()); }
int TDib::Width() const { return Header()->biWidth; }
int TDib::Height() const { return Header()->biHeight < 0 ? -Header()->biHeight : Header()->biHeight; }
bool TDib::TopDown() const { return Header()->biHeight < 0; }
int TDib::BitsPixel() const { return Header()->biBitCount; }
uint32_t TDib::NumColors() const { return Header()->biBitCount <= 8 ? DibColorCount(*Header()) : 0; }
RGBQUAD* TDib::Colors() { return reinterpret_cast<RGBQUAD*>(block_->Lock() + Header()->biSize); }
const RGBQUAD* TDib::Colors() const { return reinterpret_cast<const RGBQUAD*>(block_->Lock() + Header()->biSize); }
uint8_t* TDib::Bits() { return block_->Lock() + DibBitsOffset(*Header()); }
const uint8_t* TDib::Bits() const { return block_->Lock() + DibBitsOffset(*Header()); }
size_t TDib::RowBytes() const { return DibRowBytes(Width(), BitsPixel()); }
uint8_t* TDib::Row(int y) { return Bits() + RowBytes() * size_t(TopDown() ? y : Height() - 1 - y); }
const uint8_t* TDib::Row(int y) const { return Bits() + RowBytes() * size_t(TopDown() ? y : Height() - 1 - y); }

}  // namespace plat
