#pragma once
// Texts of the program, copy and ZIP actions by number, and their formatting.
#include <span>
#include <string>

#include "sys/StringTable.h"

std::span<const plat::ResString> ProgramActionStrings();
// The text with its first "%s" replaced by value (nothing else is a format).
std::string FormatText(const std::string& text, const std::string& value);
