/*
 * Lists a folder named by a Windows-form path and picks entries from it by wildcard. The path is
 * turned native for the system calls, while names come back as 1252 bytes, the form in which
 * patterns are compared, ignoring case. FindEntries passes what ListFolder returns through
 * MatchWildcard and sorts it; ListFolder alone keeps the order readdir gives. A folder that cannot
 * be opened yields an empty list, not an error.
 */
#include "fs/FileOps.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "fs/Path.h"
#include "text/CaseMap.h"

namespace plat {
namespace fsys = std::filesystem;
namespace {

bool Match(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || ToLower1252(p[pi]) == ToLower1252(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes behind it.
            // "*.txt" on "a.b.txt" first tries the '.' after "a", fails at 'b', and moves on until
            // the second '.' fits.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

std::vector<DirEntry> ListFolder(std::string_view winFolder) {
    std::vector<DirEntry> out;
    const fsys::path p = ToNativePath(winFolder);
    if (p.empty()) return out;
    DIR* d = ::opendir(p.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        DirEntry de;
        de.name = NativeNameTo1252(n);
        de.hidden = n[0] == '.';
        struct stat st{};
        const fsys::path full = p / n;
        // stat follows links, so a link to a folder is listed as a folder. When it fails, as for a
        // dangling link, the entry is still listed with its default fields.
        if (::stat(full.c_str(), &st) == 0) {
            de.isFolder = S_ISDIR(st.st_mode);
            de.size = de.isFolder ? 0 : int64_t(st.st_size);
            de.modified = int64_t(st.st_mtim.tv_sec);
            de.readOnly = ::access(full.c_str(), W_OK) != 0;
        }
        out.push_back(std::move(de));
    }
    ::closedir(d);
    return out;
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    if (Match(pattern, name)) return true;
    // "x.*" also matches "x"; "x." matches "x" (a name without extension).
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return Match(pattern.substr(0, pattern.size() - 2), name);
    // "read." is tried as "read", but only on names without a dot.
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos)
        return Match(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

std::vector<DirEntry> FindEntries(std::string_view winFolder, std::string_view pattern, bool includeDots) {
    std::vector<DirEntry> all = ListFolder(winFolder);
    std::vector<DirEntry> out;
    // ListFolder's empty result does not tell a missing folder from an empty one, so this check
    // keeps the dots out for a missing one.
    if (includeDots && IsFolder(winFolder)) {
        for (const char* dot : {".", ".."}) {
            if (!MatchWildcard(pattern, dot)) continue;
            DirEntry de;
            de.name = dot;
            de.isFolder = true;
            out.push_back(de);
        }
    }
    for (auto& e : all)
        if (MatchWildcard(pattern, e.name)) out.push_back(std::move(e));
    // Byte order, so "B" comes before "a", and a name starting with '!' even before ".".
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

}  // namespace plat
