// Files mapped whole for reading and writing, by the creation rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "TestEnv.h"
#include "fs/MappedFile.h"

namespace fsys = std::filesystem;

namespace {

// Runs plat::MappedFile against a real folder that the environment variable QMV_DRIVE_M presents
// as drive M. SetUp puts Alt.bin with the three bytes ALT there before each test. The tests then
// map by Windows path and look at the outcome through the native path in dir, so both the mapping
// and the file left on disk are checked.
class MappedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testenv::MakeDir("mapped");
        setenv("QMV_DRIVE_M", dir.c_str(), 1);
        std::ofstream(dir / "Alt.bin", std::ios::binary) << "ALT";
    }
    void TearDown() override { unsetenv("QMV_DRIVE_M"); }
    // A file that cannot be opened reads as an empty string, the same as an empty file, so absence
    // has to be tested with exists instead.
    std::string Contents(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fsys::path dir;
};

TEST_F(MappedFileTest, ReadingMapsTheWholeFile) {
    plat::MappedFile f;
    ASSERT_TRUE(f.MapForReading("M:\\ALT.BIN"));  // names match without regard to case
    ASSERT_EQ(f.Size(), 3u);
    EXPECT_EQ(std::memcmp(f.Data(), "ALT", 3), 0);
    // The mapping of ALT.BIN is still held when these calls run. Mapped() being false afterwards
    // shows that a failed call also gives up the earlier mapping.
    for (const char* missing : {"M:\\fehlt.bin", "M:\\", "", "Q:\\x"}) EXPECT_FALSE(f.MapForReading(missing)) << missing;
    EXPECT_FALSE(f.Mapped());
    std::ofstream(dir / "leer.bin", std::ios::binary);
    EXPECT_FALSE(f.MapForReading("M:\\leer.bin")) << "an empty file has nothing to map";
}

TEST_F(MappedFileTest, WritingFollowsTheCreationRule) {
    struct Case {
        const char* name;
        plat::Disposition disposition;
        bool mapped;
        const char* after;  // file contents after writing "NEW!"; null: no file
    } cases[] = {
        {"neu1.bin", plat::Disposition::CreateNew, true, "NEW!"},
        {"Alt.bin", plat::Disposition::CreateNew, false, "ALT"},
        {"neu2.bin", plat::Disposition::CreateAlways, true, "NEW!"},
        {"Alt.bin", plat::Disposition::CreateAlways, true, "NEW!"},
        {"neu3.bin", plat::Disposition::OpenExisting, false, nullptr},
        {"neu4.bin", plat::Disposition::OpenAlways, true, "NEW!"},
        {"neu5.bin", plat::Disposition::TruncateExisting, false, nullptr},
    };
    for (const Case& c : cases) {
        // Written afresh for each row, because the CreateAlways row for Alt.bin leaves NEW! in it.
        std::ofstream(dir / "Alt.bin", std::ios::binary | std::ios::trunc) << "ALT";
        {
            // The inner block destroys the mapping before the file is read back through a stream.
            plat::MappedFile f;
            EXPECT_EQ(f.MapForWriting(std::string("M:\\") + c.name, c.disposition, 4), c.mapped) << c.name;
            if (f.Mapped()) std::memcpy(f.Data(), "NEW!", 4);
        }
        if (c.after)
            EXPECT_EQ(Contents(c.name), c.after) << c.name;
        else
            EXPECT_FALSE(fsys::exists(dir / c.name)) << c.name;
    }
    plat::MappedFile f;
    EXPECT_FALSE(f.MapForWriting("M:\\null.bin", plat::Disposition::CreateAlways, 0));
}

TEST_F(MappedFileTest, WritingFollowsNoLink) {
    fsys::create_symlink(dir / "Alt.bin", dir / "link.bin");
    plat::MappedFile f;
    // CreateAlways would replace a plain file, so the refusal comes from the link, and the file
    // behind it keeps its bytes.
    EXPECT_FALSE(f.MapForWriting("M:\\link.bin", plat::Disposition::CreateAlways, 4));
    EXPECT_EQ(Contents("Alt.bin"), "ALT");
}

}  // namespace
