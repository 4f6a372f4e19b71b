#pragma once
// Byte fixtures of the slide-window record, assembled from its on-file tables.
#include "core/tests/ByteFixture.h"

inline Bytes& DiaFont(Bytes& b, int32_t height, int32_t pointSize, uint32_t colour = 0xFFFFFF) {
    return b.i32(0x10103).i32(height).i32(0).i32(0).i32(0).i32(0).zeros(8).fixed("Arial", 32).i32(pointSize)
        .i32(colour).i16(0x6000).i32(1).i32(0);
}

// The default background (black colour fill) as its writer stores it.
inline Bytes& DiaBackground(Bytes& b) {
    return b.i32(38).i32(5).i16(2).i16(0).i32(0).i32(0x00FFFF).str("").zeros(16);
}

inline Bytes& DiaEntry(Bytes& b, const std::string& path) {
    b.str(path).str("").i16(0).str("").str("");
    DiaFont(b, -24, 240);
    DiaFont(b, -14, 140);
    return b.i16(1).i16(1);
}

// A whole record: entries, folders and thumbnail size as given, the rest defaults.
inline Bytes DiaRecord(const std::vector<std::string>& pictures, const std::string& pictureFolder,
                       int32_t thumbW = 96, int32_t thumbH = 96, int16_t count = -1) {
    Bytes b;
    b.i32(0).i32(0xB).i32(-1).i32(-1).i32(0x024DD1DD).i16(count < 0 ? int32_t(pictures.size()) : count);
    for (const auto& p : pictures) DiaEntry(b, p);
    DiaBackground(b);
    b.i16(1).i16(0).i32(2000).i32(10000).i16(3).i16(2).i16(0).str("").str("Diashow Modul Version 1.0").str("");
    DiaFont(b, -24, 240);
    DiaFont(b, -14, 140);
    b.i16(1).i16(1).i16(12).i16(13).i16(10).zeros(32);
    b.str(pictureFolder).str("").str("bmp").i32(thumbW).i32(thumbH).i32(0xC0C0C0).i32(0x0000FF).i32(0).zeros(32);
    b.patch32(0, int64_t(b.size()));
    return b;
}
