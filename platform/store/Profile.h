#pragma once
// Ini files with Windows profile semantics: sections and keys match ignoring
// case, values are raw 1252 bytes with surrounding white space trimmed (and one pair
// of enclosing quotes removed on reading), the first of duplicate sections or
// keys counts. A file name without a folder lies in the Windows folder. Writes
// keep every other line and replace the file whole (temporary file, then rename).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The value, or def when the section or key is missing (a key line without '='
// counts as missing). def has its trailing blanks removed as Windows does.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view file);
// The buffer form: a null section lists the section names, a null key the keys
// of the section, each 0-terminated with a final extra 0; a single value is cut
// to size - 1 bytes. Returns the bytes copied without the final terminator
// (size - 1, or size - 2 for cut lists, when cut).
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                 char* buffer, uint32_t size, std::string_view file);
// The leading decimal number of the value (blanks and a sign allowed), 0 when it
// has none, def when the key is missing.
int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t def,
                             std::string_view file);
// Section names in file order (each once) / key names of a section (first section of that name).
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view file);
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view file);
// key null: deletes the section; value null: deletes the key. Creates the file
// as needed. False when a null section is passed or the file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               std::string_view file);
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file);

// The emulated win.ini in the Windows folder.
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def);
int32_t GetProfileInt(std::string_view section, std::string_view key, int32_t def);
bool WriteProfileString(const char* section, const char* key, const char* value);

// The Windows-form path of an ini file name (as above).
std::string ProfilePath(std::string_view file);

}  // namespace plat
