#pragma once
// SETUP.DAT: the archive total, then folders, each with its files, each file
// a name followed by one LZSS member. Walked whole before anything is written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct TSetupMember {
    std::string Name;      // relative to its folder
    int64_t Offset = 0;    // of the member header
    uint32_t UncompressedSize = 0;
    uint32_t CompressedSize = 0;
};

struct TSetupFolder {
    std::string Name;  // as stored
    std::vector<TSetupMember> Files;
};

struct TSetupArchive {
    uint32_t Total = 0;
    std::vector<TSetupFolder> Folders;
};

enum class SetupWalk { Ok, Damaged, BadName };

// Reads the whole layout of the archive in (from its start): counts, names,
// member magic and sizes against the bytes the file holds. badName receives
// the first name that would leave the target folder.
SetupWalk WalkSetupArchive(std::FILE* in, TSetupArchive& out, std::string* badName = nullptr);

// A folder record's name as the installer uses it: blanks, then backslashes
// stripped at both ends.
std::string TrimFolderName(const std::string& name);
// false for names that would reach outside the target folder: absolute, with a
// drive or a ".." component, or (for files) empty.
bool IsSafeSetupName(const std::string& name, bool isFile);

struct TSetupSource {
    std::string Folder;  // name stored in the archive
    struct File {
        std::string Name;                  // stored name
        std::filesystem::path Source;      // native file to pack
    };
    std::vector<File> Files;
};
// Writes an archive of the given folders to out; false on a read or write failure.
bool WriteSetupArchive(std::FILE* out, const std::vector<TSetupSource>& folders);
