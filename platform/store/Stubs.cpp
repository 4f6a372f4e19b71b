/*
 * Gives the registry and ini-profile functions bodies that store nothing. Writes and deletes
 * report false, lookups come back as missing, and lists are empty. Profile reads that return a
 * value hand back the caller's default, so a caller takes the same path as for an absent file. No
 * call reads a file or passes anything on to another.
 */
#include "store/Profile.h"
#include "store/Registry.h"

namespace plat {

struct Registry::Node {};
Registry::Registry(std::filesystem::path folder) : folder_(std::move(folder)) {}
Registry::~Registry() = default;
// The static is built on the first call and lives until the program ends. ResetDefault() leaves it
// alone, so each call returns the same object.
Registry& Registry::Default() { static Registry r({}); return r; }
void Registry::ResetDefault() {}
bool Registry::CreateKey(HKey, std::string_view) { return false; }
bool Registry::KeyExists(HKey, std::string_view) const { return false; }
bool Registry::SetString(HKey, std::string_view, std::string_view, std::string_view) { return false; }
bool Registry::SetDword(HKey, std::string_view, std::string_view, uint32_t) { return false; }
std::optional<std::string> Registry::GetString(HKey, std::string_view, std::string_view) const { return std::nullopt; }
std::optional<uint32_t> Registry::GetDword(HKey, std::string_view, std::string_view) const { return std::nullopt; }
std::optional<RegType> Registry::ValueType(HKey, std::string_view, std::string_view) const { return std::nullopt; }
bool Registry::DeleteValue(HKey, std::string_view, std::string_view) { return false; }
bool Registry::DeleteKey(HKey, std::string_view) { return false; }
bool Registry::DeleteKeyTree(HKey, std::string_view) { return false; }
std::vector<std::string> Registry::EnumKeys(HKey, std::string_view) const { return {}; }
std::vector<std::string> Registry::EnumValues(HKey, std::string_view) const { return {}; }
void Registry::Reload() {}
const char* HKeyName(HKey) { return ""; }

// The default comes back unchanged, trailing blanks included.
std::string GetPrivateProfileString(std::string_view, std::string_view, std::string_view def, std::string_view) { return std::string(def); }
// The terminator is written only if there is room for it, so a size of 0 leaves the buffer
// untouched. The result 0 counts no characters, and the default is not copied.
uint32_t GetPrivateProfileString(const char*, const char*, const char*, char* buffer, uint32_t size, std::string_view) { if (size) buffer[0] = 0; return 0; }
int32_t GetPrivateProfileInt(std::string_view, std::string_view, int32_t def, std::string_view) { return def; }
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view) { return {}; }
std::vector<std::string> GetPrivateProfileKeys(std::string_view, std::string_view) { return {}; }
bool WritePrivateProfileString(const char*, const char*, const char*, std::string_view) { return false; }
bool WritePrivateProfileString(std::string_view, std::string_view, std::string_view, std::string_view) { return false; }
std::string GetProfileString(std::string_view, std::string_view, std::string_view def) { return std::string(def); }
int32_t GetProfileInt(std::string_view, std::string_view, int32_t def) { return def; }
bool WriteProfileString(const char*, const char*, const char*) { return false; }
std::string ProfilePath(std::string_view) { return {}; }

}  // namespace plat
