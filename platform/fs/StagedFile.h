#pragma once
// Files written whole or not at all: each is written under a temporary name
// beside its target and renamed over it only when all of it is written, so a
// failed write (full disk, file-size limit) leaves the previous file intact and
// nothing new behind.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fs/FileOps.h"

namespace plat {

// A new file beside target, created exclusively: ".NAME.~qmv-RUN-PID-XXXXXX",
// a name no user picks, with this process's id (PID) and a token of the boot
// and pid namespace (RUN, 12 hex digits); NAME is cut (at a character) so that
// the whole fits the folder's longest name. Made with mode (as open(2) takes
// it: the umask or the folder's default ACL apply). Its native name in
// tmpName. A descriptor, or -1 with errno set.
int CreateTempBeside(const std::filesystem::path& target, std::string& tmpName, unsigned mode = 0600);
// The same, closed again, carrying what the target carries (as a StagedFile
// does) or, for a new target, made as a new file is made: a name of its own
// for a writer that opens files by name. False with errno set (and no file
// left).
bool ReserveTempBeside(const std::filesystem::path& target, std::string& tmpName);

// Gives the file fd, which is to replace old, what old carries beside its
// bytes: its owner (where this user may give a file away: root), its group
// (where this user may), its extended attributes with its ACL (or no ACL when
// old has none), then the permission bits perm. An ACL that cannot be kept
// fails, with the cause; other attributes this user may not set are left out.
bool TakeOverMetadata(int fd, const std::filesystem::path& old, unsigned perm, std::string* cause = nullptr);

// Removes what ended runs left of target's temporary files (killed between
// creating one and renaming it): regular files of the current user beside
// target, named as CreateTempBeside names them, whose maker has certainly
// ended (of this boot and namespace: no process of that id; else: not
// changed since the system started). A live run's file and every other name
// stay. Commit calls it after each successful rename unless turned off
// (SetRemoveStaleTemps).
void RemoveStaleTempsBeside(const std::filesystem::path& target);
// The same for many targets of one folder, read once: the leftovers of the
// files named in names (native file names) inside folder.
void RemoveStaleTempsIn(const std::filesystem::path& folder, const std::unordered_set<std::string>& names);

// Whether two native paths name one file as the file system sees it: the
// same path, one existing file (links followed, hard links alike), or two new
// names in one folder that its file system does not tell apart (a folder
// that ignores case: a temporary file made under the first name's form is
// looked up under the second's).
bool NameOneFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether the path's chain of links ends in a link of the proc file system
// (/dev/stdin, /dev/fd/N, /proc/self/fd/N): such a link leads to an open file
// of this process that its text need not name, so the file is reached through
// it alone and is in no folder the name tells.
bool ReachedThroughDescriptor(const std::filesystem::path& target);

// Whether the file (links followed) has further names: hard links.
bool HasHardLinks(const std::filesystem::path& file);

// What Open does with an existing target that is no regular file or folder.
// Whether a target is a stream is told by what it is, never by its name: a
// regular file is always staged (also below /dev/shm or /proc/self/cwd);
// one reached only through a descriptor (/dev/stdout, /dev/fd/N) is staged in
// an unnamed scratch file whose bytes Commit copies into it, cutting it to
// their length.
enum class SpecialTarget {
    Refuse,        // "not a regular file"
    WriteInPlace,  // a character or block device, FIFO or socket is written
                   // directly, never replaced (refused as by Refuse under
                   // UseRegularFilesOnly)
};

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // An uncommitted file is removed.
    ~StagedFile();

    // Creates the temporary file for target. A link at target is followed (the
    // file it names is replaced, or made when it does not exist; the link
    // stays); a folder is refused (EISDIR), a loop of links (ELOOP) and other
    // special targets as special says. False with errno set and the cause in
    // the system's words.
    bool Open(const std::filesystem::path& target, std::string* cause = nullptr,
              SpecialTarget special = SpecialTarget::Refuse);
    FileHandle& File() { return file_; }
    int fd() const { return file_.fd(); }
    const std::filesystem::path& Target() const { return target_; }
    // The temporary file's native path, for a writer that opens it by name.
    const std::string& TempName() const { return temp_; }
    bool InPlace() const { return inPlace_; }
    // Permission bits the file gets when finished (instead of the old file's,
    // or those a new file gets from the umask or the folder's default ACL).
    void SetPermissions(unsigned perm) {
        perm_ = perm;
        permSet_ = true;
    }
    // Whether Finish syncs the file (on unless turned off): off where no older
    // file can be lost, or where the caller syncs many at once (SyncFileSystems).
    void SetSync(bool on) { sync_ = on; }
    // Whether Commit removes the leftovers of ended runs beside the target
    // (on unless turned off): off where many files of one folder are committed
    // in a run, which would read the folder once per file.
    void SetRemoveStaleTemps(bool on) { removeStale_ = on; }
    // Gives a replacement the old file's owner, group, extended attributes,
    // ACL and permissions (TakeOverMetadata), syncs and closes; the temporary
    // file stays until Commit or Discard. A new file keeps what it was made
    // with (mode 0666 less the umask, or the folder's default ACL, as any new
    // file). False with errno set and the cause; then it is gone.
    bool Finish(std::string* cause = nullptr);
    // Finishes when needed and renames the file over its target (copies its
    // bytes into a target reached through a descriptor). False with errno set
    // and the cause; then the temporary file is gone and a renamed target
    // untouched.
    bool Commit(std::string* cause = nullptr);
    // Drops the temporary file (nothing happens to an in-place target).
    void Discard();

private:
    friend bool CommitTogether(const std::vector<StagedFile*>&, size_t&, std::string*);
    // Commit that keeps the old file under a temporary name (a second link,
    // else moved aside) until KeepNew or PutBackOld; a target reached through
    // a descriptor or written in place is committed as by Commit.
    bool CommitUndoably(std::string* cause);
    // Puts the old file back over the new one, or removes the new one where
    // there was none.
    void PutBackOld();
    // Drops the kept old file.
    void KeepNew();
    bool Undoable() const { return !inPlace_ && !scratch_.IsOpen(); }
    bool CopyIntoReached(std::string* cause);
    FileHandle file_;
    FileHandle scratch_;  // the scratch file again, for a target reached through a descriptor
    FileHandle reached_;  // that target
    std::filesystem::path target_;
    std::string temp_;
    unsigned perm_ = 0644;
    bool permSet_ = false;
    bool replacing_ = false;  // the target existed when opened
    std::string old_;         // the old file kept by CommitUndoably
    bool committed_ = false;  // CommitUndoably renamed
    dev_t newDev_ = 0;
    ino_t newIno_ = 0;
    bool inPlace_ = false;
    bool finished_ = false;
    bool sync_ = true;
    bool removeStale_ = true;
};

// Locks (PathLock) on the folders of a set of files, taken in one order
// (device, inode), so that two holders never wait on each other; released
// when destroyed, and by the system when the process ends however it ends.
// A folder whose file system has no locks is passed over.
class GroupLock {
public:
    // Locks the folders that hold the files (waiting for other holders).
    void Take(const std::vector<std::filesystem::path>& files);

private:
    std::vector<std::unique_ptr<PathLock>> locks_;
};

// Renames finished staged files over their targets as one step: when one
// fails, those renamed before are put back (each old file over its new one,
// or the new one removed where there was none), so the targets are as they
// were. Targets that cannot be renamed (written in place, reached through a
// descriptor) come after all renames. The caller holds the signals back and
// the folders locked. On failure the index of the file that failed and its
// cause; every temporary file is gone.
bool CommitTogether(const std::vector<StagedFile*>& files, size_t& failed, std::string* cause);

// Several staged files renamed one after another once all are written and
// synced; files the new set no longer has are removed in the same step.
class StagedFiles {
public:
    // A new staged file, or nullptr with "TARGET: cause" in error.
    StagedFile* Add(const std::filesystem::path& target, std::string& error,
                    SpecialTarget special = SpecialTarget::Refuse);
    // A file (or link) that CommitAll removes when it exists; a folder there
    // is refused with "TARGET: cause". With anyCase also every file of the
    // folder whose name equals target's ignoring case (in Windows-1252, as
    // the path module finds Windows-form names). A file to remove that one of
    // the new files replaces is left to that file. CommitAll looks them up
    // again once the folders are locked (a file made since goes too).
    bool AddRemoval(const std::filesystem::path& target, std::string& error, bool anyCase = false);
    // Finishes (syncs) every file, then renames each in the order added and
    // removes the files to remove, with SIGINT, SIGTERM and SIGHUP held back
    // and the folders of the set locked (GroupLock): a set another run
    // commits at once into one folder is renamed before or after this one,
    // never amid it.
    // On failure "TARGET: cause": the renamed files are put back
    // (CommitTogether), nothing new stays and the files to remove stay.
    bool CommitAll(std::string& error);
    void DiscardAll() {
        files_.clear();
        removals_.clear();
        asked_.clear();
    }
    // The targets staged so far.
    std::vector<std::filesystem::path> Targets() const {
        std::vector<std::filesystem::path> out;
        for (const auto& f : files_) out.push_back(f->Target());
        return out;
    }
    // The files to remove noted so far.
    const std::vector<std::filesystem::path>& Removals() const { return removals_; }

private:
    std::vector<std::unique_ptr<StagedFile>> files_;
    std::vector<std::filesystem::path> removals_;
    std::vector<std::pair<std::filesystem::path, bool>> asked_;  // target, anyCase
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
    void Keep();

private:
    // Notes (or drops) the folders made for removal on a signal.
    void Note(bool add);
    std::filesystem::path path_, outermost_;
};

}  // namespace plat
