// zqvmake DESC.json OUT.zqv: builds a runtime file (and OUT.fdt when the
// description names fonts) from a JSON description.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bookdesc/BookDescription.h"
#ifdef HAVE_QMV_OBJECTS_DESC
#include "objects/TextDocDescribe.h"
#endif
#ifdef HAVE_QMV_PICTURE_OBJECTS_DESC
#include "images/objects/PictureDescribe.h"
#endif
#ifdef HAVE_QMV_MEDIA_DESC
#include "media/mci/MediaDescribe.h"
#endif
#ifdef HAVE_QMV_WEBMEDIA_DESC
#include "media/web/WebMediaDescribe.h"
#endif
#ifdef HAVE_QMV_DATABASE_DESC
#include "database/DatabaseDescribe.h"
#endif
#ifdef HAVE_QMV_SLIDESHOW_DESC
#include "slideshow/DiaDescribe.h"
#endif

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqvmake DESC.json OUT.zqv\n");
        return 2;
    }
    // Records may draw pictures and measure fonts; no window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
#ifdef HAVE_QMV_OBJECTS_DESC
    RegisterObjectDescribers();
#endif
#ifdef HAVE_QMV_PICTURE_OBJECTS_DESC
    RegisterPictureDescribers();
#endif
#ifdef HAVE_QMV_MEDIA_DESC
    RegisterMediaDescribers();
#endif
#ifdef HAVE_QMV_WEBMEDIA_DESC
    RegisterWebMediaDescribers();
#endif
#ifdef HAVE_QMV_DATABASE_DESC
    RegisterDatabaseDescriber();
#endif
#ifdef HAVE_QMV_SLIDESHOW_DESC
    RegisterSlideShowDescribers();
#endif
    std::string error;
    if (!MakeBook(argv[1], argv[2], error)) {
        std::fprintf(stderr, "zqvmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
