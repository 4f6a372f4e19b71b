/*
 * Holds a table of German and English interface texts keyed by numeric id and hands it to the
 * string registry in one call. Background patterns and background kinds are numbered as offsets
 * from a first id, so adding or removing an entry must not shift the others:
 * IDS_BKGND_PATTERN_FIRST + 8 is the 3.5" HD pattern, IDS_BKGND_KIND_FIRST + 2 is Farbverlauf.
 */
#include "sys/StringTable.h"

namespace plat {
namespace {
// Windows-1252 bytes; a hex escape is closed by splitting the literal.
constexpr ResString kFoundation[] = {
    {1018, "UNBEN"},
    {IDS_RUN_AFTER_UNPACK, "Nach dem Entpacken Datei %s starten."},
    {IDS_ICON_FILTER, "Icons (*.ico;*.dll;*.exe)|*.ico;*.dll;*.exe|"},
    {IDS_NO_ICONS, "Diese Datei enth\xE4lt keine Icons!"},
    {IDS_BKGND_COLOURS, "Farben..."},
    {IDS_BKGND_START_COLOUR, "Anfangsfarbe..."},
    {IDS_BKGND_PATTERN_FIRST, "Krater"},
    {IDS_BKGND_PATTERN_FIRST + 1, "Pipelines"},
    {IDS_BKGND_PATTERN_FIRST + 2, "The Wall"},
    {IDS_BKGND_PATTERN_FIRST + 3, "Buttons"},
    {IDS_BKGND_PATTERN_FIRST + 4, "Test"},
    {IDS_BKGND_PATTERN_FIRST + 5, "\xD6ko"},
    {IDS_BKGND_PATTERN_FIRST + 6, "Tubes"},
    {IDS_BKGND_PATTERN_FIRST + 7, "Smile"},
    {IDS_BKGND_PATTERN_FIRST + 8, "3.5\" HD"},
    {IDS_BKGND_PATTERN_FIRST + 9, "Blood"},
    {IDS_BKGND_PATTERN_FIRST + 10, "Light Brush"},
    {IDS_BKGND_PATTERN_FIRST + 11, "Dark Brush"},
    {IDS_BKGND_KIND_FIRST, "Kein Hintergrund"},
    {IDS_BKGND_KIND_FIRST + 1, "Farbe"},
    {IDS_BKGND_KIND_FIRST + 2, "Farbverlauf"},
    {IDS_BKGND_KIND_FIRST + 3, "Farbverlauf invers"},
    {IDS_BKGND_KIND_FIRST + 4, "Bitmap-Bild (eingepa\xDF" "t)"},
    {IDS_BKGND_KIND_FIRST + 5, "Bitmap-Bild (gekachelt)"},
    {IDS_BKGND_KIND_FIRST + 6, "Muster"},
};
}  // namespace

// The table has static storage, so its entries stay valid after this call returns.
void RegisterFoundationStrings() { RegisterStrings(kFoundation); }

}  // namespace plat
