/*
 * Copies one file or a folder's contents, naming paths in Windows form to the caller and working
 * on their native forms. A folder copy first lists the whole source, checks each path length and
 * sums the sizes; only then does it create folders and hand the files one by one to a single
 * Copier. That object carries the running byte count and the "yes to all" answer from file to
 * file. Each file is staged and committed on its own, so a cancel or failure midway leaves the
 * files already placed where they are.
 */
#include "fs/CopyEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "fs/FileOps.h"
#include "fs/Path.h"
#include "fs/StagedFile.h"

namespace plat {
namespace fsys = std::filesystem;
namespace {

// Most bytes moved between two progress calls, and so the longest a cancel waits. A file of 150000
// bytes read in full blocks goes as 65536, 65536 and 18928.
constexpr size_t kBlock = 64 * 1024;

// One entry found by Walk, named relative to the root so that the same name can be joined to both
// the source and the target.
struct Item {
    std::string rel;  // 1252, backslashes
    fsys::path relNative;
    bool folder = false;
    int64_t size = 0;
};

// Trailing separators are dropped first, so the result has exactly one at the joint: "C:\" and
// "A.TXT" give "C:\A.TXT", not a doubled backslash that would also count towards the length limit.
std::string JoinWin(std::string_view folder, std::string_view rel) {
    std::string s(folder);
    while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    s += '\\';
    s += rel;
    return s;
}

// Compares resolved paths name by name, so links and ".." do not hide a match and /data/ab is not
// taken to lie in /data/a. A folder counts as inside itself. When either path cannot be resolved
// the answer is false.
bool IsInside(const fsys::path& inner, const fsys::path& outer) {
    std::error_code ec;
    const fsys::path a = fsys::weakly_canonical(inner, ec);
    if (ec) return false;
    const fsys::path b = fsys::weakly_canonical(outer, ec);
    if (ec) return false;
    auto ia = a.begin();
    for (auto ib = b.begin(); ib != b.end(); ++ib, ++ia) {
        if (ib->empty()) continue;
        if (ia == a.end() || *ia != *ib) return false;
    }
    return true;
}

// Files and folders below root; links and special files are left out.
// Each folder's entries in name order.
void Walk(const fsys::path& root, const fsys::path& rel, bool recursive, std::vector<Item>& out) {
    std::error_code ec;
    std::vector<fsys::directory_entry> entries;
    for (fsys::directory_iterator it(root / rel, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fsys::directory_entry& a, const fsys::directory_entry& b) { return a.path() < b.path(); });
    for (const fsys::directory_entry& entry : entries) {
        const fsys::directory_entry* it = &entry;
        const fsys::file_status st = it->symlink_status(ec);
        if (ec) break;
        const fsys::path r = rel / it->path().filename();
        std::string rel1252 = NativeNameTo1252(r.string());
        for (char& c : rel1252)
            if (c == '/') c = '\\';
        if (fsys::is_regular_file(st)) {
            // The size feeds the progress figures alone; the copy reads to the end of the file
            // whatever it says. One that cannot be read therefore counts as 0 instead of stopping
            // the walk.
            out.push_back({rel1252, r, false, int64_t(it->file_size(ec))});
            if (ec) out.back().size = 0;
            ec.clear();
        } else if (fsys::is_directory(st) && recursive) {
            // The folder goes into the list before its contents, so that the copy, which works in
            // list order, has made it by the time its files come.
            out.push_back({rel1252, r, true, 0});
            Walk(root, r, recursive, out);
        }
    }
}

// Copies files one after another and keeps what must last across them: bytes done, the overwrite
// answer and the list of files placed. Problem, Error and FailedAtSource describe the latest
// failure and are to be read before the next File call.
class Copier {
public:
    // The callbacks are held by reference and must outlive this object.
    Copier(const CopyCallbacks& cb, int64_t total) : cb_(cb), total_(total) {}

    // One file; the Windows names only for callbacks and results. On failure
    // Problem() and Error() say why and FailedAtSource() where.
    CopyStatus File(const fsys::path& from, const fsys::path& to, const std::string& toWin, int64_t size) {
        atSource_ = true;
        // a FIFO that took the file's place is opened without waiting for a writer
        const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return Fail(errno == ELOOP ? CopyProblem::NotAFile : CopyProblem::System);
        struct stat sst{};
        if (::fstat(in, &sst) != 0 || !S_ISREG(sst.st_mode)) {
            const CopyStatus s = Fail(S_ISREG(sst.st_mode) ? CopyProblem::System : CopyProblem::NotAFile);
            ::close(in);
            return s;
        }
        ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
        struct stat tst{}, lst{};
        const bool exists = ::stat(to.c_str(), &tst) == 0;
        // Device and inode are compared instead of names, which also catches a hard link or a
        // symbolic link at the target that leads back to the source.
        if ((exists && tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) ||
            (::lstat(to.c_str(), &lst) == 0 && lst.st_dev == sst.st_dev && lst.st_ino == sst.st_ino)) {
            ::close(in);
            problem_ = CopyProblem::SameFile;
            return CopyStatus::Refused;
        }
        // The lstat makes a dangling link count as existing, so the overwrite question is asked
        // for it too.
        if (exists || ::lstat(to.c_str(), &lst) == 0) {
            if (!all_ && cb_.overwrite) {
                const OverwriteAnswer a = cb_.overwrite(toWin);
                if (a == OverwriteAnswer::Cancel) {
                    ::close(in);
                    return CopyStatus::Cancelled;
                }
                if (a == OverwriteAnswer::No) {
                    ::close(in);
                    // A skipped file still counts as done, or the progress would never reach the
                    // total.
                    done_ += size;
                    return Progress(toWin) ? CopyStatus::Ok : CopyStatus::Cancelled;
                }
                // The answer lasts as long as this Copier, so the rest of a folder copy asks no
                // more questions.
                if (a == OverwriteAnswer::YesAll) all_ = true;
            }
        }
        // From here a failure belongs to the target, until a failing read turns the blame back to
        // the source.
        atSource_ = false;
        // Written beside the target and renamed over it when whole: a failure
        // (a full disk, the file-size limit) or a cancel leaves what was there.
        // A link at the target is written through; a device or FIFO is refused.
        StagedFile out;
        out.SetSync(exists);
        out.SetRemoveStaleTemps(removeStale_);
        if (!out.Open(to)) {
            const CopyStatus s = Fail(CopyProblem::System);
            ::close(in);
            return s;
        }
        CopyStatus status = CopyStatus::Ok;
        buffer_.resize(kBlock);
        for (;;) {
            const ssize_t n = ::read(in, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                atSource_ = true;
                status = Fail(CopyProblem::System);
                break;
            }
            if (n == 0) break;
            if (!out.File().Write(buffer_.data(), size_t(n))) {
                status = Fail(CopyProblem::System);
                break;
            }
            done_ += n;
            // Asked before the commit, so a cancel on the last block still leaves the old target
            // in place. A file without bytes makes no call here.
            if (!Progress(toWin)) {
                status = CopyStatus::Cancelled;
                break;
            }
        }
        ::close(in);
        if (status != CopyStatus::Ok) {
            out.Discard();
            return status;
        }
        out.SetPermissions(sst.st_mode & 07777);
        // Set after the last write, which would have moved the modification time to now. The
        // result is not looked at, so times that cannot be set do not fail the copy.
        const timespec times[2] = {sst.st_atim, sst.st_mtim};
        ::futimens(out.fd(), times);
        if (!out.Commit()) return Fail(CopyProblem::System);
        placed_.push_back(out.Target());
        return CopyStatus::Ok;
    }

    // Whether each commit removes the leftovers of killed runs beside its
    // target; off for a folder's files, which are cleaned once at the end.
    void SetRemoveStaleTemps(bool on) { removeStale_ = on; }
    const std::vector<fsys::path>& Placed() const { return placed_; }

    bool Progress(const std::string& file) { return !cb_.progress || cb_.progress(done_, total_, file); }
    CopyProblem Problem() const { return problem_; }
    int Error() const { return error_; }
    bool FailedAtSource() const { return atSource_; }

private:
    // Picks up errno for a system problem, so it has to run before a close or any other call that
    // may change errno. For the other kinds the error is 0.
    CopyStatus Fail(CopyProblem problem) {
        problem_ = problem;
        error_ = problem == CopyProblem::System ? errno : 0;
        return CopyStatus::Failed;
    }

    const CopyCallbacks& cb_;
    int64_t total_;
    int64_t done_ = 0;
    bool all_ = false;
    std::vector<char> buffer_;
    std::vector<fsys::path> placed_;
    bool removeStale_ = true;
    CopyProblem problem_ = CopyProblem::None;
    int error_ = 0;
    bool atSource_ = false;
};

// On failure the errno of the creation in *error.
bool MakeFolders(const fsys::path& folder, int* error = nullptr) {
    std::error_code ec;
    fsys::create_directories(folder, ec);
    struct stat st{};
    // Success is judged by what stands at the path, not by the creation's result, so a folder that
    // was already there counts. With lstat a link in the last place does not pass, even one that
    // leads to a folder, and gives ENOTDIR.
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (error) *error = ec ? ec.value() : ENOTDIR;
    return false;
}

CopyResult Failed(std::string_view path, CopyProblem problem, int error = 0) {
    return {CopyStatus::Failed, std::string(path), problem, error};
}
CopyResult Refused(std::string_view path, CopyProblem problem) {
    return {CopyStatus::Refused, std::string(path), problem, 0};
}

}  // namespace

CopyResult CopyOneFile(std::string_view source, std::string_view targetFile, const CopyCallbacks& cb) {
    if (source.empty() || targetFile.empty() || source.size() > kMaxCopyPath || targetFile.size() > kMaxCopyPath)
        return Refused(source.size() > kMaxCopyPath ? source : targetFile,
                       source.empty() || targetFile.empty() ? CopyProblem::NoDrive : CopyProblem::TooLong);
    const fsys::path from = ToNativePath(source);
    const fsys::path to = ToNativePath(targetFile);
    if (from.empty()) return Failed(source, CopyProblem::NoDrive);
    if (to.empty()) return Failed(targetFile, CopyProblem::NoDrive);
    struct stat st{};
    if (::lstat(from.c_str(), &st) != 0) return Failed(source, CopyProblem::System, errno);
    if (!S_ISREG(st.st_mode)) return Failed(source, CopyProblem::NotAFile);
    int error = 0;
    if (!MakeFolders(to.parent_path(), &error)) return Failed(targetFile, CopyProblem::System, error);
    Copier c(cb, st.st_size);
    const CopyStatus s = c.File(from, to, std::string(targetFile), st.st_size);
    if (s == CopyStatus::Ok || s == CopyStatus::Cancelled) return {s, s == CopyStatus::Ok ? "" : std::string(source)};
    // A refusal by File means that source and target are one file; it is reported under the
    // source's name.
    const bool atSource = s == CopyStatus::Refused || c.FailedAtSource();
    return {s, std::string(atSource ? source : targetFile), c.Problem(), c.Error()};
}

CopyResult CopyFolderContents(std::string_view sourceFolder, std::string_view targetFolder, bool subfolders,
                              const CopyCallbacks& cb) {
    const std::string src(sourceFolder), dst(targetFolder);
    if (src.empty() || dst.empty()) return Refused(src.empty() ? src : dst, CopyProblem::NoDrive);
    // The length is tested with a search pattern added: a folder of 255 characters without a
    // trailing separator gives 255 + 1 + 3 = 259 and passes, one of 256 is refused.
    if (JoinWin(src, "*.*").size() > kMaxCopyPath) return Refused(src, CopyProblem::TooLong);
    if (dst.size() > kMaxCopyPath) return Refused(dst, CopyProblem::TooLong);
    const fsys::path from = ToNativePath(src);
    const fsys::path to = ToNativePath(dst);
    std::error_code ec;
    if (from.empty()) return Failed(src, CopyProblem::NoDrive);
    if (!fsys::is_directory(from, ec)) {
        const EntryInfo info = QueryPathNative(from, true);
        return info.kind == EntryKind::Missing ? Failed(src, CopyProblem::System, ENOENT)
                                               : Failed(src, CopyProblem::NotAFolder);
    }
    if (to.empty()) return Failed(dst, CopyProblem::NoDrive);
    // Without subfolders a target below the source is allowed, since its files are not part of the
    // copy; only the very same folder is refused then. With subfolders any target inside the
    // source would be copied into itself.
    if (IsInside(to, from) && (subfolders || fsys::weakly_canonical(to, ec) == fsys::weakly_canonical(from, ec)))
        return Refused(dst, CopyProblem::IntoItself);

    std::vector<Item> items;
    Walk(from, {}, subfolders, items);
    int64_t total = 0;
    for (const Item& i : items) {
        // All names are checked before the first folder is made, so a path that is too long
        // refuses the copy with nothing written.
        if (JoinWin(src, i.rel).size() > kMaxCopyPath) return Refused(JoinWin(src, i.rel), CopyProblem::TooLong);
        if (JoinWin(dst, i.rel).size() > kMaxCopyPath) return Refused(JoinWin(dst, i.rel), CopyProblem::TooLong);
        total += i.size;
    }
    int error = 0;
    if (!MakeFolders(to, &error)) return Failed(dst, CopyProblem::System, error);
    Copier c(cb, total);
    c.SetRemoveStaleTemps(false);
    // What killed runs left beside the files placed: one listing per folder.
    struct CleanUp {
        const Copier& copier;
        // Runs on each way out of the function, cancel and failure included. cleanUp is declared
        // after c and so is destroyed before it, while the list of placed files still exists.
        ~CleanUp() {
            std::map<fsys::path, std::unordered_set<std::string>> names;
            for (const fsys::path& p : copier.Placed()) names[p.parent_path()].insert(p.filename().string());
            for (const auto& [folder, files] : names) RemoveStaleTempsIn(folder, files);
        }
    } cleanUp{c};
    for (const Item& i : items) {
        const std::string target = JoinWin(dst, i.rel);
        if (i.folder) {
            if (!MakeFolders(to / i.relNative, &error)) return Failed(target, CopyProblem::System, error);
            continue;
        }
        const CopyStatus s = c.File(from / i.relNative, to / i.relNative, target, i.size);
        if (s == CopyStatus::Cancelled) return {s, target};
        if (s != CopyStatus::Ok) {
            const bool atSource = s == CopyStatus::Refused || c.FailedAtSource();
            return {s, atSource ? JoinWin(src, i.rel) : target, c.Problem(), c.Error()};
        }
    }
    return {};
}

bool MakeWritable(std::string_view winPath) {
    const fsys::path p = ToNativePath(winPath);
    struct stat st{};
    // A link is turned down because chmod would follow it and change the file it leads to.
    if (p.empty() || ::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    // Only the owner's write bit is added: 0444 becomes 0644, and the other bits stay as they
    // were.
    return ::chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace plat
