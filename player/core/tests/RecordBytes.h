/*
 * Encodes fonts, object properties, backgrounds, data records and actions into a Bytes buffer,
 * from small structs whose defaults already describe a complete record. A test changes the fields
 * it cares about, then reads the result or compares it with what a writer produced. The functions
 * append at the end and return the same buffer, and larger records are built from smaller ones: an
 * action with print settings appends two fonts.
 */
#pragma once
// Test-side encoders of the stored records, written from the on-file tables
// (independent of the record classes under test).
#include <string>
#include <vector>

#include "ByteFixture.h"

struct FontBytesSpec {
    uint32_t flags = 0x50103;
    int32_t height = 17;
    uint8_t outPrecision = 7;
    std::string face = "Arial";
    int32_t pointSize = 170;
    int32_t sizeMin = 0, sizeMax = 0;
};

// Takes 82 bytes. The face is cut or zero-filled to 32 bytes, so a name of 32 characters or more
// has no closing zero.
inline Bytes& AppendFont(Bytes& b, const FontBytesSpec& f = {}) {
    b.i32(f.flags).i32(f.height).i32(0).i32(0).i32(0).i32(0);
    b.u8(0).u8(0).u8(0).u8(0).u8(f.outPrecision).u8(0).u8(0).u8(0);
    b.fixed(f.face, 32).i32(f.pointSize).i32(0).i16(0x6000).i32(f.sizeMin).i32(f.sizeMax);
    return b;
}

struct InfoSpec {
    int16_t kind = 0;
    int32_t id = 0;
    std::string name;
    std::string keyword;
    int16_t group = 0;
    int32_t l = 0, t = 0, r = 100, b = 100;
    int32_t styleFlags = 0x184;
    bool toolTip = true;  // books above 3.1
    std::string tipText = "ToolTip";
    int32_t timingFlags = 1;
    int32_t phases[4] = {0, 0, 0, 0};
};

// Header (74), geometry (group, rect), style (with tool tip when asked), timing.
inline Bytes& AppendInfo(Bytes& b, const InfoSpec& s) {
    b.i16(s.kind).i32(s.id).i32(-1).fixed(s.name, 32).fixed(s.keyword, 30).i16(0);
    b.i16(s.group).rect(s.l, s.t, s.r, s.b);
    b.i32(s.styleFlags).i16(0).i32(1).i32(1).i32(-1).i32(-1).i32(0).u8(0).u8(0).u8(0).zeros(11).zeros(4);
    if (s.toolTip) {
        b.i16(0).i32(0xC0C0C0).str(s.tipText);
        AppendFont(b);
        b.i32(0).zeros(20);
    }
    b.i32(s.timingFlags).i32(125).i32(s.phases[0]).i32(s.phases[1]).i32(s.phases[2]).i32(s.phases[3]);
    return b;
}

// A background without picture: length, flags, kind, pattern, two colours, file name, 16 bytes.
inline Bytes& AppendBackground(Bytes& b, int16_t kind = 2, uint32_t color1 = 0xC0C0C0, int32_t flags = 5) {
    const size_t start = b.size();
    b.i32(0).i32(flags).i16(kind).i16(0).i32(color1).i32(0x00FFFF).str("").zeros(16);
    // The length includes its own four bytes: 38 with the empty file name.
    b.patch32(start, int64_t(b.size() - start));
    return b;
}

// The base of a data record: Length, Flags, Reserved1, Reserved2, then `tail`.
inline Bytes& AppendData(Bytes& b, const std::string& tail = "", int32_t flags = 0x1000) {
    // Length covers the 16-byte base as well as the tail, so the tail "obj" gives 19.
    b.i32(int64_t(16 + tail.size())).i32(flags).i32(-1).i32(-1).raw(tail);
    return b;
}

struct ActionSpec {
    int16_t code = 11;
    int32_t target = 7;
    int32_t flags = 0x1 | 0x8000000 | 0x20000000;
    int32_t param = 42;
    std::vector<int32_t> ids;
    int16_t idCountOverride = 0x7FFF;  // 0x7FFF: use ids.size()
    std::string text1 = "A.AVI";
    int32_t startDelay = 0;
    bool stringList = true;  // books above 3.2
    std::vector<std::string> strings;
    bool printInfo = false;
};

inline Bytes& AppendAction(Bytes& b, const ActionSpec& a) {
    b.i16(a.code).i32(a.target).i32(a.flags).i32(a.param).i32(-1).i32(-1);
    // An override changes the stored count alone; the ids that follow are still those of the spec,
    // which is how a count that disagrees with its data is made.
    b.i16(a.idCountOverride != 0x7FFF ? a.idCountOverride : int16_t(a.ids.size()));
    for (int32_t id : a.ids) b.i32(id);
    b.i16(1).i16(1).str(a.text1).str("").str("\\DATA\\").str("\\DATA\\").u8(0).i32(1000).i32(a.startDelay);
    if (a.stringList) {
        b.i16(int32_t(a.strings.size()));
        for (auto& s : a.strings) b.str(s);
    } else {
        // The older form has a 16-bit zero here, the same bytes as an empty list, so the two forms
        // differ only when strings are given.
        b.i16(0);
    }
    b.u8(44).zeros(4);
    // The flag says that a presence byte follows, not that settings do: with printInfo false the
    // byte is 0 and the settings are left out.
    if (a.flags & 0x8000000) {
        b.u8(a.printInfo ? 1 : 0);
        if (a.printInfo) {
            b.i16(1).i16(0).str("Kopf").f64(10).f64(20).f64(10).f64(20);
            // WriterMatchesNewestFixture sets no fonts, so these values must equal the defaults of
            // the print settings.
            FontBytesSpec pf{0x52103, -13, 0, "Courier New", 100, 1, 36};
            AppendFont(b, pf);
            AppendFont(b, pf);
            b.i16(1).i16(1).i16(5).f64(100).f64(100).u8(0).zeros(31);
        }
    }
    if (a.flags & 0x20000000) b.str("").i32(5);
    return b;
}
