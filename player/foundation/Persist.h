#pragma once
// Field encodings of the binary records: strings, 32-bit values, rectangles,
// points, sizes, the 82-byte font record and stored bitmaps. Every helper
// returns whether the whole field moved; a failure also marks the file failed
// (TFile::Good), so a record reader may check once at its end.
#include <bit>
#include <concepts>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "bytes/ByteReader.h"
#include "dib/Dib.h"
#include "foundation/File.h"
#include "foundation/FontData.h"
#include "gdi/WinTypes.h"

// u16 length, then the bytes; texts over 65,535 bytes are refused, nothing written.
bool WriteString(const std::string& s, TFile& file);
// ReadString where the read-ahead does not hold the whole field.
bool ReadStringUnbuffered(std::string& s, TFile& file);
// Up to the first zero byte of the stored text; a missing length gives "".
inline bool ReadString(std::string& s, TFile& file) {
    // Length and text in the read-ahead: taken from there.
    if (const size_t held = file.Buffered(); held >= 2) {
        const uint8_t* p = file.Peek();
        const size_t n = plat::ByteReader::Le16(p);
        if (n <= held - 2) {
            const char* text = reinterpret_cast<const char*>(p + 2);
            s.clear();
            if (n) {
                const void* zero = std::memchr(text, 0, n);
                s.append(text, zero ? size_t(static_cast<const char*>(zero) - text) : n);
            }
            file.Skip(2 + n);
            return true;
        }
    }
    return ReadStringUnbuffered(s, file);
}
// The same encoding on stdio streams; a null stream moves nothing and fails.
bool WriteStringStdio(const std::string& s, std::FILE* stream);
bool ReadStringStdio(std::string& s, std::FILE* stream);

// A 32-bit field: a 4-byte integer, enumeration or float, stored little-endian.
template <class T>
concept FourByteField = sizeof(T) == 4 && (std::is_integral_v<T> || std::is_enum_v<T> || std::is_floating_point_v<T>);
template <FourByteField T>
constexpr uint32_t FieldBits(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<uint32_t>(value);
    else
        return static_cast<uint32_t>(value);
}
template <FourByteField T>
constexpr T FieldFromBits(uint32_t bits) {
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(bits);
    else
        return static_cast<T>(bits);
}

bool WriteLongBits(uint32_t value, TFile& file);
template <FourByteField T>
bool WriteLong(const T& value, TFile& file) {
    return WriteLongBits(FieldBits(value), file);
}
// The next n bytes of the read-ahead as a reader; n <= file.Buffered().
inline plat::ByteReader Ahead(const TFile& file, size_t n) {
    return plat::ByteReader(std::span<const uint8_t>(file.Peek(), n));
}

// ReadLong where the read-ahead holds fewer than four bytes.
bool ReadLongUnbuffered(uint32_t& value, TFile& file);
// A short read leaves the value unchanged.
template <FourByteField T>
inline bool ReadLong(T& value, TFile& file) {
    uint32_t bits;
    if (file.Buffered() >= 4) {
        bits = Ahead(file, 4).U32();
        file.Skip(4);
    } else if (!ReadLongUnbuffered(bits, file)) {
        return false;
    }
    value = FieldFromBits<T>(bits);
    return true;
}

bool WriteRect(const plat::TRect& r, TFile& file);
bool ReadRect(plat::TRect& r, TFile& file);
bool WritePoint(const plat::TPoint& p, TFile& file);
bool ReadPoint(plat::TPoint& p, TFile& file);
bool WriteSize(const plat::TSize& s, TFile& file);
bool ReadSize(plat::TSize& s, TFile& file);

// The font record in the fields of a form (FontData.h): a book's records
// store the form of the book's version (core/FileIO.h: ReadBookFont).
bool WriteFontData(const TChooseFontDialog::TData& data, TFile& file, int form = kEveryFontField);
// Error, DC and Style become 0; a short record leaves the other fields as they were.
bool ReadFontData(TChooseFontDialog::TData& data, TFile& file, int form = kEveryFontField);

// "BM", block size + 40, 0, 0, 54 + 4 x colours by depth, then the whole block.
// false for a null or empty TDib or an incomplete write.
bool WriteDib(TFile& file, const plat::TDib* dib);
// The stored block, or null: no "BM" (the 14 bytes stay consumed), a size field
// below 40, a block longer than the rest of the file, or no memory (the
// position then stays behind the header).
plat::HGlobal ReadDib(TFile& file);
// Whether a stored bitmap follows; the position is kept.
bool PeekDib(TFile& file);
