#include "images/LoadImage.h"
#include "images/ReaderCodes.h"

#include "images/DibReader.h"
#include "images/GifReader.h"
#include "images/JpegLoader.h"
#include "images/Metafile.h"
#include "images/PcxReader.h"
#include "images/PhotoCd.h"
#include "images/TgaReader.h"
#include "images/TifReader.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "text/CaseMap.h"

#include <cstring>

namespace img {

namespace {

// A reader R the loader runs has `int LoadByName(const std::string& winPath)`
// (kErrNone, its own code, or kErrNoCode) and `plat::HGlobal TakeBlock()`; it
// may have `static std::string FailureText(const std::string& winPath, int error)`,
// its own words for a code (empty: the common words below), and
// `static void TellCannotOpen(const std::string& winPath)`, its line for a file
// that cannot be opened.
template <class R>
int RunReader(const std::string& path, plat::HGlobal& out) {
    R reader;
    const int rc = reader.LoadByName(path);
    if (rc == kErrNone) out = reader.TakeBlock();
    return rc;
}

template <class R>
std::string OwnWords(const std::string& path, int error) {
    if constexpr (requires { R::FailureText(path, error); })
        return R::FailureText(path, error);
    else
        return {};
}

template <class R>
void CannotOpen(const std::string& path) {
    if constexpr (requires { R::TellCannotOpen(path); }) R::TellCannotOpen(path);
}

struct PictureFormat {
    const char* extensions[2];  // upper case, with the dot; the second may be null
    bool drawing;               // played onto a picture (listed after the pictures)
    int (*load)(const std::string& path, plat::HGlobal& out);
    std::string (*words)(const std::string& path, int error);
    void (*cannotOpen)(const std::string& path);
};

template <class R>
constexpr PictureFormat Row(const char* ext, const char* ext2 = nullptr, bool drawing = false) {
    return {{ext, ext2}, drawing, &RunReader<R>, &OwnWords<R>, &CannotOpen<R>};
}

// One row per format, in the order the loader tests a name's extensions.
constexpr PictureFormat kFormats[] = {
    Row<TMetafileReader>(".WMF", ".EMF", true),
    Row<TDIBFile>(".BMP", ".DIB"),
    Row<TPCX>(".PCX"),
    Row<TTGA>(".TGA"),
    Row<TGIF>(".GIF"),
    Row<TTIF>(".TIF"),
    Row<TKPCD>(".PCD"),
    Row<TJpegReader>(".JPG"),
};

template <class F>
void ForEachExtension(F&& f) {
    for (const PictureFormat& format : kFormats)
        for (const char* ext : format.extensions)
            if (ext) f(format, ext);
}

// The format the first extension found in the file name (not its folders) picks.
const PictureFormat* FormatFor(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = plat::ToUpper1252(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const PictureFormat& format : kFormats)
        for (const char* ext : format.extensions)
            if (ext && name.find(ext) != std::string::npos) return &format;
    return nullptr;
}

// ".BMP .DIB ... .WMF .EMF": the pictures' extensions, then the drawings'.
std::string ExtensionsRead() {
    std::string list;
    for (const bool drawings : {false, true})
        ForEachExtension([&](const PictureFormat& format, const char* ext) {
            if (format.drawing != drawings) return;
            if (!list.empty()) list += ' ';
            list += ext;
        });
    return list;
}
}  // namespace

plat::HGlobal LoadImageAsDibCode(const std::string& path, int& error) {
    error = kErrNoCode;
    if (path.empty()) return nullptr;
    plat::HGlobal out;
    if (const PictureFormat* format = FormatFor(path)) error = format->load(path, out);
    if (out) error = kErrNone;
    return out;
}

std::string LoadFailureText(const std::string& path, int error) {
    if (std::string fault = plat::ReadableFileFault(plat::ToNativePath(path)); !fault.empty()) return fault;
    if (const PictureFormat* format = FormatFor(path))
        if (std::string own = format->words(path, error); !own.empty()) return own;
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
                   : "unknown picture kind (extensions read: " + ExtensionsRead() + ")";
    }
}

void TellCannotOpen(const std::string& path) {
    if (const PictureFormat* format = FormatFor(path)) format->cannotOpen(path);
}

plat::HGlobal LoadImageAsDib(const std::string& path, std::string* cause) {
    int error;
    plat::HGlobal block = LoadImageAsDibCode(path, error);
    if (!block && cause) *cause = LoadFailureText(path, error);
    return block;
}

std::string NotLoadedText(const std::string& path) { return LoadFailureText(path, kErrNoCode); }

bool IsImageFileName(const char* name) {
    if (!name) return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    const std::string ext = plat::ToUpper1252(dot);
    bool found = false;
    ForEachExtension([&](const PictureFormat&, const char* e) { found = found || ext == e; });
    return found;
}

void AddImageExtensions(std::vector<std::string>& list) {
    list.clear();
    ForEachExtension([&](const PictureFormat&, const char* ext) { list.emplace_back(ext); });
}

}  // namespace img
