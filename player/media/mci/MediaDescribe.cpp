/*
 * Converts media and media bar records from and to JSON for the book writer. The generic field
 * list does most of the work; what is added here is the CD track list, which lies outside that
 * list, and the bar's layout update. The Describe functions return false with a text in error when
 * the record has the wrong type or a value is refused.
 */
#include "MediaDescribe.h"

#include <QJsonArray>

#include <algorithm>

#include "MCIBar.h"
#include "MCIData.h"
#include "bookdesc/RecordJson.h"

bool DescribeMCIData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TMCIData*>(&record);
    if (!r) {
        error = "media record expected";
        return false;
    }
    // The plain fields go first because the track check below reads DeviceType from the record. A
    // refusal further down leaves these fields already set.
    if (!fields::Describe(d, *r, error)) return false;
    if (d.contains("Tracks")) {
        std::vector<int32_t> tracks;
        if (!DescIntList(d, "Tracks", tracks, error)) return false;
        // The file keeps a track list only with the CD device type.
        if (r->DeviceType != kMciCdAudio) {
            error = "Tracks: only a record of DeviceType 6 (CD audio) stores tracks";
            return false;
        }
        // Tracks is a fixed array, so the length is tested before the copy.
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
    const bool ok = fields::Describe(d, *r, error);
    if (ok) r->UpdateLayout();
    return ok;
}

std::vector<std::string> MCIDataKeys() {
    std::vector<std::string> keys = fields::Keys<TMCIData>();
    keys.push_back("Tracks");
    return keys;
}

QJsonObject DumpMCIData(TData& data) {
    QJsonObject json = fields::DumpAs<TMCIData>(data);
    if (const auto* r = dynamic_cast<TMCIData*>(&data); r && r->DeviceType == kMciCdAudio) {
        QJsonArray tracks;
        // A count outside the array is cut to it: 120 writes 99 tracks, -1 an empty list.
        for (int32_t i = 0; i < std::clamp(r->TrackCount, 0, int32_t(TMCIData::kMaxTracks)); ++i)
            tracks.append(r->Tracks[i]);
        json["Tracks"] = tracks;
    }
    return json;
}
