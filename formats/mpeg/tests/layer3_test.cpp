// Layer III: Huffman trees, the reservoir, and hand-made frames for the
// decoder's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "mpeg/FrameDecoder.h"
#include "mpeg/HuffmanTables.h"
#include "mpeg/LayerIII_Decoder.h"
#include "MpegTestStreams.h"

using namespace mpegtest;

namespace {

// Side information of one granule and channel, written out by L3Frame. The defaults describe a
// silent long-block granule without main data; the gain is high enough that a single quantized
// value of 1 gives non-zero 16-bit samples, which the energy checks rely on.
struct Gran {
    int part23 = 0, big = 0, gain = 180, sfc = 0, ws = 0, bt = 0, mixed = 0;
    int ts[3] = {0, 0, 0};
    int sbg[3] = {0, 0, 0};
    int r0 = 0, r1 = 0, pre = 0, sfs = 0, c1 = 0;
};

// An MPEG-1 44.1 kHz 128 kbit/s Layer III frame; gran[gr][ch].
std::vector<uint8_t> L3Frame(bool stereo, int modeExt, int mainDataBegin, const Gran gran[2][2],
                             const BitWriter& main) {
    // Two channels are sent as joint stereo, because the mode extension has a meaning only in that
    // mode.
    HeaderFields h{1, 3, 1, 9, 0, 0, stereo ? 1 : 3, modeExt};
    uint32_t header = MakeHeader(h);
    int channels = stereo ? 2 : 1;
    BitWriter w;
    w.Put(header, 32);
    w.Put(uint32_t(mainDataBegin), 9);
    // The private bits differ with the channel count so that the side information ends on a byte:
    // 9 + 5 + 4 + 2 * 59 = 136 bits (17 bytes) for one channel, 9 + 3 + 8 + 4 * 59 = 256 bits (32
    // bytes) for two.
    w.Put(0, stereo ? 3 : 5);
    w.Put(0, 4 * channels);
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < channels; ++ch) {
            // One granule takes 59 bits on both branches below: the window-switching fields and
            // the region fields are 22 bits each.
            const Gran& g = gran[gr][ch];
            w.Put(uint32_t(g.part23), 12);
            w.Put(uint32_t(g.big), 9);
            w.Put(uint32_t(g.gain), 8);
            w.Put(uint32_t(g.sfc), 4);
            w.Put(uint32_t(g.ws), 1);
            if (g.ws) {
                w.Put(uint32_t(g.bt), 2);
                w.Put(uint32_t(g.mixed), 1);
                // With window switching there are two table numbers instead of three and no region
                // counts, so ts[2], r0 and r1 are ignored here.
                w.Put(uint32_t(g.ts[0]), 5);
                w.Put(uint32_t(g.ts[1]), 5);
                for (int k = 0; k < 3; ++k) w.Put(uint32_t(g.sbg[k]), 3);
            } else {
                for (int k = 0; k < 3; ++k) w.Put(uint32_t(g.ts[k]), 5);
                w.Put(uint32_t(g.r0), 4);
                w.Put(uint32_t(g.r1), 3);
            }
            w.Put(uint32_t(g.pre), 1);
            w.Put(uint32_t(g.sfs), 1);
            w.Put(uint32_t(g.c1), 1);
        }
    // The side information ended on a byte boundary, so the main data can be copied by whole
    // bytes. A main_data_begin of 0 points at the first of them.
    for (uint8_t b : main.bytes) w.Put(b, 8);
    w.PadTo(size_t(mpeg::FrameBytes(header)));
    return w.bytes;
}

// Finds the code of a value by searching the table's tree. A pair is packed as x * 16 + y, so 0x10
// means x = 1, y = 0; a quadruple uses the low four bits. Length 0 in the result means the table
// has no such value.
mpeg::HuffCode CodeFor(int table, int value) {
    for (const mpeg::HuffCode& c : mpeg::TreeCodes(mpeg::kHuffTables[table]))
        if (c.value == value) return c;
    return {0, 0, 0};
}

struct Decoded {
    std::vector<mpeg::FrameDecoder::Result> results;
    CountingObuffer out;
};

// Runs one decoder over the whole stream, so the reservoir and the overlap carry over from frame
// to frame. It returns void because ASSERT_TRUE needs that, and the results go into an object of
// the caller, which outlives the decoder writing to it.
void Decode(const std::vector<uint8_t>& bytes, Decoded& d) {
    mpeg::Ibitstream s(std::make_unique<mpeg::MemorySource>(bytes));
    mpeg::Header h;
    mpeg::Crc16* crc;
    ASSERT_TRUE(h.ReadNextFrame(s, &crc));
    mpeg::FrameDecoder dec(s, h, d.out);
    do d.results.push_back(dec.DecodeFrame(crc));
    while (h.ReadNextFrame(s, &crc));
}

// Sum of squares over [from, to), cut at the end of the vector. One channel's samples 0 to 575
// belong to the first granule of an MPEG-1 frame and 576 to 1151 to the second.
double Energy(const std::vector<int16_t>& v, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) e += double(v[i]) * v[i];
    return e;
}

}  // namespace

TEST(Layer3Huffman, EveryTreeIsCompleteWithDistinctValues) {
    for (int t = 0; t < 34; ++t) {
        const mpeg::HuffTable& table = mpeg::kHuffTables[t];
        std::vector<mpeg::HuffCode> codes = mpeg::TreeCodes(table);
        if (table.tree.empty()) {
            EXPECT_TRUE(codes.empty());
            continue;
        }
        double kraft = 0;
        std::set<int> values;
        for (const mpeg::HuffCode& c : codes) {
            // A prefix code is complete when the sum of 2^-length is 1, as with lengths 1, 2, 3,
            // 3: 1/2 + 1/4 + 1/8 + 1/8. The terms are powers of two no smaller than 2^-19, so the
            // sum is exact.
            kraft += std::ldexp(1.0, -c.length);
            values.insert(c.value);
            EXPECT_LT(c.value >> 4, table.xlen) << table.name;
            EXPECT_LT(c.value & 15, table.ylen) << table.name;
            EXPECT_LE(c.length, 19) << table.name;
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << table.name;
        EXPECT_EQ(values.size(), codes.size()) << table.name;
        // Together with the range checks and the distinct values above, this count proves that
        // each pair (x, y) has exactly one code.
        EXPECT_EQ(int(codes.size()), table.xlen * table.ylen) << table.name;
        // the lookup decodes every code back
        const mpeg::HuffLookup& lut = mpeg::HuffLookupFor(t);
        for (const mpeg::HuffCode& c : codes) {
            int value;
            // Decode expects the code at the top of a 32-bit window: a 3-bit code is shifted up by
            // 29 and zeros follow it. It returns the number of bits used.
            ASSERT_EQ(lut.Decode(c.code << (32 - c.length), value), c.length) << table.name;
            ASSERT_EQ(value, c.value) << table.name;
        }
    }
}

TEST(Layer3Reservoir, BytesPutAtOnceAsOneByOne) {
    mpeg::Bit_Reserve one, many;
    std::vector<uint8_t> bytes(3 * 4096);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 151 + 0x9D);
    size_t at = 0;
    // The sizes add up to 11053 bytes. The ring holds 4096, so the 1700-byte block (2739 to 4439)
    // and the 1500-byte block (7821 to 9321) are the ones that must be split at its end.
    for (int n : {1000, 1732, 7, 1700, 1650, 1732, 1500, 1732}) {  // wraps the ring twice
        many.PutBytes(bytes.data() + at, n);
        for (int i = 0; i < n; ++i) one.PutByte(bytes[at + size_t(i)]);
        at += size_t(n);
    }
    // Goes 64 bits beyond one full turn, so that peeking is also compared where the offset itself
    // wraps.
    for (int bit = 0; bit < 8 * 4096 + 64; ++bit) ASSERT_EQ(many.PeekAt(bit), one.PeekAt(bit)) << bit;
}

TEST(Layer3Reservoir, RingWrapsAndRewinds) {
    mpeg::Bit_Reserve r;
    for (int i = 0; i < 4096 + 300; ++i) r.PutByte(uint32_t(i * 7));
    // The first 300 bytes were overwritten by the wrap: bytes 4096.. sit at 0..
    r.SkipBits(8 * 4090);
    // Reads 16 bytes, six up to the end of the ring and ten from its start.
    for (int i = 4090; i < 4096 + 10; ++i) ASSERT_EQ(r.GetBits(8), uint32_t(uint8_t(i * 7))) << i;
    // The read position is byte 4106; 12 bits back is the middle of byte 4104, so the next four
    // bits are the low half of that byte.
    r.RewindBits(12);
    EXPECT_EQ(r.GetBits(4), uint32_t(uint8_t((4096 + 8) * 7)) & 15);
    int32_t before = r.hsstell();
    r.GetBits(40);  // more than 32: the rest is skipped
    EXPECT_EQ(r.hsstell(), before + 40);
    r.RewindBytes(5);
    // 5 bytes undo the 40 bits, which holds only if the oversized read moved the position by its
    // full width.
    EXPECT_EQ(r.hsstell(), before);
}

TEST(Layer3Frames, FirstFrameWithoutItsMainDataIsSkipped) {
    Gran g[2][2];
    Decoded d;
    // The frame claims that its main data starts 10 bytes before it, but nothing came earlier. The
    // second frame refers back 0 bytes and can be decoded alone.
    std::vector<uint8_t> bytes = L3Frame(false, 0, 10, g, {});
    Append(bytes, L3Frame(false, 0, 0, g, {}));
    Decode(bytes, d);
    ASSERT_EQ(d.results.size(), 2u);
    EXPECT_EQ(d.results[0], mpeg::FrameDecoder::Result::Skipped);
    EXPECT_EQ(d.results[1], mpeg::FrameDecoder::Result::Written);
    EXPECT_EQ(d.out.samples[0].size(), 1152u);
    EXPECT_EQ(d.out.writes, 1);
}

// A count1 quadruple that runs past part2_3_length is dropped and the
// reservoir rewound, so the next granule starts at its own first bit.
TEST(Layer3Frames, Count1OverrunDropsTheLastQuadruple) {
    mpeg::HuffCode quad = CodeFor(33, 0x1);  // v w x y = 0 0 0 1
    ASSERT_EQ(quad.length, 4);
    for (bool overrun : {false, true}) {
        Gran g[2][2];
        g[0][0].c1 = g[1][0].c1 = 1;
        BitWriter main;
        if (overrun) {
            // The decoder needs a fourth bit to finish the code and takes it from the second
            // granule. Unless that bit is given back, the second granule starts one bit late.
            g[0][0].part23 = 3;  // the first three bits of a quadruple
            main.Put(quad.code >> 1, 3);
        } else {
            g[0][0].part23 = 5;
            main.Put(quad.code, 4);
            // The sign bit of the one non-zero value: 4 code bits and 1 sign bit make the length
            // of 5.
            main.Put(0, 1);
        }
        g[1][0].part23 = 5;
        main.Put(quad.code, 4);
        main.Put(1, 1);
        Decoded d;
        Decode(L3Frame(false, 0, 0, g, main), d);
        ASSERT_EQ(d.out.samples[0].size(), 1152u);
        double first = Energy(d.out.samples[0], 0, 576);
        double second = Energy(d.out.samples[0], 576, 1152);
        if (overrun) EXPECT_EQ(first, 0.0);
        else EXPECT_GT(first, 0.0);
        EXPECT_GT(second, 0.0) << overrun;
    }
}

// Damaged side information: big_values past 288 and region counts past the
// band table are cut; random main data decodes without leaving its buffers.
TEST(Layer3Frames, OversizedCountsAreCut) {
    std::mt19937 rng(9);
    std::vector<uint8_t> bytes;
    for (int f = 0; f < 8; ++f) {
        Gran g[2][2];
        for (int gr = 0; gr < 2; ++gr)
            for (int ch = 0; ch < 2; ++ch) {
                Gran& x = g[gr][ch];
                x.part23 = int(rng() % 4096);
                // Gives 289 to 511, the largest number that fits the 9-bit field. Since big_values
                // counts pairs, 288 already fills the 576 lines of a granule.
                x.big = 289 + int(rng() % 223);
                x.gain = int(rng() % 256);
                x.sfc = int(rng() % 16);
                x.ws = f % 3 == 0;
                x.bt = 2;
                x.mixed = f % 2;
                for (int k = 0; k < 3; ++k) x.ts[k] = int(rng() % 32);
                // The third region would start at band 15 + 7 + 2 = 24, beyond the 22 long-block
                // bands. The counts are sent only in frames without window switching, here those
                // where f is not a multiple of 3.
                x.r0 = 15;
                x.r1 = 7;
                x.c1 = int(rng() % 2);
            }
        BitWriter main;
        // A two-channel frame has 417 - 36 = 381 bytes for main data, so 380 fit without making
        // the frame longer.
        for (int i = 0; i < 380; ++i) main.Put(rng() & 0xFF, 8);
        // The first frame must refer back 0 bytes, as the reservoir is still empty; later ones may
        // ask for more than it holds and be skipped.
        Append(bytes, L3Frame(true, int(rng() % 4), f ? int(rng() % 512) : 0, g, main));
    }
    Decoded d;
    Decode(bytes, d);
    EXPECT_EQ(d.results.size(), 8u);
    EXPECT_EQ(d.out.samples[0].size(), size_t(d.out.writes) * 1152);
}

// A window switch with block type 0 gives no output for its granule; the
// other granule decodes from the right place in the reservoir.
TEST(Layer3Frames, WindowSwitchWithBlockTypeZeroSkipsItsGranule) {
    mpeg::HuffCode quad = CodeFor(33, 0x1);
    Gran g[2][2];
    g[0][0].ws = 1;
    g[0][0].bt = 0;
    // Even an invalid granule states its length, and the decoder has to move on by these 13 bits
    // to find the second granule.
    g[0][0].part23 = 13;
    g[0][0].c1 = g[1][0].c1 = 1;
    g[1][0].part23 = 5;
    BitWriter main;
    main.Put(0x1FFF, 13);  // the invalid granule's bits
    main.Put(quad.code, 4);
    main.Put(0, 1);
    Decoded d;
    Decode(L3Frame(false, 0, 0, g, main), d);
    ASSERT_EQ(d.out.writes, 1);
    // Half of the usual 1152 samples: the skipped granule is left out, not replaced by silence.
    ASSERT_EQ(d.out.samples[0].size(), 576u);
    EXPECT_GT(Energy(d.out.samples[0], 0, 576), 0.0);
}

// MPEG-1 intensity stereo: position p sends tan(p pi/12) : 1 of the value
// left : right; 6 sends (almost) all of it left; 7 to 15 mean no intensity.
TEST(Layer3Frames, IntensityStereoPositions) {
    struct Case {
        int position;
        double leftShare;  // of the total energy
    } cases[] = {{0, 0.0}, {3, 0.5}, {6, 1.0}, {7, 1.0}, {12, 1.0}};
    mpeg::HuffCode one = CodeFor(1, 0x10);  // x = 1, y = 0
    for (const Case& c : cases) {
        Gran g[2][2];
        for (int gr = 0; gr < 2; ++gr) {
            // One pair of big values in the left channel is the whole signal. The right channel
            // has no coefficients, so its scale factors are read as intensity positions.
            g[gr][0].big = 1;
            g[gr][0].ts[0] = 1;
            g[gr][0].part23 = one.length + 1;
            g[gr][1].sfc = 15;  // slen1 4, slen2 3
            // 11 bands of 4 bits and 10 bands of 3 bits, 74 bits in all. The length has to match,
            // or the second granule is read from the wrong place.
            g[gr][1].part23 = 11 * 4 + 10 * 3;
        }
        BitWriter main;
        for (int gr = 0; gr < 2; ++gr) {
            main.Put(one.code, one.length);
            main.Put(0, 1);
            main.Put(uint32_t(c.position), 4);  // band 0
            // Position 7 switches intensity off for the other bands, leaving band 0, which holds
            // the coefficient, as the one under test.
            for (int b = 1; b < 11; ++b) main.Put(7, 4);
            for (int b = 11; b < 21; ++b) main.Put(7, 3);
        }
        Decoded d;
        Decode(L3Frame(true, 1, 0, g, main), d);
        ASSERT_EQ(d.out.writes, 1);
        double l = Energy(d.out.samples[0], 0, 1152), r = Energy(d.out.samples[1], 0, 1152);
        ASSERT_GT(l + r, 0.0);
        EXPECT_NEAR(l / (l + r), c.leftShare, 0.01) << c.position;
    }
}

// LSF intensity stereo: a band's illegal position is 2^slen - 1 of its
// scale factor partition (here slen 2: position 3), and positions weigh the
// channels by 2^(-1/4) steps.
TEST(Layer3Frames, LsfIntensityPositions) {
    // The shares are energies, so a 2^(-1/4) step in amplitude counts as 2^(-1/2) = 0.7071.
    // Position 1 weakens the left channel, 0.7071 / 1.7071 = 0.414; position 2 weakens the right,
    // 1 / 1.7071 = 0.586.
    struct Case {
        int position;
        double leftShare;
    } cases[] = {{3, 1.0}, {0, 0.5}, {1, 0.7071 / 1.7071}, {2, 1.0 / 1.7071}};
    mpeg::HuffCode one = CodeFor(1, 0x10);
    for (const Case& c : cases) {
        HeaderFields h{0, 3, 1, 8, 0, 0, 1, 1};  // 22.05 kHz, joint stereo, intensity on
        uint32_t header = MakeHeader(h);
        BitWriter w;
        w.Put(header, 32);
        w.Put(0, 8);  // main_data_begin
        w.Put(0, 2);  // private bits
        // Differs from the MPEG-1 layout in L3Frame: the scale factor field has 9 bits and there
        // is no preflag. With the 10 bits above, two channels take 10 + 2 * 63 = 136 bits, or 17
        // bytes, and a frame has a single granule.
        auto granule = [&](int part23, int big, int sfc) {
            w.Put(uint32_t(part23), 12);
            w.Put(uint32_t(big), 9);
            w.Put(180, 8);
            w.Put(uint32_t(sfc), 9);
            w.Put(0, 1);             // no window switching
            w.Put(1, 5);             // table_select: 1, 0, 0
            w.Put(0, 10);
            w.Put(0, 4);
            w.Put(0, 3);
            w.Put(0, 1);  // scalefac_scale
            w.Put(0, 1);  // count1table_select
        };
        granule(one.length + 1, 1, 0);
        // The field is 144. Its low bit 0 selects the 2^(-1/4) step, and the remaining 72 splits
        // into 72 / 36 = 2 with remainder 0, giving lengths 2, 0, 0. The first partition's 7 bands
        // thus take 14 bits.
        granule(7 * 2, 0, 2 * (2 * 36));  // intensity variant: slen 2, 0, 0 (table nr 7, 7, 7)
        w.Put(one.code, one.length);
        w.Put(0, 1);
        w.Put(uint32_t(c.position), 2);  // band 0
        for (int b = 1; b < 7; ++b) w.Put(3, 2);
        w.PadTo(size_t(mpeg::FrameBytes(header)));
        Decoded d;
        Decode(w.bytes, d);
        ASSERT_EQ(d.out.writes, 1);
        ASSERT_EQ(d.out.samples[0].size(), 576u);
        double l = Energy(d.out.samples[0], 0, 576), r = Energy(d.out.samples[1], 0, 576);
        ASSERT_GT(l + r, 0.0);
        EXPECT_NEAR(l / (l + r), c.leftShare, 0.01) << c.position;
    }
}
