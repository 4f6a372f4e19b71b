#pragma once
// Every file-system call of the system: Windows-form paths (1252) in, mapped
// through ToNativePath. Failures return false / -1 / nothing and leave errno set.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// errno of a refusal of a device, FIFO or socket where a regular file is
// wanted; no system call gives it (they end at 4095). ErrorText: "not a regular file".
inline constexpr int kNotRegularFile = 4096;

// The programs' files are regular files: once called (PrepareProgramStart does,
// the tools do not), a FIFO where a whole file is read is refused as a device
// or socket is, and a StagedFile writes no special target in place. The tools
// read pipes and write streams on purpose. Every other open here takes regular
// files only, in any process, and never waits on a FIFO's other end.
void UseRegularFilesOnly();
bool RegularFilesOnly();

enum class OpenMode {
    Read,           // existing file, read only
    ReadWrite,      // existing file, read and write
    CreateTruncate, // create or empty, write only
    CreateReadWrite,// create or keep, read and write
    CreateNew,      // create, fail when it exists, write only
    Append,         // create or keep, writes go to the end
};

// An open file; owns its descriptor. fd() is a plain POSIX descriptor.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    bool IsOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return IsOpen(); }
    int fd() const { return fd_; }
    // Gives up ownership; the caller closes the descriptor.
    int Release() { int f = fd_; fd_ = -1; return f; }
    bool Close();

    // Reads up to n bytes (retrying short reads); bytes read or -1.
    int64_t Read(void* buf, size_t n);
    // Reads up to n bytes at an offset without moving the position; bytes read or -1.
    int64_t ReadAt(int64_t offset, void* buf, size_t n);
    // Writes all n bytes; false on failure.
    bool Write(const void* buf, size_t n);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Seek (whence as lseek); new position or -1.
    int64_t Seek(int64_t offset, int whence);
    int64_t Tell();
    int64_t Size();
    bool Truncate(int64_t size);
    bool Sync();
    // Permission bits of the open file (0755 and the like).
    bool SetPermissions(unsigned perm);
    // Modification time in seconds since 1970 (UTC); the access time stays.
    bool SetModified(int64_t seconds);

private:
    int fd_ = -1;
};

// A regular file (links followed); a folder is refused (EISDIR), a device, FIFO
// or socket too (kNotRegularFile), without ever blocking in open().
FileHandle OpenFile(std::string_view winPath, OpenMode mode);

// Access of OpenNativeFile: read and/or write, with creation flags and the
// permission bits of a created file. Folders are refused; so are devices,
// FIFOs and sockets unless anyKind, as by OpenFile.
struct NativeAccess {
    bool read = true;
    bool write = false;
    bool create = false;
    bool truncate = false;
    bool exclusive = false;
    bool noFollow = false;  // a link at the path itself is refused (ELOOP), never followed or replaced
    bool anyKind = false;   // a device, FIFO or socket is opened too (a FIFO waits for its other end)
    unsigned perm = 0644;
};
FileHandle OpenNativeFile(const std::filesystem::path& native, const NativeAccess& access);
// Creates or empties a file for writing; a link in its place is refused.
FileHandle CreateFileNoFollow(const std::filesystem::path& native, unsigned perm = 0644);
// A stdio stream on a native regular file (mode as fopen, "rb", "wb+"), for
// readers and writers of streams; nullptr with errno set.
std::FILE* OpenStreamNative(const std::filesystem::path& native, const char* mode);
// Modification time of an open stream's file (seconds since 1970, UTC), or -1.
int64_t StreamModified(std::FILE* stream);

// The system's text for an errno value ("No such file or directory").
std::string ErrorText(int code);
// A file name as a one-line message shows it: as it stands when every byte
// is printable UTF-8, else quoted as a shell reads it back, the way coreutils
// quotes such names ('a'$'\n''b', 'x'$'\377').
std::string ShownName(std::string_view name);

// What a path names. With followLinks false a link is reported as Link, not
// as what it leads to. Missing (errno set) when nothing is there.
enum class EntryKind { Missing, File, Folder, Link, Other };
struct EntryInfo {
    EntryKind kind = EntryKind::Missing;
    unsigned perm = 0;   // permission bits
    int64_t size = 0;
};
EntryInfo QueryPathNative(const std::filesystem::path& native, bool followLinks);
EntryInfo QueryPath(std::string_view winPath, bool followLinks);
// Why a file cannot be read whole: "" for a regular file (links followed) that
// opens for reading and is not empty; else the system's text for a missing or
// unreadable file, "is a folder", "not a regular file" or (unless allowed) "empty file".
std::string ReadableFileFault(const std::filesystem::path& native, bool allowEmpty = false);
// The path with every link and "."/".." resolved; with mayBeMissing the
// components that do not exist yet are kept as given. Empty on failure.
std::filesystem::path ResolvedPathNative(const std::filesystem::path& native, bool mayBeMissing = false);
// A relative path made absolute against the current folder.
std::filesystem::path AbsolutePathNative(const std::filesystem::path& native);
// A regular file (links followed) that this process may run.
bool IsExecutableFileNative(const std::filesystem::path& native);
// Regular files of a folder (links followed), in no particular order; nothing when it cannot be read.
std::vector<std::filesystem::path> FilesInFolderNative(const std::filesystem::path& folder);

// Existence of a file or folder.
bool PathExists(std::string_view winPath);
bool IsFile(std::string_view winPath);
bool IsFolder(std::string_view winPath);
// Size in bytes, or -1.
int64_t FileSize(std::string_view winPath);
bool IsReadOnly(std::string_view winPath);

bool RemoveFile(std::string_view winPath);
bool RemoveFileNative(const std::filesystem::path& native);
bool SetPermissionsNative(const std::filesystem::path& native, unsigned perm);
bool SetFileModifiedNative(const std::filesystem::path& native, int64_t seconds);
// Writes out everything still cached for the file systems that hold the given
// paths (one syncfs per file system); false with the cause when one fails.
bool SyncFileSystems(const std::vector<std::filesystem::path>& natives, std::string* cause = nullptr);
// Removes an empty folder.
bool RemoveFolder(std::string_view winPath);
// Renames within a file system; replaceExisting false fails when the target exists.
bool RenamePath(std::string_view from, std::string_view to, bool replaceExisting = true);
// Copies a file's bytes (through a temporary file, then rename); a same-file
// copy is refused. overwrite false fails when the target exists.
bool CopyFileBytes(std::string_view from, std::string_view to, bool overwrite = true);
// One folder; true when it exists afterwards.
bool MakeFolder(std::string_view winPath);
// Every missing folder of the path.
bool MakeFolderPath(std::string_view winPath);
// The same on a native path; on failure the cause (ErrorText) in *cause.
bool MakeFolderPathNative(const std::filesystem::path& native, std::string* cause = nullptr);

// Whole-file helpers.
std::optional<std::string> ReadWholeFile(std::string_view winPath);
// Temporary file in the same folder, then rename: readers see old or new, never half.
bool WriteFileAtomic(std::string_view winPath, std::string_view bytes);
// The same on native paths; on failure the cause (ErrorText) in *cause. A
// device or socket is refused unopened ("not a regular file"); a FIFO (a
// pipe, /dev/stdin) is read up to kMaxPipeRead bytes, or refused as they are
// under UseRegularFilesOnly.
constexpr size_t kMaxPipeRead = size_t(256) << 20;
std::optional<std::string> ReadWholeFileNative(const std::filesystem::path& native, std::string* cause = nullptr);
// The same for a file that a tool reads whole: a regular file of more than
// kMaxPipeRead bytes too is refused, before it is read.
std::optional<std::string> ReadBoundedFileNative(const std::filesystem::path& native, std::string* cause = nullptr);
// Through a StagedFile (StagedFile.h): a link is followed, a special target refused.
bool WriteFileAtomicNative(const std::filesystem::path& native, std::string_view bytes);

struct DirEntry {
    std::string name;    // 1252 bytes
    bool isFolder = false;
    bool readOnly = false;
    bool hidden = false; // name starts with '.'
    int64_t size = 0;    // 0 for folders
    int64_t modified = 0;// seconds since 1970 (UTC)
};
// Entries of a folder (no "." or ".."), in no particular order; nothing when it cannot be read.
std::vector<DirEntry> ListFolder(std::string_view winFolder);
// Windows wildcard match ('*', '?', case-insensitive; "*.*" matches every name,
// "x.*" also matches "x").
bool MatchWildcard(std::string_view pattern, std::string_view name);
// Entries of a folder whose names match a pattern, sorted by name bytes; with
// includeDots, "." and ".." too when the pattern matches them.
std::vector<DirEntry> FindEntries(std::string_view winFolder, std::string_view pattern,
                                  bool includeDots = false);

struct FileTimes {
    int64_t modified = 0;  // seconds since 1970 (UTC)
    int64_t accessed = 0;
    int32_t modifiedNs = 0;
    int32_t accessedNs = 0;
};
std::optional<FileTimes> GetFileTimes(std::string_view winPath);
bool SetFileModified(std::string_view winPath, int64_t seconds);
// A packed DOS date and time (date high 16 bits, time low; local time) as
// seconds since 1970 UTC, or -1 for an impossible date.
int64_t DosDateTimeToUnix(uint32_t dosDateTime);
// Sets the modification time of an existing file from a packed DOS date and
// time; a link at the path is not followed.
bool SetFileModifiedFromDos(std::string_view winPath, uint32_t dosDateTime);

// Identity of a file for "same file" tests.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
std::optional<FileId> GetFileId(std::string_view winPath);
// True when both names reach one existing file.
bool SameFile(std::string_view a, std::string_view b);

// Identity, size and modification time of a file as one text, "-" when it is
// missing: two equal stamps mean the file was not changed in between.
std::string FileStampNative(const std::filesystem::path& native);

// An exclusive lock (flock) between processes, held until it is destroyed.
class PathLock {
public:
    // On a folder, or on a file that is created (0600) when missing. Not held
    // (Held() false) when the path cannot be opened.
    PathLock(const std::filesystem::path& native, bool isFolder);
    bool Held() const { return held_; }

private:
    FileHandle handle_;
    bool held_ = false;
};

}  // namespace plat
