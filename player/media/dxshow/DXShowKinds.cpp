#include "DXShowKinds.h"

#include "DXShowData.h"
#include "DXShowObject.h"
#include "core/ObjectFactory.h"
#include "sys/StringTable.h"

void RegisterDXShowKind() {
    static const plat::ResString kStrings[] = {{IDS_DXSHOW_OBJECT, "DirectShow-Fenster"}};
    plat::RegisterStrings(kStrings);
    RegisterDataFactory(17, CreateDXShowData);
    RegisterObjectFactory(17, CreateDXShowObject);
}
