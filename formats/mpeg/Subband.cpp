#include "Subband.h"

#include <cmath>

#include "HotLoops.h"

namespace mpeg {
namespace {

// Three steps halve the value: index 0 gives 2, index 3 gives 1 and index 6 gives 0.5.
struct ScaleFactorTable {
    float v[64];
    ScaleFactorTable() {
        for (int i = 0; i < 63; ++i) v[i] = float(2.0 * std::pow(2.0, -i / 3.0));
        v[63] = 0.0f;
    }
};
const ScaleFactorTable kScaleTable;

// Layer I factor and offset by allocation (sample length allocation + 1).
struct Layer1Table {
    // A code s becomes s * factor + offset. Allocation 1 has 2-bit codes and 3 steps, so factor is
    // 2/3, offset is -2/3, and codes 0, 1, 2 give -2/3, 0 and 2/3.
    float factor[16], offset[16];
    Layer1Table() {
        for (int a = 0; a < 16; ++a) {
            // Allocation 0 means no samples. Allocation 15 gets zeros as well, so its codes, still
            // read at 16 bits each, come out as silence.
            if (a == 0 || a == 15) {
                factor[a] = offset[a] = 0.0f;
                continue;
            }
            double steps = std::ldexp(1.0, a + 1) - 1.0;
            factor[a] = float(2.0 / steps);
            offset[a] = float(-(steps - 1.0) / steps);
        }
    }
};
const Layer1Table kLayer1;

// Layer II quantisation classes by step count.
constexpr int kStepCounts[] = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr int kClassCount = sizeof kStepCounts / sizeof kStepCounts[0];

struct Layer2Classes {
    float groups3[32][3], groups5[128][3], groups9[1024][3];
    QuantClass cls[kClassCount];

    // Splits a code into three digits of base steps, lowest first, and stores each digit's
    // dequantised value. For 3 steps the digits 0, 1, 2 give -2/3, 0 and 2/3, so code 5 (digits 2,
    // 1, 0) becomes 2/3, 0, -2/3.
    static void FillGroups(float (*g)[3], int steps, int codes, int nb) {
        double c = std::ldexp(1.0, nb) / steps;
        for (int code = 0; code < codes; ++code) {
            int v = code;
            for (int k = 0; k < 3; ++k) {
                int s = v % steps;
                v /= steps;
                double frac = s * std::ldexp(1.0, 1 - nb) - 1.0;
                // Three digits make only 27 of the 32 codes that 5 bits can hold; the rest give
                // zeros, so any bit pattern is a valid index.
                g[code][k] = code < steps * steps * steps ? float(c * (frac + 0.5)) : 0.0f;
            }
        }
    }
    Layer2Classes() {
        FillGroups(groups3, 3, 32, 2);
        FillGroups(groups5, 5, 128, 3);
        FillGroups(groups9, 9, 1024, 4);
        for (int i = 0; i < kClassCount; ++i) {
            int steps = kStepCounts[i];
            QuantClass& q = cls[i];
            if (steps == 3 || steps == 5 || steps == 9) {
                q.groups = steps == 3 ? groups3 : steps == 5 ? groups5 : groups9;
                q.codelength = steps == 3 ? 5 : steps == 5 ? 7 : 10;
                int nb = steps == 3 ? 2 : steps == 5 ? 3 : 4;
                q.factor = 0.0f;
                q.c = float(std::ldexp(1.0, nb) / steps);
                q.d = 0.5f;
            } else {
                // nb is the smallest width with 2^nb - 1 >= steps. A code s stands for c * (factor
                // * s - 1 + d): for 7 steps nb is 3, and codes 0, 3 and 6 give -6/7, 0 and 6/7.
                int nb = 0;
                while ((1 << nb) - 1 < steps) ++nb;
                q.groups = nullptr;
                q.codelength = nb;
                q.factor = float(std::ldexp(1.0, 1 - nb));
                q.c = float(std::ldexp(1.0, nb) / steps);
                q.d = float(std::ldexp(1.0, 1 - nb));
            }
        }
    }
    // Each non-zero count in the allocation tables below must be in kStepCounts. A null class for
    // a coded subband would leave its sample bits unread and shift everything after them.
    const QuantClass* ForSteps(int steps) const {
        for (int i = 0; i < kClassCount; ++i)
            if (kStepCounts[i] == steps) return &cls[i];
        return nullptr;
    }
};
// Has to be defined before kAllocation, whose constructor calls ForSteps and keeps pointers into
// this object.
const Layer2Classes kLayer2;

// Step counts by allocation: ISO/IEC 11172-3 Tables B.2a-d, ISO/IEC 13818-3 Table B.1.
constexpr int kHigh0[16] = {0, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr int kHigh3[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
constexpr int kHigh11[8] = {0, 3, 5, 7, 9, 15, 31, 65535};
constexpr int kHigh23[4] = {0, 3, 5, 65535};
constexpr int kLow0[16] = {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
constexpr int kLow2[8] = {0, 3, 5, 9, 15, 31, 63, 127};
constexpr int kLsf0[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
constexpr int kLsf11[4] = {0, 3, 5, 9};

bool LowRate(const Header& h) {
    int i = h.ChannelBitrateIndex();
    return h.Version() == 1 && (i == 1 || i == 2);
}

}  // namespace

static inline float ScaleFactor(uint32_t index) { return kScaleTable.v[index & 63]; }

float ScaleFactorValue(int index) { return ScaleFactor(uint32_t(index)); }

// ---- Layer I ----

void SubbandLayer1::Init(int subband) {
    subbandnumber = subband;
    samplenumber = 0;
    allocation = 0;
    samplelength = 0;
    scalefactor = factor = offset = sample = 0.0f;
}

// Allocation 0 leaves the old length, factor and offset in place; they are not used, because the
// later steps test the allocation first. A null crc skips the checksum.
void SubbandLayer1::ReadBitAllocation(Ibitstream& stream, const Header&, Crc16* crc) {
    allocation = int(stream.GetBits(4));
    if (crc) crc->AddBits(uint32_t(allocation), 4);
    if (allocation) {
        samplelength = allocation + 1;
        factor = kLayer1.factor[allocation];
        offset = kLayer1.offset[allocation];
    }
}

void SubbandLayer1::ReadScaleFactors(Ibitstream& stream, const Header&) {
    if (allocation) scalefactor = ScaleFactor(stream.GetBits(6));
}

// The count advances for subbands without bits too, so all subband objects report the end of the
// frame in the same, twelfth round.
bool SubbandLayer1::ReadSamples(Ibitstream& stream) {
    if (allocation) sample = float(stream.GetBits(samplelength));
    if (++samplenumber == 12) {
        samplenumber = 0;
        return true;
    }
    return false;
}

// channels is 0 for both channels, 1 for the first and 2 for the second. This reader holds one
// channel, so it hands over nothing when only the second is wanted.
bool SubbandLayer1::PutSample(int channels, SynthesisFilter* first, SynthesisFilter*) {
    if (allocation && channels != 2) first->InputSample(subbandnumber, (sample * factor + offset) * scalefactor);
    return true;
}

void SubbandLayer1IntensityStereo::ReadScaleFactors(Ibitstream& stream, const Header&) {
    if (allocation) {
        scalefactor = ScaleFactor(stream.GetBits(6));
        channel2_scalefactor = ScaleFactor(stream.GetBits(6));
    }
}

// One code serves both channels and differs only in its scale factor. When just the second channel
// is wanted, it still goes to the first filter.
bool SubbandLayer1IntensityStereo::PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) {
    if (!allocation) return true;
    float s = sample * factor + offset;
    if (channels == 0) {
        first->InputSample(subbandnumber, s * scalefactor);
        if (second) second->InputSample(subbandnumber, s * channel2_scalefactor);
    } else if (channels == 1) {
        first->InputSample(subbandnumber, s * scalefactor);
    } else {
        first->InputSample(subbandnumber, s * channel2_scalefactor);
    }
    return true;
}

// Init is not virtual: a call through a SubbandLayer1 pointer, like the one in the base
// constructor, resets the first channel only.
void SubbandLayer1Stereo::Init(int subband) {
    SubbandLayer1::Init(subband);
    channel2_allocation = channel2_samplelength = 0;
    channel2_scalefactor = channel2_sample = channel2_factor = channel2_offset = 0.0f;
}

void SubbandLayer1Stereo::ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) {
    SubbandLayer1::ReadBitAllocation(stream, header, crc);
    channel2_allocation = int(stream.GetBits(4));
    if (crc) crc->AddBits(uint32_t(channel2_allocation), 4);
    if (channel2_allocation) {
        channel2_samplelength = channel2_allocation + 1;
        channel2_factor = kLayer1.factor[channel2_allocation];
        channel2_offset = kLayer1.offset[channel2_allocation];
    }
}

void SubbandLayer1Stereo::ReadScaleFactors(Ibitstream& stream, const Header& header) {
    SubbandLayer1::ReadScaleFactors(stream, header);
    if (channel2_allocation) channel2_scalefactor = ScaleFactor(stream.GetBits(6));
}

bool SubbandLayer1Stereo::ReadSamples(Ibitstream& stream) {
    // The result is held back because the second channel's code follows the first's in the stream
    // and must be read in the last round too.
    bool last = SubbandLayer1::ReadSamples(stream);
    if (channel2_allocation) channel2_sample = float(stream.GetBits(channel2_samplelength));
    return last;
}

// With channels 2 the base call adds nothing, which leaves the first filter free for the second
// channel.
bool SubbandLayer1Stereo::PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) {
    SubbandLayer1::PutSample(channels, first, second);
    if (channel2_allocation && channels != 1) {
        float s = (channel2_sample * channel2_factor + channel2_offset) * channel2_scalefactor;
        if (channels == 0) {
            if (second) second->InputSample(subbandnumber, s);
        } else {
            first->InputSample(subbandnumber, s);
        }
    }
    return true;
}

// ---- Layer II ----

namespace {

// Allocation widths and classes by table (0: LSF, 1: MPEG-1 low rates, 2: the
// others), subband and allocation.
struct Layer2Allocation {
    int width[3][32];
    const QuantClass* cls[3][32][16];
    Layer2Allocation() {
        for (int sb = 0; sb < 32; ++sb) {
            width[0][sb] = sb < 4 ? 4 : sb < 11 ? 3 : 2;
            width[1][sb] = sb < 2 ? 4 : 3;
            width[2][sb] = sb < 11 ? 4 : sb < 23 ? 3 : 2;
            for (int a = 0; a < 16; ++a) {
                int lsf = sb < 4 ? kLsf0[a & 15] : sb < 11 ? kLow2[a & 7] : kLsf11[a & 3];
                int low = sb < 2 ? kLow0[a & 15] : kLow2[a & 7];
                int high = sb < 3 ? kHigh0[a & 15] : sb < 11 ? kHigh3[a & 15] : sb < 23 ? kHigh11[a & 7] : kHigh23[a & 3];
                // A null class is what later marks a subband as uncoded.
                cls[0][sb][a] = a ? kLayer2.ForSteps(lsf) : nullptr;
                cls[1][sb][a] = a ? kLayer2.ForSteps(low) : nullptr;
                cls[2][sb][a] = a ? kLayer2.ForSteps(high) : nullptr;
            }
        }
    }
};
const Layer2Allocation kAllocation;

// 32 or more bits from a bit position, left-aligned.
MPEG_INLINE uint64_t PeekAt(const uint32_t* words, int pos) {
    // Joins two words and shifts out the bits already used. Position 40 takes words 1 and 2
    // shifted by 8; the largest shift, 31, still leaves 33 valid bits.
    return ((uint64_t(words[pos >> 5]) << 32) | words[(pos >> 5) + 1]) << (pos & 31);
}

// The stream's bits (up to 32 at a time) read through a local copy of its
// position, by GetBits' rules; the position goes back to the stream at the end.
class LocalBits {
public:
    // While this object lives the stream's own position is out of date, so nothing else may read
    // the stream until the destructor has written pos_ back.
    explicit LocalBits(Ibitstream& stream) : stream_(stream), words_(stream.Words()), pos_(stream.BitPosition()) {}
    ~LocalBits() { stream_.SetBitPosition(pos_); }
    LocalBits(const LocalBits&) = delete;
    LocalBits& operator=(const LocalBits&) = delete;
    // n must be 1 to 32, as n = 0 would shift by 64. Past the buffer's last word the result is 0
    // and the position stays put.
    uint32_t Get(int n) {
        if ((pos_ >> 5) >= Ibitstream::kBufferWords) return 0;
        uint32_t v = uint32_t(PeekAt(words_, pos_) >> (64 - n));
        pos_ += n;
        return v;
    }

private:
    Ibitstream& stream_;
    const uint32_t* words_;
    int pos_;
};

// Selection 0 reads a factor for each third of the frame, 1 shares one between the first two, 2
// uses one throughout and 3 shares one between the last two.
void ReadThree(LocalBits& stream, int selection, float out[3]) {
    switch (selection) {
    case 0:
        out[0] = ScaleFactor(stream.Get(6));
        out[1] = ScaleFactor(stream.Get(6));
        out[2] = ScaleFactor(stream.Get(6));
        break;
    case 1:
        out[0] = out[1] = ScaleFactor(stream.Get(6));
        out[2] = ScaleFactor(stream.Get(6));
        break;
    case 2:
        out[0] = out[1] = out[2] = ScaleFactor(stream.Get(6));
        break;
    default:
        out[0] = ScaleFactor(stream.Get(6));
        out[1] = out[2] = ScaleFactor(stream.Get(6));
        break;
    }
}

}  // namespace

void Layer2Frame::ReadSideInfo(Ibitstream& stream, const Header& header, Crc16* crc) {
    count_ = header.Subbands();
    channels_ = header.GetMode() == Header::SingleChannel ? 1 : 2;
    bound_ = channels_ == 2 && header.GetMode() == Header::JointStereo ? header.IntensityStereoBound() : count_;
    int table = header.Version() == 0 ? 0 : LowRate(header) ? 1 : 2;
    const int* widths = kAllocation.width[table];
    LocalBits bits(stream);
    for (int sb = 0; sb < count_; ++sb) {
        int width = widths[sb];
        int shared = sb < bound_ ? channels_ : 1;
        for (int ch = 0; ch < shared; ++ch) {
            int a = int(bits.Get(width));
            if (crc) crc->AddBits(uint32_t(a), width);
            allocation_[ch][sb] = a;
            quant_[ch][sb] = kAllocation.cls[table][sb][a & 15];
        }
        // A shared subband has one allocation in the stream. The copy gives the second channel its
        // own selection and scale factors in the passes that follow.
        if (shared < channels_) {
            allocation_[1][sb] = allocation_[0][sb];
            quant_[1][sb] = quant_[0][sb];
        }
    }
    // The selections follow all the allocations in the stream, hence a second pass. Uncoded
    // subbands keep a stale scfsi_, which ReadScaleFactors does not look at.
    for (int sb = 0; sb < count_; ++sb)
        for (int ch = 0; ch < channels_; ++ch) {
            if (!allocation_[ch][sb]) continue;
            scfsi_[ch][sb] = int(bits.Get(2));
            if (crc) crc->AddBits(uint32_t(scfsi_[ch][sb]), 2);
        }
}

void Layer2Frame::ReadScaleFactors(Ibitstream& stream) {
    float scale[2][32][3];
    {
        // The enclosing block ends this reader's life, which puts the position back for ReadGroup.
        LocalBits bits(stream);
        for (int sb = 0; sb < count_; ++sb)
            for (int ch = 0; ch < channels_; ++ch)
                if (allocation_[ch][sb]) ReadThree(bits, scfsi_[ch][sb], scale[ch][sb]);
    }
    // the coded subbands in the order of their codes
    entries_ = 0;
    groupBits_ = 0;
    for (int sb = 0; sb < count_; ++sb) {
        bool shared = sb >= bound_;
        for (int ch = 0; ch < (shared ? 1 : channels_); ++ch) {
            const QuantClass* q = quant_[ch][sb];
            if (!q) continue;
            Entry& e = entry_[entries_++];
            e.groups = q->groups;
            e.bits = q->codelength;
            e.subband = sb;
            e.kind = shared ? 2 : ch;
            // A grouped code carries three samples: 3 steps add 5 bits, 7 steps add three codes of
            // 3 bits.
            groupBits_ += q->groups ? q->codelength : 3 * q->codelength;
            for (int k = 0; k < 3; ++k) {
                // shared codes are requantised once, then scaled for each channel
                float s = shared ? 1.0f : scale[ch][sb][k];
                if (q->groups) {
                    e.a[k] = s;
                    e.b[k] = 0.0f;
                } else {
                    // Multiplies out the class formula and the scale factor, leaving code * a + b
                    // for each sample. For 7 steps and scale 1, a is 2/7 and b is -6/7.
                    e.a[k] = q->factor * q->c * s;
                    e.b[k] = (q->d - 1.0f) * q->c * s;
                }
                e.scale1[k] = shared ? scale[0][sb][k] : 1.0f;
                e.scale2[k] = shared ? scale[1][sb][k] : 1.0f;
            }
        }
    }
}

// No group counter is kept: g only picks the third whose scale factors apply, while the bits come
// from the stream's current position. Groups must therefore be read once each, from 0 to 11.
// second is written only for two-channel frames.
void Layer2Frame::ReadGroup(Ibitstream& stream, int g, float (*first)[32], float (*second)[32]) const {
    int part = g < 4 ? 0 : g < 8 ? 1 : 2;
    const uint32_t* words = stream.Words();
    int pos = stream.BitPosition();
    // Decided once for the group: with 64 bits to spare behind its codes, each PeekAt stays within
    // the buffer. Near the end the stream's own calls read instead.
    bool inside = pos + groupBits_ + 64 <= Ibitstream::kBufferWords * 32;
    for (int i = 0; i < entries_; ++i) {
        const Entry& e = entry_[i];
        float a = e.a[part], b = e.b[part];
        float v0, v1, v2;
        if (e.groups) {
            const float* t = e.groups[inside ? uint32_t(PeekAt(words, pos) >> (64 - e.bits)) : stream.GetBits(e.bits)];
            pos += e.bits;
            v0 = t[0] * a;
            v1 = t[1] * a;
            v2 = t[2] * a;
        } else {
            uint32_t c[3];
            int n = e.bits;
            if (inside) {
                uint64_t w = PeekAt(words, pos);  // two codes of at most 16 bits
                c[0] = uint32_t(w >> (64 - n));
                c[1] = uint32_t((w << n) >> (64 - n));
                // Three 16-bit codes need 48 bits, more than one peek guarantees, so the third
                // gets its own.
                c[2] = uint32_t(PeekAt(words, pos + 2 * n) >> (64 - n));
                pos += 3 * n;
            } else {
                stream.GetBits3(n, c);
            }
            v0 = float(c[0]) * a + b;
            v1 = float(c[1]) * a + b;
            v2 = float(c[2]) * a + b;
        }
        int sb = e.subband;
        if (e.kind == 2) {
            first[0][sb] = v0 * e.scale1[part];
            first[1][sb] = v1 * e.scale1[part];
            first[2][sb] = v2 * e.scale1[part];
            second[0][sb] = v0 * e.scale2[part];
            second[1][sb] = v1 * e.scale2[part];
            second[2][sb] = v2 * e.scale2[part];
        } else {
            float(*o)[32] = e.kind ? second : first;
            o[0][sb] = v0;
            o[1][sb] = v1;
            o[2][sb] = v2;
        }
    }
    // On the other path the stream has moved its own position and pos has counted only the grouped
    // codes, so it must not be written back.
    if (inside) stream.SetBitPosition(pos);
}

}  // namespace mpeg
