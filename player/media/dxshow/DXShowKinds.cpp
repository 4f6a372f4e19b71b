#include "DXShowKinds.h"

#include "DXShowData.h"
#include "DXShowObject.h"
#include "mpeg/MpegPcm.h"
#include "core/ObjectKind.h"
#include "media/DirectShow.h"
#include "sys/StringTable.h"

namespace {
void SetUpDXShow() {
    static const plat::ResString kStrings[] = {{IDS_DXSHOW_OBJECT, "DirectShow-Fenster"}};
    plat::RegisterStrings(kStrings);
    // MPEG audio that the library plays (no internal-decoder flag) is decoded by our decoder too
    // (Qt's decoder gives no sound of Layer I).
    plat::RegisterDxsAudioDecoder({".mp3", ".mp2", ".mp1"}, [](const std::string& path) { return mpeg::DecodeMpegFileToPcm(path); });
}
}  // namespace

TKindLibrary DXShowKindLibrary() {
    return {"dxshow",
            SetUpDXShow,
            {
                {ObjectKind::DXShow, CreateDXShowData, CreateDXShowObject, TSearchText::MediaFile,
                 fields::DescribeAs<TDXShowData>, fields::Keys<TDXShowData>(), fields::DumpAs<TDXShowData>},
            }};
}

void RegisterDXShowKind() { RegisterKindLibrary(DXShowKindLibrary()); }
