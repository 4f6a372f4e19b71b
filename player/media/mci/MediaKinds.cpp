/*
 * Describes the media library to the player as one table: for each kind the functions that create
 * its record and object, its search text rule, and its describer, keys and dumper. Video, sound
 * and CD audio share one record type and so the same describer, keys and dumper; the control bar
 * has its own.
 */
#include "MediaKinds.h"

#include "MCIAnimationDevice.h"
#include "MCIBar.h"
#include "MCIData.h"
#include "MCIObjects.h"
#include "MediaAssets.h"
#include "MediaDescribe.h"
#include "core/ObjectKind.h"
#include "core/PlayerServices.h"

namespace {
void SetUpMedia() {
    RegisterMediaAssets();
    RegisterAnimationDevice();
    // The book passed in is ignored; the update works on the page's bars.
    PlayerServices().UpdateMediaBars = [](TBookStruct&) { UpdateMediaBarsOfPage(); };
}
}  // namespace

TKindLibrary MediaKindLibrary() {
    const std::vector<std::string> keys = MCIDataKeys();
    return {"media",
            SetUpMedia,
            {
                {ObjectKind::Video, CreateMCIData, CreateMCIVideoObject, TSearchText::MediaFile, DescribeMCIData, keys,
                 DumpMCIData},
                {ObjectKind::Sound, CreateMCIData, CreateMCISoundObject, TSearchText::MediaFile, DescribeMCIData, keys,
                 DumpMCIData},
                {ObjectKind::CDAudio, CreateMCIData, CreateMCICDAudioObject, TSearchText::Stored, DescribeMCIData, keys,
                 DumpMCIData},
                {ObjectKind::MCIBar, CreateMCIBarData, CreateMCIBar, TSearchText::Stored, DescribeMCIBarData,
                 fields::Keys<TMCIBarData>(), fields::DumpAs<TMCIBarData>},
            }};
}

void RegisterMediaKinds() { RegisterKindLibrary(MediaKindLibrary()); }
