// Depth and grey conversions, colour reduction and dithering.
#include "dibproc/DibConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace img;

namespace {

// Holds channels in red, green, blue order, whereas the blocks store blue first; the helpers below
// do the swapping. The defaulted comparison is what EXPECT_EQ uses.
struct Px {
    uint8_t r, g, b;
    friend bool operator==(const Px&, const Px&) = default;
};

// 24-bit block from image rows (top row first).
HGlobal Rgb24(int w, int h, const std::function<Px(int, int)>& at) {
    // The unusual resolution 1234 by 4321 lets a test tell whether a conversion carried it over or
    // set its own.
    HGlobal b = NewDibBlock(w, h, 24, 0, 0, 1234, 4321);
    const size_t stride = plat::DibRowBytes(w, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored bottom up, so for h = 2 image row 0 goes to stored row 1.
            uint8_t* p = GetDibBlockPixels(b.get()) + size_t(h - 1 - y) * stride + 3 * size_t(x);
            const Px c = at(x, y);
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    return b;
}

// Colour of image pixel (x, y) of any depth, through the colour table.
Px PixelAt(const GlobalBlock& b, int x, int y) {
    // Expects a 40-byte header, a positive height and coordinates inside the picture; none of
    // these is checked. Any depth other than 1, 4 or 8 is read as 24-bit.
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(b.Lock());
    const size_t stride = plat::DibRowBytes(h->biWidth, h->biBitCount);
    const uint8_t* row = GetDibBlockPixels(&b) + size_t(h->biHeight - 1 - y) * stride;
    const auto* t = reinterpret_cast<const RGBQUAD*>(b.Lock() + 40);
    int i;
    switch (h->biBitCount) {
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
        case 1: i = (row[x / 8] >> (7 - x % 8)) & 1; break;
        // Even x is the high half of the byte, odd x the low half.
        case 4: i = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4; break;
        case 8: i = row[x]; break;
        default: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
    return {t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue};
}

const BITMAPINFOHEADER& Header(const GlobalBlock& b) { return *reinterpret_cast<const BITMAPINFOHEADER*>(b.Lock()); }

// Compares pictures by resolved colour rather than by index, so a converter may lay out its table
// and pixels as its depth requires and still has to show the same picture.
TEST(DibDepth, ConvertersKeepEveryPixelsColour) {
    // A 1-bit picture of 11 x 3 with two colours, walked up through every converter.
    HGlobal one = NewDibBlock(11, 3, 1, 2, 2, 1000, 2000);
    auto* t = reinterpret_cast<RGBQUAD*>(one->Lock() + 40);
    t[0] = {10, 20, 30, 0};
    t[1] = {200, 150, 100, 0};
    uint8_t* bits = GetDibBlockPixels(one.get());
    // Eleven 1-bit pixels are padded to a 4-byte row, hence y * 4. The patterns differ per row, so
    // swapped rows would show, and the second byte covers the three pixels past the first byte
    // boundary.
    for (int y = 0; y < 3; ++y) bits[y * 4] = uint8_t(0xA5 ^ y), bits[y * 4 + 1] = uint8_t(0x3C << y);
    struct Step {
        const char* name;
        HGlobal (*fn)(const GlobalBlock*);
        int bits;
        uint32_t colors;
    };
    // A 24-bit result has no colour table, so its expected colour count is 0.
    const Step steps[] = {{"1 to 4", Dib1To4, 4, 16},   {"1 to 8", Dib1To8, 8, 256}, {"1 to 24", Dib1To24, 24, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        HGlobal out = s.fn(one.get());
        ASSERT_TRUE(out);
        EXPECT_EQ(Header(*out).biBitCount, s.bits);
        EXPECT_EQ(Header(*out).biClrUsed, s.colors);
        EXPECT_EQ(Header(*out).biXPelsPerMeter, 1000);
        EXPECT_EQ(Header(*out).biYPelsPerMeter, 2000);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) EXPECT_EQ(PixelAt(*out, x, y), PixelAt(*one, x, y)) << x << "," << y;
    }
    // Chains two converters. Image row 2 is stored row 0, whose second byte is 0x3C; pixel 10 is
    // its third bit, a 1, so the second table colour must survive both steps.
    HGlobal four = Dib1To4(one.get());
    HGlobal four24 = Dib4To24(four.get());
    ASSERT_TRUE(four24);
    EXPECT_EQ(PixelAt(*four24, 10, 2), PixelAt(*one, 10, 2));
    // Wrong depths give nothing.
    EXPECT_FALSE(Dib4To8(one.get()));
    EXPECT_FALSE(Dib8To24(four.get()));
    EXPECT_FALSE(Dib1To4(four.get()));
    EXPECT_FALSE(Dib1To4(nullptr));
}

TEST(DibDepth, IndexPastTheTableBecomesBlack) {
    // The table has only two entries, so index 1 is the last valid one and 200 lies far outside.
    HGlobal eight = NewDibBlock(2, 1, 8, 2, 2);
    // RGBQUAD begins with blue, so {1, 2, 3} is red 3, green 2, blue 1.
    reinterpret_cast<RGBQUAD*>(eight->Lock() + 40)[1] = {1, 2, 3, 0};
    GetDibBlockPixels(eight.get())[0] = 1;
    GetDibBlockPixels(eight.get())[1] = 200;
    HGlobal out = Dib8To24(eight.get());
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(*out, 0, 0), (Px{3, 2, 1}));
    EXPECT_EQ(PixelAt(*out, 1, 0), (Px{0, 0, 0}));
}

// Covers the integer luminance of DibToGrey, the selectable methods of MakeDibGrey, which works in
// place, and pictures with a colour table.
TEST(DibGrey, LuminanceAndMethods) {
    HGlobal rgb = Rgb24(3, 1, [](int x, int) {
        const Px c[] = {{255, 0, 0}, {30, 60, 90}, {255, 255, 255}};
        return c[x];
    });
    HGlobal grey = DibToGrey(rgb.get());
    ASSERT_TRUE(grey);
    EXPECT_EQ(Header(*grey).biBitCount, 8);
    EXPECT_EQ(Header(*grey).biClrUsed, 256u);
    // The weights 77, 151 and 28 add up to 256, so shifting right by 8 maps white to exactly 255.
    // Pure red gives 19635 >> 8 = 76.
    EXPECT_EQ(GetDibBlockPixels(grey.get())[0], (77 * 255) >> 8);
    // 2310 + 9060 + 2520 = 13890, and shifted right by 8 that is 54.
    EXPECT_EQ(GetDibBlockPixels(grey.get())[1], (77 * 30 + 151 * 60 + 28 * 90) >> 8);
    EXPECT_EQ(PixelAt(*grey, 2, 0), (Px{255, 255, 255}));

    struct Case {
        const char* name;
        int method;
        bool invert;
        uint8_t expected;  // of (30, 60, 90)
    };
    // For (30, 60, 90) the largest channel is 90, the thirds add up to 60, the weighted sum 54.45
    // is cut to 54, and inverting 90 gives 165.
    const Case cases[] = {{"largest", kGreyMax, false, 90},
                          {"thirds", kGreyMean, false, 10 + 20 + 30},
                          {"weights", kGreyWeighted, false, uint8_t(0.299 * 30 + 0.587 * 60 + 0.114 * 90)},
                          {"inverted", kGreyMax, true, 255 - 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion overwrites its block, so each case needs a fresh copy of the colours.
        HGlobal copy = CopyDibBlock(rgb.get());
        EXPECT_EQ(MakeDibGrey(copy.get(), c.method, c.invert), copy.get());
        EXPECT_EQ(PixelAt(*copy, 1, 0), (Px{c.expected, c.expected, c.expected}));
    }
    // Weights above 1 are limited to 255; an unknown method beeps and changes nothing.
    HGlobal copy = CopyDibBlock(rgb.get());
    // Weights of 2 give 60 + 120 + 180 = 360, which must stop at 255 instead of wrapping to 104.
    MakeDibGrey(copy.get(), kGreyWeighted, false, 2, 2, 2);
    EXPECT_EQ(PixelAt(*copy, 1, 0), (Px{255, 255, 255}));
    // Static, so that the lambda can count without capturing anything.
    static int beeps = 0;
    gDibBeep = [] { ++beeps; };
    HGlobal same = CopyDibBlock(rgb.get());
    // The block is still returned for an unknown method, so the return value alone does not reveal
    // that nothing was done.
    EXPECT_EQ(MakeDibGrey(same.get(), 3, false), same.get());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(same->bytes, rgb->bytes);
    // The hook is global and would otherwise stay set for later tests.
    gDibBeep = nullptr;

    // Palette pictures change their table only.
    HGlobal pal = NewDibBlock(2, 1, 4, 16, 16);
    // Blue comes first, so this entry is the colour (30, 60, 90) again, with luminance 54.
    reinterpret_cast<RGBQUAD*>(pal->Lock() + 40)[3] = {90, 60, 30, 0};
    // The high half of the byte is pixel 0, which selects entry 3.
    GetDibBlockPixels(pal.get())[0] = 0x30;
    HGlobal palGrey = DibToGrey(pal.get());
    const uint8_t l = uint8_t((77 * 30 + 151 * 60 + 28 * 90) >> 8);
    EXPECT_EQ(PixelAt(*palGrey, 0, 0), (Px{l, l, l}));
    EXPECT_EQ(GetDibBlockPixels(palGrey.get())[0], 0x30);
    // Only the header field changes here; that is enough for the block to be refused.
    reinterpret_cast<BITMAPINFOHEADER*>(pal->Lock())->biCompression = plat::BI_RLE4;
    EXPECT_EQ(MakeDibGrey(pal.get(), kGreyMax, false), nullptr);
}

TEST(DibDither, ErrorGoesRightAndDown) {
    struct Case {
        const char* name;
        int w, h;
        Px fill;
        std::vector<Px> expected;  // image order
    };
    const Px B{0, 0, 0}, W{255, 255, 255};
    // Traced for grey 60, with 3/8 of the error going right and down and 1/4 diagonally: the first
    // pixel is black and passes on 22.5 twice and 15 once. Its two neighbours reach 82.5, stay
    // black and each pass about 31 to the last pixel. That one reaches 60 + 15 + 62 = 137 and
    // turns white; without the quarter it would stay at 122 and be black.
    const Case cases[] = {
        {"luminance 128 is white, its error darkens the next", 2, 1, {128, 128, 128}, {W, B}},
        {"dark grey: 3/8 of the error reaches the right", 2, 1, {100, 100, 100}, {B, W}},
        {"and the pixel below", 1, 2, {100, 100, 100}, {B, W}},
        {"below right gets a quarter", 2, 2, {60, 60, 60}, {B, B, B, W}},
        {"black stays black", 3, 2, {0, 0, 0}, {B, B, B, B, B, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGlobal src = Rgb24(c.w, c.h, [&](int, int) { return c.fill; });
        HGlobal mono = Dib24ToMono(src.get());
        ASSERT_TRUE(mono);
        EXPECT_EQ(Header(*mono).biBitCount, 1);
        EXPECT_EQ(Header(*mono).biClrUsed, 2u);
        EXPECT_EQ(Header(*mono).biClrImportant, 2u);
        // The value set by Rgb24 has to come through the conversion.
        EXPECT_EQ(Header(*mono).biXPelsPerMeter, 1234);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) EXPECT_EQ(PixelAt(*mono, x, y), c.expected[size_t(y * c.w + x)]) << x << "," << y;
        EXPECT_EQ(PixelAt(*src, 0, 0), c.fill);  // the wrapper dithers a copy
    }
}

TEST(DibDither, SixteenColoursAndWrappers) {
    // Fixed colours map to themselves exactly; the error is then zero.
    HGlobal src = Rgb24(16, 2, [](int x, int) {
        const auto& f = kFixed16Colors[size_t(x)];
        return Px{f[0], f[1], f[2]};
    });
    HGlobal out = Dib24To16Colors(src.get());
    ASSERT_TRUE(out);
    EXPECT_EQ(Header(*out).biBitCount, 4);
    EXPECT_EQ(Header(*out).biClrImportant, 16u);
    // Row 1 is checked too, since an error left over from row 0 would show up there.
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(PixelAt(*out, x, 0), PixelAt(*src, x, 0));
        EXPECT_EQ(PixelAt(*out, x, 1), PixelAt(*src, x, 1));
    }
    HGlobal eight = NewDibBlock(3, 1, 8, 256, 256);
    // This entry is pure blue, one of the fixed colours, so it must come out unchanged between two
    // black pixels.
    reinterpret_cast<RGBQUAD*>(eight->Lock() + 40)[5] = {255, 0, 0, 0};
    GetDibBlockPixels(eight.get())[1] = 5;
    HGlobal e16 = Dib8To16Colors(eight.get());
    ASSERT_TRUE(e16);
    EXPECT_EQ(PixelAt(*e16, 1, 0), (Px{0, 0, 255}));
    HGlobal emono = Dib8ToMono(eight.get());
    ASSERT_TRUE(emono);
    EXPECT_EQ(PixelAt(*emono, 0, 0), (Px{0, 0, 0}));
    HGlobal four = NewDibBlock(3, 1, 4, 16, 16);
    reinterpret_cast<RGBQUAD*>(four->Lock() + 40)[2] = {255, 255, 255, 0};
    // Pixel 0 is the high half of the byte, index 2, which is the white entry.
    GetDibBlockPixels(four.get())[0] = 0x20;
    HGlobal fmono = Dib4ToMono(four.get());
    ASSERT_TRUE(fmono);
    EXPECT_EQ(PixelAt(*fmono, 0, 0), (Px{255, 255, 255}));
    // Both functions take 24-bit input, so an 8-bit block is turned down.
    EXPECT_FALSE(Dib24ToMono(eight.get()));
    EXPECT_FALSE(DitherDibTo16Colors(eight.get()));
}

TEST(QuantizeDib24, PopularityRepeatsCellsWithCountOne) {
    // Two colours in 5-5-5 cells 0x7C00 (red, 5 pixels) and 0x001F (blue, 3 pixels).
    HGlobal src = Rgb24(8, 1, [](int x, int) { return x < 5 ? Px{255, 0, 0} : Px{0, 0, 255}; });
    // Two bits ask for four palette colours, although the picture holds only two.
    HGlobal out = QuantizeDib24(src.get(), 2, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(Header(*out).biBitCount, 8);
    EXPECT_EQ(Header(*out).biClrUsed, 256u);
    // Here the resolution is a fixed constant, not the 1234 of the source.
    EXPECT_EQ(Header(*out).biXPelsPerMeter, kDibPelsPerMeter);
    const auto* t = reinterpret_cast<const RGBQUAD*>(out->Lock() + 40);
    // Red first (largest count), then blue, then the lowest cell with count 1 (blue, 0x001F) twice.
    const Px expected[4] = {{248, 0, 0}, {0, 0, 248}, {0, 0, 248}, {0, 0, 248}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ((Px{t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue}), expected[i]) << i;
    // The table has 256 entries, but those past the four requested stay black.
    EXPECT_EQ(t[4].rgbRed | t[4].rgbGreen | t[4].rgbBlue, 0);
    EXPECT_EQ(GetDibBlockPixels(out.get())[0], 0);
    EXPECT_EQ(GetDibBlockPixels(out.get())[7], 1);  // lowest index among equal colours
}

TEST(QuantizeDib24, MedianCutFindsTheColoursOfTheBoxes) {
    const Px colours[4] = {{16, 200, 40}, {240, 8, 8}, {64, 64, 192}, {200, 200, 200}};
    // Each colour fills one 4 x 4 quadrant: x = 5, y = 2 gives 1 + 2 * 0, the second colour.
    HGlobal src = Rgb24(8, 8, [&](int x, int y) { return colours[(x / 4) + 2 * (y / 4)]; });
    // The channels are all multiples of 8, so five bits hold them exactly. With four palette
    // entries for four colours no error arises, and dithering must give the same picture as plain
    // mapping.
    for (unsigned opts : {unsigned(kQuantMedianCut), unsigned(kQuantMedianCut | kQuantDither)}) {
        SCOPED_TRACE(opts);
        HGlobal out = QuantizeDib24(src.get(), 2, opts);
        ASSERT_TRUE(out);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Px c = colours[(x / 4) + 2 * (y / 4)];
                // Cells keep the top five bits of each channel.
                EXPECT_EQ(PixelAt(*out, x, y), (Px{uint8_t(c.r & 0xF8), uint8_t(c.g & 0xF8), uint8_t(c.b & 0xF8)}))
                    << x << "," << y;
            }
    }
    // Dithering must not leave its changes in the source block.
    EXPECT_EQ(PixelAt(*src, 0, 0), colours[0]);
    HGlobal eightBit = Dib24To8(src.get(), false);
    ASSERT_TRUE(eightBit);
    EXPECT_EQ(Header(*eightBit).biBitCount, 8);
    HGlobal greyBit = Dib24To8(src.get(), true);
    ASSERT_TRUE(greyBit);
    EXPECT_EQ(PixelAt(*greyBit, 7, 7).r, PixelAt(*greyBit, 7, 7).b);
    // Nine bits would need more colours than an 8-bit index can address.
    EXPECT_FALSE(QuantizeDib24(src.get(), 9, 0));
    EXPECT_FALSE(QuantizeDib24(eightBit.get(), 8, 0));
}

}  // namespace
