// One title frame of Vialoid with 4020 stars, 32 bouncing sprites, the logo and
// the menu box, then the 8-bit front buffer to the window: our palette expansion
// and whole-factor scaling against QImage's Indexed8 -> RGB32 conversion and scaling.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>

#include "Game.h"
#include "screen8/ScreenWindow.h"

namespace {

// Reports success for the saving calls and does nothing on any of them, so a run writes no
// configuration or screenshot and a quit request does not end the benchmark.
class NoHost : public vialoid::GameHost {
    bool WriteConfig(const vialoid::ConfigRecord&) override { return true; }
    bool SaveScreenshot(const std::string&) override { return true; }
    void Quit() override {}
};

// Each benchmark function builds its own before its timed loop. The game is declared after the
// screen, library, host and generator handed to its constructor, so it is destroyed before them.
struct Title {
    plat::TDGCScreen screen;
    plat::TDGCImageLib lib;
    NoHost host;
    // The fixed seed gives each benchmark the same random sequence to start from.
    vialoid::MtRandom rnd{42};
    std::unique_ptr<vialoid::VialoidGame> game;
    uint64_t now = 0;

    Title() {
        lib.LoadFile(std::string(QMV_BINARY_DIR) + "/bin/vialoid/graphs.dat", vialoid::kImageCount);
        screen.SetPalette(lib.GetPalette());
        game = std::make_unique<vialoid::VialoidGame>(screen, lib, nullptr, host, rnd, vialoid::ConfigRecord::Defaults());
        // Fade steps still pending after this call are run to their end here, so the timed loops
        // do not start in the middle of a fade.
        game->Initialize(now);
        while (screen.Fading()) screen.FadeStep();
        game->Stars->count = vialoid::TStarField::kMaxStars;
    }
    void Frame() {
        // The clock is simulated: the game advances by 16 per frame however long the frame really
        // took.
        now += 16;
        game->Frame(now);
        screen.Flip();
    }
};

// Times the game's frame together with the conversion; BM_TitleFrameGameOnly gives the share of
// the game. Factor 2 turns 640 x 480 into the 1280 x 960 that the Qt variant also produces.
void BM_TitleFrameOurs(benchmark::State& state) {
    Title t;
    QImage rgb;
    for (auto _ : state) {
        t.Frame();
        plat::ExpandPaletteScaled(t.screen.Shown(), t.screen.ShownPalette(), 2, rgb);
        benchmark::DoNotOptimize(rgb.constBits());
    }
}
BENCHMARK(BM_TitleFrameOurs)->Unit(benchmark::kMicrosecond);

void BM_TitleFrameQtIndexed8(benchmark::State& state) {
    Title t;
    QImage indexed(640, 480, QImage::Format_Indexed8);
    for (auto _ : state) {
        t.Frame();
        const plat::Surface8& s = t.screen.Shown();
        const plat::Palette8 pal = t.screen.ShownPalette();
        // The table is rebuilt for each frame, as the shown palette is fetched anew each time.
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) table[i] = qRgb(pal[i].r, pal[i].g, pal[i].b);
        indexed.setColorTable(table);
        // Copied row by row, because the surface's pitch and the image's line length need not
        // agree.
        for (int y = 0; y < 480; ++y) std::memcpy(indexed.scanLine(y), s.Pixels() + y * s.Pitch(), 640);
        const QImage scaled = indexed.convertToFormat(QImage::Format_RGB32).scaled(1280, 960);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_TitleFrameQtIndexed8)->Unit(benchmark::kMicrosecond);

// The game's own part alone: stars, sprites, logo and menu box into the back buffer.
void BM_TitleFrameGameOnly(benchmark::State& state) {
    Title t;
    for (auto _ : state) {
        t.Frame();
        benchmark::DoNotOptimize(t.screen.Front().Pixels());
    }
}
BENCHMARK(BM_TitleFrameGameOnly)->Unit(benchmark::kMicrosecond);

// The one frame is drawn before the loop, so only expansion and scaling are timed.
void BM_ExpandAndScaleOurs(benchmark::State& state) {
    Title t;
    t.Frame();
    QImage rgb;
    for (auto _ : state) {
        plat::ExpandPaletteScaled(t.screen.Front(), t.screen.GetPalette(), 2, rgb);
        benchmark::DoNotOptimize(rgb.constBits());
    }
}
BENCHMARK(BM_ExpandAndScaleOurs)->Unit(benchmark::kMicrosecond);

void BM_ExpandAndScaleQt(benchmark::State& state) {
    Title t;
    t.Frame();
    QImage indexed(640, 480, QImage::Format_Indexed8);
    // Filled once outside the loop, so the timed part only hands the finished table to the image.
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) table[i] = qRgb(t.screen.GetPalette()[i].r, t.screen.GetPalette()[i].g, t.screen.GetPalette()[i].b);
    for (auto _ : state) {
        indexed.setColorTable(table);
        for (int y = 0; y < 480; ++y) std::memcpy(indexed.scanLine(y), t.screen.Front().Pixels() + y * 640, 640);
        const QImage scaled = indexed.convertToFormat(QImage::Format_RGB32).scaled(1280, 960);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_ExpandAndScaleQt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
