/*
 * Holds, reads and writes the record of a media object and classifies files by extension. The
 * record has two shapes: a CD stores a list of tracks where other devices store a file name, so
 * reading and writing are coded by hand and branch on the device type, while defaults and copies
 * go through the shared field description with the tracks handled beside it. Reading is bounded by
 * the record's length and ends at the record's end whatever was understood of it.
 */
#include "MCIData.h"

#include <algorithm>
#include <cstring>

#include "core/FileIO.h"
#include "objects/DocumentHost.h"
#include "text/CaseMap.h"

namespace {

struct TExtType {
    const char* ext;
    int type;
};
// The order matters: the extension tests below address this table by position, with video at 0 to
// 4, animation at 5 and 6, and sound at 7 to 9. The types are the record's device types.
constexpr TExtType kExtensions[] = {
    {".avi", 1}, {".mov", 2}, {".mpg", 3}, {".vpg", 3}, {".dat", 3},
    {".fli", 0}, {".flc", 0}, {".wav", 4}, {".mid", 5}, {".rmi", 5},
};

bool InRange(const std::string& ext, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i)
        if (plat::EqualsNoCase1252(ext, kExtensions[i].ext)) return true;
    return false;
}

}  // namespace

TMCIData::TMCIData() { SetDefaults(); }

TMCIData::~TMCIData() { FreeResources(); }

TData& TMCIData::SetDefaults() {
    // Only these three bits are touched: flags of 0x1003 become 0x1004.
    Flags = (Flags & ~(kMciReportErrors | kMciClearedBit)) | kMciShowSymbol;
    fields::SetDefaults(*this);
    TrackCount = 0;
    std::fill(std::begin(Tracks), std::end(Tracks), 0);
    return *this;
}

TData& TMCIData::Assign(const TData* other) {
    // Tested first, since the defaults set below would wipe the source. A null or foreign source
    // leaves this record at its defaults.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TMCIData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    TrackCount = src->TrackCount;
    std::copy(std::begin(src->Tracks), std::end(src->Tracks), std::begin(Tracks));
    return *this;
}

void TMCIData::Read(TFile& file) {
    // Taken before the base part is read, because Length counts from the start of the record.
    const int64_t start = file.Position();
    SetDefaults();
    TData::Read(file);
    ReadShort(DeviceType, file);
    ReadShort(MediaFlags, file);
    if (DeviceType == kMciCdAudio) {
        // Bytes the record still holds (a length too short to be one counts the file's end).
        auto left = [&] {
            int64_t l = BytesLeft(file);
            if (Length >= 16) l = std::min<int64_t>(l, start + Length - file.Position());
            return std::max<int64_t>(0, l);
        };
        int16_t count = 0;
        ReadShort(count, file);
        // A negative count reads none; no more than the record holds is read; the list keeps 99.
        const int64_t n = std::min<int64_t>(std::max<int16_t>(count, 0), left() / 2);
        for (int64_t i = 0; i < n; ++i) {
            int16_t t = 0;
            ReadShort(t, file);
            if (i < kMaxTracks) Tracks[i] = t;
        }
        TrackCount = int32_t(std::min<int64_t>(n, kMaxTracks));
        FileName.clear();
        if (ReadingSince(file, 2, 5) && left() >= int64_t(sizeof Reserved))
            ReadBytes(Reserved, sizeof Reserved, file);
    } else {
        ReadString(FileName, file);
        ReadBytes(Reserved, sizeof Reserved, file);
    }
    SkipToRecordEnd(file, start);
    DocumentHost().ResolveMediaPath(FileName);
}

void TMCIData::Write(TFile& file) {
    const int64_t start = file.Position();
    TData::Write(file);
    WriteShort(DeviceType, file);
    WriteShort(MediaFlags, file);
    if (DeviceType == kMciCdAudio) {
        // The stored count matches the numbers that follow even when TrackCount is out of range.
        const int32_t n = std::clamp(TrackCount, 0, int32_t(kMaxTracks));
        WriteShort(int16_t(n), file);
        for (int32_t i = 0; i < n; ++i) WriteShort(int16_t(Tracks[i]), file);
    } else {
        WriteString(FileName, file);
    }
    WriteBytes(Reserved, sizeof Reserved, file);
    Length = EndRecord(file, start);
}

bool DeviceTypeFromExtension(const std::string& extension, int& type) {
    type = -1;
    for (const auto& e : kExtensions) {
        if (plat::EqualsNoCase1252(extension, e.ext)) {
            type = e.type;
            return true;
        }
    }
    return false;
}

bool IsVideoExtension(const std::string& extension) { return InRange(extension, 0, 5); }
bool IsAnimationExtension(const std::string& extension) { return InRange(extension, 5, 2); }
bool IsAudioExtension(const std::string& extension) { return InRange(extension, 7, 3); }

std::string MediaExtensionOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    const size_t sep = fileName.find_last_of("\\/");
    // A point inside a folder name is no extension: "a.b/clip" gives an empty string,
    // "a.b/CLIP.AVI" gives ".avi".
    if (sep != std::string::npos && sep > dot) return {};
    return plat::ToLower1252(fileName.substr(dot));
}

TData* CreateMCIData() { return new TMCIData(); }
