// A slide window over 500 and 2,000 JPEG pictures of 640 × 480 as the player
// shows it (a book's page of 640 × 480 filled by the window, the player's
// picture loader and thumbnail cache), against a plain Qt list view in icon
// mode whose icons are decoded when first shown (`slidewindow_peer`): the
// first screen (the window made to its cells painted), End to the last cells
// painted, and resident memory after that. Each side runs in a process of its
// own, both on the driver's core, five times interleaved; process start is
// not counted. The summary gives medians and our ratio to the peer.
#include <QApplication>
#include <QImage>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SlideWindowRun.h"
#include "Spawn.h"
#include "bookdesc/BookDescription.h"
#include "controls/DrawHelpers.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "images/LoadImage.h"
#include "objects/ObjectKinds.h"
#include "slideshow/DiaWindow.h"
#include "slideshow/SlideShow.h"

namespace fsys = std::filesystem;

namespace {

constexpr int kSizes[] = {500, 2000};
constexpr int kRuns = 5;

// The driver's scratch folder; a child is given it.
fsys::path& Root() {
    static fsys::path root;
    return root;
}

fsys::path Folder(int n) { return Root() / ("bilder" + std::to_string(n)); }
fsys::path BookOf(int n) { return Root() / ("dia" + std::to_string(n) + ".zqv"); }

// 2,000 pictures, gradients and a pattern so no two decode alike; the smaller
// folder links the first of them.
void MakePictures() {
    const fsys::path all = Folder(kSizes[1]);
    fsys::create_directories(all);
    fsys::create_directories(Folder(kSizes[0]));
    for (int i = 0; i < kSizes[1]; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bild%04d.jpg", i);
        QImage img(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < 480; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < 640; ++x) row[x] = qRgb((x + 3 * i) & 255, (y + 7 * i) & 255, ((x ^ y) + 11 * i) & 255);
        }
        img.save(QString::fromStdString((all / name).string()), "JPG", 90);
        if (i < kSizes[0]) fsys::create_hard_link(all / name, Folder(kSizes[0]) / name);
    }
}

bool MakeBook(int n) {
    const std::string json = R"({"options": {"Title": "Dias", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "objects": [
  {"Kind": 16, "Id": 2, "Rect": [0, 0, 640, 480], "data": {"PictureFolder": "E:\\bilder)" +
                             std::to_string(n) + R"(", "Flags": "0xA"}}]}]})";
    std::string error;
    if (MakeBookFromJson(json, BookOf(n).string(), error)) return true;
    std::fprintf(stderr, "slidewindow_bench: %s: %s\n", BookOf(n).c_str(), error.c_str());
    return false;
}

// Ours, in the child: the page opened as the player opens it.
int RunOurs(int argc, char** argv, int n, const char* out) {
    alarm(120);  // a box the page might show ends the run instead of holding it
    QApplication app(argc, argv);
    RegisterObjectKinds();
    RegisterSlideShowKind();
    SetPictureLoader({[](const std::string& name) -> plat::HGlobal {
                          return plat::IsFile(name) ? img::LoadImageAsDib(name) : nullptr;
                      },
                      {}, {}, {}});
    StartSlideModule();
    plat::SetDriveRoot('E', Root());
    TSlideRunFigures f;
    TPaintWatch watch;
    const auto t0 = std::chrono::steady_clock::now();
    TObjectWindow window("E:\\" + BookOf(n).filename().string(), false);
    window.resize(640, 480);
    window.show();
    if (!window.SetupWindow(false)) return 3;
    TObjectManager* page = window.Book() ? window.Book()->PageManager.get() : nullptr;
    auto* dia = page ? dynamic_cast<TDiaWindowObject*>(page->FindObject(2)) : nullptr;
    if (!dia) return 4;
    if (int(dia->Model()->Items.size()) != n) return 5;
    if (!UntilPainted(watch)) return 6;
    f.FirstMs = MsSince(t0);
    dia->List()->setFocus();
    f.EndMs = PressEnd(dia->List(), watch);
    f.RssKb = ResidentKb();
    WriteFigures(out, f);
    return 0;
}

bool ReadFigures(const fsys::path& file, TSlideRunFigures& f) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return false;
    const bool ok = std::fscanf(in, "%lf %lf %ld", &f.FirstMs, &f.EndMs, &f.RssKb) == 3;
    std::fclose(in);
    return ok;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--ours") {
        Root() = argv[4];
        return RunOurs(argc, argv, std::atoi(argv[2]), argv[3]);
    }
    Root() = ScratchRoot("slidewindow_bench");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Both sides on this core.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const fsys::path self = fsys::read_symlink("/proc/self/exe");
    const fsys::path peer = self.parent_path() / "peers" / "slidewindow_peer";
    MakePictures();
    RegisterObjectKinds();
    RegisterSlideShowKind();
    for (int n : kSizes)
        if (!MakeBook(n)) return 1;
    // The thumbnail cache's files go into the scratch folder.
    fsys::create_directories(Root() / "tmp");
    setenv("TMPDIR", (Root() / "tmp").c_str(), 1);

    std::map<std::string, std::vector<TSlideRunFigures>> runs;
    const fsys::path out = Root() / "figures";
    for (int r = 0; r < kRuns; ++r)
        for (int n : kSizes)
            for (bool ours : {true, false}) {
                fsys::remove(out);
                const int code = ours ? SpawnQuiet({self.string(), "--ours", std::to_string(n), out.string(), Root().string()})
                                      : SpawnQuiet({peer.string(), Folder(n).string(), out.string()});
                TSlideRunFigures f;
                if (code != 0 || !ReadFigures(out, f)) {
                    std::fprintf(stderr, "slidewindow_bench: %s over %d pictures failed (%d)\n",
                                 ours ? "the slide window" : "the list view", n, code);
                    return 1;
                }
                runs[(ours ? "ours " : "peer ") + std::to_string(n)].push_back(f);
            }

    std::printf("Median of %d interleaved runs, each in a process of its own, both on one core.\n", kRuns);
    std::printf("%-12s %8s %14s %14s %8s\n", "figure", "pictures", "slide window", "Qt list view", "ratio");
    for (int n : kSizes) {
        const auto& o = runs["ours " + std::to_string(n)];
        const auto& p = runs["peer " + std::to_string(n)];
        auto med = [](const std::vector<TSlideRunFigures>& v, auto field) {
            std::vector<double> x;
            for (const TSlideRunFigures& f : v) x.push_back(field(f));
            return Median(x);
        };
        const double of = med(o, [](auto& f) { return f.FirstMs; }), pf = med(p, [](auto& f) { return f.FirstMs; });
        const double oe = med(o, [](auto& f) { return f.EndMs; }), pe = med(p, [](auto& f) { return f.EndMs; });
        const double om = med(o, [](auto& f) { return double(f.RssKb); }) / 1024;
        const double pm = med(p, [](auto& f) { return double(f.RssKb); }) / 1024;
        std::printf("%-12s %8d %11.1f ms %11.1f ms %7.2fx\n", "first screen", n, of, pf, of / pf);
        std::printf("%-12s %8d %11.1f ms %11.1f ms %7.2fx\n", "End", n, oe, pe, oe / pe);
        std::printf("%-12s %8d %11.1f MB %11.1f MB %7.2fx\n", "resident", n, om, pm, om / pm);
    }
    return 0;
}
