#pragma once
// The runtime file's header, start block and page-table entries, and the
// options record of the book (and of single pages).
#include <cstdint>
#include <string>

#include "core/Background.h"
#include "core/FileIO.h"
#include "core/ObjectInfo.h"
#include "core/Version.h"

constexpr int32_t kRuntimeMagic = 0x79EE9540;

struct TBookHeader {
    int32_t PageTableOffset = -1;
    int32_t StartBlockOffset = -1;
    int32_t PageIdCounter = 0;
    int32_t HeaderReserved = -1;
};

struct TStartBlock {
    int32_t ObjectIdCounter = -1;
    int32_t GlobalObjectTableOffset = -1;
    int32_t GlobalInfoTableOffset = -1;
    int32_t StartReserved = -1;
};

struct TPagePointer {
    int32_t Offset = 0;
    int32_t PageId = 0;
};

// The records above, field by field; a short read leaves the record unchanged.
inline bool ReadBookHeader(TBookHeader& h, TFile& file) {
    return ReadLongFields({&h.PageTableOffset, &h.StartBlockOffset, &h.PageIdCounter, &h.HeaderReserved}, file);
}
inline void WriteBookHeader(const TBookHeader& h, TFile& file) {
    WriteLongFields({h.PageTableOffset, h.StartBlockOffset, h.PageIdCounter, h.HeaderReserved}, file);
}
inline bool ReadStartBlock(TStartBlock& b, TFile& file) {
    return ReadLongFields(
        {&b.ObjectIdCounter, &b.GlobalObjectTableOffset, &b.GlobalInfoTableOffset, &b.StartReserved}, file);
}
inline void WriteStartBlock(const TStartBlock& b, TFile& file) {
    WriteLongFields({b.ObjectIdCounter, b.GlobalObjectTableOffset, b.GlobalInfoTableOffset, b.StartReserved}, file);
}
inline bool ReadPagePointer(TPagePointer& p, TFile& file) { return ReadLongFields({&p.Offset, &p.PageId}, file); }

// Option flags.
enum : int32_t {
    kOptRuntimeFile = 0x2,
    kOptSizingFrame = 0x4,
    kOptCaption = 0x8,
    kOptHScroll = 0x10,          // scroll a page wider than the host window
    kOptVScroll = 0x20,
    kOptDeskWindow = 0x40,       // the main window stands on a full-screen desk window
    kOptTransitions = 0x80,
    kOptAutoAdvance = 0x100,
    kOptLoop = 0x200,
    kOptPageSequence = 0x400,
    kOptDrawDib = 0x1000,
    kOptOwnPalette = 0x2000,     // 8-bit screens: pictures use their own colours
    kOptTopmost = 0x4000,
    kOptMinimiseBox = 0x8000,
    kOptMaximiseBox = 0x10000,
    kOptSystemMenu = 0x20000,
    kOptShaped = 0x40000,        // window region from ContourFile, no caption
    kOptDragWindow = 0x80000,    // a press on the background, a text or a picture drags the window
    kOptFitWorkArea = 0x100000,
    kOptDefault = kOptDrawDib,
};

// Page size of a default options record; start-up sets it from the screen.
void SetDefaultPageSize(int32_t width, int32_t height);

class TBookStructOptions {
public:
    TBookStructOptions();

    // Reads at the current position and ends at the record's start plus Length.
    void Read(TFile& file);
    // Stamps the writer's version and writes the newest form.
    void Write(TFile& file);
    // Writes the form of the given version, stamping that version.
    void WriteForm(TFile& file, uint8_t major, uint8_t minor);
    // The page rectangle is stored as group + four i32 (else four i16 + group).
    bool HasLongGeometry() const { return Major > 2 || Minor >= 5; }
    float Version() const { return BookVersion(Major, Minor); }
    // The stored fields after the length, in file order. The page rectangle's
    // form depends on the record's own version (HasLongGeometry).
    template <class V>
    void Fields(V& v) {
        v.Int("Flags", Flags, kOptDefault);
        v.Int("Release", Release, 32);
        v.Int("Build", Build, 1);
        v.Int("Major", Major, kWriterMajor);
        v.Int("Minor", Minor, kWriterMinor);
        v.Fixed("InfoText", InfoText, kDefaultInfoText);
        v.Fixed("Title", Title, "");
        if (HasLongGeometry()) {
            v.Int("Group", Geometry.Group, 0);
            v.Rect("Rect", Geometry.Rect, true, DefaultPageRect());
        } else {
            v.Rect("Rect", Geometry.Rect, false, DefaultPageRect());
            v.Int("Group", Geometry.Group, 0);
        }
        v.Int("PathMode", PathMode, 1);
        v.Text("DataFolder", DataFolder, "\\DATA\\");
        v.Record("Background", Background);
        v.Ids("PageSequence", PageSequence);
        v.Int("ExitKeys", ExitKeys, 3);
        v.Text("ContourFile", ContourFile, "");
        v.Raw("Reserved", Reserved);
    }
    static constexpr const char* kDefaultInfoText = "QMV Pr\xE4sentation";
    static TRect DefaultPageRect();

    // The listed members take their defaults from Fields alone.
    int32_t Length = 0;
    uint8_t Major = 0;
    uint8_t Minor = 0;
    uint8_t Release = 0;
    int16_t Build = 0;
    char InfoText[80] = {};
    char Title[64] = {};
    int32_t Flags = 0;
    TObjectGeometry Geometry;
    std::string DataFolder;
    int16_t PathMode = 0;
    TBackground Background;
    TLongArray PageSequence;
    int32_t ExitKeys = 0;
    std::string ContourFile;
    uint8_t Reserved[10] = {};
};
