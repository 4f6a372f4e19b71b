/*
 * Collects directory entries that match name patterns into a result list, and builds subfolder
 * listing, file listing and folder copying on that. Scan resets CallCount and hands over to
 * Worker, which walks depth first and lets Take pass matching entries to Add. CallCount tells
 * Worker's top call from its recursive ones, so a walk has to start in Scan. Results pile up over
 * several scans of one object.
 */
#include "foundation/DirList.h"

#include <algorithm>

#include "foundation/Paths.h"
#include "fs/FileOps.h"
#include "text/CaseMap.h"

namespace {
void StripTrailingBackslashes(std::string& s) {
    while (!s.empty() && s.back() == '\\') s.pop_back();
}

// Identity of a folder for loop detection (device and inode).
std::string FolderKey(const std::string& folder) {
    const auto id = plat::GetFileId(folder);
    if (!id) return {};
    return std::to_string(id->device) + ":" + std::to_string(id->inode);
}
}  // namespace

void TDirList::Add(TFileInfo info) {
    if (!Sorted) {
        UnsortedResults.push_back(std::move(info));
        return;
    }
    // upper_bound puts a new entry behind those with an equal path, so duplicates (a name matching
    // two patterns) stay in order of arrival.
    auto at = std::upper_bound(SortedResults.begin(), SortedResults.end(), info,
                               [](const TFileInfo& a, const TFileInfo& b) { return a.Path < b.Path; });
    SortedResults.insert(at, std::move(info));
}

void TDirList::Take(const std::string& folder, const std::string& pattern, bool folders) {
    if (folders) {
        for (const char* dot : {".", ".."})
            if (plat::MatchWildcard(pattern, dot)) Add({folder + "\\" + dot, 0, 0});
    }
    for (const plat::DirEntry& e : plat::FindEntries(folder, pattern)) {
        if (e.isFolder != folders) continue;
        Add({folder + "\\" + e.name, e.size, 0});
    }
}

void TDirList::Worker(const std::string& folder, bool folders, std::vector<std::string>& visited) {
    ++CallCount;
    // Only the top call takes its own folder. A deeper folder was already taken by the loop below
    // just before the recursion, and taking it here again would list its entries twice.
    if (CallCount == 1)
        for (const auto& p : Patterns) Take(folder, p, folders);
    if (!Recursive) return;
    // The walk looks at every entry and not just at the patterns' matches: with "*.txt" a folder
    // named "Data" must still be entered.
    std::vector<plat::DirEntry> entries = plat::FindEntries(folder, "*.*");
    for (const plat::DirEntry& e : entries) {
        if (!e.isFolder) continue;
        const std::string sub = folder + "\\" + e.name;
        // A folder reached twice (a link into a loop or to a folder seen before) is skipped.
        const std::string key = FolderKey(sub);
        // An empty key means the folder's identity could not be read; such a folder is skipped
        // too, since a loop through it could not be noticed.
        if (key.empty() || std::find(visited.begin(), visited.end(), key) != visited.end()) continue;
        visited.push_back(key);
        for (const auto& p : Patterns) Take(sub, p, folders);
        Worker(sub, folders, visited);
    }
}

int32_t TDirList::Scan(const std::string& folder, bool folders) {
    CallCount = 0;
    std::string start = folder;
    if (!start.empty() && start.back() == '\\') start.pop_back();
    std::vector<std::string> visited;
    // The start folder counts as visited from the outset, so a link back to it is not followed.
    if (std::string key = FolderKey(start.empty() ? "\\" : start); !key.empty()) visited.push_back(key);
    Worker(start, folders, visited);
    TotalSize = 0;
    // Summed afresh over the whole list, because results of earlier scans are still in it.
    for (const auto& r : Results()) TotalSize += r.Size;
    return int32_t(Results().size());
}

bool ListSubfolders(const std::string& folder, TUSStrings& out, bool sorted) {
    out.Clear();
    if (folder.empty()) return false;
    TDirList list(sorted, false);
    list.AddPattern("*.*");
    list.Scan(folder, true);
    for (const TFileInfo& r : list.Results()) {
        if (r.Path.size() <= folder.size()) continue;
        // The cut gives a bare name when folder ends in one backslash: Scan drops it and Take puts
        // it back, so "C:\A\" and "C:\A\SUB" give "SUB".
        const std::string name = r.Path.substr(folder.size());
        if (name == "." || name == "..") continue;
        out.Add(plat::ToUpper1252(name));
    }
    return out.Count() > 0;
}

void ListFiles(const std::string& folder, const TUSStrings& patterns, bool recursive, TUSStrings& out) {
    out.Clear();
    std::string start = folder;
    StripTrailingBackslashes(start);
    TDirList list(false, recursive);
    for (const auto& p : patterns) list.AddPattern(p);
    list.Scan(start, false);
    for (const TFileInfo& r : list.Results()) out.Add(r.Path);
}

bool CopyFolder(const std::string& source, const std::string& target, const TUSStrings& patterns) {
    std::string from = source;
    StripTrailingBackslashes(from);
    TDirList list(false, false);
    for (const auto& p : patterns) list.AddPattern(p);
    list.Scan(from, false);
    std::string to = target;
    AddTrailingBackslash(to);
    if (!MakeDirectoryPath(to.c_str())) return false;
    for (const TFileInfo& r : list.Results()) {
        std::string name;
        if (!ExtractFileName(r.Path, name)) return false;
        const std::string dest = to + name;
        // The first failure ends the copying; files copied before it stay in the target.
        if (!CopyFileTo(r.Path.c_str(), dest.c_str(), 0, true)) return false;
    }
    return true;
}
