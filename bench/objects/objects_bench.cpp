// Changing pages on a book whose pages hold 200 text and picture objects each,
// against repainting one such page whole.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/BookStruct.h"
#include "core/BookWriter.h"
#include "core/DrawInfo.h"
#include "core/ObjectElement.h"
#include "gdi/Gdi.h"
#include "pictures/PictureKinds.h"
#include "pictures/PictureObject.h"
#include "objects/ObjectKinds.h"
#include "objects/TextObject.h"

namespace {

// A generated book is written to the temporary folder once, and both benchmarks open it from
// there. One loads the next page and paints it in each pass; the other loads a single page before
// the loop and only paints. Both draw through PaintPage() into an off-screen image, so their
// difference is mainly the cost of loading. main() registers the object kinds before any page is
// loaded and deletes the book at the end.
constexpr int kPages = 10;
constexpr int kObjectsPerPage = 200;
constexpr int kPageW = 800, kPageH = 600;

std::unique_ptr<plat::TDib> Picture(int seed) {
    auto dib = std::make_unique<plat::TDib>(64, 48, 24);
    // A row is 64 * 3 bytes, and the cast keeps the low 8 bits of the sum. The seeds used are the
    // odd numbers 1 to 199, all below 256, so no two pictures on a page are alike.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 3; ++x) dib->Row(y)[x] = uint8_t(x * 3 + y * 5 + seed);
    return dib;
}

const std::string& BookPath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "qmv_objects_bench.zqv";
        TWriterBook book;
        book.Options.Flags |= kOptRuntimeFile;
        for (int n = 0; n < kPages; ++n) {
            TWriterPage& page = book.Pages.emplace_back();
            page.PageId = n + 1;
            for (int i = 0; i < kObjectsPerPage; ++i) {
                TWriterObject& o = page.Objects.emplace_back();
                const bool text = i % 2 == 0;
                o.Info.Header.Kind = text ? 0 : 1;
                // Ids stay unique across the book as long as a page holds at most 1000 objects:
                // the third page (n = 2) has 2000 to 2199.
                o.Info.Header.Id = n * 1000 + i;
                // Twenty columns by ten rows. The step is 40 and the width 60, so neighbours in a
                // row overlap by 20; object 21 sits at x = 40, y = 60.
                const int x = (i % 20) * 40, y = (i / 20) * 60;
                o.Info.Geometry.Rect = {x, y, x + 60, y + 45};
                o.Info.Style.Flags |= kStylePageObject | (text ? 0 : kStyleScaleSize);
                if (text) {
                    auto d = std::make_unique<TTextData>();
                    d->Text = "Objekt " + std::to_string(i) + " der Seite " + std::to_string(n + 1);
                    // Text objects have even indexes, so i % 4 == 0 gives every second one a
                    // shadow: 50 of the 100 on a page.
                    d->Flags = kTextWrap | (i % 4 == 0 ? kTextShadow : 0);
                    o.Data = std::move(d);
                } else {
                    auto d = std::make_unique<TPictureData>();
                    d->Flags = 0;  // embedded picture
                    d->Picture = Picture(i);
                    o.Data = std::move(d);
                }
            }
        }
        std::string error;
        if (!WriteBookFiles(book, p.string(), kWriterMajor, kWriterMinor, &error))
            std::fprintf(stderr, "%s\n", error.c_str());
        return p.string();
    }();
    return path;
}

void PaintPage(TObjectManager& page, QImage& target) {
    // The image is cleared first, so nothing of the previous pass shows through. Objects are then
    // painted in list order.
    target.fill(Qt::white);
    plat::TDC dc(target);
    TObjectDrawInfo info;
    info.Dc = info.FrameDc = &dc;
    info.UpdateRect = {0, 0, kPageW, kPageH};
    info.Flags = 3;
    for (auto& o : page.Objects) {
        o->Visible = true;
        o->Paint(info);
    }
}

// A page change: the previous page is cleared, the next one read with its
// objects made by the factories, and the page painted once.
void BM_PageChange(benchmark::State& state) {
    TBookStruct book;
    book.FontManager.SetInstaller({});
    // The first call of BookPath() writes the book, and it happens here, ahead of the timed loop.
    if (!book.OpenRuntimeFile(BookPath(), true)) state.SkipWithError("book not accepted");
    QImage target(kPageW, kPageH, QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state) {
        book.LoadPageRecord(n);
        PaintPage(*book.PageManager, target);
        // Going round all ten pages means that no pass loads the page that is already there.
        n = (n + 1) % kPages;
    }
    state.counters["objects"] = double(book.PageManager->Objects.size());
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond);

// One full repaint of a loaded page.
void BM_FullRepaint(benchmark::State& state) {
    TBookStruct book;
    book.FontManager.SetInstaller({});
    if (!book.OpenRuntimeFile(BookPath(), true)) state.SkipWithError("book not accepted");
    book.LoadPageRecord(0);
    QImage target(kPageW, kPageH, QImage::Format_RGB32);
    for (auto _ : state) PaintPage(*book.PageManager, target);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this must come first. The last
    // argument 0 keeps a value the user has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterObjectKinds();
    RegisterPictureKinds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(BookPath());
    return 0;
}
