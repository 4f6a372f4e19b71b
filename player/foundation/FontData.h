#pragma once
// The font-dialog record as pages and objects store it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gdi/WinTypes.h"

// Bits of TChooseFontDialog::TData::Flags, the font dialog's options stored
// with the record.
enum : uint32_t {
    CF_SCREENFONTS = 0x1,
    CF_PRINTERFONTS = 0x2,
    CF_INITTOLOGFONTSTRUCT = 0x40,  // added by RunFontDialog
    CF_EFFECTS = 0x100,
    CF_LIMITSIZE = 0x2000,
    CF_FORCEFONTEXIST = 0x10000,
    CF_TTONLY = 0x40000,
};

class TChooseFontDialog {
public:
    struct TData {
        uint32_t Flags = 0;
        uint32_t Error = 0;
        uintptr_t DC = 0;
        plat::LOGFONT LogFont{};
        int32_t PointSize = 0;  // tenths of a point
        plat::COLORREF Color = 0;
        const char* Style = nullptr;
        uint16_t FontType = 0;
        int32_t SizeMin = 0;
        int32_t SizeMax = 0;
    };
};

// The stored font record's fields in file order, the one list of them: each
// with its key in descriptions and dumps and its default in a font made from
// a height and a face (TrueType only on request). Encode/DecodeFontRecord,
// InitFontRecord and the book writer's and zqvdump's font keys walk it, and
// its size is FontRecordSize(form): a field appended here (its member in
// TData) is stored, read, defaulted, copied, described and dumped. A font
// record sits inside other records, so a field added to it goes under the
// version that introduced it, `if (v.Since(major, minor))`: the record is
// stored in the form of the book's version and older books keep their bytes.
//
// A form is a book version as one number, major * 10 + minor (the order of
// the book's versions); kEveryFontField takes every field of the list.
inline constexpr int kEveryFontField = 0x7FFF;
constexpr int FontForm(uint8_t major, uint8_t minor) { return int(major) * 10 + minor; }

struct TFontSpec {
    int32_t Height = 0;
    bool TrueTypeOnly = false;
    const char* Face = "Arial";
};

// Inlined into each walk: a decode then reads straight from the buffer.
template <class R = TChooseFontDialog::TData, class V>
[[gnu::always_inline]] constexpr void FontRecordFields(V& v, const TFontSpec& s = {}) {
    using L = plat::LOGFONT;
    v.Int("Flags", &R::Flags, s.TrueTypeOnly ? 0x50103 : 0x10103);
    v.Int("Height", &L::lfHeight, s.Height);
    v.Int("Width", &L::lfWidth, 0);
    v.Int("Escapement", &L::lfEscapement, 0);
    v.Int("Orientation", &L::lfOrientation, 0);
    v.Int("Weight", &L::lfWeight, 0);
    v.Int("Italic", &L::lfItalic, 0);
    v.Int("Underline", &L::lfUnderline, 0);
    v.Int("StrikeOut", &L::lfStrikeOut, 0);
    v.Int("CharSet", &L::lfCharSet, 0);
    v.Int("OutPrecision", &L::lfOutPrecision, s.TrueTypeOnly ? 7 : 0);
    v.Int("ClipPrecision", &L::lfClipPrecision, 0);
    v.Int("Quality", &L::lfQuality, 0);
    v.Int("PitchAndFamily", &L::lfPitchAndFamily, 0);
    v.Face("Face", s.Face);
    v.Int("PointSize", &R::PointSize, s.Height * 10);
    v.Int("Color", &R::Color, 0);
    v.Int("FontType", &R::FontType, 0x6000);
    v.Int("SizeMin", &R::SizeMin, 0);
    v.Int("SizeMax", &R::SizeMax, 0);
}

namespace fontrec {

// The object a member of the list belongs to: the record or its LOGFONT
// (whose packed members are reached by value, never by reference).
template <class O, class R>
constexpr auto& Part(R& d) {
    if constexpr (std::is_same_v<O, plat::LOGFONT>) return d.LogFont;
    else return static_cast<std::conditional_t<std::is_const_v<R>, const O&, O&>>(d);
}

// A little-endian value from the host's order and back.
template <class U>
constexpr U SwapToLe(U u) {
    if constexpr (std::endian::native == std::endian::little || sizeof(U) == 1) {
        return u;
    } else {
        U r = 0;
        for (size_t k = 0; k < sizeof(U); ++k) r = U(r << 8 | ((u >> (8 * k)) & 0xFF));
        return r;
    }
}

// Bytes of the record a list stores.
struct TSize {
    size_t Bytes = 0;
    int Form = kEveryFontField;
    constexpr bool Since(uint8_t major, uint8_t minor) const { return Form >= FontForm(major, minor); }
    template <class O, class T, class D>
    constexpr void Int(const char*, T O::*, D) {
        Bytes += sizeof(T);
    }
    constexpr void Face(const char*, const char*) { Bytes += sizeof(plat::LOGFONT::lfFaceName); }
};

template <class R>
struct TEncode {
    const R& D;
    uint8_t* B;
    int Form = kEveryFontField;
    constexpr bool Since(uint8_t major, uint8_t minor) const { return Form >= FontForm(major, minor); }
    template <class O, class T, class Def>
    void Int(const char*, T O::*m, Def) {
        const auto x = SwapToLe(static_cast<std::make_unsigned_t<T>>(Part<O>(D).*m));
        std::memcpy(B, &x, sizeof x);
        B += sizeof x;
    }
    void Face(const char*, const char*) {
        std::memcpy(B, D.LogFont.lfFaceName, sizeof D.LogFont.lfFaceName);
        B += sizeof D.LogFont.lfFaceName;
    }
};

template <class R>
struct TDecode {
    R& D;
    const uint8_t* B;
    int Form = kEveryFontField;
    constexpr bool Since(uint8_t major, uint8_t minor) const { return Form >= FontForm(major, minor); }
    template <class O, class T, class Def>
    void Int(const char*, T O::*m, Def) {
        std::make_unsigned_t<T> x;
        std::memcpy(&x, B, sizeof x);
        B += sizeof x;
        Part<O>(D).*m = T(SwapToLe(x));
    }
    void Face(const char*, const char*) {
        std::memcpy(D.LogFont.lfFaceName, B, sizeof D.LogFont.lfFaceName);
        B += sizeof D.LogFont.lfFaceName;
    }
};

// The list's defaults, every form's fields; the face is cut to 31 bytes and
// padded with zeros.
template <class R>
struct TDefaults {
    R& D;
    constexpr bool Since(uint8_t, uint8_t) const { return true; }
    template <class O, class T, class Def>
    void Int(const char*, T O::*m, Def def) {
        Part<O>(D).*m = T(def);
    }
    void Face(const char*, const char* face) {
        std::memset(D.LogFont.lfFaceName, 0, sizeof D.LogFont.lfFaceName);
        std::strncpy(D.LogFont.lfFaceName, face ? face : "Arial", sizeof D.LogFont.lfFaceName - 1);
    }
};

template <class R = TChooseFontDialog::TData>
constexpr size_t RecordSize(int form = kEveryFontField) {
    TSize v{0, form};
    FontRecordFields<R>(v);
    return v.Bytes;
}

}  // namespace fontrec

// Bytes of the font record a book of that form stores.
constexpr size_t FontRecordSize(int form) { return fontrec::RecordSize(form); }
// Bytes of the font record with every field: the largest form, room for any.
inline constexpr size_t kFontRecordSize = fontrec::RecordSize();
// Bytes of the oldest form, the fewest any book stores.
inline constexpr size_t kFontRecordMinSize = fontrec::RecordSize(0);
