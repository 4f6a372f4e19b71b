// The player's long work through the functions its actions run, each with its
// progress window on the offscreen screen over a page of a book, against the
// command a user would run on the same files: unzip (code 15) against
// `unzip -qo`, an installation (code 45) against the LZSS expansion alone and
// against `cp -r` of the files it makes, a folder copy (code 16) against
// `cp -r`. Every row at two sizes, the second twice the first; the summary
// prints the ratio to the peer and how each time grows when the work doubles.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Spawn.h"
#include "TextBytes.h"
#include "actions/ActionTexts.h"
#include "actions/CopyWindow.h"
#include "actions/Progress.h"
#include "core/BookWriter.h"
#include "core/ObjectWindow.h"
#include "fs/CopyEngine.h"
#include "fs/Drives.h"
#include "install/InstallRun.h"
#include "objects/ObjectKinds.h"
#include "objects/TextObject.h"
#include "setupformats/InstallOptions.h"
#include "setupformats/Lzss.h"
#include "setupformats/SetupArchive.h"
#include "foundation/File.h"
#include "sys/MessageBox.h"
#include "zip/ZipExtract.h"

namespace fsys = std::filesystem;

namespace {

const fsys::path& Root() { return ScratchRoot("qmv_longwork_bench"); }


// A tree of files of size bytes in 40 folders (one file when count is 1).
fsys::path Tree(const std::string& name, int count, size_t size) {
    const fsys::path tree = Root() / (name + ".tree");
    if (fsys::exists(tree)) return tree;
    std::mt19937 rng(7);
    for (int f = 0; f < count; ++f) {
        const fsys::path folder = count == 1 ? tree / "daten" : tree / "daten" / ("ordner" + std::to_string(f % 40));
        fsys::create_directories(folder);
        std::ofstream(folder / ("datei" + std::to_string(f) + ".txt"), std::ios::binary) << TextBytes(rng, size);
    }
    return tree;
}

// The seconds a run took, by row, size step (0, 1) and side (player, peer).
std::map<std::string, double> g_seconds;

template <class F>
void Timed(benchmark::State& state, const std::string& key, F&& run, const std::function<void()>& reset) {
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) state.SkipWithError("failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    if (runs) g_seconds[key] = std::min(g_seconds.count(key) ? g_seconds[key] : 1e9, total / runs);
}

// The page the progress calls repaint: a book of one 640 x 480 page with texts.
TObjectWindow* Page() {
    static TObjectWindow* window = [] {
        RegisterObjectKinds();
        TWriterBook book;
        book.Options.Flags |= kOptRuntimeFile;
        TWriterPage& page = book.Pages.emplace_back();
        page.PageId = 1;
        for (int i = 0; i < 40; ++i) {
            TWriterObject& o = page.Objects.emplace_back();
            o.Info.Header.Kind = 0;
            o.Info.Header.Id = 100 + i;
            const int x = (i % 5) * 120, y = (i / 5) * 56;
            o.Info.Geometry.Rect = {x, y, x + 110, y + 50};
            o.Info.Style.Flags |= kStylePageObject;
            auto d = std::make_unique<TTextData>();
            d->Text = "Objekt " + std::to_string(i) + " der Seite";
            d->Flags = kTextWrap;
            o.Data = std::move(d);
        }
        const fsys::path path = Root() / "seite.zqv";
        fsys::create_directories(Root());
        std::string error;
        if (!WriteBookFiles(book, path.string(), kWriterMajor, kWriterMinor, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        auto* w = new TObjectWindow(path.string(), true);
        w->resize(640, 480);
        w->show();
        w->SetupWindow(false);
        QApplication::processEvents();
        return w;
    }();
    return window;
}

// --- code 15 ---------------------------------------------------------------

struct ZipShape {
    const char* name;
    int files;
    size_t size;
    bool stored;
};
constexpr ZipShape kZips[] = {{"zip-small", 2000, 2048, false}, {"zip-small", 4000, 2048, false},
                              {"zip-large", 1, 20u << 20, true}, {"zip-large", 1, 40u << 20, true}};

fsys::path Archive(const ZipShape& s) {
    const std::string name = std::string(s.name) + "-" + std::to_string(s.files) + "-" + std::to_string(s.size);
    const fsys::path zip = Root() / (name + ".zip");
    if (fsys::exists(zip)) return zip;
    const fsys::path tree = Tree(name, s.files, s.size);
    SpawnQuiet({"zip", s.stored ? "-0qr" : "-qr", zip.string(), "daten"}, tree);
    return zip;
}

void Unzip(benchmark::State& state, bool player) {
    const ZipShape& s = kZips[state.range(0)];
    const fsys::path zip = Archive(s);
    const fsys::path target = Root() / "ziel";
    const std::string key = std::string(s.name) + "/" + std::to_string(state.range(0) % 2) + (player ? "/player" : "/peer");
    if (player) Page();
    Timed(state, key, [&] {
        if (!player) return SpawnQuiet({"unzip", "-qo", zip.string(), "-d", target.string()}) == 0;
        // As code 15 runs it.
        ResetProgressKeys();
        TUnzipRun run;
        run.Progress = [](int64_t total, int64_t step) { ShowUnzipProgress("", total, step); };
        run.EscapeDown = [] { return ProgressEscapeLatched(); };
        return ExtractZipArchive(zip.string(), target.string(), true, true, &run) == kUnzipOk;
    }, [&] { fsys::remove_all(target); });
    state.SetLabel(std::to_string(s.files) + " x " + std::to_string(s.size) + " B");
}

// --- code 45 ---------------------------------------------------------------

struct SetShape {
    const char* name;
    int files;
    size_t size;
};
constexpr SetShape kSets[] = {{"install-small", 2000, 2048}, {"install-small", 4000, 2048},
                              {"install-large", 1, 16u << 20}, {"install-large", 1, 32u << 20}};

// SETUP.DAT and its options file in Root()/set-N (drive D:), and the tree it came from.
std::string SetFolder(const SetShape& s, fsys::path* treeOut) {
    const std::string name = std::string(s.name) + "-" + std::to_string(s.files) + "-" + std::to_string(s.size);
    const fsys::path folder = Root() / ("set-" + name);
    const fsys::path tree = Tree(name, s.files, s.size);
    if (treeOut) *treeOut = tree;
    if (fsys::exists(folder / "SETUP.DAT")) return name;
    fsys::create_directories(folder);
    std::map<std::string, TSetupSource> byFolder;
    for (const auto& e : fsys::recursive_directory_iterator(tree / "daten")) {
        if (!e.is_regular_file()) continue;
        const std::string rel = e.path().parent_path().lexically_relative(tree / "daten").string();
        TSetupSource& src = byFolder[rel == "." ? "" : rel];
        src.Folder = rel == "." ? "" : rel;
        src.Files.push_back({e.path().filename().string(), e.path()});
    }
    std::vector<TSetupSource> folders;
    for (auto& [k, v] : byFolder) folders.push_back(std::move(v));
    std::FILE* out = std::fopen((folder / "SETUP.DAT").c_str(), "wb+");
    if (!out || !WriteSetupArchive(out, folders)) std::fprintf(stderr, "SETUP.DAT not written\n");
    if (out) std::fclose(out);
    TInstallOptionen o;
    o.TargetFolder = "C:\\Ziel";
    // No program group: its service's start-up wait is no part of the extraction.
    o.CreateGroup = 0;
    TFile f;
    f.OpenNative((folder / "SETUP.OPT").string(), TFile::WriteOnly | TFile::Create | TFile::Truncate);
    o.Write(f);
    f.Close();
    return name;
}

void Install(benchmark::State& state, int side) {
    const SetShape& s = kSets[state.range(0)];
    fsys::path tree;
    const std::string name = SetFolder(s, &tree);
    const fsys::path set = Root() / ("set-" + name);
    const fsys::path c = Root() / "c";
    plat::SetDriveRoot('C', c);
    plat::SetDriveRoot('D', Root());
    static const char* sides[] = {"/player", "/peer", "/cp"};
    const std::string key = std::string(s.name) + "/" + std::to_string(state.range(0) % 2) + sides[side];
    if (side == 0) Page();
    plat::MessageBoxResponder boxes([](const plat::MessageBoxCall&) { return int(plat::IDOK); });
    Timed(state, key, [&] {
        if (side == 2) return SpawnQuiet({"cp", "-r", (tree / "daten").string(), (c / "Ziel").string()}) == 0;
        if (side == 1) {
            // The expansion alone: every member decoded into its file, no progress.
            std::FILE* in = std::fopen((set / "SETUP.DAT").c_str(), "rb");
            TSetupArchive layout;
            bool ok = in && WalkSetupArchive(in, layout) == SetupWalk::Ok;
            TLZSS codec(false);
            fsys::create_directories(c / "Ziel");
            int k = 0;
            for (const auto& folder : layout.Folders)
                for (const auto& m : folder.Files) {
                    std::fseek(in, long(m.Offset), SEEK_SET);
                    ok = ok && codec.OpenOutputNative(c / "Ziel" / ("f" + std::to_string(k++)), -1) &&
                         codec.LzssDecode(in, codec.Output());
                }
            codec.CloseOutput();
            if (in) std::fclose(in);
            return ok;
        }
        // As codes 42 and 45 run it.
        InstallSets().clear();
        LoadInstallOptions("D:\\set-" + name + "\\SETUP.OPT", "Bank");
        boxes.Clear();
        RunInstallation("Bank", "Bank");
        return boxes.Calls().size() == 1 && fsys::exists(c / "Ziel" / "Uninstall.ini");
    }, [&] { fsys::remove_all(c); fsys::create_directories(c); });
    state.SetLabel(std::to_string(s.files) + " x " + std::to_string(s.size) + " B");
}

// --- code 16 ---------------------------------------------------------------

constexpr int kCopies[] = {4000, 8000};

void Copy(benchmark::State& state, bool player) {
    const int files = kCopies[state.range(0)];
    const fsys::path tree = Tree("copy-" + std::to_string(files), files, 1024);
    const fsys::path target = Root() / "kopie";
    plat::SetDriveRoot('C', Root());
    const std::string key = "copy/" + std::to_string(state.range(0)) + (player ? "/player" : "/peer");
    QWidget* owner = player ? static_cast<QWidget*>(Page()) : nullptr;
    Timed(state, key, [&] {
        if (!player) return SpawnQuiet({"cp", "-r", (tree / "daten").string(), target.string()}) == 0;
        // The copy window and engine of code 16 (the target dialog left out).
        const std::string from = "C:\\" + tree.filename().string() + "\\daten\\", to = "C:\\kopie\\";
        return RunCopyWithWindow(owner, "Kopie", [&](const plat::CopyCallbacks& cb) {
            return plat::CopyFolderContents(from, to, true, cb);
        });
    }, [&] { fsys::remove_all(target); });
    state.SetLabel(std::to_string(files) + " x 1024 B");
}

void BM_Unzip(benchmark::State& s) { Unzip(s, true); }
void BM_UnzipPeer(benchmark::State& s) { Unzip(s, false); }
void BM_Install(benchmark::State& s) { Install(s, 0); }
void BM_InstallExpansionPeer(benchmark::State& s) { Install(s, 1); }
void BM_InstallCpPeer(benchmark::State& s) { Install(s, 2); }
void BM_CopyFolder(benchmark::State& s) { Copy(s, true); }
void BM_CopyFolderPeer(benchmark::State& s) { Copy(s, false); }

// Each row prints its ratio to the peer at both sizes and the growth of each
// time when the work doubles (2.0: linear).
void Summary() {
    struct Row {
        const char* row;
        const char* peer;
    } rows[] = {{"zip-small", "peer"}, {"zip-large", "peer"}, {"install-small", "cp"},
                {"install-large", "peer"}, {"copy", "peer"}};
    std::printf("\n%-14s %12s %12s %8s %12s %12s %8s %9s %9s\n", "row", "player 1", "peer 1", "ratio", "player 2",
                "peer 2", "ratio", "growth", "peer gr.");
    for (const Row& r : rows) {
        const auto at = [&](int size, const char* side) {
            const auto it = g_seconds.find(std::string(r.row) + "/" + std::to_string(size) + "/" + side);
            return it == g_seconds.end() ? 0.0 : it->second;
        };
        const double p1 = at(0, "player"), q1 = at(0, r.peer), p2 = at(1, "player"), q2 = at(1, r.peer);
        if (p1 <= 0 || q1 <= 0 || p2 <= 0 || q2 <= 0) continue;
        std::printf("%-14s %10.1fms %10.1fms %7.2fx %10.1fms %10.1fms %7.2fx %8.2fx %8.2fx\n", r.row, p1 * 1e3,
                    q1 * 1e3, p1 / q1, p2 * 1e3, q2 * 1e3, p2 / q2, p2 / p1, q2 / q1);
    }
}

}  // namespace

BENCHMARK(BM_Unzip)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipPeer)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Install)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InstallExpansionPeer)->DenseRange(2, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InstallCpPeer)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopyFolder)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopyFolderPeer)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    // The progress windows need a screen: the offscreen one unless told otherwise.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    plat::RegisterStrings(ProgramActionStrings());
    // One core for the benchmark and the programs it starts (taskset -c 0).
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("sched_setaffinity");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    return 0;
}
