#pragma once
// Files written whole or not at all: each is written under a temporary name
// beside its target and renamed over it only when all of it is written, so a
// failed write (full disk, file-size limit) leaves the previous file intact and
// nothing new behind.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// A new file beside target (".NAME.XXXXXX"), created exclusively; its native
// name in tmpName. A descriptor, or -1 with errno set.
int CreateTempBeside(const std::filesystem::path& target, std::string& tmpName);

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // An uncommitted file is removed.
    ~StagedFile() { Discard(); }

    // Creates the temporary file for target. A link at target is followed (the
    // file it names is replaced); a target that exists and is no regular file
    // is refused. False with the cause in the system's words.
    bool Open(const std::filesystem::path& target, std::string* cause);
    int fd() const { return fd_; }
    const std::filesystem::path& Target() const { return target_; }
    // Flushes, closes and renames the file over its target (which keeps its
    // permission bits; a new one gets 0644). False with the cause; the
    // temporary file is removed either way.
    bool Commit(std::string* cause);
    void Discard();

private:
    int fd_ = -1;
    std::string tmp_;
    std::filesystem::path target_;
};

// Several staged files renamed one after another once all are written.
class StagedFiles {
public:
    // A new staged file, or nullptr with "TARGET: cause" in error.
    StagedFile* Add(const std::filesystem::path& target, std::string& error);
    // Commits every file in the order added; on failure "TARGET: cause" and the
    // rest are dropped.
    bool CommitAll(std::string& error);
    void DiscardAll() { files_.clear(); }

private:
    std::vector<std::unique_ptr<StagedFile>> files_;
};

}  // namespace plat
