// animdump IN DIR: writes every frame of an FLI, FLC, animated GIF, ABP or FLX
// file as DIR/frame-NNNN.bmp (24 bits) and prints "name delay-ms" per frame.
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bytes/ByteReader.h"
#include "foundation/File.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "drawing/AnimGifImport.h"
#include "drawing/AnimatedBmpList.h"
#include "images/BitmapBase.h"
#include "images/DibReader.h"
#include "images/ReaderCodes.h"
#include "drawing/Flic.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "fs/SignalCleanup.h"

namespace {

// The window the lists compose over: a surface in the header's background colour.
class TSurface : public TAnimWindow {
public:
    TSurface(int w, int h, uint32_t colorRef) : image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32) {
        Fill(colorRef);
    }
    void Fill(uint32_t colorRef) {
        if (!image.isNull())
            image.fill(QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)));
    }
    std::unique_ptr<plat::TDC> ClientDC() override { return std::make_unique<plat::TDC>(image); }
    QImage image;
};

constexpr char kTool[] = "animdump";

// "frame N (W x H pixels)": what a cause of memory is named with.
std::string FrameSize(int index, int w, int h) {
    return "frame " + std::to_string(index) + " (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)";
}

// The frames go to finished temporary files beside their names; Commit renames
// them all as one set, and without it nothing of them (nor a folder made for
// them) stays.
struct TDumper {
    std::filesystem::path dir, in;
    plat::MadeFolders made;
    plat::StagedFiles files;
    std::vector<std::string> lines;

    bool Put(const QImage& frame, int delay) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.bmp", int(lines.size()));
        const std::filesystem::path path = dir / name;
        plat::TDib dib = plat::ImageToDib(frame, 24);
        if (!dib.Valid()) {
            plat::ToolFailure(kTool, in.string(),
                              FrameSize(int(lines.size()), frame.width(), frame.height()) + ": " +
                                  plat::ErrorText(ENOMEM));
            return false;
        }
        if (plat::NameOneFile(path, in)) {
            plat::ToolFailure(kTool, path.string(), "would replace the input " + plat::ShownName(in.string()));
            return false;
        }
        std::string error;
        plat::StagedFile* file = files.Add(path, error, plat::SpecialTarget::WriteInPlace);
        if (!file) {
            std::fprintf(stderr, "%s: %s\n", kTool, error.c_str());
            return false;
        }
        errno = 0;
        if (!img::WriteBmp(file->File(), *dib.Block()) || !file->Finish()) {
            plat::ToolFailure(kTool, path.string(), plat::ErrorText(errno ? errno : EIO));
            return false;
        }
        lines.push_back(std::string(name) + " " + std::to_string(delay));
        return true;
    }
    // The list goes out before any frame is renamed: a list that cannot be
    // written fails the run with every previous frame as it was.
    int Commit() {
        for (const std::string& line : lines) plat::PutStandardOutput(line + "\n");
        if (!plat::FinishStandardOutput(kTool)) return 1;
        std::string error;
        if (!files.CommitAll(error)) {
            std::fprintf(stderr, "%s: %s\n", kTool, error.c_str());
            return 1;
        }
        made.Keep();
        return 0;
    }
};

const plat::ToolCall kCall{
    kTool, "IN DIR",
    "Writes every frame of an FLI, FLC, animated GIF, ABP or FLX file IN as\n"
    "DIR/frame-0000.bmp, DIR/frame-0001.bmp ... (24-bit BMP; DIR is made when\n"
    "missing) and prints one line per frame: its file name and its delay in ms.\n",
    {}, 2, 2,
    "Exit status: 0 written; 1 an input that cannot be read or is refused, or an\n"
    "output that cannot be written (one line on standard error; no frame replaced);\n"
    "2 a wrong call.\n"};

int Refuse(const char* in, const std::string& why) { return plat::ToolFailure(kTool, in, why); }

// Makes the output folder once the input was accepted; false after a message.
bool Prepare(TDumper& out) {
    const plat::EntryInfo info = plat::QueryPathNative(out.dir, true);
    if (info.kind == plat::EntryKind::Folder) return true;
    if (info.kind != plat::EntryKind::Missing) {
        plat::ToolFailure(kTool, out.dir.string(), plat::ErrorText(ENOTDIR));
        return false;
    }
    std::string cause;
    if (!out.made.Make(out.dir, &cause)) {
        plat::ToolFailure(kTool, out.dir.string(), cause);
        return false;
    }
    return true;
}

int DumpFlic(TFile& file, TDumper& out, const char* in) {
    TFLX flx(file, true, false, true);
    if (!flx.Valid()) return Refuse(in, "not a readable FLI/FLC animation");
    if (!Prepare(out)) return 1;
    const int frames = flx.FrameCount() ? flx.FrameCount() : 1;
    for (int i = 0; i < frames; ++i) {
        if (i > 0 && !flx.Step()) return Refuse(in, "frame cannot be decoded");
        if (!out.Put(plat::DibToImage(*flx.FrameDib()), int(flx.Speed()))) return 1;
    }
    return out.Commit();
}

int DumpList(TAnimatedBmpList& list, TDumper& out, const char* in) {
    if (list.NodeCount() == 0 || (list.IsFlx() && !list.Flic)) return Refuse(in, "no frame can be read");
    const int w = list.Area.Width(), h = list.Area.Height();
    if (!list.AreaFitsBudget())
        return Refuse(in, FrameSize(0, w, h) + ": more memory than the animations may hold (" +
                              std::to_string(kComposeBudgetBytes >> 20) + " MiB)");
    if (!Prepare(out)) return 1;
    TSurface page(w, h, list.Header.Background);
    TSurface frame(w, h, list.Header.Background);
    if (page.image.isNull() || frame.image.isNull()) return Refuse(in, FrameSize(0, w, h) + ": " + plat::ErrorText(ENOMEM));
    {
        auto pageDc = page.ClientDC();
        list.Position = {0, 0};
        list.Prepare(pageDc.get(), true);
    }
    for (int i = 0; i < list.NodeCount(); ++i) {
        frame.Fill(list.Header.Background);
        bool drawn;
        {
            auto dc = frame.ClientDC();
            drawn = list.DrawFrameAt(*dc, i, {0, 0});
        }
        // A frame the memory did not suffice for is named, never written empty.
        if (!drawn && list.Shortage != TComposeShortage::None)
            return Refuse(in, FrameSize(i, w, h) + ": " +
                                  (list.Shortage == TComposeShortage::Memory
                                       ? plat::ErrorText(ENOMEM)
                                       : "more memory than the animations may hold (" +
                                             std::to_string(kComposeBudgetBytes >> 20) + " MiB)"));
        if (!out.Put(frame.image, list.GetFrameInfo(i)->Delay)) return 1;
    }
    return out.Commit();
}

int DumpFile(const char* in, TDumper& out) {
    if (const std::string fault = plat::ReadableFileFault(in); !fault.empty()) return Refuse(in, fault);
    TFile file;
    if (!file.OpenNative(in, TFile::ReadOnly)) return Refuse(in, plat::ErrorText(errno ? errno : EACCES));
    uint8_t head[8] = {};
    file.Read(head, sizeof head);
    file.Seek(0);
    const uint16_t flic = plat::ByteReader(head, sizeof head).U16At(4);
    if (flic == kFliMagic || flic == kFlcMagic) return DumpFlic(file, out, in);
    if (std::memcmp(head, "ABP", 3) == 0 || std::memcmp(head, "FLX", 3) == 0) {
        TSurface none(1, 1, 0);
        TAnimatedBmpList list(&none, file, {0, 0}, true);
        if (list.NodeCount() == 0 && !list.Header.FrameCount) return Refuse(in, "not an accepted bitmap list");
        return DumpList(list, out, in);
    }
    if (std::memcmp(head, "GIF8", 4) == 0) {
        TSurface none(1, 1, 0);
        TAnimatedBmpList list(&none, {0, 0});
        img::TByteFile bytes;
        if (!bytes.Open(plat::ToWindowsPath(in))) return Refuse(in, "cannot be read");
        int refused = 0;
        ImportGifFrames(list, bytes, kMaxGifImportImages, &refused);
        // A screen too large to draw on gets the picture loader's message.
        if (refused == img::kErrMemory) return Refuse(in, img::LoadFailureText(plat::ToWindowsPath(in), refused));
        return DumpList(list, out, in);
    }
    return Refuse(in, "not an FLI, FLC, GIF, ABP or FLX file");
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    // Pictures and fonts without a display.
    const auto app = plat::OffscreenApplication(argv[0]);
    const char* in = args.operands[0];
    TDumper out;
    out.in = in;
    out.dir = args.operands[1];
    // Memory that runs out anywhere in the reading or drawing is the file's failure.
    try {
        return DumpFile(in, out);
    } catch (const std::bad_alloc&) {
        return Refuse(in, plat::ErrorText(ENOMEM));
    }
}

int main(int argc, char** argv) {
    return plat::RunTool("animdump", [&] { return ToolMain(argc, argv); });
}
