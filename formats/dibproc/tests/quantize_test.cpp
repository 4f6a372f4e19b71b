// Neural-net quantiser, octree palette and halftone palette.
#include "dibproc/DibConvert.h"
#include "dibproc/Quantize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace img;

namespace {

struct Px {
    uint8_t r, g, b;
};

// Rows are stored in the order of y and start at multiples of the padded stride: 7 pixels are 21
// bytes of colour but take 24. Triples go in blue first.
HGlobal Rgb24(int w, int h, const std::function<Px(int, int)>& at) {
    HGlobal b = NewDibBlock(w, h, 24, 0, 0);
    const size_t stride = plat::DibRowBytes(w, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = GetDibBlockPixels(b.get()) + size_t(y) * stride + 3 * size_t(x);
            const Px c = at(x, y);
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    return b;
}

// The step is three bytes times a prime that does not divide the length, so that a wrapping walk
// meets all pixels before it repeats. 300 takes 499; 3 * 499 is divisible by 499 and falls to 491;
// the length holding 499, 491 and 487 falls to 503.
TEST(NeuQuant, SamplingStepAvoidsDivisorsOfTheLength) {
    struct Case {
        int length, step;
    };
    const Case cases[] = {{300, 3 * 499},
                          {3 * 499, 3 * 491},
                          {3 * 499 * 491, 3 * 487},
                          {3 * 499 * 491 * 487, 3 * 503},
                          {3 * 491, 3 * 499}};
    for (const Case& c : cases) EXPECT_EQ(TNeuQuant::SampleStep(c.length), c.step) << c.length;
}

// Until UnbiasNet runs, the neurons hold colours scaled by 16, so neuron 255 starts at 4080.
// Afterwards they hold plain byte values, and slot 3 holds the neuron's own index.
TEST(NeuQuant, StartsOnTheGreyAxis) {
    std::vector<uint8_t> pic(300, 0);
    TNeuQuant nq(256, pic.data(), int(pic.size()), 1);
    nq.InitNet();
    for (int i : {0, 1, 2, 255}) EXPECT_EQ(nq.Neuron(i)[1], 16 * i);
    nq.UnbiasNet();
    for (int i : {0, 1, 2, 255}) {
        EXPECT_EQ(nq.Neuron(i)[0], i);
        EXPECT_EQ(nq.Neuron(i)[2], i);
        EXPECT_EQ(nq.Neuron(i)[3], i);
    }
}

// The expected steps equal length / (3 * factor) / 100 in whole numbers, but at least 1: 75 bytes
// are 25 samples and 25 / 100 = 0, so 1; 90000 bytes at factor 10 are 3000 samples, so 30.
TEST(NeuQuant, ScheduleStepIsNeverZero) {
    std::vector<uint8_t> pic(3 * 30000, 0);
    struct Case {
        int length, factor, step;
    };
    for (const Case& c : {Case{75, 1, 1}, Case{3 * 99, 1, 1}, Case{3 * 30000, 1, 300}, Case{3 * 30000, 10, 30}})
        EXPECT_EQ(TNeuQuant(16, pic.data(), c.length, c.factor).ScheduleStep(), c.step) << c.length;
}

// Paints one flat colour per quadrant and looks each output index up in the new table, so indexes
// and palette are tested together.
TEST(ReduceDib24To8, LearnsTheColoursOfThePicture) {
    const Px colours[4] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {240, 240, 240}};
    struct Case {
        const char* name;
        int w, h, factor;
    };
    for (const Case& c : {Case{"large", 60, 50, 1}, Case{"sampled", 60, 50, 3}, Case{"fewer than 100 samples", 5, 3, 1},
                          Case{"padded rows", 7, 9, 1}}) {
        SCOPED_TRACE(c.name);
        // Integer division picks the quadrant: at width 5, x = 2 gives 4 / 5 = 0 and x = 3 gives 6
        // / 5 = 1.
        HGlobal src = Rgb24(c.w, c.h, [&](int x, int y) { return colours[(2 * x / c.w) + 2 * (2 * y / c.h)]; });
        const HGlobal before = CopyDibBlock(src.get());
        HGlobal out = ReduceDib24To8(src.get(), 16, 8, c.factor);
        ASSERT_TRUE(out);
        EXPECT_EQ(src->bytes, before->bytes);
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(out->Lock());
        EXPECT_EQ(h->biBitCount, 8);
        EXPECT_EQ(h->biClrUsed, 256u);
        EXPECT_EQ(h->biXPelsPerMeter, kDibPelsPerMeter);
        const auto* t = reinterpret_cast<const RGBQUAD*>(out->Lock() + 40);
        // Only 16 colours were asked for, so the rest of the table must be black; the OR is 0 only
        // when all three channels are.
        for (int i = 16; i < 256; ++i) EXPECT_EQ(t[i].rgbRed | t[i].rgbGreen | t[i].rgbBlue, 0);
        const size_t ds = plat::DibRowBytes(c.w, 8);
        int worst = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Px want = colours[(2 * x / c.w) + 2 * (2 * y / c.h)];
                const RGBQUAD& got = t[GetDibBlockPixels(out.get())[size_t(y) * ds + size_t(x)]];
                worst = std::max({worst, std::abs(got.rgbRed - want.r), std::abs(got.rgbGreen - want.g),
                                  std::abs(got.rgbBlue - want.b)});
            }
        // The palette is learned, so the match is approximate: no single channel may be off by
        // more than 24.
        EXPECT_LE(worst, 24);
    }
}

// Covers a wrong source depth, too many colour bits, both ends of the colour count, a zero factor
// and a null source; a single colour is still accepted.
TEST(ReduceDib24To8, RefusesWhatItCannotQuantise) {
    HGlobal src = Rgb24(4, 4, [](int, int) { return Px{1, 2, 3}; });
    HGlobal eight = NewDibBlock(4, 4, 8, 256, 256);
    EXPECT_FALSE(ReduceDib24To8(eight.get(), 256, 8, 1));
    EXPECT_FALSE(ReduceDib24To8(src.get(), 256, 9, 1));
    EXPECT_FALSE(ReduceDib24To8(src.get(), 0, 8, 1));
    EXPECT_FALSE(ReduceDib24To8(src.get(), 257, 8, 1));
    EXPECT_FALSE(ReduceDib24To8(src.get(), 16, 8, 0));
    EXPECT_FALSE(ReduceDib24To8(nullptr, 16, 8, 1));
    EXPECT_TRUE(ReduceDib24To8(src.get(), 1, 8, 1));
}

// A 16- or 32-bit picture of one pixel value everywhere, optionally with bit-field masks.
plat::TDib HighColour(int bits, uint32_t value, const uint32_t* masks = nullptr) {
    const int w = 3, h = 2;
    const size_t stride = plat::DibRowBytes(w, bits);
    // The three masks take 12 bytes between header and rows, so the pixels start at 40 or 52.
    const size_t head = 40 + (masks ? 12 : 0);
    HGlobal b = plat::GlobalAlloc(head + stride * h);
    BITMAPINFOHEADER hd{40, w, h, 1, uint16_t(bits), masks ? plat::BI_BITFIELDS : plat::BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(b->Lock(), &hd, 40);
    if (masks) std::memcpy(b->Lock() + 40, masks, 12);
    // Stores the value low byte first, whatever the byte order of the host.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < bits / 8; ++k) b->Lock()[head + size_t(y) * stride + size_t(x * bits / 8 + k)] = uint8_t(value >> (8 * k));
    return plat::TDib(std::move(b));
}

// A uniform picture must give exactly one entry. Five-bit channels are shifted up by 3, so 31
// becomes 248 and 15 becomes 120; a six-bit 63 becomes 252. The swapped masks take red from the
// low byte, 0x1E, hence 30 instead of 10.
TEST(OctreePalette, ReadsEveryPixelForm) {
    const uint32_t m565[3] = {0xF800, 0x07E0, 0x001F};
    const uint32_t m32[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    struct Case {
        const char* name;
        plat::TDib dib;
        PALETTEENTRY expected;
    };
    Case cases[] = {
        {"16 bits 5-5-5", HighColour(16, 31u << 10 | 15u), {248, 0, 120, 0}},
        {"16 bits 5-6-5 masks", HighColour(16, 0xFFFF, m565), {248, 252, 248, 0}},
        {"32 bits", HighColour(32, 0x000A141E), {10, 20, 30, 0}},
        {"32 bits with swapped masks", HighColour(32, 0x000A141E, m32), {30, 20, 10, 0}},
        {"24 bits", plat::TDib(Rgb24(3, 3, [](int, int) { return Px{7, 8, 9}; })), {7, 8, 9, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        HPalette p = CreateOctreePalette(c.dib, 16, 4);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->NumEntries(), 1u);
        EXPECT_EQ(p->Version(), 0x300);
        const PALETTEENTRY e = p->Entries()[0];
        EXPECT_EQ(e.peRed, c.expected.peRed);
        EXPECT_EQ(e.peGreen, c.expected.peGreen);
        EXPECT_EQ(e.peBlue, c.expected.peBlue);
    }
}

TEST(OctreePalette, NeverHoldsMoreLeavesThanAllowed) {
    // The fixed seed gives the same noise on each run; unsigned overflow wraps by definition.
    uint32_t seed = 7;
    plat::TDib noise(Rgb24(64, 64, [&](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return Px{uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8)};
    }));
    struct Case {
        int maxColors, bits;
    };
    for (const Case& c : {Case{16, 4}, Case{256, 8}, Case{8, 8}, Case{1, 3}}) {
        SCOPED_TRACE(c.maxColors);
        HPalette p = CreateOctreePalette(noise, c.maxColors, c.bits);
        ASSERT_TRUE(p);
        EXPECT_LE(p->NumEntries(), size_t(c.maxColors));
        EXPECT_GE(p->NumEntries(), 1u);
        EXPECT_LE(LastOctreeLeafPeak(), c.maxColors);
    }
    // Two colours merged into one leaf average.
    plat::TDib two(Rgb24(2, 1, [](int x, int) { return x ? Px{100, 0, 50} : Px{0, 200, 50}; }));
    // With room for one leaf, red becomes (0 + 100) / 2 = 50 and green (200 + 0) / 2 = 100.
    HPalette one = CreateOctreePalette(two, 1, 8);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->NumEntries(), 1u);
    EXPECT_EQ(one->Entries()[0].peRed, 50);
    EXPECT_EQ(one->Entries()[0].peGreen, 100);
    EXPECT_FALSE(CreateOctreePalette(noise, 16, 9));
    EXPECT_FALSE(CreateOctreePalette(noise, 0, 4));
    EXPECT_FALSE(CreateOctreePalette(plat::TDib(4, 4, 8), 16, 4));
}

TEST(HalftonePalette, HoldsTheFixedColoursCubeAndGreys) {
    auto pal = CreateHalftonePal();
    ASSERT_TRUE(pal);
    ASSERT_EQ(pal->NumEntries(), 256u);
    const auto& e = pal->Entries();
    EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue, 0);
    EXPECT_EQ(e[255].peRed & e[255].peGreen & e[255].peBlue, 255);
    int cube = 0;
    // The multiples of 51 from 0 to 255 are six levels a channel, so the cube has 6 * 6 * 6 = 216
    // colours. Other entries may fall on those levels too, hence "at least" below.
    for (const auto& p : e) cube += p.peRed % 51 == 0 && p.peGreen % 51 == 0 && p.peBlue % 51 == 0;
    EXPECT_GE(cube, 216);
}

}  // namespace
