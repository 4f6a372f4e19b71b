#pragma once
// The German word-sort order of lstrcmpA / lstrcmpiA over 1252 strings, on ICU's
// German collator: letters first ignoring case and accents, then accents
// (unaccented first), then case (lower before upper); hyphen and apostrophe
// count only when everything else is equal.
#include <string>
#include <string_view>

namespace plat {

// lstrcmpA order: <0, 0, >0.
int CompareGerman(std::string_view a, std::string_view b);
// lstrcmpiA order (case ignored; accents, hyphen and apostrophe still count).
int CompareGermanNoCase(std::string_view a, std::string_view b);
// Byte strings whose plain byte order (std::string::compare) equals the order above.
std::string GermanSortKey(std::string_view s);
std::string GermanSortKeyNoCase(std::string_view s);
// GermanSortKeyNoCase(s) appended to out: many keys into one block, without an
// allocation a key once out and the thread's buffers have grown.
void AppendGermanSortKeyNoCase(std::string& out, std::string_view s);

struct LessGerman {
    bool operator()(std::string_view a, std::string_view b) const { return CompareGerman(a, b) < 0; }
};
struct LessGermanNoCase {
    bool operator()(std::string_view a, std::string_view b) const { return CompareGermanNoCase(a, b) < 0; }
};

}  // namespace plat
