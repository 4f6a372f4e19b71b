/*
 * Reduces a 24-bit picture to at most 256 colours with a one-dimensional neural net whose neurons
 * become the palette. ReduceDib24To8 drives it: InitNet spreads the neurons over the greys, Learn
 * pulls them towards sampled pixels, UnbiasNet returns them to byte range, MakePalette copies them
 * out and BuildIndex sorts them for Lookup, which maps each pixel. The calls must come in that
 * order, because they share the network_ array and the sort destroys the palette order. Channels
 * run blue, green, red, as in the pixel rows.
 */
#include "dibproc/Quantize.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace img {

namespace {
constexpr int kCycles = 100;
// Neurons hold colours times 16, so that small moves are not lost to integer division.
constexpr int kNetBiasShift = 4;
constexpr int kIntBiasShift = 16;
constexpr int kBetaShift = 10;
constexpr int kBeta = (1 << kIntBiasShift) >> kBetaShift;  // 1/1024 in fixed point
constexpr int kBetaGamma = (1 << kIntBiasShift) << 10 >> kBetaShift;
constexpr int kInitAlpha = 1024;
constexpr int kRadBias = 256;
constexpr int kAlphaRadBias = 262144;
}  // namespace

// The picture is kept by pointer and must outlive the net's learning. n must be at least 1, as
// InitNet divides by it.
TNeuQuant::TNeuQuant(int n, const uint8_t* picture, int length, int samplingFactor)
    : netSize_(n),
      maxNetPos_(n - 1),
      initRad_(n / 8),
      initRadius_((n / 8) * 64),
      picture_(picture),
      length_(length > 0 ? length - length % 3 : 0),  // whole triples only
      samplingFactor_(samplingFactor < 1 ? 1 : samplingFactor),
      network_(size_t(n)) {}

void TNeuQuant::InitNet() {
    for (int i = 0; i < netSize_; ++i) {
        const int v = (i << (kNetBiasShift + 8)) / netSize_;
        network_[size_t(i)] = {v, v, v, 0};
        freq_[size_t(i)] = (1 << kIntBiasShift) / netSize_;
        bias_[size_t(i)] = 0;
    }
}

// Each step is 3 bytes times a prime. When the prime does not divide the length, stepping round
// the picture meets every pixel once before any repeats; the four primes together cannot divide a
// positive int.
int TNeuQuant::SampleStep(int length) {
    if (length % 499 != 0) return 3 * 499;
    if (length % 491 != 0) return 3 * 491;
    if (length % 487 != 0) return 3 * 487;
    return 3 * 503;
}

int TNeuQuant::ScheduleStep() const {
    const int samples = length_ / (3 * samplingFactor_);
    // Fewer than 100 samples would give a step of 0; every sample then counts as one step.
    return samples / kCycles > 0 ? samples / kCycles : 1;
}

// Weights fall with the square of the distance: for rad 32 and j 16, (1024 - 256) * 256 / 1024 =
// 192, three quarters of the full 256. A rad of 0 skips the loop and so the division.
void TNeuQuant::RadiusPowers(int alpha, int rad) {
    radPower_.fill(0);
    for (int j = 0; j < rad && j < int(radPower_.size()); ++j)
        radPower_[size_t(j)] = alpha * (((rad * rad - j * j) * kRadBias) / (rad * rad));
}

// Returns the neuron that wins after bias, yet credits the one that is nearest. Frequent winners
// collect negative bias: one win subtracts 65536, which the shift by 12 turns into 16 extra units
// of distance, or one colour level. That gives idle neurons a chance to be used.
int TNeuQuant::Contest(int b, int g, int r) {
    int bestd = INT_MAX, bestBiasd = INT_MAX, bestPos = -1, bestBiasPos = -1;
    for (int i = 0; i < netSize_; ++i) {
        const auto& n = network_[size_t(i)];
        const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestd) bestd = dist, bestPos = i;
        const int biasDist = dist - (bias_[size_t(i)] >> (kIntBiasShift - kNetBiasShift));
        if (biasDist < bestBiasd) bestBiasd = biasDist, bestBiasPos = i;
        const int betaFreq = freq_[size_t(i)] >> kBetaShift;
        freq_[size_t(i)] -= betaFreq;
        bias_[size_t(i)] += betaFreq << 10;
    }
    freq_[size_t(bestPos)] += kBeta;
    bias_[size_t(bestPos)] -= kBetaGamma;
    return bestBiasPos;
}

void TNeuQuant::AlterSingle(int alpha, int i, int b, int g, int r) {
    auto& n = network_[size_t(i)];
    n[0] -= (n[0] - b) * alpha / kInitAlpha;
    n[1] -= (n[1] - g) * alpha / kInitAlpha;
    n[2] -= (n[2] - r) * alpha / kInitAlpha;
}

// lo and hi are exclusive. With rad 4 and winner 10, neurons 11 to 13 and 9 to 7 move in pairs of
// equal weight; AlterSingle has already moved the winner.
void TNeuQuant::AlterNeighbours(int rad, int i, int b, int g, int r) {
    const int lo = i - rad < -1 ? -1 : i - rad;
    const int hi = i + rad > netSize_ ? netSize_ : i + rad;
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
        const int a = m < int(radPower_.size()) ? radPower_[size_t(m)] : 0;
        ++m;
        auto alter = [&](std::array<int, 4>& p) {
            p[0] -= (a * (p[0] - b)) / kAlphaRadBias;
            p[1] -= (a * (p[1] - g)) / kAlphaRadBias;
            p[2] -= (a * (p[2] - r)) / kAlphaRadBias;
        };
        if (j < hi) alter(network_[size_t(j++)]);
        if (k > lo) alter(network_[size_t(k--)]);
    }
}

void TNeuQuant::Learn() {
    alphaDec_ = 30 + (samplingFactor_ - 1) / 3;
    const int samples = length_ / (3 * samplingFactor_);
    const int delta = ScheduleStep();
    int alpha = kInitAlpha;
    int radius = initRadius_;
    int rad = radius >> radiusBiasShift_;
    if (rad <= 1) rad = 0;
    RadiusPowers(alpha, rad);
    const int step = SampleStep(length_);
    int pos = 0;
    // An empty picture has no samples, so no remainder by a length of 0 is taken. Position, step
    // and length are multiples of 3, which keeps reads on whole pixels.
    for (int i = 0; i < samples;) {
        const int b = picture_[pos] << kNetBiasShift;
        const int g = picture_[pos + 1] << kNetBiasShift;
        const int r = picture_[pos + 2] << kNetBiasShift;
        const int j = Contest(b, g, r);
        AlterSingle(alpha, j, b, g, r);
        if (rad) AlterNeighbours(rad, j, b, g, r);
        // A picture shorter than one step wraps more than once.
        pos = int((int64_t(pos) + step) % length_);
        ++i;
        // Big moves come first and fine ones later: with a sampling factor of 10, alphaDec_ is 33
        // and alpha first drops from 1024 to 993.
        if (i % delta == 0) {
            alpha -= alpha / alphaDec_;
            radius -= radius / radiusDec_;
            rad = radius >> radiusBiasShift_;
            if (rad <= 1) rad = 0;
            RadiusPowers(alpha, rad);
        }
    }
}

void TNeuQuant::UnbiasNet() {
    for (int i = 0; i < netSize_; ++i) {
        auto& n = network_[size_t(i)];
        n[0] >>= kNetBiasShift;
        n[1] >>= kNetBiasShift;
        n[2] >>= kNetBiasShift;
        // Remembers the palette index before BuildIndex reorders the neurons.
        n[3] = i;
    }
}

void TNeuQuant::MakePalette() {
    std::vector<PALETTEENTRY> e(256, PALETTEENTRY{0, 0, 0, 0});
    for (int i = 0; i < netSize_; ++i) {
        const auto& n = network_[size_t(i)];
        e[size_t(i)] = {uint8_t(n[2]), uint8_t(n[1]), uint8_t(n[0]), 0};
    }
    palette_ = std::make_unique<TPalette>(std::move(e));
}

// Sorted greens 10, 10, 40 give start 0 for greens up to 9, 1 for 10 and 2 from 11 on, so Lookup
// begins near the closest green.
void TNeuQuant::BuildIndex() {
    int previousCol = 0, startPos = 0;
    for (int i = 0; i < netSize_; ++i) {
        int smallPos = i, smallVal = network_[size_t(i)][1];
        for (int j = i + 1; j < netSize_; ++j)
            if (network_[size_t(j)][1] < smallVal) smallPos = j, smallVal = network_[size_t(j)][1];
        if (smallPos != i) std::swap(network_[size_t(i)], network_[size_t(smallPos)]);
        if (smallVal != previousCol) {
            netIndex_[size_t(previousCol)] = (startPos + i) >> 1;
            for (int j = previousCol + 1; j < smallVal; ++j) netIndex_[size_t(j)] = i;
            previousCol = smallVal;
            startPos = i;
        }
    }
    netIndex_[size_t(previousCol)] = (startPos + maxNetPos_) >> 1;
    for (int j = previousCol + 1; j < 256; ++j) netIndex_[size_t(j)] = maxNetPos_;
}

int TNeuQuant::Lookup(int b, int g, int r) const {
    // Three byte differences add up to 765 at most, so the first neuron seen always beats 1000.
    int bestd = 1000, best = -1;
    int i = netIndex_[size_t(g & 255)], j = i - 1;
    while (i < netSize_ || j >= 0) {
        if (i < netSize_) {
            const auto& p = network_[size_t(i)];
            int dist = p[1] - g;
            // Greens are sorted, so once green alone is as far off as the best total, nothing
            // further this way can win.
            if (dist >= bestd) {
                i = netSize_;
            } else {
                ++i;
                if (dist < 0) dist = -dist;
                dist += std::abs(p[0] - b);
                if (dist < bestd) {
                    dist += std::abs(p[2] - r);
                    if (dist < bestd) bestd = dist, best = p[3];
                }
            }
        }
        if (j >= 0) {
            const auto& p = network_[size_t(j)];
            int dist = g - p[1];
            if (dist >= bestd) {
                j = -1;
            } else {
                --j;
                if (dist < 0) dist = -dist;
                dist += std::abs(p[0] - b);
                if (dist < bestd) {
                    dist += std::abs(p[2] - r);
                    if (dist < bestd) bestd = dist, best = p[3];
                }
            }
        }
    }
    return best;
}

HGlobal ReduceDib24To8(const GlobalBlock* block, int colorCount, int bitDepth, int samplingFactor) {
    DibView v;
    if (!block || bitDepth > 8 || !ViewDib(block, v) || v.h.biBitCount != 24) return nullptr;
    if (colorCount < 1 || colorCount > 256 || samplingFactor < 1) return nullptr;
    const uint64_t pixels = uint64_t(v.h.biWidth) * uint64_t(v.h.biHeight);
    if (3 * pixels > uint64_t(INT_MAX)) return nullptr;
    TDibBusy busy;
    HGlobal out = NewDibBlock(v.h.biWidth, v.h.biHeight, 8, 256, 256);
    if (!out) return nullptr;
    // The net learns from the pixels alone; row padding is left out.
    std::vector<uint8_t> packed(size_t(3 * pixels));
    for (int y = 0; y < v.h.biHeight; ++y)
        std::memcpy(&packed[size_t(y) * 3 * size_t(v.h.biWidth)], v.StoredRow(y), 3 * size_t(v.h.biWidth));
    TNeuQuant nq(colorCount, packed.data(), int(packed.size()), samplingFactor);
    nq.InitNet();
    nq.Learn();
    nq.UnbiasNet();
    nq.MakePalette();
    nq.BuildIndex();
    uint8_t* d = GetDibBlockPixels(out.get());
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 8);
    for (int y = 0; y < v.h.biHeight; ++y) {
        const uint8_t* p = v.StoredRow(y);
        for (int x = 0; x < v.h.biWidth; ++x, p += 3) d[size_t(y) * ds + size_t(x)] = uint8_t(nq.Lookup(p[0], p[1], p[2]));
    }
    auto* t = reinterpret_cast<RGBQUAD*>(out->Lock() + 40);
    const auto& e = nq.Palette()->Entries();
    // Entries past colorCount stay black from the zero fill, and Lookup never returns them.
    for (int i = 0; i < colorCount; ++i) t[i] = {e[size_t(i)].peBlue, e[size_t(i)].peGreen, e[size_t(i)].peRed, 0};
    return out;
}

}  // namespace img
