// Drawing the 96 × 96 cells of a slide list over 100 JPEG pictures (640 × 480):
// first from the pictures (decode, shrink, write the cached thumbnail), then
// from the thumbnail cache.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "core/ObjectKind.h"
#include "core/ObjectWindow.h"
#include "controls/DrawHelpers.h"
#include "fs/Path.h"
#include "images/LoadImage.h"
#include "slideshow/DiaWindow.h"

namespace {

// Writes a folder of generated JPEG files, builds a slide window object over it and times the
// drawing of its cells with an empty and with a filled thumbnail cache. Both benchmarks use the
// same Window and DrawAll; they differ in whether InitSlideModule runs before each pass or just
// once before the loop. Main has to install the picture loader before anything is drawn.
constexpr int kPictures = 100;

// A folder of pictures with gradients and a pattern, so no two decode alike.
const std::string& Folder() {
    static const std::string folder = [] {
        const auto dir = std::filesystem::temp_directory_path() / "qmv_slideshow_bench";
        std::filesystem::create_directories(dir);
        for (int i = 0; i < kPictures; ++i) {
            const auto path = dir / ("bild" + std::to_string(i) + ".jpg");
            // Pictures from an earlier run are kept, so a change to the pattern or size takes
            // effect only once the folder is emptied.
            if (std::filesystem::exists(path)) continue;
            QImage img(640, 480, QImage::Format_RGB32);
            // The mask wraps each channel at 256: in picture 1 the pixel (255, 0) becomes red 2,
            // green 7, blue 10.
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    img.setPixel(x, y, qRgb((x + 3 * i) & 255, (y + 7 * i) & 255, ((x ^ y) + 11 * i) & 255));
            img.save(QString::fromStdString(path.string()), "JPG", 90);
        }
        return plat::ToWindowsPath(dir);
    }();
    return folder;
}

struct Window {
    // Declared before the object that points to it, because members are destroyed in reverse
    // order.
    TObjectWindow page{"", true};
    std::unique_ptr<TDiaWindowObject> object;
    Window() {
        auto* d = new TDiaWindowData();
        d->PictureFolder = Folder();
        d->Flags = 0xA;
        TObjectInfo info;
        info.Header.Kind = ObjectKind::DiaWindow;
        // 960 / 96 is 10, so the area has room for 10 × 10 cells, one per picture.
        info.Geometry.Rect = {0, 0, 960, 960};
        object = std::make_unique<TDiaWindowObject>(&page, info, d);
    }
    // Calls the cell drawing directly for the whole model, without a paint event; DoNotOptimize
    // keeps the unused results from being dropped.
    void DrawAll() {
        for (int i = 0; i < int(object->Model()->Items.size()); ++i)
            benchmark::DoNotOptimize(object->DrawCell(i, false, false));
    }
};

void BM_DrawFromPictures(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        // The cache is emptied for every pass, but the time this takes stays out of the figure.
        state.PauseTiming();
        InitSlideModule();  // an empty cache; the previous one's files go
        state.ResumeTiming();
        w.DrawAll();
    }
    state.counters["cells"] = double(w.object->Model()->Items.size());
}
BENCHMARK(BM_DrawFromPictures)->Unit(benchmark::kMillisecond);

void BM_DrawFromCache(benchmark::State& state) {
    Window w;
    InitSlideModule();
    // This untimed pass fills the cache, so the loop does not measure the first decoding.
    w.DrawAll();
    for (auto _ : state) w.DrawAll();
    state.counters["cells"] = double(w.object->Model()->Items.size());
}
BENCHMARK(BM_DrawFromCache)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    SetPictureLoader({[](const std::string& name) { return img::LoadImageAsDib(name); }, {}, {}, {}});
    RegisterDiaStrings();
    InitSlideModule();
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ExitSlideModule();
    return 0;
}
