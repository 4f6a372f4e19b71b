#pragma once
// The game's German texts as Windows-1252 bytes.
#include <string>

namespace zirp {

// The instructions of the `Anleitung` window: 38 lines, each ended by CR LF.
const std::string& AnleitungText();

inline constexpr const char* kDpiErrorTitle = "Fehler (Falscher Schriftgrad) :";
// Four lines joined by CR LF.
std::string DpiErrorText();

inline constexpr const char* kNameMissingText = "Bitte geben Sie zuerst Ihren Namen ein:";
inline constexpr const char* kNameMissingTitle = "-=Achtung=-";
// A score list that could not be written: the text, then the file and the cause.
inline constexpr const char* kSaveFailedText = "Die Highscore-Liste konnte nicht gespeichert werden:";
// The default list that could not be created: the text, then the file and the cause.
inline constexpr const char* kCreateFailedText = "Die Highscore-Liste konnte nicht angelegt werden:";

}  // namespace zirp
