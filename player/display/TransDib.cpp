/*
 * Draws a picture with one key colour left out, by combining a mask and a blackened copy with the
 * target. Sources of 16 bits and more go through Prepare, which uses TKeyColorMatcher to build
 * both copies once and keeps them for later draws. Sources with fewer bits are converted and keyed
 * afresh in each Draw. In both cases the mask must go down before the picture.
 */
#include "display/TransDib.h"

#include <bit>
#include <cstring>

#include "bytes/ByteReader.h"
#include "gdi/Gdi.h"

namespace {

// Fits an 8-bit channel into the bits of its mask; the mask's bits must be contiguous, as their
// count is taken for the width. Value 200 with mask 0x7C00: width 5, shift 10, 200 >> 3 = 25,
// result 0x6400.
uint32_t ChannelOf(uint8_t value, uint32_t mask) {
    if (!mask) return 0;
    const int width = std::popcount(mask);
    const int shift = std::countr_zero(mask);
    const uint32_t part = width <= 8 ? uint32_t(value) >> (8 - width) : uint32_t(value) << (width - 8);
    return (part << shift) & mask;
}

// Limits the pixel loop to uncompressed layouts, where a pixel's address follows from its column.
bool TrueColorDrawable(const plat::TDib& dib) {
    const int bpp = dib.BitsPixel();
    const uint32_t comp = dib.Header().biCompression;
    if (bpp == 24) return comp == plat::BI_RGB;
    if (bpp == 16 || bpp == 32) return comp == plat::BI_RGB || comp == plat::BI_BITFIELDS;
    return false;
}

std::unique_ptr<plat::TDib> CopyOf(const plat::TDib& dib) {
    plat::HGlobal block = plat::GlobalAlloc(dib.Block()->Size());
    if (!block) return nullptr;
    std::memcpy(block->Lock(), dib.Block()->Lock(), dib.Block()->Size());
    return std::make_unique<plat::TDib>(std::move(block));
}

// Key pixels white, the rest black (mask) or key pixels black, the rest kept (picture).
QImage KeyedCopy(const QImage& pic, plat::COLORREF key, bool mask) {
    QImage out = pic.convertToFormat(QImage::Format_RGB32);
    const bool keyUsable = key <= 0xFFFFFF;
    // A COLORREF has red in its low byte, an RGB32 pixel has it in bits 16 to 23, so the channels
    // change places: key 0x0000FF becomes 0xFF0000.
    const uint32_t keyRgb = (uint32_t(plat::GetRValue(key)) << 16) | (uint32_t(plat::GetGValue(key)) << 8) |
                            plat::GetBValue(key);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const bool isKey = keyUsable && (row[x] & 0xFFFFFF) == keyRgb;
            if (mask)
                row[x] = isKey ? 0xFFFFFFFFu : 0xFF000000u;
            else if (isKey)
                row[x] = 0xFF000000u;
        }
    }
    return out;
}

}  // namespace

TKeyColorMatcher::TKeyColorMatcher(const plat::TDib& dib, plat::COLORREF key) {
    const int bpp = dib.BitsPixel();
    bytes_ = bpp / 8;
    uint32_t mask[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    if (bpp == 16) mask[0] = 0x7C00, mask[1] = 0x03E0, mask[2] = 0x001F;
    const plat::BITMAPINFOHEADER h = dib.Header();
    if (h.biCompression == plat::BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        // A header of 52 bytes or more contains the masks at offset 40; after a shorter one they
        // follow directly.
        const uint8_t* m = dib.Block()->Lock() + (h.biSize >= 52 ? 40 : h.biSize);
        for (int k = 0; k < 3; ++k) mask[k] = plat::ByteReader::Le32(m + 4 * k);
    }
    // Cuts the masks to the bytes a pixel really has. Four-byte pixels are left out because
    // shifting a 32-bit value by 32 is undefined.
    if (bytes_ < 4)
        for (auto& m : mask) m &= (1u << (8 * bytes_)) - 1;
    all_ = mask[0] | mask[1] | mask[2];
    key_ = ChannelOf(plat::GetRValue(key), mask[0]) | ChannelOf(plat::GetGValue(key), mask[1]) |
           ChannelOf(plat::GetBValue(key), mask[2]);
    // A colour with its top byte set (a palette reference) is no plain colour: it never matches.
    if (key > 0xFFFFFF) key_ = ~0u;
}

// Puts the bytes together lowest first, one at a time, so a 3-byte pixel never reads into its
// neighbour.
uint32_t TKeyColorMatcher::Read(const uint8_t* p) const {
    uint32_t v = 0;
    for (int i = 0; i < bytes_; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void TKeyColorMatcher::Write(uint8_t* p, uint32_t v) const {
    for (int i = 0; i < bytes_; ++i) p[i] = uint8_t(v >> (8 * i));
}

// With both copies in place this returns at once, which is why Draw can call it each time.
void TTransDib::Prepare() {
    if (!Source || !Source->Valid() || Source->BitsPixel() < 16 || (Mask && Image)) return;
    if (!TrueColorDrawable(*Source)) return;
    DropCopies();
    Mask = CopyOf(*Source);
    Image = CopyOf(*Source);
    // Both copies or neither: a mask alone would punch a black shape into the target.
    if (!Mask || !Image) {
        DropCopies();
        return;
    }
    // Row by row, so the padding at each row's end is never taken for pixels.
    const TKeyColorMatcher key(*Source, KeyColor);
    const int bytes = key.Bytes();
    const int width = Source->Width();
    for (int y = 0; y < Source->Height(); ++y) {
        const uint8_t* src = Source->Row(y);
        uint8_t* mask = Mask->Row(y);
        uint8_t* image = Image->Row(y);
        for (int x = 0; x < width; ++x) {
            const int at = x * bytes;
            if (key.Matches(src + at)) {
                key.Write(mask + at, key.White());
                // The image copy needs writing only here; its other pixels already hold the
                // source's colours.
                key.Write(image + at, 0);
            } else {
                key.Write(mask + at, 0);
            }
        }
    }
}

void TTransDib::Draw(const plat::TRect& dest, const TObjectDrawInfo& info, int frameIndex, int frameWidth) {
    Prepare();
    if (!Source || !info.Dc || !Source->Valid()) return;
    // StretchBlt stretches nearest-neighbour, which is COLORONCOLOR.
    const plat::TRect d = dest.Offset(-info.Origin.x, -info.Origin.y);
    int sx = 0, sw = Source->Width();
    const int sh = Source->Height();
    // Frames lie side by side: index 2 with width 40 reads columns 80 to 119.
    if (frameIndex != -1 && frameWidth != 0) {
        sx = frameIndex * frameWidth;
        sw = frameWidth;
    }
    auto stretch = [&](const QImage& img, uint32_t rop) {
        if (img.isNull()) return;
        plat::StretchBlt(*info.Dc, d.left, d.top, d.Width(), d.Height(), &img, sx, 0, sw, sh, rop);
    };
    if (Source->BitsPixel() < 16) {
        // Same as swapping the colour table to white/black and back, without touching it.
        const QImage pic = plat::DibToImage(*Source);
        if (pic.isNull()) return;
        // AND with the mask keeps the target under key pixels and blackens the rest; OR then fills
        // the black part, while the picture's black key pixels change nothing. In the other order
        // the mask would wipe out the picture.
        stretch(KeyedCopy(pic, KeyColor, true), plat::SRCAND);
        stretch(KeyedCopy(pic, KeyColor, false), plat::SRCPAINT);
        return;
    }
    if (Mask) stretch(plat::DibToImage(*Mask), plat::SRCAND);
    if (Image) stretch(plat::DibToImage(*Image), plat::SRCPAINT);
}

// Answers at least a 1 by 1 bitmap, and a black one when the source cannot be converted.
QImage DibToCompatibleBitmap(const plat::TDib& dib, plat::TSize size) {
    QImage out(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QImage pic = plat::DibToImage(dib);
    if (pic.isNull()) return out;
    plat::TDC dc(out);
    plat::StretchBlt(dc, 0, 0, size.cx, size.cy, &pic, 0, 0, pic.width(), pic.height(), plat::SRCCOPY);
    return out;
}
