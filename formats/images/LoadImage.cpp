#include "images/LoadImage.h"

#include "images/DibReader.h"
#include "images/GifReader.h"
#include "images/JpegLoader.h"
#include "images/Metafile.h"
#include "images/PhotoCd.h"
#include "images/TgaPcxReader.h"
#include "images/TifReader.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "text/CaseMap.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstring>

namespace img {

namespace {
enum class Reader { None, Metafile, Bmp, Pcx, Tga, Gif, Tif, Pcd, Jpg };

// The reader the first extension found in the file name (not its folders) picks.
Reader ReaderFor(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = plat::ToUpper1252(slash == std::string::npos ? path : path.substr(slash + 1));
    auto has = [&](const char* ext) { return name.find(ext) != std::string::npos; };
    if (has(".WMF") || has(".EMF")) return Reader::Metafile;
    if (has(".BMP") || has(".DIB")) return Reader::Bmp;
    if (has(".PCX")) return Reader::Pcx;
    if (has(".TGA")) return Reader::Tga;
    if (has(".GIF")) return Reader::Gif;
    if (has(".TIF")) return Reader::Tif;
    if (has(".PCD")) return Reader::Pcd;
    if (has(".JPG")) return Reader::Jpg;
    return Reader::None;
}

int Run(TBitmap_Base& reader, const std::string& path, plat::HGlobal& out) {
    const int rc = reader.LoadByName(path);
    if (rc == kErrNone) out = reader.TakeBlock();
    return rc;
}

template <class R>
int RunReader(const std::string& path, plat::HGlobal& out) {
    R reader;
    return Run(reader, path, out);
}
}  // namespace

plat::HGlobal RenderMetafile(const TWMF& wmf) {
    const int w = wmf.Width(), h = wmf.Height();
    if (!wmf.Loaded() || w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > gMaxBlockBytes) return nullptr;
    QImage screen(w, h, QImage::Format_RGB32);
    if (screen.isNull()) return nullptr;
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        wmf.Play(painter, QRect(0, 0, w, h));
    }
    // The screen copy has 32 bits a pixel; the picture handed out has 24.
    TDIBFile copy(screen);
    TDIBFile out(w, h, 24);
    if (!copy.Block() || !out.Block()) return nullptr;
    const size_t from = copy.RowBytes(), to = out.RowBytes();
    for (int y = 0; y < h; ++y) Row32To24(copy.Bits() + size_t(y) * from, out.Bits() + size_t(y) * to, w);
    return out.TakeBlock();
}

plat::HGlobal LoadImageAsDib(const std::string& path, int& error) {
    error = -1;
    if (path.empty()) return nullptr;
    plat::HGlobal out;
    switch (ReaderFor(path)) {
    case Reader::Metafile: out = RenderMetafile(TWMF(path)); break;
    case Reader::Bmp: error = RunReader<TDIBFile>(path, out); break;
    case Reader::Pcx: error = RunReader<TPCX>(path, out); break;
    case Reader::Tga: error = RunReader<TTGA>(path, out); break;
    case Reader::Gif: error = RunReader<TGIF>(path, out); break;
    case Reader::Tif: error = RunReader<TTIF>(path, out); break;
    case Reader::Pcd: {
        TKPCD pcd;
        pcd.resolution = PcdResolution;
        pcd.format = PcdFormat;
        if (pcd.Load(path)) out = std::move(pcd.picture);
        break;
    }
    case Reader::Jpg: out = LoadJpegAsDib(path); break;
    case Reader::None: break;
    }
    if (out) error = kErrNone;
    return out;
}

std::string LoadFailureText(const std::string& path, int error) {
    if (std::string fault = plat::ReadableFileFault(plat::ToNativePath(path)); !fault.empty()) return fault;
    // Codes whose cause depends on the reader: the TIFF reader's 16 is a sample layout it
    // does not read and its 19 a missing byte-order mark; the PCX reader's 15 a missing palette.
    const Reader reader = ReaderFor(path);
    if (reader == Reader::Jpg) {
        TByteFile f;
        switch (f.Open(path) ? DiagnoseJpeg({f.Data(), f.Length()}) : JpegFault::None) {
        case JpegFault::EndsEarly: return "the file ends early";
        case JpegFault::Damaged: return "damaged picture data";
        case JpegFault::Variant: return "a picture variant that is not read";
        case JpegFault::TooLarge: return "the picture is too large";
        case JpegFault::None:
        case JpegFault::NotJpeg: break;
        }
    }
    if (reader == Reader::Tif && error == kErrIndex) return "a picture variant that is not read";
    if (reader == Reader::Tif && error == kErrNoFrame) return "not a picture of the kind its extension names";
    if (reader == Reader::Pcx && error == kErrCompression) return "damaged picture data";
    switch (error) {
    case kErrSignature: return "not a picture of the kind its extension names";
    case kErrRead: return "the file ends early";
    case kErrMemory: return "the picture is too large";
    case kErrZeroSize: return "the picture has no pixels";
    case kErrUnsupported:
    case kErrPlanes:
    case kErrBitCount:
    case kErrCompression:
    case kErrEntrySize: return "a picture variant that is not read";
    case kErrIndex:
    case kErrBrokenData:
    case kErrOutside:
    case kErrNoFrame: return "damaged picture data";
    default:
        if (error > 0) return "cannot be read (reader error " + std::to_string(error) + ")";
        const size_t slash = path.find_last_of("/\\");
        return IsImageFileName(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str())
                   ? "not a readable picture of the kind its extension names"
                   : "unknown picture kind (extensions read: .BMP .DIB .PCX .TGA .GIF .TIF .PCD .JPG .WMF .EMF)";
    }
}

void TellCannotOpen(const std::string& path) {
    if (ReaderFor(path) == Reader::Jpg) TellJpegCannotOpen(path);
}

plat::HGlobal LoadImageAsDib(const std::string& path) {
    int error;
    return LoadImageAsDib(path, error);
}

bool IsImageFileName(const char* name) {
    if (!name) return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    const std::string ext = plat::ToUpper1252(dot);
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions), [&](const char* e) { return ext == e; });
}

void AddImageExtensions(std::vector<std::string>& list) {
    list.assign(std::begin(kImageExtensions), std::end(kImageExtensions));
}

}  // namespace img
