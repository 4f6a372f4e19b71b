#pragma once
// The line model behind the profile functions: every line is kept as read, so
// a write changes only the lines it must.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ini {

struct Line {
    enum Kind { Blank, Comment, Section, Key, Other } kind = Blank;
    std::string text;     // the line without its ending
    std::string ending;   // "\r\n", "\n", or "" on a last line without one
    std::string name;     // section or key name, trimmed
    std::string value;    // key value, trimmed; empty without '='
    bool hasValue = false;
};

struct File {
    std::vector<Line> lines;
    std::string eol = "\r\n";

    static File Parse(std::string_view bytes);
    std::string Serialize() const;

    // Index of the first section line of that name, or -1.
    int FindSection(std::string_view section) const;
    // Index range (first line after the header, end) of the section at index s.
    int SectionEnd(int s) const;
    // Index of the first key line of that name in the section at index s, or -1.
    int FindKey(int s, std::string_view key) const;

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Edits; false when nothing changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);
};

// White space (blank, tab, CR, LF, VT, FF) removed at both ends.
std::string_view Trim(std::string_view s);
// A value as read: one pair of enclosing quotes (" or ') removed.
std::string Unquote(std::string_view v);

}  // namespace plat::ini
