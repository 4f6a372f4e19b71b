#pragma once
// Stored properties of every object and page (header, geometry, style with
// its tool tip, timing) and the identifier lists of books and pages.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/ObjectKind.h"
#include "core/Version.h"
#include "dib/Dib.h"
#include "gdi/WinTypes.h"

using plat::COLORREF;
using plat::TPoint;
using plat::TRect;
using plat::TSize;

// Type name of an object kind ("Seite" for a page, "???" outside 0..18), in 1252.
const char* ObjectTypeName(int kind);

// 74 bytes on file, no padding: Kind, Id, Reference, Name, Keyword, Tail.
struct TObjectHeader {
    static constexpr int kFileSize = 74;

    int16_t Kind = -1;
    int32_t Id = 0;
    int32_t Reference = -1;
    char Name[32] = {};
    char Keyword[30] = {};
    int16_t Tail = 0;

    void Init() { *this = TObjectHeader{}; }
    void Read(TFile& file);
    void Write(TFile& file) const;
    bool operator==(const TObjectHeader& o) const { return Id == o.Id; }
    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Int("Kind", Kind, -1);
        v.Int("Id", Id, 0);
        v.Int("Reference", Reference, -1);
        v.Fixed("Name", Name, "");
        v.Fixed("Keyword", Keyword, "");
        v.Int("Tail", Tail, 0);
    }
};

struct TObjectGeometry {
    TRect Rect{0, 0, 100, 100};
    int16_t Group = 0;

    void Init() { *this = TObjectGeometry{}; }
    void Read(TFile& file);   // group, then the rectangle as four i32
    void Write(TFile& file) const;
    template <class V>
    void Fields(V& v) {
        v.Int("Group", Group, 0);
        v.Rect("Rect", Rect, true, TRect{0, 0, 100, 100});
    }
    bool operator==(const TObjectGeometry& o) const { return Rect == o.Rect && Group == o.Group; }
};

// Kinds of a tool tip.
enum : int16_t { kToolTipText = 0, kToolTipPicture = 1 };
// Bit of TToolTipInfo::Flags: a picture tip is centred on the mouse.
constexpr int32_t kToolTipCentred = 0x1;

struct TToolTipInfo {
    int16_t Kind = kToolTipText;
    COLORREF Color = 0xC0C0C0;
    std::string Text = "ToolTip";
    TFontData Font;
    int32_t Flags = 0;
    std::string PictureFile;
    uint8_t Reserved[20] = {};
    std::unique_ptr<plat::TDib> Picture;

    TToolTipInfo();
    TToolTipInfo(const TToolTipInfo& o);
    TToolTipInfo& operator=(const TToolTipInfo& o);
    // The picture of a picture tip is loaded from PictureFile, not stored.
    template <class V>
    void Fields(V& v) {
        v.Int("Kind", Kind, kToolTipText);
        v.Int("Color", Color, 0xC0C0C0);
        v.Text("Text", Text, "ToolTip");
        v.FontRecord("Font", Font, DefaultFont);
        v.Int("Flags", Flags, 0);
        if (v.Stored(Kind == kToolTipPicture)) v.Text("PictureFile", PictureFile, "");
        v.Raw("Reserved", Reserved);
    }
    static const TFontData& DefaultFont();
};

// Bits of TObjectStyle::Flags.
enum : int32_t {
    kStyleGlobalOwnData = 0x1,    // book-wide object with its own data
    kStyleGlobalPageData = 0x2,   // book-wide object whose data each page supplies
    kStylePageObject = 0x4,
    kStyleFillColor = 0x40,       // fill the rectangle with Color before the frame
    kStyleScaleSize = 0x80,       // page scaling scales the size too; a button keeps its stored size
    kStyleDefaultBit = 0x100,
    kStylePlayMedia = 0x1000,     // media start when the object is shown or gets new content
    kStyleHScroll = 0x4000,       // windowed objects: scroll bars
    kStyleVScroll = 0x8000,
    kStyleFocusFrame = 0x40000,
    kStyleContentDriven = 0x200000,  // shown or hidden by its content
    kStyleToolTip = 0x400000,
    kStyleDefault = kStyleDefaultBit | kStyleScaleSize | kStylePageObject,  // 0x184
};

struct TObjectStyle {
    int32_t Flags = kStyleDefault;
    int16_t Border = 0;
    TSize Extent{1, 1};
    TPoint Anchor{-1, -1};
    COLORREF Color = 0;
    uint8_t Effect = 0;
    uint8_t Transition = 0;
    // Name of the database column the object shows (at most 10 characters).
    char DataFieldName[11] = {};
    uint8_t Option = 0;
    char Extra2[4] = {};
    TToolTipInfo ToolTip;

    void Init() { *this = TObjectStyle{}; }
    void Assign(const TObjectStyle& o) { if (this != &o) *this = o; }
    void Read(TFile& file);
    void Write(TFile& file, float version = WritingVersion()) const;  // tool tip from 3.2 on
    bool operator==(const TObjectStyle& o) const;
    template <class V>
    void Fields(V& v) {
        v.Int("StyleFlags", Flags, kStyleDefault);
        v.Int("Border", Border, 0);
        v.Members("Extent", std::array<int32_t*, 2>{&Extent.cx, &Extent.cy}, 1, true);
        v.Members("Anchor", std::array<int32_t*, 2>{&Anchor.x, &Anchor.y}, -1, true);
        v.Int("Color", Color, 0);
        v.Int("Effect", Effect, 0);
        v.Int("Transition", Transition, 0);
        v.Int("Option", Option, 0);
        v.Fixed("DataFieldName", DataFieldName, "");
        v.Raw("Extra2", reinterpret_cast<uint8_t(&)[sizeof Extra2]>(Extra2));
        if (v.Since(3, 2)) v.Record("ToolTip", ToolTip);
    }
};

// Bits of TTimingInfo::Flags.
enum : int32_t {
    kTimingShownAtStart = 0x1,  // visible from the start
    kTimingNeverHidden = 0x2,   // no hide event after the phases
};

struct TTimingInfo {
    int32_t Flags = kTimingShownAtStart;
    int32_t TimeBase = 125;
    int32_t Phase1 = 0, Phase2 = 0, Phase3 = 0, Phase4 = 0;

    void Init(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t flags);
    void Assign(const TTimingInfo& o) { if (this != &o) *this = o; }
    void Read(TFile& file);
    void Write(TFile& file) const;
    int32_t Total() const { return Phase1 + Phase2 + Phase3 + Phase4; }
    bool Rescale(int32_t newTimeBase);
    bool IsOutside(int32_t t) const;
    bool operator==(const TTimingInfo&) const = default;
    template <class V>
    void Fields(V& v) {
        v.Int("Flags", Flags, 1);
        v.Int("TimeBase", TimeBase, 125);
        v.Members("Phases", std::array<int32_t*, 4>{&Phase1, &Phase2, &Phase3, &Phase4}, 0, false);
    }
};

struct TObjectInfo {
    TObjectHeader Header;
    TObjectGeometry Geometry;
    TObjectStyle Style;
    TTimingInfo Timing;

    // The stored name, or the type name followed by Id + 1, stored on first use.
    const char* GetName();
    void Read(TFile& file);   // header, geometry, style, timing
    void Write(TFile& file, float version = WritingVersion()) const;
    // One level of keys; the tool tip and the timing are records of their own.
    template <class V>
    void Fields(V& v) {
        v.Record(nullptr, Header);
        v.Record(nullptr, Geometry);
        v.Record(nullptr, Style);
        v.Record("Timing", Timing);
    }
    bool operator==(const TObjectInfo& o) const {
        return Header == o.Header && Geometry == o.Geometry && Style == o.Style && Timing == o.Timing;
    }
};

// A counted list of 32-bit identifiers (16-bit count on file).
class TLongArray {
public:
    int16_t Count() const { return int16_t(Items.size()); }
    void Clear() { Items.clear(); }
    bool IsValidIndex(int i) const { return i >= 0 && i < int(Items.size()); }
    bool Get(int i, int32_t& v) const;
    bool Swap(int i, int j);
    bool Find(int32_t v, int& i) const;
    bool Remove(int32_t v);
    bool Add(int32_t v);
    // False when the count promises more identifiers than the file holds (list left empty).
    bool Read(TFile& file);
    void Write(TFile& file) const;

    std::vector<int32_t> Items;
};

// Object rectangle scaled for a page fitted to the work area; with scaleSize the
// size too, else only the position. Products are truncated toward zero.
TRect ScaleObjectRect(const TRect& r, double x, double y, bool scaleSize);
