/*
 * Checks the path helpers, from plain string work to file copies, unique names, the command line,
 * the working folder and file associations in the registry. The string tests touch no disk. The
 * others work on a fresh drive X:, on fixture files or in the user data folder, and compare what
 * lies on the native disk with what the helper reported. The drive mapping, the working folder and
 * the default registry belong to the whole process, so each test sets up what it needs and the
 * working folder is put back at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Fixture.h"
#include "foundation/Paths.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "store/Registry.h"

using namespace fixture;

namespace {
// Drive X: is a fresh folder for each test that needs one.
std::filesystem::path DriveX(const std::string& name) {
    auto root = testenv::MakeDir(name);
    plat::SetDriveRoot('X', root);
    // The native path lets a test look at the disk without going through the drive mapping.
    return root;
}
}  // namespace

TEST(PathsCompose, ExtractParts) {
    struct Case {
        const char* path;
        bool nameOk;
        const char* name;
        bool folderOk;
        const char* folder;
        const char* noExt;
    };
    // A folder is found only in a path that starts with a drive, so the server path and the
    // relative ones fail. A file name needs something before its dot: ".txt" alone does not count.
    // Only the last extension is cut, so "b.c.d" leaves "b.c".
    const Case cases[] = {
        {"C:\\dir\\x.y", true, "x.y", true, "C:\\dir\\", "C:\\dir\\x"},
        {"C:\\x.txt", true, "x.txt", true, "C:\\", "C:\\x"},
        {"C:\\dir\\", false, "", true, "C:\\dir\\", "C:\\dir\\"},
        {"x.txt", true, "x.txt", false, "", ""},
        {"\\\\server\\share\\x.txt", true, "x.txt", false, "", ""},
        {"dir\\x", true, "x", false, "", ""},
        {"C:\\dir\\.txt", false, "", true, "C:\\dir\\", "C:\\dir\\"},
        {"C:/a/b.c.d", true, "b.c.d", true, "C:/a/", "C:/a/b.c"},
        {"", false, "", false, "", ""},
    };
    for (const auto& c : cases) {
        // "keep" shows whether a failed call left its output alone, which callers may rely on for
        // a default.
        std::string name = "keep", folder = "keep", noExt = "keep";
        EXPECT_EQ(ExtractFileName(c.path, name), c.nameOk) << c.path;
        EXPECT_EQ(name, c.nameOk ? c.name : "keep") << c.path;
        EXPECT_EQ(ExtractFilePath(c.path, folder), c.folderOk) << c.path;
        EXPECT_EQ(folder, c.folderOk ? c.folder : "keep") << c.path;
        EXPECT_EQ(ExtractPathWithoutExtension(c.path, noExt), c.folderOk) << c.path;
        EXPECT_EQ(noExt, c.folderOk ? c.noExt : "keep") << c.path;
    }
    // Input and output may be the same string, so the helper must not clear the output before it
    // has read the path.
    std::string same = "C:\\a\\b.txt";
    EXPECT_TRUE(ExtractFilePath(same, same));
    EXPECT_EQ(same, "C:\\a\\");
}

TEST(PathsCompose, ReplaceExtensionAndBackslashes) {
    struct Case {
        const char* path;
        const char* ext;
        const char* out;
    };
    // The new extension may come with or without its dot, and just the last one is replaced. An
    // empty path or extension leaves the output as it was.
    const Case cases[] = {
        {"C:\\a\\b.txt", ".rtf", "C:\\a\\b.rtf"},
        {"C:\\a\\b", "rtf", "C:\\a\\b.rtf"},
        {"b.x.y", ".z", "b.x.z"},
        {"", ".z", "keep"},
        {"C:\\a\\b.txt", "", "keep"},
    };
    for (const auto& c : cases) {
        std::string out = "keep";
        ReplaceExtension(c.path, out, c.ext);
        EXPECT_EQ(out, c.out) << c.path;
    }
    struct Slash {
        const char* in;
        const char* out;
    };
    // The result ends in exactly one backslash: a missing one is added, a run of three shrinks to
    // one, and an empty text becomes a lone backslash.
    for (const Slash& c : {Slash{"C:\\a", "C:\\a\\"}, Slash{"C:\\a\\\\\\", "C:\\a\\"}, Slash{"", "\\"}}) {
        std::string s = c.in;
        AddTrailingBackslash(s);
        EXPECT_EQ(s, c.out);
    }
    struct Rel {
        const char* in;
        bool ok;
        const char* out;
    };
    // Blanks around the text and a leading backslash go, and a closing backslash is added. Nothing
    // but blanks is a failure, while a lone backslash succeeds with an empty result, the root
    // itself.
    for (const Rel& c : {Rel{" \\DATA ", true, "DATA\\"}, Rel{"DATA\\", true, "DATA\\"}, Rel{"", false, ""},
                         Rel{"   ", false, ""}, Rel{"\\", true, ""}, Rel{"a\\b", true, "a\\b\\"}}) {
        std::string s = c.in;
        EXPECT_EQ(MakeRelativeDir(s), c.ok) << c.in;
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(PathsCompose, NameTests) {
    struct Case {
        const char* text;
        bool exe, urlOrRelative;
    };
    const Case cases[] = {
        {"readme.executive.txt", true, true}, {"SETUP.EXE", true, true},   {"a.Pif", true, true},
        {"x.bat", true, true},                 {"C:\\x.com\\y.txt", true, false}, {"notes.txt", false, true},
        {"http://host/x", false, true},        {"C:\\x", false, false},     {"x\\y", false, true},
        {"file://C:\\x", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsExecutableName(c.text), c.exe) << c.text;
        EXPECT_EQ(IsUrlOrRelativePath(c.text), c.urlOrRelative) << c.text;
    }
    // \xFC and \xDC are the small and capital u umlaut in the Windows Latin code page, so case
    // folding must go beyond ASCII. The literal is split because the 'e' would otherwise be read
    // as a further hex digit of \xDF.
    EXPECT_TRUE(ContainsNoCase("Gr\xFC\xDF" "e", "R\xDC"));
    EXPECT_FALSE(ContainsNoCase("abc", "abd"));
    for (const char* e : {".bmp", ".GIF", ".Jpg", ".wmf", ".pcd", ".pcx", ".tga", ".tif"}) EXPECT_TRUE(IsPictureExtension(e)) << e;
    // The whole extension must match, dot included.
    for (const char* e : {".jpeg", "bmp", ".bmpx", ""}) EXPECT_FALSE(IsPictureExtension(e)) << e;
    EXPECT_TRUE(IsTextExtension(".TXT"));
    EXPECT_FALSE(IsTextExtension(".text"));
}

TEST(PathsFiles, ExistsAndMakeDirectoryPath) {
    auto root = DriveX("paths_mkdir");
    testenv::WriteFile("paths_mkdir/Data/File.txt", "x");
    EXPECT_TRUE(FileExists("X:\\data\\file.TXT"));
    // A folder counts as existing too.
    EXPECT_TRUE(FileExists("X:\\DATA"));
    EXPECT_FALSE(FileExists("X:\\nothing"));
    EXPECT_FALSE(FileExists(static_cast<const char*>(nullptr)));
    // 263 characters are more than the 260 of a Windows path, and the call must fail without
    // looking.
    EXPECT_FALSE(FileExists("X:\\" + std::string(260, 'a')));

    EXPECT_TRUE(MakeDirectoryPath("X:\\a\\b\\"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    // Text after the last backslash is taken as a file name, so c is created and d is not.
    EXPECT_TRUE(MakeDirectoryPath("X:\\c\\d"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "c"));
    EXPECT_FALSE(std::filesystem::exists(root / "c" / "d"));
    EXPECT_FALSE(MakeDirectoryPath("X:\\data\\file.txt\\sub\\"));  // a file stands in the way
    EXPECT_FALSE(MakeDirectoryPath(("X:\\" + std::string(260, 'a') + "\\").c_str()));
}

TEST(PathsFiles, CopyFileTo) {
    auto root = DriveX("paths_copy");
    testenv::WriteFile("paths_copy/Src.txt", "source");
    testenv::WriteFile("paths_copy/old.txt", "old");
    ::chmod((root / "old.txt").c_str(), 0444);

    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool archive;
        bool ok;
        const char* targetFile;
        const char* content;
    };
    // A copy onto itself under another spelling must succeed and keep the content; opening the
    // target for writing first would empty the source. A null content means that no target file
    // may appear.
    const Case cases[] = {
        {"same file in other case", "X:\\Src.txt", "x:\\SRC.TXT", false, true, "Src.txt", "source"},
        {"new copy", "X:\\Src.txt", "X:\\copy.txt", false, true, "copy.txt", "source"},
        {"over a read-only file, archive flag", "X:\\Src.txt", "X:\\old2.txt", true, true, "old2.txt", "source"},
        {"missing source", "X:\\none.txt", "X:\\n.txt", false, false, "n.txt", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyFileTo(c.from, c.to, 0, c.archive), c.ok) << c.name;
        if (c.content)
            EXPECT_EQ(ReadAll((root / c.targetFile).string()), c.content) << c.name;
        else
            EXPECT_FALSE(std::filesystem::exists(root / c.targetFile)) << c.name;
    }
    EXPECT_FALSE(CopyFileTo(nullptr, "X:\\a", 0, false));
    // old.txt was made read-only above, so the copy must get past that, and the result must be
    // writable by its owner.
    EXPECT_TRUE(CopyFileTo("X:\\Src.txt", "X:\\old.txt", 0, true));
    struct stat st {};
    ::stat((root / "old.txt").c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST(PathsFiles, CopyFileBytes) {
    std::string from, to;
    auto a = FileWith(std::string(200000, 'q') + "end", &from);
    auto b = FileWith("", &to);
    // The copy runs from the current positions of both handles and moves them, which is why the
    // next request for one byte finds the source at its end. A count of zero succeeds even there.
    EXPECT_TRUE(CopyFileBytes(a->GetHandle(), b->GetHandle(), 200003));
    EXPECT_EQ(ReadAll(to), std::string(200000, 'q') + "end");
    EXPECT_FALSE(CopyFileBytes(a->GetHandle(), b->GetHandle(), 1));  // at the end: short read
    EXPECT_FALSE(CopyFileBytes(a->GetHandle(), b->GetHandle(), -1));
    EXPECT_TRUE(CopyFileBytes(a->GetHandle(), b->GetHandle(), 0));
}

TEST(PathsNames, UniqueAndTemporaryNames) {
    std::string folder = plat::UserDataFolder();
    AddTrailingBackslash(folder);
    std::string name;
    ASSERT_TRUE(MakeUniqueFileName(name, "NEU", ".QMV"));
    // Numbering starts at 0 and takes the first free number; with 0 and 1 occupied below, the next
    // name gets 2.
    EXPECT_EQ(name, folder + "NEU0.QMV");
    for (int i = 0; i < 2; ++i) plat::WriteFileAtomic(folder + "NEU" + std::to_string(i) + ".QMV", "");
    ASSERT_TRUE(MakeUniqueFileName(name, "NEU", ".QMV"));
    EXPECT_EQ(name, folder + "NEU2.QMV");

    ASSERT_TRUE(MakeDefaultProjectName(name));
    EXPECT_NE(name.find("UNBEN0.QMV"), std::string::npos);

    std::string t1, t2;
    // Three characters of the prefix are used, so "ABCDEF" gives a name starting with "ABC".
    ASSERT_TRUE(MakeTempFileName(t1, "ABCDEF"));
    ASSERT_TRUE(MakeProjectTempFileName(t2));
    EXPECT_NE(t1, t2);
    std::string base;
    ExtractFileName(t1, base);
    EXPECT_EQ(base.substr(0, 3), "ABC");
    EXPECT_EQ(base.substr(base.size() - 4), ".tmp");
    EXPECT_EQ(plat::FileSize(t1), 0);
    std::string temp;
    GetTempFolder(temp);
    EXPECT_EQ(t1.substr(0, temp.size()), temp);
}

TEST(PathsNames, EveryUniqueNameTaken) {
    auto data = plat::UserDataFolderNative();
    // Takes the numbers 0 to 32766, 32767 files in all, so that the search runs out.
    for (int i = 0; i <= 32766; ++i) {
        const auto p = data / ("FULL" + std::to_string(i) + ".x");
        ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    // A failed search clears the old name, so a caller cannot go on with a stale one.
    std::string name = "stale";
    EXPECT_FALSE(MakeUniqueFileName(name, "FULL", ".x"));
    EXPECT_EQ(name, "");
    // Freeing the highest number proves that the search gets that far before it gives up.
    std::remove((data / "FULL32766.x").c_str());
    EXPECT_TRUE(MakeUniqueFileName(name, "FULL", ".x"));
    EXPECT_NE(name.find("FULL32766.x"), std::string::npos);
}

TEST(PathsNames, CommandLineFile) {
    auto root = DriveX("paths_cmd");
    testenv::WriteFile("paths_cmd/My Book.zqv", "x");
    const std::string book = (root / "My Book.zqv").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool ok;
    };
    // The first argument is the program; the rest are joined with blanks, which puts "My" and
    // "Book.zqv" back together. For the same reason a trailing "-x" becomes part of the name, and
    // no such file exists. Surrounding quotes are dropped.
    const Case cases[] = {
        {"program only", {"qmvrun"}, false},
        {"nothing", {}, false},
        {"path with a blank", {"qmvrun", book}, true},
        {"path split in two arguments", {"qmvrun", (root / "My").string(), "Book.zqv"}, true},
        {"quoted", {"qmvrun", "\"" + book + "\""}, true},
        {"missing file", {"qmvrun", (root / "none.zqv").string()}, false},
        {"extra argument", {"qmvrun", book, "-x"}, false},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(GetCommandLineFile(c.args, out), c.ok) << c.name;
        if (c.ok) {
            // The result is a path in drive form, so it is turned into a native one before the
            // comparison.
            EXPECT_EQ(plat::ToNativePath(out), root / "My Book.zqv") << c.name;
        }
    }
}

TEST(PathsFolder, ChangeToPathRestores) {
    auto root = DriveX("paths_cd");
    std::filesystem::create_directories(root / "Sub" / "Deeper");
    const std::string before = plat::CurrentFolder();
    {
        // With null as first argument the object returns to the folder that was current when it
        // was created. Nested objects therefore unwind in reverse order, and other case or doubled
        // closing backslashes do not matter.
        TChangeToPath cd(nullptr, "X:\\sub\\deeper\\\\");
        EXPECT_EQ(std::filesystem::current_path(), root / "Sub" / "Deeper");
        {
            TChangeToPath root2(nullptr, "X:\\");
            EXPECT_EQ(std::filesystem::current_path(), root);
        }
        EXPECT_EQ(std::filesystem::current_path(), root / "Sub" / "Deeper");
    }
    EXPECT_EQ(plat::CurrentFolder(), before);
    {
        // A folder given first is the one to return to, so the test ends in X:\Sub and not where
        // it began. The saved drive counts from A as 1, which makes X 24.
        TChangeToPath cd("X:\\Sub", "X:\\sub\\deeper");
        EXPECT_EQ(cd.SavedDrive, 24);
    }
    EXPECT_EQ(std::filesystem::current_path(), root / "Sub");
    // The object above left the process in X:\Sub, so the old folder is restored by hand for the
    // tests that follow.
    plat::SetCurrentFolder(before);
}

TEST(PathsRegistry, FileTypesAndAssociations) {
    // The default registry is shared by the process, so entries left by earlier tests must go
    // first.
    plat::Registry::ResetDefault();
    plat::Registry& reg = plat::Registry::Default();
    // An empty extension or one with a separator would name some other key than a direct child of
    // the root, so it is refused before anything is written.
    for (const char* bad : {"", "a\\b", "..\\x", "a/b"}) {
        EXPECT_FALSE(RegisterFileType(bad, "x", "C:\\X.EXE")) << bad;
        EXPECT_FALSE(reg.KeyExists(plat::HKey::ClassesRoot, std::string(".") + bad)) << bad;
    }
    EXPECT_FALSE(reg.KeyExists(plat::HKey::ClassesRoot, "_auto_file"));
    // Registration builds a chain: ".zqv" names "zqv_auto_file", which holds the description and,
    // below shell\open\command, the command. FindAssociatedApp follows the same chain back.
    ASSERT_TRUE(RegisterFileType("zqv", "Präsentation", "C:\\QMV\\QMVRUN.EXE"));
    EXPECT_EQ(reg.GetString(plat::HKey::ClassesRoot, ".zqv", ""), "zqv_auto_file");
    EXPECT_EQ(reg.GetString(plat::HKey::ClassesRoot, "zqv_auto_file", ""), "Präsentation");
    EXPECT_EQ(reg.GetString(plat::HKey::ClassesRoot, "zqv_auto_file\\shell\\open\\command", ""),
              "C:\\QMV\\QMVRUN.EXE %1");
    std::string app;
    EXPECT_TRUE(FindAssociatedApp(".zqv", app));
    // The command is cut right at "%1", so the blank before it stays in the result.
    EXPECT_EQ(app, "C:\\QMV\\QMVRUN.EXE ");

    struct Case {
        const char* command;
        const char* app;
    };
    // A quoted program ends at its closing quote and may contain blanks. Otherwise the text ends
    // at "%1", keeping the blank before it, or at " /" without the blank, and a command with
    // neither is returned whole.
    const Case cases[] = {
        {"\"C:\\Prog Files\\View.exe\" \"%1\"", "C:\\Prog Files\\View.exe"},
        {"C:\\W\\Edit.exe /dde", "C:\\W\\Edit.exe"},
        {"C:\\W\\Edit.exe %1 /x", "C:\\W\\Edit.exe "},
        {"C:\\W\\Plain.exe", "C:\\W\\Plain.exe"},
    };
    for (const auto& c : cases) {
        // Each row overwrites the same two keys, so the lookup sees the command of that row.
        reg.SetString(plat::HKey::ClassesRoot, ".abc", "", "abcfile");
        reg.SetString(plat::HKey::ClassesRoot, "abcfile\\shell\\open\\command", "", c.command);
        EXPECT_TRUE(FindAssociatedApp(".abc", app)) << c.command;
        EXPECT_EQ(app, c.app);
    }
    EXPECT_FALSE(FindAssociatedApp(".none", app));
    // A failed lookup empties the result, so the program found before does not linger.
    EXPECT_EQ(app, "");

    EXPECT_TRUE(UnregisterFileType("zqv"));
    EXPECT_FALSE(reg.KeyExists(plat::HKey::ClassesRoot, ".zqv"));
    EXPECT_FALSE(reg.KeyExists(plat::HKey::ClassesRoot, "zqv_auto_file"));
    // Removing a type that is already gone still counts as success.
    EXPECT_TRUE(UnregisterFileType("zqv"));

    // An empty name would mean the root with everything below it, so it is refused with its own
    // code. A missing key gives another code, and a real one goes together with its subkeys.
    EXPECT_EQ(DeleteRegistryTree(plat::HKey::ClassesRoot, ""), kRegBadKey);
    EXPECT_EQ(DeleteRegistryTree(plat::HKey::ClassesRoot, "missing"), kRegNotFound);
    EXPECT_EQ(DeleteRegistryTree(plat::HKey::ClassesRoot, "abcfile"), kRegOk);
    EXPECT_FALSE(reg.KeyExists(plat::HKey::ClassesRoot, "abcfile\\shell"));
}
