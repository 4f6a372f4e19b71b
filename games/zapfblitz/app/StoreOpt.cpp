#include "StoreOpt.h"

#include "store/Registry.h"

namespace zapf {
namespace {
constexpr auto kRoot = plat::HKey::CurrentUser;
}

std::string OptionKey(const std::string& section) { return "Software\\Lumenhaus Software\\Zapfblitz!\\" + section; }

void WriteIntOption(const std::string& section, const std::string& name, int32_t value) {
    auto& reg = plat::Registry::Default();
    reg.CreateKey(kRoot, OptionKey(section));
    reg.SetDword(kRoot, OptionKey(section), name, static_cast<uint32_t>(value));
}

void WriteBoolOption(const std::string& section, const std::string& name, bool value) {
    WriteIntOption(section, name, value ? 1 : 0);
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
    int32_t v = value ? 1 : 0;
    const bool exists = ReadIntOption(section, name, v);
    value = v != 0;
    return exists;
}

}  // namespace zapf
