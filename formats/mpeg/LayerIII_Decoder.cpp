/*
 * Decodes Layer III frames to PCM. DecodeFrame drives the work: it parses the side information,
 * appends the frame's main data to the bit reserve, then takes each valid granule through scale
 * factors, Huffman decoding, dequantization, stereo, reordering, alias reduction, the inverse
 * transform and the synthesis filters. The stages hand data on through the member arrays is_, ro_,
 * lr_, re_ and out_, in that order, so their sequence is fixed. The overlap in prevblck_, the
 * reserve and frameStart_ carry over from frame to frame, and Reset clears the three together.
 */
#include "LayerIII_Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "HotLoops.h"
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include "HuffmanTables.h"
#include "MpegTables.h"

namespace mpeg {
namespace {

// Constants shared by the decoders, computed once and read-only afterwards. The alignment of cosT
// matters because ImdctAvx2 uses aligned loads on its rows.
struct Tables {
    float pow43[8192];
    float pow43Signed[2 * 8191 + 1];  // sign(v) |v|^(4/3) at v + 8191
    float gain[64];          // 2^(-i/2)
    float globalGain[256];   // 2^((g - 210) / 4)
    float tan12[7];          // tan(i pi / 12), 1e11 for i = 6
    float lsfIs[2][32];      // 2^(-i/4), 2^(-i/2)
    float cs[8], ca[8];
    float win[4][36];        // IMDCT windows by block type
    // IMDCT rows of the 18 distinct outputs, x[0..8] and x[18..26], by input k
    alignas(32) float cosT[18][24];
    float cos12[12][6];
    float win12[12];
    Tables() {
        for (int i = 0; i < 8192; ++i) pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
        for (int v = -8191; v <= 8191; ++v) pow43Signed[v + 8191] = v < 0 ? -pow43[-v] : pow43[v];
        for (int i = 0; i < 64; ++i) gain[i] = float(std::pow(2.0, -i / 2.0));
        for (int g = 0; g < 256; ++g) globalGain[g] = float(std::pow(2.0, 0.25 * (g - 210)));
        for (int i = 0; i < 6; ++i) tan12[i] = float(std::tan(i * M_PI / 12));
        // The tangent of a right angle has no finite value. With 1e11, Stereo computes a right
        // channel of about m / 1e11 and a left one of about m, without an infinity or NaN.
        tan12[6] = 1.0e11f;
        for (int i = 0; i < 32; ++i) {
            lsfIs[0][i] = float(std::pow(2.0, -i / 4.0));
            lsfIs[1][i] = float(std::pow(2.0, -i / 2.0));
        }
        const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int i = 0; i < 8; ++i) {
            // Dividing by sq makes cs * cs + ca * ca equal 1, so the butterflies in Antialias are
            // rotations that preserve energy.
            double sq = std::sqrt(1.0 + c[i] * c[i]);
            cs[i] = float(1.0 / sq);
            ca[i] = float(c[i] / sq);
        }
        for (int i = 0; i < 36; ++i) win[0][i] = float(std::sin(M_PI / 36 * (i + 0.5)));
        // Row 1 leads from long to short blocks: a long rise, a flat top, a short fall, then
        // zeros. Row 3 is its mirror image for the way back.
        for (int i = 0; i < 18; ++i) win[1][i] = win[0][i];
        for (int i = 18; i < 24; ++i) win[1][i] = 1.0f;
        for (int i = 24; i < 30; ++i) win[1][i] = float(std::sin(M_PI / 12 * (i - 18 + 0.5)));
        for (int i = 30; i < 36; ++i) win[1][i] = 0.0f;
        for (int i = 0; i < 6; ++i) win[3][i] = 0.0f;
        for (int i = 6; i < 12; ++i) win[3][i] = float(std::sin(M_PI / 12 * (i - 6 + 0.5)));
        for (int i = 12; i < 18; ++i) win[3][i] = 1.0f;
        for (int i = 18; i < 36; ++i) win[3][i] = win[0][i];
        // Short blocks are windowed with win12 in Hybrid, so this row carries no shape.
        for (int i = 0; i < 36; ++i) win[2][i] = 0.0f;
        for (int k = 0; k < 18; ++k)
            for (int j = 0; j < 24; ++j) {
                // Columns 0 to 8 are outputs 0 to 8 and columns 9 to 17 are outputs 18 to 26. The
                // last six columns are zero padding that fills a row to three vectors of eight
                // floats.
                int i = j < 9 ? j : j < 18 ? j + 9 : 0;
                cosT[k][j] = j < 18 ? float(std::cos(M_PI / 72 * (2 * i + 1 + 18) * (2 * k + 1))) : 0.0f;
            }
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 6; ++k) cos12[i][k] = float(std::cos(M_PI / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
        for (int i = 0; i < 12; ++i) win12[i] = float(std::sin(M_PI / 12 * (i + 0.5)));
    }
};
// Initialization of a function-local static is thread-safe, so decoders may be created
// concurrently.
const Tables& T() {
    static const Tables t;
    return t;
}

// The 18 distinct IMDCT outputs of 18 lines.
MPEG_INLINE void Imdct(const float* in, const float (*cosT)[24], float* u) {
    for (int j = 0; j < 24; ++j) u[j] = 0.0f;
    for (int k = 0; k < 18; ++k) {
        float v = in[k];
        const float* c = cosT[k];
        for (int j = 0; j < 24; ++j) u[j] += v * c[j];
    }
}
#if defined(__x86_64__) && defined(__GNUC__)
// u must be 32-byte aligned for the aligned stores. The registers a, b and c gather columns 0 to
// 7, 8 to 15 and 16 to 23. Fused multiply-adds round once, so the last bits can differ from
// ImdctPlain.
MPEG_AVX2 void ImdctAvx2(const float* in, const float (*cosT)[24], float* u) {
    __m256 a = _mm256_setzero_ps(), b = a, c = a;
    for (int k = 0; k < 18; ++k) {
        __m256 v = _mm256_broadcast_ss(in + k);
        a = _mm256_fmadd_ps(v, _mm256_load_ps(cosT[k]), a);
        b = _mm256_fmadd_ps(v, _mm256_load_ps(cosT[k] + 8), b);
        c = _mm256_fmadd_ps(v, _mm256_load_ps(cosT[k] + 16), c);
    }
    _mm256_store_ps(u, a);
    _mm256_store_ps(u + 8, b);
    _mm256_store_ps(u + 16, c);
}
#else
// Keeps the name defined on other platforms, so Hybrid needs no conditional code.
void ImdctAvx2(const float* in, const float (*cosT)[24], float* u) { Imdct(in, cosT, u); }
#endif
void ImdctPlain(const float* in, const float (*cosT)[24], float* u) { Imdct(in, cosT, u); }

// Escaped values can pass the end of the table: 15 plus 13 linbits reaches 15 + 8191 = 8206, which
// is computed directly.
inline float Pow43(int v) { return v < 8192 ? T().pow43[v] : float(std::pow(double(v), 4.0 / 3.0)); }

}  // namespace

LayerIII_Decoder::LayerIII_Decoder(Ibitstream& stream, Header& header, SynthesisFilter* first,
                                   SynthesisFilter* second, Obuffer* output, int whichChannels)
    : stream_(stream), header_(header), filter1_(first), filter2_(second), buffer_(output),
      whichChannels_(whichChannels), br_(std::make_unique<Bit_Reserve>()),
      si_(std::make_unique<III_side_info_t>()) {
    // Builds the tables here, so the cost does not fall on the first decoded frame.
    T();
    channels_ = header.GetMode() == Header::SingleChannel ? 1 : 2;
    maxGr_ = header.Version() == 1 ? 2 : 1;
    // Band tables for the low sampling frequencies come first, so MPEG-1 index 0 selects row 3.
    sfreq_ = header.SampleFrequencyIndex() + (header.Version() == 1 ? 3 : 0);
    if (channels_ == 1) {
        // firstChannel_ and lastChannel_ bound the channels that are synthesized. A value of 3
        // also yields channel 0 alone, because Stereo puts the mix of both into lr_[0].
        firstChannel_ = lastChannel_ = 0;
    } else if (whichChannels == 1 || whichChannels == 3) {
        firstChannel_ = lastChannel_ = 0;
    } else if (whichChannels == 2) {
        firstChannel_ = lastChannel_ = 1;
    } else {
        firstChannel_ = 0;
        lastChannel_ = 1;
    }
    std::memset(prevblck_, 0, sizeof prevblck_);
    std::memset(ro_, 0, sizeof ro_);
    std::memset(lr_, 0, sizeof lr_);
}

LayerIII_Decoder::~LayerIII_Decoder() = default;

// frameStart_ and the position inside the reserve count from the same origin, so they must be
// reset together. Frames that refer back to data from before the reset then give no output until
// the reserve has refilled.
void LayerIII_Decoder::Reset() {
    frameStart_ = 0;
    std::memset(prevblck_, 0, sizeof prevblck_);
    br_ = std::make_unique<Bit_Reserve>();
}

// Reads the fields in bitstream order directly from the frame, not from the reserve; reordering
// two reads would shift everything behind them. MPEG-1 has wider fields and the scfsi flags, while
// LSF has a single granule.
void LayerIII_Decoder::GetSideInfo() {
    Ibitstream& s = stream_;
    III_side_info_t& si = *si_;
    bool mpeg1 = header_.Version() == 1;
    if (mpeg1) {
        si.main_data_begin = int(s.GetBits(9));
        si.private_bits = int(s.GetBits(channels_ == 1 ? 5 : 3));
        for (int ch = 0; ch < channels_; ++ch)
            for (int k = 0; k < 4; ++k) si.ch[ch].scfsi[k] = int(s.GetBits(1));
    } else {
        si.main_data_begin = int(s.GetBits(8));
        si.private_bits = int(s.GetBits(channels_ == 1 ? 1 : 2));
    }
    for (int gr = 0; gr < maxGr_; ++gr) {
        for (int ch = 0; ch < channels_; ++ch) {
            GranuleInfo& g = si.ch[ch].gr[gr];
            g.part2_3_length = int(s.GetBits(12));
            // big_values counts pairs, so 288 of them fill the 576 lines. The nine-bit field can
            // hold up to 511, which would run past is_.
            g.big_values = std::min(int(s.GetBits(9)), 288);
            g.global_gain = int(s.GetBits(8));
            g.scalefac_compress = int(s.GetBits(mpeg1 ? 4 : 9));
            g.window_switching_flag = int(s.GetBits(1));
            g.invalid = false;
            if (g.window_switching_flag) {
                g.block_type = int(s.GetBits(2));
                g.mixed_block_flag = int(s.GetBits(1));
                g.table_select[0] = int(s.GetBits(5));
                g.table_select[1] = int(s.GetBits(5));
                g.table_select[2] = 0;
                for (int w = 0; w < 3; ++w) g.subblock_gain[w] = int(s.GetBits(3));
                // Window switching combined with the long block type is not a legal combination.
                // The flag makes DecodeFrame drop the granule.
                g.invalid = g.block_type == kBlockLong;
                // Region sizes are not transmitted for switched blocks. The two counts add up to
                // 20, so HuffmanDecode's second boundary is band index 22, the end of the
                // spectrum, and the third region is empty.
                g.region0_count = (g.block_type == kBlockShort && !g.mixed_block_flag) ? 8 : 7;
                g.region1_count = 20 - g.region0_count;
            } else {
                for (int k = 0; k < 3; ++k) g.table_select[k] = int(s.GetBits(5));
                g.region0_count = int(s.GetBits(4));
                g.region1_count = int(s.GetBits(3));
                g.block_type = kBlockLong;
                g.mixed_block_flag = 0;
                g.subblock_gain[0] = g.subblock_gain[1] = g.subblock_gain[2] = 0;
            }
            // LSF streams carry no preflag bit; GetLsfScaleFactors may set it later from
            // scalefac_compress.
            g.preflag = mpeg1 ? int(s.GetBits(1)) : 0;
            g.scalefac_scale = int(s.GetBits(1));
            g.count1table_select = int(s.GetBits(1));
        }
    }
}

// Reads MPEG-1 scale factors from the reserve. The low four bits of scalefac_compress select two
// field widths, one for the lower bands and one for the upper.
void LayerIII_Decoder::GetScaleFactors(int ch, int gr) {
    const GranuleInfo& g = si_->ch[ch].gr[gr];
    III_scalefac_t& sf = scalefac_[ch];
    Bit_Reserve& br = *br_;
    int slen1 = kSlen[0][g.scalefac_compress & 15];
    int slen2 = kSlen[1][g.scalefac_compress & 15];
    if (g.window_switching_flag && g.block_type == kBlockShort) {
        int sfb = 0;
        // A mixed block has eight long bands at the bottom and continues with short band 3.
        if (g.mixed_block_flag) {
            for (; sfb < 8; ++sfb) sf.l[sfb] = int(br.GetBits(slen1));
            sfb = 3;
        }
        for (; sfb < 6; ++sfb)
            for (int w = 0; w < 3; ++w) sf.s[w][sfb] = int(br.GetBits(slen1));
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w) sf.s[w][sfb] = int(br.GetBits(slen2));
        // The top short band has no transmitted factor, and Dequantize still reads it, so it must
        // be zero.
        sf.s[0][12] = sf.s[1][12] = sf.s[2][12] = 0;
    } else {
        static constexpr int kGroups[5] = {0, 6, 11, 16, 21};
        for (int k = 0; k < 4; ++k) {
            // A set scfsi flag means that the second granule shares this group with the first. The
            // values are still in scalefac_, which is why the array is not cleared between
            // granules.
            if (gr != 0 && si_->ch[ch].scfsi[k]) continue;
            int len = k < 2 ? slen1 : slen2;
            for (int sfb = kGroups[k]; sfb < kGroups[k + 1]; ++sfb) sf.l[sfb] = int(br.GetBits(len));
        }
        sf.l[21] = sf.l[22] = 0;
    }
}

// Derives four field widths and a partition table from scalefac_compress, then spreads the values
// over the bands. It also records the largest value each width can hold, which IntensityPositions
// needs to recognize illegal positions.
void LayerIII_Decoder::GetLsfScaleFactors(int ch, int gr) {
    GranuleInfo& g = si_->ch[ch].gr[gr];
    III_scalefac_t& sf = scalefac_[ch];
    int sfc = g.scalefac_compress;
    int slen[4] = {};
    int table;
    bool intensityChannel = ch == 1 && header_.GetMode() == Header::JointStereo && (header_.ModeExtension() & Header::kIntensityStereo);
    if (!intensityChannel) {
        // For example, 200 gives 200 >> 4 = 12, so the widths are 12 / 5 = 2, 12 % 5 = 2, 8 >> 2 =
        // 2 and 0.
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            table = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            // This range implies the preemphasis that MPEG-1 signals with a bit of its own, so it
            // has to be set before Dequantize runs.
            g.preflag = 1;
            table = 2;
        }
    } else {
        // The lowest bit is not part of the widths; Stereo reads it as the intensity scale. A
        // value of 101 gives 50 here, hence widths 1, 2 and 2.
        int isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36;
            slen[1] = (isc % 36) / 6;
            slen[2] = (isc % 36) % 6;
            table = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc & 63) >> 4;
            slen[1] = (isc & 15) >> 2;
            slen[2] = isc & 3;
            table = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3;
            slen[1] = isc % 3;
            table = 5;
        }
    }
    int kind = 0;
    if (g.window_switching_flag && g.block_type == kBlockShort) kind = g.mixed_block_flag ? 2 : 1;
    // LSF has no sharing between granules, and bands that the partitions do not reach have to read
    // as zero.
    sf = III_scalefac_t{};
    Bit_Reserve& br = *br_;
    int unit = 0;
    for (int p = 0; p < 4; ++p) {
        int len = slen[p];
        // The highest value of a field marks an illegal intensity position: 7 for three bits. A
        // zero-width field gives 0, which makes position 0 illegal there.
        int maxPos = (1 << len) - 1;
        for (int k = 0; k < kNrOfSfb[table][kind][p]; ++k, ++unit) {
            int v = int(br.GetBits(len));
            if (kind == 0) {
                if (unit < 22) {
                    sf.l[unit] = v;
                    isMaxL_[unit] = maxPos;
                }
            } else if (kind == 2 && unit < 6) {
                sf.l[unit] = v;
                isMaxL_[unit] = maxPos;
            } else {
                // Short factors arrive window by window within a band. In a mixed block, unit 13
                // gives u = 7, which is window 1 of band 3 + 2 = 5.
                int u = kind == 2 ? unit - 6 : unit;
                int band = (kind == 2 ? 3 : 0) + u / 3;
                if (band < 13) {
                    sf.s[u % 3][band] = v;
                    isMaxS_[band] = maxPos;
                }
            }
        }
    }
    isMaxL_[21] = isMaxL_[20];
    isMaxS_[12] = isMaxS_[11];
}

// Fills is_ with the 576 quantized values of one channel: up to three regions of pairs, each with
// its own table, then quadruples of small values until the bits run out. It leaves the reserve
// exactly at the end of this channel's data, where the next channel starts.
void LayerIII_Decoder::HuffmanDecode(int ch, int gr, int part2Start) {
    const GranuleInfo& g = si_->ch[ch].gr[gr];
    const SfBands& bands = kSfBands[sfreq_];
    Bit_Reserve& br = *br_;
    // part2_3_length includes the scale factors, so the end is measured from where those began and
    // not from the current position.
    int end = part2Start + g.part2_3_length;
    int region1, region2;
    if (g.window_switching_flag && g.block_type == kBlockShort) {
        region1 = 36;
        region2 = 576;
    } else {
        // Corrupt or extreme counts can exceed the band table: 15 + 7 + 2 = 24, so the index is
        // held at 22.
        region1 = bands.l[std::min(g.region0_count + 1, 22)];
        region2 = bands.l[std::min(g.region0_count + g.region1_count + 2, 22)];
    }
    int bigEnd = g.big_values * 2;
    int x = 0, y = 0;
    int i = 0;
    for (int region = 0; region < 3 && i < bigEnd; ++region) {
        int stop = std::min(bigEnd, region == 0 ? region1 : region == 1 ? region2 : 576);
        const HuffTable& t = kHuffTables[g.table_select[region] & 31];
        const HuffLookup& lut = HuffLookupFor(g.table_select[region] & 31);
        // Such a table has no codes: its lines are zero and take no bits.
        if (lut.Empty()) {
            for (; i < stop; ++i) is_[i] = 0;
            continue;
        }
        int linbits = t.linbits;
        // The bits from pos are kept left-aligned in a 64-bit register and refilled 32 at a time.
        int32_t pos = br.hsstell();
        // acc, bits and pos are a local copy of the reader's state and must change together; br
        // learns of the new position after the region.
        uint64_t acc = uint64_t(br.PeekAt(pos)) << 32;
        int bits = 32;
        // At least 33 bits are valid afterwards. That covers a code of at most 19 bits with two
        // signs, or up to 13 linbits with one sign.
        auto refill = [&] {
            if (bits <= 32) {
                acc |= uint64_t(br.PeekAt(pos + bits)) << (32 - bits);
                bits += 32;
            }
        };
        auto skip = [&](int n) {
            acc <<= n;
            bits -= n;
            pos += n;
        };
        for (; i < stop; i += 2) {
            refill();
            uint32_t peek = uint32_t(acc >> 32);
            uint32_t e = lut.Entry(peek);
            int len = int((e >> 8) & 0xFF);
            // No bits are consumed either, so the remaining pairs of this region meet the same
            // bits and repeat too. The loop still ends, because i advances.
            if (!len) {
                // no code: the pair repeats
            } else if (!linbits || ((e & 0xF0) != 0xF0 && (e & 0x0F) != 0x0F)) {
                // code (at most 19 bits) and both sign bits lie in one peek;
                // the bits used come with the entry, the signs off that path
                skip(int((e >> 16) & 0xFF));
                int vx = int((e >> 4) & 15), vy = int(e & 15);
                int sx = int((peek << len) >> 31);
                // A zero value has no sign bit, so the sign of y directly follows the code when x
                // is zero.
                int sy = int((peek << (len + (vx != 0))) >> 31);
                // Negates without a branch: for sx = 1, 5 becomes (5 ^ -1) + 1 = -5. A zero stays
                // zero whichever bit was taken as its sign.
                x = (vx ^ -sx) + sx;
                y = (vy ^ -sy) + sy;
            } else {
                x = int((e >> 4) & 15);
                y = int(e & 15);
                skip(len);
                refill();
                // The order is fixed: linbits of x, sign of x, linbits of y, sign of y. A field
                // value of 9 turns 15 into 24. linbits is nonzero on this path, so the shift stays
                // below 64.
                if (x == 15) {
                    x += int(acc >> (64 - linbits));
                    skip(linbits);
                }
                if (x) {
                    if (acc >> 63) x = -x;
                    skip(1);
                }
                refill();
                if (y == 15) {
                    y += int(acc >> (64 - linbits));
                    skip(linbits);
                }
                if (y) {
                    if (acc >> 63) y = -y;
                    skip(1);
                }
            }
            is_[i] = x;
            is_[i + 1] = y;
        }
        br.SetBitPosition(pos);
    }
    // count1 region: quadruples v, w, x, y
    const HuffLookup& lut = HuffLookupFor(32 + g.count1table_select);
    int quads = 0, lastQuad = i;
    {
        int32_t pos = br.hsstell();
        uint64_t acc = uint64_t(br.PeekAt(pos)) << 32;
        int bits = 32;
        // The length of this region is not transmitted; it ends where the bits or the lines do.
        // The check precedes the read, so the last quadruple may overrun the end.
        while (pos < end && i < 576) {
            if (bits <= 32) {
                acc |= uint64_t(br.PeekAt(pos + bits)) << (32 - bits);
                bits += 32;
            }
            uint32_t peek = uint32_t(acc >> 32);
            uint32_t e = lut.Entry(peek);
            int len = int((e >> 8) & 0xFF);
            int used = len ? int((e >> 16) & 0xFF) : 1;  // an invalid code skips one bit
            acc <<= used;
            bits -= used;
            pos += used;
            int q[4];
            int at = len;
            for (int k = 0; k < 4; ++k) {
                // The low four bits of the entry are the magnitudes, first value on top, and a
                // sign bit follows the code for each 1. For 0101 the second and fourth values
                // become 1 or -1 and two sign bits are used. An invalid code gives an entry of 0
                // and so four zeros.
                int v = int(e >> (3 - k)) & 1;
                int neg = int((peek << at) >> 31) & v;
                q[k] = v - 2 * neg;
                at += v;
            }
            lastQuad = i;
            for (int k = 0; k < 4 && i + k < 576; ++k) is_[i + k] = q[k];
            i = std::min(i + 4, 576);
            ++quads;
        }
        br.SetBitPosition(pos);
    }
    if (br.hsstell() > end) {
        // The last quadruple ran past the granule's data: it is not part of it.
        br.RewindBits(br.hsstell() - end);
        if (quads) {
            for (int k = lastQuad; k < i; ++k) is_[k] = 0;
            i = lastQuad;
        }
    } else if (br.hsstell() < end) {
        // Unused bits can follow the last code; without this skip the next channel would start
        // reading inside them.
        br.SkipBits(end - br.hsstell());
    }
    // From here on nonzero_ is an upper bound: lines at or above it are zero, though lines below
    // it may be zero too.
    nonzero_[ch] = std::min(i, 576);
    for (int k = nonzero_[ch]; k < 576; ++k) is_[k] = 0;
}

// Scales each value to sign(v) * |v|^(4/3) times the global and band gains. With a global gain of
// 210, a value of 8 and a gain index of 2, this gives 16 * 1 * 0.5 = 8.
void LayerIII_Decoder::Dequantize(int ch, int gr) {
    const GranuleInfo& g = si_->ch[ch].gr[gr];
    const III_scalefac_t& sf = scalefac_[ch];
    const SfBands& bands = kSfBands[sfreq_];
    const Tables& t = T();
    float* xr = ro_[ch];
    int nz = nonzero_[ch];
    float base = t.globalGain[g.global_gain & 255];
    int shift = g.scalefac_scale;
    const float* p43 = t.pow43Signed + 8191;
    auto quant = [&](int line, float factor) {
        int v = is_[line];
        if (v >= -8191 && v <= 8191) xr[line] = p43[v] * factor;
        else xr[line] = (v > 0 ? Pow43(v) : -Pow43(-v)) * factor;
    };
    bool shortBlocks = g.window_switching_flag && g.block_type == kBlockShort;
    int longEnd = shortBlocks ? (g.mixed_block_flag ? 36 : 0) : 576;
    // long part
    for (int sfb = 0; sfb < 22 && bands.l[sfb] < std::min(longEnd, nz); ++sfb) {
        // A unit of scale factor lowers the band by a factor of sqrt(2), or by 2 when
        // scalefac_scale is set, because the shift doubles the index.
        int idx = (sf.l[sfb] + g.preflag * kPretab[sfb]) << shift;
        float f = base * t.gain[std::min(idx, 63)];
        int stop = std::min({int(bands.l[sfb + 1]), longEnd, nz});
        for (int line = bands.l[sfb]; line < stop; ++line) quant(line, f);
    }
    if (shortBlocks) {
        for (int sfb = g.mixed_block_flag ? 3 : 0; sfb < 13; ++sfb) {
            int start = bands.s[sfb] * 3;
            int width = bands.s[sfb + 1] - bands.s[sfb];
            if (start >= nz) break;
            for (int w = 0; w < 3; ++w) {
                // Each step of subblock_gain adds 4 to the index, which divides the window's level
                // by four.
                int idx = (sf.s[w][sfb] << shift) + 4 * g.subblock_gain[w];
                float f = base * t.gain[std::min(idx, 63)];
                // The three windows of a band still lie one after another here; Reorder
                // interleaves them later.
                int first = start + w * width;
                int stop = std::min(first + width, nz);
                for (int line = first; line < stop; ++line) quant(line, f);
            }
        }
    }
    // The stereo step and the search for the last nonzero line read the whole array, so stale
    // values from an earlier granule must not remain.
    for (int line = nz; line < 576; ++line) xr[line] = 0.0f;
}

// Intensity position of every line (-1: none) of a granule with intensity stereo.
void LayerIII_Decoder::IntensityPositions(int gr, int8_t* pos) {
    // Intensity applies above the last nonzero content of the right channel, whose scale factors
    // there serve as positions. That makes this depend on Dequantize having filled ro_[1].
    const GranuleInfo& g = si_->ch[1].gr[gr];
    const III_scalefac_t& sf = scalefac_[1];
    const SfBands& bands = kSfBands[sfreq_];
    const float* right = ro_[1];
    bool lsf = header_.Version() == 0;
    std::memset(pos, -1, 576);
    // MPEG-1 accepts 0 to 6, which also keeps Stereo's index within the seven entries of tan12.
    auto legal = [&](int p, int maxPos) { return lsf ? p != maxPos : p < 7; };
    auto lastNonzero = [&](int from, int to) {
        for (int i = to - 1; i >= from; --i)
            if (right[i] != 0.0f) return i;
        return -1;
    };
    auto longBands = [&](int lineLimit, int lastBand) {
        int last = lastNonzero(0, lineLimit);
        int sfb = 0;
        if (last >= 0)
            while (sfb < 22 && bands.l[sfb + 1] <= last) ++sfb, (void)0;
        // Positions start in the band after the one holding the last nonzero line, or at band 0
        // when the right channel is silent.
        int start = last >= 0 ? sfb + 1 : 0;
        for (int b = start; b <= lastBand; ++b) {
            // Band 21 has no scale factor of its own and takes over the position of band 20.
            int src = b == 21 ? 20 : b;
            int p = sf.l[src];
            if (!legal(p, isMaxL_[src])) continue;
            int stop = std::min(int(bands.l[b + 1]), lineLimit);
            for (int i = bands.l[b]; i < stop; ++i) pos[i] = int8_t(p);
        }
    };
    if (g.window_switching_flag && g.block_type == kBlockShort) {
        int firstBand = g.mixed_block_flag ? 3 : 0;
        bool anyShort = false;
        // Each window has its own limit, so one can be in intensity stereo at a band where another
        // still carries right-channel content.
        for (int w = 0; w < 3; ++w) {
            int lastBand = firstBand - 1;
            for (int b = 12; b >= firstBand; --b) {
                int width = bands.s[b + 1] - bands.s[b];
                int first = bands.s[b] * 3 + w * width;
                if (lastNonzero(first, first + width) >= 0) {
                    lastBand = b;
                    break;
                }
            }
            if (lastBand >= firstBand) anyShort = true;
            for (int b = lastBand + 1; b <= 12; ++b) {
                int src = b == 12 ? 11 : b;
                int p = sf.s[w][src];
                if (!legal(p, isMaxS_[src])) continue;
                int width = bands.s[b + 1] - bands.s[b];
                int first = bands.s[b] * 3 + w * width;
                for (int i = first; i < first + width; ++i) pos[i] = int8_t(p);
            }
        }
        if (g.mixed_block_flag && !anyShort) {
            int lastLong = 0;
            while (lastLong < 21 && bands.l[lastLong + 1] <= 36) ++lastLong;
            longBands(36, lastLong - 1);
        }
    } else {
        longBands(576, 21);
    }
}

// Turns the two transmitted channels into left and right, choosing the method line by line. Both
// channels of the granule must be dequantized first.
void LayerIII_Decoder::Stereo(int gr) {
    if (channels_ == 1) {
        std::memcpy(lr_[0], ro_[0], sizeof ro_[0]);
        return;
    }
    bool joint = header_.GetMode() == Header::JointStereo;
    bool ms = joint && (header_.ModeExtension() & Header::kMidSideStereo);
    bool intensity = joint && (header_.ModeExtension() & Header::kIntensityStereo);
    int used = std::max(nonzero_[0], nonzero_[1]);
    if (!ms && !intensity) {
        std::memcpy(lr_[0], ro_[0], sizeof ro_[0]);
        std::memcpy(lr_[1], ro_[1], sizeof ro_[1]);
    } else {
        int8_t pos[576];
        if (intensity) {
            IntensityPositions(gr, pos);
            used = 576;
        } else {
            std::memset(pos, -1, sizeof pos);
        }
        const Tables& t = T();
        bool lsf = header_.Version() == 0;
        int ioType = si_->ch[1].gr[gr].scalefac_compress & 1;
        constexpr float kInvSqrt2 = 0.70710677f;
        for (int i = 0; i < 576; ++i) {
            float m = ro_[0][i], s = ro_[1][i];
            int p = pos[i];
            // Lines without a position use mid/side or pass through; intensity lines skip the
            // mid/side step even when both modes are on.
            if (p < 0) {
                if (ms) {
                    lr_[0][i] = (m + s) * kInvSqrt2;
                    lr_[1][i] = (m - s) * kInvSqrt2;
                } else {
                    lr_[0][i] = m;
                    lr_[1][i] = s;
                }
            } else if (!lsf) {
                // The two outputs add up to m. For position 3 the tangent is 1, so each side gets
                // half; position 0 puts the whole signal on the right.
                float r = t.tan12[p];
                float right = m / (r + 1.0f);
                lr_[1][i] = right;
                lr_[0][i] = right * r;
            } else {
                float k0 = 1.0f, k1 = 1.0f;
                // An odd position attenuates the left side, an even one the right, and 0 neither.
                // Position 3 with ioType 0 scales the left by 2^(-2/4), about 0.707.
                if (p & 1) k0 = t.lsfIs[ioType][((p + 1) >> 1) & 31];
                else if (p) k1 = t.lsfIs[ioType][(p >> 1) & 31];
                lr_[0][i] = m * k0;
                lr_[1][i] = m * k1;
            }
        }
    }
    // Sums and differences spread the content of one channel into the other, so Antialias needs
    // the common bound for both.
    nonzero_[0] = nonzero_[1] = used;
    if (whichChannels_ == 3) {
        for (int i = 0; i < 576; ++i) lr_[0][i] = (lr_[0][i] + lr_[1][i]) * 0.5f;
    }
}

void LayerIII_Decoder::Reorder(int ch, int gr) {
    const GranuleInfo& g = si_->ch[ch].gr[gr];
    const float* xr = lr_[ch];
    if (!(g.window_switching_flag && g.block_type == kBlockShort)) {
        std::memcpy(re_, xr, sizeof re_);
        return;
    }
    const SfBands& bands = kSfBands[sfreq_];
    int firstBand = 0;
    if (g.mixed_block_flag) {
        std::memcpy(re_, xr, 36 * sizeof(float));
        firstBand = 3;
    }
    for (int b = firstBand; b < 13; ++b) {
        int start = bands.s[b] * 3;
        int width = bands.s[b + 1] - bands.s[b];
        // With start 12 and width 4, line k = 2 of window 1 moves from 18 to 12 + 6 + 1 = 19.
        for (int w = 0; w < 3; ++w)
            for (int k = 0; k < width; ++k) re_[start + 3 * k + w] = xr[start + w * width + k];
    }
}

void LayerIII_Decoder::Antialias(int ch, int gr) {
    const GranuleInfo& g = si_->ch[ch].gr[gr];
    int limit;
    if (g.window_switching_flag && g.block_type == kBlockShort) {
        // Pure short blocks get no butterflies; a mixed block gets them at the one border between
        // its two long subbands.
        if (!g.mixed_block_flag) return;
        limit = 1;
    } else {
        // With 100 lines in use this is 117 / 18 = 6: the border above the last occupied subband
        // counts too, because content leaks across it.
        limit = std::min(31, (nonzero_[ch] + 17) / 18);
    }
    const Tables& t = T();
    for (int sb = 1; sb <= limit; ++sb) {
        float* lo = re_ + 18 * sb - 1;
        float* hi = re_ + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            float a = lo[-i], b = hi[i];
            lo[-i] = a * t.cs[i] - b * t.ca[i];
            hi[i] = b * t.cs[i] + a * t.ca[i];
        }
    }
}

// Transforms the 18 lines of each subband into 36 windowed samples. Successive granules overlap by
// half, so prevblck_ must see the granules of a channel in order.
void LayerIII_Decoder::Hybrid(int ch, int gr) {
    const GranuleInfo& g = si_->ch[ch].gr[gr];
    const Tables& t = T();
    int blockType = g.window_switching_flag ? g.block_type : kBlockLong;
    for (int sb = 0; sb < 32; ++sb) {
        const float* in = re_ + 18 * sb;
        float* out = out_[ch] + 18 * sb;
        float* prev = prevblck_[ch] + 18 * sb;
        bool zero = true;
        for (int k = 0; k < 18; ++k)
            if (in[k] != 0.0f) {
                zero = false;
                break;
            }
        // Silent input still has to output the stored overlap, and the overlap it leaves behind is
        // zero.
        if (zero) {
            for (int k = 0; k < 18; ++k) {
                out[k] = prev[k];
                prev[k] = 0.0f;
            }
            continue;
        }
        // The lowest two subbands of a mixed block use the long window whatever the block type
        // says.
        int bt = (g.mixed_block_flag && sb < 2) ? kBlockLong : blockType;
        float z[36];
        if (bt != kBlockShort) {
            // x[17 - i] = -x[i] and x[53 - i] = x[i]: 18 distinct values
            alignas(32) float u[24];
            if (HasAvx2Fma()) ImdctAvx2(in, t.cosT, u);
            else ImdctPlain(in, t.cosT, u);
            const float* w = t.win[bt];
            for (int i = 0; i < 9; ++i) {
                z[i] = u[i] * w[i];
                z[17 - i] = -u[i] * w[17 - i];
                z[18 + i] = u[9 + i] * w[18 + i];
                z[35 - i] = u[9 + i] * w[35 - i];
            }
        } else {
            std::memset(z, 0, sizeof z);
            for (int w = 0; w < 3; ++w) {
                for (int i = 0; i < 12; ++i) {
                    float sum = 0.0f;
                    for (int k = 0; k < 6; ++k) sum += in[3 * k + w] * t.cos12[i][k];
                    // The three short transforms start at 6, 12 and 18 and overlap by six samples;
                    // samples 0 to 5 and 30 to 35 stay zero.
                    z[6 + 6 * w + i] += sum * t.win12[i];
                }
            }
        }
        // The first half joins the previous granule's second half, and the new second half waits
        // for the next call.
        for (int k = 0; k < 18; ++k) {
            out[k] = z[k] + prev[k];
            prev[k] = z[18 + k];
        }
    }
}

namespace {
// The granule's 18 filter inputs, odd subbands' odd samples inverted.
void ToPasses(const float* out, float (*rows)[32]) {
    // Transposes as well: out holds 18 time samples per subband, while a filter pass takes one
    // sample from each of the 32 subbands.
    for (int sb = 0; sb < 32; ++sb) {
        const float* o = out + 18 * sb;
        float sign = (sb & 1) ? -1.0f : 1.0f;
        for (int k = 0; k < 18; k += 2) {
            rows[k][sb] = o[k];
            rows[k + 1][sb] = o[k + 1] * sign;
        }
    }
}
}  // namespace

// Runs 18 filter passes per channel and writes straight into the output buffer when Reserve hands
// out space; otherwise the filters go through the buffer object itself.
void LayerIII_Decoder::Synthesize() {
    alignas(32) float rows[2][18][32];
    bool both = lastChannel_ != firstChannel_ && filter2_;
    if (both) {
        ToPasses(out_[0], rows[0]);
        ToPasses(out_[1], rows[1]);
        for (int k = 0; k < 18; ++k) {
            if (int16_t* pcm = buffer_->Reserve(2, 32)) {
                SynthesisFilter::SynthesizeStereo(*filter1_, rows[0][k], *filter2_, rows[1][k], pcm);
            } else {
                filter1_->Synthesize(rows[0][k], *buffer_);
                filter2_->Synthesize(rows[1][k], *buffer_);
            }
        }
        return;
    }
    for (int ch = firstChannel_; ch <= lastChannel_; ++ch) {
        // When the right channel alone is wanted, it is channel 1 but still uses the first filter.
        SynthesisFilter* f = (ch == 0 || whichChannels_ == 2) ? filter1_ : filter2_;
        if (!f) continue;
        ToPasses(out_[ch], rows[0]);
        for (int k = 0; k < 18; ++k) {
            // Direct writing is limited to single-channel output, since this loop finishes one
            // channel before it starts another.
            if (int16_t* pcm = lastChannel_ == firstChannel_ ? buffer_->Reserve(1, 32) : nullptr)
                f->Synthesize(rows[0][k], pcm);
            else
                f->Synthesize(rows[0][k], *buffer_);
        }
    }
}

// Decodes the frame loaded in the stream. written_ tells whether PCM was produced; a frame skipped
// for lack of data or for invalid granules still returns true, so false comes from WriteOut alone.
bool LayerIII_Decoder::DecodeFrame() {
    written_ = false;
    GetSideInfo();
    Bit_Reserve& br = *br_;
    int mainLength = header_.MainDataLength();
    for (int left = mainLength; left > 0;) {
        uint8_t bytes[Ibitstream::kBufferBytes];
        int n = std::min(left, Ibitstream::kBufferBytes);
        stream_.GetBytes(bytes, n);
        br.PutBytes(bytes, n);
        left -= n;
    }

    // The previous frame may have stopped in the middle of a byte, while main data starts on a
    // byte boundary.
    int mainDataEnd = br.hsstell() >> 3;
    int flush = br.hsstell() & 7;
    if (flush) {
        br.SkipBits(8 - flush);
        ++mainDataEnd;
    }
    // Counts the bytes between the read position and this frame's main data. With 1000 bytes
    // stored earlier, 700 consumed and a back reference of 200, the data starts at 800 and 100
    // bytes are skipped.
    int discard = frameStart_ - mainDataEnd - si_->main_data_begin;
    // Has to happen before the early return, because the bytes are in the reserve even when this
    // frame cannot be decoded.
    frameStart_ += mainLength;
    if (discard < 0) {
        // The reservoir does not hold this frame's data yet. Reads far ahead of
        // what arrived (damaged lengths) start again at the newest data.
        if (mainDataEnd - frameStart_ > Bit_Reserve::kSize) br.SetBitPosition(frameStart_ * 8);
        return true;
    }
    if (mainDataEnd > Bit_Reserve::kSize) {
        // Both counters move back by the same amount, which keeps their distance and stops them
        // from growing without limit.
        frameStart_ -= Bit_Reserve::kSize;
        br.RewindBytes(Bit_Reserve::kSize);
    }
    br.SkipBits(discard * 8);

    bool any = false;
    for (int gr = 0; gr < maxGr_; ++gr) {
        bool invalid = false;
        // Both channels are decoded even if one is wanted: their data lie back to back, and Stereo
        // needs the two spectra.
        for (int ch = 0; ch < channels_; ++ch) {
            const GranuleInfo& g = si_->ch[ch].gr[gr];
            part2Start_ = br.hsstell();
            if (g.invalid) {
                invalid = true;
                // The length alone leads to the next channel's data, so an invalid one can be
                // passed over without decoding.
                br.SetBitPosition(part2Start_ + g.part2_3_length);
                continue;
            }
            if (header_.Version() == 1) GetScaleFactors(ch, gr);
            else GetLsfScaleFactors(ch, gr);
            HuffmanDecode(ch, gr, part2Start_);
            Dequantize(ch, gr);
        }
        // One invalid channel drops the granule for both, leaving the overlap and the filters
        // untouched.
        if (invalid) continue;
        Stereo(gr);
        for (int ch = firstChannel_; ch <= lastChannel_; ++ch) {
            Reorder(ch, gr);
            Antialias(ch, gr);
            Hybrid(ch, gr);
        }
        Synthesize();
        any = true;
    }
    if (!any) return true;
    written_ = true;
    return buffer_->WriteOut(1);
}

}  // namespace mpeg
