/*
 * Runs the copy engine on real files and checks both its result codes and what is left on disk.
 * The fixture builds a small source tree, with a link leading out of it, and makes it reachable as
 * drive K through an environment variable. The tests then name files in Windows form for the
 * engine and look at the same files through native paths, so that name lookup, link handling,
 * overwrite questions, cancelling and refusals are seen from both sides.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "TestEnv.h"
#include "fs/FileOps.h"
#include "fs/CopyEngine.h"

namespace fsys = std::filesystem;
using plat::CopyStatus;
using plat::OverwriteAnswer;

namespace {

// A file that cannot be opened reads as "", so a missing copy fails the comparison with its
// expected text.
std::string Read(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class CopyEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter gives each test run in this process a folder of its own (copy1, copy2 and so
        // on), so that files left by one cannot satisfy another.
        static int n = 0;
        root = testenv::MakeDir("copy" + std::to_string(++n));
        setenv("QMV_DRIVE_K", root.c_str(), 1);
        testenv::WriteFile(Rel("src/a.txt"), "alpha");
        // The sizes matter to the progress totals below: 5 bytes in a.txt, 200000 here and 5 in
        // sub/c.txt.
        testenv::WriteFile(Rel("src/b.bin"), std::string(200000, 'b'));
        testenv::WriteFile(Rel("src/sub/c.txt"), "gamma");
        testenv::WriteFile(Rel("outside.txt"), "secret");
        // The link's target lies outside src, so copying through it would bring foreign contents
        // into the target folder.
        fsys::create_symlink(root / "outside.txt", root / "src" / "link.txt");
    }
    void TearDown() override { unsetenv("QMV_DRIVE_K"); }
    // Turns a name inside the fixture folder into one relative to testenv::Root(), the form that
    // WriteFile is given here.
    std::string Rel(const std::string& p) const { return fsys::relative(root, testenv::Root()).string() + "/" + p; }
    fsys::path root;
};

TEST_F(CopyEngineTest, FolderWithAndWithoutSubfoldersSkipsLinks) {
    struct Case {
        bool subfolders;
        const char* target;
        bool hasSub;
    } cases[] = {{true, "K:\\Ziel\\Alle\\", true}, {false, "K:\\Ziel\\Flach", false}};
    for (const Case& c : cases) {
        int64_t last = 0, total = 0;
        plat::CopyCallbacks cb;
        cb.progress = [&](int64_t done, int64_t all, std::string_view) {
            // Progress may stand still but must not run backwards. After the copy, last holds the
            // final count, which has to equal the announced total.
            EXPECT_GE(done, last);
            last = done;
            total = all;
            return true;
        };
        // The folder on disk is "src", so the upper-case source also exercises the lookup that
        // ignores case.
        const plat::CopyResult r = plat::CopyFolderContents("K:\\SRC", c.target, c.subfolders, cb);
        ASSERT_TRUE(r.ok()) << c.target << " " << r.path;
        const fsys::path t = root / "Ziel" / (c.subfolders ? "Alle" : "Flach");
        EXPECT_EQ(Read(t / "a.txt"), "alpha");
        EXPECT_EQ(Read(t / "b.bin").size(), 200000u);
        EXPECT_EQ(fsys::exists(t / "sub" / "c.txt"), c.hasSub);
        // symlink_status looks at the entry itself. Following it instead would overlook a copied
        // link whose target is missing.
        EXPECT_FALSE(fsys::exists(fsys::symlink_status(t / "link.txt")));
        EXPECT_EQ(last, total);
        // a.txt and b.bin make 5 + 200000 = 200005, and sub/c.txt brings it to 200010. The 6 bytes
        // behind the skipped link must not be counted.
        EXPECT_EQ(total, 200005 + (c.subfolders ? 5 : 0));
    }
}

TEST_F(CopyEngineTest, OverwriteAnswers) {
    struct Case {
        std::vector<OverwriteAnswer> answers;
        CopyStatus status;
        const char* a;  // a.txt afterwards
        size_t asked;
    } cases[] = {
        {{OverwriteAnswer::Yes, OverwriteAnswer::Yes}, CopyStatus::Ok, "alpha", 2},
        {{OverwriteAnswer::YesAll}, CopyStatus::Ok, "alpha", 1},
        {{OverwriteAnswer::No, OverwriteAnswer::No}, CopyStatus::Ok, "old", 2},
        {{OverwriteAnswer::Cancel}, CopyStatus::Cancelled, "old", 1},
    };
    for (const Case& c : cases) {
        // The folder is built anew for each case, because a Yes case leaves "alpha" where the next
        // one expects "old".
        fsys::remove_all(root / "dst");
        testenv::WriteFile(Rel("dst/a.txt"), "old");
        testenv::WriteFile(Rel("dst/b.bin"), "old");
        size_t asked = 0;
        plat::CopyCallbacks cb;
        // The index stops at the last answer, so one question too many reads no further than the
        // list. It still shows in the count: with YesAll alone a second question would again take
        // answer 0, but asked would be 2 instead of 1.
        cb.overwrite = [&](std::string_view) { return c.answers[std::min(asked++, c.answers.size() - 1)]; };
        const plat::CopyResult r = plat::CopyFolderContents("K:\\src", "K:\\dst", false, cb);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(Read(root / "dst" / "a.txt"), c.a);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(CopyEngineTest, RefusalsAndFailures) {
    // The source path has 8 + 250 = 258 characters. Joined to the target of the "too long" case it
    // becomes 8 + 10 + 1 + 250 = 269, so the length has to be checked for the joined path and not
    // just for the two folders.
    const std::string longName(250, 'x');
    testenv::WriteFile(Rel("long/" + longName), "l");
    struct Case {
        const char* what;
        std::string from, to;
        bool subfolders;
        CopyStatus status;
        plat::CopyProblem problem;
        // Zero for the refusals and for NotAFolder: those are the engine's own verdicts and carry
        // no errno. The missing source is the case with a system error.
        int error = 0;
    } cases[] = {
        {"onto itself", "K:\\src", "K:\\SRC\\", false, CopyStatus::Refused, plat::CopyProblem::IntoItself},
        {"into its own subfolder", "K:\\src", "K:\\src\\sub\\deeper", true, CopyStatus::Refused,
         plat::CopyProblem::IntoItself},
        {"joined path too long", "K:\\long", "K:\\ziel\\" + std::string(10, 'y'), false, CopyStatus::Refused,
         plat::CopyProblem::TooLong},
        {"target too long", "K:\\src", "K:\\" + std::string(260, 'z'), false, CopyStatus::Refused,
         plat::CopyProblem::TooLong},
        {"missing source", "K:\\fehlt", "K:\\ziel", false, CopyStatus::Failed, plat::CopyProblem::System, ENOENT},
        {"source is a file", "K:\\src\\a.txt", "K:\\ziel", false, CopyStatus::Failed, plat::CopyProblem::NotAFolder},
    };
    for (const Case& c : cases) {
        const plat::CopyResult r = plat::CopyFolderContents(c.from, c.to, c.subfolders);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.problem, c.problem) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
    // A refused or failed copy must not have made its target folder, so the checks have to come
    // before the first folder is created.
    EXPECT_FALSE(fsys::exists(root / "ziel"));
    EXPECT_FALSE(fsys::exists(root / "src" / "sub" / "deeper"));
}

TEST_F(CopyEngineTest, OneFileCancelFailAndWritable) {
    // Neither "neu" nor "tief" exists yet: copying one file makes the missing folders on the way.
    EXPECT_TRUE(plat::CopyOneFile("K:\\src\\A.TXT", "K:\\neu\\tief\\a.txt").ok());
    EXPECT_EQ(Read(root / "neu" / "tief" / "a.txt"), "alpha");
    const plat::CopyResult self = plat::CopyOneFile("K:\\src\\a.txt", "K:\\src\\a.txt");
    EXPECT_EQ(self.status, CopyStatus::Refused);
    EXPECT_EQ(self.problem, plat::CopyProblem::SameFile);
    EXPECT_EQ(self.path, "K:\\src\\a.txt");
    // A link as the source is refused rather than followed, unlike a link at the target further
    // down.
    const plat::CopyResult link = plat::CopyOneFile("K:\\src\\link.txt", "K:\\neu\\l.txt");
    EXPECT_EQ(link.status, CopyStatus::Failed);
    EXPECT_EQ(link.problem, plat::CopyProblem::NotAFile);
    EXPECT_EQ(link.path, "K:\\src\\link.txt");

    plat::CopyCallbacks cancel;
    // Returning false from the first progress report asks the engine to stop.
    cancel.progress = [](int64_t, int64_t, std::string_view) { return false; };
    EXPECT_EQ(plat::CopyOneFile("K:\\src\\b.bin", "K:\\neu\\b.bin", cancel).status, CopyStatus::Cancelled);
    EXPECT_FALSE(fsys::exists(root / "neu" / "b.bin"));
    // Over an older file a cancel leaves it, and nothing beside it.
    { std::ofstream(root / "neu" / "b.bin") << "alt"; }
    EXPECT_EQ(plat::CopyOneFile("K:\\src\\b.bin", "K:\\neu\\b.bin", cancel).status, CopyStatus::Cancelled);
    EXPECT_EQ(Read(root / "neu" / "b.bin"), "alt");
    // The two entries are the folder "tief" and b.bin; a leftover temporary file would be a third.
    EXPECT_EQ(std::distance(fsys::directory_iterator(root / "neu"), {}), 2);
    fsys::remove(root / "neu" / "b.bin");

    // A link at the target is written through, and stays; a link to the
    // source itself is a copy onto itself.
    fsys::create_symlink(root / "outside.txt", root / "neu" / "via.txt");
    EXPECT_TRUE(plat::CopyOneFile("K:\\src\\a.txt", "K:\\neu\\via.txt").ok());
    EXPECT_EQ(Read(root / "outside.txt"), "alpha");
    EXPECT_TRUE(fsys::is_symlink(root / "neu" / "via.txt"));
    fsys::create_symlink(root / "src" / "a.txt", root / "neu" / "self.txt");
    EXPECT_EQ(plat::CopyOneFile("K:\\src\\a.txt", "K:\\neu\\self.txt").problem, plat::CopyProblem::SameFile);
    // A FIFO in the target's place is refused, never opened.
    ASSERT_EQ(::mkfifo((root / "neu" / "rohr.txt").c_str(), 0600), 0);
    const plat::CopyResult fifo = plat::CopyOneFile("K:\\src\\a.txt", "K:\\neu\\rohr.txt");
    EXPECT_EQ(fifo.status, CopyStatus::Failed);
    EXPECT_EQ(fifo.error, plat::kNotRegularFile);
    // Still of kind Other, so the FIFO was not replaced by a regular file either.
    EXPECT_EQ(plat::QueryPathNative(root / "neu" / "rohr.txt", false).kind, plat::EntryKind::Other);

    // With the source at owner-read alone, the copy must come out without the write bit.
    // MakeWritable, given the name in another case, then has to add it.
    fsys::permissions(root / "src" / "a.txt", fsys::perms::owner_read);
    ASSERT_TRUE(plat::CopyOneFile("K:\\src\\a.txt", "K:\\neu\\ro.txt").ok());
    EXPECT_EQ(fsys::status(root / "neu" / "ro.txt").permissions() & fsys::perms::owner_write, fsys::perms::none);
    EXPECT_TRUE(plat::MakeWritable("K:\\neu\\RO.TXT"));
    EXPECT_NE(fsys::status(root / "neu" / "ro.txt").permissions() & fsys::perms::owner_write, fsys::perms::none);
    fsys::permissions(root / "src" / "a.txt", fsys::perms::owner_all);
}

}  // namespace
