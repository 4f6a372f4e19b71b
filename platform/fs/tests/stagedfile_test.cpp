// Files written whole or not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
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

// A save removes the temporary files an earlier run left of the same target,
// and nothing else: not a newer one, another target's, another pattern's, a link.
TEST(StagedFile, CommitRemovesLeftoversOfEarlierRuns) {
    const fsys::path dir = testenv::MakeDir("leftovers");
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(dir / name) << "partial";
        if (old) {
            const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ::utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    };
    make("scores.dat", true);
    make(".scores.dat.a1B2c3", true);
    make(".scores.dat.Zz9Yy8", true);
    make(".scores.dat.new123", false);    // of this run: may still be written
    make(".other.dat.a1B2c3", true);      // another target
    make(".scores.dat.a1B2c", true);      // not the temporary pattern
    make(".scores.dat.a1B2c3.bak", true);
    make("scores.dat.a1B2c3", true);
    fsys::create_symlink("scores.dat", dir / ".scores.dat.Link00");
    ASSERT_TRUE(plat::WriteFileAtomicNative(dir / "scores.dat", "whole"));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"scores.dat", ".scores.dat.new123", ".other.dat.a1B2c3",
                                                 ".scores.dat.a1B2c", ".scores.dat.a1B2c3.bak", "scores.dat.a1B2c3",
                                                 ".scores.dat.Link00"}));
    EXPECT_EQ(Read(dir / "scores.dat"), "whole");
    // A failed save removes nothing.
    make(".scores.dat.q1w2e3", true);
    ::chmod(dir.c_str(), 0500);
    if (::access(dir.c_str(), W_OK) != 0) {
        EXPECT_FALSE(plat::WriteFileAtomicNative(dir / "scores.dat", "again"));
        EXPECT_TRUE(fsys::exists(dir / ".scores.dat.q1w2e3"));
    }
    ::chmod(dir.c_str(), 0700);
}

}  // namespace
