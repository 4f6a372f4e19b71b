#pragma once
// Folder scans by name patterns, optionally sorted and recursive.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/USStrings.h"

struct TFileInfo {
    std::string Path;  // searched folder + "\" + entry name
    int64_t Size = 0;
    int32_t Reserved = 0;
};

class TDirList {
public:
    TDirList(bool sorted, bool recursive) : Sorted(sorted), Recursive(recursive) {}

    void AddPattern(const std::string& pattern) { Patterns.push_back(pattern); }
    // Files (folders = false) or folders matching the patterns; adds to the
    // results of earlier scans. Returns the number of results.
    int32_t Scan(const std::string& folder, bool folders);
    const std::vector<TFileInfo>& Results() const { return Sorted ? SortedResults : UnsortedResults; }

    std::vector<std::string> Patterns;
    std::vector<TFileInfo> UnsortedResults;
    std::vector<TFileInfo> SortedResults;  // by Path, byte order; equal paths keep their order
    int32_t CallCount = 0;
    int64_t TotalSize = 0;
    bool Sorted;
    bool Recursive;

private:
    void Worker(const std::string& folder, bool folders, std::vector<std::string>& visited);
    void Take(const std::string& folder, const std::string& pattern, bool folders);
    void Add(TFileInfo info);
};

// Upper-cased names of the folder's direct sub-folders; true when there is one.
bool ListSubfolders(const std::string& folder, TUSStrings& out, bool sorted);
// Full paths of the matching files, recursively when asked.
void ListFiles(const std::string& folder, const TUSStrings& patterns, bool recursive, TUSStrings& out);
// Copies the folder's matching files (not recursive) into the target folder.
bool CopyFolder(const std::string& source, const std::string& target, const TUSStrings& patterns);
