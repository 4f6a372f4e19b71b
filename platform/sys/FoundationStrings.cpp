#include "sys/StringTable.h"
namespace plat {
void RegisterFoundationStrings() {}
}  // namespace plat
