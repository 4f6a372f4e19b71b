/*
 * Turns 32 subband samples at a time into 32 output samples of one channel: a cosine transform, a
 * history of sixteen half vectors and a weighted sum over that history. Each pass moves writePos_
 * on, stores the transform's two halves in two rings, windows the ring chosen by actual_ and then
 * flips actual_, so each result also depends on the fifteen passes before it. Plain and AVX2 forms
 * of the pass work on the same buffers and are chosen at run time by HasAvx2Fma().
 * SynthesizeStereo runs two filters together, and Reset clears the history.
 */
#include "SynthesisFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "HotLoops.h"
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include "MpegTables.h"

namespace mpeg {
namespace {

// Factors 1 / (2 cos(pi (2i + 1) / 2N)) of the fast transform for N = 32, 16, 8, 4, 2.
struct DctFactors {
    float f32[16], f16[8], f8[4], f4[2], f2[1];
    DctFactors() {
        auto fill = [](float* f, int n) {
            for (int i = 0; i < n / 2; ++i) f[i] = float(1.0 / (2.0 * std::cos(M_PI * (2 * i + 1) / (2.0 * n))));
        };
        fill(f32, 32);
        fill(f16, 16);
        fill(f8, 8);
        fill(f4, 4);
        fill(f2, 2);
    }
    const float* For(int n) const {
        switch (n) {
        case 32: return f32;
        case 16: return f16;
        case 8: return f8;
        case 4: return f4;
        default: return f2;
        }
    }
};
const DctFactors kFactors;

// Computes out[k] as the sum of in[n] cos(pi (2n + 1) k / 2N), not normalised, by halving:
// mirrored sums give the even outputs, scaled mirrored differences the odd ones. For N = 2 that is
// in[0] + in[1] and 0.7071 (in[0] - in[1]). The inputs are used up before out is written, so both
// may be the same array.
template <int N>
MPEG_INLINE void Dct(const float* in, float* out) {
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int H = N / 2;
        const float* f = kFactors.For(N);
        float a[H], b[H], A[H], B[H];
        for (int n = 0; n < H; ++n) {
            a[n] = in[n] + in[N - 1 - n];
            b[n] = (in[n] - in[N - 1 - n]) * f[n];
        }
        Dct<H>(a, A);
        Dct<H>(b, B);
        // An odd output adds two neighbours of B. The last has no upper neighbour, as that term
        // would be zero, so it is set after the loop.
        for (int k = 0; k < H - 1; ++k) {
            out[2 * k] = A[k];
            out[2 * k + 1] = B[k] + B[k + 1];
        }
        out[N - 2] = A[H - 1];
        out[N - 1] = B[H - 1];
    }
}

// cols[n][k] = cos(pi (2n + 1) k / 64): the transform as a matrix, for wide vectors.
struct DctMatrix {
    // Row n holds what input n adds to each output, so one row is 32 independent multiply-adds
    // without shuffling.
    alignas(32) float cols[32][32];
    DctMatrix() {
        for (int n = 0; n < 32; ++n)
            for (int k = 0; k < 32; ++k) cols[n][k] = float(std::cos(M_PI * (2 * n + 1) * k / 64.0));
    }
};
const DctMatrix kDctMatrix;

// The transform split by symmetry: even outputs from in[n] + in[31 - n], odd
// outputs from in[n] - in[31 - n], each a 16 x 16 product.
struct DctHalves {
    // Mirroring n leaves the cosine unchanged for even outputs and negates it for odd ones, which
    // cuts 1024 products to 512. The AVX2 passes use aligned loads and need the alignment.
    alignas(32) float even[16][16], odd[16][16];
    DctHalves() {
        for (int n = 0; n < 16; ++n)
            for (int k = 0; k < 16; ++k) {
                even[n][k] = float(std::cos(M_PI * (2 * n + 1) * (2 * k) / 64.0));
                odd[n][k] = float(std::cos(M_PI * (2 * n + 1) * (2 * k + 1) / 64.0));
            }
    }
};
const DctHalves kDctHalves;

// The even half split again: its even outputs from sum[n] + sum[15 - n], its odd
// ones from sum[n] - sum[15 - n], each an 8 x 8 product.
struct DctEvenQuarters {
    // even serves outputs 0, 4, 8 and so on, odd serves 2, 6, 10 and so on: 128 products in place
    // of the 256 in DctHalves.even.
    alignas(32) float even[8][8], odd[8][8];
    DctEvenQuarters() {
        for (int n = 0; n < 8; ++n)
            for (int j = 0; j < 8; ++j) {
                even[n][j] = float(std::cos(M_PI * (2 * n + 1) * (4 * j) / 64.0));
                odd[n][j] = float(std::cos(M_PI * (2 * n + 1) * (4 * j + 2) / 64.0));
            }
    }
};
const DctEvenQuarters kDctQuarters;

// Takes more products than Dct<32>, but in straight loops that fill wide registers. The sums
// gather in a local array, so out may overlap in.
MPEG_INLINE void DctByMatrix(const float* in, float* out) {
    float acc[32] = {};
    for (int n = 0; n < 32; ++n) {
        float v = in[n];
        const float* c = kDctMatrix.cols[n];
        for (int k = 0; k < 32; ++k) acc[k] += v * c[k];
    }
    for (int k = 0; k < 32; ++k) out[k] = acc[k];
}

// window[m][j] = D[32 m + j]
struct Window {
    // Row m weights the ring row that is m passes old.
    alignas(32) float w[16][32];
    Window() {
        for (int m = 0; m < 16; ++m)
            for (int j = 0; j < 32; ++j) w[m][j] = float(SynthWindow(32 * m + j));
    }
};
const Window kWindow;

}  // namespace

void Dct32(const float in[32], float out[32]) { Dct<32>(in, out); }

SynthesisFilter::SynthesisFilter(int channel, float scale) : channel_(channel), scale_(scale) { Reset(); }

// Without the clearing, old sound would still be mixed into the next fifteen passes. From position
// 15 the first pass wraps to row 0 with actual_ at 0. Both then change together, so a ring row
// gets the same kind of half each time it comes round.
void SynthesisFilter::Reset() {
    std::memset(buffers_, 0, sizeof buffers_);
    std::memset(samples_, 0, sizeof samples_);
    actual_ = 0;
    writePos_ = 15;
}

namespace {

// One pass: transform, store, window and sum (see SynthesizeFloat).
template <bool Wide>
MPEG_INLINE void Pass(float (*buffers)[16][32], const float* samples, int actual, int writePos, float scale,
                      float* out) {
    float x[32];
    if constexpr (Wide) DctByMatrix(samples, x);
    else Dct<32>(samples, x);

    // The new vector V (64 values) from X: V[i] = X[16 + i] (i < 16), 0, -X[48 - i] (i < 48),
    // -X[|i - 48|] above. Its first half goes to the ring being windowed, its second to the other.
    float* direct = buffers[actual][writePos];
    // The next pass windows this other ring, where this half will be one pass old. In the windowed
    // ring, even ages are therefore direct halves and odd ages mirrored ones.
    float* mirror = buffers[actual ^ 1][writePos];
    for (int j = 0; j < 16; ++j) direct[j] = x[16 + j];
    // The formula would ask for x[32] here, whose cosines are all zero. The loop below then runs
    // from -x[31] down to -x[17].
    direct[16] = 0.0f;
    for (int j = 17; j < 32; ++j) direct[j] = -x[48 - j];
    for (int j = 0; j < 32; ++j) mirror[j] = -x[j < 16 ? 16 - j : j - 16];

    float acc[32];
    const float(*ring)[32] = buffers[actual];
    // Age 0 is the row just stored, so storing must come before windowing.
    for (int j = 0; j < 32; ++j) acc[j] = ring[writePos][j] * kWindow.w[0][j];
    for (int m = 1; m < 16; ++m) {
        // The mask wraps negative rows: at position 0, m = 1 reads row 15.
        const float* v = ring[(writePos - m) & 15];
        const float* w = kWindow.w[m];
        for (int j = 0; j < 32; ++j) acc[j] += v[j] * w[j];
    }
    for (int j = 0; j < 32; ++j) out[j] = acc[j] * scale;
}

MPEG_AVX2 void PassAvx2(float (*b)[16][32], const float* s, int a, int p, float scale, float* out) {
    Pass<true>(b, s, a, p, scale, out);
}
void PassPlain(float (*b)[16][32], const float* s, int a, int p, float scale, float* out) {
    Pass<false>(b, s, a, p, scale, out);
}

template <bool Wide>
MPEG_INLINE void PassPcm(float (*b)[16][32], const float* s, int a, int p, float scale, int16_t* pcm) {
    float v[32];
    Pass<Wide>(b, s, a, p, scale, v);
    // ToPcm without branches, so that it vectorises
    for (int j = 0; j < 32; ++j) {
        // Clipping comes first because converting a float beyond the integer range is undefined.
        // Then 2.5 goes to 3, -2.5 to -3, and 40000 to 32767, since 32767.5 truncates back.
        float c = std::min(std::max(v[j], -32768.0f), 32767.0f);
        pcm[j] = int16_t(int32_t(c + std::copysign(0.5f, c)));
    }
}
#if defined(__x86_64__) && defined(__GNUC__)
// Scaled, clipped and rounded half away from zero, as 32-bit integers.
MPEG_AVX2 MPEG_INLINE __m256i ToInt(__m256 v, float scale) {
    v = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(v, _mm256_set1_ps(scale)), _mm256_set1_ps(-32768.0f)),
                      _mm256_set1_ps(32767.0f));
    // Gives 0.5 the sign of v, so that the truncation below rounds as described: -1.5 becomes -2.
    v = _mm256_add_ps(v, _mm256_or_ps(_mm256_and_ps(v, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(0.5f)));
    return _mm256_cvttps_epi32(v);
}

// Sums and differences of mirrored inputs: s[n] + s[31 - n], s[n] - s[31 - n].
MPEG_AVX2 MPEG_INLINE void SumsAndDiffs(const float* s, float* sum, float* diff) {
    // The intrinsic names the highest lane first, so element 7 lands in lane 0. s may be
    // unaligned, but sum and diff must be aligned to 32 bytes.
    const __m256i rev = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 lo0 = _mm256_loadu_ps(s), lo1 = _mm256_loadu_ps(s + 8);
    __m256 hi0 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(s + 24), rev);  // s[31..24]
    __m256 hi1 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(s + 16), rev);  // s[23..16]
    _mm256_store_ps(sum, _mm256_add_ps(lo0, hi0));
    _mm256_store_ps(sum + 8, _mm256_add_ps(lo1, hi1));
    _mm256_store_ps(diff, _mm256_sub_ps(lo0, hi0));
    _mm256_store_ps(diff + 8, _mm256_sub_ps(lo1, hi1));
}

// The transform's even (v) and odd (o) outputs into the new vector's direct
// and mirrored halves.
MPEG_AVX2 MPEG_INLINE void StoreVector(float (*b)[16][32], int a, int p, __m256 v0, __m256 v1, __m256 o0,
                                       __m256 o1) {
    // x[2k] = even[k], x[2k + 1] = odd[k]
    __m256 l0 = _mm256_unpacklo_ps(v0, o0), h0 = _mm256_unpackhi_ps(v0, o0);
    __m256 l1 = _mm256_unpacklo_ps(v1, o1), h1 = _mm256_unpackhi_ps(v1, o1);
    // Unpacking works within 128-bit lanes: l0 holds x[0..3] and x[8..11], h0 holds x[4..7] and
    // x[12..15]. 0x20 joins the low lanes into x[0..7], 0x31 the high ones into x[8..15].
    __m256 x0 = _mm256_permute2f128_ps(l0, h0, 0x20), x1 = _mm256_permute2f128_ps(l0, h0, 0x31);
    __m256 x2 = _mm256_permute2f128_ps(l1, h1, 0x20), x3 = _mm256_permute2f128_ps(l1, h1, 0x31);

    // direct: x[16..31], then -x[32 - i]; mirror: -x[16 - j], then -x[0..15]. The
    // reversed runs x[8 i + 8], x[8 i + 7], ..., x[8 i + 1] (x[32] = 0) come from
    // the blocks turned round (first lane kept) and the next block's first value.
    const __m256i turn = _mm256_set_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    // t0 is x[0], x[7], x[6] and so on down to x[1]. Taking the first value from t1 instead gives
    // the run x[8] to x[1].
    __m256 t0 = _mm256_permutevar8x32_ps(x0, turn), t1 = _mm256_permutevar8x32_ps(x1, turn);
    __m256 t2 = _mm256_permutevar8x32_ps(x2, turn), t3 = _mm256_permutevar8x32_ps(x3, turn);
    const __m256 neg = _mm256_set1_ps(-0.0f);
    float* direct = b[a][p];
    float* mirror = b[a ^ 1][p];
    // The aligned stores require each ring row to start on a 32-byte boundary.
    _mm256_store_ps(direct, x2);
    _mm256_store_ps(direct + 8, x3);
    // The zero for x[32] turns into -0.0 with the sign flip, which adds nothing to the window sum.
    _mm256_store_ps(direct + 16, _mm256_xor_ps(_mm256_blend_ps(t3, _mm256_setzero_ps(), 1), neg));
    _mm256_store_ps(direct + 24, _mm256_xor_ps(_mm256_blend_ps(t2, t3, 1), neg));
    _mm256_store_ps(mirror, _mm256_xor_ps(_mm256_blend_ps(t1, t2, 1), neg));
    _mm256_store_ps(mirror + 8, _mm256_xor_ps(_mm256_blend_ps(t0, t1, 1), neg));
    _mm256_store_ps(mirror + 16, _mm256_xor_ps(x0, neg));
    _mm256_store_ps(mirror + 24, _mm256_xor_ps(x1, neg));
}

// Samples 0-15 in lo, 16-31 in hi.
MPEG_AVX2 MPEG_INLINE void Pack(__m256 a0, __m256 a1, __m256 a2, __m256 a3, float scale, __m256i& lo, __m256i& hi) {
    // The pack works by lanes and yields four of a0, four of a1, then the rest of each. 0xD8 takes
    // the 64-bit quarters in the order 0, 2, 1, 3, which puts all of a0 before a1.
    lo = _mm256_permute4x64_epi64(_mm256_packs_epi32(ToInt(a0, scale), ToInt(a1, scale)), 0xD8);
    hi = _mm256_permute4x64_epi64(_mm256_packs_epi32(ToInt(a2, scale), ToInt(a3, scale)), 0xD8);
}

// The same pass written out for AVX2 and FMA: four 8-wide accumulators for the
// transform and for the window, saturating packs for the 16-bit samples.
MPEG_AVX2 MPEG_INLINE void PassPcmCore(float (*b)[16][32], const float* s, int a, int p, float scale, __m256i& lo,
                                       __m256i& hi) {
    alignas(32) float sum[16], diff[16];
    SumsAndDiffs(s, sum, diff);
    // Even and odd n gather in separate accumulators, so a multiply-add need not wait for the one
    // just before it. The sums are formed in another order than in the plain pass, so their last
    // float bits may differ.
    __m256 v0 = _mm256_setzero_ps(), v1 = v0, o0 = v0, o1 = v0, f0 = v0, f1 = v0, q0 = v0, q1 = v0;
    for (int n = 0; n < 16; n += 2) {
        __m256 va = _mm256_broadcast_ss(sum + n), vb = _mm256_broadcast_ss(diff + n);
        v0 = _mm256_fmadd_ps(va, _mm256_load_ps(kDctHalves.even[n]), v0);
        v1 = _mm256_fmadd_ps(va, _mm256_load_ps(kDctHalves.even[n] + 8), v1);
        o0 = _mm256_fmadd_ps(vb, _mm256_load_ps(kDctHalves.odd[n]), o0);
        o1 = _mm256_fmadd_ps(vb, _mm256_load_ps(kDctHalves.odd[n] + 8), o1);
        __m256 wa = _mm256_broadcast_ss(sum + n + 1), wb = _mm256_broadcast_ss(diff + n + 1);
        f0 = _mm256_fmadd_ps(wa, _mm256_load_ps(kDctHalves.even[n + 1]), f0);
        f1 = _mm256_fmadd_ps(wa, _mm256_load_ps(kDctHalves.even[n + 1] + 8), f1);
        q0 = _mm256_fmadd_ps(wb, _mm256_load_ps(kDctHalves.odd[n + 1]), q0);
        q1 = _mm256_fmadd_ps(wb, _mm256_load_ps(kDctHalves.odd[n + 1] + 8), q1);
    }
    StoreVector(b, a, p, _mm256_add_ps(v0, f0), _mm256_add_ps(v1, f1), _mm256_add_ps(o0, q0), _mm256_add_ps(o1, q1));

    const float(*ring)[32] = b[a];
    // a0 to a3 take the even ages and e0 to e3 the odd ones, again as independent chains.
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, e0 = a0, e1 = a0, e2 = a0, e3 = a0;
    for (int m = 0; m < 16; m += 2) {
        const float* v = ring[(p - m) & 15];
        const float* w = kWindow.w[m];
        a0 = _mm256_fmadd_ps(_mm256_load_ps(v), _mm256_load_ps(w), a0);
        a1 = _mm256_fmadd_ps(_mm256_load_ps(v + 8), _mm256_load_ps(w + 8), a1);
        a2 = _mm256_fmadd_ps(_mm256_load_ps(v + 16), _mm256_load_ps(w + 16), a2);
        a3 = _mm256_fmadd_ps(_mm256_load_ps(v + 24), _mm256_load_ps(w + 24), a3);
        const float* u = ring[(p - m - 1) & 15];
        const float* z = kWindow.w[m + 1];
        e0 = _mm256_fmadd_ps(_mm256_load_ps(u), _mm256_load_ps(z), e0);
        e1 = _mm256_fmadd_ps(_mm256_load_ps(u + 8), _mm256_load_ps(z + 8), e1);
        e2 = _mm256_fmadd_ps(_mm256_load_ps(u + 16), _mm256_load_ps(z + 16), e2);
        e3 = _mm256_fmadd_ps(_mm256_load_ps(u + 24), _mm256_load_ps(z + 24), e3);
    }
    Pack(_mm256_add_ps(a0, e0), _mm256_add_ps(a1, e1), _mm256_add_ps(a2, e2), _mm256_add_ps(a3, e3), scale, lo, hi);
}

MPEG_AVX2 void PassPcmAvx2(float (*b)[16][32], const float* s, int a, int p, float scale, int16_t* pcm) {
    __m256i lo, hi;
    PassPcmCore(b, s, a, p, scale, lo, hi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pcm), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pcm + 16), hi);
}

// 16 samples of each channel, interleaved into 32
MPEG_AVX2 MPEG_INLINE void Interleave(__m256i left, __m256i right, int16_t* out) {
    // l gets sample pairs 0-3 and 8-11, h gets 4-7 and 12-15; joining low lanes, then high lanes,
    // restores the order.
    __m256i l = _mm256_unpacklo_epi16(left, right), h = _mm256_unpackhi_epi16(left, right);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(l, h, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_permute2x128_si256(l, h, 0x31));
}

// sum[n] + sum[15 - n] and sum[n] - sum[15 - n] for n < 8
MPEG_AVX2 MPEG_INLINE void SplitEven(const float* sum, float* es, float* ed) {
    __m256 lo = _mm256_load_ps(sum);
    __m256 hi = _mm256_permutevar8x32_ps(_mm256_load_ps(sum + 8), _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_store_ps(es, _mm256_add_ps(lo, hi));
    _mm256_store_ps(ed, _mm256_sub_ps(lo, hi));
}

// The even half's outputs 0-7 and 8-15 from its even (e) and odd (o) quarters.
MPEG_AVX2 MPEG_INLINE void JoinEven(__m256 e, __m256 o, __m256& v0, __m256& v1) {
    // e[j] is the half's output 2j and o[j] its output 2j + 1, which are x[4j] and x[4j + 2] of
    // the whole transform.
    __m256 l = _mm256_unpacklo_ps(e, o), h = _mm256_unpackhi_ps(e, o);
    v0 = _mm256_permute2f128_ps(l, h, 0x20);
    v1 = _mm256_permute2f128_ps(l, h, 0x31);
}

// Both channels' passes in the same loops: each transform row and window row
// is loaded once for the two.
MPEG_AVX2 void PassStereoAvx2(float (*b1)[16][32], const float* s1, int a1, int p1, float scale1,
                              float (*b2)[16][32], const float* s2, int a2, int p2, float scale2, int16_t* pcm) {
    // The even side goes through the 8 x 8 quarters, the odd side through the 16 x 16 rows. Each
    // channel brings its own ring, position and scale, so the two filters need not be at the same
    // point.
    alignas(32) float sum1[16], diff1[16], sum2[16], diff2[16], es1[8], ed1[8], es2[8], ed2[8];
    SumsAndDiffs(s1, sum1, diff1);
    SumsAndDiffs(s2, sum2, diff2);
    SplitEven(sum1, es1, ed1);
    SplitEven(sum2, es2, ed2);
    __m256 e1 = _mm256_setzero_ps(), f1 = e1, e2 = e1, f2 = e1;
    for (int n = 0; n < 8; ++n) {
        __m256 ce = _mm256_load_ps(kDctQuarters.even[n]), co = _mm256_load_ps(kDctQuarters.odd[n]);
        e1 = _mm256_fmadd_ps(_mm256_broadcast_ss(es1 + n), ce, e1);
        f1 = _mm256_fmadd_ps(_mm256_broadcast_ss(ed1 + n), co, f1);
        e2 = _mm256_fmadd_ps(_mm256_broadcast_ss(es2 + n), ce, e2);
        f2 = _mm256_fmadd_ps(_mm256_broadcast_ss(ed2 + n), co, f2);
    }
    // Lower-case sums belong to the first channel, upper-case ones to the second.
    __m256 o0 = _mm256_setzero_ps(), o1 = o0, O0 = o0, O1 = o0, q0 = o0, q1 = o0, Q0 = o0, Q1 = o0;
    for (int n = 0; n < 16; n += 2) {
        __m256 d0 = _mm256_load_ps(kDctHalves.odd[n]), d1 = _mm256_load_ps(kDctHalves.odd[n] + 8);
        __m256 vb = _mm256_broadcast_ss(diff1 + n), wb = _mm256_broadcast_ss(diff2 + n);
        o0 = _mm256_fmadd_ps(vb, d0, o0);
        o1 = _mm256_fmadd_ps(vb, d1, o1);
        O0 = _mm256_fmadd_ps(wb, d0, O0);
        O1 = _mm256_fmadd_ps(wb, d1, O1);
        __m256 g0 = _mm256_load_ps(kDctHalves.odd[n + 1]), g1 = _mm256_load_ps(kDctHalves.odd[n + 1] + 8);
        __m256 ub = _mm256_broadcast_ss(diff1 + n + 1), zb = _mm256_broadcast_ss(diff2 + n + 1);
        q0 = _mm256_fmadd_ps(ub, g0, q0);
        q1 = _mm256_fmadd_ps(ub, g1, q1);
        Q0 = _mm256_fmadd_ps(zb, g0, Q0);
        Q1 = _mm256_fmadd_ps(zb, g1, Q1);
    }
    __m256 v0, v1, V0, V1;
    JoinEven(e1, f1, v0, v1);
    JoinEven(e2, f2, V0, V1);
    StoreVector(b1, a1, p1, v0, v1, _mm256_add_ps(o0, q0), _mm256_add_ps(o1, q1));
    StoreVector(b2, a2, p2, V0, V1, _mm256_add_ps(O0, Q0), _mm256_add_ps(O1, Q1));

    const float(*ring1)[32] = b1[a1];
    const float(*ring2)[32] = b2[a2];
    __m256 l0 = _mm256_setzero_ps(), l1 = l0, l2 = l0, l3 = l0, r0 = l0, r1 = l0, r2 = l0, r3 = l0;
    // Ages are not split over two sets of accumulators here, because the two channels already give
    // eight independent chains.
    for (int m = 0; m < 16; ++m) {
        const float* w = kWindow.w[m];
        __m256 w0 = _mm256_load_ps(w), w1 = _mm256_load_ps(w + 8), w2 = _mm256_load_ps(w + 16),
               w3 = _mm256_load_ps(w + 24);
        const float* v = ring1[(p1 - m) & 15];
        l0 = _mm256_fmadd_ps(_mm256_load_ps(v), w0, l0);
        l1 = _mm256_fmadd_ps(_mm256_load_ps(v + 8), w1, l1);
        l2 = _mm256_fmadd_ps(_mm256_load_ps(v + 16), w2, l2);
        l3 = _mm256_fmadd_ps(_mm256_load_ps(v + 24), w3, l3);
        const float* u = ring2[(p2 - m) & 15];
        r0 = _mm256_fmadd_ps(_mm256_load_ps(u), w0, r0);
        r1 = _mm256_fmadd_ps(_mm256_load_ps(u + 8), w1, r1);
        r2 = _mm256_fmadd_ps(_mm256_load_ps(u + 16), w2, r2);
        r3 = _mm256_fmadd_ps(_mm256_load_ps(u + 24), w3, r3);
    }
    __m256i left0, left1, right0, right1;
    Pack(l0, l1, l2, l3, scale1, left0, left1);
    Pack(r0, r1, r2, r3, scale2, right0, right1);
    // Samples 0-15 of both channels fill pcm[0..31], and samples 16-31 fill the rest.
    Interleave(left0, right0, pcm);
    Interleave(left1, right1, pcm + 32);
}
#else
// Keeps the name available on other platforms, so that Synthesize needs no conditional code; the
// work is the plain pass.
void PassPcmAvx2(float (*b)[16][32], const float* s, int a, int p, float scale, int16_t* pcm) {
    PassPcm<false>(b, s, a, p, scale, pcm);
}
#endif
void PassPcmPlain(float (*b)[16][32], const float* s, int a, int p, float scale, int16_t* pcm) {
    PassPcm<false>(b, s, a, p, scale, pcm);
}

}  // namespace

void SynthesisFilter::SynthesizeFloat(float out[32]) {
    // Moves on to the oldest row, which the new vector overwrites. actual_ may flip only after the
    // pass, which uses it to tell the rings apart.
    writePos_ = (writePos_ + 1) & 15;
    if (HasAvx2Fma()) PassAvx2(buffers_, samples_, actual_, writePos_, scale_, out);
    else PassPlain(buffers_, samples_, actual_, writePos_, scale_, out);
    actual_ ^= 1;
    std::memset(samples_, 0, sizeof samples_);
}

// Works on the caller's array and leaves samples_ alone, so the caller must zero subbands that get
// no new value. The history is the one SynthesizeFloat uses, and a call to either counts as one
// pass.
void SynthesisFilter::Synthesize(const float in[32], int16_t pcm[32]) {
    writePos_ = (writePos_ + 1) & 15;
    if (HasAvx2Fma()) PassPcmAvx2(buffers_, in, actual_, writePos_, scale_, pcm);
    else PassPcmPlain(buffers_, in, actual_, writePos_, scale_, pcm);
    actual_ ^= 1;
}

void SynthesisFilter::SynthesizeStereo(SynthesisFilter& left, const float inLeft[32], SynthesisFilter& right,
                                       const float inRight[32], int16_t pcm[64]) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Each filter steps just as in Synthesize, so single and stereo calls can be mixed. left and
    // right must be different objects, or one history would be advanced twice.
    if (HasAvx2Fma()) {
        left.writePos_ = (left.writePos_ + 1) & 15;
        right.writePos_ = (right.writePos_ + 1) & 15;
        PassStereoAvx2(left.buffers_, inLeft, left.actual_, left.writePos_, left.scale_, right.buffers_, inRight,
                       right.actual_, right.writePos_, right.scale_, pcm);
        left.actual_ ^= 1;
        right.actual_ ^= 1;
        return;
    }
#endif
    // The channels run one after the other, then left sample j goes to pcm[2j] and right sample j
    // to pcm[2j + 1].
    int16_t l[32], r[32];
    left.Synthesize(inLeft, l);
    right.Synthesize(inRight, r);
    for (int j = 0; j < 32; ++j) {
        pcm[2 * j] = l[j];
        pcm[2 * j + 1] = r[j];
    }
}

void SynthesisFilter::Synthesize(const float in[32], Obuffer& output) {
    int16_t pcm[32];
    Synthesize(in, pcm);
    output.AddSamples(channel_, pcm, 32);
}

// Clears samples_ only afterwards, because the pass reads it in place.
void SynthesisFilter::Synthesize(Obuffer& output) {
    Synthesize(samples_, output);
    std::memset(samples_, 0, sizeof samples_);
}

}  // namespace mpeg
