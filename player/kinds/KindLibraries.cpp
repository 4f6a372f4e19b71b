/*
 * Collects the descriptions of the kind libraries into a fresh vector at each call and passes each
 * one, in list order and with the same choice of parts, to RegisterKindLibrary.
 */
#include "KindLibraries.h"

#include "media/dxshow/DXShowKinds.h"
#include "media/mci/MediaKinds.h"
#include "media/web/IEKinds.h"
#include "objects/ObjectKinds.h"
#include "pictures/PictureKinds.h"
#include "slideshow/SlideShow.h"

std::vector<TKindLibrary> KindLibraries() {
    std::vector<TKindLibrary> list;
    list.push_back(ObjectKindLibrary());
    list.push_back(PictureKindLibrary());
    list.push_back(MediaKindLibrary());
    list.push_back(DXShowKindLibrary());
    list.push_back(IEKindLibrary());
    list.push_back(SlideShowKindLibrary());
    return list;
}

void RegisterKindLibraries(TKindParts parts) {
    for (const TKindLibrary& library : KindLibraries()) RegisterKindLibrary(library, parts);
}
