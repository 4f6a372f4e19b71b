#include "fs/StagedFile.h"

#include "fs/Path.h"
#include "fs/SignalCleanup.h"
#include "fs/TempFile.h"
#include "text/CaseMap.h"

#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace plat {
namespace fsys = std::filesystem;
namespace {

// An unnamed scratch file in the temporary folder: nothing of it stays when
// the process ends, however it ends.
int CreateUnnamedScratch() {
    const std::string folder = TempFolderNative().string();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = folder + "/qmv-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// Temporary names: ".NAME.~qmv-RUN-PID-XXXXXX", NAME cut (at a character)
// so that the whole fits the folder's longest name. RUN folds the boot and the
// pid namespace together, so that PID tells whether the maker still runs.
constexpr std::string_view kTempMark = ".~qmv-";
constexpr size_t kRunTokenLength = 12;
constexpr size_t kRandomLength = 6;

uint64_t Fnv1a(std::string_view s, uint64_t h = 1469598103934665603ULL) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h;
}

std::string SmallFileText(const char* path) {
    std::string text;
    if (std::FILE* f = std::fopen(path, "re")) {
        char buf[256];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        text.assign(buf, n);
        std::fclose(f);
    }
    return text;
}

const std::string& RunToken() {
    static const std::string token = [] {
        char ns[64] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
        const uint64_t h = Fnv1a(std::string_view(ns, n > 0 ? size_t(n) : 0),
                                 Fnv1a(SmallFileText("/proc/sys/kernel/random/boot_id")));
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        return std::string(hex, kRunTokenLength);
    }();
    return token;
}

// When this system started, in nanoseconds since the epoch (0 when unknown).
long long BootTimeNs() {
    static const long long boot = [] {
        std::FILE* f = std::fopen("/proc/stat", "re");
        if (!f) return 0LL;
        char line[256];
        long long seconds = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "btime %lld", &seconds) == 1) break;
        std::fclose(f);
        return seconds * 1000000000LL;
    }();
    return boot;
}

size_t NameMax(const fsys::path& folder) {
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 && n < 4096 ? size_t(n) : 255;
}

// The first bytes of a name, at most n, not cutting a UTF-8 character.
std::string CutName(const std::string& name, size_t n) {
    if (name.size() <= n) return name;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

// A temporary name split into the cut name and the maker.
struct TempParts {
    std::string name;  // NAME, possibly cut
    std::string run;
    long pid = 0;
};
bool ParseTempName(const std::string& file, TempParts& parts) {
    const size_t mark = file.rfind(kTempMark);
    if (file.empty() || file[0] != '.' || mark == std::string::npos || mark < 1) return false;
    const std::string_view rest = std::string_view(file).substr(mark + kTempMark.size());
    // RUN-PID-XXXXXX
    if (rest.size() < kRunTokenLength + 3 + kRandomLength || rest[kRunTokenLength] != '-') return false;
    for (char c : rest.substr(0, kRunTokenLength))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    const std::string_view pid = rest.substr(kRunTokenLength + 1, rest.size() - kRunTokenLength - 2 - kRandomLength);
    if (pid.empty() || pid.size() > 10 || rest[rest.size() - kRandomLength - 1] != '-') return false;
    long value = 0;
    for (char c : pid) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    for (char c : rest.substr(rest.size() - kRandomLength))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    parts.name = file.substr(1, mark - 1);
    parts.run = std::string(rest.substr(0, kRunTokenLength));
    parts.pid = value;
    return value > 0;
}

// Whether the run that made a temporary file has certainly ended: a process of
// this boot and pid namespace that no longer exists, or (another boot's, or
// another namespace's) a file not changed since this system started.
bool MakerGone(const TempParts& parts, const struct stat& st) {
    if (parts.run == RunToken()) {
        if (parts.pid == long(::getpid())) return false;
        return ::kill(pid_t(parts.pid), 0) != 0 && errno == ESRCH;
    }
    const long long changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    const long long boot = BootTimeNs();
    return boot > 0 && changed < boot;
}

bool Failed(int e, std::string* cause) {
    if (cause) *cause = ErrorText(e);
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

bool ReachedThroughDescriptor(const fsys::path& target) {
    fsys::path p = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st{};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        const int fd = ::open(p.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        struct statfs fs{};
        const bool proc = ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
        ::close(fd);
        if (proc) return true;
        std::error_code ec;
        const fsys::path next = fsys::read_symlink(p, ec);
        if (ec) return false;
        p = (next.is_absolute() ? next : p.parent_path() / next).lexically_normal();
    }
    return false;
}

namespace {
// Fills the trailing X of name with letters and digits.
void FillRandom(std::string& name) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        static uint64_t counter = 0;
        const uint64_t h = Fnv1a(std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(h >> (8 * i));
    }
    for (size_t i = 0; i < kRandomLength; ++i) name[name.size() - kRandomLength + i] = kChars[bytes[i] % 62];
}

// An exclusive new file of the name pattern (ending in kRandomLength X) made
// with mode.
int CreateExclusive(std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        FillRandom(name);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Extended attributes never carried over to new bytes: a folder's default
// ACL, and those that vouch for the old bytes (capabilities, integrity).
bool CarriedOver(const std::string& name) {
    return name != "system.posix_acl_default" && name != "security.capability" && name != "security.ima" &&
           name != "security.evm";
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// Copies the extended attributes of old (links followed) to fd; without an
// ACL on old, fd keeps none. False (errno set) when the ACL cannot be kept.
bool CopyAttributes(int fd, const fsys::path& old) {
    std::vector<char> names;
    for (;;) {
        const ssize_t n = ::listxattr(old.c_str(), nullptr, 0);
        if (n <= 0) break;
        names.resize(size_t(n));
        const ssize_t got = ::listxattr(old.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE) {
            names.clear();
            break;
        }
    }
    bool hasAcl = false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.empty() || !CarriedOver(name)) continue;
        const bool acl = name == kAccessAcl;
        ssize_t n = -1;
        for (int attempt = 0; attempt < 8; ++attempt) {
            n = ::getxattr(old.c_str(), name.c_str(), nullptr, 0);
            if (n < 0) break;
            value.resize(size_t(n));
            n = ::getxattr(old.c_str(), name.c_str(), value.data(), value.size());
            if (n >= 0 || errno != ERANGE) break;
        }
        if (n < 0) {
            if (acl) return false;
            continue;
        }
        if (::fsetxattr(fd, name.c_str(), value.data(), size_t(n), 0) != 0) {
            if (acl) return false;
            continue;
        }
        hasAcl = hasAcl || acl;
    }
    // A folder's default ACL gave the new file one that the old file had not.
    if (!hasAcl && ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP &&
        errno != EOPNOTSUPP)
        return false;
    return true;
}
}  // namespace

bool TakeOverMetadata(int fd, const fsys::path& old, unsigned perm, std::string* cause) {
    struct stat st{};
    if (::stat(old.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        struct stat mine{};
        if (::fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
            ::fchown(fd, st.st_uid, st.st_gid) != 0)
            // Only root gives a file away; a user may give it a group of theirs.
            (void)::fchown(fd, uid_t(-1), st.st_gid);
        if (!CopyAttributes(fd, old)) return Failed(errno, cause);
    }
    if (::fchmod(fd, mode_t(perm & 07777)) != 0) return Failed(errno, cause);
    return true;
}

int CreateTempBeside(const fsys::path& target, std::string& tmpName, unsigned mode) {
    fsys::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string name = target.filename().string();
    const std::string tail = std::string(kTempMark) + RunToken() + "-" + std::to_string(::getpid()) + "-" +
                             std::string(kRandomLength, 'X');
    const size_t max = NameMax(folder);
    size_t room = max > tail.size() + 1 ? max - tail.size() - 1 : 0;
    for (;;) {
        tmpName = (folder / ("." + CutName(name, room) + tail)).string();
        const int fd = CreateExclusive(tmpName, mode_t(mode));
        // A file system whose names are shorter than it says.
        if (fd >= 0 || errno != ENAMETOOLONG || room == 0) return fd;
        room = std::min(room, name.size()) / 2;
    }
}

bool ReserveTempBeside(const fsys::path& target, std::string& tmpName) {
    // A replacement carries what the old file carries; a new file is made as
    // any new file (the umask or the folder's default ACL).
    struct stat st{};
    const bool replacing = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int fd = CreateTempBeside(target, tmpName, replacing ? 0600 : 0666);
    if (fd < 0) return false;
    bool ok = !replacing || TakeOverMetadata(fd, target, st.st_mode & 0777);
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
    const size_t max = NameMax(folder);
    std::error_code ec;
    for (fsys::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        TempParts parts;
        if (!ParseTempName(file, parts)) continue;
        bool ours = names.count(parts.name) != 0;
        // A name cut to fit: the temporary name fills the folder's longest.
        if (!ours && file.size() + 4 >= max)
            for (const std::string& n : names)
                if (n.size() > parts.name.size() && n.compare(0, parts.name.size(), parts.name) == 0) {
                    ours = true;
                    break;
                }
        if (!ours) continue;
        struct stat st{};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (MakerGone(parts, st)) ::unlink(it->path().c_str());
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
    // The probe ".X.~qmv-..." looked up under Y's form of the same name.
    const std::string probe = fsys::path(temp).filename().string();
    const size_t mark = probe.rfind(kTempMark);
    const size_t cut = mark - 1;
    const std::string ny2 = cut == nx.size() ? ny : ny.substr(0, std::min(cut, ny.size()));
    const fsys::path twin = y.parent_path() / ("." + ny2 + probe.substr(mark));
    struct stat st{}, tw{};
    const bool one = ::lstat(temp.c_str(), &st) == 0 && ::lstat(twin.c_str(), &tw) == 0 && SameId(st, tw);
    ::unlink(temp.c_str());
    DropTempFile(temp);
    return one;
}

bool HasHardLinks(const fsys::path& file) {
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 && st.st_nlink > 1;
}

bool StagedFile::Open(const fsys::path& target, std::string* cause, SpecialTarget special) {
    Discard();
    KeepNew();
    target_ = target;
    replacing_ = false;
    if (target.empty()) return Failed(ENOENT, cause);
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Failed(EISDIR, cause);
        NativeAccess access;
        access.read = false;
        access.write = true;
        if (!S_ISREG(st.st_mode)) {
            if (special != SpecialTarget::WriteInPlace || RegularFilesOnly()) return Failed(kNotRegularFile, cause);
            access.anyKind = true;
            file_ = OpenNativeFile(target, access);
            if (!file_.IsOpen()) return Failed(errno, cause);
            inPlace_ = true;
            return true;
        }
        if (ReachedThroughDescriptor(target)) {
            // No name to rename over: the bytes are gathered in a scratch
            // file and copied into the file on Commit.
            reached_ = OpenNativeFile(target, access);
            if (!reached_.IsOpen()) return Failed(errno, cause);
            const int fd = CreateUnnamedScratch();
            const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
            if (copy < 0) {
                const int e = errno;
                if (fd >= 0) ::close(fd);
                reached_.Close();
                return Failed(e, cause);
            }
            file_ = FileHandle(fd);
            scratch_ = FileHandle(copy);
            return true;
        }
        struct stat lst{};
        if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            const fsys::path resolved = ResolvedPathNative(target, true);
            if (!resolved.empty()) target_ = resolved;
        }
        if (!permSet_) perm_ = st.st_mode & 0777;
        replacing_ = true;
    } else {
        // A loop of links, a file in place of a folder: refused as the system
        // says. A link to a name that does not exist yet makes that name.
        if (errno != ENOENT) return Failed(errno, cause);
        const fsys::path named = LinkedName(target);
        if (named.empty()) return Failed(ELOOP, cause);
        target_ = named;
        replacing_ = false;
    }
    int fd = -1;
    {
        // Noted for removal on a signal as soon as it exists. A new file is
        // made with the mode it keeps, so that the umask or the folder's
        // default ACL applies as to any new file.
        SignalsHeld held;
        fd = CreateTempBeside(target_, temp_, replacing_ ? 0600 : 0666);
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
    bool ok = true;
    int e = 0;
    if (!inPlace_ && !scratch_.IsOpen()) {
        if (replacing_) ok = TakeOverMetadata(file_.fd(), target_, perm_);
        else if (permSet_) ok = file_.SetPermissions(perm_);
        ok = ok && (!sync_ || file_.Sync());
    }
    e = ok ? 0 : errno;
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
    if (scratch_.IsOpen()) return CopyIntoReached(cause);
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

bool StagedFile::CommitUndoably(std::string* cause) {
    if (!Finish(cause)) return false;
    if (!Undoable()) return Commit(cause);
    struct stat mine{};
    if (::stat(temp_.c_str(), &mine) != 0) {
        const int e = errno;
        Discard();
        return Failed(e, cause);
    }
    // The old file is kept under a temporary name of its own: a second link,
    // so that its name never goes missing, else (a file system without hard
    // links, a file this user may not link) moved aside.
    std::string old;
    bool moved = false;
    struct stat was{};
    if (::lstat(target_.c_str(), &was) == 0) {
        // A folder that came in the file's place is never moved.
        if (S_ISDIR(was.st_mode)) {
            Discard();
            return Failed(EISDIR, cause);
        }
        const int fd = CreateTempBeside(target_, old);
        if (fd < 0 || ::close(fd) != 0 || ::unlink(old.c_str()) != 0) {
            const int e = errno;
            if (fd >= 0) ::unlink(old.c_str());
            Discard();
            return Failed(e, cause);
        }
        // In a sticky folder another user's file, once linked, could not be
        // unlinked again by this user: there it is only moved aside (which
        // the system refuses just as it would refuse the rename over it).
        struct stat folder{};
        const fsys::path parent = target_.parent_path().empty() ? fsys::path(".") : target_.parent_path();
        const bool foreignInSticky = ::stat(parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
                                     was.st_uid != ::geteuid() && folder.st_uid != ::geteuid();
        if (foreignInSticky || ::link(target_.c_str(), old.c_str()) != 0) {
            if (::rename(target_.c_str(), old.c_str()) != 0) {
                const int e = errno;
                Discard();
                return Failed(e, cause);
            }
            moved = true;
        }
    } else if (errno != ENOENT) {
        const int e = errno;
        Discard();
        return Failed(e, cause);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        if (!old.empty()) {
            if (moved) ::rename(old.c_str(), target_.c_str());
            else ::unlink(old.c_str());
        }
        Discard();
        return Failed(e, cause);
    }
    DropTempFile(temp_);
    temp_.clear();
    old_ = old;
    committed_ = true;
    newDev_ = mine.st_dev;
    newIno_ = mine.st_ino;
    return true;
}

void StagedFile::PutBackOld() {
    if (!committed_) return;
    const int e = errno;
    if (!old_.empty()) {
        ::rename(old_.c_str(), target_.c_str());
    } else {
        // Only the file this run put there.
        struct stat st{};
        if (::lstat(target_.c_str(), &st) == 0 && st.st_dev == newDev_ && st.st_ino == newIno_)
            ::unlink(target_.c_str());
    }
    old_.clear();
    committed_ = false;
    errno = e;
}

void StagedFile::KeepNew() {
    const int e = errno;
    if (!old_.empty()) ::unlink(old_.c_str());
    old_.clear();
    if (committed_ && removeStale_) RemoveStaleTempsBeside(target_);
    committed_ = false;
    errno = e;
}

bool CommitTogether(const std::vector<StagedFile*>& files, size_t& failed, std::string* cause) {
    // Renames first, every one undoable; then the copies into targets reached
    // through a descriptor, which cannot be undone.
    std::vector<size_t> order;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i]->Undoable()) order.push_back(i);
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i]->Undoable()) order.push_back(i);
    for (size_t k = 0; k < order.size(); ++k) {
        if (files[order[k]]->CommitUndoably(cause)) continue;
        const int e = errno;
        failed = order[k];
        for (size_t j = k; j-- > 0;) files[order[j]]->PutBackOld();
        for (StagedFile* f : files) f->Discard();
        errno = e;
        return false;
    }
    for (StagedFile* f : files) f->KeepNew();
    return true;
}

bool StagedFile::CopyIntoReached(std::string* cause) {
    const int64_t size = scratch_.Size();
    bool ok = size >= 0;
    char buffer[65536];
    for (int64_t at = 0; ok && at < size;) {
        const int64_t n = scratch_.ReadAt(at, buffer, size_t(std::min<int64_t>(size - at, sizeof buffer)));
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
        } else {
            ok = reached_.Write(buffer, size_t(n));
            at += n;
        }
    }
    // Cut to the new length: nothing of a longer old file stays.
    ok = ok && reached_.Truncate(size);
    struct stat st{};
    if (ok && ::fstat(scratch_.fd(), &st) == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ::futimens(reached_.fd(), times);
    }
    ok = ok && (!sync_ || reached_.Sync());
    int e = ok ? 0 : errno;
    if (!reached_.Close() && ok) {
        ok = false;
        e = errno;
    }
    scratch_.Close();
    if (!ok) {
        Discard();
        return Failed(e, cause);
    }
    return true;
}

StagedFile::~StagedFile() {
    Discard();
    KeepNew();
}

void StagedFile::Discard() {
    const int e = errno;
    file_.Close();
    scratch_.Close();
    reached_.Close();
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
        error = ShownName(target.string()) + ": " + cause;
        return nullptr;
    }
    files_.push_back(std::move(file));
    return files_.back().get();
}

namespace {
// The files (or links) to remove for target, added to out: target itself
// and, with anyCase, every file of its folder whose name equals target's
// ignoring case. A folder at target is refused with "TARGET: cause".
bool GatherRemovals(const fsys::path& target, bool anyCase, std::vector<fsys::path>& out, std::string& error) {
    auto add = [&](const fsys::path& p) {
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = ShownName(target.string()) + ": " + ErrorText(errno);
            return false;
        }
    } else if (S_ISDIR(st.st_mode)) {
        error = ShownName(target.string()) + ": " + ErrorText(EISDIR);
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
}  // namespace

bool StagedFiles::AddRemoval(const fsys::path& target, std::string& error, bool anyCase) {
    if (!GatherRemovals(target, anyCase, removals_, error)) return false;
    // Looked up again when the set is committed: a file another run made
    // since then goes as well.
    asked_.emplace_back(target, anyCase);
    return true;
}

void GroupLock::Take(const std::vector<fsys::path>& files) {
    struct Folder {
        fsys::path path;
        dev_t dev;
        ino_t ino;
    };
    std::vector<Folder> folders;
    for (const fsys::path& file : files) {
        const fsys::path parent = file.parent_path().empty() ? fsys::path(".") : file.parent_path();
        struct stat st{};
        if (::stat(parent.c_str(), &st) != 0 || std::any_of(folders.begin(), folders.end(), [&](const Folder& f) {
                return f.dev == st.st_dev && f.ino == st.st_ino;
            }))
            continue;
        folders.push_back({parent, st.st_dev, st.st_ino});
    }
    std::sort(folders.begin(), folders.end(),
              [](const Folder& a, const Folder& b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; });
    for (const Folder& f : folders) locks_.push_back(std::make_unique<PathLock>(f.path, true));
}

bool StagedFiles::CommitAll(std::string& error) {
    auto fail = [&](const fsys::path& target, const std::string& cause) {
        error = ShownName(target.string()) + ": " + cause;
        files_.clear();
        removals_.clear();
        asked_.clear();
        return false;
    };
    // Every file written and synced before anything is renamed.
    for (auto& f : files_) {
        std::string cause;
        if (!f->Finish(&cause)) return fail(f->Target(), cause);
    }
    // The locks are taken before the signals are held: a run that waits for
    // them still ends by a signal.
    GroupLock lock;
    std::vector<fsys::path> members;
    for (const auto& entry : asked_) members.push_back(entry.first);
    for (const auto& f : files_) members.push_back(f->Target());
    lock.Take(members);
    SignalsHeld held;
    // What is to be removed as the folders are now, locked.
    removals_.clear();
    for (const auto& [target, anyCase] : asked_) {
        std::string cause;
        if (!GatherRemovals(target, anyCase, removals_, cause)) {
            error = cause;
            files_.clear();
            removals_.clear();
            asked_.clear();
            return false;
        }
    }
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
    std::vector<StagedFile*> group;
    for (auto& f : files_) group.push_back(f.get());
    size_t failed = 0;
    std::string cause;
    if (!CommitTogether(group, failed, &cause)) {
        restore();
        return fail(group[failed]->Target(), cause);
    }
    for (const auto& entry : aside) ::unlink(entry.second.c_str());
    files_.clear();
    removals_.clear();
    asked_.clear();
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
