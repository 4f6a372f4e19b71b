// imgconv IN OUT.bmp: loads a picture through the player's loader and writes the
// loaded block as a standard BMP file (its depth and palette as loaded).
#include "images/DibReader.h"
#include "images/LoadImage.h"
#include "fs/Path.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgconv IN OUT.bmp\n");
        return 64;
    }
    // Metafile text needs fonts, hence a GUI application, but never a display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    int error = 0;
    plat::HGlobal block = img::LoadImageAsDib(plat::ToWindowsPath(argv[1]), error);
    if (!block) {
        // Loads without a reader code (unknown kind, Photo CD, JPEG, metafile) exit 99.
        const int code = error > 0 ? error : 99;
        std::fprintf(stderr, "imgconv: cannot load %s (error %d)\n", argv[1], code);
        return code;
    }
    if (const int rc = img::WriteBmpFile(plat::ToWindowsPath(argv[2]), *block)) {
        std::fprintf(stderr, "imgconv: cannot write %s (error %d)\n", argv[2], rc);
        return rc;
    }
    return 0;
}
