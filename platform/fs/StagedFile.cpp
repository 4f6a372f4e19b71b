#include "fs/StagedFile.h"

#include "fs/Path.h"
#include "fs/SignalCleanup.h"
#include "text/CaseMap.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace plat {
namespace fsys = std::filesystem;
namespace {

// /dev/stdout, /dev/fd/N, /proc/self/fd/N and links to them lead to an open
// stream, a file of its own even where they resolve to a regular file.
bool IsStreamPath(const fsys::path& target) {
    fsys::path p = AbsolutePathNative(target).lexically_normal();
    for (int hop = 0; hop < 40; ++hop) {
        const std::string s = p.string();
        if (s.rfind("/dev/", 0) == 0 || s.rfind("/proc/", 0) == 0) return true;
        std::error_code ec;
        if (!fsys::is_symlink(p, ec)) return false;
        const fsys::path next = fsys::read_symlink(p, ec);
        if (ec) return false;
        p = (next.is_absolute() ? next : p.parent_path() / next).lexically_normal();
    }
    return false;
}

// Taken when the program starts; a temporary file changed before it belongs
// to an earlier run.
const std::chrono::system_clock::time_point kProgramStart = std::chrono::system_clock::now();

bool IsTempSuffix(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool Failed(int e, std::string* cause, const char* text = nullptr) {
    if (cause) *cause = text ? std::string(text) : ErrorText(e);
    errno = e;
    return false;
}

// The name target's chain of links ends at (target itself when no link).
fsys::path LinkedName(const fsys::path& target) {
    fsys::path p = target;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fsys::is_symlink(p, ec)) return p;
        const fsys::path next = fsys::read_symlink(p, ec);
        if (ec) return p;
        p = (next.is_absolute() ? next : p.parent_path() / next).lexically_normal();
    }
    return {};
}

}  // namespace

int CreateTempBeside(const fsys::path& target, std::string& tmpName) {
    fsys::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    tmpName = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    return ::mkostemp(tmpName.data(), O_CLOEXEC);
}

bool ReserveTempBeside(const fsys::path& target, std::string& tmpName) {
    const int fd = CreateTempBeside(target, tmpName);
    if (fd < 0) return false;
    // The permissions the file gets when renamed over its target: the old file's
    // or the umask's.
    struct stat st{};
    mode_t perm = 0;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        perm = st.st_mode & 0777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        perm = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, perm) == 0;
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tmpName.c_str());
        errno = e;
        return false;
    }
    return true;
}

void RemoveStaleTempsIn(const fsys::path& folderGiven, const std::unordered_set<std::string>& names) {
    if (names.empty()) return;
    const fsys::path folder = folderGiven.empty() ? fsys::path(".") : folderGiven;
    const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(kProgramStart.time_since_epoch()).count();
    std::error_code ec;
    for (fsys::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // ".NAME.XXXXXX" with NAME one of names.
        const std::string name = it->path().filename().string();
        if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.' ||
            !IsTempSuffix(std::string_view(name).substr(name.size() - 6)) ||
            !names.count(name.substr(1, name.size() - 8)))
            continue;
        struct stat st{};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const long long changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        if (changed < started) ::unlink(it->path().c_str());
    }
}

void RemoveStaleTempsBeside(const fsys::path& target) {
    RemoveStaleTempsIn(target.parent_path(), {target.filename().string()});
}

namespace {
bool SameId(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Names that some file system could take for one: equal after case folding
// and composition. Only these are probed.
bool MayFoldTogether(const std::string& a, const std::string& b) {
    const auto fold = [](const std::string& s) {
        return QString::fromUtf8(s).toCaseFolded().normalized(QString::NormalizationForm_C);
    };
    return fold(a) == fold(b);
}
}  // namespace

bool NameOneFile(const fsys::path& a, const fsys::path& b) {
    const fsys::path x = AbsolutePathNative(a).lexically_normal(), y = AbsolutePathNative(b).lexically_normal();
    if (x == y) return true;
    struct stat sx{}, sy{};
    const bool hasX = ::stat(x.c_str(), &sx) == 0, hasY = ::stat(y.c_str(), &sy) == 0;
    // An existing file is found under every name that names it.
    if (hasX || hasY) return hasX && hasY && SameId(sx, sy);
    struct stat fx{}, fy{};
    if (::stat(x.parent_path().c_str(), &fx) != 0 || ::stat(y.parent_path().c_str(), &fy) != 0 || !SameId(fx, fy))
        return false;
    const std::string nx = x.filename().string(), ny = y.filename().string();
    if (!MayFoldTogether(nx, ny)) return false;
    std::string temp;
    int fd = -1;
    {
        SignalsHeld held;
        fd = CreateTempBeside(x, temp);
        if (fd >= 0) NoteTempFile(temp);
    }
    if (fd < 0) return false;
    ::close(fd);
    // The probe ".X.abcdef" looked up as ".Y.abcdef".
    const fsys::path twin = y.parent_path() / ("." + ny + "." + temp.substr(temp.size() - 6));
    struct stat st{}, tw{};
    const bool one = ::lstat(temp.c_str(), &st) == 0 && ::lstat(twin.c_str(), &tw) == 0 && SameId(st, tw);
    ::unlink(temp.c_str());
    DropTempFile(temp);
    return one;
}

bool StagedFile::Open(const fsys::path& target, std::string* cause, SpecialTarget special) {
    Discard();
    target_ = target;
    if (target.empty()) return Failed(ENOENT, cause);
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Failed(EISDIR, cause);
        if (special == SpecialTarget::WriteInPlace && (!S_ISREG(st.st_mode) || IsStreamPath(target))) {
            NativeAccess access;
            access.read = false;
            access.write = true;
            file_ = OpenNativeFile(target, access);
            if (!file_.IsOpen()) return Failed(errno, cause);
            inPlace_ = true;
            return true;
        }
        if (!S_ISREG(st.st_mode)) return Failed(EINVAL, cause, "not a regular file");
        struct stat lst{};
        if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            const fsys::path resolved = ResolvedPathNative(target, true);
            if (!resolved.empty()) target_ = resolved;
        }
        perm_ = st.st_mode & 0777;
    } else {
        // A loop of links, a file in place of a folder: refused as the system
        // says. A link to a name that does not exist yet makes that name.
        if (errno != ENOENT) return Failed(errno, cause);
        const fsys::path named = LinkedName(target);
        if (named.empty()) return Failed(ELOOP, cause);
        target_ = named;
        const mode_t mask = ::umask(0);
        ::umask(mask);
        perm_ = 0666 & ~mask;
    }
    int fd = -1;
    {
        // Noted for removal on a signal as soon as it exists.
        SignalsHeld held;
        fd = CreateTempBeside(target_, temp_);
        if (fd >= 0) NoteTempFile(temp_);
    }
    if (fd < 0) {
        const int e = errno;
        temp_.clear();
        return Failed(e, cause);
    }
    file_ = FileHandle(fd);
    return true;
}

bool StagedFile::Finish(std::string* cause) {
    if (finished_) return true;
    if (!file_.IsOpen()) return Failed(EBADF, cause);
    bool ok = inPlace_ || (file_.SetPermissions(perm_) && (!sync_ || file_.Sync()));
    int e = ok ? 0 : errno;
    if (!file_.Close() && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        Discard();
        return Failed(e, cause);
    }
    finished_ = true;
    return true;
}

bool StagedFile::Commit(std::string* cause) {
    if (!Finish(cause)) return false;
    if (inPlace_) return true;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        Discard();
        return Failed(e, cause);
    }
    DropTempFile(temp_);
    temp_.clear();
    if (removeStale_) {
        const int e = errno;
        RemoveStaleTempsBeside(target_);
        errno = e;
    }
    return true;
}

void StagedFile::Discard() {
    const int e = errno;
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        DropTempFile(temp_);
    }
    temp_.clear();
    inPlace_ = finished_ = false;
    errno = e;
}

bool WriteFileAtomicNative(const fsys::path& native, std::string_view bytes) {
    StagedFile f;
    return f.Open(native) && f.File().Write(bytes) && f.Commit();
}

StagedFile* StagedFiles::Add(const fsys::path& target, std::string& error, SpecialTarget special) {
    auto file = std::make_unique<StagedFile>();
    std::string cause;
    if (!file->Open(target, &cause, special)) {
        error = target.string() + ": " + cause;
        return nullptr;
    }
    files_.push_back(std::move(file));
    return files_.back().get();
}

bool StagedFiles::AddRemoval(const fsys::path& target, std::string& error, bool anyCase) {
    auto add = [&](const fsys::path& p) {
        if (std::find(removals_.begin(), removals_.end(), p) == removals_.end()) removals_.push_back(p);
    };
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = target.string() + ": " + ErrorText(errno);
            return false;
        }
    } else if (S_ISDIR(st.st_mode)) {
        error = target.string() + ": " + ErrorText(EISDIR);
        return false;
    } else {
        add(target);
    }
    if (!anyCase) return true;
    const fsys::path folder = target.parent_path().empty() ? fsys::path(".") : target.parent_path();
    const std::string name = NativeNameTo1252(target.filename().string());
    std::error_code ec;
    for (fsys::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        if (other == target.filename().string() || !EqualsNoCase1252(NativeNameTo1252(other), name)) continue;
        const fsys::path p = target.parent_path() / other;
        // A folder of that name is no file a reader would open.
        if (::lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) add(p);
    }
    return true;
}

bool StagedFiles::CommitAll(std::string& error) {
    auto fail = [&](const fsys::path& target, const std::string& cause) {
        error = target.string() + ": " + cause;
        files_.clear();
        removals_.clear();
        return false;
    };
    // Every file written and synced before anything is renamed.
    for (auto& f : files_) {
        std::string cause;
        if (!f->Finish(&cause)) return fail(f->Target(), cause);
    }
    SignalsHeld held;
    // Files to remove are first moved aside, so that a failed rename puts them back.
    std::vector<std::pair<fsys::path, std::string>> aside;
    auto restore = [&] {
        for (const auto& [target, temp] : aside) ::rename(temp.c_str(), target.c_str());
    };
    for (const fsys::path& target : removals_) {
        const bool replaced = std::any_of(files_.begin(), files_.end(),
                                          [&](const auto& f) { return NameOneFile(target, f->Target()); });
        if (replaced) continue;
        std::string temp;
        const int fd = CreateTempBeside(target, temp);
        if (fd < 0 || ::close(fd) != 0 || ::rename(target.c_str(), temp.c_str()) != 0) {
            const int e = errno;
            if (!temp.empty() && fd >= 0) ::unlink(temp.c_str());
            restore();
            return fail(target, ErrorText(e));
        }
        aside.emplace_back(target, temp);
    }
    for (auto& f : files_) {
        std::string cause;
        if (!f->Commit(&cause)) {
            restore();
            return fail(f->Target(), cause);
        }
    }
    for (const auto& entry : aside) ::unlink(entry.second.c_str());
    files_.clear();
    removals_.clear();
    return true;
}

bool MadeFolders::Make(const fsys::path& path, std::string* cause) {
    path_ = path;
    fsys::path top;
    for (fsys::path p = path; !p.empty() && QueryPathNative(p, false).kind == EntryKind::Missing; p = p.parent_path()) {
        top = p;
        if (p == p.parent_path()) break;
    }
    if (!MakeFolderPathNative(path, cause)) return false;
    outermost_ = top;
    Note(true);
    return true;
}

void MadeFolders::Note(bool add) {
    if (outermost_.empty()) return;
    for (fsys::path p = path_;; p = p.parent_path()) {
        if (add) NoteMadeFolder(p.string());
        else DropMadeFolder(p.string());
        if (p == outermost_ || p == p.parent_path() || p.empty()) break;
    }
}

void MadeFolders::Keep() {
    Note(false);
    outermost_.clear();
}

MadeFolders::~MadeFolders() {
    if (outermost_.empty()) return;
    std::error_code ec;
    for (fsys::path p = path_; fsys::remove(p, ec) && p != outermost_; p = p.parent_path()) {}
    Note(false);
}

}  // namespace plat
