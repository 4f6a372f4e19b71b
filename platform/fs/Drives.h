#pragma once
// The drive table: which native folder each drive letter names.
//   C: the user's home folder.
//   D: the medium holding the program; E: the medium holding the runtime file.
//   Z: the file-system root, so every native path has a Windows form.
// A medium's root is its mount point when the file lies below one of the mount
// prefixes (/media, /run/media, /mnt), else the folder holding the file.
// QMV_DRIVE_<letter> in the environment names any letter's folder and wins over
// the table. A letter with no entry names nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Absolute, lexically normal form of a native path; "/x/" and "/x" name one folder.
std::filesystem::path NormalPath(const std::filesystem::path& p);

// Native root of a drive letter (either case), or nothing.
std::optional<std::filesystem::path> DriveRoot(char letter);
// Sets or clears a letter's entry (the environment still wins).
void SetDriveRoot(char letter, const std::filesystem::path& root);
void ClearDriveRoot(char letter);
// D: from the program file, E: from the runtime file (each a file path).
void SetProgramMedium(const std::filesystem::path& programFile);
void SetRuntimeMedium(const std::filesystem::path& runtimeFile);
// Root of the medium that holds a native file (see above).
std::filesystem::path MediumRootOf(const std::filesystem::path& file);
// Mount prefixes (tests point them at a temporary folder).
void SetMountPrefixes(std::vector<std::filesystem::path> prefixes);
std::vector<std::filesystem::path> MountPrefixes();
// Back to the defaults: C: home, D: medium of the running executable, Z: "/",
// default mount prefixes; other letters empty.
void ResetDrives();

}  // namespace plat
