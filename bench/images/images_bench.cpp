// Decoding the same GIF and LZW TIFF files with our readers, giflib, libtiff and
// ImageMagick. The files are written once at start by the outside libraries.
#include "fs/Path.h"
#include "images/GifReader.h"
#include "images/TifReader.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>
#ifdef HAVE_MAGICK
#include <wand/MagickWand.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times several decoders on identical picture files. Make computes the pixels with Channel, once
// with grain and once without, and writes one GIF and three LZW TIFFs into a folder of this
// process; later calls return the same paths. Each benchmark picks its file before the timed loop
// and then opens, decodes and releases it in every iteration. The TIFF variants are numbered 1
// (plain), 2 (predictor) and 3 (smooth), both in Make and in the template arguments. main has the
// files written before the first run and deletes the folder after the last.
constexpr int kW = 1024, kH = 768;

// A picture with smooth areas, edges and (noisy) some grain, like a scanned photo on a page.
// The grain makes LZW output larger than the pixels: every code is one or two bytes.
uint8_t Channel(int x, int y, int c, uint32_t& seed, bool noisy) {
    // The generator's state lives in the caller and advances on every call, noisy or not, so the
    // grain depends on the order of the calls. A fixed start value and loop order give the same
    // picture in every run.
    seed = seed * 1664525u + 1013904223u;
    // Without grain the sum runs from about 18 to 268, and the top three bits of the seed add 0 to
    // 7. The clamp is needed because converting a double above 255 to uint8_t is undefined.
    const double v = 128 + 60 * std::sin(x * 0.013 * (c + 1)) + 50 * std::cos(y * 0.021 + c) +
                     ((x / 64 + y / 48) % 3 == 0 ? 30 : 0) + (noisy ? double(seed >> 29) : 0.0);
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

struct Files {
    std::filesystem::path dir, gif, tifLzw, tifPred, tifSmooth;
};

const Files& Make() {
    static Files f = [] {
        Files out;
        // The process id keeps two runs at the same time from writing and deleting each other's
        // files.
        out.dir = std::filesystem::temp_directory_path() / ("images_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(out.dir);
        out.gif = out.dir / "photo.gif";
        out.tifLzw = out.dir / "photo_lzw.tif";
        out.tifPred = out.dir / "photo_lzw_pred.tif";
        out.tifSmooth = out.dir / "smooth_lzw.tif";
        std::vector<uint8_t> rgb(size_t(kW) * kH * 3), smooth(rgb.size());
        uint32_t seed = 1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) {
                    rgb[(size_t(y) * kW + x) * 3 + c] = Channel(x, y, c, seed, true);
                    smooth[(size_t(y) * kW + x) * 3 + c] = Channel(x, y, c, seed, false);
                }
        // GIF: a 3-3-2 palette.
        GifColorType colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = GifColorType{uint8_t((i >> 5) * 255 / 7), uint8_t((i >> 2 & 7) * 255 / 7), uint8_t((i & 3) * 85)};
        int err = 0;
        GifFileType* g = EGifOpenFileName(out.gif.c_str(), false, &err);
        ColorMapObject* map = GifMakeMapObject(256, colors);
        EGifPutScreenDesc(g, kW, kH, 8, 0, map);
        EGifPutImageDesc(g, 0, 0, kW, kH, false, nullptr);
        std::vector<GifPixelType> line(kW);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * kW + x) * 3];
                // This packing must match the palette above. Red 200, green 100, blue 50 give 6, 3
                // and 0, so the index is 192 + 12 + 0 = 204, and entry 204 shows as 218, 109, 0.
                line[x] = GifPixelType((p[0] >> 5) << 5 | (p[1] >> 5) << 2 | p[2] >> 6);
            }
            EGifPutLine(g, line.data(), kW);
        }
        EGifCloseFile(g, &err);
        // giflib made its own copy of the map for the screen descriptor, so this one is still ours
        // to free.
        GifFreeMapObject(map);
        for (int kind : {1, 2, 3}) {
            const int predictor = kind == 2 ? 2 : 1;
            const std::vector<uint8_t>& src = kind == 3 ? smooth : rgb;
            TIFF* t = TIFFOpen((kind == 1 ? out.tifLzw : kind == 2 ? out.tifPred : out.tifSmooth).c_str(), "w");
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            // The predictor tag belongs to the LZW codec, so libtiff knows it only once the
            // compression has been set. Value 2 stores differences between neighbouring pixels, 1
            // stores the samples as they are.
            TIFFSetField(t, TIFFTAG_PREDICTOR, predictor);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            // With the predictor on, libtiff differences the row in the caller's buffer, so kind 2
            // changes rgb. That is why it must come after the GIF and kind 1, which need the true
            // pixels; kind 3 reads smooth.
            for (int y = 0; y < kH; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(&src[size_t(y) * kW * 3]), uint32_t(y), 0);
            TIFFClose(t);
        }
        return out;
    }();
    return f;
}

void BM_Gif_Ours(benchmark::State& state) {
    const std::string path = Make().gif;
    for (auto _ : state) {
        img::TGIF r;
        if (r.LoadByName(plat::ToWindowsPath(path)) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r.Block());
    }
}

void BM_Gif_Giflib(benchmark::State& state) {
    const std::string path = Make().gif;
    for (auto _ : state) {
        int err = 0;
        GifFileType* g = DGifOpenFileName(path.c_str(), &err);
        if (!g || DGifSlurp(g) != GIF_OK) state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(g->SavedImages[0].RasterBits);
        // Closing also frees the slurped images, so the release of the pixels is part of the
        // measured time.
        DGifCloseFile(g, &err);
    }
}

template <int kKind>
void BM_TifLzw_Ours(benchmark::State& state) {
    const std::string path = kKind == 2 ? Make().tifPred : kKind == 3 ? Make().tifSmooth : Make().tifLzw;
    for (auto _ : state) {
        img::TTIF r;
        if (r.LoadByName(plat::ToWindowsPath(path)) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r.Block());
    }
}

template <int kKind>
void BM_TifLzw_Libtiff(benchmark::State& state) {
    const std::string path = kKind == 2 ? Make().tifPred : kKind == 3 ? Make().tifSmooth : Make().tifLzw;
    std::vector<uint8_t> buffer(size_t(kW) * kH * 3);
    for (auto _ : state) {
        TIFF* t = TIFFOpen(path.c_str(), "r");
        if (!t) state.SkipWithError("libtiff failed");
        const tstrip_t strips = TIFFNumberOfStrips(t);
        const tmsize_t stripSize = TIFFStripSize(t);
        // Strips are full because 16 rows divide 768 evenly: 48 strips of 49152 bytes fill the
        // 2359296-byte buffer exactly, the last one starting at 2310144.
        for (tstrip_t s = 0; s < strips; ++s)
            TIFFReadEncodedStrip(t, s, buffer.data() + size_t(s) * size_t(stripSize), stripSize);
        benchmark::DoNotOptimize(buffer.data());
        TIFFClose(t);
    }
}

#ifdef HAVE_MAGICK
// The file comes as a function, not as a path, because the captures below are registered before
// main runs; a path argument would make Make write the files during static initialisation. The
// wand library is started once, before the first wand is made.
void BM_Magick(benchmark::State& state, const std::filesystem::path& (*file)()) {
    static bool started = [] {
        MagickWandGenesis();
        SetMagickResourceLimit(ThreadResource, 1);  // one thread, like the others
        return true;
    }();
    (void)started;
    const std::string path = file();
    for (auto _ : state) {
        MagickWand* w = NewMagickWand();
        if (MagickReadImage(w, path.c_str()) == MagickFalse) state.SkipWithError("ImageMagick failed");
        DestroyMagickWand(w);
    }
}
const std::filesystem::path& GifFile() { return Make().gif; }
const std::filesystem::path& TifFile() { return Make().tifLzw; }
const std::filesystem::path& TifPredFile() { return Make().tifPred; }
const std::filesystem::path& TifSmoothFile() { return Make().tifSmooth; }
BENCHMARK_CAPTURE(BM_Magick, Gif, &GifFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Magick, TifLzw, &TifFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Magick, TifLzwPredictor, &TifPredFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Magick, TifLzwSmooth, &TifSmoothFile)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Gif_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif_Giflib)->Unit(benchmark::kMillisecond);
// Name replaces the template argument in the report with a readable variant, so that rows for the
// same file share a prefix.
BENCHMARK(BM_TifLzw_Ours<1>)->Name("BM_TifLzw_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TifLzw_Libtiff<1>)->Name("BM_TifLzw_Libtiff")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TifLzw_Ours<2>)->Name("BM_TifLzwPredictor_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TifLzw_Libtiff<2>)->Name("BM_TifLzwPredictor_Libtiff")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TifLzw_Ours<3>)->Name("BM_TifLzwSmooth_Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TifLzw_Libtiff<3>)->Name("BM_TifLzwSmooth_Libtiff")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Called here so that the files exist before any benchmark starts, whichever ones a filter
    // selects.
    Make();
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Make().dir);
    return 0;
}
