#include "MediaDescribe.h"

#include <QJsonArray>

#include "core/ObjectKind.h"
#include "MCIBar.h"
#include "MCIData.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectFactory.h"

bool DescribeMCIData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TMCIData*>(&record);
    if (!r) {
        error = "media record expected";
        return false;
    }
    if (!DescTextField(d, "FileName", r->FileName, error)) return false;
    if (!DescIntField(d, "DeviceType", r->DeviceType, error) || !DescIntField(d, "MediaFlags", r->MediaFlags, error))
        return false;
    if (d.contains("Tracks")) {
        std::vector<int32_t> tracks;
        if (!DescIntList(d, "Tracks", tracks, error)) return false;
        if (tracks.size() > size_t(TMCIData::kMaxTracks)) {
            error = "Tracks: at most 99";
            return false;
        }
        r->TrackCount = int32_t(tracks.size());
        for (size_t i = 0; i < tracks.size(); ++i) r->Tracks[i] = tracks[i];
    }
    return true;
}

bool DescribeMCIBarData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TMCIBarData*>(&record);
    if (!r) {
        error = "media bar record expected";
        return false;
    }
    TBitmapScrollBar& s = r->ScrollSettings;
    const bool ok = DescIntField(d, "Style", r->Style, error) && DescIntField(d, "Buttons", r->Buttons, error) &&
                    DescIntField(d, "LinkedObject", r->LinkedObject, error) &&
                    DescIntField(d, "PositionBarShown", r->PositionBarShown, error) &&
                    DescIntField(d, "BarColor", s.BarColor, error) && DescIntField(d, "BeforeColor", s.BeforeColor, error) &&
                    DescIntField(d, "AfterColor", s.AfterColor, error) &&
                    DescIntField(d, "GrooveThickness", s.GrooveThickness, error) &&
                    DescIntField(d, "ThumbStyle", s.ThumbStyle, error) && DescIntField(d, "ArrowStyle", s.ArrowStyle, error) &&
                    DescIntField(d, "Transparent", s.Transparent, error) &&
                    DescIntField(d, "FillGroove", s.FillGroove, error);
    if (ok) r->UpdateLayout();
    return ok;
}

void RegisterMediaDescribers() {
    for (int kind : {ObjectKind::Video, ObjectKind::Sound, ObjectKind::CDAudio}) {
        RegisterDataFactory(kind, CreateMCIData);
        RegisterDataDescriber(kind, DescribeMCIData, {"FileName", "DeviceType", "MediaFlags", "Tracks"});
    }
    RegisterDataFactory(ObjectKind::MCIBar, CreateMCIBarData);
    RegisterDataDescriber(ObjectKind::MCIBar, DescribeMCIBarData,
                          {"Style", "Buttons", "LinkedObject", "PositionBarShown", "BarColor", "BeforeColor",
                           "AfterColor", "GrooveThickness", "ThumbStyle", "ArrowStyle", "Transparent", "FillGroove"});
}
