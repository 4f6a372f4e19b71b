// Object properties and print settings follow their field lists on every
// path: every field of a list, given a value of its own, comes back through
// writing and both readers, is defaulted by the constructor, copied and
// compared. A test record shows the same for a field appended to a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "ByteFixture.h"
#include "core/ObjectInfo.h"
#include "core/PrintOutInfo.h"
#include "core/RecordFields.h"
#include "core/RecordWindowRead.h"

namespace {

using fields::IntField;

// Gives every field of a list a value of its own (bytes from a running count,
// never zero, never the field's default).
struct TFill {
    uint8_t next = 1;
    int texts = 0;
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    bool Since(uint8_t, uint8_t) const { return true; }
    uint8_t Byte() {
        if (next == 0) ++next;
        return next++;
    }
    template <class T>
    T Value() {
        using U = std::make_unsigned_t<T>;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u = U(u | U(Byte()) << (8 * i));
        return T(u);
    }
    template <IntField T, class D>
    void Int(const char*, T& f, D def) {
        do f = Value<T>();
        while (f == T(def));
    }
    template <IntField T, size_t N>
    void Ints(const char*, T (&f)[N], T) {
        for (T& x : f) x = Value<T>();
    }
    template <class S, IntField T, size_t N>
    void IntsAs(const char*, T (&f)[N], T) {
        for (T& x : f) x = T(Value<S>());
    }
    void Text(const char*, std::string& f, const char*, size_t = 0xFFFF) { f = "t" + std::to_string(++texts); }
    template <size_t N>
    void Raw(const char*, uint8_t (&f)[N]) {
        for (uint8_t& b : f) b = Byte();
    }
    template <size_t N>
    void Fixed(const char*, char (&f)[N], const char*) {
        for (size_t i = 0; i + 1 < N; ++i) f[i] = char(Byte());
        f[N - 1] = '\0';
    }
    void FontRecord(const char*, TFontData& f, fields::FontDefault) {
        plat::LOGFONT& lf = f.LogFont;
        f.Flags = Value<uint32_t>();
        for (int32_t* x : {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight}) *x = Value<int32_t>();
        for (uint8_t* x : {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfCharSet, &lf.lfOutPrecision,
                           &lf.lfClipPrecision, &lf.lfQuality, &lf.lfPitchAndFamily})
            *x = Byte();
        Fixed(nullptr, lf.lfFaceName, "");
        f.PointSize = Value<int32_t>();
        f.Color = Value<uint32_t>();
        f.FontType = Value<uint16_t>();
        f.SizeMin = Value<int32_t>();
        f.SizeMax = Value<int32_t>();
    }
    void Rect(const char*, TRect& f, bool wide, TRect) {
        for (int32_t* x : {&f.left, &f.top, &f.right, &f.bottom}) *x = wide ? Value<int32_t>() : Value<int16_t>();
    }
    template <size_t N>
    void Members(const char*, const std::array<int32_t*, N>& m, int32_t, bool) {
        for (int32_t* x : m) *x = Value<int32_t>();
    }
    void Double(const char*, double& f, double) { f = Value<int16_t>() + 0.25; }
    void Flag16(const char*, bool& f, bool def) { f = !def; }
    void Short32(const char*, int32_t& f, int32_t) { f = Value<int16_t>(); }
    template <class Rec>
    void Record(const char*, Rec& r) {
        r.Fields(*this);
    }
    template <class IO>
    void Block(IO&&) {}
    template <IntField T, class D>
    void Dropped(T&, D) {}
};

// Changes the field at one place of a list (counted in list order) and names
// it: its own key, and the key it has at the record's level (its record's).
struct TBump {
    int target = -1;
    int index = 0;
    const char* outer = nullptr;
    const char* key = nullptr;
    const char* top = nullptr;
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    bool Since(uint8_t, uint8_t) const { return true; }
    bool Hit(const char* k) {
        if (index++ != target) return false;
        key = k;
        top = outer ? outer : k;
        return true;
    }
    template <IntField T, class D>
    void Int(const char* k, T& f, D) {
        if (Hit(k)) f = T(f ^ 1);
    }
    template <IntField T, size_t N>
    void Ints(const char* k, T (&f)[N], T) {
        if (Hit(k)) f[N - 1] = T(f[N - 1] ^ 1);
    }
    void Text(const char* k, std::string& f, const char*, size_t = 0xFFFF) {
        if (Hit(k)) f += "x";
    }
    template <size_t N>
    void Raw(const char* k, uint8_t (&f)[N]) {
        if (Hit(k)) f[N - 1] ^= 1;
    }
    template <size_t N>
    void Fixed(const char* k, char (&f)[N], const char*) {
        if (Hit(k)) f[0] ^= 1;
    }
    void FontRecord(const char* k, TFontData& f, fields::FontDefault) {
        if (Hit(k)) f.LogFont.lfFaceName[30] ^= 1;
    }
    void Rect(const char* k, TRect& f, bool, TRect) {
        if (Hit(k)) f.bottom ^= 1;
    }
    template <size_t N>
    void Members(const char* k, const std::array<int32_t*, N>& m, int32_t, bool) {
        if (Hit(k)) *m[N - 1] ^= 1;
    }
    void Double(const char* k, double& f, double) {
        if (Hit(k)) f += 1;
    }
    void Flag16(const char* k, bool& f, bool) {
        if (Hit(k)) f = !f;
    }
    void Short32(const char* k, int32_t& f, int32_t) {
        if (Hit(k)) f ^= 1;
    }
    template <class Rec>
    void Record(const char* k, Rec& r) {
        const char* was = outer;
        if (!outer) outer = k;
        r.Fields(*this);
        outer = was;
    }
    template <class IO>
    void Block(IO&&) {}
    template <IntField T, class D>
    void Dropped(T&, D) {}
};

template <class R>
int FieldCount() {
    R r;
    TBump count;
    r.Fields(count);
    return count.index;
}

// The key of the first field that differs ("" when none does).
template <class R>
std::string Diff(const R& a, const R& b) {
    const char* k = fields::TEqual::Run(a, b);
    return k ? k : "";
}

// A picture tip stores its file name: every field of the list is stored.
void StoreAll(TToolTipInfo& t) { t.Kind = kToolTipPicture; }
void StoreAll(TObjectStyle& s) { StoreAll(s.ToolTip); }
void StoreAll(TObjectInfo& i) { StoreAll(i.Style); }
template <class R>
void StoreAll(R&) {}

template <class R>
R Filled() {
    R r;
    TFill fill;
    r.Fields(fill);
    StoreAll(r);
    return r;
}

template <class R>
std::string Written(R& r) {
    auto f = NewFile(nullptr);
    fields::Write(r, *f);
    return ReadBack(*f);
}

// Reads the bytes with TRead and through the read-ahead window; `end` as a record's end.
template <class R>
void ReadBoth(const std::string& bytes, R& byFields, R& byWindow, int64_t end = -1) {
    auto f = OpenBytes(bytes);
    auto g = OpenBytes(bytes);
    if (end < 0) {
        fields::TRead v{*f};
        byFields.Fields(v);
        fields::ReadBuffered(byWindow, *g);
    } else {
        fields::TBoundedRead v{*f};
        v.End = end;
        byFields.Fields(v);
        fields::ReadBuffered(byWindow, *g, end);
    }
    EXPECT_EQ(f->Position(), g->Position());
    EXPECT_EQ(f->Good(), g->Good());
}

// Whether the record's own comparison should find a record that differs in
// the field at the record's level `top` equal.
bool OwnEqualityIgnores(const TObjectStyle&, const std::string& top) {
    const auto& skip = TObjectStyle::kNotCompared;
    return std::find(skip.begin(), skip.end(), top) != skip.end();
}
bool OwnEqualityIgnores(const TObjectHeader&, const std::string& top) { return top != "Id"; }
bool OwnEqualityIgnores(const TObjectInfo& i, const std::string& top) {
    return top != "Id" && (OwnEqualityIgnores(i.Style, top) || top == "Kind" || top == "Reference" ||
                           top == "Name" || top == "Keyword" || top == "Tail");
}
template <class R>
bool OwnEqualityIgnores(const R&, const std::string&) {
    return false;
}
template <class R>
bool OwnEqual(const R& a, const R& b) {
    if constexpr (std::is_same_v<R, TBasePrintOutInfo>) return a.SameSettings(b);
    else return a == b;
}

template <class R>
void CheckList() {
    const R src = Filled<R>();
    SCOPED_TRACE(std::to_string(FieldCount<R>()) + " fields");

    // Defaults: the constructor's are the list's.
    R fresh;
    R reset = src;
    fields::SetDefaults(reset);
    EXPECT_EQ(Diff(fresh, reset), "");

    // Written through the list, read back by both readers.
    R copy = src;
    const std::string bytes = Written(copy);
    R byFields, byWindow;
    ReadBoth(bytes, byFields, byWindow);
    EXPECT_EQ(Diff(src, byFields), "");
    EXPECT_EQ(Diff(src, byWindow), "");

    // Copies.
    R assigned;
    assigned = src;
    R listed;
    fields::Copy(listed, src);
    EXPECT_EQ(Diff(src, R(src)), "");
    EXPECT_EQ(Diff(src, assigned), "");
    EXPECT_EQ(Diff(src, listed), "");

    // Every field is compared; the record's own comparison leaves out only what it names.
    EXPECT_TRUE(fields::Equal(src, src));
    if constexpr (!std::is_same_v<R, TToolTipInfo>) {
        EXPECT_TRUE(OwnEqual(src, src));
    }
    for (int k = 0; k < FieldCount<R>(); ++k) {
        R other = src;
        TBump bump;
        bump.target = k;
        other.Fields(bump);
        SCOPED_TRACE(bump.key);
        EXPECT_EQ(Diff(src, other), bump.key);
        if constexpr (!std::is_same_v<R, TToolTipInfo>) {
            EXPECT_EQ(OwnEqual(src, other), OwnEqualityIgnores(src, bump.top));
        }
    }

    // A file cut anywhere, or a record end anywhere: both readers read the same.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        SCOPED_TRACE(n);
        R a, b;
        ReadBoth(bytes.substr(0, n), a, b);
        EXPECT_EQ(Diff(a, b), "");
        R c, d;
        ReadBoth(bytes + std::string(8, '\x5A'), c, d, int64_t(n));
        EXPECT_EQ(Diff(c, d), "");
    }
}

TEST(RecordLists, EveryFieldIsStoredReadDefaultedCopiedAndCompared) {
    {
        SCOPED_TRACE("header");
        CheckList<TObjectHeader>();
    }
    {
        SCOPED_TRACE("geometry");
        CheckList<TObjectGeometry>();
    }
    {
        SCOPED_TRACE("tool tip");
        CheckList<TToolTipInfo>();
    }
    {
        SCOPED_TRACE("style");
        CheckList<TObjectStyle>();
    }
    {
        SCOPED_TRACE("timing");
        CheckList<TTimingInfo>();
    }
    {
        SCOPED_TRACE("object properties");
        CheckList<TObjectInfo>();
    }
    {
        SCOPED_TRACE("print settings");
        CheckList<TBasePrintOutInfo>();
    }
}

// The object properties' own reader is the window over the list.
TEST(RecordLists, ObjectPropertiesReadTheirListsWholeFromTheFile) {
    TObjectInfo src = Filled<TObjectInfo>();
    const std::string bytes = Written(src);
    auto f = OpenBytes(bytes + "rest");
    TObjectInfo read;
    read.Read(*f);
    EXPECT_EQ(Diff(src, read), "");
    EXPECT_EQ(f->Position(), int64_t(bytes.size()));
    EXPECT_EQ(read.Header.Kind, src.Header.Kind);
    EXPECT_EQ(read.Style.ToolTip.PictureFile, src.Style.ToolTip.PictureFile);
}

// The style's comparison leaves out fields of its list by key: the keys name fields.
TEST(RecordLists, StyleComparisonNamesFieldsOfItsList) {
    TObjectStyle s;
    for (const char* key : TObjectStyle::kNotCompared) {
        bool found = false;
        for (int k = 0; k < FieldCount<TObjectStyle>(); ++k) {
            TObjectStyle other = s;
            TBump bump;
            bump.target = k;
            other.Fields(bump);
            found = found || std::string(bump.top) == key;
        }
        EXPECT_TRUE(found) << key;
    }
}

// A record as a newcomer would extend it: a field appended to its list is
// stored, read, defaulted, copied and compared with no other edit, and a
// record written before it reads the field's default.
template <bool kAppended>
struct TPlanted {
    int32_t Flags;
    std::string Name;
    TRect Place;
    uint8_t Spare[3];
    int16_t Spacing = -7;  // listed once appended

    TPlanted() { fields::SetDefaults(*this); }
    bool operator==(const TPlanted& o) const { return fields::Equal(*this, o); }
    template <class V>
    void Fields(V& v) {
        v.Int("Flags", Flags, 5);
        v.Text("Name", Name, "n");
        v.Rect("Place", Place, true, TRect{1, 2, 3, 4});
        v.Raw("Spare", Spare);
        if constexpr (kAppended) v.Int("Spacing", Spacing, 9);
    }
};

TEST(RecordLists, AnAppendedFieldNeedsNoOtherEdit) {
    CheckList<TPlanted<true>>();
    EXPECT_EQ(TPlanted<true>().Spacing, 9);

    TPlanted<false> older = Filled<TPlanted<false>>();
    const std::string bytes = Written(older);
    TPlanted<true> byFields, byWindow;
    byFields.Spacing = byWindow.Spacing = -1;
    ReadBoth(bytes + "\x11\x22", byFields, byWindow, int64_t(bytes.size()));
    for (const TPlanted<true>* r : {&byFields, &byWindow}) {
        EXPECT_EQ(r->Spacing, 9);
        EXPECT_EQ(r->Flags, older.Flags);
        EXPECT_EQ(r->Name, older.Name);
        EXPECT_EQ(r->Place, older.Place);
        EXPECT_EQ(std::memcmp(r->Spare, older.Spare, sizeof older.Spare), 0);
    }
}

}  // namespace
