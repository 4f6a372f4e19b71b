// Fuzz target: WMF/EMF loading and playback into a picture.
#include "images/BitmapBase.h"
#include "images/LoadImage.h"
#include "images/Metafile.h"

#include "FuzzApp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApp<QGuiApplication>();
    img::gMaxBlockBytes = size_t(16) << 20;
    img::TWMF wmf;
    if (wmf.LoadMemory({data, size})) img::RenderMetafile(wmf);
    return 0;
}
