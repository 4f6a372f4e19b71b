/*
 * Stores and reads options as 32-bit numbers under the current user's registry key, one subkey for
 * each section. The bool functions go through the int ones, so a flag is kept as 1 or 0. Readers
 * take the caller's default in value and leave it there when no number can be read.
 */
#include "StoreOpt.h"

#include "store/Registry.h"
#include "fs/Path.h"

namespace zapf {
namespace {
constexpr auto kRoot = plat::HKey::CurrentUser;
}

std::string OptionKey(const std::string& section) { return "Software\\Lumenhaus Software\\Zapfblitz!\\" + section; }

bool WriteIntOption(const std::string& section, const std::string& name, int32_t value) {
    auto& reg = plat::Registry::Default();
    // The key is made first; when that fails, && skips the value.
    return reg.CreateKey(kRoot, OptionKey(section)) &&
           reg.SetDword(kRoot, OptionKey(section), name, static_cast<uint32_t>(value));
}

bool WriteBoolOption(const std::string& section, const std::string& name, bool value) {
    return WriteIntOption(section, name, value ? 1 : 0);
}

std::string OptionWriteError() {
    const auto& reg = plat::Registry::Default();
    std::string error = reg.LastWriteError();
    return error.empty() ? plat::NativeNameTo1252(reg.Folder().string()) : error;
}

bool ReadIntOption(const std::string& section, const std::string& name, int32_t& value) {
    const auto& reg = plat::Registry::Default();
    const std::string key = OptionKey(section);
    if (!reg.KeyExists(kRoot, key)) return false;
    const bool exists = reg.ValueType(kRoot, key, name).has_value();
    if (const auto v = reg.GetDword(kRoot, key, name)) value = static_cast<int32_t>(*v);
    return exists;
}

bool ReadBoolOption(const std::string& section, const std::string& name, bool& value) {
    // The default travels as 1 or 0, so an absent value hands it back unchanged; a stored 2 reads
    // as true.
    int32_t v = value ? 1 : 0;
    const bool exists = ReadIntOption(section, name, v);
    value = v != 0;
    return exists;
}

}  // namespace zapf
