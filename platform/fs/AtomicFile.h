#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside
// the target, renamed over it only by Commit. An existing target that is not a
// regular file or folder (a device, a FIFO), and any existing target below
// /dev or /proc or linked there (/dev/stdout), is written in place instead,
// never replaced.
#include <filesystem>
#include <string>

#include "fs/FileOps.h"

namespace plat {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Discard(); }

    // Starts the file; false with errno set (a folder as target gives EISDIR).
    bool Open(const std::filesystem::path& target);
    FileHandle& File() { return file_; }
    const std::filesystem::path& Target() const { return target_; }
    bool InPlace() const { return inPlace_; }
    // Permission bits the file gets when finished (instead of the old file's).
    void SetPermissions(unsigned perm) { perm_ = perm; }
    // Syncs, sets the permissions (the old file's, else the umask's) and closes;
    // the temporary file stays until Commit or Discard. false with errno set.
    bool Finish();
    // Finishes when needed and renames the file over the target; false with errno
    // set, and then the temporary file is gone and the target untouched.
    bool Commit();
    // Drops the temporary file (nothing happens to an in-place target).
    void Discard();

private:
    FileHandle file_;
    std::filesystem::path target_;
    std::string temp_;
    unsigned perm_ = 0644;
    bool inPlace_ = false;
    bool finished_ = false;
};

// The folders made for a new output, taken away again (when empty) unless
// kept, so that a failed run leaves nothing new behind.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();
    // Makes every missing folder of path; false with the cause.
    bool Make(const std::filesystem::path& path, std::string* cause);
    void Keep() { outermost_.clear(); }

private:
    std::filesystem::path path_, outermost_;
};

}  // namespace plat
