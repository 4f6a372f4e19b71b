/*
 * Checks the conversion of packed DIBs to QImage and back, and the drawing of a DIB on a device
 * context. The expected values come from three sources: colours written out by hand, a colour
 * formula over x and y, and the picture converted whole and then stretched. MakeDib builds blocks
 * byte by byte, so the reading side is held against fixed bytes and not against ImageToDib. The
 * round-trip test then relies on DibToImage to judge what ImageToDib wrote.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/Gdi.h"

using namespace plat;

namespace {

// Packed DIB from a header, a table and raw rows (as stored: bottom row first
// unless top-down).
TDib MakeDib(int w, int h, int bpp, uint32_t compression, std::vector<uint32_t> table, std::vector<uint8_t> rows) {
    // Fields not set below stay zero. The rows must come already padded to four bytes, since
    // nothing here pads them.
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bpp);
    hd.biCompression = compression;
    // Deeper formats report no colours, so the three masks of a BI_BITFIELDS block are not counted
    // as a palette though they sit in the same place.
    hd.biClrUsed = bpp <= 8 ? uint32_t(table.size()) : 0;
    // A 2x2 picture of 8 bits with four colours takes 40 + 4 * 4 + 8 = 64 bytes.
    auto block = GlobalAlloc(40 + table.size() * 4 + rows.size());
    std::memcpy(block->Lock(), &hd, 40);
    if (!table.empty()) std::memcpy(block->Lock() + 40, table.data(), table.size() * 4);
    std::memcpy(block->Lock() + 40 + table.size() * 4, rows.data(), rows.size());
    return TDib(std::move(block));
}

// Drops the alpha byte, so the comparisons see colour only.
uint32_t Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

}  // namespace

// Palette entries are written as 0xRRGGBB; in little-endian memory that gives blue, green, red,
// zero, the byte order of RGBQUAD.
TEST(DibToImage, EveryDepthBottomUpAndTopDown) {
    // 2x2 images: top row red, green; bottom row blue, white.
    const std::vector<uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    struct Case {
        const char* name;
        TDib dib;
    };
    std::vector<Case> cases;
    // 1 bit: two colours only -> top row black white, bottom white black.
    cases.push_back({"8bpp bottom-up", MakeDib(2, 2, 8, BI_RGB, pal, {2, 3, 0, 0, 0, 1, 0, 0})});
    // A negative height means top-down, so the same index rows come in display order: 0, 1 first,
    // then 2, 3.
    cases.push_back({"8bpp top-down", MakeDib(2, -2, 8, BI_RGB, pal, {0, 1, 0, 0, 2, 3, 0, 0})});
    // The high half of a byte is the left pixel: 0x23 is index 2 (blue), then index 3 (white), and
    // this bottom row is stored first.
    cases.push_back({"4bpp", MakeDib(2, 2, 4, BI_RGB, pal, {0x23, 0, 0, 0, 0x01, 0, 0, 0})});
    // Pixels are stored blue, green, red. Two of them fill 6 bytes, and two zero bytes pad the row
    // to 8.
    cases.push_back({"24bpp", MakeDib(2, 2, 24, BI_RGB, {},
                                      {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0})});
    cases.push_back({"32bpp", MakeDib(2, 2, 32, BI_RGB, {},
                                      {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0})});
    // 16 bit 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, white 0x7FFF
    cases.push_back({"16bpp 555", MakeDib(2, 2, 16, BI_RGB, {}, {0x1F, 0, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03})});
    // 16 bit 5-6-5 through BI_BITFIELDS: masks stored where the table goes.
    cases.push_back({"16bpp 565 bitfields", MakeDib(2, 2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F},
                                                    {0x1F, 0, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07})});
    // 32 bit with the channels swapped by masks: R in the low byte.
    cases.push_back({"32bpp bitfields", MakeDib(2, 2, 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000},
                                                {0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0})});
    for (Case& c : cases) {
        ASSERT_TRUE(c.dib.Valid()) << c.name;
        const QImage img = DibToImage(c.dib);
        ASSERT_FALSE(img.isNull()) << c.name;
        EXPECT_EQ(Px(img, 0, 0), 0xFF0000u) << c.name;
        EXPECT_EQ(Px(img, 1, 0), 0x00FF00u) << c.name;
        EXPECT_EQ(Px(img, 0, 1), 0x0000FFu) << c.name;
        EXPECT_EQ(Px(img, 1, 1), 0xFFFFFFu) << c.name;
    }
}

// Odd widths (padded rows) and heights (a middle row), both row orders: every
// pixel lands where the DIB's own rows put it.
TEST(DibToImage, PaddedRowsInEitherOrder) {
    // The largest values, at x = 4 and y = 2, are 167, 103 and 120, so no channel spills into its
    // neighbour, and each pixel of a picture gets its own colour.
    auto colour = [](int x, int y) { return uint32_t((x * 40 + 7) << 16 | (y * 50 + 3) << 8 | (x + y) * 20); };
    for (int bpp : {8, 24})
        for (int w : {1, 3, 5})
            for (int h : {1, 2, 3})
                for (bool topDown : {false, true}) {
                    TDib dib(w, h, bpp, bpp == 8 ? 256 : -1);
                    ASSERT_TRUE(dib.Valid());
                    // Only the sign of the height changes, not the block's size. It is set before
                    // the pixels are written because Row(y) is used below as picture row y in both
                    // orders.
                    if (topDown) {
                        BITMAPINFOHEADER hd = dib.Header();
                        hd.biHeight = -h;
                        dib.SetHeader(hd);
                    }
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const uint32_t c = colour(x, y);
                            if (bpp == 8) {
                                // Each pixel gets its own table entry; the highest index is 2 * 5
                                // + 4 = 14, well inside the 256 colours.
                                dib.Row(y)[x] = uint8_t(y * w + x);
                                dib.Colors()[y * w + x] = RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
                            } else {
                                dib.Row(y)[3 * x] = uint8_t(c);
                                dib.Row(y)[3 * x + 1] = uint8_t(c >> 8);
                                dib.Row(y)[3 * x + 2] = uint8_t(c >> 16);
                            }
                        }
                    const QImage img = DibToImage(dib);
                    ASSERT_EQ(img.size(), QSize(w, h));
                    // Here the whole value is compared, so the image must also be opaque.
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            EXPECT_EQ(img.pixel(x, y), 0xFF000000u | colour(x, y))
                                << bpp << " bits " << w << "x" << h << (topDown ? " top-down " : " ") << x << "," << y;
                }
}

TEST(DibToImage, OneBitAndShortTable) {
    // 9 pixels wide: bit order high first, second byte used.
    TDib d = MakeDib(9, 1, 1, BI_RGB, {0x000000, 0xFFFFFF}, {0x80, 0x80, 0, 0});
    // Nine pixels need two bytes, padded to four. 0x80 has only its highest bit set, so pixel 0
    // comes from the first byte and pixel 8 from the second.
    const QImage img = DibToImage(d);
    EXPECT_EQ(Px(img, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 1, 0), 0u);
    EXPECT_EQ(Px(img, 8, 0), 0xFFFFFFu);
    // Index past a short colour table reads black, never outside the block.
    TDib s = MakeDib(1, 1, 8, BI_RGB, {0x123456}, {7, 0, 0, 0});
    EXPECT_EQ(Px(DibToImage(s), 0, 0), 0u);
    EXPECT_TRUE(DibToImage(TDib()).isNull());
}

// The picture holds pure colours only, five of them: they fit a 16-colour table and survive the
// 5-bit channels of 16 bpp without loss.
TEST(ImageToDib, RoundTripsEachDepth) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(2, 0, qRgb(0, 0, 255));
    img.setPixel(0, 1, qRgb(255, 255, 255));
    img.setPixel(1, 1, qRgb(0, 0, 0));
    img.setPixel(2, 1, qRgb(255, 0, 0));
    for (int bpp : {4, 8, 16, 24, 32}) {
        TDib dib = ImageToDib(img, bpp);
        ASSERT_TRUE(dib.Valid()) << bpp;
        EXPECT_EQ(dib.BitsPixel(), bpp);
        EXPECT_FALSE(dib.TopDown());
        const QImage back = DibToImage(dib);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(Px(back, x, y), Px(img, x, y)) << bpp << " " << x << "," << y;
    }
    // Colours that do not fit give a DIB without a block, not an approximation.
    EXPECT_FALSE(ImageToDib(img, 1).HasBlock()) << "five colours do not fit one bit";
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(255, 255, 255));
    EXPECT_EQ(Px(DibToImage(ImageToDib(two, 1)), 1, 0), 0xFFFFFFu);
}

// Rectangles are left, top, right, bottom, with the last two exclusive. The single red source
// pixel is stretched over 2x2, so (1, 1) is the last pixel painted and (2, 2) keeps its blue.
TEST(DrawDib, SourceRectangleIntoDestination) {
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    img.setPixel(1, 1, qRgb(255, 0, 0));
    TDib dib = ImageToDib(img, 24);
    QImage dst(4, 4, QImage::Format_RGB32);
    dst.fill(qRgb(0, 0, 255));
    TDC dc(dst);
    EXPECT_TRUE(DrawDib(dc, dib, {1, 1, 2, 2}, {0, 0, 2, 2}));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255));
}

// Drawing converts only the pixels it shows: every depth, stretched up and
// down, clipped, and a source at the picture's edge, against the stretch of
// the whole converted picture.
TEST(DrawDib, ShownPixelsAsTheWholePictureStretched) {
    // A width of 13 leaves padding at every depth tested except 32: at 24 bits, 39 bytes become
    // 40.
    const int w = 13, h = 9;
    std::vector<uint32_t> pal(256);
    // The multiplier is odd, so no two of the 256 entries are equal after the mask and a wrong
    // index shows.
    for (uint32_t i = 0; i < 256; ++i) pal[i] = (i * 0x010203u * 7) & 0xFFFFFF;
    std::vector<TDib> dibs;
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        std::vector<uint8_t> rows(DibRowBytes(w, bpp) * h);
        // The padding bytes are filled as well, so a wrong row length would bring visible garbage
        // into the picture.
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 37 + 11);
        // The table has an entry for every possible index: 2, 16 or 256.
        const size_t colours = bpp <= 8 ? size_t(1) << bpp : 0;
        dibs.push_back(MakeDib(w, h, bpp, BI_RGB, {pal.begin(), pal.begin() + ptrdiff_t(colours)}, rows));
    }
    struct Case { const char* name; TRect src, dst, clip; };
    // An empty clip means none is set. The last case puts 8x8 pixels at (30, 20) on a 34x24
    // surface, so only 4x4 of them can show.
    const Case cases[] = {
        {"stretched up", {0, 0, w, h}, {2, 3, 40, 31}, {}},
        {"shrunk", {0, 0, w, h}, {1, 1, 6, 4}, {}},
        {"part, clipped", {3, 2, 11, 9}, {-5, 4, 30, 26}, {4, 6, 20, 18}},
        {"one to one, past the surface", {5, 1, w, h}, {30, 20, 38, 28}, {}},
    };
    for (const TDib& dib : dibs)
        for (const Case& c : cases) {
            QImage fast(34, 24, QImage::Format_RGB32), whole(34, 24, QImage::Format_RGB32);
            // Both start from the same background, so a pixel painted by just one of the two ways
            // shows up as a difference.
            fast.fill(qRgb(1, 2, 3));
            whole.fill(qRgb(1, 2, 3));
            {
                TDC dc(fast);
                if (c.clip.Width() > 0) dc.SetClip(c.clip);
                EXPECT_TRUE(DrawDib(dc, dib, c.src, c.dst));
            }
            {
                TDC dc(whole);
                if (c.clip.Width() > 0) dc.SetClip(c.clip);
                const QImage all = DibToImage(dib);
                StretchBlt(dc, c.dst.left, c.dst.top, c.dst.Width(), c.dst.Height(), &all, c.src.left, c.src.top,
                           c.src.Width(), c.src.Height(), SRCCOPY);
            }
            EXPECT_EQ(fast, whole) << c.name << ", " << dib.BitsPixel() << " bits";
        }
}
