#pragma once
// Palettes for true-colour pictures: the halftone palette, the neural-net
// quantiser and octree colour quantisation.
#include "dibproc/DibUtil.h"

#include <array>

namespace img {

// A palette object that owns its entries; nothing beyond TPalette.
class TOrthoPal : public TPalette {
public:
    using TPalette::TPalette;
};

// The 256-entry halftone palette: the 16 fixed colours, a 6x6x6 colour cube and a grey ramp.
std::vector<PALETTEENTRY> CreateScreenHalftonePalette();
std::unique_ptr<TOrthoPal> CreateHalftonePal();

// Self-organising map of n colours learnt from blue-green-red triples.
class TNeuQuant {
public:
    // n: 1..256 colours; picture: length bytes of consecutive blue, green, red
    // triples; samplingFactor >= 1 (1 = every pixel).
    TNeuQuant(int n, const uint8_t* picture, int length, int samplingFactor);

    void InitNet();
    void Learn();
    void UnbiasNet();
    void MakePalette();
    void BuildIndex();
    // Palette index of the nearest neuron, -1 when none is nearer than 1000.
    int Lookup(int b, int g, int r) const;

    int Contest(int b, int g, int r);
    void AlterSingle(int alpha, int i, int b, int g, int r);
    void AlterNeighbours(int rad, int i, int b, int g, int r);

    // Byte step between samples for a picture of this length.
    static int SampleStep(int length);
    // Samples between alpha and radius decreases (at least 1).
    int ScheduleStep() const;

    const std::array<int, 4>& Neuron(int i) const { return network_[size_t(i)]; }
    const TPalette* Palette() const { return palette_.get(); }
    int NetSize() const { return netSize_; }

private:
    void RadiusPowers(int alpha, int rad);

    int netSize_;
    int maxNetPos_;
    int initRad_;
    int radiusBiasShift_ = 6;
    int radiusBias_ = 64;
    int initRadius_;
    int radiusDec_ = 30;
    int alphaDec_ = 30;
    const uint8_t* picture_;
    int length_;
    int samplingFactor_;
    std::vector<std::array<int, 4>> network_;
    std::array<int, 256> netIndex_{};
    std::array<int, 256> bias_{};
    std::array<int, 256> freq_{};
    std::array<int, 32> radPower_{};
    HPalette palette_;
};

// 24 -> 8 bits with colorCount (1..256) colours learnt by TNeuQuant. Null for no
// block, bitDepth > 8, a source that is not uncompressed 24-bit, a colour count
// or sampling factor out of range, or no memory. The source is not changed.
HGlobal ReduceDib24To8(const GlobalBlock* block, int colorCount, int bitDepth, int samplingFactor);

// Octree palette of at most maxColors colours from a 16-, 24- or 32-bit picture
// (16/32 bits: 5-5-5 / 8-8-8 or the picture's own bit-field masks); colorBits
// (tree depth) at most 8. Null otherwise or when the tree cannot be reduced.
HPalette CreateOctreePalette(const plat::TDib& dib, int maxColors, int colorBits);
// Largest number of leaves the tree held after any pixel of the last call (tests).
int LastOctreeLeafPeak();

int GetRightShiftCount(uint32_t mask);
int GetLeftShiftCount(uint32_t mask);

}  // namespace img
