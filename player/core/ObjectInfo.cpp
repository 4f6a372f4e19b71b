#include "core/ObjectInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Background.h"
#include "core/BookStruct.h"
#include "core/RecordFields.h"

namespace {
constexpr const char* kTypeNames[kObjectKindCount] = {
    "Text", "Grafik", "Video", "Animation", "Sound", "CD-Audio", "Schalter",
    "MCI-Leiste", "Dokument", "Listenfenster", "ABP", "Kombifenster", "NaviBaum",
    "Dia\xFC" "bersicht", "Schnellsuche", "RTF-Dokument", "Diafenster", "DirectShow",
    "HTML-Fenster"};

}  // namespace

const char* ObjectTypeName(int kind) {
    if (kind == kPageKind) return "Seite";
    if (kind < 0 || kind >= kObjectKindCount) return "???";
    return kTypeNames[kind];
}

// The fixed parts of an object's properties are read as whole blocks: they
// are the hottest reads of a page (every object), and a block costs one
// check where the list's fields cost one each. The byte check reads every
// book's records back and writes them through the list.
void TObjectHeader::Read(TFile& file) {
    unsigned char b[kFileSize];
    plat::ByteReader r = ReadBlock(b, sizeof(b), file);
    if (!r.Ok()) return;
    Kind = r.I16();
    Id = r.I32();
    Reference = r.I32();
    r.Read(Name, sizeof(Name));
    r.Read(Keyword, sizeof(Keyword));
    Tail = r.I16();
    Name[sizeof(Name) - 1] = '\0';
    Keyword[sizeof(Keyword) - 1] = '\0';
}

void TObjectHeader::Write(TFile& file) const { fields::Write(const_cast<TObjectHeader&>(*this), file); }

void TObjectGeometry::Read(TFile& file) {
    unsigned char b[18];
    plat::ByteReader r = ReadBlock(b, sizeof(b), file);
    if (!r.Ok()) return;
    Group = r.I16();
    Rect = {r.I32(), r.I32(), r.I32(), r.I32()};
}

void TObjectGeometry::Write(TFile& file) const { fields::Write(const_cast<TObjectGeometry&>(*this), file); }

namespace {
const TFontData& DefaultToolTipFont() {
    static const TFontData font = [] {
        TFontData f;
        InitFontRecord(f, 17, true, "Arial");
        return f;
    }();
    return font;
}

std::unique_ptr<plat::TDib> CopyPicture(const std::unique_ptr<plat::TDib>& p) {
    if (!p || !p->HasBlock()) return nullptr;
    return std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*p->Block()));
}
}  // namespace

const TFontData& TToolTipInfo::DefaultFont() { return DefaultToolTipFont(); }

TToolTipInfo::TToolTipInfo() : Font(DefaultToolTipFont()) {}

TToolTipInfo::TToolTipInfo(const TToolTipInfo& o)
    : Kind(o.Kind), Color(o.Color), Text(o.Text), Font(o.Font), Flags(o.Flags), PictureFile(o.PictureFile),
      Picture(o.Picture ? CopyPicture(o.Picture) : nullptr) {
    std::memcpy(Reserved, o.Reserved, sizeof(Reserved));
}

TToolTipInfo& TToolTipInfo::operator=(const TToolTipInfo& o) {
    if (this == &o) return *this;
    Kind = o.Kind;
    Color = o.Color;
    Text = o.Text;
    Font = o.Font;
    Flags = o.Flags;
    PictureFile = o.PictureFile;
    std::memcpy(Reserved, o.Reserved, sizeof(Reserved));
    Picture = CopyPicture(o.Picture);
    return *this;
}

void TObjectStyle::Read(TFile& file) {
    // Flags, Border, Extent, Anchor, Color, Effect, Transition, Option, DataFieldName, Extra2.
    unsigned char b[4 + 2 + 8 + 8 + 4 + 3 + 11 + 4];
    if (plat::ByteReader r = ReadBlock(b, sizeof(b), file); r.Ok()) {
        Flags = r.I32();
        Border = r.I16();
        Extent.cx = r.I32();
        Extent.cy = r.I32();
        Anchor.x = r.I32();
        Anchor.y = r.I32();
        Color = r.U32();
        Effect = r.U8();
        Transition = r.U8();
        Option = r.U8();
        r.Read(DataFieldName, sizeof(DataFieldName));
        DataFieldName[sizeof(DataFieldName) - 1] = '\0';
        r.Read(Extra2, sizeof(Extra2));
    }
    // The list's version rule (ToolTip since 3.2), asked directly: this read runs for every object.
    if (!ReadingSince(3, 2)) return;
    ToolTip.Picture.reset();
    fields::Read(ToolTip, file);
    if (ToolTip.Kind == kToolTipPicture) {
        if (const TBookStruct* book = CurrentBook()) book->ResolveMediaPath(ToolTip.PictureFile);
        ToolTip.Picture = LoadPictureFromFile(ToolTip.PictureFile);
    }
}

void TObjectStyle::Write(TFile& file, float version) const {
    fields::Write(const_cast<TObjectStyle&>(*this), file, version);
}

bool TObjectStyle::operator==(const TObjectStyle& o) const {
    return Flags == o.Flags && Border == o.Border && Extent == o.Extent && Anchor == o.Anchor &&
           Color == o.Color && Effect == o.Effect && Transition == o.Transition;
}

void TTimingInfo::Init(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t flags) {
    Flags = flags;
    TimeBase = 125;
    Phase1 = p1;
    Phase2 = p2;
    Phase3 = p3;
    Phase4 = p4;
}

void TTimingInfo::Read(TFile& file) {
    unsigned char b[24];
    plat::ByteReader r = ReadBlock(b, sizeof(b), file);
    if (!r.Ok()) return;
    Flags = r.I32();
    TimeBase = r.I32();
    Phase1 = r.I32();
    Phase2 = r.I32();
    Phase3 = r.I32();
    Phase4 = r.I32();
}

void TTimingInfo::Write(TFile& file) const { fields::Write(const_cast<TTimingInfo&>(*this), file); }

bool TTimingInfo::Rescale(int32_t newTimeBase) {
    if (newTimeBase < 125) return false;
    for (int32_t* p : {&Phase1, &Phase2, &Phase3, &Phase4})
        *p = int32_t(int64_t(TimeBase) * *p / newTimeBase);
    TimeBase = newTimeBase;
    return true;
}

bool TTimingInfo::IsOutside(int32_t t) const {
    if (Phase1 < 0) return false;
    int64_t sum = 0;
    for (int32_t p : {Phase1, Phase2, Phase3, Phase4}) {
        int64_t next = sum + p;
        if (next < sum) return false;
        sum = next;
    }
    if (sum == 0x7FFFFFFF) return false;
    return t <= 0 || t >= sum;
}

namespace {
// The type names padded to a fixed width, so a name is composed from whole blocks.
constexpr size_t kNameWidth = 16;
struct TPaddedNames {
    char Text[kObjectKindCount + 2][kNameWidth] = {};
    uint8_t Size[kObjectKindCount + 2] = {};
    constexpr TPaddedNames() {
        for (int k = 0; k < kObjectKindCount + 2; ++k) {
            const char* t = k < kObjectKindCount ? kTypeNames[k] : k == kObjectKindCount ? "Seite" : "???";
            size_t n = 0;
            for (; t[n] && n < kNameWidth; ++n) Text[k][n] = t[n];
            Size[k] = uint8_t(n);
        }
    }
};
constexpr TPaddedNames kPaddedNames;
// Type name, sign and ten digits always fit the name field.
static_assert([] {
    for (const char* t : kTypeNames) {
        size_t n = 0;
        while (t[n]) ++n;
        if (n >= kNameWidth) return false;
    }
    return kNameWidth - 1 + 11 < sizeof(TObjectHeader::Name);
}());
}  // namespace

const char* TObjectInfo::GetName() {
    if (Header.Name[0] == '\0') {
        // Kind name and Id + 1 (they always fit the field).
        const int kind = Header.Kind;
        const int slot = kind == kPageKind ? kObjectKindCount : (kind < 0 || kind >= kObjectKindCount) ? kObjectKindCount + 1 : kind;
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        // Written in place from the left and the digits from the right; nothing
        // just stored is read back.
        char* const name = Header.Name;
        std::memcpy(name, kPaddedNames.Text[slot], kNameWidth);
        std::memset(name + kNameWidth, 0, sizeof(Header.Name) - kNameWidth);
        char* at = name + kPaddedNames.Size[slot];
        const int64_t value = int64_t(Header.Id) + 1;
        if (value < 0) *at++ = '-';
        // |Id + 1| <= 2^31 fits 32 bits.
        uint32_t u = uint32_t(value < 0 ? 0 - uint64_t(value) : uint64_t(value));
        int digits = 1;
        for (uint32_t limit : {10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u})
            digits += u >= limit;
        char* d = at + digits;
        for (; u >= 100; u /= 100) {
            d -= 2;
            std::memcpy(d, kPairs + 2 * (u % 100), 2);
        }
        if (u >= 10) std::memcpy(d - 2, kPairs + 2 * u, 2);
        else d[-1] = char('0' + u);
        Header.Name[sizeof(Header.Name) - 1] = '\0';
    }
    return Header.Name;
}

void TObjectInfo::Read(TFile& file) {
    Header.Read(file);
    Geometry.Read(file);
    Style.Read(file);
    Timing.Read(file);
}

void TObjectInfo::Write(TFile& file, float version) const {
    Header.Write(file);
    Geometry.Write(file);
    Style.Write(file, version);
    Timing.Write(file);
}

bool TLongArray::Get(int i, int32_t& v) const {
    if (!IsValidIndex(i)) return false;
    v = Items[size_t(i)];
    return true;
}

bool TLongArray::Swap(int i, int j) {
    if (!IsValidIndex(i) || !IsValidIndex(j)) return false;
    std::swap(Items[size_t(i)], Items[size_t(j)]);
    return true;
}

bool TLongArray::Find(int32_t v, int& i) const {
    for (size_t k = 0; k < Items.size(); ++k)
        if (Items[k] == v) {
            i = int(k);
            return true;
        }
    return false;
}

bool TLongArray::Remove(int32_t v) {
    int i = 0;
    if (!Find(v, i)) return false;
    Items.erase(Items.begin() + i);
    return true;
}

bool TLongArray::Add(int32_t v) {
    int i = 0;
    if (Find(v, i) || Items.size() >= 0x7FFF) return false;
    Items.push_back(v);
    return true;
}

bool TLongArray::Read(TFile& file) {
    Clear();
    int16_t count = 0;
    ReadShort(count, file);
    if (count <= 0) return true;
    if (!FitsInFile(file, count, 4)) return false;
    Items.resize(size_t(count));
    ReadLongs(Items.data(), Items.size(), file);
    return true;
}

void TLongArray::Write(TFile& file) const {
    WriteShort(Count(), file);
    WriteLongs(Items.data(), Items.size(), file);
}

TRect ScaleObjectRect(const TRect& r, double x, double y, bool scaleSize) {
    auto mul = [](double f, int32_t v) {
        double d = std::trunc(f * v);
        if (!(d >= -2147483648.0)) return INT32_MIN;  // NaN lands here too
        if (d > 2147483647.0) return INT32_MAX;
        return int32_t(d);
    };
    if (scaleSize) return {mul(x, r.left), mul(y, r.top), mul(x, r.right), mul(y, r.bottom)};
    int32_t left = mul(x, r.left), top = mul(y, r.top);
    return {left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
}
