// Fuzz target: 1252/UTF-8 conversion and the German order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/CaseMap.h"
#include "text/Collate.h"
#include "text/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // Any bytes as 1252 survive the trip through UTF-8.
    if (plat::Utf8ToCp1252(plat::Cp1252ToUtf8(in)) != in) __builtin_trap();
    // Any bytes as UTF-8 give 1252 text that is stable from then on.
    const std::string cp = plat::Utf8ToCp1252(in);
    if (plat::Utf8ToCp1252(plat::Cp1252ToUtf8(cp)) != cp) __builtin_trap();

    const std::string_view a = in.substr(0, size / 2), b = in.substr(size / 2);
    const int ab = plat::CompareGerman(a, b), ba = plat::CompareGerman(b, a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
    const int keys = plat::GermanSortKey(a).compare(plat::GermanSortKey(b));
    if ((keys < 0) != (ab < 0) || (keys == 0) != (ab == 0)) __builtin_trap();
    // Case never counts without case.
    if (plat::CompareGermanNoCase(a, plat::ToUpper1252(a)) != 0) __builtin_trap();
    if (plat::GermanSortKeyNoCase(b) != plat::GermanSortKeyNoCase(plat::ToLower1252(b))) __builtin_trap();
    return 0;
}
