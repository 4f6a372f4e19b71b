// A camera picture on a page: the picture object's load (LoadDibWithPcdSettings
// through the images library, as the player installs it) and its paint into a
// 640 x 480 object, against djpeg decoding the same JPEG to /dev/null and
// ImageMagick's convert reading the same BMP (to its null writer). Pictures of
// 3000 x 2000 and 6000 x 4000; everything runs on one core.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "Spawn.h"
#include "controls/DrawHelpers.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "images/DibReader.h"
#include "images/LoadImage.h"
#include "images/PhotoCd.h"

namespace fsys = std::filesystem;

namespace {

const fsys::path& Root() { return ScratchRoot("qmv_picture_page_bench"); }

// A photo-like 24-bit picture: soft light and colour with some grain.
plat::HGlobal Photo(int w, int h) {
    img::TDIBFile pic(w, h, 24);
    plat::HGlobal block = pic.TakeBlock();
    uint8_t* bits = block->Lock() + 40;
    const size_t row = plat::DibRowBytes(w, 24);
    uint32_t seed = 5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double light = 0.5 + 0.3 * std::sin(x * 0.002) * std::cos(y * 0.003);
            uint8_t* p = bits + size_t(y) * row + 3 * size_t(x);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(255 * light + 40 * std::sin((x + 2 * y) * 0.01 * (c + 1)) + double(seed >> 28),
                                          0.0, 255.0));
        }
    return block;
}

struct Files {
    fsys::path jpg, bmp;
};

const Files& Pictures(int width) {
    static std::map<int, Files> made;
    Files& f = made[width];
    if (!f.jpg.empty()) return f;
    const int height = width * 2 / 3;
    fsys::create_directories(Root());
    const std::string stem = (Root() / ("photo" + std::to_string(width))).string();
    f.bmp = stem + ".bmp";
    f.jpg = stem + ".jpg";
    const plat::HGlobal block = Photo(width, height);
    std::string cause;
    if (!img::WriteBmpFileNative(f.bmp, *block, &cause)) std::fprintf(stderr, "%s: %s\n", f.bmp.c_str(), cause.c_str());
    // cjpeg takes the BMP as its source: a camera's quality.
    if (SpawnQuiet({"sh", "-c", "cjpeg -quality 92 '" + f.bmp.string() + "' > '" + f.jpg.string() + "'"}) != 0)
        std::fprintf(stderr, "cjpeg failed\n");
    return f;
}

// The object's part of a page: the picture loaded by name, then painted
// stretched into its 640 x 480 rectangle.
void ShowOnPage(benchmark::State& state, const fsys::path& file) {
    QImage page(800, 600, QImage::Format_RGB32);
    const std::string winPath = plat::ToWindowsPath(file);
    for (auto _ : state) {
        std::unique_ptr<plat::TDib> pic = LoadDibWithPcdSettings(winPath, 3, 2);
        if (!pic || !pic->Valid()) {
            state.SkipWithError("the picture did not load");
            break;
        }
        plat::TDC dc(page);
        DrawDibBlit(dc, pic.get(), 0, 0, pic->Width(), pic->Height(), 80, 60, 720, 540, true, 0);
        benchmark::DoNotOptimize(page.constBits());
    }
}

void Peer(benchmark::State& state, std::vector<std::string> args) {
    for (auto _ : state)
        if (SpawnQuiet(args) != 0) {
            state.SkipWithError("the peer failed");
            break;
        }
}

void BM_JpegPage(benchmark::State& state) { ShowOnPage(state, Pictures(int(state.range(0))).jpg); }
void BM_JpegPagePeer(benchmark::State& state) {
    Peer(state, {"djpeg", "-outfile", "/dev/null", Pictures(int(state.range(0))).jpg.string()});
}
void BM_BmpPage(benchmark::State& state) { ShowOnPage(state, Pictures(int(state.range(0))).bmp); }
void BM_BmpPagePeer(benchmark::State& state) {
    Peer(state, {"convert", "-limit", "thread", "1", Pictures(int(state.range(0))).bmp.string(), "null:"});
}

BENCHMARK(BM_JpegPage)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegPagePeer)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpPage)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpPagePeer)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    SetPictureLoader({[](const std::string& name) { return img::LoadImageAsDib(name); },
                      [] { return std::pair<int, int>(img::PcdResolution, img::PcdFormat); },
                      [](int resolution, int depth) {
                          img::PcdResolution = int16_t(resolution);
                          img::PcdFormat = int16_t(depth);
                      },
                      [](const std::string&) {}});
    RunOnOneCore();
    // Three repetitions of each (the summary takes their medians) unless the command line says otherwise.
    std::vector<char*> args = WithRepetitions(argc, argv, 3, false);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    TPeerRatioReporter report({{"JPEG page / djpeg", "BM_JpegPage", "BM_JpegPagePeer"},
                               {"BMP page / convert", "BM_BmpPage", "BM_BmpPagePeer"}},
                              3000, 6000);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
