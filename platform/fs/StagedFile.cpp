#include "fs/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/FileOps.h"

namespace plat {
namespace fsys = std::filesystem;

int CreateTempBeside(const fsys::path& target, std::string& tmpName) {
    fsys::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    tmpName = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    return ::mkostemp(tmpName.data(), O_CLOEXEC);
}

bool StagedFile::Open(const fsys::path& target, std::string* cause) {
    Discard();
    target_ = target;
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const fsys::path resolved = ResolvedPathNative(target, true);
        if (!resolved.empty()) target_ = resolved;
    }
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (cause) *cause = S_ISDIR(st.st_mode) ? ErrorText(EISDIR) : "not a regular file";
        return false;
    }
    fd_ = CreateTempBeside(target_, tmp_);
    if (fd_ < 0) {
        if (cause) *cause = ErrorText(errno);
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string* cause) {
    if (fd_ < 0) {
        if (cause) *cause = ErrorText(EBADF);
        return false;
    }
    struct stat st{};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const bool ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    int e = errno;
    const bool closed = ::close(fd_) == 0;
    if (ok && !closed) e = errno;
    fd_ = -1;
    if (!ok || !closed || ::rename(tmp_.c_str(), target_.c_str()) != 0) {
        if (ok && closed) e = errno;
        ::unlink(tmp_.c_str());
        tmp_.clear();
        if (cause) *cause = ErrorText(e);
        return false;
    }
    tmp_.clear();
    return true;
}

void StagedFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
    tmp_.clear();
}

StagedFile* StagedFiles::Add(const fsys::path& target, std::string& error) {
    auto file = std::make_unique<StagedFile>();
    std::string cause;
    if (!file->Open(target, &cause)) {
        error = target.string() + ": " + cause;
        return nullptr;
    }
    files_.push_back(std::move(file));
    return files_.back().get();
}

bool StagedFiles::CommitAll(std::string& error) {
    for (auto& f : files_) {
        std::string cause;
        if (!f->Commit(&cause)) {
            error = f->Target().string() + ": " + cause;
            files_.clear();
            return false;
        }
    }
    files_.clear();
    return true;
}

}  // namespace plat
