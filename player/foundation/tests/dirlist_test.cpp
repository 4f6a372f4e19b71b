/*
 * Runs the folder scanner and the folder helpers over a small real tree that is mounted as drive
 * X:. Each test calls MakeTree first, which builds the files and points the drive at them. That
 * mapping outlives the test, so a new test must mount its own tree before it uses an X: path.
 * Results are compared as ordered lists, which makes the search order part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestEnv.h"
#include "foundation/DirList.h"
#include "fs/Drives.h"

namespace {
std::vector<std::string> Paths(const TDirList& l) {
    std::vector<std::string> r;
    for (const auto& f : l.Results()) r.push_back(f.Path);
    return r;
}
using V = std::vector<std::string>;

// X:\ holds a.bmp (3 bytes), b.gif, c.txt, Sub\d.bmp, Sub\Deep\e.GIF, Sub2\f.txt
std::filesystem::path MakeTree(const std::string& name) {
    auto root = testenv::MakeDir(name);
    testenv::WriteFile(name + "/a.bmp", "abc");
    testenv::WriteFile(name + "/b.gif", "12345");
    testenv::WriteFile(name + "/c.txt", "");
    testenv::WriteFile(name + "/Sub/d.bmp", "1");
    // The capital extension lets the "*.gif" patterns below prove that matching ignores case.
    testenv::WriteFile(name + "/Sub/Deep/e.GIF", "22");
    testenv::WriteFile(name + "/Sub2/f.txt", "");
    plat::SetDriveRoot('X', root);
    return root;
}
}  // namespace

TEST(DirList, ScansInSearchOrder) {
    MakeTree("dirs_order");
    struct Case {
        const char* name;
        bool sorted, recursive, folders;
        V patterns;
        V expected;
        int64_t total;
    };
    // Totals add up the file sizes: 3 + 5 = 8 flat, and 1 + 2 more from the subfolders make 11.
    // Unsorted, a folder's own files come before those of its subfolders. Sorted means byte order,
    // where capitals precede small letters, so "X:\Sub" comes before "X:\a.bmp". "*.*" also
    // matches names without a dot, and '?' needs one character, so "sub?" finds Sub2 but not Sub.
    const Case cases[] = {
        {"files, two patterns, flat", false, false, false, {"*.bmp", "*.gif"}, {"X:\\a.bmp", "X:\\b.gif"}, 8},
        {"files, recursive, each once",
         false,
         true,
         false,
         {"*.bmp", "*.gif"},
         {"X:\\a.bmp", "X:\\b.gif", "X:\\Sub\\d.bmp", "X:\\Sub\\Deep\\e.GIF"},
         11},
        {"sorted", true, true, false, {"*.gif", "*.bmp"}, {"X:\\Sub\\Deep\\e.GIF", "X:\\Sub\\d.bmp", "X:\\a.bmp", "X:\\b.gif"}, 11},
        {"folders with dot entries", false, false, true, {"*.*"}, {"X:\\.", "X:\\..", "X:\\Sub", "X:\\Sub2"}, 0},
        {"folders by name", false, false, true, {"sub?"}, {"X:\\Sub2"}, 0},
        {"nothing matches", false, true, false, {"*.wav"}, {}, 0},
    };
    for (const auto& c : cases) {
        TDirList list(c.sorted, c.recursive);
        for (const auto& p : c.patterns) list.AddPattern(p);
        EXPECT_EQ(list.Scan("X:\\", c.folders), int32_t(c.expected.size())) << c.name;
        EXPECT_EQ(Paths(list), c.expected) << c.name;
        EXPECT_EQ(list.TotalSize, c.total) << c.name;
    }
}

TEST(DirList, LinkLoopsAreNotFollowed) {
    auto root = MakeTree("dirs_loop");
    // The first link leads back to the root and would make a recursive scan endless; the second is
    // another way to Sub2 and would list f.txt twice.
    std::filesystem::create_directory_symlink(root, root / "Sub" / "back");
    std::filesystem::create_directory_symlink(root / "Sub2", root / "again");
    TDirList list(false, true);
    list.AddPattern("*.*");
    list.Scan("X:", false);
    V paths = Paths(list);
    for (const char* f : {"a.bmp", "b.gif", "c.txt", "d.bmp", "e.GIF", "f.txt"})
        EXPECT_EQ(std::count_if(paths.begin(), paths.end(), [&](const std::string& p) { return p.ends_with(f); }), 1)
            << f;
    EXPECT_EQ(paths.size(), 6u);
}

TEST(DirList, ListHelpersAndCopyFolder) {
    auto root = MakeTree("dirs_helpers");
    TUSStrings names;
    EXPECT_TRUE(ListSubfolders("X:\\", names, true));
    // The flag asks for names in capitals. The dot entries that a folder scan reports do not
    // appear here.
    EXPECT_EQ(V(names.begin(), names.end()), (V{"SUB", "SUB2"}));
    EXPECT_FALSE(ListSubfolders("X:\\Sub\\Deep\\", names, false));
    EXPECT_FALSE(ListSubfolders("", names, false));

    TUSStrings patterns("*.bmp|*.txt", '|');
    TUSStrings files;
    ListFiles("X:\\Sub\\\\", patterns, true, files);
    EXPECT_EQ(V(files.begin(), files.end()), (V{"X:\\Sub\\d.bmp"}));
    // The list is replaced, not extended: d.bmp from the call before is gone.
    ListFiles("X:\\", patterns, false, files);
    EXPECT_EQ(V(files.begin(), files.end()), (V{"X:\\a.bmp", "X:\\c.txt"}));

    // Both missing levels, Out and New, are created on the way, and b.gif stays behind because no
    // pattern matches it.
    EXPECT_TRUE(CopyFolder("X:\\\\", "X:\\Out\\New", patterns));
    EXPECT_TRUE(std::filesystem::exists(root / "Out" / "New" / "a.bmp"));
    EXPECT_TRUE(std::filesystem::exists(root / "Out" / "New" / "c.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "Out" / "New" / "b.gif"));
    // a.bmp is a file, so no folder can be made below it.
    EXPECT_FALSE(CopyFolder("X:\\", "X:\\a.bmp\\in", patterns));
}
