#include "FrameDecoder.h"

#include <cstring>

namespace mpeg {

// One channel for a mono stream or when a single channel was chosen. The constructor creates the
// second filter under the same condition, so the two must stay in step.
int FrameDecoder::OutputChannels(const Header& header, int channelChoice) {
    return (header.GetMode() == Header::SingleChannel || channelChoice != 0) ? 1 : 2;
}

FrameDecoder::FrameDecoder(Ibitstream& stream, Header& header, Obuffer& output, int channelChoice, float scale)
    : stream_(stream), header_(header), output_(output), channelChoice_(channelChoice), layer_(header.Layer()) {
    // A mono stream has no second channel to choose, so the choice becomes the first one.
    if (header.GetMode() == Header::SingleChannel) channelChoice_ = 1;
    filter1_ = std::make_unique<SynthesisFilter>(0, scale);
    if (header.GetMode() != Header::SingleChannel && channelChoice_ == 0)
        filter2_ = std::make_unique<SynthesisFilter>(1, scale);
    // The filters must exist by now, because the Layer III decoder is given plain pointers to
    // them.
    if (layer_ == 3)
        layer3_ = std::make_unique<LayerIII_Decoder>(stream, header, filter1_.get(), filter2_.get(), &output,
                                                     channelChoice_);
}

void FrameDecoder::Reset() {
    filter1_->Reset();
    if (filter2_) filter2_->Reset();
    if (layer3_) layer3_->Reset();
}

// The layer may change between frames. The Layer III decoder is then created or dropped, while the
// filters stay.
FrameDecoder::Result FrameDecoder::DecodeFrame(Crc16* crc) {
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
    return DecodeLayerI_II(crc);
}

FrameDecoder::Result FrameDecoder::DecodeLayerI_II(Crc16* crc) {
    Subband* subbands[32];
    int count = header_.Subbands();
    int bound = header_.IntensityStereoBound();
    Header::Mode mode = header_.GetMode();
    bool layer1 = layer_ == 1;
    // The subband objects are members and are used again for each frame; Init clears what the last
    // frame left. In joint stereo the subbands from bound upwards share one set of samples.
    for (int sb = 0; sb < count; ++sb) {
        if (mode == Header::SingleChannel) {
            if (layer1) (l1Mono_[sb].Init(sb), subbands[sb] = &l1Mono_[sb]);
            else (l2Mono_[sb].Init(sb), subbands[sb] = &l2Mono_[sb]);
        } else if (mode == Header::JointStereo && sb >= bound) {
            if (layer1) (l1Intensity_[sb].Init(sb), subbands[sb] = &l1Intensity_[sb]);
            else (l2Intensity_[sb].Init(sb), subbands[sb] = &l2Intensity_[sb]);
        } else {
            if (layer1) (l1Stereo_[sb].Init(sb), subbands[sb] = &l1Stereo_[sb]);
            else (l2Stereo_[sb].Init(sb), subbands[sb] = &l2Stereo_[sb]);
        }
    }
    // The frame holds the allocations of all subbands first, then the Layer II selections, the
    // scale factors and the samples, so these loops can't be merged or reordered.
    for (int sb = 0; sb < count; ++sb) subbands[sb]->ReadBitAllocation(stream_, header_, crc);
    if (!layer1)
        for (int sb = 0; sb < count; ++sb) subbands[sb]->ReadScfSelection(stream_, crc);
    // The checksum is complete once allocations and selections are read. On a mismatch the frame
    // is left before a scale factor or sample is used; without a crc nothing is compared.
    if (crc && crc->Checksum() != header_.Checksum()) return Result::Skipped;
    for (int sb = 0; sb < count; ++sb) subbands[sb]->ReadScaleFactors(stream_, header_);

    SynthesisFilter* f1 = filter1_.get();
    SynthesisFilter* f2 = filter2_.get();
    if (!layer1) {
        // Layer II: each group's samples land in rows that become the filters' inputs.
        std::memset(group_, 0, sizeof group_);
        // A pointer left null means that this channel is not wanted.
        float(*out1)[32] = nullptr;
        float(*out2)[32] = nullptr;
        if (channelChoice_ == 0) {
            out1 = group_[0];
            out2 = f2 ? group_[1] : nullptr;
        } else if (channelChoice_ == 2) {
            out2 = group_[0];  // the second channel to the first filter
        } else {
            out1 = group_[0];
        }
        for (int sb = 0; sb < count; ++sb) static_cast<SubbandLayer2*>(subbands[sb])->SetGroupOutput(out1, out2);
        // 12 groups of 3 rows with 32 values each make 1152 samples per channel.
        for (int g = 0; g < 12; ++g) {
            for (int sb = 0; sb < count; ++sb) subbands[sb]->ReadSamples(stream_);
            for (int k = 0; k < 3; ++k) {
                std::memcpy(f1->Inputs(), group_[0][k], sizeof group_[0][k]);
                f1->Synthesize(output_);
                if (f2) {
                    std::memcpy(f2->Inputs(), group_[1][k], sizeof group_[1][k]);
                    f2->Synthesize(output_);
                }
            }
        }
        return output_.WriteOut(1) ? Result::Written : Result::OutputFailed;
    }
    bool readReady, writeReady;
    do {
        readReady = false;
        // The subbands count their samples in step, so the answer of the last one stands for them
        // all. It turns true on the twelfth round, which makes 12 x 32 = 384 samples per channel.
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
