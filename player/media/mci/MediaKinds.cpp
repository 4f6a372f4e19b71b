#include "MediaKinds.h"

#include "core/ObjectKind.h"
#include "MCIBar.h"
#include "MCIAnimationDevice.h"
#include "MCIData.h"
#include "MCIObjects.h"
#include "MediaAssets.h"
#include "core/ObjectFactory.h"
#include "core/PlayerServices.h"

void RegisterMediaKinds() {
    RegisterMediaAssets();
    RegisterAnimationDevice();
    RegisterDataFactory(ObjectKind::Video, CreateMCIData);
    RegisterDataFactory(ObjectKind::Sound, CreateMCIData);
    RegisterDataFactory(ObjectKind::CDAudio, CreateMCIData);
    RegisterDataFactory(ObjectKind::MCIBar, CreateMCIBarData);
    RegisterObjectFactory(ObjectKind::Video, CreateMCIVideoObject);
    RegisterObjectFactory(ObjectKind::Sound, CreateMCISoundObject);
    RegisterObjectFactory(ObjectKind::CDAudio, CreateMCICDAudioObject);
    RegisterObjectFactory(ObjectKind::MCIBar, CreateMCIBar);
    PlayerServices().UpdateMediaBars = [](TBookStruct&) { UpdateMediaBarsOfPage(); };
}
