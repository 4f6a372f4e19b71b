/*
 * Holds an INI file as a list of classified lines, so it can be edited and written back with its
 * comments, blank lines and spelling kept. Parse builds the list, the Find methods return line
 * indexes that the readers and editors use, and Serialize joins the lines again. An insertion or
 * removal shifts the indexes behind it, so an index must be looked up again after such a change.
 * Section and key names are compared without regard to case.
 */
#include "store/IniFile.h"

#include "text/CaseMap.h"

namespace plat::ini {
namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first character is tested before the equals sign is looked for, so ";a=b" is a comment and
// "[a=b]" a section.
Line Classify(std::string text) {
    Line l;
    const std::string_view t = Trim(text);
    if (t.empty()) {
        l.kind = Line::Blank;
    } else if (t[0] == ';') {
        l.kind = Line::Comment;
    } else if (t[0] == '[') {
        l.kind = Line::Section;
        const size_t close = t.find(']');
        // Text after the bracket is ignored, and without a closing bracket the rest of the line is
        // the name.
        l.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
        l.kind = Line::Key;
        // Split at the first equals sign: "a=b=c" gives the name a and the value b=c.
        l.name = std::string(Trim(t.substr(0, eq)));
        l.value = std::string(Trim(t.substr(eq + 1)));
        l.hasValue = true;
    } else {
        l.kind = Line::Other;  // a key without a value
        l.name = std::string(t);
    }
    // Must come last, because the trimmed view used above points into this text.
    l.text = std::move(text);
    return l;
}

}  // namespace

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Removes one matching pair of quotes. A lone quote or two different ones stay as they are.
std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

File File::Parse(std::string_view bytes) {
    File f;
    bool eolSeen = false;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t j = bytes.find('\n', i);
        const bool hasEol = j != std::string_view::npos;
        if (!hasEol) j = bytes.size();
        std::string_view line = bytes.substr(i, j - i);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        // The first line break decides the file's ending, which serves for lines that have none of
        // their own.
        if (hasEol && !eolSeen) {
            f.eol = cr ? "\r\n" : "\n";
            eolSeen = true;
        }
        f.lines.push_back(Classify(std::string(line)));
        f.lines.back().ending = hasEol ? (cr ? "\r\n" : "\n") : "";
        // Text that ends with a line break gives no extra empty line: "a\n" is one line.
        i = hasEol ? j + 1 : j;
    }
    return f;
}

std::string File::Serialize() const {
    std::string out;
    for (const auto& l : lines) {
        out += l.text;
        // Added lines have no ending yet and take the file's. A last line that had none gets one
        // too, which keeps it apart from a line added after it.
        out += l.ending.empty() ? eol : l.ending;
    }
    return out;
}

// The first match counts, so a repeated section further down isn't seen by the lookups.
int File::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && EqualsNoCase1252(lines[i].name, section)) return int(i);
    return -1;
}

// The index of the next section header, or the number of lines when this section is the last.
int File::SectionEnd(int s) const {
    size_t i = size_t(s) + 1;
    while (i < lines.size() && lines[i].kind != Line::Section) ++i;
    return int(i);
}

int File::FindKey(int s, std::string_view key) const {
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        const Line& l = lines[size_t(i)];
        // Keys without a value match too, so Set can give them one and RemoveKey can remove them.
        if ((l.kind == Line::Key || l.kind == Line::Other) && EqualsNoCase1252(l.name, key)) return i;
    }
    return -1;
}

std::optional<std::string> File::Value(std::string_view section, std::string_view key) const {
    const int s = FindSection(section);
    if (s < 0) return std::nullopt;
    const int k = FindKey(s, key);
    // "k" alone gives nothing, whereas "k=" gives an empty string.
    if (k < 0 || !lines[size_t(k)].hasValue) return std::nullopt;
    return Unquote(lines[size_t(k)].value);
}

std::vector<std::string> File::SectionNames() const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.kind != Line::Section) continue;
        bool seen = false;
        // Repeated sections are listed once, in the spelling of the first.
        for (const auto& n : out) seen = seen || EqualsNoCase1252(n, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> File::KeyNames(std::string_view section) const {
    std::vector<std::string> out;
    const int s = FindSection(section);
    if (s < 0) return out;
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        const Line& l = lines[size_t(i)];
        if (l.kind == Line::Key || l.kind == Line::Other) out.push_back(l.name);
    }
    return out;
}

// Returns whether the lines were changed.
bool File::Set(std::string_view section, std::string_view key, std::string_view value) {
    int s = FindSection(section);
    if (s >= 0) {
        const int k = FindKey(s, key);
        if (k >= 0) {
            Line& l = lines[size_t(k)];
            // Compares the stored text with its quotes, so setting x over "x" in quotes counts as
            // a change.
            if (l.hasValue && l.value == value) return false;
            // Keeps the key's own spelling.
            std::string ending = std::move(l.ending);
            // Builds a whole new line, so the old ending has to be saved and put back. Spaces
            // around the name and value are lost: " Key = 1" becomes "Key=2".
            l = Classify(l.name + "=" + std::string(value));
            l.ending = std::move(ending);
            return true;
        }
        // After the section's last non-blank line.
        int at = SectionEnd(s);
        while (at > s + 1 && lines[size_t(at - 1)].kind == Line::Blank) --at;
        lines.insert(lines.begin() + at, Classify(std::string(key) + "=" + std::string(value)));
        return true;
    }
    // Sets the new section off with a blank line, unless the file is empty or already ends with
    // one.
    if (!lines.empty() && lines.back().kind != Line::Blank) lines.push_back(Classify(""));
    lines.push_back(Classify("[" + std::string(section) + "]"));
    lines.push_back(Classify(std::string(key) + "=" + std::string(value)));
    return true;
}

bool File::RemoveKey(std::string_view section, std::string_view key) {
    const int s = FindSection(section);
    if (s < 0) return false;
    bool changed = false;
    // Searches again after each removal, since the indexes have shifted, until no line with this
    // key is left in the section.
    for (int k = FindKey(s, key); k >= 0; k = FindKey(s, key)) {
        lines.erase(lines.begin() + k);
        changed = true;
    }
    return changed;
}

bool File::RemoveSection(std::string_view section) {
    bool changed = false;
    // Unlike RemoveKey this takes out repeated sections as well, with the comments and blank lines
    // up to the next header.
    for (int s = FindSection(section); s >= 0; s = FindSection(section)) {
        lines.erase(lines.begin() + s, lines.begin() + SectionEnd(s));
        changed = true;
    }
    return changed;
}

}  // namespace plat::ini
