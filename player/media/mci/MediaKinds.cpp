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
    RegisterSearchText(ObjectKind::Video, TSearchText::MediaFile);
    RegisterObjectFactory(ObjectKind::Sound, CreateMCISoundObject);
    RegisterSearchText(ObjectKind::Sound, TSearchText::MediaFile);
    RegisterObjectFactory(ObjectKind::CDAudio, CreateMCICDAudioObject);
    RegisterSearchText(ObjectKind::CDAudio, TSearchText::Stored);
    RegisterObjectFactory(ObjectKind::MCIBar, CreateMCIBar);
    RegisterSearchText(ObjectKind::MCIBar, TSearchText::Stored);
    PlayerServices().UpdateMediaBars = [](TBookStruct&) { UpdateMediaBarsOfPage(); };
}
