// A rich document from the start of its load to its first page drawn, as the
// document object shows it (file read, RTF read into the control, the window
// with its bar fitted, the first page laid out and painted), against
// `unrtf --html FILE` converting the same file (a process, output to
// /dev/null); beside them the same load with all lines counted (what the
// window then does between events), and plain documents of the same size in
// the plain-text window the document object shows them in.
// The RTF files are written at start: short formatted paragraphs, and in the
// "mixed" files a picture every 200 paragraphs and a three-row table every 150.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Spawn.h"

#include "fs/FileOps.h"
#include "richedit/RichEdit.h"
#include "richedit/RichEditWidget.h"
#include "text/QtText.h"

namespace fsys = std::filesystem;

namespace {

struct Shape {
    const char* name;
    size_t size;
    bool mixed;
};
constexpr Shape kShapes[] = {{"small", 64u << 10, true}, {"1 MB", 1100u << 10, false}, {"1 MB mixed", 1100u << 10, true},
                             {"4.5 MB mixed", 4500u << 10, true}};

// The run's files go when it ends.
const fsys::path& Root() { return ScratchRoot("qmv_richtext_bench"); }


// A 32 x 24 picture as a DIB of 24 bits, in hex.
std::string PictureHex() {
    std::string dib(40, '\0');
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) dib[at + i] = char(v >> (8 * i)); };
    put32(0, 40);
    put32(4, 32);
    put32(8, 24);
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) dib += {char(x * 8), char(y * 10), char((x ^ y) * 8)};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : dib) out += {hex[c >> 4], hex[c & 15]};
    return out;
}

std::string MakeRtf(const Shape& shape) {
    static const char* words[] = {"Seite", "Bild", "Ton", "Archiv", "Kapitel", "Datei", "Ordner", "Text", "und",
                                  "Gr\\'f6\\'dfe"};
    std::mt19937 rng(5);
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\n\\f0\\fs20 ";
    const std::string picture = PictureHex();
    for (int n = 1; out.size() < shape.size; ++n) {
        if (shape.mixed && n % 200 == 0) {
            out += "\\pard{\\pict\\dibitmap0\\picw32\\pich24\\picwgoal480\\pichgoal360 " + picture + "}\\par\n";
        } else if (shape.mixed && n % 150 == 0) {
            for (int r = 0; r < 3; ++r)
                out += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl Zelle " + std::to_string(r) +
                       "\\cell {\\b B}\\cell C\\cell\\row\n";
            out += "\\pard ";
        } else {
            out += "\\pard Absatz " + std::to_string(n) + " {\\b " + words[rng() % 10] + " " + words[rng() % 10] +
                   "} {\\cf1 rot} {\\f1\\i " + words[rng() % 10] + "}\\par\n";
        }
    }
    return out + "}";
}

// Plain 1252 text of about the same size, CR LF lines.
std::string MakePlain(size_t size) {
    static const char* words[] = {"Seite", "Bild", "Ton", "Archiv", "Kapitel", "Datei", "Ordner", "Text", "und"};
    std::mt19937 rng(5);
    std::string out;
    for (int n = 1; out.size() < size; ++n)
        out += "Absatz " + std::to_string(n) + " " + words[rng() % 9] + " " + words[rng() % 9] + " rot " +
               words[rng() % 9] + "\r\n";
    return out;
}

const fsys::path& File(int index, bool rich) {
    static std::map<std::pair<int, bool>, fsys::path> made;
    fsys::path& file = made[{index, rich}];
    if (!file.empty()) return file;
    fsys::create_directories(Root());
    file = Root() / ("doc" + std::to_string(index) + (rich ? ".rtf" : ".txt"));
    std::ofstream(file, std::ios::binary) << (rich ? MakeRtf(kShapes[index]) : MakePlain(kShapes[index].size));
    return file;
}

const fsys::path& UnrtfFolder() {
    static const fsys::path folder = [] {
        fsys::path f = Root() / "unrtf-pictures";
        fsys::create_directories(f);
        return f;
    }();
    return folder;
}

// From the load to the first page drawn, as the document object shows it;
// allLines also counts every line.
void ShowDocument(const fsys::path& file, bool allLines = false) {
    std::optional<std::string> bytes = plat::ReadWholeFileNative(file);
    plat::TRichEditControl control;
    plat::TRichEditWidget window(control);
    window.SetVerticalScrollBar(true);
    window.resize(600, 440);
    control.LoadBytes(bytes ? *bytes : std::string());
    window.Refresh();
    QImage page(600, 440, QImage::Format_RGB32);
    window.render(&page);
    if (allLines) benchmark::DoNotOptimize(control.LineCount());
}

void Label(benchmark::State& state, const fsys::path& file) {
    const auto size = fsys::file_size(file);
    state.SetLabel(std::string(kShapes[state.range(0)].name) + ", " + std::to_string(size >> 10) + " KB");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_RichDocument(benchmark::State& state) {
    const fsys::path& file = File(int(state.range(0)), true);
    for (auto _ : state) ShowDocument(file);
    Label(state, file);
}

void BM_RichDocumentAllLines(benchmark::State& state) {
    const fsys::path& file = File(int(state.range(0)), true);
    for (auto _ : state) ShowDocument(file, true);
    Label(state, file);
}

void BM_UnrtfHtml(benchmark::State& state) {
    const fsys::path& file = File(int(state.range(0)), true);
    for (auto _ : state)
        // unrtf writes a document's pictures into its working folder: a scratch folder, never the caller's.
        if (SpawnQuiet({"unrtf", "--html", file.string()}, UnrtfFolder()) != 0) state.SkipWithError("unrtf failed or missing");
    Label(state, file);
}

// A plain document as the document object shows one: its whole text in a
// plain-text window with a vertical bar, the first page painted.
void ShowPlainDocument(const fsys::path& file) {
    std::optional<std::string> bytes = plat::ReadWholeFileNative(file);
    QPlainTextEdit window;
    window.setReadOnly(true);
    window.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    window.resize(600, 440);
    window.setPlainText(plat::FromCp1252(bytes ? *bytes : std::string()));
    QImage page(600, 440, QImage::Format_RGB32);
    window.render(&page);
}

void BM_PlainDocument(benchmark::State& state) {
    const fsys::path& file = File(int(state.range(0)), false);
    for (auto _ : state) ShowPlainDocument(file);
    Label(state, file);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(std::size(kShapes)); ++i) b->Arg(i);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

BENCHMARK(BM_RichDocument)->Apply(Sizes);
BENCHMARK(BM_RichDocumentAllLines)->Apply(Sizes);
BENCHMARK(BM_UnrtfHtml)->Apply(Sizes);
BENCHMARK(BM_PlainDocument)->Apply(Sizes);

// Keeps the median (or the single run's) wall time of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            if (!aggregate && run.repetitions > 1) continue;
            const std::string name = run.run_name.function_name;
            const int arg = std::stoi(run.run_name.args.empty() ? "0" : run.run_name.args);
            times[name][arg] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, std::map<int, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Five repetitions of each, interleaved, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5", mix = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!given) args.insert(args.begin() + 1, {reps.data(), mix.data(), aggregates.data()});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Ratio of our time to unrtf's on each file: below 1 is faster.
    const auto& ours = reporter.times["BM_RichDocument"];
    const auto& peer = reporter.times["BM_UnrtfHtml"];
    const auto& all = reporter.times["BM_RichDocumentAllLines"];
    const auto& plain = reporter.times["BM_PlainDocument"];
    std::printf("\n%-14s %14s %14s %8s %16s %8s %14s\n", "file", "rich doc (ms)", "unrtf (ms)", "ratio",
                "all lines (ms)", "ratio", "plain doc (ms)");
    for (int i = 0; i < int(std::size(kShapes)); ++i) {
        auto o = ours.find(i), p = peer.find(i), a = all.find(i), t = plain.find(i);
        if (o == ours.end() || p == peer.end()) continue;
        const double allMs = a == all.end() ? 0.0 : a->second;
        std::printf("%-14s %14.1f %14.1f %8.2f %16.1f %8.2f %14.1f\n", kShapes[i].name, o->second, p->second,
                    o->second / p->second, allMs, allMs / p->second, t == plain.end() ? 0.0 : t->second);
    }
    return 0;
}
