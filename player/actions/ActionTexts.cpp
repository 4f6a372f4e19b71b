#include "actions/ActionTexts.h"

namespace {
// Windows-1252 bytes.
constexpr plat::ResString kStrings[] = {
    {117, "Datei %s kopieren nach:"},
    {118, "Verzeichnis %s kopieren nach:"},
    {1004, "Kopiervorgang gescheitert!"},
    {2012, "Die zum Starten des Dokumentes passende Anwendung konnte nicht gefunden werden."},
    {2013, "\nSoll die Anwendung\n\n"},
    {2014, "\n\ninstalliert werden?"},
    {2015, "\nSoll die Anwendung installiert werden?"},
    {IDS_OVERWRITE_QUESTION, "Die Datei %s ist bereits vorhanden.\nSoll sie ersetzt werden?"},
    {IDS_YES_TO_ALL, "Ja, alle"},
    {IDS_CANCEL_COPY, "Abbrechen"},
};
}  // namespace

std::span<const plat::ResString> ProgramActionStrings() { return kStrings; }

std::string FormatText(const std::string& text, const std::string& value) {
    std::string out = text;
    if (const size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}
