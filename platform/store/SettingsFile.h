#pragma once
// Replacing a settings file whole, as the stores do after each change.
#include <filesystem>
#include <string_view>

namespace plat {

// A file the user made read-only (no write permission for its owner, or none
// for this process) is kept: false with errno EACCES. Otherwise written under
// a temporary name and renamed over the old one; false with errno on failure.
bool ReplaceSettingsFile(const std::filesystem::path& native, std::string_view bytes);

}  // namespace plat
