#include "text/Collate.h"

namespace plat {

int CompareGerman(std::string_view a, std::string_view b) { return a.compare(b); }
int CompareGermanNoCase(std::string_view a, std::string_view b) { return a.compare(b); }
std::string GermanSortKey(std::string_view s) { return std::string(s); }
std::string GermanSortKeyNoCase(std::string_view s) { return std::string(s); }

}  // namespace plat
