/*
 * Implements the stored property records of objects and pages, whose defaults, comparison, reading
 * and writing all run through each record's Fields list. A default record is built once through
 * the TListDefaults constructors and copied from then on. Beside the records stand the helpers
 * that work on their values: the composed object name, the time base of the phases, the identifier
 * list and the scaling of rectangles.
 */
#include "core/ObjectInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Background.h"
#include "core/BookStruct.h"
#include "core/RecordFields.h"
#include "core/RecordWindowRead.h"

const char* ObjectTypeName(int kind) {
    if (kind == kPageKind) return "Seite";
    if (kind < 0 || kind >= kObjectKindCount) return "???";
    return kObjectTypeNames[kind];
}

namespace {
// Sets a record's own fields to their defaults; its nested records, members
// constructed before it, have set theirs.
struct TOwnDefaults : fields::TDefaults {
    template <class Rec>
    void Record(const char*, Rec&) {}
};
template <class R>
void SetOwnDefaults(R& r) {
    TOwnDefaults v;
    r.Fields(v);
}

const TFontData& DefaultToolTipFont() {
    static const TFontData font = [] {
        TFontData f;
        InitFontRecord(f, 17, true, "Arial");
        return f;
    }();
    return font;
}

}  // namespace

TObjectHeader::TObjectHeader(TListDefaults) { SetOwnDefaults(*this); }
TObjectGeometry::TObjectGeometry(TListDefaults) { SetOwnDefaults(*this); }
bool TObjectGeometry::operator==(const TObjectGeometry& o) const { return fields::Equal(*this, o); }

std::unique_ptr<plat::TDib> TOwnedPicture::Copy(const plat::TDib& picture) {
    // A picture without a block yields null, so the copy's owner ends up empty.
    if (!picture.HasBlock()) return nullptr;
    return std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*picture.Block()));
}

const TFontData& TToolTipInfo::DefaultFont() { return DefaultToolTipFont(); }

TToolTipInfo::TToolTipInfo(TListDefaults) { SetOwnDefaults(*this); }

void TToolTipInfo::LoadPicture() {
    // Dropped before the kind is tested: when a record is read again as a text tip, the picture it
    // held before must not stay.
    Picture.reset();
    if (Kind != kToolTipPicture) return;
    if (const TBookStruct* book = CurrentBook()) book->ResolveMediaPath(PictureFile);
    Picture = LoadPictureFromFile(PictureFile);
}

TObjectStyle::TObjectStyle(TListDefaults) { SetOwnDefaults(*this); }

bool TObjectStyle::operator==(const TObjectStyle& o) const { return fields::Equal(*this, o, kNotCompared); }

TTimingInfo::TTimingInfo(TListDefaults) { SetOwnDefaults(*this); }

bool TTimingInfo::operator==(const TTimingInfo& o) const { return fields::Equal(*this, o); }

// Starts from the list defaults, so TimeBase returns to 125 whatever the record held before.
void TTimingInfo::Init(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t flags) {
    *this = ListDefaults<TTimingInfo>();
    Flags = flags;
    Phase1 = p1;
    Phase2 = p2;
    Phase3 = p3;
    Phase4 = p4;
}

// Keeps each phase's product with the time base, up to truncation: a phase of 10 at base 250
// becomes 250 * 10 / 125 = 20 at base 125. A base below 125 is refused and changes nothing.
bool TTimingInfo::Rescale(int32_t newTimeBase) {
    if (newTimeBase < 125) return false;
    for (int32_t* p : {&Phase1, &Phase2, &Phase3, &Phase4})
        *p = int32_t(int64_t(TimeBase) * *p / newTimeBase);
    // Set after the loop, which still needs the old base.
    TimeBase = newTimeBase;
    return true;
}

// Both ends count as outside: phases 10, 20, 30 and 40 add up to 100, so 0 and 100 are outside and
// 1 to 99 are not. A negative phase makes the answer false for every t.
bool TTimingInfo::IsOutside(int32_t t) const {
    if (Phase1 < 0) return false;
    int64_t sum = 0;
    for (int32_t p : {Phase1, Phase2, Phase3, Phase4}) {
        int64_t next = sum + p;
        // Four 32-bit values cannot overflow the 64-bit sum, so it shrinks exactly when the phase
        // is negative.
        if (next < sum) return false;
        sum = next;
    }
    // This exact sum stands for no limit: even t <= 0 is then not outside.
    if (sum == 0x7FFFFFFF) return false;
    return t <= 0 || t >= sum;
}

namespace {
// The type names padded to a fixed width, so a name is composed from whole blocks.
constexpr size_t kNameWidth = 16;
// Two slots follow the kinds: kObjectKindCount holds the page's name and the next one the name for
// unknown kinds. GetName picks its slot by the same rule.
struct TPaddedNames {
    char Text[kObjectKindCount + 2][kNameWidth] = {};
    uint8_t Size[kObjectKindCount + 2] = {};
    constexpr TPaddedNames() {
        for (int k = 0; k < kObjectKindCount + 2; ++k) {
            const char* t = k < kObjectKindCount ? kObjectTypeNames[k] : k == kObjectKindCount ? "Seite" : "???";
            size_t n = 0;
            for (; t[n] && n < kNameWidth; ++n) Text[k][n] = t[n];
            Size[k] = uint8_t(n);
        }
    }
};
constexpr TPaddedNames kPaddedNames;
// Type name, sign and ten digits always fit the name field.
static_assert([] {
    for (const char* t : kObjectTypeNames) {
        size_t n = 0;
        while (t[n]) ++n;
        if (n >= kNameWidth) return false;
    }
    // At most 15 characters of name and 11 of sign and digits make 26, which leaves room for the
    // terminator in the 32 bytes.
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
        // Copies the full 16 bytes whatever the name's length; the digits then overwrite the zero
        // padding, and the zeros behind them end the string.
        std::memcpy(name, kPaddedNames.Text[slot], kNameWidth);
        std::memset(name + kNameWidth, 0, sizeof(Header.Name) - kNameWidth);
        char* at = name + kPaddedNames.Size[slot];
        // Widened first, because Id + 1 would overflow 32 bits for the largest Id.
        const int64_t value = int64_t(Header.Id) + 1;
        if (value < 0) *at++ = '-';
        // |Id + 1| <= 2^31 fits 32 bits.
        uint32_t u = uint32_t(value < 0 ? 0 - uint64_t(value) : uint64_t(value));
        // Counts the powers of ten that u reaches: 1234 reaches 10, 100 and 1000, which makes 4
        // digits.
        int digits = 1;
        for (uint32_t limit : {10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u})
            digits += u >= limit;
        char* d = at + digits;
        // Two digits per step from the right: 1234 stores "34" and leaves 12, which the line after
        // the loop stores as "12".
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

// Read for every object of every page: through the read-ahead.
void TObjectInfo::Read(TFile& file) { fields::ReadBuffered(*this, file); }

void TObjectInfo::Write(TFile& file, float version) const {
    // Reading and writing share one non-const Fields list, so a const record must be cast to be
    // visited.
    fields::Write(const_cast<TObjectInfo&>(*this), file, version);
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

// Leaves i unchanged when the value is missing.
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
    // Takes out the first match only; a list filled by Read may hold the same value twice.
    Items.erase(Items.begin() + i);
    return true;
}

bool TLongArray::Add(int32_t v) {
    int i = 0;
    // The count is 16 bits signed, in Count() and on file, so the list stops at 32767 entries.
    if (Find(v, i) || Items.size() >= 0x7FFF) return false;
    Items.push_back(v);
    return true;
}

bool TLongArray::Read(TFile& file) {
    Clear();
    int16_t count = 0;
    ReadShort(count, file);
    // A negative count is taken as an empty list, not as an error.
    if (count <= 0) return true;
    // Tested before the resize, so a false count allocates nothing.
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
        // Clamped below, since converting a double outside the range of int32_t is undefined.
        double d = std::trunc(f * v);
        if (!(d >= -2147483648.0)) return INT32_MIN;  // NaN lands here too
        if (d > 2147483647.0) return INT32_MAX;
        return int32_t(d);
    };
    // With x = 1.5 and y = 2, the rectangle 10, 20, 110, 70 becomes 15, 40, 165, 140 here; with
    // the position alone scaled it becomes 15, 40, 115, 90.
    if (scaleSize) return {mul(x, r.left), mul(y, r.top), mul(x, r.right), mul(y, r.bottom)};
    int32_t left = mul(x, r.left), top = mul(y, r.top);
    return {left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
}
