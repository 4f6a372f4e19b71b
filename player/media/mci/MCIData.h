#pragma once
// The data record of the video, sound and CD audio objects: which device
// type (or choose by the file's extension), the file or the CD track list,
// repeat and audio switches.
#include <cstdint>
#include <string>

#include "core/Data.h"
#include "core/RecordFields.h"

// Media flags.
enum : int16_t { kMediaRepeat = 0x0004, kMediaAudioOn = 0x0010 };
// TData flags the media objects read.
enum : int32_t {
    kMciReportErrors = 0x0001,
    kMciClearedBit = 0x0002,  // cleared by the defaults, not read
    kMciShowSymbol = 0x0004,
    kMciFileFlag = 0x1000,
};
// Device types of the record.
enum : int16_t {
    kMciByExtension = -1,
    kMciAnimation = 0,
    kMciAvi = 1,
    kMciQuickTime = 2,
    kMciMpeg = 3,
    kMciWave = 4,
    kMciMidi = 5,
    kMciCdAudio = 6,
};

class TMCIData : public TData {
public:
    static constexpr int kMaxTracks = 99;

    TMCIData();
    ~TMCIData() override;
    TData& SetDefaults() override;
    void FreeResources() override {}
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields (core/RecordFields.h) for defaults, copies, the book
    // writer and zqvdump. Read and Write code the record themselves: a CD
    // record stores its track list (16-bit numbers, bounded by the record's
    // length) where others store the file name; the tracks are kept beside it.
    template <class V>
    void Fields(V& v) {
        v.Int("DeviceType", DeviceType, kMciByExtension);
        v.Int("MediaFlags", MediaFlags, kMediaAudioOn);
        // A CD's record holds its track list in the file name's place (Read, Write).
        if (v.Stored(DeviceType != kMciCdAudio)) v.Text("FileName", FileName, "");
        // A CD's reserved bytes are read from 2.5 on.
        if (v.Stored(DeviceType != kMciCdAudio || v.Since(2, 5))) v.Raw("Reserved", Reserved);
    }

    int16_t DeviceType = kMciByExtension;
    int16_t MediaFlags = kMediaAudioOn;
    std::string FileName;
    uint8_t Reserved[16] = {};
    int32_t TrackCount = 0;
    int32_t Tracks[kMaxTracks] = {};
};

// The device type of an extension (with its point, any case); false and -1 when none.
bool DeviceTypeFromExtension(const std::string& extension, int& type);
bool IsVideoExtension(const std::string& extension);
bool IsAnimationExtension(const std::string& extension);
bool IsAudioExtension(const std::string& extension);
// The extension of a file name (from its last point), lower-cased; empty when none.
std::string MediaExtensionOf(const std::string& fileName);

TData* CreateMCIData();
