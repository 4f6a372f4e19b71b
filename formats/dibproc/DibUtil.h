#pragma once
// Plain functions on packed DIB blocks: inspection, palettes, BMP files,
// copies, crops, RLE expansion and pixel addresses. Every function that makes a
// block returns a new one owned by the caller and leaves its input alone.
// BMP files are read and written in images/DibReader.h.
#include "dib/Dib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace img {

using plat::BITMAPINFOHEADER;
using plat::GlobalBlock;
using plat::HGlobal;
using plat::RGBQUAD;

// Largest block the library and the picture readers allocate (and largest file
// a reader reads); fuzzers lower it.
extern size_t gMaxBlockBytes;

// Resolution the library writes into headers it makes (75 pixels per inch).
inline constexpr int32_t kDibPelsPerMeter = 2953;

struct PALETTEENTRY {
    uint8_t peRed, peGreen, peBlue, peFlags;
};

// A logical palette: its version word and entries.
class TPalette {
public:
    explicit TPalette(std::vector<PALETTEENTRY> entries, uint16_t version = 0x300)
        : version_(version), entries_(std::move(entries)) {}
    virtual ~TPalette() = default;
    uint16_t Version() const { return version_; }
    size_t NumEntries() const { return entries_.size(); }
    const std::vector<PALETTEENTRY>& Entries() const { return entries_; }
    std::vector<PALETTEENTRY>& Entries() { return entries_; }

private:
    uint16_t version_;
    std::vector<PALETTEENTRY> entries_;
};
using HPalette = std::unique_ptr<TPalette>;

// Long-running functions call this with true before their work and false
// after it; InstallDibWaitCursor (drawing/DibDraw.h) points it at the wait cursor.
extern void (*gDibBusy)(bool on);
struct TDibBusy {
    TDibBusy() {
        if (gDibBusy) gDibBusy(true);
    }
    ~TDibBusy() {
        if (gDibBusy) gDibBusy(false);
    }
    TDibBusy(const TDibBusy&) = delete;
    TDibBusy& operator=(const TDibBusy&) = delete;
};

// A checked view of a block with a 40-byte header and positive size. For
// uncompressed blocks the rows are known to lie inside the block.
struct DibView {
    BITMAPINFOHEADER h{};
    uint32_t colors = 0;  // colour-table entries (GetDibBlockColorCount)
    size_t stride = 0;    // bytes of one row
    size_t bitsOffset = 0;
    const uint8_t* base = nullptr;
    const RGBQUAD* Table() const { return reinterpret_cast<const RGBQUAD*>(base + 40); }
    const uint8_t* Bits() const { return base + bitsOffset; }
    // Row in storage order (0 = bottom row).
    const uint8_t* StoredRow(int y) const { return Bits() + size_t(y) * stride; }
};
// False for no block, a header size other than 40, a size that is not
// positive, or parts that do not fit in the block (compressed blocks: only
// header and colour table are checked unless allowCompressed is false).
bool ViewDib(const GlobalBlock* block, DibView& view, bool allowCompressed = false);

// A zero-filled block: 40-byte header (1 plane, uncompressed, image size =
// stride x height, the given resolution and colours used), room for
// tableEntries colours, then the rows. Null when it cannot be allocated.
HGlobal NewDibBlock(int width, int height, int bitCount, uint32_t colorsUsed, uint32_t tableEntries,
                    int32_t xPels = kDibPelsPerMeter, int32_t yPels = kDibPelsPerMeter);

// ---- Inspection and palettes ----
// Start of the pixel data (after header and colour table); null without a header.
const uint8_t* GetDibBlockPixels(const GlobalBlock* block);
uint8_t* GetDibBlockPixels(GlobalBlock* block);
int GetDibBlockBitCount(const GlobalBlock* block);
int GetDibBlockWidth(const GlobalBlock* block);
int GetDibBlockHeight(const GlobalBlock* block);
// Colours used when set, else 2^bits for 1, 4 and 8 bits, else 0.
uint32_t GetDibBlockColorCount(const GlobalBlock* block);
uint32_t DibHeaderColorCount(const BITMAPINFOHEADER& h);
// The colour table as a palette; a 24-bit block without a table gets a
// 256-entry 8-8-4 colour cube. Null for a header size other than 40 or no colours.
HPalette CreateDibBlockPalette(const GlobalBlock* block);
HPalette DuplicatePalette(const TPalette* palette);

// A zero-filled block of the same size with the same bytes; null for none.
HGlobal CopyDibBlock(const GlobalBlock* block);

// ---- Geometry and compression ----
// Rectangle in pixels with rows in storage order (row 0 = bottom row). Null for
// a compressed or malformed block or a rectangle outside the picture.
HGlobal CropDibBlock(const GlobalBlock* block, int x, int firstRow, int width, int height);
// RLE8 (8-bit) or RLE4 (4-bit) compressed block to an uncompressed one with
// the same colours. Runs never write outside the picture.
HGlobal ExpandRleDib(const GlobalBlock* block);

// Address of the byte holding pixel (x, y), y from the top row; null outside.
uint8_t* GetDibPixelPtr(plat::TDib& dib, int x, int y);

}  // namespace img
