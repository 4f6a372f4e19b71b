#pragma once
// Object kinds: the 16-bit number at the start of every object record, which
// picks the kind's data and object factories.
#include <cstdint>

// Every kind once, numbered from 0 without gaps: its name in the code, its
// number on file and its type name (Windows-1252; GetName's prefix and the
// name a description may give). The enum, kObjectKindCount and the type names
// follow from this list.
#define QMV_OBJECT_KINDS(KIND)                       \
    KIND(Text, 0, "Text")                            \
    KIND(Picture, 1, "Grafik")                       \
    KIND(Video, 2, "Video")                          \
    KIND(Animation, 3, "Animation") /* FLI/FLC */    \
    KIND(Sound, 4, "Sound")                          \
    KIND(CDAudio, 5, "CD-Audio")                     \
    KIND(Button, 6, "Schalter")                      \
    KIND(MCIBar, 7, "MCI-Leiste")                    \
    KIND(Document, 8, "Dokument")                    \
    KIND(ListBox, 9, "Listenfenster")                \
    KIND(ABP, 10, "ABP") /* animated bitmap */       \
    KIND(ComboBox, 11, "Kombifenster")               \
    KIND(NaviTree, 12, "NaviBaum")                   \
    KIND(SlideOverview, 13, "Dia\xFC" "bersicht")    \
    KIND(FastSearch, 14, "Schnellsuche")             \
    KIND(TranspDocument, 15, "RTF-Dokument")         \
    KIND(DiaWindow, 16, "Diafenster")                \
    KIND(DXShow, 17, "DirectShow")                   \
    KIND(HTMLWindow, 18, "HTML-Fenster")

namespace ObjectKind {
#define QMV_KIND_ENUM(name, number, typeName) name = number,
enum : int16_t { QMV_OBJECT_KINDS(QMV_KIND_ENUM) };
#undef QMV_KIND_ENUM
}  // namespace ObjectKind

constexpr int16_t kPageKind = 0x7FFF;

#define QMV_KIND_NAME(name, number, typeName) typeName,
// Type names by kind.
inline constexpr const char* kObjectTypeNames[] = {QMV_OBJECT_KINDS(QMV_KIND_NAME)};
#undef QMV_KIND_NAME

// The number of kinds, and the first number that is no kind.
constexpr int kObjectKindCount = int(sizeof(kObjectTypeNames) / sizeof(kObjectTypeNames[0]));

// The tables are indexed by kind: the numbers run 0, 1, 2, ... in list order.
#define QMV_KIND_NUMBER(name, number, typeName) number,
static_assert([] {
    constexpr int numbers[] = {QMV_OBJECT_KINDS(QMV_KIND_NUMBER)};
    for (int i = 0; i < kObjectKindCount; ++i)
        if (numbers[i] != i) return false;
    return kObjectKindCount < kPageKind;
}(), "object kinds are numbered from 0 without gaps, in list order");
#undef QMV_KIND_NUMBER
