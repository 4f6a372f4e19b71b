#pragma once
// Depth and grey conversions, colour reduction and dithering of packed DIB
// blocks. Each converter returns a new block or null when the input has the
// wrong depth, is compressed or memory runs short. The Dither* functions
// change the block they are given; the wrappers work on copies.
#include "dibproc/DibUtil.h"

#include <array>

namespace img {

// The 16 fixed colours of 4-bit conversions (red, green, blue).
inline constexpr std::array<std::array<uint8_t, 3>, 16> kFixed16Colors{{
    {0, 0, 0}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 0, 0}, {128, 0, 128}, {128, 128, 0},
    {128, 128, 128}, {192, 192, 192}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0},
    {255, 0, 255}, {255, 255, 0}, {255, 255, 255}}};

HGlobal Dib1To4(const GlobalBlock* block);
HGlobal Dib4To8(const GlobalBlock* block);
HGlobal Dib8To24(const GlobalBlock* block);
HGlobal Dib1To8(const GlobalBlock* block);
HGlobal Dib1To24(const GlobalBlock* block);
HGlobal Dib4To24(const GlobalBlock* block);

// 24 bits: an 8-bit picture with 256 greys; palette pictures: a copy with grey entries.
HGlobal DibToGrey(const GlobalBlock* block);

// Called for a method number MakeDibGrey does not know (a program sets it to its beep).
extern void (*gDibBeep)();
enum TGreyMethod : int { kGreyMax = 0, kGreyMean = 1, kGreyWeighted = 2 };
// In place on the colour table (palette pictures) or every pixel (24 bits).
// Returns the block; null for a compressed or malformed block.
GlobalBlock* MakeDibGrey(GlobalBlock* block, int method, bool invert, double a = 0.299, double b = 0.587,
                         double c = 0.114);

// 24 -> 8 bits: greys when grey is set, else QuantizeDib24 (8 bits, dither, median cut).
HGlobal Dib24To8(const GlobalBlock* block, bool grey);

enum : unsigned { kQuantDither = 1, kQuantMedianCut = 2 };
// 24 -> 8 bits with a palette of 2^bits entries (bits 1..8) by median cut or popularity.
HGlobal QuantizeDib24(const GlobalBlock* block, int bits, unsigned options);

// 24-bit input, altered by the error spreading.
HGlobal DitherDibToMono(GlobalBlock* block);
HGlobal DitherDibTo16Colors(GlobalBlock* block);
HGlobal Dib24ToMono(const GlobalBlock* block);
HGlobal Dib8ToMono(const GlobalBlock* block);
HGlobal Dib4ToMono(const GlobalBlock* block);
HGlobal Dib24To16Colors(const GlobalBlock* block);
HGlobal Dib8To16Colors(const GlobalBlock* block);

// Squared distance of two colours given as red, green, blue.
inline int ColorDistance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

}  // namespace img
