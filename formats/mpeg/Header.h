#pragma once
// One frame header at a time: parses it, computes the frame length, reads the
// frame into the bit stream, starts its checksum and seeks to frames by index.
#include <cstdint>
#include <memory>
#include <vector>

#include "Crc16.h"
#include "Ibitstream.h"
#include "MpegIo.h"

namespace mpeg {

class Header {
public:
    enum Mode { Stereo = 0, JointStereo = 1, DualChannel = 2, SingleChannel = 3 };
    // Bits of the mode extension of a joint-stereo layer III frame.
    enum : int { kIntensityStereo = 0x1, kMidSideStereo = 0x2 };

    Header() = default;
    // Shows "Unknown sample frequency in header" through it when no frame is found.
    explicit Header(Report report) : report_(std::move(report)) {}

    // Reads the next frame; crc gets the frame's checksum register or null.
    bool ReadNextFrame(Ibitstream& stream, Crc16** crc);
    // Puts frame n into the stream's buffer (the next decode uses it).
    bool SeekToFrame(Ibitstream& stream, int n);

    unsigned MaxFrames(const Ibitstream& stream) const;
    unsigned MinFrames(const Ibitstream& stream) const;
    float MsPerFrame() const;
    float TotalMs(const Ibitstream& stream) const;

    const char* LayerName() const;
    const char* BitrateName() const;
    const char* SampleRateName() const;
    const char* ModeName() const;
    const char* VersionName() const;

    int Layer() const { return layer_; }
    int ProtectionBit() const { return protectionBit_; }
    int BitrateIndex() const { return bitrateIndex_; }
    int PaddingBit() const { return paddingBit_; }
    int ModeExtension() const { return modeExtension_; }
    int Version() const { return version_; }
    Mode GetMode() const { return Mode(mode_); }
    int SampleFrequencyIndex() const { return sampleFrequency_; }
    int Frequency() const;
    int Subbands() const { return subbands_; }
    int IntensityStereoBound() const { return intensityStereoBound_; }
    bool Copyright() const { return copyright_; }
    bool Original() const { return original_; }
    uint16_t Checksum() const { return checksum_; }
    int FrameLength() const { return frameLength_; }
    int MainDataLength() const { return mainDataLength_; }
    int Channels() const { return mode_ == SingleChannel ? 1 : 2; }
    // PCM samples per channel that one frame decodes to.
    int SamplesPerFrame() const;
    // Per-channel bit-rate index as the Layer II tables use it.
    int ChannelBitrateIndex() const;
    uint32_t Raw() const { return raw_; }
    // The checksum register of the frames that carry one.
    Crc16* Crc() const { return crc_.get(); }

private:
    int64_t PaddingSum(int frame) const;

    Report report_;
    uint32_t raw_ = 0;
    int layer_ = 0;
    int protectionBit_ = 1;
    int bitrateIndex_ = 0;
    int paddingBit_ = 0;
    int modeExtension_ = 0;
    int version_ = 1;
    int mode_ = 0;
    int sampleFrequency_ = 0;
    int subbands_ = 0;
    int intensityStereoBound_ = 0;
    bool copyright_ = false;
    bool original_ = false;
    bool synced_ = false;
    std::unique_ptr<Crc16> crc_;
    std::vector<int32_t> offsets_;  // running padding sums (44.1 kHz family)
    uint16_t checksum_ = 0;
    int frameLength_ = 0;
    int mainDataLength_ = 0;
};

}  // namespace mpeg
