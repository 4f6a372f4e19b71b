#pragma once
// The working objects of one playback: synthesis filters, the Layer I/II
// readers and the Layer III decoder, decoding one frame at a time into an
// output buffer.
#include <memory>

#include "Header.h"
#include "Ibitstream.h"
#include "LayerIII_Decoder.h"
#include "Obuffer.h"
#include "Subband.h"
#include "SynthesisFilter.h"

namespace mpeg {

class FrameDecoder {
public:
    enum class Result { Written, Skipped, OutputFailed };

    // The header holds the first frame. channelChoice: 0 both, 1 first, 2 second,
    // 3 both mixed (Layer III); a single-channel stream always decodes one.
    FrameDecoder(Ibitstream& stream, Header& header, Obuffer& output, int channelChoice = 0,
                 float scale = 32768.0f);

    // Decodes the frame in the stream's buffer; crc as ReadNextFrame gave it.
    Result DecodeFrame(Crc16* crc);
    // After a seek: filters and the Layer III decoder start again.
    void Reset();

    // Channels of the output: 1 for a single-channel stream or one chosen channel.
    static int OutputChannels(const Header& header, int channelChoice);
    int ChannelChoice() const { return channelChoice_; }
    bool HasLayerIII() const { return layer3_ != nullptr; }
    const LayerIII_Decoder* LayerIII() const { return layer3_.get(); }

private:
    Result DecodeLayerI(Crc16* crc);
    Result DecodeLayerII(Crc16* crc);

    Ibitstream& stream_;
    Header& header_;
    Obuffer& output_;
    int channelChoice_;
    int layer_;
    std::unique_ptr<SynthesisFilter> filter1_, filter2_;
    std::unique_ptr<LayerIII_Decoder> layer3_;
    SubbandLayer1 l1Mono_[32];
    SubbandLayer1Stereo l1Stereo_[32];
    SubbandLayer1IntensityStereo l1Intensity_[32];
    Layer2Frame layer2_;
    // a Layer II group: [filter][sample][subband]; [2] takes a channel not played
    alignas(32) float group_[3][3][32];
};

}  // namespace mpeg
