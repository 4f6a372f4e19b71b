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

#include "PeerRatio.h"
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

// The run alone is timed; reset (undoing the run before) is not.
template <class F>
void Timed(benchmark::State& state, F&& run, const std::function<void()>& reset) {
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        if (!run()) state.SkipWithError("failed");
    }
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

fsys::path Archive(const ZipShape& s) {
    const std::string name = std::string(s.name) + "-" + std::to_string(s.files) + "-" + std::to_string(s.size);
    const fsys::path zip = Root() / (name + ".zip");
    if (fsys::exists(zip)) return zip;
    const fsys::path tree = Tree(name, s.files, s.size);
    SpawnQuiet({"zip", s.stored ? "-0qr" : "-qr", zip.string(), "daten"}, tree);
    return zip;
}

// Many files of 2 KB (the argument: their count) or one stored member (its MiB).
void Unzip(benchmark::State& state, bool player, bool stored) {
    const ZipShape s = stored ? ZipShape{"zip-large", 1, size_t(state.range(0)) << 20, true}
                              : ZipShape{"zip-small", int(state.range(0)), 2048, false};
    const fsys::path zip = Archive(s);
    const fsys::path target = Root() / "ziel";
    if (player) Page();
    Timed(state, [&] {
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

// Many files of 2 KB (the argument: their count), into an empty target or over
// the same files there already, or one member (its MiB).
enum class SetKind { Small, Over, Large };

SetShape ShapeOf(SetKind kind, int64_t arg) {
    if (kind == SetKind::Large) return {"install-large", 1, size_t(arg) << 20};
    return {"install-small", int(arg), 2048};
}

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

// side 0: the player, 1: the expansion alone, 2: cp -r.
void Install(benchmark::State& state, SetKind kind, int side) {
    const SetShape s = ShapeOf(kind, state.range(0));
    fsys::path tree;
    const std::string name = SetFolder(s, &tree);
    const fsys::path set = Root() / ("set-" + name);
    const fsys::path c = Root() / "c";
    plat::SetDriveRoot('C', c);
    plat::SetDriveRoot('D', Root());
    if (side == 0) Page();
    plat::MessageBoxResponder boxes([](const plat::MessageBoxCall&) { return int(plat::IDOK); });
    // Over existing files: the target holds what the installation makes (cp
    // copies into it, keeping each file).
    const bool over = kind == SetKind::Over;
    Timed(state, [&] {
        if (side == 2)
            return SpawnQuiet({"cp", "-r", (tree / "daten").string() + (over ? "/." : ""), (c / "Ziel").string()}) == 0;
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
    }, [&] {
        fsys::remove_all(c);
        fsys::create_directories(c);
        // On the disk, as an earlier installation's files are: replacing
        // them frees their blocks, which a fresh copy has not yet taken.
        if (over) SpawnQuiet({"cp", "-r", (tree / "daten").string(), (c / "Ziel").string()});
        if (over) SpawnQuiet({"sync", "-f", c.string()});
    });
    state.SetLabel(std::to_string(s.files) + " x " + std::to_string(s.size) + " B");
}

// --- code 16 ---------------------------------------------------------------

void Copy(benchmark::State& state, bool player) {
    const int files = int(state.range(0));
    const fsys::path tree = Tree("copy-" + std::to_string(files), files, 1024);
    const fsys::path target = Root() / "kopie";
    plat::SetDriveRoot('C', Root());
    QWidget* owner = player ? static_cast<QWidget*>(Page()) : nullptr;
    Timed(state, [&] {
        if (!player) return SpawnQuiet({"cp", "-r", (tree / "daten").string(), target.string()}) == 0;
        // The copy window and engine of code 16 (the target dialog left out).
        const std::string from = "C:\\" + tree.filename().string() + "\\daten\\", to = "C:\\kopie\\";
        return RunCopyWithWindow(owner, "Kopie", [&](const plat::CopyCallbacks& cb) {
            return plat::CopyFolderContents(from, to, true, cb);
        });
    }, [&] { fsys::remove_all(target); });
    state.SetLabel(std::to_string(files) + " x 1024 B");
}

void BM_UnzipFiles(benchmark::State& s) { Unzip(s, true, false); }
void BM_UnzipFilesPeer(benchmark::State& s) { Unzip(s, false, false); }
void BM_UnzipMember(benchmark::State& s) { Unzip(s, true, true); }
void BM_UnzipMemberPeer(benchmark::State& s) { Unzip(s, false, true); }
void BM_InstallFiles(benchmark::State& s) { Install(s, SetKind::Small, 0); }
void BM_InstallFilesPeer(benchmark::State& s) { Install(s, SetKind::Small, 2); }
void BM_InstallOver(benchmark::State& s) { Install(s, SetKind::Over, 0); }
void BM_InstallOverPeer(benchmark::State& s) { Install(s, SetKind::Over, 2); }
void BM_InstallMember(benchmark::State& s) { Install(s, SetKind::Large, 0); }
void BM_InstallMemberPeer(benchmark::State& s) { Install(s, SetKind::Large, 1); }
void BM_CopyFolder(benchmark::State& s) { Copy(s, true); }
void BM_CopyFolderPeer(benchmark::State& s) { Copy(s, false); }

}  // namespace

#define LONGWORK(name, small, large) \
    BENCHMARK(name)->Arg(small)->Arg(large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
LONGWORK(BM_UnzipFiles, 2000, 4000);
LONGWORK(BM_UnzipFilesPeer, 2000, 4000);
LONGWORK(BM_UnzipMember, 20, 40);
LONGWORK(BM_UnzipMemberPeer, 20, 40);
LONGWORK(BM_InstallFiles, 2000, 4000);
LONGWORK(BM_InstallFilesPeer, 2000, 4000);
LONGWORK(BM_InstallOver, 2000, 4000);
LONGWORK(BM_InstallOverPeer, 2000, 4000);
LONGWORK(BM_InstallMember, 16, 32);
LONGWORK(BM_InstallMemberPeer, 16, 32);
LONGWORK(BM_CopyFolder, 4000, 8000);
LONGWORK(BM_CopyFolderPeer, 4000, 8000);

int main(int argc, char** argv) {
    // The progress windows need a screen: the offscreen one unless told otherwise.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    plat::RegisterStrings(ProgramActionStrings());
    RunOnOneCore();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Each row's ratio to its peer at both sizes and the growth of each time
    // when the work doubles (2.0: linear); sizes in files or MiB.
    TPeerRatioReporter report({{"unzip, files / unzip", "BM_UnzipFiles", "BM_UnzipFilesPeer", 2000, 4000},
                               {"unzip, MiB member / unzip", "BM_UnzipMember", "BM_UnzipMemberPeer", 20, 40},
                               {"install, files / cp -r", "BM_InstallFiles", "BM_InstallFilesPeer", 2000, 4000},
                               {"install over, files / cp -r", "BM_InstallOver", "BM_InstallOverPeer", 2000, 4000},
                               {"install, MiB member / expansion", "BM_InstallMember", "BM_InstallMemberPeer", 16, 32},
                               {"copy, files / cp -r", "BM_CopyFolder", "BM_CopyFolderPeer", 4000, 8000}},
                              0, 0);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
