// New files that appear under their names only when whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestEnv.h"
#include "fs/NewFile.h"

namespace {

namespace fsys = std::filesystem;

std::string Contents(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UnnamedNewFile, AppearsOnlyWhenCommittedAndNeverOverAnEntry) {
    const fsys::path dir = testenv::MakeDir("newfile");
    {
        plat::UnnamedNewFile f;
        if (!f.Open(dir / "a.txt")) GTEST_SKIP() << "no unnamed files here (errno " << errno << ")";
        ASSERT_TRUE(f.File().Write("neu"));
        EXPECT_TRUE(fsys::is_empty(dir));  // nothing under any name while it is written
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(Contents(dir / "a.txt"), "neu");
    {
        // Dropped uncommitted: nothing stays.
        plat::UnnamedNewFile f;
        ASSERT_TRUE(f.Open(dir / "b.txt"));
        ASSERT_TRUE(f.File().Write("halb"));
    }
    EXPECT_FALSE(fsys::exists(dir / "b.txt"));
    // A name taken meanwhile (here by a link) is never replaced.
    fsys::create_symlink(dir / "ziel", dir / "c.txt");
    plat::UnnamedNewFile f;
    ASSERT_TRUE(f.Open(dir / "c.txt"));
    ASSERT_TRUE(f.File().Write("x"));
    EXPECT_FALSE(f.Commit());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(fsys::is_symlink(dir / "c.txt"));
    EXPECT_FALSE(fsys::exists(dir / "ziel"));
}

}  // namespace
