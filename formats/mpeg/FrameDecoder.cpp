#include "FrameDecoder.h"

#include <cstring>

namespace mpeg {

int FrameDecoder::OutputChannels(const Header& header, int channelChoice) {
    return (header.GetMode() == Header::SingleChannel || channelChoice != 0) ? 1 : 2;
}

FrameDecoder::FrameDecoder(Ibitstream& stream, Header& header, Obuffer& output, int channelChoice, float scale)
    : stream_(stream), header_(header), output_(output), channelChoice_(channelChoice), layer_(header.Layer()) {
    if (header.GetMode() == Header::SingleChannel) channelChoice_ = 1;
    filter1_ = std::make_unique<SynthesisFilter>(0, scale);
    if (header.GetMode() != Header::SingleChannel && channelChoice_ == 0)
        filter2_ = std::make_unique<SynthesisFilter>(1, scale);
    if (layer_ == 3)
        layer3_ = std::make_unique<LayerIII_Decoder>(stream, header, filter1_.get(), filter2_.get(), &output,
                                                     channelChoice_);
}

void FrameDecoder::Reset() {
    filter1_->Reset();
    if (filter2_) filter2_->Reset();
    if (layer3_) layer3_->Reset();
}

FrameDecoder::Result FrameDecoder::DecodeFrame(Crc16* crc) {
    // The layer may change in mid-stream; the filters are kept and only the Layer III decoder is
    // built or dropped.
    if (header_.Layer() != layer_) {
        if (header_.Layer() == 3)
            layer3_ = std::make_unique<LayerIII_Decoder>(stream_, header_, filter1_.get(), filter2_.get(),
                                                         &output_, channelChoice_);
        else
            layer3_.reset();
        layer_ = header_.Layer();
    }
    if (layer_ == 3) {
        if (!layer3_->DecodeFrame()) return Result::OutputFailed;
        return layer3_->LastFrameWritten() ? Result::Written : Result::Skipped;
    }
    return layer_ == 1 ? DecodeLayerI(crc) : DecodeLayerII(crc);
}

FrameDecoder::Result FrameDecoder::DecodeLayerII(Crc16* crc) {
    layer2_.ReadSideInfo(stream_, header_, crc);
    // Compared before any sample is made, so a mismatch adds nothing to the output.
    if (crc && crc->Checksum() != header_.Checksum()) return Result::Skipped;
    layer2_.ReadScaleFactors(stream_);

    // Each group's samples land in rows that are the filters' inputs.
    std::memset(group_, 0, sizeof group_);
    // Row set 0 is what filter1_ plays. Choice 1 sends the second channel to the spare set 2;
    // choice 2 swaps them, so the second channel lands in set 0.
    float(*first)[32] = group_[0];
    float(*second)[32] = group_[2];
    if (channelChoice_ == 0 && filter2_) second = group_[1];
    else if (channelChoice_ == 2) first = group_[2], second = group_[0];
    SynthesisFilter* f1 = filter1_.get();
    SynthesisFilter* f2 = filter2_.get();
    int channels = f2 ? 2 : 1;
    // 12 groups of 3 samples, each giving 32 PCM values, make 1152 per channel.
    for (int g = 0; g < 12; ++g) {
        layer2_.ReadGroup(stream_, g, first, second);
        for (int k = 0; k < 3; ++k) {
            int16_t* pcm = output_.Reserve(channels, 32);
            if (pcm) {
                if (f2) SynthesisFilter::SynthesizeStereo(*f1, group_[0][k], *f2, group_[1][k], pcm);
                else f1->Synthesize(group_[0][k], pcm);
            } else {
                f1->Synthesize(group_[0][k], output_);
                if (f2) f2->Synthesize(group_[1][k], output_);
            }
        }
    }
    return output_.WriteOut(1) ? Result::Written : Result::OutputFailed;
}

FrameDecoder::Result FrameDecoder::DecodeLayerI(Crc16* crc) {
    Subband* subbands[32];
    int count = header_.Subbands();
    int bound = header_.IntensityStereoBound();
    Header::Mode mode = header_.GetMode();
    // With a bound of 8, joint stereo uses the stereo reader for subbands 0 to 7 and the intensity
    // reader for 8 to 31.
    for (int sb = 0; sb < count; ++sb) {
        if (mode == Header::SingleChannel) {
            l1Mono_[sb].Init(sb);
            subbands[sb] = &l1Mono_[sb];
        } else if (mode == Header::JointStereo && sb >= bound) {
            l1Intensity_[sb].Init(sb);
            subbands[sb] = &l1Intensity_[sb];
        } else {
            l1Stereo_[sb].Init(sb);
            subbands[sb] = &l1Stereo_[sb];
        }
    }
    for (int sb = 0; sb < count; ++sb) subbands[sb]->ReadBitAllocation(stream_, header_, crc);
    if (crc && crc->Checksum() != header_.Checksum()) return Result::Skipped;
    for (int sb = 0; sb < count; ++sb) subbands[sb]->ReadScaleFactors(stream_, header_);

    SynthesisFilter* f1 = filter1_.get();
    SynthesisFilter* f2 = filter2_.get();
    bool readReady, writeReady;
    // Both loops go by the answer of the last subband. A count of zero would leave the flags false
    // for good; Header sets 32 for Layer I.
    do {
        readReady = false;
        for (int sb = 0; sb < count; ++sb) readReady = subbands[sb]->ReadSamples(stream_);
        do {
            writeReady = false;
            for (int sb = 0; sb < count; ++sb) writeReady = subbands[sb]->PutSample(channelChoice_, f1, f2);
            f1->Synthesize(output_);
            if (f2) f2->Synthesize(output_);
        } while (!writeReady);
    } while (!readReady);
    return output_.WriteOut(1) ? Result::Written : Result::OutputFailed;
}

}  // namespace mpeg
