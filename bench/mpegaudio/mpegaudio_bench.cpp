// Decoding 120 s streams to 16-bit PCM in memory: ours against libmpg123.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mpeg/FrameDecoder.h"

namespace {

// Each benchmark fetches a whole stream from memory, sets up a fresh decoder in every pass and
// decodes to the end. Stream() keeps one buffer for "music.mp3" and one for any other name,
// reading the file on the first call; a file that can't be read leaves the buffer empty, which
// both benchmarks test before they start. Both report the PCM size of their last pass, so the two
// outputs can be compared.
const std::vector<uint8_t>& Stream(const char* name) {
    static std::vector<uint8_t> mp3, mp2;
    std::vector<uint8_t>& v = std::string(name) == "music.mp3" ? mp3 : mp2;
    if (v.empty()) {
        std::ifstream f(std::string(BENCH_STREAM_DIR) + "/" + name, std::ios::binary);
        v.assign(std::istreambuf_iterator<char>(f), {});
    }
    return v;
}

void Ours(benchmark::State& state, const char* name) {
    const std::vector<uint8_t>& bytes = Stream(name);
    if (bytes.empty()) {
        state.SkipWithError("stream missing");
        return;
    }
    mpeg::MemorySink sink;
    for (auto _ : state) {
        sink.bytes.clear();
        // Room for 120 s of 44.1 kHz stereo at 4 bytes per sample pair: 21,168,000 bytes, plus
        // 100,000 spare.
        sink.bytes.reserve(120 * 44100 * 4 + 100000);
        mpeg::Ibitstream stream(std::make_unique<mpeg::MemoryViewSource>(bytes.data(), bytes.size()));
        mpeg::Header header;
        mpeg::Crc16* crc;
        // The first header must be read before the output and the decoder are built, because
        // channel count and samples per frame come from it.
        if (!header.ReadNextFrame(stream, &crc)) {
            state.SkipWithError("no frame");
            return;
        }
        mpeg::FileObuffer out(mpeg::FrameDecoder::OutputChannels(header, 0), header.SamplesPerFrame(), sink);
        mpeg::FrameDecoder decoder(stream, header, out);
        // The first header has already been read, so decoding comes before the next read; testing
        // first would skip a frame.
        do decoder.DecodeFrame(crc);
        while (header.ReadNextFrame(stream, &crc));
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["pcm_bytes"] = double(sink.bytes.size());
}

void Mpg123(benchmark::State& state, const char* name) {
    const std::vector<uint8_t>& bytes = Stream(name);
    if (bytes.empty()) {
        state.SkipWithError("stream missing");
        return;
    }
    std::vector<unsigned char> pcm(120 * 44100 * 4 + 100000);
    size_t total = 0;
    for (auto _ : state) {
        int err;
        mpg123_handle* mh = mpg123_new(nullptr, &err);
        mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET, 0);
        // Without gapless mode mpg123 keeps the encoder's delay and padding samples in its output.
        mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        // Clearing all formats and then allowing one makes 44.1 kHz 16-bit stereo the only
        // possible output.
        mpg123_format_none(mh);
        mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(mh);
        mpg123_feed(mh, bytes.data(), bytes.size());
        total = 0;
        for (;;) {
            size_t done = 0;
            int r = mpg123_read(mh, pcm.data() + total, pcm.size() - total, &done);
            total += done;
            // A new format is announced before its samples and is no error, so reading goes on.
            // Once the fed bytes are used up, mpg123 asks for more, which is not MPG123_OK and
            // ends the loop.
            if (r == MPG123_NEW_FORMAT) continue;
            if (r != MPG123_OK || total >= pcm.size()) break;
        }
        benchmark::DoNotOptimize(pcm.data());
        mpg123_delete(mh);
    }
    state.counters["pcm_bytes"] = double(total);
}

}  // namespace

BENCHMARK_CAPTURE(Ours, LayerIII, "music.mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mpg123, LayerIII, "music.mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, LayerII, "music.mp2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mpg123, LayerII, "music.mp2")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
