// imgconv IN OUT.bmp: loads a picture through the player's loader and writes the
// loaded block as a standard BMP file (its depth and palette as loaded).
#include "images/BitmapBase.h"
#include "images/DibReader.h"
#include "images/LoadImage.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "sys/ToolRun.h"

#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace img;

constexpr char kUsage[] =
    "usage: imgconv IN OUT.bmp\n"
    "  reads .BMP .DIB .PCX .TGA .GIF .TIF .PCD .JPG .WMF .EMF (kind by extension)\n";
constexpr int kNoCode = 99;

// Why a picture did not load, from what the path names and the reader's code.
std::string LoadCause(const char* in, int code) {
    const plat::EntryInfo info = plat::QueryPathNative(in, true);
    if (info.kind == plat::EntryKind::Missing) return plat::ErrorText(ENOENT);
    if (info.kind == plat::EntryKind::Folder) return "is a folder";
    if (info.kind == plat::EntryKind::Other) return "not a regular file";
    plat::NativeAccess read;
    if (!plat::OpenNativeFile(in, read)) return plat::ErrorText(errno);
    if (info.size == 0) return "empty file";
    if (!img::IsImageFileName(in)) return "unknown picture kind (see imgconv --help for the extensions read)";
    switch (code) {
    case kErrSignature: return "not a picture of the kind its extension names";
    case kErrRead: return "the file ends early";
    case kErrMemory: return "the picture is too large";
    case kErrZeroSize: return "the picture has no pixels";
    case kErrUnsupported:
    case kErrPlanes:
    case kErrBitCount:
    case kErrCompression: return "a picture variant that is not read";
    case kErrEntrySize:
    case kErrIndex:
    case kErrBrokenData:
    case kErrOutside:
    case kErrNoFrame: return "damaged picture data";
    default: return code == kNoCode ? "not a readable picture of the kind its extension names"
                                    : "cannot be read (reader error " + std::to_string(code) + ")";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (plat::AsksForHelp(argc, argv)) return plat::ShowUsage(kUsage, true);
    if (argc != 3) return plat::ShowUsage(kUsage, false);
    plat::IgnoreFileSizeSignal();
    // Metafile text needs fonts, hence a GUI application, but never a display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::DropQtNotices();
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    int error = 0;
    plat::HGlobal block = img::LoadImageAsDib(plat::ToWindowsPath(argv[1]), error);
    if (!block) {
        // Loads without a reader code (unknown kind, Photo CD, JPEG, metafile) exit 99.
        const int code = error > 0 ? error : kNoCode;
        std::fprintf(stderr, "imgconv: %s: %s\n", argv[1], LoadCause(argv[1], code).c_str());
        return code;
    }
    const std::string out = plat::ToWindowsPath(argv[2]);
    errno = 0;
    if (const int rc = out.empty() ? kErrOpen : img::WriteBmpFile(out, *block)) {
        std::fprintf(stderr, "imgconv: %s: %s\n", argv[2], plat::ErrorText(errno ? errno : EIO).c_str());
        return rc;
    }
    return 0;
}
