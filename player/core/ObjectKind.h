#pragma once
// Object kinds: the 16-bit number at the start of every object record, which
// picks the kind's data and object factories.
#include <cstdint>

namespace ObjectKind {
enum : int16_t {
    Text = 0,            // "Text"
    Picture = 1,         // "Grafik"
    Video = 2,           // "Video"
    Animation = 3,       // "Animation", FLI/FLC
    Sound = 4,           // "Sound"
    CDAudio = 5,         // "CD-Audio"
    Button = 6,          // "Schalter"
    MCIBar = 7,          // "MCI-Leiste"
    Document = 8,        // "Dokument"
    ListBox = 9,         // "Listenfenster"
    ABP = 10,            // "ABP", animated bitmap
    ComboBox = 11,       // "Kombifenster"
    NaviTree = 12,       // "NaviBaum"
    SlideOverview = 13,  // "Diaübersicht"
    FastSearch = 14,     // "Schnellsuche"
    TranspDocument = 15, // "RTF-Dokument"
    DiaWindow = 16,      // "Diafenster"
    DXShow = 17,         // "DirectShow"
    HTMLWindow = 18,     // "HTML-Fenster"
};
}  // namespace ObjectKind

constexpr int16_t kPageKind = 0x7FFF;
constexpr int kObjectKindCount = ObjectKind::HTMLWindow + 1;
