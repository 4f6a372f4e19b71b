#include "Subband.h"

#include <cmath>

namespace mpeg {
namespace {

struct ScaleFactorTable {
    float v[64];
    ScaleFactorTable() {
        // Starts at 2.0 and falls by the cube root of 2 with each index, so it halves every three:
        // v[3] is 1.0 and v[6] is 0.5.
        for (int i = 0; i < 63; ++i) v[i] = float(2.0 * std::pow(2.0, -i / 3.0));
        // The last index has no factor in the series and silences the subband.
        v[63] = 0.0f;
    }
};
const ScaleFactorTable kScaleTable;

// Layer I factor and offset by allocation (sample length allocation + 1).
struct Layer1Table {
    float factor[16], offset[16];
    Layer1Table() {
        for (int a = 0; a < 16; ++a) {
            // Allocation 0 carries no samples. For 15 the zeros turn the samples into silence,
            // though their bits are still read.
            if (a == 0 || a == 15) {
                factor[a] = offset[a] = 0.0f;
                continue;
            }
            // Allocation 1 gives 2-bit samples and 3 steps: factor 2/3 and offset -2/3 map the
            // codes 0, 1, 2 to -2/3, 0, 2/3.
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

// The groups pointers in cls lead into the arrays of the same object, so a copy would still point
// at the original.
struct Layer2Classes {
    float groups3[32][3], groups5[128][3], groups9[1024][3];
    QuantClass cls[kClassCount];

    // Splits a code into three digits to the base steps, lowest first, and requantises each. With
    // 3 steps, code 5 has the digits 2, 1, 0, which become 2/3, 0 and -2/3.
    static void FillGroups(float (*g)[3], int steps, int codes, int nb) {
        double c = std::ldexp(1.0, nb) / steps;
        for (int code = 0; code < codes; ++code) {
            int v = code;
            for (int k = 0; k < 3; ++k) {
                int s = v % steps;
                v /= steps;
                double frac = s * std::ldexp(1.0, 1 - nb) - 1.0;
                // The table covers each value the code word can take, such as 32 for 5 bits, while
                // only 27 are real triples of 3 steps. The others give silence instead of reading
                // past the table.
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
                // Three samples of 3, 5 or 9 steps have 27, 125 or 729 combinations, which fit
                // into 5, 7 or 10 bits.
                q.codelength = steps == 3 ? 5 : steps == 5 ? 7 : 10;
                int nb = steps == 3 ? 2 : steps == 5 ? 3 : 4;
                // Left at 0 because ReadScaled takes the grouped values straight from the table
                // and never gets to the factor.
                q.factor = 0.0f;
                q.c = float(std::ldexp(1.0, nb) / steps);
                q.d = 0.5f;
            } else {
                // Finds the smallest width whose largest code reaches the step count. For 7 steps
                // that is 3 bits, with factor 1/4, c 8/7 and d 1/4.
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
    // Null for a count that isn't listed, such as the 0 of an empty allocation. The nonzero
    // entries of the allocation tables below all have a class.
    const QuantClass* ForSteps(int steps) const {
        for (int i = 0; i < kClassCount; ++i)
            if (kStepCounts[i] == steps) return &cls[i];
        return nullptr;
    }
};
const Layer2Classes kLayer2;

// Step counts by allocation: ISO/IEC 11172-3 Tables B.2a-d, ISO/IEC 13818-3 Table B.1.
constexpr int kHigh0[16] = {0, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr int kHigh3[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
// Tables for higher subbands are shorter, as their allocation fields have only 3 or 2 bits; here
// the last entry jumps from 31 straight to 65535.
constexpr int kHigh11[8] = {0, 3, 5, 7, 9, 15, 31, 65535};
constexpr int kHigh23[4] = {0, 3, 5, 65535};
constexpr int kLow0[16] = {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
constexpr int kLow2[8] = {0, 3, 5, 9, 15, 31, 63, 127};
constexpr int kLsf0[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
constexpr int kLsf11[4] = {0, 3, 5, 9};

// Picks the smaller allocation tables for the two lowest bitrates per channel; a header with
// Version() 0 never gets here as true.
bool LowRate(const Header& h) {
    int i = h.ChannelBitrateIndex();
    return h.Version() == 1 && (i == 1 || i == 2);
}

}  // namespace

// The mask keeps the index inside the 64 entries whatever is passed in; -1 ends up at 63, which is
// silence.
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

// For allocation 0 the length, factor and offset keep the zeros from Init, and the later steps
// read no bits for this subband.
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

bool SubbandLayer1::ReadSamples(Ibitstream& stream) {
    if (allocation) sample = float(stream.GetBits(samplelength));
    // Counted even without an allocation, so that all subbands report the twelfth sample in the
    // same round.
    if (++samplenumber == 12) {
        samplenumber = 0;
        return true;
    }
    return false;
}

// With channel choice 2 only the second channel is wanted, which this class doesn't have. The
// answer is true at once because each read delivers a single sample.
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

// Both channels come from the same sample and differ only in scale. Choice 2 sends the second
// channel's version to the first filter, as no second one is in use then.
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

void SubbandLayer1Stereo::Init(int subband) {
    SubbandLayer1::Init(subband);
    channel2_allocation = channel2_samplelength = 0;
    channel2_scalefactor = channel2_sample = channel2_factor = channel2_offset = 0.0f;
}

void SubbandLayer1Stereo::ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) {
    SubbandLayer1::ReadBitAllocation(stream, header, crc);
    // The bits of the two channels alternate subband by subband, so the second allocation directly
    // follows the first.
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
    // The counter belongs to the base class; the second channel must not advance it again.
    bool last = SubbandLayer1::ReadSamples(stream);
    if (channel2_allocation) channel2_sample = float(stream.GetBits(channel2_samplelength));
    return last;
}

bool SubbandLayer1Stereo::PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) {
    SubbandLayer1::PutSample(channels, first, second);
    // The base call has dealt with the first channel. The second goes to the second filter when
    // both are wanted, and to the first filter when it is wanted alone.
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

int SubbandLayer2::AllocationWidth(int sb, const Header& header) {
    // Each width must fit the table ClassFor uses for the same subband: 4 bits for 16 entries, 3
    // for 8 and 2 for 4. A mismatch would shift the whole rest of the frame.
    if (header.Version() == 0) return sb < 4 ? 4 : sb < 11 ? 3 : 2;
    if (LowRate(header)) return sb < 2 ? 4 : 3;
    return sb < 11 ? 4 : sb < 23 ? 3 : 2;
}

// Turns an allocation into its quantiser by way of the step count. In subband 5 of an ordinary
// Version() 1 frame, allocation 4 means 9 steps, so three samples share a 10-bit code. The masks
// keep a within its table.
const QuantClass* SubbandLayer2::ClassFor(int sb, int a, const Header& header) {
    int steps;
    if (header.Version() == 0)
        steps = sb < 4 ? kLsf0[a & 15] : sb < 11 ? kLow2[a & 7] : kLsf11[a & 3];
    else if (LowRate(header))
        steps = sb < 2 ? kLow0[a & 15] : kLow2[a & 7];
    else
        steps = sb < 3 ? kHigh0[a & 15] : sb < 11 ? kHigh3[a & 15] : sb < 23 ? kHigh11[a & 7] : kHigh23[a & 3];
    return kLayer2.ForSteps(steps);
}

void SubbandLayer2::Init(int subband) {
    subbandnumber = subband;
    has1_ = has2_ = false;
    // The output rows are forgotten too, so they have to be set again after Init and before the
    // first ReadSamples.
    out1_ = out2_ = nullptr;
    allocation = scfsi = 0;
    quant = nullptr;
    groupnumber = samplenumber = 0;
    scalefactor[0] = scalefactor[1] = scalefactor[2] = 0.0f;
    samples[0] = samples[1] = samples[2] = 0.0f;
}

void SubbandLayer2::ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) {
    int width = AllocationWidth(subbandnumber, header);
    allocation = int(stream.GetBits(width));
    if (crc) crc->AddBits(uint32_t(allocation), width);
    // quant is null exactly when nothing is allocated, so later code must test allocation before
    // using it.
    quant = allocation ? ClassFor(subbandnumber, allocation, header) : nullptr;
}

void SubbandLayer2::ReadScfSelection(Ibitstream& stream, Crc16* crc) {
    if (!allocation) return;
    scfsi = int(stream.GetBits(2));
    if (crc) crc->AddBits(uint32_t(scfsi), 2);
}

// The selection tells which of the three parts of a frame share a factor, saving 6 bits for each
// one not sent: 0 reads 18 bits, 1 and 3 read 12, and 2 reads 6.
void SubbandLayer2::ReadThree(Ibitstream& stream, int selection, float out[3]) {
    switch (selection) {
    case 0:
        out[0] = ScaleFactor(stream.GetBits(6));
        out[1] = ScaleFactor(stream.GetBits(6));
        out[2] = ScaleFactor(stream.GetBits(6));
        break;
    case 1:
        out[0] = out[1] = ScaleFactor(stream.GetBits(6));
        out[2] = ScaleFactor(stream.GetBits(6));
        break;
    case 2:
        out[0] = out[1] = out[2] = ScaleFactor(stream.GetBits(6));
        break;
    // Only 3 is left for a 2-bit selection: the last two parts share a factor.
    default:
        out[0] = ScaleFactor(stream.GetBits(6));
        out[1] = out[2] = ScaleFactor(stream.GetBits(6));
        break;
    }
}

void SubbandLayer2::ReadScaleFactors(Ibitstream& stream, const Header&) {
    if (allocation) ReadThree(stream, scfsi, scalefactor);
}

// The group's samples are dequantised and scaled once, when read.
bool SubbandLayer2::ReadSamples(Ibitstream& stream) {
    samplenumber = 0;
    // True with the twelfth group, the last one of a frame.
    bool last = ++groupnumber == 12;
    has1_ = allocation != 0;
    if (allocation) ReadScaled(stream, quant, scalefactor[ScaleIndex()], samples);
    StoreGroup();
    return last;
}

// Three samples requantised and scaled: (code x factor - 1 + D) x C x scale
// as one multiply-add, or a group table's triple times the scale.
void SubbandLayer2::ReadScaled(Ibitstream& stream, const QuantClass* q, float scale, float out[3]) {
    // One code word stands for all three samples here; otherwise each sample has its own.
    if (q->groups) {
        const float* g = q->groups[stream.GetBits(q->codelength)];
        for (int k = 0; k < 3; ++k) out[k] = g[k] * scale;
        return;
    }
    // For 7 steps and scale 1 this gives a = 2/7 and b = -6/7, so the codes 0, 3 and 6 become
    // -6/7, 0 and 6/7.
    float a = q->factor * q->c * scale, b = (q->d - 1.0f) * q->c * scale;
    uint32_t codes[3];
    stream.GetBits3(q->codelength, codes);
    for (int k = 0; k < 3; ++k) out[k] = float(codes[k]) * a + b;
}

bool SubbandLayer2::PutSample(int channels, SynthesisFilter* first, SynthesisFilter*) {
    if (allocation && channels != 2) first->InputSample(subbandnumber, samples[samplenumber]);
    // The index moves on without an allocation as well, and the third call reports that the group
    // is used up.
    return ++samplenumber == 3;
}

void SubbandLayer2IntensityStereo::ReadScfSelection(Ibitstream& stream, Crc16* crc) {
    if (!allocation) return;
    scfsi = int(stream.GetBits(2));
    // Both selections sit next to each other in the stream, ahead of any scale factor, and enter
    // the checksum in the same order.
    channel2_scfsi = int(stream.GetBits(2));
    if (crc) {
        crc->AddBits(uint32_t(scfsi), 2);
        crc->AddBits(uint32_t(channel2_scfsi), 2);
    }
}

void SubbandLayer2IntensityStereo::ReadScaleFactors(Ibitstream& stream, const Header& header) {
    if (!allocation) return;
    ReadThree(stream, scfsi, scalefactor);
    ReadThree(stream, channel2_scfsi, channel2_scalefactor);
}

bool SubbandLayer2IntensityStereo::ReadSamples(Ibitstream& stream) {
    samplenumber = 0;
    bool last = ++groupnumber == 12;
    has1_ = has2_ = allocation != 0;
    if (allocation) {
        // Read with scale 1, because the two channels apply different factors to the same values.
        ReadScaled(stream, quant, 1.0f, samples);
        int k = ScaleIndex();
        for (int i = 0; i < 3; ++i) {
            // Kept aside, since the next line overwrites samples[i] while the second channel still
            // needs the unscaled value.
            float s = samples[i];
            samples[i] = s * scalefactor[k];
            channel2_samples[i] = s * channel2_scalefactor[k];
        }
    }
    StoreGroup();
    return last;
}

bool SubbandLayer2IntensityStereo::PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) {
    if (allocation) {
        int n = samplenumber;
        if (channels == 0) {
            first->InputSample(subbandnumber, samples[n]);
            if (second) second->InputSample(subbandnumber, channel2_samples[n]);
        } else if (channels == 1) {
            first->InputSample(subbandnumber, samples[n]);
        } else {
            first->InputSample(subbandnumber, channel2_samples[n]);
        }
    }
    return ++samplenumber == 3;
}

void SubbandLayer2Stereo::Init(int subband) {
    SubbandLayer2::Init(subband);
    channel2_allocation = channel2_scfsi = 0;
    channel2_quant = nullptr;
    for (int k = 0; k < 3; ++k) channel2_scalefactor[k] = channel2_samples[k] = 0.0f;
}

void SubbandLayer2Stereo::ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) {
    SubbandLayer2::ReadBitAllocation(stream, header, crc);
    int width = AllocationWidth(subbandnumber, header);
    channel2_allocation = int(stream.GetBits(width));
    if (crc) crc->AddBits(uint32_t(channel2_allocation), width);
    // The second channel has an allocation and a quantiser of its own, so one channel may be empty
    // while the other is coded.
    channel2_quant = channel2_allocation ? ClassFor(subbandnumber, channel2_allocation, header) : nullptr;
}

void SubbandLayer2Stereo::ReadScfSelection(Ibitstream& stream, Crc16* crc) {
    SubbandLayer2::ReadScfSelection(stream, crc);
    // The base call returns early when the first channel is empty; the second is tested
    // separately, so its bits are still read.
    if (!channel2_allocation) return;
    channel2_scfsi = int(stream.GetBits(2));
    if (crc) crc->AddBits(uint32_t(channel2_scfsi), 2);
}

void SubbandLayer2Stereo::ReadScaleFactors(Ibitstream& stream, const Header& header) {
    SubbandLayer2::ReadScaleFactors(stream, header);
    if (channel2_allocation) ReadThree(stream, channel2_scfsi, channel2_scalefactor);
}

bool SubbandLayer2Stereo::ReadSamples(Ibitstream& stream) {
    bool last = SubbandLayer2::ReadSamples(stream);
    has2_ = channel2_allocation != 0;
    if (channel2_allocation) ReadScaled(stream, channel2_quant, channel2_scalefactor[ScaleIndex()], channel2_samples);
    // The base call has already stored the group, but before these samples were read; storing
    // again brings in the second channel.
    StoreGroup();
    return last;
}

bool SubbandLayer2Stereo::PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) {
    // Taken before the base call, which advances samplenumber; afterwards the third sample would
    // be looked up at index 3, past the end.
    int n = samplenumber;
    bool done = SubbandLayer2::PutSample(channels, first, second);
    if (channel2_allocation && channels != 1) {
        float s = channel2_samples[n];
        if (channels == 0) {
            if (second) second->InputSample(subbandnumber, s);
        } else {
            first->InputSample(subbandnumber, s);
        }
    }
    return done;
}

}  // namespace mpeg
