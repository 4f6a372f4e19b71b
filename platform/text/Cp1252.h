#pragma once
// Windows-1252 <-> Unicode / UTF-8 with our own table. Strings on file and in
// memory are 1252 bytes; UTF-8 appears only at the file-system and Qt boundary.
#include <string>
#include <string_view>

namespace plat {

// The Unicode code point of a 1252 byte. The five undefined bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
char32_t Cp1252ToUnicode(unsigned char c);
// The 1252 byte of a code point, or -1 when 1252 has none.
int UnicodeToCp1252(char32_t u);

// 1252 bytes -> UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 -> 1252 bytes; characters 1252 lacks and malformed UTF-8 become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
// True when every character of the UTF-8 text has a 1252 byte (and it is well formed).
bool IsCp1252Representable(std::string_view utf8);

}  // namespace plat
