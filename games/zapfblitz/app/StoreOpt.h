#pragma once
// Options in the registry key "Software\Lumenhaus Software\Zapfblitz!\<section>"
// of the current user.
#include <cstdint>
#include <string>

namespace zapf {

std::string OptionKey(const std::string& section);

// False when the key or the value cannot be stored; OptionWriteError says why.
bool WriteIntOption(const std::string& section, const std::string& name, int32_t value);
bool WriteBoolOption(const std::string& section, const std::string& name, bool value);
// The file and the cause of the last failed write ("PATH: cause", 1252).
std::string OptionWriteError();
// True when key and value exist; value changes only when it reads as a number.
bool ReadIntOption(const std::string& section, const std::string& name, int32_t& value);
bool ReadBoolOption(const std::string& section, const std::string& name, bool& value);

}  // namespace zapf
