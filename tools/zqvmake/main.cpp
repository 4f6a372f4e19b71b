// zqvmake DESC.json OUT.zqv: builds a runtime file (and OUT.fdt when the
// description names fonts) from a JSON description.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bookdesc/BookDescription.h"
#include "objects/TextDocDescribe.h"
#include "pictures/PictureDescribe.h"
#include "media/mci/MediaDescribe.h"
#include "media/web/WebMediaDescribe.h"
#include "database/DatabaseDescribe.h"
#include "slideshow/DiaDescribe.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqvmake DESC.json OUT.zqv\n");
        return 2;
    }
    // Records may draw pictures and measure fonts; no window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    RegisterObjectDescribers();
    RegisterPictureDescribers();
    RegisterMediaDescribers();
    RegisterWebMediaDescribers();
    RegisterDatabaseDescriber();
    RegisterSlideShowDescribers();
    std::string error;
    if (!MakeBook(argv[1], argv[2], error)) {
        std::fprintf(stderr, "zqvmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
