#pragma once
// Text in a DOS or Windows code page, as UTF-8 (ICU converters).
#include <string>
#include <string_view>

namespace plat {

// codePage: 437, 850, 852, 1250, 1251 or 1252; any other number reads as 1252.
std::string CodePageToUtf8(std::string_view bytes, int codePage);

}  // namespace plat
