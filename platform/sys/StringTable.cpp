#include "sys/StringTable.h"
namespace plat {
void RegisterStrings(std::span<const ResString>) {}
std::string LoadResString(uint32_t) { return {}; }
bool HasResString(uint32_t) { return false; }
void ClearStrings() {}
}  // namespace plat
