#pragma once
// Windows-form paths (1252 bytes, drive letter, either separator) and their
// native counterparts. Names enter from native sources through ToWindowsPath and
// are mapped back by ToNativePath at every file-system call, matching each
// component case-insensitively against what exists.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace plat {

// True when the path starts with a real drive prefix: a letter and ':'.
bool HasDrivePrefix(std::string_view winPath);
// Upper-case drive letter of a path with a drive prefix, else 0.
char DriveLetterOf(std::string_view winPath);
// True for "X:\..." or "\..." (also with '/'): not relative to the current folder.
bool IsAbsoluteWindowsPath(std::string_view winPath);
// Both separators become '\'; nothing else changes.
std::string ToBackslashes(std::string_view winPath);

// A native path (relative ones against the current folder) in Windows form,
// using the drive whose root holds it most closely: "C:\Docs\A.txt". Empty when
// no drive holds it.
std::string ToWindowsPath(const std::filesystem::path& native);

// The native path a Windows-form path names. Each existing component is matched
// case-insensitively (an exact match wins); the rest is converted as written, so
// the result can name a file still to be created. "." and ".." are resolved,
// never above a drive's root. A relative name stays relative to the current
// folder; "\x" lies on the current folder's drive. Empty for an unmapped letter,
// a UNC name or an empty path.
std::filesystem::path ToNativePath(std::string_view winPath);

// ToNativePath's matching of one name in a folder, for many names in the same
// few folders (unpacking an archive): each folder is listed once and the
// entries the caller makes are noted, so a name is matched without reading its
// folder again. Entries made by others after the first listing go unseen.
class NativeNameIndex {
public:
    // The native path of the 1252 name inside folder, matched as ToNativePath
    // matches a component: a last one (a file) loses its trailing periods and
    // blanks, a folder its single trailing period; the existing entry of that
    // name wins, else the first equal to it ignoring case, else the name as written.
    std::filesystem::path Child(const std::filesystem::path& folder, std::string_view name1252, bool last);
    // Notes an entry made at native (a new folder is known to be empty).
    void Added(const std::filesystem::path& native, bool isFolder);
    // True when native's folder was listed (or made) and holds no entry of
    // that name as far as the index knows.
    bool Absent(const std::filesystem::path& native);

private:
    struct Names {
        bool listed = false;  // false: the folder could not be read, names are taken as written
        std::unordered_set<std::string> exact;
        std::unordered_map<std::string, std::string> folded;  // lower-cased 1252 -> first native name
    };
    Names& Listing(const std::filesystem::path& folder);
    void Note(Names& names, const std::string& native);
    std::unordered_map<std::string, Names> folders_;
};

// The current folder in Windows form (no trailing backslash except at a root).
std::string CurrentFolder();
// Makes a folder current; false when it does not exist.
bool SetCurrentFolder(std::string_view winPath);

// A native file name (UTF-8 bytes) as 1252 bytes and back.
std::string NativeNameTo1252(const std::string& utf8Name);
std::string NameFrom1252(std::string_view name1252);

// A native path with its extension (the part from the last dot of the file name) replaced;
// extension includes its dot.
std::string WithExtension(const std::string& nativePath, const char* extension);
// The companion file beside a native path: its name with the extension replaced,
// matched ignoring case in the whole name as ToNativePath matches a component (an
// exact name wins, else the first equal ignoring case, else the name as written).
std::filesystem::path CompanionFile(const std::string& nativePath, const char* extension);

}  // namespace plat
