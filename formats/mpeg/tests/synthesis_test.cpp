// The synthesis filterbank against a double-precision evaluation of the
// standard's formula, and its conversion to 16-bit samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "mpeg/MpegTables.h"
#include "MpegTestStreams.h"
#include "mpeg/SynthesisFilter.h"

namespace {

// ISO/IEC 11172-3 synthesis: V shifted by 64, matrixed, windowed, summed.
class ReferenceSynthesis {
public:
    // Each call takes one sample per subband and yields 32 output samples. v_ carries the last 16
    // passes, so calls must follow the filter under test pass for pass.
    void Pass(const double s[32], double out[32]) {
        // Runs downward so that every value is read before it is overwritten; upward, the first 64
        // values would be copied through the whole array.
        for (int i = 1023; i >= 64; --i) v_[i] = v_[i - 64];
        for (int i = 0; i < 64; ++i) {
            double sum = 0;
            for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
            v_[i] = sum;
        }
        double u[512];
        // Takes the first and last 32 of every 128 values of v_: for i = 1, u[64..95] comes from
        // v_[128..159] and u[96..127] from v_[224..255].
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 32; ++j) {
                u[i * 64 + j] = v_[i * 128 + j];
                u[i * 64 + 32 + j] = v_[i * 128 + 96 + j];
            }
        for (int j = 0; j < 32; ++j) {
            double sum = 0;
            // Each output sums 16 windowed values spaced 32 apart; j = 31 with i = 15 reaches
            // index 511, the last of u.
            for (int i = 0; i < 16; ++i) sum += u[j + 32 * i] * mpeg::SynthWindow(j + 32 * i);
            out[j] = sum;
        }
    }

private:
    // Starts as zeros, so the first passes have silence as their history.
    double v_[1024] = {};
};

}  // namespace

TEST(SynthesisFilter, RandomPassesMatchTheStandardFormula) {
    // A fixed seed gives the same input on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    mpeg::SynthesisFilter filter(0, 1.0f);
    ReferenceSynthesis ref;
    double maxErr = 0, sumSq = 0;
    int n = 0;
    for (int pass = 0; pass < 400; ++pass) {
        double s[32];
        for (int k = 0; k < 32; ++k) {
            // some passes leave subbands empty, as unallocated subbands do
            float v = (pass % 5 == 0 && k > 12) ? 0.0f : value(rng);
            s[k] = v;
            filter.InputSample(k, v);
        }
        float got[32];
        double want[32];
        filter.SynthesizeFloat(got);
        ref.Pass(s, want);
        for (int j = 0; j < 32; ++j) {
            double e = got[j] - want[j];
            maxErr = std::max(maxErr, std::fabs(e));
            sumSq += e * e;
            ++n;
        }
    }
    // The first bound catches a single bad sample, the second a small error spread over all 12800
    // outputs.
    EXPECT_LT(maxErr, 5e-6);
    EXPECT_LT(std::sqrt(sumSq / n), 4e-7);
}

TEST(SynthesisFilter, StereoAndInPlacePassesMatchTheStandardFormula) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-0.3f, 0.3f);
    const double scale = 20000.0;
    mpeg::SynthesisFilter left(0, float(scale)), right(1, float(scale)), single(0, float(scale));
    ReferenceSynthesis refLeft, refRight;
    // Rounds halves away from zero and then clamps to 16 bits, the rule the ToPcm cases below
    // check.
    auto expected = [&](double v) { return std::clamp(std::lround(v * scale), -32768L, 32767L); };
    long worst = 0;
    for (int pass = 0; pass < 300; ++pass) {
        alignas(32) float l[32], r[32];
        double dl[32], dr[32], wl[32], wr[32];
        for (int k = 0; k < 32; ++k) {
            // Only the left channel gets empty subbands here, so the pair must cope with channels
            // that differ in this.
            l[k] = (pass % 7 == 0 && k > 20) ? 0.0f : value(rng);
            r[k] = value(rng);
            dl[k] = l[k];
            dr[k] = r[k];
        }
        int16_t pcm[64], one[32];
        mpeg::SynthesisFilter::SynthesizeStereo(left, l, right, r, pcm);
        // The mono path gets the left input again, so both paths are held to the same reference
        // wl.
        single.Synthesize(l, one);
        refLeft.Pass(dl, wl);
        refRight.Pass(dr, wr);
        for (int j = 0; j < 32; ++j) {
            worst = std::max(worst, std::labs(pcm[2 * j] - expected(wl[j])));
            worst = std::max(worst, std::labs(pcm[2 * j + 1] - expected(wr[j])));
            worst = std::max(worst, std::labs(one[j] - expected(wl[j])));
        }
    }
    // One step is allowed because float and double results on either side of a half round to
    // different integers.
    EXPECT_LE(worst, 1);
}

TEST(SynthesisFilter, ResetScaleClipAndRounding) {
    mpegtest::CountingObuffer out;
    mpeg::SynthesisFilter filter(1, 32768.0f);
    for (int k = 0; k < 32; ++k) filter.InputSample(k, 0.3f);
    filter.Synthesize(out);
    filter.Reset();
    // Drops the first pass's output; what follows has no new input, so any nonzero sample would be
    // left over from before the reset.
    out.samples[1].clear();
    filter.Synthesize(out);
    ASSERT_EQ(out.samples[1].size(), 32u);
    for (int16_t s : out.samples[1]) EXPECT_EQ(s, 0);

    // A loud pass is clipped, never wrapped.
    mpeg::SynthesisFilter loud(0, 32768.0f);
    // 20 passes exceed the 16 that the window spans, so the later outputs come from loud input
    // alone.
    for (int pass = 0; pass < 20; ++pass) {
        for (int k = 0; k < 32; ++k) loud.InputSample(k, k % 2 ? 40.0f : -40.0f);
        loud.Synthesize(out);
    }
    bool high = false, low = false;
    // Holds only the loud filter's output, since the earlier filter wrote to channel 1.
    for (int16_t s : out.samples[0]) {
        high |= s == 32767;
        low |= s == -32768;
    }
    EXPECT_TRUE(high && low);

    // Another scale scales every output before rounding.
    mpeg::SynthesisFilter a(0, 1000.0f), b(0, 3000.0f);
    std::mt19937 rng(5);
    for (int pass = 0; pass < 30; ++pass) {
        float fa[32], fb[32];
        for (int k = 0; k < 32; ++k) {
            float v = float(rng() % 1000) / 2000.0f - 0.25f;
            a.InputSample(k, v);
            b.InputSample(k, v);
        }
        a.SynthesizeFloat(fa);
        b.SynthesizeFloat(fb);
        for (int j = 0; j < 32; ++j) ASSERT_NEAR(fb[j], 3.0f * fa[j], 1e-3f);
    }

    // Halves round away from zero (0.5 to 1, -2.5 to -3), and 32767.6, which would round to 32768,
    // stays at 32767.
    struct Case {
        float in;
        int16_t out;
    } cases[] = {{0.5f, 1},          {-0.5f, -1},         {0.49f, 0},         {-0.49f, 0},
                 {1.5f, 2},          {-2.5f, -3},         {32767.4f, 32767},  {32767.6f, 32767},
                 {40000.0f, 32767},  {-32768.4f, -32768}, {-32768.6f, -32768}, {-1e9f, -32768}};
    for (const Case& c : cases) EXPECT_EQ(mpeg::SynthesisFilter::ToPcm(c.in), c.out) << c.in;
}
