/*
 * Gives fixed answers in place of the platform file layer: lookups come back empty, size and
 * position queries give -1, and calls that would change the disk report failure without touching
 * it, so callers run down their failure paths. The setters drop their arguments, and no state
 * passes from one call to a later one. What does follow its input is the parent folder taken by
 * MediumRootOf, the three text conversions that hand their text back, and the moving and closing
 * of a FileHandle, which owns a real descriptor.
 */
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "fs/TempFile.h"

#include <unistd.h>

namespace plat {

// The answer is nullopt for any letter, also after SetDriveRoot, which keeps nothing.
std::optional<std::filesystem::path> DriveRoot(char) { return std::nullopt; }
void SetDriveRoot(char, const std::filesystem::path&) {}
void ClearDriveRoot(char) {}
void SetProgramMedium(const std::filesystem::path&) {}
void SetRuntimeMedium(const std::filesystem::path&) {}
// Works on the text of the path alone: "/a/b.txt" gives "/a", and a bare "b.txt" gives an empty
// path. The disk is not asked.
std::filesystem::path MediumRootOf(const std::filesystem::path& f) { return f.parent_path(); }
void SetMountPrefixes(std::vector<std::filesystem::path>) {}
std::vector<std::filesystem::path> MountPrefixes() { return {}; }
void ResetDrives() {}

bool HasDrivePrefix(std::string_view) { return false; }
char DriveLetterOf(std::string_view) { return 0; }
bool IsAbsoluteWindowsPath(std::string_view) { return false; }
// The text is copied unchanged, so "a/b" stays "a/b".
std::string ToBackslashes(std::string_view p) { return std::string(p); }
std::string ToWindowsPath(const std::filesystem::path&) { return {}; }
std::filesystem::path ToNativePath(std::string_view) { return {}; }
std::string CurrentFolder() { return {}; }
bool SetCurrentFolder(std::string_view) { return false; }
std::string NativeNameTo1252(const std::string& n) { return n; }
std::string NameFrom1252(std::string_view n) { return std::string(n); }

// The descriptor held so far is closed first, or it would leak. The source is set to -1 so that
// one handle owns the number and it is not closed twice. Without the self check, Close would set
// fd_ to -1 and the handle would lose its own file.
FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    if (this != &o) { Close(); fd_ = o.fd_; o.fd_ = -1; }
    return *this;
}
// Closing an empty handle succeeds, so a second Close does no harm. fd_ is cleared even when close
// fails: Linux has released the number by then, and a retry could hit a file opened since under
// the same number. The false result passes on a write error that shows up at closing.
bool FileHandle::Close() {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
}
// -1 stands for an error; 0 would tell a reading loop that the file ended normally.
int64_t FileHandle::Read(void*, size_t) { return -1; }
bool FileHandle::Write(const void*, size_t) { return false; }
int64_t FileHandle::Seek(int64_t, int) { return -1; }
int64_t FileHandle::Tell() { return -1; }
int64_t FileHandle::Size() { return -1; }
bool FileHandle::Truncate(int64_t) { return false; }
bool FileHandle::Sync() { return false; }
FileHandle OpenFile(std::string_view, OpenMode) { return {}; }
bool PathExists(std::string_view) { return false; }
bool IsFile(std::string_view) { return false; }
bool IsFolder(std::string_view) { return false; }
// -1 keeps "no size" apart from an empty file, whose size is 0.
int64_t FileSize(std::string_view) { return -1; }
bool IsReadOnly(std::string_view) { return false; }
bool RemoveFile(std::string_view) { return false; }
bool RemoveFolder(std::string_view) { return false; }
bool RenamePath(std::string_view, std::string_view, bool) { return false; }
bool CopyFileBytes(std::string_view, std::string_view, bool) { return false; }
bool MakeFolder(std::string_view) { return false; }
bool MakeFolderPath(std::string_view) { return false; }
// nullopt rather than an empty string, which would be the contents of an empty file.
std::optional<std::string> ReadWholeFile(std::string_view) { return std::nullopt; }
bool WriteFileAtomic(std::string_view, std::string_view) { return false; }
std::vector<DirEntry> ListFolder(std::string_view) { return {}; }
bool MatchWildcard(std::string_view, std::string_view) { return false; }
std::vector<DirEntry> FindEntries(std::string_view, std::string_view) { return {}; }
std::optional<FileTimes> GetFileTimes(std::string_view) { return std::nullopt; }
bool SetFileModified(std::string_view, int64_t) { return false; }
std::optional<FileId> GetFileId(std::string_view) { return std::nullopt; }
// False even when both paths are equal, since no file is looked up.
bool SameFile(std::string_view, std::string_view) { return false; }

std::filesystem::path ProgramFolderNative() { return {}; }
std::string ProgramFolder() { return {}; }
void SetProgramFolder(const std::filesystem::path&) {}
void SetProgramName(std::string_view) {}
std::string ProgramName() { return {}; }
std::filesystem::path UserDataFolderNative() { return {}; }
std::string UserDataFolder() { return {}; }
std::string ProgramFileForRead(std::string_view) { return {}; }
std::string ProgramFileForWrite(std::string_view) { return {}; }
std::filesystem::path WindowsFolderNative() { return {}; }
std::string WindowsFolder() { return {}; }
std::filesystem::path SystemFolderNative() { return {}; }
std::string SystemFolder() { return {}; }
std::filesystem::path ConfigHome() { return {}; }
std::filesystem::path DataHome() { return {}; }

std::string TempFolder() { return {}; }
// The handle is invalid and the name behind the last pointer is left as the caller set it.
FileHandle CreateTempFileIn(std::string_view, std::string_view, std::string_view, std::string*) { return {}; }
std::string MakeTempFile(std::string_view, std::string_view) { return {}; }

}  // namespace plat
