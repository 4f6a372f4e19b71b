// make_dia_assets DIR: the slide-show page's pictures in DIR/dia_bilder, one
// colour each, written as BMP, GIF and JPEG by our writers and Qt's.
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "images/DibReader.h"
#include "images/GifWriter.h"
#include "sys/ImageFile.h"
#include "sys/ToolRun.h"

namespace {

const plat::ToolCall kCall{
    "make_dia_assets", "DIR",
    "Writes the demo's slide-show pictures into DIR/dia_bilder (made when missing):\n"
    "rot.bmp, gruen.gif and blau.jpg, one colour each.\n",
    {}, 1, 1, plat::kHelperExits};

// 640 × 480 in one colour with a white frame ten pixels in.
std::unique_ptr<plat::TDib> Picture(uint8_t r, uint8_t g, uint8_t b) {
    // An 8-bit picture with a palette: pixels hold entry numbers, and only entries 0 (the colour)
    // and 1 (white) are used. Palette entries are laid out blue, green, red.
    auto d = std::make_unique<plat::TDib>(640, 480, 8, 256);
    d->Colors()[0] = {b, g, r, 0};
    d->Colors()[1] = {255, 255, 255, 0};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Four pixels thick: columns 10 to 13 and 626 to 629, rows 10 to 13 and 466 to 469.
            // Each band runs the full height or width, so the bands cross near the corners.
            const bool frame = (x >= 10 && x < 14) || (x >= 626 && x < 630) || (y >= 10 && y < 14) || (y >= 466 && y < 470);
            d->Row(y)[x] = frame ? 1 : 0;
        }
    return d;
}

// The size is fixed at 640 × 480, so the picture must have it. After a failed step the later ones
// are skipped.
bool Gif(const std::string& path, const plat::TDib& pic) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    img::TGifWriter w;
    bool ok = w.WriteHeader(f, 640, 480, 8, &pic) >= 0;
    img::TGifFrame fr;
    fr.imageWidth = 640;
    fr.imageHeight = 480;
    ok = ok && w.WriteGraphicControl(f, fr, &pic) && w.WriteImage(f, fr, &pic) && w.WriteTrailer(f);
    // The close comes first in the condition so that it happens even after a failed write; an
    // error while flushing also counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        const auto app = plat::OffscreenApplication(argv[0]);
        const std::filesystem::path dir = std::filesystem::path(args.operands[0]) / "dia_bilder";
        if (!plat::MakeToolFolder(kCall.tool, dir)) return 1;
        const auto red = Picture(230, 30, 30), green = Picture(30, 200, 30), blue = Picture(30, 30, 230);
        // Cleared so that an earlier error is not reported as this one's cause. A writer that
        // fails without setting errno is reported as EIO.
        errno = 0;
        if (!img::WriteBmpFile(plat::ToWindowsPath(dir / "rot.bmp"), *red->Block()))
            return plat::ToolFailure(kCall.tool, (dir / "rot.bmp").string(), plat::ErrorText(errno ? errno : EIO));
        errno = 0;
        if (!Gif((dir / "gruen.gif").string(), *green))
            return plat::ToolFailure(kCall.tool, (dir / "gruen.gif").string(), plat::ErrorText(errno ? errno : EIO));
        std::string cause;
        if (!plat::WriteImageFile(dir / "blau.jpg", plat::DibToImage(*blue), "JPG", 95, &cause))
            return plat::ToolFailure(kCall.tool, (dir / "blau.jpg").string(), cause);
        return 0;
    });
}
