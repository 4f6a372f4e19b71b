#pragma once
// Layer I readers, one object per coded subband: each reads its allocation,
// scale factors and samples from the frame, feeds the allocation bits into the
// frame's checksum, and hands its dequantised samples to one or two synthesis
// filters. Layer II frames are read whole by Layer2Frame.
#include <cstdint>

#include "Crc16.h"
#include "Header.h"
#include "Ibitstream.h"
#include "SynthesisFilter.h"

namespace mpeg {

class Subband {
public:
    virtual ~Subband() = default;
    virtual void ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) = 0;
    virtual void ReadScaleFactors(Ibitstream& stream, const Header& header) = 0;
    // True when the frame's last sample group has been read.
    virtual bool ReadSamples(Ibitstream& stream) = 0;
    // True when the current group's samples are all handed on.
    virtual bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) = 0;
};

class SubbandLayer1 : public Subband {
public:
    explicit SubbandLayer1(int subband = 0) { Init(subband); }
    void Init(int subband);
    void ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) override;
    void ReadScaleFactors(Ibitstream& stream, const Header& header) override;
    bool ReadSamples(Ibitstream& stream) override;
    bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) override;

protected:
    int subbandnumber = 0;
    int samplenumber = 0;
    int allocation = 0;
    float scalefactor = 0;
    int samplelength = 0;
    float sample = 0;
    float factor = 0, offset = 0;
};

class SubbandLayer1IntensityStereo : public SubbandLayer1 {
public:
    explicit SubbandLayer1IntensityStereo(int subband = 0) : SubbandLayer1(subband) {}
    void ReadScaleFactors(Ibitstream& stream, const Header& header) override;
    bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) override;

protected:
    float channel2_scalefactor = 0;
};

class SubbandLayer1Stereo : public SubbandLayer1 {
public:
    explicit SubbandLayer1Stereo(int subband = 0) : SubbandLayer1(subband) {}
    void Init(int subband);
    void ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) override;
    void ReadScaleFactors(Ibitstream& stream, const Header& header) override;
    bool ReadSamples(Ibitstream& stream) override;
    bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) override;

protected:
    int channel2_allocation = 0;
    float channel2_scalefactor = 0;
    int channel2_samplelength = 0;
    float channel2_sample = 0;
    float channel2_factor = 0, channel2_offset = 0;
};

// One Layer II quantisation class.
struct QuantClass {
    const float (*groups)[3];  // requantised triples of a grouped class, else null
    float factor;              // 2^(1 - code length) for ungrouped codes
    int codelength;
    float c, d;
};

// A Layer II frame read in straight passes over arrays: allocations, scale
// factor selections (both fed into the checksum), scale factors, then twelve
// groups of three samples of every coded subband.
class Layer2Frame {
public:
    void ReadSideInfo(Ibitstream& stream, const Header& header, Crc16* crc);
    void ReadScaleFactors(Ibitstream& stream);
    // Group g (0 to 11): the first and second channel's samples, scaled, into
    // [sample][subband] rows; subbands without bits are left as they are.
    void ReadGroup(Ibitstream& stream, int g, float (*first)[32], float (*second)[32]) const;

private:
    // One coded subband of one channel (or of both, sharing codes), in the
    // order of the codes: a x code + b by third of the frame (grouped classes:
    // table triple x a), shared codes then times each channel's scale.
    struct Entry {
        const float (*groups)[3];
        int bits;
        int subband;
        int kind;  // 0 first channel, 1 second, 2 both
        float a[3], b[3], scale1[3], scale2[3];
    };
    int count_ = 0;
    int bound_ = 0;     // subbands from here share one set of codes
    int channels_ = 1;  // coded channels
    int allocation_[2][32] = {};
    int scfsi_[2][32] = {};
    const QuantClass* quant_[2][32] = {};
    Entry entry_[64] = {};
    int entries_ = 0;
    int groupBits_ = 0;  // bits of one group's codes
};

// Scale factor i = 2 * 2^(-i/3); index 63 (not allowed) gives 0.
float ScaleFactorValue(int index);

}  // namespace mpeg
