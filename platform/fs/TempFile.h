#pragma once
// Temporary files, always created exclusively (mkstemp), never by guessing free names.
#include <filesystem>
#include <string>
#include <string_view>

#include "fs/FileOps.h"

namespace plat {

// The temporary folder: $TMPDIR when it names a folder by an absolute path,
// else /tmp (unset, empty, missing or a file), as coreutils choose it.
std::filesystem::path TempFolderNative();
// The same in Windows form.
std::string TempFolder();

// Creates a new empty file named prefix + random part + suffix in a folder
// (Windows form) and returns it open read-write; outName receives its Windows
// path. An invalid handle on failure.
FileHandle CreateTempFileIn(std::string_view winFolder, std::string_view prefix,
                            std::string_view suffix, std::string* outName);
// Creates a new empty file in TempFolder() and returns its Windows path, or "".
std::string MakeTempFile(std::string_view prefix, std::string_view suffix = ".tmp");

}  // namespace plat
