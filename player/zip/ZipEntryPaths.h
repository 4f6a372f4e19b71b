#pragma once
// The paths of a ZIP archive's file entries, checked before anything is written.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "fs/Path.h"

// The file entries' paths as the target's names match them (ignoring case; a
// file loses its trailing periods and blanks, a folder its single trailing
// period), so that a name both a file and a folder, or a folder whose place in
// the target holds a link or a file, is found before anything is written.
class ZipEntryPaths {
public:
    // root: the target's native folder, or empty when it is not there yet.
    explicit ZipEntryPaths(std::filesystem::path root) : root_(std::move(root)) {}

    // False when used makes a file of an earlier entry's folder, a folder of
    // an earlier entry's file, or needs a folder where the target holds
    // something else.
    bool Add(const std::string& used);

private:
    // Whether the folder key (the name written inside parent) is missing in
    // the target or a real folder there; each is looked up once.
    bool FolderFree(const std::string& parent, const std::string& key, const std::string& written);

    std::filesystem::path root_;
    plat::NativeNameIndex names_;
    std::unordered_set<std::string> files_, folders_, missing_;
    std::unordered_map<std::string, std::filesystem::path> onDisk_;
};
