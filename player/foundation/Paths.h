#pragma once
// File names and the file system in Windows form (drive letter, backslashes,
// 1252 bytes); every call reaches the disk through the platform path module.
#include <cstdint>
#include <string>
#include <vector>

#include "store/Registry.h"

class QWidget;

// Makes a folder current while it lives; the previous one comes back after.
class TChangeToPath {
public:
    // restore: the folder to return to (null: the current one).
    TChangeToPath(const char* restore, const std::string& target);
    ~TChangeToPath();
    TChangeToPath(const TChangeToPath&) = delete;
    TChangeToPath& operator=(const TChangeToPath&) = delete;

    std::string SavedFolder;
    int32_t SavedDrive = 3;  // 1 for A:, 3 for C:
};

// Paths are at most this long, as the records store them.
inline constexpr size_t kMaxPath = 259;

// name + extension; false for an empty path or one without a name part.
bool ExtractFileName(const std::string& path, std::string& out);
// drive + folder with its trailing backslash; false without a drive part.
bool ExtractFilePath(const std::string& path, std::string& out);
// drive + folder + name; false without a drive part.
bool ExtractPathWithoutExtension(const std::string& path, std::string& out);
// out unchanged when path or extension is empty; a dot is added when the extension has none.
void ReplaceExtension(const std::string& path, std::string& out, const std::string& extension);
// Exactly one trailing backslash.
void AddTrailingBackslash(std::string& folder);
// " \DATA " -> "DATA\"; false when nothing but blanks.
bool MakeRelativeDir(std::string& folder);
// ".exe", ".pif", ".bat" or ".com" anywhere in the name, any case.
bool IsExecutableName(const std::string& name);
bool ContainsNoCase(const std::string& text, const std::string& part);
// Contains "://", or contains no ":\".
bool IsUrlOrRelativePath(const std::string& text);
bool IsPictureExtension(const std::string& extension);
bool IsTextExtension(const std::string& extension);

// A file or folder exists (null and names of 260 characters or more: false).
bool FileExists(const char* path);
bool FileExists(const std::string& path);
// Creates each missing folder that a backslash closes: C:\a\b\ makes a and b, C:\a\b only a.
bool MakeDirectoryPath(const char* path);
// Copies with overwriting. Source and target reaching the same file: true,
// nothing copied. archive: the target is left writable, as a fresh copy.
bool CopyFileTo(const char* source, const char* target, int unused, bool archive);
// count bytes between two open descriptors, in pieces of at most 65,534 bytes.
bool CopyFileBytes(int source, int target, int64_t count);
// The program folder with a trailing backslash.
std::string GetProgramDir();

// folder + prefix + counter + extension for the first counter 0..32,766 whose
// file does not exist, in the per-user data folder; false when all are taken.
bool MakeUniqueFileName(std::string& out, const std::string& prefix, const std::string& extension);
// Prefix: text 1018 ("UNBEN"), extension ".QMV".
bool MakeDefaultProjectName(std::string& out);
// A new, empty, exclusively created temporary file (first three characters of
// the prefix, ".tmp"); false and out empty when none can be made.
bool MakeTempFileName(std::string& out, const std::string& prefix);
bool MakeProjectTempFileName(std::string& out);
// The temporary folder with a trailing backslash.
void GetTempFolder(std::string& out);

// The existing file named by the program's arguments (all after the program
// name, joined by blanks), in Windows form.
bool GetCommandLineFile(std::string& out);
bool GetCommandLineFile(const std::vector<std::string>& nativeArgs, std::string& out);

// ".ext" -> "ext_auto_file", whose shell\open\command is command + " %1".
bool RegisterFileType(const std::string& extension, const char* description, const std::string& command);
bool UnregisterFileType(const std::string& extension);
enum : int32_t { kRegOk = 0, kRegNotFound = 2, kRegWriteFault = 29, kRegBadKey = 1010 };
// Deletes a key with all its subkeys; 0 on success, else one of the codes above.
int32_t DeleteRegistryTree(plat::HKey root, const std::string& name);
// The program of the "open" command registered for ".ext", without quotes and %1.
bool FindAssociatedApp(const std::string& extensionKey, std::string& out);

// Multi-select file-open dialog; Files holds the chosen files' full paths.
class TMultiFileSelContainer {
public:
    // filter: "Text|*.txt|Bilder|*.bmp;*.gif" pairs.
    bool Execute(QWidget* parent, const std::string& filter);
    std::vector<std::string> Files;
};
