// Opening a 500-page book and loading every page, against reading the same
// file's bytes once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/BookStruct.h"
#include "core/BookWriter.h"
#include "core/ObjectKind.h"

namespace {

// Compares loading a whole book with merely reading its file. BookPath builds the book in memory
// on its first call, writes it to the temporary folder and gives the same path to both benchmarks.
// BM_OpenAndLoadEveryPage opens it with a new TBookStruct in each iteration and loads the pages in
// order, while BM_ReadFileBytes gives the floor that the disk read alone sets.
constexpr int kPages = 500;
constexpr int kObjectsPerPage = 8;

const std::string& BookPath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "qmv_book_bench.zqv";
        TWriterBook book;
        book.Options.Flags |= kOptRuntimeFile;
        for (int n = 0; n < kPages; ++n) {
            TWriterPage& page = book.Pages.emplace_back();
            page.PageId = n + 1;
            for (int i = 0; i < kObjectsPerPage; ++i) {
                TWriterObject& o = page.Objects.emplace_back();
                o.Info.Header.Kind = int16_t(i % kObjectKindCount);
                // Steps of 100 keep the ids of different pages apart: page index 2 has 200 to 207.
                // The last page ends at 49907, well below the global objects' 900000.
                o.Info.Header.Id = n * 100 + i;
                o.Info.Geometry.Group = int16_t(i % 3);
                o.Info.Style.Flags |= kStylePageObject;
                auto data = std::make_unique<TPlaceholderData>();
                data->Tail.assign(200, 'x');
                o.Data = std::move(data);
            }
            page.EnterActions[0].Flags |= 1;
            page.EnterActions[0].Text1 = "C:\\MEDIA\\CLIP.AVI";
            page.HasTabOrder = true;
            page.TabOrder.Add(n * 100);
            page.TabOrder.Add(n * 100 + 1);
        }
        for (int i = 0; i < 4; ++i) {
            TWriterObject& g = book.GlobalObjects.emplace_back();
            g.Info.Header.Kind = ObjectKind::Button;
            g.Info.Header.Id = 900000 + i;
            // Global objects are marked the opposite way to the page objects above: the page bit
            // is cleared, and the flag for own data is set.
            g.Info.Style.Flags = (g.Info.Style.Flags & ~kStylePageObject) | kStyleGlobalOwnData;
        }
        std::string error;
        // A failed write is only printed and the path is returned all the same; a book that cannot
        // be opened then shows up as an error in BM_OpenAndLoadEveryPage.
        if (!WriteBookFiles(book, p.string(), kWriterMajor, kWriterMinor, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        return p.string();
    }();
    return path;
}

void BM_OpenAndLoadEveryPage(benchmark::State& state) {
    const std::string& path = BookPath();
    for (auto _ : state) {
        TBookStruct book;
        book.FontManager.SetInstaller({});
        if (!book.OpenRuntimeFile(path, true)) state.SkipWithError("book not accepted");
        size_t objects = 0;
        for (int n = 0; n < book.PageCount(); ++n) {
            book.LoadPageRecord(n);
            objects += book.PageManager->Objects.size();
        }
        benchmark::DoNotOptimize(objects);
    }
    // Both benchmarks count the file's size once per iteration, so their bytes per second can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OpenAndLoadEveryPage)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytes(benchmark::State& state) {
    const std::string& path = BookPath();
    std::vector<char> buffer(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        in.read(buffer.data(), std::streamsize(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
