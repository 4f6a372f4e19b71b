#pragma once
// A new file that appears under its name only when written whole: it is made
// without a name in the target's folder (O_TMPFILE) and linked to the name at
// the end, never over an existing entry. Uncommitted, it leaves nothing behind
// (not even after a signal), and it costs one folder change instead of a
// temporary name and a rename.
#include <filesystem>

#include "fs/FileOps.h"

namespace plat {

class UnnamedNewFile {
public:
    // The file for target, permission bits perm less the umask; false with
    // errno set (EOPNOTSUPP, EISDIR or EINVAL where the file system cannot
    // make unnamed files: use a StagedFile there).
    bool Open(const std::filesystem::path& target, unsigned perm = 0666);
    FileHandle& File() { return file_; }
    // Links the file to its name and closes it; false with errno set (EEXIST
    // when the name was taken meanwhile), and then nothing is left.
    bool Commit();

private:
    FileHandle file_;
    std::filesystem::path target_;
};

}  // namespace plat
