#include "sys/StringTable.h"

namespace plat {
namespace {
// Windows-1252 bytes; a hex escape is closed by splitting the literal.
constexpr ResString kFoundation[] = {
    {1018, "UNBEN"},
    {2146, "Nach dem Entpacken Datei %s starten."},
    {5975, "Icons (*.ico;*.dll;*.exe)|*.ico;*.dll;*.exe|"},
    {5976, "Diese Datei enth\xE4lt keine Icons!"},
    {9110, "Farben..."},
    {9111, "Anfangsfarbe..."},
    {9200, "Krater"},
    {9201, "Pipelines"},
    {9202, "The Wall"},
    {9203, "Buttons"},
    {9204, "Test"},
    {9205, "\xD6ko"},
    {9206, "Tubes"},
    {9207, "Smile"},
    {9208, "3.5\" HD"},
    {9209, "Blood"},
    {9210, "Light Brush"},
    {9211, "Dark Brush"},
    {9300, "Kein Hintergrund"},
    {9301, "Farbe"},
    {9302, "Farbverlauf"},
    {9303, "Farbverlauf invers"},
    {9304, "Bitmap-Bild (eingepa\xDF" "t)"},
    {9305, "Bitmap-Bild (gekachelt)"},
    {9306, "Muster"},
};
}  // namespace

void RegisterFoundationStrings() { RegisterStrings(kFoundation); }

}  // namespace plat
