/*
 * Translates paths between Windows form and native form, and finds existing names regardless of
 * case. ToNativePath picks the base folder from the drive letter or the current folder, resolves
 * dots in the text, trims the names and then matches them on disk one by one. ToWindowsPath goes
 * the other way, through the drive whose root lies deepest above the path. NativeNameIndex answers
 * the same matching question from remembered listings, so its trimming and its choice among equal
 * names must stay in step with ToNativePath and FindNoCase.
 */
#include "fs/Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "fs/Drives.h"
#include "text/CaseMap.h"
#include "text/Cp1252.h"

namespace plat {
namespace fsys = std::filesystem;
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The parts are views into s, which must outlive them. Runs of separators give no empty parts:
// "a\\b/" yields "a" and "b".
std::vector<std::string_view> SplitComponents(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSep(s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !IsSep(s[j])) ++j;
        if (j > i) parts.push_back(s.substr(i, j - i));
        i = j;
    }
    return parts;
}

bool Exists(const fsys::path& p) {
    // lstat does not follow links, so a dangling link counts as existing and its name is matched
    // exactly.
    struct stat st{};
    return ::lstat(p.c_str(), &st) == 0;
}

// The entry of folder whose name equals name1252 ignoring case, or "".
std::string FindNoCase(const fsys::path& folder, std::string_view name1252) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return {};
    std::vector<std::string> hits;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (EqualsNoCase1252(NativeNameTo1252(n), name1252)) hits.push_back(n);
    }
    ::closedir(d);
    if (hits.empty()) return {};
    // readdir has no fixed order; sorting makes the choice repeatable. Of "bild" and "Bild" the
    // latter wins, as 'B' is the lower byte.
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

// Number of components of root that prefix p, or -1 when root does not hold p.
int PrefixLength(const fsys::path& p, const fsys::path& root) {
    auto pi = p.begin();
    int n = 0;
    for (auto ri = root.begin(); ri != root.end(); ++ri) {
        // A trailing slash on root yields an empty last component, which must not count. Comparing
        // whole components keeps "/home/a" from holding "/home/ab".
        if (ri->empty()) continue;
        if (pi == p.end() || *pi != *ri) return -1;
        ++pi;
        ++n;
    }
    return n;
}

}  // namespace

bool HasDrivePrefix(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])) &&
           static_cast<unsigned char>(p[0]) < 0x80;
}

char DriveLetterOf(std::string_view p) {
    return HasDrivePrefix(p) ? char(std::toupper(static_cast<unsigned char>(p[0]))) : 0;
}

bool IsAbsoluteWindowsPath(std::string_view p) {
    // "C:x" has a drive but no separator after it, so it is not absolute here.
    if (HasDrivePrefix(p)) return p.size() >= 3 && IsSep(p[2]);
    return !p.empty() && IsSep(p[0]);
}

std::string ToBackslashes(std::string_view p) {
    std::string r(p);
    std::replace(r.begin(), r.end(), '/', '\\');
    return r;
}

std::string NativeNameTo1252(const std::string& utf8Name) { return Utf8ToCp1252(utf8Name); }
std::string NameFrom1252(std::string_view name1252) { return Cp1252ToUtf8(name1252); }

std::string WithExtension(const std::string& nativePath, const char* extension) {
    const size_t slash = nativePath.find_last_of('/');
    const size_t dot = nativePath.find_last_of('.');
    // A dot counts only behind the last slash: "/a.b/c" has no extension and just gets the new one
    // appended.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? nativePath.substr(0, dot) : nativePath) + extension;
}

fsys::path CompanionFile(const std::string& nativePath, const char* extension) {
    const fsys::path exact = WithExtension(nativePath, extension);
    if (Exists(exact)) return exact;
    const std::string hit = FindNoCase(exact.parent_path(), NativeNameTo1252(exact.filename().string()));
    return hit.empty() ? exact : exact.parent_path() / hit;
}

std::string ToWindowsPath(const fsys::path& native) {
    if (native.empty()) return {};
    const fsys::path p = NormalPath(native);
    int best = -1;
    char bestLetter = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
        const auto root = DriveRoot(l);
        if (!root) continue;
        const int n = PrefixLength(p, NormalPath(*root));
        // With C at "/home/u/c" and Z at "/", "/home/u/c/Docs" scores 4 for C and 1 for Z, so C is
        // used. The strict comparison gives a tie to the earlier letter.
        if (n > best) {
            best = n;
            bestLetter = l;
        }
    }
    if (best < 0) return {};
    std::string out{bestLetter, ':'};
    // Skips as many components of p as the root has, leaving the part below the drive.
    auto it = p.begin();
    for (const auto& part : NormalPath(*DriveRoot(bestLetter))) {
        if (!part.empty()) ++it;
    }
    bool any = false;
    for (; it != p.end(); ++it) {
        if (it->empty()) continue;
        out += '\\';
        out += NativeNameTo1252(it->string());
        any = true;
    }
    // The root itself becomes "C:\", since "C:" alone would lack its separator.
    if (!any) out += '\\';
    return out;
}

fsys::path ToNativePath(std::string_view winPath) {
    // An embedded NUL would end the name early in the system calls and so reach a different file.
    if (winPath.empty() || winPath.find('\0') != std::string_view::npos) return {};
    if (winPath.size() >= 2 && IsSep(winPath[0]) && IsSep(winPath[1])) return {};  // UNC

    fsys::path base;  // native folder the components are matched in
    bool relative = false;
    std::string_view rest = winPath;
    if (HasDrivePrefix(winPath)) {
        const auto root = DriveRoot(winPath[0]);
        if (!root) return {};
        base = *root;
        // Whatever follows the colon is taken from the drive's root, so "C:x" gives the same
        // result as "C:\x".
        rest = winPath.substr(2);
    } else if (IsSep(winPath[0])) {
        const std::string cur = CurrentFolder();
        const auto root = HasDrivePrefix(cur) ? DriveRoot(cur[0]) : std::nullopt;
        if (!root) return {};
        base = *root;
    } else {
        relative = true;
    }

    // Resolve "." and ".." first; a drive's root has no parent.
    std::vector<std::string_view> parts;
    // Counts the ".." that climb above the start of a relative path: "a\..\..\b" leaves one,
    // giving "../b". With a drive's root as base they are dropped.
    int leadingUp = 0;
    for (std::string_view c : SplitComponents(rest)) {
        if (c == ".") continue;
        if (c == "..") {
            // Works on the text alone, before links are looked at, so "link\.." is the folder
            // holding the link, not the parent of its target.
            if (!parts.empty()) parts.pop_back();
            else if (relative) ++leadingUp;
            continue;
        }
        parts.push_back(c);
    }
    // As Windows names them: a folder's single trailing period goes, and the
    // last name loses all trailing periods and blanks ("BILD." is "BILD").
    const bool endsWithSep = IsSep(winPath.back());
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view& c = parts[i];
        // After a closing separator even the last part is a folder name: "BILD. ." becomes "BILD",
        // but "BILD..\" keeps both periods.
        if (i + 1 == parts.size() && !endsWithSep) {
            while (c.size() > 1 && (c.back() == '.' || c.back() == ' ')) c.remove_suffix(1);
        } else if (c.size() > 1 && c.back() == '.' && c[c.size() - 2] != '.') {
            c.remove_suffix(1);
        }
    }

    fsys::path out = relative ? fsys::path() : base;
    for (int i = 0; i < leadingUp; ++i) out /= "..";
    bool matching = true;
    for (std::string_view c : parts) {
        const std::string utf8 = NameFrom1252(c);
        if (matching) {
            const fsys::path exact = out / utf8;
            if (Exists(exact.empty() ? fsys::path(".") : exact)) {
                out = exact;
                continue;
            }
            // The folder is read only when the exact name is missing, which spares a listing for
            // names already spelled right.
            const std::string hit = FindNoCase(out, c);
            if (!hit.empty()) {
                out /= hit;
                continue;
            }
            matching = false;  // nothing below a missing component exists
        }
        out /= utf8;
    }
    // A relative path that cancels itself out, such as "a\..", names the current folder.
    if (out.empty()) out = relative ? fsys::path(".") : base;
    return out;
}

NativeNameIndex::Names& NativeNameIndex::Listing(const fsys::path& folder) {
    // The key is the path's text, so "a" and "./a" get separate records; callers must keep to one
    // spelling. A folder that cannot be read is remembered too, and not tried again.
    const auto [it, inserted] = folders_.try_emplace(folder.string());
    Names& names = it->second;
    if (!inserted) return names;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return names;
    std::vector<std::string> all;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") all.push_back(n);
    }
    ::closedir(d);
    // The first name in byte order wins among names equal ignoring case, as in FindNoCase.
    std::sort(all.begin(), all.end());
    names.listed = true;
    for (const std::string& n : all) Note(names, n);
    return names;
}

void NativeNameIndex::Note(Names& names, const std::string& native) {
    names.exact.insert(native);
    const std::string key = ToLower1252(NativeNameTo1252(native));
    const auto [it, inserted] = names.folded.try_emplace(key, native);
    // Keeps the lowest name in byte order even when entries are added later, so the answer stays
    // the one FindNoCase would give.
    if (!inserted && native < it->second) it->second = native;
}

fsys::path NativeNameIndex::Child(const fsys::path& folder, std::string_view name, bool last) {
    if (last) {
        while (name.size() > 1 && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    } else if (name.size() > 1 && name.back() == '.' && name[name.size() - 2] != '.') {
        name.remove_suffix(1);
    }
    const std::string utf8 = NameFrom1252(name);
    const Names& names = Listing(folder);
    // Without a listing nothing can be matched, so the name is taken as written.
    if (!names.listed || names.exact.count(utf8)) return folder / utf8;
    const auto hit = names.folded.find(ToLower1252(name));
    return folder / (hit == names.folded.end() ? utf8 : hit->second);
}

bool NativeNameIndex::Absent(const fsys::path& native) {
    const Names& names = Listing(native.parent_path());
    // An unreadable folder gives false: its entries are unknown, not absent.
    return names.listed && !names.exact.count(native.filename().string());
}

void NativeNameIndex::Added(const fsys::path& native, bool isFolder) {
    const auto parent = folders_.find(native.parent_path().string());
    // A parent not listed yet needs no note, as its first listing will read the new entry from
    // disk.
    if (parent != folders_.end() && parent->second.listed) Note(parent->second, native.filename().string());
    if (isFolder) {
        Names& names = folders_[native.string()];
        // Replaces an older record, such as the unlisted one left when the folder was asked for
        // before it existed.
        names = Names{};
        names.listed = true;
    }
}

std::string CurrentFolder() {
    std::error_code ec;
    const fsys::path cwd = fsys::current_path(ec);
    return ec ? std::string() : ToWindowsPath(cwd);
}

bool SetCurrentFolder(std::string_view winPath) {
    const fsys::path p = ToNativePath(winPath);
    // chdir changes the folder for the whole process, and with it the meaning of relative and "\x"
    // paths in every thread.
    return !p.empty() && ::chdir(p.c_str()) == 0;
}

}  // namespace plat
