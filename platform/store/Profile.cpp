/*
 * Serves Windows-style ini reads and writes on top of the ini::File line model. Nothing is kept
 * between calls: a read parses the file anew, looks up one value or a list, and falls back to the
 * caller's default. A write checks its names, takes the folder lock, rereads the file, edits the
 * lines and replaces the file if something changed. The win.ini functions take the same paths with
 * a fixed file name.
 */
#include "store/Profile.h"

#include <cstring>
#include <optional>

#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "store/IniFile.h"
#include "store/SettingsFile.h"

namespace plat {
namespace {

// A file that cannot be read comes back as a File without lines, so lookups find nothing and
// defaults apply.
ini::File Load(std::string_view file) {
    const auto bytes = ReadWholeFile(ProfilePath(file));
    return bytes ? ini::File::Parse(*bytes) : ini::File{};
}

// Names and values that would split into further lines or change what a line is.
bool Writable(std::string_view section, const char* key, const char* value) {
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (hasBreak(section) || section.find(']') != std::string_view::npos || ini::Trim(section).empty())
        return false;
    // A null key or value asks for a deletion and has no text to check. The key is trimmed first,
    // so " [x" is refused just like "[x".
    if (key) {
        const std::string_view k = ini::Trim(key);
        if (k.empty() || hasBreak(k) || k.find('=') != std::string_view::npos || k[0] == '[' || k[0] == ';')
            return false;
    }
    return !value || !hasBreak(value);
}

std::string TrimmedDefault(std::string_view def) {
    while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
    return std::string(def);
}

// Writers of ini files in one folder take turns (a lock on the folder itself),
// so two processes never lose each other's change.
class FolderLock {
public:
    explicit FolderLock(const std::string& winFile) {
        const auto native = ToNativePath(winFile);
        if (native.empty()) return;
        const auto folder = native.has_parent_path() ? native.parent_path() : std::filesystem::path(".");
        lock_.emplace(folder, true);
    }

private:
    std::optional<PathLock> lock_;
};

// Each name goes in with its 0, and one more 0 ends the list. With size 8, "ab" and "cd" fill
// bytes 0 to 5, byte 6 gets the final 0, and 6 is returned.
uint32_t CopyList(const std::vector<std::string>& names, char* buffer, uint32_t size) {
    if (size < 2) {
        if (size == 1) buffer[0] = 0;
        return 0;
    }
    uint32_t at = 0;
    for (const auto& n : names) {
        if (at + n.size() + 1 > size - 1) {
            // Cut: as much as fits, then the double terminator.
            const uint32_t room = size - 2 - at;
            std::memcpy(buffer + at, n.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + at, n.data(), n.size());
        at += uint32_t(n.size());
        buffer[at++] = 0;
    }
    buffer[at] = 0;
    return at == 0 ? 0 : at;
}

}  // namespace

std::string ProfilePath(std::string_view file) {
    if (file.find_first_of("\\/") == std::string_view::npos && !HasDrivePrefix(file))
        return WindowsFolder() + "\\" + std::string(file);
    return std::string(file);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view file) {
    auto v = Load(file).Value(section, key);
    return v ? *v : TrimmedDefault(def);
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                 char* buffer, uint32_t size, std::string_view file) {
    if (!buffer || size == 0) return 0;
    const ini::File f = Load(file);
    if (!section) return CopyList(f.SectionNames(), buffer, size);
    if (!key) return CopyList(f.KeyNames(section), buffer, size);
    auto v = f.Value(section, key);
    const std::string text = v ? *v : TrimmedDefault(def ? def : "");
    // One byte stays free for the 0: "abcdef" with size 4 stores "abc" and returns 3. Size 0 was
    // refused above, so size - 1 cannot wrap.
    const uint32_t n = uint32_t(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t def,
                             std::string_view file) {
    const auto v = Load(file).Value(section, key);
    // An empty value gives def, but text without digits gives 0: "abc" is 0 and "-12x" is -12.
    if (!v || v->empty()) return def;
    std::string_view s = ini::Trim(*v);
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    uint32_t n = 0;  // wraps like the 32-bit original
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10u + uint32_t(c - '0');
    }
    // The negation is done unsigned, so "-2147483648" causes no signed overflow and still gives
    // the lowest int32_t.
    return int32_t(neg ? 0u - n : n);
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view file) {
    return Load(file).SectionNames();
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view file) {
    return Load(file).KeyNames(section);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               std::string_view file) {
    if (!section || !Writable(section, key, value)) return false;
    const std::string path = ProfilePath(file);
    // The lock must come before the read: otherwise another writer could change the file in
    // between, and this write would undo that edit.
    FolderLock lock(path);
    const auto bytes = ReadWholeFile(path);
    ini::File f = bytes ? ini::File::Parse(*bytes) : ini::File{};
    bool changed;
    if (!key) changed = f.RemoveSection(ini::Trim(section));
    else if (!value) changed = f.RemoveKey(ini::Trim(section), ini::Trim(key));
    else changed = f.Set(ini::Trim(section), ini::Trim(key), value);
    // Deleting what is not there counts as success and leaves the file alone, so a missing file is
    // not created by it.
    if (!changed) return true;
    return ReplaceSettingsFile(ToNativePath(path), f.Serialize());
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file) {
    // Views need not end in a 0, hence the copies. The pointers are never null, so this form
    // cannot delete; an empty key is refused by Writable.
    const std::string s(section), k(key), v(value);
    return WritePrivateProfileString(s.c_str(), k.c_str(), v.c_str(), file);
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def) {
    return GetPrivateProfileString(section, key, def, "win.ini");
}

int32_t GetProfileInt(std::string_view section, std::string_view key, int32_t def) {
    return GetPrivateProfileInt(section, key, def, "win.ini");
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "win.ini");
}

}  // namespace plat
