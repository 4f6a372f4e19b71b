// animdump IN DIR: writes every frame of an FLI, FLC, animated GIF, ABP or FLX
// file as DIR/frame-NNNN.bmp (24 bits) and prints "name delay-ms" per frame.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bytes/ByteReader.h"
#include "foundation/File.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "drawing/AnimGifImport.h"
#include "drawing/AnimatedBmpList.h"
#include "images/BitmapBase.h"
#include "images/DibReader.h"
#include "drawing/Flic.h"

namespace {

// The window the lists compose over: a surface in the header's background colour.
class TSurface : public TAnimWindow {
public:
    TSurface(int w, int h, uint32_t colorRef) : image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32) {
        image.fill(QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)));
    }
    std::unique_ptr<plat::TDC> ClientDC() override { return std::make_unique<plat::TDC>(image); }
    QImage image;
};

struct TDumper {
    std::string dir;
    int index = 0;
    bool Put(const QImage& frame, int delay) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.bmp", index++);
        plat::TDib dib = plat::ImageToDib(frame, 24);
        if (!dib.Valid() || img::WriteBmpFile(dir + "\\" + name, *dib.Block()) != 0) {
            std::fprintf(stderr, "animdump: cannot write %s\n", name);
            return false;
        }
        std::printf("%s %d\n", name, delay);
        return true;
    }
};

int Refuse(const char* in, const char* why) {
    std::fprintf(stderr, "animdump: %s: %s\n", in, why);
    return 1;
}

int DumpFlic(TFile& file, TDumper& out, const char* in) {
    TFLX flx(file, true, false, true);
    if (!flx.Valid()) return Refuse(in, "not a readable FLI/FLC animation");
    const int frames = flx.FrameCount() ? flx.FrameCount() : 1;
    for (int i = 0; i < frames; ++i) {
        if (i > 0 && !flx.Step()) return Refuse(in, "frame cannot be decoded");
        if (!out.Put(plat::DibToImage(*flx.FrameDib()), int(flx.Speed()))) return 1;
    }
    return 0;
}

int DumpList(TAnimatedBmpList& list, TDumper& out, const char* in) {
    if (list.NodeCount() == 0 || (list.IsFlx() && !list.Flic)) return Refuse(in, "no frame can be read");
    TSurface page(list.Header.Width, list.Header.Height, list.Header.Background);
    auto pageDc = page.ClientDC();
    list.Position = {0, 0};
    list.Prepare(pageDc.get(), true);
    for (int i = 0; i < list.NodeCount(); ++i) {
        TSurface frame(list.Header.Width, list.Header.Height, list.Header.Background);
        {
            auto dc = frame.ClientDC();
            list.DrawFrameAt(*dc, i, {0, 0});
        }
        if (!out.Put(frame.image, list.GetFrameInfo(i)->Delay)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: animdump IN DIR\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    const char* in = argv[1];
    const std::string winDir = plat::ToWindowsPath(argv[2]);
    if (winDir.empty() || (!plat::IsFolder(winDir) && !plat::MakeFolderPath(winDir))) {
        std::fprintf(stderr, "animdump: cannot create %s\n", argv[2]);
        return 1;
    }
    TDumper out{winDir};
    TFile file;
    if (!file.OpenNative(in, TFile::ReadOnly)) return Refuse(in, "cannot be opened");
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
        ImportGifFrames(list, bytes);
        return DumpList(list, out, in);
    }
    return Refuse(in, "not an FLI, FLC, GIF, ABP or FLX file");
}
