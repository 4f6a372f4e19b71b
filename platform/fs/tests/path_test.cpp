#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestEnv.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Path.h"

namespace fsys = std::filesystem;

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (char l = 'A'; l <= 'Z'; ++l) unsetenv((std::string("QMV_DRIVE_") + l).c_str());
        plat::ResetDrives();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(PathTest, RuntimeFileCopiedIntoAFolderFindsItsMedia) {
    const auto dir = testenv::MakeDir("copy/Praesentation");
    testenv::WriteFile("copy/Praesentation/book.zqv", "book");
    testenv::WriteFile("copy/Praesentation/media/a.avi", "RIFF");
    plat::SetRuntimeMedium(dir / "book.zqv");

    EXPECT_EQ(plat::DriveRoot('E'), dir);
    EXPECT_EQ(plat::ToNativePath("E:\\MEDIA\\A.AVI"), dir / "media/a.avi");
    EXPECT_EQ(plat::ReadWholeFile("E:\\MEDIA\\A.AVI"), "RIFF");
    EXPECT_EQ(plat::ReadWholeFile("e:/Media/a.Avi"), "RIFF");
    EXPECT_EQ(plat::ToWindowsPath(dir / "media/a.avi"), "E:\\media\\a.avi");
}

TEST_F(PathTest, BookOnAMountPointUsesTheMountPoint) {
    const auto media = testenv::MakeDir("media");
    testenv::WriteFile("media/CDROM/PRES/BOOK.ZQV", "book");
    testenv::WriteFile("media/CDROM/VIDEO/INTRO.AVI", "RIFF");
    plat::SetMountPrefixes({media});
    plat::SetRuntimeMedium(media / "CDROM/PRES/BOOK.ZQV");

    EXPECT_EQ(plat::DriveRoot('E'), media / "CDROM");
    EXPECT_TRUE(plat::IsFile("E:\\video\\intro.avi"));
    EXPECT_EQ(plat::ToWindowsPath(media / "CDROM/PRES/BOOK.ZQV"), "E:\\PRES\\BOOK.ZQV");
    // Outside the prefixes the folder holding the file is the root.
    EXPECT_EQ(plat::MediumRootOf(testenv::Root() / "elsewhere/x/b.zqv"), testenv::Root() / "elsewhere/x");
    // Program and runtime file on one medium: both letters name one root.
    plat::SetProgramMedium(media / "CDROM/QMVRUN/qmvrun");
    EXPECT_EQ(plat::DriveRoot('D'), plat::DriveRoot('E'));
}

TEST_F(PathTest, DriveCIsHome) {
    const fsys::path home = std::getenv("HOME");
    EXPECT_EQ(plat::DriveRoot('C'), home);
    EXPECT_EQ(plat::DriveRoot('c'), home);
    testenv::WriteFile("home/Docs/Brief.txt", "x");
    EXPECT_EQ(plat::ToNativePath("C:\\DOCS\\BRIEF.TXT"), home / "Docs/Brief.txt");
    EXPECT_EQ(plat::ToWindowsPath(home / "Docs/Brief.txt"), "C:\\Docs\\Brief.txt");
    EXPECT_EQ(plat::ToWindowsPath(home), "C:\\");
    EXPECT_EQ(plat::ToNativePath("C:"), home);
    EXPECT_EQ(plat::ToNativePath("C:\\"), home);
}

TEST_F(PathTest, EnvironmentNamesAnyLetterAndMissingLettersNameNothing) {
    const auto dir = testenv::MakeDir("drive_f");
    testenv::WriteFile("drive_f/Daten.txt", "f");
    setenv("QMV_DRIVE_F", dir.c_str(), 1);
    EXPECT_EQ(plat::ReadWholeFile("F:\\DATEN.TXT"), "f");
    setenv("QMV_DRIVE_C", dir.c_str(), 1);  // the environment wins over the table
    EXPECT_EQ(plat::DriveRoot('C'), dir);

    EXPECT_FALSE(plat::DriveRoot('Q'));
    EXPECT_TRUE(plat::ToNativePath("Q:\\Daten.txt").empty());
    EXPECT_FALSE(plat::PathExists("Q:\\Daten.txt"));
    plat::SetDriveRoot('Q', dir);
    EXPECT_TRUE(plat::PathExists("Q:\\Daten.txt"));
    plat::ClearDriveRoot('Q');
    EXPECT_FALSE(plat::PathExists("Q:\\Daten.txt"));
}

TEST_F(PathTest, OnlyARealDrivePrefixIsADrive) {
    struct Case { const char* path; bool drive; char letter; bool absolute; };
    const Case cases[] = {
        {"C:\\x", true, 'C', true},  {"e:x", true, 'E', false},     {"data\\x", false, 0, false},
        {"\\data", false, 0, true},  {"1:\\x", false, 0, false},     {":x", false, 0, false},
        {"", false, 0, false},       {"\xC4:\\x", false, 0, false}, {"d:/x", true, 'D', true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::HasDrivePrefix(c.path), c.drive) << c.path;
        EXPECT_EQ(plat::DriveLetterOf(c.path), c.letter) << c.path;
        EXPECT_EQ(plat::IsAbsoluteWindowsPath(c.path), c.absolute) << c.path;
    }
}

TEST_F(PathTest, RelativeNamesStayRelative) {
    const auto dir = testenv::MakeDir("cwd");
    testenv::WriteFile("cwd/Data/Liste.txt", "rel");
    const auto old = fsys::current_path();
    fsys::current_path(dir);
    EXPECT_EQ(plat::ToNativePath("data\\liste.txt"), fsys::path("Data/Liste.txt"));
    EXPECT_EQ(plat::ToNativePath("ata\\x"), fsys::path("ata/x"));  // first character kept
    EXPECT_EQ(plat::ToNativePath("..\\x"), fsys::path("../x"));
    EXPECT_EQ(plat::ReadWholeFile("DATA/LISTE.TXT"), "rel");
    // A rooted name without a letter lies on the current folder's drive.
    setenv("QMV_DRIVE_G", dir.c_str(), 1);
    EXPECT_EQ(plat::CurrentFolder(), "G:\\");
    EXPECT_EQ(plat::ReadWholeFile("\\Data\\Liste.txt"), "rel");
    EXPECT_TRUE(plat::SetCurrentFolder("G:\\DATA"));
    EXPECT_EQ(plat::CurrentFolder(), "G:\\Data");
    fsys::current_path(old);
}

TEST_F(PathTest, ComponentsMatchIgnoringCaseExactFirst) {
    const auto dir = testenv::MakeDir("match");
    testenv::WriteFile("match/Bilder/Gr\xC3\xB6\xC3\x9F" "e.bmp", "utf8 name");
    testenv::WriteFile("match/Case/readme", "lower");
    testenv::WriteFile("match/Case/README", "upper");
    setenv("QMV_DRIVE_H", dir.c_str(), 1);

    // 1252 in, UTF-8 on disk.
    EXPECT_EQ(plat::ReadWholeFile("H:\\BILDER\\GR\xD6\xDF" "E.BMP"), "utf8 name");
    EXPECT_EQ(plat::ReadWholeFile("H:\\case\\README"), "upper");
    EXPECT_EQ(plat::ReadWholeFile("H:\\case\\readme"), "lower");
    // Missing components are converted as written, so new files can be made.
    EXPECT_EQ(plat::ToNativePath("H:\\Bilder\\Neu\\\xC4.txt"), dir / "Bilder/Neu/\xC3\x84.txt");
    // Trailing periods and blanks of names go, as on Windows.
    EXPECT_EQ(plat::ToNativePath("H:\\Bilder.\\Neu. . "), dir / "Bilder/Neu");
    // "." and ".." resolve, never above the root.
    EXPECT_EQ(plat::ToNativePath("H:\\..\\..\\Bilder\\.\\x"), dir / "Bilder/x");
    // Names nobody can hold.
    EXPECT_TRUE(plat::ToNativePath("\\\\server\\share\\x").empty());
    EXPECT_TRUE(plat::ToNativePath(std::string("H:\\a\0b", 6)).empty());
    EXPECT_TRUE(plat::ToNativePath("").empty());
}

// The index matches a name in a folder as ToNativePath does, listing the folder
// once; what the caller makes is found by later names in any case.
TEST_F(PathTest, NameIndexMatchesAsToNativePath) {
    const auto dir = testenv::MakeDir("index");
    testenv::WriteFile("index/Case/readme", "lower");
    testenv::WriteFile("index/Case/README", "upper");
    testenv::WriteFile("index/Case/Gr\xC3\xB6\xC3\x9F" "e.bmp", "utf8 name");
    testenv::WriteFile("index/Case/Bilder/a", "a");
    setenv("QMV_DRIVE_H", dir.c_str(), 1);
    plat::NativeNameIndex index;
    const auto folder = dir / "Case";
    struct Name {
        const char* name;
        bool last;
    } names[] = {{"README", true}, {"readme", true}, {"ReadMe", true}, {"GR\xD6\xDF" "E.BMP", true},
                 {"bilder", false}, {"BILDER.", false}, {"neu. . ", true}, {"Neu.", false}, {"\xC4.txt", true}};
    for (const Name& n : names)
        EXPECT_EQ(index.Child(folder, n.name, n.last), plat::ToNativePath(std::string("H:\\Case\\") + n.name)) << n.name;
    // Whether a name is free, as far as the index knows.
    EXPECT_FALSE(index.Absent(folder / "README"));
    EXPECT_FALSE(index.Absent(folder / "Bilder"));
    EXPECT_TRUE(index.Absent(folder / "Neu.txt"));
    EXPECT_FALSE(index.Absent(dir / "fehlt" / "x"));
    // A file and a folder made after the listing.
    testenv::WriteFile("index/Case/Neu.txt", "new");
    index.Added(folder / "Neu.txt", false);
    EXPECT_EQ(index.Child(folder, "NEU.TXT", true), folder / "Neu.txt");
    EXPECT_FALSE(index.Absent(folder / "Neu.txt"));
    fsys::create_directory(folder / "Ordner");
    index.Added(folder / "Ordner", true);
    EXPECT_EQ(index.Child(folder, "ordner", false), folder / "Ordner");
    EXPECT_EQ(index.Child(folder / "Ordner", "x", true), folder / "Ordner" / "x");
    // A folder that cannot be listed keeps names as written.
    EXPECT_EQ(index.Child(dir / "fehlt", "README", true), dir / "fehlt" / "README");
}

TEST_F(PathTest, UnmappableNativeNamesListAsQuestionMarks) {
    testenv::WriteFile("names/\xE6\x97\xA5.txt", "cjk");
    setenv("QMV_DRIVE_H", (testenv::Root() / "names").c_str(), 1);
    const auto entries = plat::ListFolder("H:\\");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "?.txt");
    EXPECT_EQ(plat::ReadWholeFile("H:\\?.TXT"), "cjk");
}

}  // namespace

TEST(WithExtension, ReplacesOnlyTheFileNamesExtension) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/data/kunden.dbf", "/data/kunden.DBT"},
        {"/data.v2/kunden", "/data.v2/kunden.DBT"},  // a dot in a folder is no extension
        {"kunden", "kunden.DBT"},
        {"/data/archiv.tar.dbf", "/data/archiv.tar.DBT"},
        {"/data/.dbf", "/data/.DBT"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::WithExtension(c.path, ".DBT"), c.expected) << c.path;
}

// The companion of a table, a book or a record file is found ignoring case in its
// whole name; an exact name wins, and a missing one is named as written.
TEST(CompanionFile, MatchesTheWholeNameIgnoringCase) {
    struct Case {
        const char* table;
        std::vector<const char*> present;
        const char* expected;  // relative to the folder
    } cases[] = {
        {"Upper.dbf", {"Upper.DBT"}, "Upper.DBT"},
        {"Upper.dbf", {"Upper.dbt"}, "Upper.dbt"},
        {"Upper.dbf", {"UPPER.DBT"}, "UPPER.DBT"},
        {"Upper.dbf", {"upper.dbt"}, "upper.dbt"},
        {"Upper.dbf", {"upper.dbt", "Upper.DBT"}, "Upper.DBT"},  // the exact name wins
        {"Upper.dbf", {"uPPER.dBt", "UPPER.DBT"}, "UPPER.DBT"},  // else the first in byte order
        {"Übel.dbf", {"ÜBEL.DBT"}, "ÜBEL.DBT"},                  // 1252 letters fold too
        {"Upper.dbf", {"Upper.DBT.bak", "Uppe.DBT"}, "Upper.DBT"},
        {"Upper.dbf", {}, "Upper.DBT"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto dir = testenv::MakeDir("companion" + std::to_string(++n));
        for (const char* name : c.present) testenv::WriteFile("companion" + std::to_string(n) + "/" + name, "memo");
        EXPECT_EQ(plat::CompanionFile((dir / c.table).string(), ".DBT"), dir / c.expected) << c.table << " " << n;
    }
}
