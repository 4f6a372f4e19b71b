/*
 * Decodes a whole file into memory by running the frame decoder into an output that appends to a
 * byte vector. The first header is read before the output is built, because it fixes the channel
 * count, rate and block size for the entire result.
 */
#include "MpegPcm.h"

#include "FrameDecoder.h"
#include "MpegFiles.h"

namespace mpeg {
namespace {

// Collects each frame's samples into one growing buffer of bytes.
class PcmCollector : public Obuffer {
public:
    PcmCollector(int channels, int samplesPerFrame, std::vector<uint8_t>& out)
        : block_(channels, samplesPerFrame), out_(out) {}
    void AddSample(int channel, int16_t s) override { block_.Add(channel, s); }
    void AddSamples(int channel, const int16_t* s, int n) override { block_.AddRun(channel, s, n); }
    int16_t* Reserve(int channels, int n) override { return block_.Reserve(channels, n); }
    bool WriteOut(int) override {
        // The count is taken before Rewind. Each sample adds two bytes, so 2304 samples grow the
        // vector by 4608.
        const size_t n = block_.Filled();
        block_.Rewind();
        const size_t at = out_.size();
        out_.resize(at + n * 2);
        PcmToBytes(block_.Data(), n, out_.data() + at);
        return true;
    }

private:
    PcmBlock block_;
    std::vector<uint8_t>& out_;
};

}  // namespace

std::optional<plat::WavData> DecodeMpegFileToPcm(std::string_view path) {
    std::unique_ptr<Ibitstream> stream = OpenBitstream(path, {});
    if (!stream || !stream->Usable()) return std::nullopt;
    Header header;
    Crc16* crc = nullptr;
    if (!header.ReadNextFrame(*stream, &crc)) return std::nullopt;
    plat::WavData pcm;
    const int channels = FrameDecoder::OutputChannels(header, 0);
    pcm.format = {uint16_t(channels), uint32_t(header.Frequency()), 16};
    // Holds a reference to pcm.samples, so pcm has to outlive it.
    PcmCollector out(channels, header.SamplesPerFrame(), pcm.samples);
    FrameDecoder decoder(*stream, header, out);
    // The first header is already in hand, so its frame is decoded before the next one is looked
    // for.
    do {
        decoder.DecodeFrame(crc);
    } while (header.ReadNextFrame(*stream, &crc));
    if (pcm.samples.empty()) return std::nullopt;
    return pcm;
}

}  // namespace mpeg
