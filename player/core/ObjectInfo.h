#pragma once
// Stored properties of every object and page (header, geometry, style with
// its tool tip, timing) and the identifier lists of books and pages.
// Each record's Fields list is what reads, writes, defaults (the
// constructors), copies and compares it (core/RecordFields.h): a member
// added to a list needs no other edit. TObjectInfo is read from the file's
// read-ahead through the same lists (core/RecordWindowRead.h).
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

// Tag of the constructors that set a record's own fields to its list's
// defaults (ObjectInfo.cpp). That is done once per record type: the default
// constructors copy the record made so (ListDefaults).
struct TListDefaults {};
template <class R>
const R& ListDefaults() {
    static const R defaults{TListDefaults{}};
    return defaults;
}

// Type name of an object kind ("Seite" for a page, "???" outside the kinds), in 1252.
const char* ObjectTypeName(int kind);

// 74 bytes on file, no padding: Kind, Id, Reference, Name, Keyword, Tail.
struct TObjectHeader {
    static constexpr int kFileSize = 74;

    int16_t Kind;
    int32_t Id;
    int32_t Reference;
    char Name[32];
    char Keyword[30];
    int16_t Tail;

    TObjectHeader() : TObjectHeader(ListDefaults<TObjectHeader>()) {}
    explicit TObjectHeader(TListDefaults);
    // An object is known by its Id: its name and the rest do not count.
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
    TRect Rect;
    int16_t Group;

    TObjectGeometry() : TObjectGeometry(ListDefaults<TObjectGeometry>()) {}
    explicit TObjectGeometry(TListDefaults);
    TObjectGeometry(TRect rect, int16_t group) : Rect(rect), Group(group) {}
    template <class V>
    void Fields(V& v) {
        v.Int("Group", Group, 0);
        v.Rect("Rect", Rect, true, TRect{0, 0, 100, 100});
    }
    bool operator==(const TObjectGeometry& o) const;
};

// Kinds of a tool tip.
enum : int16_t { kToolTipText = 0, kToolTipPicture = 1 };
// Bit of TToolTipInfo::Flags: a picture tip is centred on the mouse.
constexpr int32_t kToolTipCentred = 0x1;

// A loaded picture copied with its owner: each copy holds a block of its own.
class TOwnedPicture : public std::unique_ptr<plat::TDib> {
public:
    using std::unique_ptr<plat::TDib>::unique_ptr;
    using std::unique_ptr<plat::TDib>::operator=;
    TOwnedPicture() = default;
    TOwnedPicture(std::unique_ptr<plat::TDib>&& p) : std::unique_ptr<plat::TDib>(std::move(p)) {}
    TOwnedPicture(const TOwnedPicture& o) : std::unique_ptr<plat::TDib>(o ? Copy(*o) : nullptr) {}
    TOwnedPicture& operator=(const TOwnedPicture& o) {
        if (this != &o) std::unique_ptr<plat::TDib>::operator=(o ? Copy(*o) : nullptr);
        return *this;
    }
    TOwnedPicture(TOwnedPicture&&) = default;
    TOwnedPicture& operator=(TOwnedPicture&&) = default;

private:
    static std::unique_ptr<plat::TDib> Copy(const plat::TDib& picture);
};

struct TToolTipInfo {
    int16_t Kind;
    COLORREF Color;
    std::string Text;
    TFontData Font;
    int32_t Flags;
    std::string PictureFile;
    uint8_t Reserved[20];
    TOwnedPicture Picture;

    TToolTipInfo() : TToolTipInfo(ListDefaults<TToolTipInfo>()) {}  // copies are member by member
    explicit TToolTipInfo(TListDefaults);
    template <class V>
    void Fields(V& v) {
        v.Int("Kind", Kind, kToolTipText);
        v.Int("Color", Color, 0xC0C0C0);
        v.Text("Text", Text, "ToolTip");
        v.FontRecord("Font", Font, DefaultFont);
        v.Int("Flags", Flags, 0);
        if (v.Stored(Kind == kToolTipPicture)) v.Text("PictureFile", PictureFile, "");
        v.Raw("Reserved", Reserved);
        // Not stored: the picture of a picture tip, loaded from PictureFile once read.
        v.Block([this](TFile&, bool reading) {
            if (reading && (Picture || Kind == kToolTipPicture)) LoadPicture();
        });
    }
    static const TFontData& DefaultFont();
    void LoadPicture();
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
    int32_t Flags;
    int16_t Border;
    TSize Extent;
    TPoint Anchor;
    COLORREF Color;
    uint8_t Effect;
    uint8_t Transition;
    // Name of the database column the object shows (at most 10 characters).
    char DataFieldName[11];
    uint8_t Option;
    char Extra2[4];
    TToolTipInfo ToolTip;

    TObjectStyle() : TObjectStyle(ListDefaults<TObjectStyle>()) {}
    explicit TObjectStyle(TListDefaults);
    void Assign(const TObjectStyle& o) { if (this != &o) *this = o; }
    // Keys of the list operator== leaves out: objects are told apart by their
    // look and place, not by their data column, spare bytes or tool tip.
    static constexpr std::array<const char*, 4> kNotCompared = {"Option", "DataFieldName", "Extra2", "ToolTip"};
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
    int32_t Flags;
    int32_t TimeBase;
    int32_t Phase1, Phase2, Phase3, Phase4;

    TTimingInfo() : TTimingInfo(ListDefaults<TTimingInfo>()) {}
    explicit TTimingInfo(TListDefaults);
    // The phases and flags given, the rest defaults.
    void Init(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t flags);
    void Assign(const TTimingInfo& o) { if (this != &o) *this = o; }
    int32_t Total() const { return Phase1 + Phase2 + Phase3 + Phase4; }
    bool Rescale(int32_t newTimeBase);
    bool IsOutside(int32_t t) const;
    bool operator==(const TTimingInfo& o) const;
    template <class V>
    void Fields(V& v) {
        v.Int("Flags", Flags, kTimingShownAtStart);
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
    void Write(TFile& file, float version = WritingVersion()) const;  // tool tip from 3.2 on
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
