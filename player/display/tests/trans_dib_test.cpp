/*
 * Draws small pictures made in memory through TTransDib and reads the target back pixel by pixel:
 * where the source has the key colour, the background must remain. Palette8 and TrueColor build
 * the sources, Canvas supplies the target and its draw info. The cases cover the pixel depths, the
 * copies kept between draws, frames cut from a strip, and calls with nothing to draw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/TransDib.h"
#include "gdi/Gdi.h"

namespace {

using plat::RGB;

constexpr plat::COLORREF kBack = RGB(10, 20, 30);
constexpr plat::COLORREF kKey = RGB(255, 0, 255);

// The order of the members matters: the context is built on the image, and info points to the
// context inside this same object. A copied Canvas would therefore still draw through the first
// one.
struct Canvas {
    QImage image{8, 4, QImage::Format_RGB32};
    plat::TDC dc{image};
    TObjectDrawInfo info;
    Canvas() {
        image.fill(plat::ToQColor(kBack));
        info.Dc = &dc;
    }
    plat::COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

// An 8-bit picture whose pixels are table indices, one row per string of indices.
plat::TDib Palette8(const std::vector<std::vector<uint8_t>>& rows, const std::vector<plat::COLORREF>& table) {
    // Copying row by row through Row leaves the padding at the end of each row to the DIB. The
    // table entries are stored blue first.
    plat::TDib dib(int(rows[0].size()), int(rows.size()), 8, int(table.size()));
    for (size_t i = 0; i < table.size(); ++i)
        dib.Colors()[i] = {plat::GetBValue(table[i]), plat::GetGValue(table[i]), plat::GetRValue(table[i]), 0};
    for (size_t y = 0; y < rows.size(); ++y) std::memcpy(dib.Row(int(y)), rows[y].data(), rows[y].size());
    return dib;
}

// A true-colour picture from colours; 16 bits stores 5-5-5, 32 bits 0x00RRGGBB.
plat::TDib TrueColor(int bpp, const std::vector<std::vector<plat::COLORREF>>& rows) {
    plat::TDib dib(int(rows[0].size()), int(rows.size()), bpp);
    for (size_t y = 0; y < rows.size(); ++y) {
        uint8_t* p = dib.Row(int(y));
        for (plat::COLORREF c : rows[y]) {
            const uint8_t r = plat::GetRValue(c), g = plat::GetGValue(c), b = plat::GetBValue(c);
            if (bpp == 16) {
                // RGB(255, 0, 132) becomes 31, 0, 16 and so 0x7C10, stored low byte first as 10
                // 7C.
                const uint16_t v = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                *p++ = uint8_t(v), *p++ = uint8_t(v >> 8);
            } else {
                *p++ = b, *p++ = g, *p++ = r;
                if (bpp == 32) *p++ = 0;
            }
        }
    }
    return dib;
}

TEST(TransDib, PalettePictureKeepsTheBackgroundUnderEveryKeyEntry) {
    const plat::COLORREF red = RGB(200, 0, 0), green = RGB(0, 180, 0);
    struct Case {
        const char* name;
        std::vector<plat::COLORREF> table;
        std::vector<plat::COLORREF> expected;  // row 0, pixels 0..3
    } cases[] = {
        {"one key entry", {red, kKey, green, RGB(0, 0, 0)}, {red, kBack, green, RGB(0, 0, 0)}},
        {"two key entries", {red, kKey, green, kKey}, {red, kBack, green, kBack}},
        {"key absent: opaque", {red, RGB(1, 2, 3), green, RGB(0, 0, 0)}, {red, RGB(1, 2, 3), green, RGB(0, 0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pixels are the indices 0 to 3, so pixel x shows table entry x and the expected row
        // reads like the table.
        plat::TDib dib = Palette8({{0, 1, 2, 3}}, c.table);
        // A snapshot of the table: drawing must leave the caller's picture unchanged, including
        // the key entries.
        std::vector<uint8_t> tableBefore(reinterpret_cast<uint8_t*>(dib.Colors()),
                                         reinterpret_cast<uint8_t*>(dib.Colors() + dib.NumColors()));
        Canvas cv;
        TTransDib t(&dib, kKey);
        t.Draw({0, 0, 4, 1}, cv.info);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(cv.At(x, 0), c.expected[x]) << "x=" << x;
        EXPECT_EQ(cv.At(4, 0), kBack);
        EXPECT_EQ(0, std::memcmp(tableBefore.data(), dib.Colors(), tableBefore.size()));
        EXPECT_FALSE(t.Mask) << "palette pictures need no copies";
    }
}

TEST(TransDib, OneAndFourBitPictures) {
    // 1 bit: pixels 1,0,1,1 -> 0xB0; 4 bits: indices 2,1 / 0,3.
    plat::TDib mono(4, 1, 1, 2);
    mono.Colors()[0] = {0, 0, 0, 0};
    mono.Colors()[1] = {255, 0, 255, 0};  // the key
    mono.Row(0)[0] = 0xB0;
    plat::TDib nibble(4, 1, 4, 4);
    // Entries are blue, green, red: entry 0 is RGB(200, 0, 0), entry 2 is RGB(0, 200, 0), and 1
    // and 3 are both the key.
    const plat::RGBQUAD table[4] = {{0, 0, 200, 0}, {255, 0, 255, 0}, {0, 200, 0, 0}, {255, 0, 255, 0}};
    std::memcpy(nibble.Colors(), table, sizeof table);
    // The high half of a byte is the left pixel, so 0x21 gives 2 then 1.
    nibble.Row(0)[0] = 0x21, nibble.Row(0)[1] = 0x03;
    struct Case {
        plat::TDib* dib;
        plat::COLORREF expected[4];
    } cases[] = {
        {&mono, {kBack, RGB(0, 0, 0), kBack, kBack}},
        {&nibble, {RGB(0, 200, 0), kBack, RGB(200, 0, 0), kBack}},
    };
    for (const auto& c : cases) {
        Canvas cv;
        TTransDib t(c.dib, kKey);
        t.Draw({0, 0, 4, 1}, cv.info);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(cv.At(x, 0), c.expected[x]) << c.dib->BitsPixel() << " x=" << x;
    }
}

TEST(TransDib, TrueColorPicturesOfEveryDepthRowByRow) {
    // Width 3: 24-bit rows carry 3 padding bytes, so a walk over the block as
    // one run of pixels would shift every row after the first.
    // Channels 0, 132 and 255 survive the 5-bit form unchanged.
    const plat::COLORREF a = RGB(255, 0, 132), b = RGB(0, 132, 255);
    const std::vector<std::vector<plat::COLORREF>> rows = {{a, kKey, b}, {kKey, b, kKey}, {b, a, kKey}};
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        plat::TDib dib = TrueColor(bpp, rows);
        Canvas cv;
        TTransDib t(&dib, kKey);
        // Placed one pixel to the right, so column 0 shows whether anything is painted left of the
        // target.
        t.Draw({1, 0, 4, 3}, cv.info);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const plat::COLORREF want = rows[y][x] == kKey ? kBack : rows[y][x];
                EXPECT_EQ(cv.At(x + 1, y), want) << x << "," << y;
            }
        EXPECT_EQ(cv.At(0, 0), kBack);
    }
}

TEST(TransDib, SixteenBitKeyMatchesItsFiveBitForm) {
    // 8-bit channels of the key are cut to five bits: (130, 66, 7) is stored as (128, 64, 0).
    plat::TDib dib = TrueColor(16, {{RGB(128, 64, 0), RGB(255, 255, 255)}});
    Canvas cv;
    // The key is cut to 16, 8, 0 in five bits, the same as the stored (128, 64, 0).
    TTransDib t(&dib, RGB(130, 66, 7));
    t.Draw({0, 0, 2, 1}, cv.info);
    EXPECT_EQ(cv.At(0, 0), kBack);
    EXPECT_EQ(cv.At(1, 0), RGB(255, 255, 255));
}

TEST(TransDib, ThirtyTwoBitWithColourMasks) {
    // BI_BITFIELDS with blue in the high byte: 0xBBGGRR00.
    const int w = 2, h = 1;
    // 40 bytes of header, 12 of colour masks and 8 for two pixels; the pixels therefore start at
    // offset 52.
    plat::HGlobal block = plat::GlobalAlloc(40 + 12 + 8);
    auto* hd = reinterpret_cast<plat::BITMAPINFOHEADER*>(block->Lock());
    *hd = {40, w, h, 1, 32, plat::BI_BITFIELDS, 8, 0, 0, 0, 0};
    // The masks stand in the order red, green, blue. For 0x40302000 they pick out 0x20, 0x30 and
    // 0x40, that is 32, 48 and 64.
    const uint32_t masks[3] = {0x0000FF00, 0x00FF0000, 0xFF000000};
    std::memcpy(block->Lock() + 40, masks, 12);
    const uint32_t px[2] = {0xFF00FF00u, 0x40302000u};  // key (255,0,255); (32,48,64)
    std::memcpy(block->Lock() + 52, px, 8);
    // The block moves into the DIB here, so it must be filled completely before this line.
    plat::TDib dib(std::move(block));
    ASSERT_TRUE(dib.Valid());
    Canvas cv;
    TTransDib t(&dib, kKey);
    t.Draw({0, 0, 2, 1}, cv.info);
    EXPECT_EQ(cv.At(0, 0), kBack);
    EXPECT_EQ(cv.At(1, 0), RGB(32, 48, 64));
}

TEST(TransDib, CopiesAreBuiltOnceAndDroppedOnRequest) {
    plat::TDib dib = TrueColor(24, {{kKey, RGB(1, 2, 3)}});
    Canvas cv;
    TTransDib t(&dib, kKey);
    t.Draw({0, 0, 2, 1}, cv.info);
    // The addresses identify the copies: if they are the same after the second draw, nothing was
    // rebuilt.
    const plat::TDib* mask = t.Mask.get();
    const plat::TDib* image = t.Image.get();
    ASSERT_TRUE(mask && image);
    t.Draw({0, 1, 2, 2}, cv.info);
    EXPECT_EQ(t.Mask.get(), mask);
    EXPECT_EQ(t.Image.get(), image);
    // The mask is white on the key, the picture black there.
    EXPECT_EQ(plat::DibToImage(*t.Mask).pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(plat::DibToImage(*t.Mask).pixel(1, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(plat::DibToImage(*t.Image).pixel(0, 0) & 0xFFFFFF, 0u);
    // The copies were made for the old key and have to be dropped with the change. After that the
    // former key is drawn as an ordinary colour and RGB(1, 2, 3) lets the background through.
    t.KeyColor = RGB(1, 2, 3);
    t.DropCopies();
    t.Draw({0, 2, 2, 3}, cv.info);
    EXPECT_EQ(cv.At(0, 2), kKey);
    EXPECT_EQ(cv.At(1, 2), kBack);
}

TEST(TransDib, FrameOfAStripStretchedIntoDest) {
    // Frames 40 wide; frame 2 is columns 80..119, coloured by frame number.
    std::vector<plat::COLORREF> row;
    // The red value is 50 times the frame number, so a pixel from a wrong frame shows at once;
    // frame 2 gives 100.
    for (int x = 0; x < 160; ++x) row.push_back(RGB(uint8_t(x / 40 * 50), 0, 0));
    // Column 100 is the 21st column of frame 2. Doubled in width, it covers context columns 40 and
    // 41.
    row[100] = kKey;
    plat::TDib dib = TrueColor(24, {row});
    QImage image(100, 4, QImage::Format_RGB32);
    image.fill(plat::ToQColor(kBack));
    plat::TDC dc(image);
    TObjectDrawInfo info;
    info.Dc = &dc;
    // The origin is subtracted from page coordinates, so page x 10 lands on context x 0.
    info.Origin = {10, 0};
    TTransDib t(&dib, kKey);
    // Page x 10..90 is context x 0..80: each source column doubled.
    t.Draw({10, 0, 90, 2}, info, 2, 40);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(100, 0, 0));
    EXPECT_EQ(dc.GetPixel(79, 1), RGB(100, 0, 0));
    EXPECT_EQ(dc.GetPixel(40, 0), kBack);  // source column 100
    EXPECT_EQ(dc.GetPixel(41, 0), kBack);
    EXPECT_EQ(dc.GetPixel(42, 0), RGB(100, 0, 0));
    EXPECT_EQ(dc.GetPixel(80, 0), kBack);
}

TEST(TransDib, NothingWithoutSourceOrContext) {
    Canvas cv;
    TTransDib none;
    none.Draw({0, 0, 4, 4}, cv.info);
    EXPECT_EQ(cv.At(0, 0), kBack);
    plat::TDib dib = TrueColor(24, {{RGB(1, 1, 1)}});
    TTransDib t(&dib, kKey);
    TObjectDrawInfo noDc;
    // Without a context there is no result to read; the call only has to return.
    t.Draw({0, 0, 1, 1}, noDc);
    plat::TDib empty;
    TTransDib e(&empty, kKey);
    e.Draw({0, 0, 1, 1}, cv.info);
    EXPECT_EQ(cv.At(0, 0), kBack);
}

TEST(TransDib, CompatibleBitmapStretchesThePicture) {
    plat::TDib dib = TrueColor(24, {{RGB(9, 9, 9), RGB(200, 1, 1)}});
    const QImage b = DibToCompatibleBitmap(dib, {4, 2});
    ASSERT_EQ(b.size(), QSize(4, 2));
    // Each source pixel fills two columns and both rows with its exact colour; blending would
    // already change columns 1 and 2.
    EXPECT_EQ(plat::FromQColor(b.pixelColor(1, 1)), RGB(9, 9, 9));
    EXPECT_EQ(plat::FromQColor(b.pixelColor(3, 0)), RGB(200, 1, 1));
}

}  // namespace
