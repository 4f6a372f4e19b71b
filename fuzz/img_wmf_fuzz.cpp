// Fuzz target: WMF/EMF loading and playback into a picture.
#include "images/BitmapBase.h"
#include "images/LoadImage.h"
#include "images/Metafile.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "img_wmf_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    img::gMaxBlockBytes = size_t(16) << 20;
    img::TWMF wmf;
    if (wmf.LoadMemory({data, size})) img::RenderMetafile(wmf);
    return 0;
}
