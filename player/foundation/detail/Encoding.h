#pragma once
// Field encodings shared by the file, stdio and memory-stream helpers. An IO
// type offers int64_t ReadBytes(void*, size_t), int64_t WriteBytes(const void*,
// size_t) and void MarkFailed().
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "foundation/FontData.h"
#include "gdi/WinTypes.h"

namespace qmv::detail {

inline constexpr size_t kMaxStoredString = 0xFFFF;

template <class IO>
bool ReadExact(IO& io, void* p, size_t n) {
    if (n == 0) return true;
    if (io.ReadBytes(p, n) != int64_t(n)) {
        io.MarkFailed();
        return false;
    }
    return true;
}

template <class IO>
bool WriteExact(IO& io, const void* p, size_t n) {
    if (n == 0) return true;
    if (io.WriteBytes(p, n) != int64_t(n)) {
        io.MarkFailed();
        return false;
    }
    return true;
}

// A text longer than the 16-bit length field can hold is refused whole.
template <class IO>
bool WriteStringT(const std::string& s, IO& io) {
    if (s.size() > kMaxStoredString) {
        io.MarkFailed();
        return false;
    }
    uint8_t n[2];
    plat::StoreLe16(n, uint16_t(s.size()));
    if (!WriteExact(io, n, 2)) return false;
    return WriteExact(io, s.data(), s.size());
}

// The text is cut at its first zero byte. A missing length gives an empty
// string; a short text gives the bytes that were there.
template <class IO>
bool ReadStringT(std::string& s, IO& io) {
    uint16_t n = 0;
    uint8_t len[2];
    int64_t got = io.ReadBytes(len, 2);
    if (got != 2) {
        s.clear();
        io.MarkFailed();
        return false;
    }
    n = plat::ByteReader::Le16(len);
    size_t want = n;
    // Never allocate beyond what the source still holds.
    if constexpr (requires { io.Left(); }) {
        const int64_t left = io.Left();
        if (left >= 0 && int64_t(want) > left) want = size_t(left);
    }
    std::string buf(want, '\0');
    bool ok = want == n;
    if (want > 0) {
        int64_t r = io.ReadBytes(buf.data(), want);
        if (r != int64_t(want)) {
            buf.resize(r > 0 ? size_t(r) : 0);
            ok = false;
        }
    }
    if (!ok) io.MarkFailed();
    if (auto z = buf.find('\0'); z != std::string::npos) buf.resize(z);
    s = std::move(buf);
    return ok;
}

inline void PutU32(uint8_t* p, uint32_t v) { plat::StoreLe32(p, v); }
inline uint32_t GetU32(const uint8_t* p) { return plat::ByteReader::Le32(p); }

// The font record through its list (FontData.h), in the fields of a form:
// FontRecordSize(form) bytes.
inline void EncodeFontRecord(const TChooseFontDialog::TData& d, uint8_t* b, int form = kEveryFontField) {
    fontrec::TEncode<TChooseFontDialog::TData> v{d, b, form};
    FontRecordFields(v);
}

inline void DecodeFontRecord(const uint8_t* b, TChooseFontDialog::TData& d, int form = kEveryFontField) {
    fontrec::TDecode<TChooseFontDialog::TData> v{d, b, form};
    FontRecordFields(v);
}

// A 32-bit value; a short read leaves it unchanged.
template <class IO>
bool ReadU32T(uint32_t& v, IO&& io) {
    uint8_t b[4];
    if (!ReadExact(io, b, sizeof b)) return false;
    v = plat::ByteReader(b, sizeof b).U32();
    return true;
}
template <class IO>
bool WriteU32T(uint32_t v, IO&& io) {
    uint8_t b[4];
    plat::StoreLe32(b, v);
    return WriteExact(io, b, sizeof b);
}

// Rectangles, points and sizes: their 32-bit fields in order, all or none read.
template <class IO, size_t N>
bool ReadI32sT(int32_t* const (&fields)[N], IO&& io) {
    uint8_t b[4 * N];
    if (!ReadExact(io, b, sizeof b)) return false;
    plat::ByteReader r(b, sizeof b);
    for (int32_t* f : fields) *f = r.I32();
    return true;
}
template <class IO, size_t N>
bool WriteI32sT(const int32_t (&values)[N], IO&& io) {
    uint8_t b[4 * N];
    for (size_t i = 0; i < N; ++i) plat::StoreLe32(b + 4 * i, uint32_t(values[i]));
    return WriteExact(io, b, sizeof b);
}
template <class IO>
bool ReadRectT(plat::TRect& r, IO&& io) { return ReadI32sT({&r.left, &r.top, &r.right, &r.bottom}, io); }
template <class IO>
bool WriteRectT(const plat::TRect& r, IO&& io) { return WriteI32sT({r.left, r.top, r.right, r.bottom}, io); }
template <class IO>
bool ReadPointT(plat::TPoint& p, IO&& io) { return ReadI32sT({&p.x, &p.y}, io); }
template <class IO>
bool WritePointT(const plat::TPoint& p, IO&& io) { return WriteI32sT({p.x, p.y}, io); }
template <class IO>
bool ReadSizeT(plat::TSize& s, IO&& io) { return ReadI32sT({&s.cx, &s.cy}, io); }
template <class IO>
bool WriteSizeT(const plat::TSize& s, IO&& io) { return WriteI32sT({s.cx, s.cy}, io); }

// A short record leaves the fields as they were; Error, DC and Style are always cleared.
// The record of a form: a field the form does not store keeps its value.
template <class IO>
bool ReadFontDataT(TChooseFontDialog::TData& d, IO& io, int form) {
    uint8_t b[kFontRecordSize];
    d.Error = 0;
    d.DC = 0;
    d.Style = nullptr;
    if (!ReadExact(io, b, FontRecordSize(form))) return false;
    DecodeFontRecord(b, d, form);
    return true;
}

template <class IO>
bool WriteFontDataT(const TChooseFontDialog::TData& d, IO& io, int form) {
    uint8_t b[kFontRecordSize];
    EncodeFontRecord(d, b, form);
    return WriteExact(io, b, FontRecordSize(form));
}

// Colour-table entries the stored-bitmap offset field counts: by depth alone.
inline uint32_t StoredDibColorCount(uint16_t bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

inline constexpr size_t kDibFileHeaderSize = 14;
inline constexpr uint32_t kStoredDibSizeBias = 40;

// The 14-byte header before a stored block of m bytes.
inline bool EncodeDibHeader(size_t m, const uint8_t* block, uint8_t* h) {
    if (m > size_t(UINT32_MAX) - kStoredDibSizeBias) return false;
    uint16_t bitCount = 0;
    if (m >= 16) bitCount = plat::ByteReader::Le16(block + 14);
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, uint32_t(m) + kStoredDibSizeBias);
    std::memset(h + 6, 0, 4);
    PutU32(h + 10, 54 + 4 * StoredDibColorCount(bitCount));
    return true;
}

}  // namespace qmv::detail
