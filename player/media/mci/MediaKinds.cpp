#include "MediaKinds.h"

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
    RegisterDataFactory(2, CreateMCIData);
    RegisterDataFactory(4, CreateMCIData);
    RegisterDataFactory(5, CreateMCIData);
    RegisterDataFactory(7, CreateMCIBarData);
    RegisterObjectFactory(2, CreateMCIVideoObject);
    RegisterObjectFactory(4, CreateMCISoundObject);
    RegisterObjectFactory(5, CreateMCICDAudioObject);
    RegisterObjectFactory(7, CreateMCIBar);
    PlayerServices().UpdateMediaBars = [](TBookStruct&) { UpdateMediaBarsOfPage(); };
}
