// Files written whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "TestEnv.h"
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

}  // namespace
