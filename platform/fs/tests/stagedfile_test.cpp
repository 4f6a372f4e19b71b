// Files written whole or not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "fs/FileOps.h"
#include "fs/StagedFile.h"

namespace {

namespace fsys = std::filesystem;

// The pipes that keep the "live" children of TempOfChild waiting.
std::vector<int> liveHolds;

std::string Read(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fsys::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fsys::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

bool WriteAll(plat::StagedFile& f, const std::string& bytes) {
    return ::write(f.fd(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// Nothing reaches a target before all files are committed; a dropped set
// leaves the previous files and no temporary one.
TEST(StagedFiles, CommitAllOrNothing) {
    const fsys::path dir = testenv::MakeDir("staged");
    std::ofstream(dir / "a.zqv") << "old a";
    ::chmod((dir / "a.zqv").c_str(), 0600);
    // Stages both files with their new bytes.
    auto stage = [&](plat::StagedFiles& files) {
        std::string error;
        plat::StagedFile* a = files.Add(dir / "a.zqv", error);
        plat::StagedFile* b = files.Add(dir / "b.dbd", error);
        return a && b && WriteAll(*a, "new a") && WriteAll(*b, "new b");
    };
    {
        plat::StagedFiles files;
        ASSERT_TRUE(stage(files));
        EXPECT_EQ(Read(dir / "a.zqv"), "old a");
        EXPECT_EQ(Names(dir).size(), 3u);  // the old file and two temporary ones
    }
    EXPECT_EQ(Names(dir), (std::set<std::string>{"a.zqv"}));
    EXPECT_EQ(Read(dir / "a.zqv"), "old a");

    plat::StagedFiles files;
    std::string error;
    ASSERT_TRUE(stage(files));
    ASSERT_TRUE(files.CommitAll(error)) << error;
    EXPECT_EQ(Names(dir), (std::set<std::string>{"a.zqv", "b.dbd"}));
    EXPECT_EQ(Read(dir / "a.zqv"), "new a");
    EXPECT_EQ(Read(dir / "b.dbd"), "new b");
    struct stat st{};
    ASSERT_EQ(::stat((dir / "a.zqv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the target keeps its permission bits";
}

// A rename that fails amid the set (a folder came in the last member's place)
// puts back what the set replaced and removes what it added: the old files
// with their bytes, hard links and inodes, nothing else.
TEST(StagedFiles, AFailedRenamePutsBackTheSet) {
    const fsys::path dir = testenv::MakeDir("putback");
    std::ofstream(dir / "a.zqv") << "old a";
    std::ofstream(dir / "c.dbx") << "old c";
    ASSERT_EQ(::link((dir / "a.zqv").c_str(), (dir / "a-link").c_str()), 0);
    struct stat before{};
    ASSERT_EQ(::stat((dir / "a.zqv").c_str(), &before), 0);
    plat::StagedFiles files;
    std::string error;
    for (const char* name : {"a.zqv", "b.fdt", "c.dbx", "d.dbi"}) {
        plat::StagedFile* f = files.Add(dir / name, error);
        ASSERT_TRUE(f && WriteAll(*f, std::string("new ") + name)) << error;
    }
    fsys::create_directory(dir / "d.dbi");
    std::ofstream(dir / "d.dbi" / "x") << "x";
    EXPECT_FALSE(files.CommitAll(error));
    EXPECT_NE(error.find("d.dbi: "), std::string::npos) << error;
    EXPECT_EQ(Names(dir), (std::set<std::string>{"a.zqv", "a-link", "c.dbx", "d.dbi"}));
    EXPECT_EQ(Read(dir / "a.zqv"), "old a");
    EXPECT_EQ(Read(dir / "c.dbx"), "old c");
    struct stat after{};
    ASSERT_EQ(::stat((dir / "a.zqv").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
}

// A link is followed (the file it names is replaced, the link stays); a
// folder, a device or a missing folder is refused with the system's cause.
TEST(StagedFiles, Targets) {
    const fsys::path dir = testenv::MakeDir("targets");
    std::ofstream(dir / "echt.zqv") << "old";
    fsys::create_symlink(dir / "echt.zqv", dir / "link.zqv");
    plat::StagedFile f;
    std::string cause;
    ASSERT_TRUE(f.Open(dir / "link.zqv", &cause)) << cause;
    EXPECT_TRUE(WriteAll(f, "new"));
    ASSERT_TRUE(f.Commit(&cause)) << cause;
    EXPECT_TRUE(fsys::is_symlink(dir / "link.zqv"));
    EXPECT_EQ(Read(dir / "echt.zqv"), "new");

    struct Case {
        fsys::path target;
        const char* cause;
    } cases[] = {
        {dir, "Is a directory"},
        {"/dev/null", "not a regular file"},
        {dir / "fehlt" / "a.zqv", "No such file or directory"},
    };
    for (const Case& c : cases) {
        plat::StagedFile g;
        EXPECT_FALSE(g.Open(c.target, &cause)) << c.target;
        EXPECT_EQ(cause, c.cause) << c.target;
    }
    EXPECT_EQ(Names(dir), (std::set<std::string>{"echt.zqv", "link.zqv"}));
}

// Old bytes stay until the commit; a dropped file leaves nothing; a FIFO is
// written in place when asked, refused otherwise, never replaced.
TEST(StagedFile, CommitsWholeOrNothing) {
    const fsys::path dir = testenv::MakeDir("whole");
    const fsys::path target = dir / "out.bin";
    testenv::WriteFile("whole/out.bin", "old");
    ::chmod(target.c_str(), 0640);
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fsys::directory_iterator(dir)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    const auto before = names();
    {
        plat::StagedFile f;
        ASSERT_TRUE(f.Open(target, nullptr, plat::SpecialTarget::WriteInPlace));
        ASSERT_TRUE(f.File().Write("new, unfinished"));
        EXPECT_EQ(plat::ReadWholeFileNative(target), "old");
    }
    EXPECT_EQ(names(), before);
    EXPECT_EQ(plat::ReadWholeFileNative(target), "old");
    plat::StagedFile f;
    ASSERT_TRUE(f.Open(target, nullptr, plat::SpecialTarget::WriteInPlace));
    ASSERT_TRUE(f.File().Write("new"));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(plat::ReadWholeFileNative(target), "new");
    EXPECT_EQ(plat::QueryPathNative(target, false).perm & 0777, 0640u);
    EXPECT_EQ(names(), before);

    errno = 0;
    EXPECT_FALSE(plat::StagedFile().Open(dir, nullptr, plat::SpecialTarget::WriteInPlace));
    EXPECT_EQ(errno, EISDIR);

    const fsys::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string cause;
    EXPECT_FALSE(plat::StagedFile().Open(fifo, &cause));
    EXPECT_EQ(cause, "not a regular file");
    plat::StagedFile p;
    ASSERT_TRUE(p.Open(fifo, nullptr, plat::SpecialTarget::WriteInPlace));
    EXPECT_TRUE(p.InPlace());
    ASSERT_TRUE(p.File().Write("abc"));
    ASSERT_TRUE(p.Commit());
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    ::close(reader);
    EXPECT_EQ(plat::QueryPathNative(fifo, false).kind, plat::EntryKind::Other);

    // A link to a device is written through, and stays a link.
    const fsys::path link = dir / "null";
    fsys::create_symlink("/dev/null", link);
    plat::StagedFile n;
    ASSERT_TRUE(n.Open(link, nullptr, plat::SpecialTarget::WriteInPlace));
    EXPECT_TRUE(n.InPlace());
    ASSERT_TRUE(n.File().Write("x"));
    ASSERT_TRUE(n.Commit());
    EXPECT_EQ(plat::QueryPathNative(link, false).kind, plat::EntryKind::Link);
}

// A regular file is staged wherever it lies, however it is named: below a
// tmpfs of /dev, through a link, through /proc/self/root, and through a
// descriptor (/dev/fd/N), where the same file gets the bytes and is cut to
// their length. Either special mode, an old file longer than the new bytes.
TEST(StagedFile, ARegularFileIsWrittenWholeWhereverItLies) {
    const fsys::path dir = testenv::MakeDir("places");
    const fsys::path shm = fsys::exists("/dev/shm") ? fsys::path("/dev/shm") / ("qmv-staged-" + std::to_string(::getpid())) : dir;
    fsys::create_directories(shm);
    fsys::create_symlink(shm / "linked", dir / "link");
    const int fd = ::open((dir / "by-fd").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    struct Case {
        std::string what;
        fsys::path target, file;
        bool sameFile;  // written through the open file, not renamed over it
    } cases[] = {
        {"a tmpfs below /dev", shm / "plain", shm / "plain", false},
        {"a link into it", dir / "link", shm / "linked", false},
        {"through /proc/self/root", fsys::path("/proc/self/root") / fsys::absolute(dir).relative_path() / "root",
         dir / "root", false},
        {"a descriptor", "/dev/fd/" + std::to_string(fd), dir / "by-fd", true},
    };
    for (const auto special : {plat::SpecialTarget::Refuse, plat::SpecialTarget::WriteInPlace}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::ofstream(c.file, std::ios::binary | std::ios::trunc) << std::string(1000, 'x');
            struct stat before{}, after{};
            ASSERT_EQ(::stat(c.file.c_str(), &before), 0);
            plat::StagedFile f;
            ASSERT_TRUE(f.Open(c.target, nullptr, special));
            EXPECT_FALSE(f.InPlace());
            ASSERT_TRUE(f.File().Write("new"));
            // Nothing reaches the file before the commit.
            EXPECT_EQ(plat::ReadWholeFileNative(c.file), std::string(1000, 'x'));
            ASSERT_TRUE(f.Commit());
            EXPECT_EQ(plat::ReadWholeFileNative(c.file), "new");
            ASSERT_EQ(::stat(c.file.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
        }
    }
    ::close(fd);
    EXPECT_TRUE(fsys::is_symlink(dir / "link"));
    if (shm != dir) fsys::remove_all(shm);
}

// The folders of a set stay locked while a group is renamed, and only then.
TEST(StagedFile, GroupLockHoldsTheFolders) {
    const fsys::path a = testenv::MakeDir("lock-a"), b = testenv::MakeDir("lock-b");
    auto free = [](const fsys::path& folder) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool got = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return got;
    };
    {
        plat::GroupLock lock;
        lock.Take({a / "x.zqv", a / "x.fdt", b / "y.dbd"});
        EXPECT_FALSE(free(a));
        EXPECT_FALSE(free(b));
    }
    EXPECT_TRUE(free(a));
    EXPECT_TRUE(free(b));
}

// The temporary name for target made by a child process; the child ends
// at once, or (live) waits until its pipe is closed.
std::string TempOfChild(const fsys::path& target, bool live, pid_t& child) {
    int names[2], hold[2];
    if (::pipe(names) != 0 || ::pipe(hold) != 0) return {};
    child = ::fork();
    if (child == 0) {
        ::close(hold[1]);
        ::close(names[0]);
        std::string name;
        const int fd = plat::CreateTempBeside(target, name);
        if (fd >= 0) ::close(fd);
        name += '\n';
        (void)!::write(names[1], name.data(), name.size());
        char c;
        if (live) (void)!::read(hold[0], &c, 1);
        ::_exit(0);
    }
    ::close(names[1]);
    ::close(hold[0]);
    std::string name;
    char c;
    while (::read(names[0], &c, 1) == 1 && c != '\n') name += c;
    ::close(names[0]);
    if (live) {
        liveHolds.push_back(hold[1]);
    } else {
        ::close(hold[1]);
        ::waitpid(child, nullptr, 0);
    }
    return name;
}

// A save removes what an ended run left of the same target: a name only the
// staging makes, whose maker is gone (a process of this boot that no longer
// exists, or another boot's file older than this boot). A live run's file,
// this run's own, another target's and every name a user picks stay.
TEST(StagedFile, CommitRemovesOnlyLeftoversOfEndedRuns) {
    const fsys::path dir = testenv::MakeDir("leftovers");
    const fsys::path target = dir / "scores.dat";
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(dir / name) << "partial";
        if (old) {
            const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ::utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    };
    make("scores.dat", true);
    for (const char* user : {".scores.dat.a1B2c3", ".scores.dat.backup", ".scores.dat.Backup", ".scores.dat.ABCDEF"})
        make(user, true);
    pid_t dead = 0, live = 0;
    const std::string ended = TempOfChild(target, false, dead);
    const std::string running = TempOfChild(target, true, live);
    const std::string otherTarget = TempOfChild(dir / "other.dat", false, dead);
    std::string own;
    const int fd = plat::CreateTempBeside(target, own);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_FALSE(ended.empty());
    ASSERT_FALSE(running.empty());
    // Another boot's: the run token changed, changed before this boot (old) or not.
    const std::string name = fsys::path(ended).filename().string();
    const size_t token = name.rfind(".~qmv-") + 6;
    std::string otherBoot = name, otherBootNew = name;
    otherBoot.replace(token, 12, "000000000000");
    otherBootNew.replace(token, 12, "111111111111");
    make(otherBoot, true);
    make(otherBootNew, false);
    ASSERT_TRUE(plat::WriteFileAtomicNative(target, "whole"));
    std::set<std::string> expected{"scores.dat", ".scores.dat.a1B2c3", ".scores.dat.backup", ".scores.dat.Backup",
                                   ".scores.dat.ABCDEF", fsys::path(running).filename().string(),
                                   fsys::path(otherTarget).filename().string(), fsys::path(own).filename().string(),
                                   otherBootNew};
    EXPECT_EQ(Names(dir), expected);
    EXPECT_EQ(Read(target), "whole");
    // Once the live run has ended, its file goes with the next save.
    for (int h : liveHolds) ::close(h);
    liveHolds.clear();
    ::waitpid(live, nullptr, 0);
    ASSERT_TRUE(plat::WriteFileAtomicNative(target, "again"));
    expected.erase(fsys::path(running).filename().string());
    EXPECT_EQ(Names(dir), expected);
}

// A name as long as the file system takes is written and replaced; its
// temporary name is cut to fit, and an ended run's is still found.
TEST(StagedFile, LongestNames) {
    const fsys::path dir = testenv::MakeDir("longnames");
    std::string umlauts;
    for (int i = 0; i < 127; ++i) umlauts += "\xC3\xA4";
    for (const std::string& name : {std::string(255, 'n'), umlauts + "x"}) {
        ASSERT_EQ(name.size(), 255u);
        pid_t dead = 0;
        const std::string ended = TempOfChild(dir / name, false, dead);
        ASSERT_FALSE(ended.empty()) << "no temporary name for a 255-byte target";
        EXPECT_LE(fsys::path(ended).filename().string().size(), 255u);
        ASSERT_TRUE(plat::WriteFileAtomicNative(dir / name, "first"));
        ASSERT_TRUE(plat::WriteFileAtomicNative(dir / name, "second"));
        EXPECT_EQ(Read(dir / name), "second");
        EXPECT_EQ(Names(dir), (std::set<std::string>{name}));
        fsys::remove(dir / name);
    }
}

}  // namespace
