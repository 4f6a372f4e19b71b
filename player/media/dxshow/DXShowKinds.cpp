#include "DXShowKinds.h"

#include "core/ObjectKind.h"
#include "DXShowData.h"
#include "DXShowObject.h"
#include "MpegPcm.h"
#include "core/ObjectFactory.h"
#include "media/DirectShow.h"
#include "sys/StringTable.h"

void RegisterDXShowKind() {
    static const plat::ResString kStrings[] = {{IDS_DXSHOW_OBJECT, "DirectShow-Fenster"}};
    plat::RegisterStrings(kStrings);
    RegisterDataFactory(ObjectKind::DXShow, CreateDXShowData);
    RegisterObjectFactory(ObjectKind::DXShow, CreateDXShowObject);
    RegisterSearchText(ObjectKind::DXShow, TSearchText::MediaFile);
    // MPEG audio that the library plays (no internal-decoder flag) is decoded by our decoder too.
    plat::RegisterDxsAudioDecoder({".mp3", ".mp2"}, [](const std::string& path) { return mpeg::DecodeMpegFileToPcm(path); });
}
