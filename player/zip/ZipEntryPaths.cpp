/*
 * Reduces each path to a lowercased, backslash-joined key and refuses it when a file and a folder
 * would share one. Add walks the components from the left, and FolderFree checks each folder's
 * place on disk before the key is compared with earlier entries. Disk results stay cached between
 * calls.
 */
#include "zip/ZipEntryPaths.h"

#include <vector>

#include "fs/FileOps.h"
#include "text/CaseMap.h"

bool ZipEntryPaths::Add(const std::string& used) {
    std::string key;
    std::vector<std::string> prefixes;
    for (size_t start = 0;;) {
        const size_t end = used.find_first_of("/\\", start);
        const std::string written = used.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string part = plat::ToLower1252(written);
        if (end == std::string::npos) {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
            key += (key.empty() ? "" : "\\") + part;
            // After "Docs./A.txt" folders_ holds "docs", so a later file "DOCS" is refused. The
            // same file twice passes: key is not sought in files_.
            if (folders_.count(key)) return false;
            for (const std::string& p : prefixes)
                if (files_.count(p)) return false;
            // Recorded only after every check, so a refused path leaves both sets unchanged.
            files_.insert(key);
            folders_.insert(prefixes.begin(), prefixes.end());
            return true;
        }
        if (!part.empty() && part.back() == '.' && part != ".") part.pop_back();
        if (!part.empty() && part != ".") {
            const std::string parent = key;
            key += (key.empty() ? "" : "\\") + part;
            if (!FolderFree(parent, key, written)) return false;
            prefixes.push_back(key);
        }
        start = end + 1;
    }
}

bool ZipEntryPaths::FolderFree(const std::string& parent, const std::string& key, const std::string& written) {
    if (root_.empty() || onDisk_.count(key) || missing_.count(key)) return true;
    const auto above = parent.empty() ? onDisk_.end() : onDisk_.find(parent);
    // Add has already passed the parent, so one absent from onDisk_ is missing and nothing below
    // it needs a lookup.
    if (!parent.empty() && above == onDisk_.end()) {
        missing_.insert(key);
        return true;
    }
    const std::filesystem::path native = names_.Child(parent.empty() ? root_ : above->second, written, false);
    const plat::EntryKind kind = plat::QueryPathNative(native, false).kind;
    if (kind == plat::EntryKind::Missing) missing_.insert(key);
    else if (kind == plat::EntryKind::Folder) onDisk_.emplace(key, native);
    return kind == plat::EntryKind::Missing || kind == plat::EntryKind::Folder;
}
