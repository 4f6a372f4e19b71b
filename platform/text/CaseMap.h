#pragma once
// Case mapping and case-insensitive compares over Windows-1252
// (a-z, the accented Latin-1 letters, š/Š, œ/Œ, ž/Ž, ÿ/Ÿ; ß, µ have no partner).
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Upper / lower case of one 1252 byte (other bytes unchanged).
char ToUpper1252(char c);
char ToLower1252(char c);
// Whole strings.
std::string ToUpper1252(std::string_view s);
std::string ToLower1252(std::string_view s);
void ToUpper1252InPlace(std::string& s);
void ToLower1252InPlace(std::string& s);

// Byte order of both strings lower-cased: <0, 0, >0 (like _stricmp over 1252).
int CompareNoCase1252(std::string_view a, std::string_view b);
// Equal ignoring 1252 case.
bool EqualsNoCase1252(std::string_view a, std::string_view b);
// Position of the first occurrence of part at or after start ignoring case, or npos.
size_t FindNoCase1252(std::string_view text, std::string_view part, size_t start = 0);
// Functor for maps keyed case-insensitively.
struct LessNoCase1252 {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase1252(a, b) < 0; }
};

}  // namespace plat
