#pragma once
// Texts by number, like a program's string table. Each program or library
// registers its (id -> 1252 text) table at start; later tables override ids.
#include <cstdint>
#include <span>
#include <string>

namespace plat {

struct ResString {
    uint32_t id;
    const char* text;  // Windows-1252 bytes
};

// Adds the table's entries (the table's texts are copied).
void RegisterStrings(std::span<const ResString> table);
// The text with that id; empty when the id is unknown. Texts are cut at 511 bytes.
std::string LoadResString(uint32_t id);
bool HasResString(uint32_t id);
// Forgets every registered text (tests).
void ClearStrings();

// The player foundation's texts (file, path, system and message helpers).
void RegisterFoundationStrings();
// Their ids that dialogs ask for.
enum : uint32_t {
    IDS_RUN_AFTER_UNPACK = 2146,     // "Nach dem Entpacken Datei %s starten."
    IDS_ICON_FILTER = 5975,          // the file filter of the icon dialog
    IDS_NO_ICONS = 5976,             // "Diese Datei enthält keine Icons!"
    IDS_BKGND_COLOURS = 9110,        // "Farben..."
    IDS_BKGND_START_COLOUR = 9111,   // "Anfangsfarbe..."
    IDS_BKGND_PATTERN_FIRST = 9200,  // the 12 pattern names
    IDS_BKGND_KIND_FIRST = 9300,     // the 7 background kinds
};
inline constexpr int kBkgndPatternCount = 12;
inline constexpr int kBkgndKindCount = 7;

}  // namespace plat
