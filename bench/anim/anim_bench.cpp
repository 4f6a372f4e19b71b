// Stepping a 640 × 480 FLC of 200 frames (written by our writer at start):
// TFLX::Step over the preloaded stream against libavcodec's flic decoder fed
// the same frames as packets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "foundation/File.h"
#include "drawing/Flic.h"

namespace {

// Times one pass over the same FLC stream in two decoders. The first call of Data() builds the
// shared Fixture: Picture draws the frames, TFLX writes them to a temporary file, and the file's
// bytes are kept in memory with the place of each frame. BM_TFLX_Step puts those bytes back into a
// file for the reader, while BM_Libavcodec_Flic copies them into packets frame by frame. Both
// fetch the data before their timed loop, so drawing and writing stay out of the times.
constexpr int kW = 640, kH = 480, kFrames = 200;

// Moving discs over a ramp, a scrolling band and a palette that cycles a few entries.
std::unique_ptr<plat::TDib> Picture(int k) {
    auto d = std::make_unique<plat::TDib>(kW, kH, 8, 256);
    // Only the third component of entries 240 to 255 moves with k: entry 240 has 1680 & 0xFF = 144
    // at k = 0 and 153 at k = 1. The pixels below use indices 0 to 95 and 100 to 203, so the
    // cycling changes the palette but no pixel's colour.
    for (int i = 0; i < 256; ++i)
        d->Colors()[i] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7 + (i >= 240 ? 9 * k : 0)) & 0xFF), 0};
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = d->Row(y);
        for (int x = 0; x < kW; ++x) row[x] = uint8_t((x / 16 + y / 16) % 64);
        if (y >= 200 && y < 260)
            for (int x = 0; x < kW; ++x) row[x] = uint8_t(64 + ((x + 3 * k) / 5) % 32);
    }
    for (int b = 0; b < 6; ++b) {
        // The centre wraps at the right edge but the disc does not: what lies outside the picture
        // is cut off by the test below, whose 784 is the radius 28 squared.
        const int cx = (60 + b * 97 + 4 * k) % kW, cy = 80 + b * 60 + int(30 * std::sin(0.1 * k + b));
        for (int y = cy - 28; y <= cy + 28; ++y)
            for (int x = cx - 28; x <= cx + 28; ++x)
                if (x >= 0 && y >= 0 && x < kW && y < kH && (x - cx) * (x - cx) + (y - cy) * (y - cy) < 784)
                    d->Row(y)[x] = uint8_t(100 + 20 * b + (k % 4));
    }
    return d;
}

struct Fixture {
    std::string path;
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> frames;  // offset, size (without the ring frame)
    Fixture() {
        path = (std::filesystem::temp_directory_path() / "anim_bench.flc").string();
        TFLX w;
        auto first = Picture(0);
        if (!w.Create(path, 40, first.get(), true)) std::abort();
        for (int k = 1; k < kFrames; ++k) {
            auto p = Picture(k);
            if (!w.AppendFrame(p.get())) std::abort();
        }
        if (!w.FinishWriting(first.get())) std::abort();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        bytes.resize(std::filesystem::file_size(path));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
        std::filesystem::remove(path);
        // The first frame follows the 128-byte FLC header. The 4-byte size at a frame's start
        // counts the whole frame, so adding it gives the next offset; stopping after kFrames
        // leaves the ring frame out.
        size_t pos = 128;
        for (int k = 0; k < kFrames; ++k) {
            uint32_t size = 0;
            std::memcpy(&size, bytes.data() + pos, 4);
            frames.push_back({pos, size});
            pos += size;
        }
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_TFLX_Step(benchmark::State& state) {
    // The reader preloads the stream, so it reads no file while stepping.
    const std::string path = Data().path;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(Data().bytes.data(), 1, Data().bytes.size(), out);
    std::fclose(out);
    TFile file;
    file.OpenNative(path, TFile::ReadOnly);
    TFLX flx(file, true, false, true);
    std::filesystem::remove(path);
    if (!flx.Valid()) {
        state.SkipWithError("reader invalid");
        return;
    }
    for (auto _ : state) {
        flx.Rewind();
        for (int k = 1; k < kFrames; ++k) flx.Step();
        benchmark::DoNotOptimize(flx.FrameDib()->Bits()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_TFLX_Step)->Unit(benchmark::kMillisecond);

void BM_Libavcodec_Flic(benchmark::State& state) {
    const Fixture& d = Data();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLIC);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = kW;
    ctx->height = kH;
    // The decoder takes the FLC header from extradata. The buffer must come from libavutil's
    // allocator because avcodec_free_context frees it, and libavcodec wants zeroed padding behind
    // it.
    ctx->extradata = static_cast<uint8_t*>(av_mallocz(128 + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(ctx->extradata, d.bytes.data(), 128);
    ctx->extradata_size = 128;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("decoder not opened");
        return;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint8_t> buf;
    for (auto _ : state) {
        for (const auto& [offset, size] : d.frames) {
            av_new_packet(pkt, int(size));
            std::memcpy(pkt->data, d.bytes.data() + offset, size);
            avcodec_send_packet(ctx, pkt);
            // The codec keeps its own reference to the sent data, so the packet can be emptied
            // here and filled anew for the next frame.
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                benchmark::DoNotOptimize(frame->data[0][0]);
                av_frame_unref(frame);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
}
BENCHMARK(BM_Libavcodec_Flic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
