// MPEG audio decoder: any bytes decode frame by frame or are refused, with
// every frame's output inside its size; a seek and more frames afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mpeg/FrameDecoder.h"

namespace {

// Decodes up to 300 frames from memory, then seeks and decodes up to four more. The decoder hands
// its samples to this sink, which only counts them; the counts are checked and cleared at
// WriteOut, so the limit holds between two such calls.
class Counter : public mpeg::Obuffer {
public:
    void AddSample(int channel, int16_t) override { ++samples[channel & 1]; }
    void AddSamples(int channel, const int16_t*, int n) override { samples[channel & 1] += size_t(n); }
    bool WriteOut(int) override {
        // At most 2304 samples per channel, and the second channel never has more than the first.
        if (samples[0] > 1152 * 2 || samples[1] > samples[0]) std::abort();
        samples[0] = samples[1] = 0;
        return true;
    }
    size_t samples[2] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mpeg::Ibitstream stream(std::make_unique<mpeg::MemoryViewSource>(data, size));
    mpeg::Header header;
    mpeg::Crc16* crc;
    if (!header.ReadNextFrame(stream, &crc)) return 0;
    if (header.FrameLength() > mpeg::Ibitstream::kBufferBytes) std::abort();
    Counter out;
    mpeg::FrameDecoder decoder(stream, header, out, int(size % 4));
    int frames = 0;
    // The first header was read above, so decoding comes before the next read.
    do decoder.DecodeFrame(crc);
    while (++frames < 300 && header.ReadNextFrame(stream, &crc));
    if (header.SeekToFrame(stream, int(size % 5))) {
        decoder.Reset();
        // No ReadNextFrame has set crc for the frame sought, so it is chosen here.
        crc = header.ProtectionBit() ? nullptr : header.Crc();
        for (int i = 0; i < 4; ++i) {
            decoder.DecodeFrame(crc);
            if (!header.ReadNextFrame(stream, &crc)) break;
        }
    }
    return 0;
}
