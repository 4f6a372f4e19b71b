#pragma once
// The system copy: one file, or the contents of a folder (with or without its
// subfolders), with progress, overwrite questions and cancel. Windows-form
// paths in; links in the source are not followed, targets are written without
// following links.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

enum class OverwriteAnswer { Yes, YesAll, No, Cancel };

struct CopyCallbacks {
    // Bytes copied so far of total, and the file being copied (Windows form).
    // false cancels.
    std::function<bool(int64_t done, int64_t total, std::string_view file)> progress;
    // The target file exists; no callback: overwrite.
    std::function<OverwriteAnswer(std::string_view target)> overwrite;
};

enum class CopyStatus {
    Ok,
    Cancelled,  // by the progress callback or an overwrite answer
    Refused,    // a path over 259 characters, a copy onto itself or into its own subfolder
    Failed,     // a source that cannot be read, a target that cannot be written
};

// Why a copy was refused or failed.
enum class CopyProblem {
    None,
    TooLong,     // a path over kMaxCopyPath characters
    SameFile,    // source and target are one file
    IntoItself,  // the target lies in the source folder
    NotAFile,    // the source is no regular file
    NotAFolder,  // the source folder is none
    NoDrive,     // a path on no drive
    System,      // a system call failed: error holds its errno
};

struct CopyResult {
    CopyStatus status = CopyStatus::Ok;
    std::string path;  // the file or folder the copy stopped at (Windows form)
    CopyProblem problem = CopyProblem::None;
    int error = 0;
    bool ok() const { return status == CopyStatus::Ok; }
};

// Longest path the copy accepts.
inline constexpr size_t kMaxCopyPath = 259;

// Copies source to the file targetFile.
CopyResult CopyOneFile(std::string_view source, std::string_view targetFile, const CopyCallbacks& cb = {});
// Copies the files of sourceFolder into targetFolder (created as needed);
// with subfolders, their trees too.
CopyResult CopyFolderContents(std::string_view sourceFolder, std::string_view targetFolder, bool subfolders,
                              const CopyCallbacks& cb = {});
// Gives the owner write permission (clears "read-only"); false when the file is missing.
bool MakeWritable(std::string_view winPath);

}  // namespace plat
