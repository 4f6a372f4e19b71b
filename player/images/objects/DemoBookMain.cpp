// objects_demo_book DESC.json OUT.zqv: the book writer with the describers of
// the text, button, document and picture records.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BookDescription.h"
#include "images/objects/PictureDescribe.h"
#include "objects/TextDocDescribe.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: objects_demo_book DESC.json OUT.zqv\n");
        return 2;
    }
    // The records make their fonts; no window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    RegisterObjectDescribers();
    RegisterPictureDescribers();
    std::string error;
    if (!MakeBook(argv[1], argv[2], error)) {
        std::fprintf(stderr, "objects_demo_book: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
