#pragma once
// Texts of the program, copy and ZIP actions by number, and their formatting.
#include <span>
#include <string>

#include "sys/StringTable.h"

std::span<const plat::ResString> ProgramActionStrings();
// Ids of the copy windows' texts.
enum : uint32_t {
    IDS_OVERWRITE_QUESTION = 29301,  // "Die Datei %s ist bereits vorhanden. ..."
    IDS_YES_TO_ALL = 29302,          // "Ja, alle"
    IDS_CANCEL_COPY = 29303,         // "Abbrechen"
};
// The text with its first "%s" replaced by value (nothing else is a format).
std::string FormatText(const std::string& text, const std::string& value);
