#include "DXShowKinds.h"

#include "DXShowData.h"
#include "DXShowObject.h"
#include "MpegPcm.h"
#include "core/ObjectKind.h"
#include "media/DirectShow.h"
#include "sys/StringTable.h"

namespace {
void SetUpDXShow() {
    static const plat::ResString kStrings[] = {{IDS_DXSHOW_OBJECT, "DirectShow-Fenster"}};
    plat::RegisterStrings(kStrings);
    // MPEG audio that the library plays (no internal-decoder flag) is decoded by our decoder too.
    plat::RegisterDxsAudioDecoder({".mp3", ".mp2"}, [](const std::string& path) { return mpeg::DecodeMpegFileToPcm(path); });
}
}  // namespace

bool DescribeDXShowData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TDXShowData*>(&record);
    if (!r) {
        error = "DirectShow record expected";
        return false;
    }
    return fields::Describe(d, *r, error);
}

TKindLibrary DXShowKindLibrary() {
    return {"dxshow",
            SetUpDXShow,
            {
                {ObjectKind::DXShow, CreateDXShowData, CreateDXShowObject, TSearchText::MediaFile, DescribeDXShowData,
                 fields::Keys<TDXShowData>(), fields::DumpAs<TDXShowData>},
            }};
}

void RegisterDXShowKind() { RegisterKindLibrary(DXShowKindLibrary()); }
