#pragma once
// Layer I and II readers, one object per coded subband: each reads its
// allocation, scale factors and samples from the frame, feeds the allocation
// and scale factor selection bits into the frame's checksum, and hands its
// dequantised samples to one or two synthesis filters.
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
    virtual void ReadScfSelection(Ibitstream&, Crc16*) {}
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

class SubbandLayer2 : public Subband {
public:
    explicit SubbandLayer2(int subband = 0) { Init(subband); }
    void Init(int subband);
    void ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) override;
    void ReadScfSelection(Ibitstream& stream, Crc16* crc) override;
    void ReadScaleFactors(Ibitstream& stream, const Header& header) override;
    bool ReadSamples(Ibitstream& stream) override;
    bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) override;

    // Where ReadSamples also stores the group's samples, as PutSample would
    // route them: [sample][subband] rows for the first and second channel's
    // values (null: not wanted).
    void SetGroupOutput(float (*first)[32], float (*second)[32]) {
        out1_ = first;
        out2_ = second;
    }

protected:
    static int AllocationWidth(int subband, const Header& header);
    static const QuantClass* ClassFor(int subband, int allocation, const Header& header);
    static void ReadThree(Ibitstream& stream, int selection, float out[3]);
    static void ReadScaled(Ibitstream& stream, const QuantClass* q, float scale, float out[3]);
    int ScaleIndex() const { return groupnumber <= 4 ? 0 : groupnumber <= 8 ? 1 : 2; }

    int subbandnumber = 0;
    int allocation = 0;
    int scfsi = 0;
    float scalefactor[3] = {};
    const QuantClass* quant = nullptr;
    int groupnumber = 0;
    int samplenumber = 0;
    float samples[3] = {};           // dequantised and scaled when read
    float channel2_samples[3] = {};  // second channel (stereo and intensity-stereo classes)
    bool has1_ = false, has2_ = false;
    float (*out1_)[32] = nullptr;
    float (*out2_)[32] = nullptr;

    void StoreGroup() const {
        if (has1_ && out1_)
            for (int k = 0; k < 3; ++k) out1_[k][subbandnumber] = samples[k];
        if (has2_ && out2_)
            for (int k = 0; k < 3; ++k) out2_[k][subbandnumber] = channel2_samples[k];
    }
};

class SubbandLayer2IntensityStereo : public SubbandLayer2 {
public:
    explicit SubbandLayer2IntensityStereo(int subband = 0) : SubbandLayer2(subband) {}
    void ReadScfSelection(Ibitstream& stream, Crc16* crc) override;
    bool ReadSamples(Ibitstream& stream) override;
    void ReadScaleFactors(Ibitstream& stream, const Header& header) override;
    bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) override;

protected:
    int channel2_scfsi = 0;
    float channel2_scalefactor[3] = {};
};

class SubbandLayer2Stereo : public SubbandLayer2 {
public:
    explicit SubbandLayer2Stereo(int subband = 0) : SubbandLayer2(subband) {}
    void Init(int subband);
    void ReadBitAllocation(Ibitstream& stream, const Header& header, Crc16* crc) override;
    void ReadScfSelection(Ibitstream& stream, Crc16* crc) override;
    void ReadScaleFactors(Ibitstream& stream, const Header& header) override;
    bool ReadSamples(Ibitstream& stream) override;
    bool PutSample(int channels, SynthesisFilter* first, SynthesisFilter* second) override;

protected:
    int channel2_allocation = 0;
    int channel2_scfsi = 0;
    float channel2_scalefactor[3] = {};
    const QuantClass* channel2_quant = nullptr;
};

// Scale factor i = 2 * 2^(-i/3); index 63 (not allowed) gives 0.
float ScaleFactorValue(int index);

}  // namespace mpeg
