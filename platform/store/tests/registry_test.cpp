/*
 * Checks the registry store, which keeps each root key in a text file of its own inside the folder
 * given to the constructor. Most tests change values through one Registry and read them back
 * through a second one on the same folder, which shows that the file and not just the memory is
 * right. Others write the file by hand first, with damaged lines or the first line of a later
 * version, and then check what is read and what a change leaves in place. The rest cover several
 * processes writing at once and writes that fail, where the value stays in memory and the error
 * names the file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "TestEnv.h"
#include "fs/FileOps.h"
#include "store/Registry.h"

namespace fsys = std::filesystem;
using plat::HKey;
using plat::Registry;

namespace {

TEST(Registry, TypedValuesReadBackAndMistypedReadsFail) {
    Registry reg(testenv::MakeDir("reg1"));
    EXPECT_TRUE(reg.SetString(HKey::CurrentUser, "Software\\QMV\\Player", "Pfad", "C:\\Daten"));
    // The largest 32-bit value shows that the number is held unsigned and does not collide with a
    // "missing" marker.
    EXPECT_TRUE(reg.SetDword(HKey::CurrentUser, "Software\\QMV\\Player", "Anzahl", 0xFFFFFFFFu));

    EXPECT_EQ(reg.GetString(HKey::CurrentUser, "software\\qmv\\PLAYER", "PFAD"), "C:\\Daten");
    EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\QMV\\Player", "anzahl"), 0xFFFFFFFFu);
    // A read with the wrong type is answered like a missing value; numbers and strings are not
    // converted into each other.
    EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\QMV\\Player", "Pfad"), std::nullopt);
    EXPECT_EQ(reg.GetString(HKey::CurrentUser, "Software\\QMV\\Player", "Anzahl"), std::nullopt);
    EXPECT_EQ(reg.GetString(HKey::CurrentUser, "Software\\QMV\\Player", "Fehlt"), std::nullopt);
    EXPECT_EQ(reg.GetString(HKey::LocalMachine, "Software\\QMV\\Player", "Pfad"), std::nullopt);
    EXPECT_EQ(reg.ValueType(HKey::CurrentUser, "Software\\QMV\\Player", "Anzahl"), plat::RegType::Dword);

    // A value changes type when set again; names keep their first spelling.
    EXPECT_TRUE(reg.SetDword(HKey::CurrentUser, "Software\\QMV\\Player", "PFAD", 7));
    EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\QMV\\Player", "pfad"), 7u);
    // "PFAD" was set last but keeps its first place in the list, so a change of type alters the
    // entry instead of removing and adding it.
    EXPECT_EQ(reg.EnumValues(HKey::CurrentUser, "Software\\QMV\\Player"),
              (std::vector<std::string>{"Pfad", "Anzahl"}));
}

TEST(Registry, PersistsAcrossReopen) {
    const auto dir = testenv::MakeDir("reg2");
    // The length is passed explicitly and counts ten bytes: a quote, a backslash, a line feed, a
    // control byte, two bytes above 127 and a trailing blank are among them. Used as name and as
    // value, it must survive the quoting of a line-based file.
    const std::string odd = std::string("a\"b\\c\n\x01\xE4\x80 ", 10);
    {
        Registry reg(dir);
        EXPECT_TRUE(reg.SetString(HKey::ClassesRoot, ".zqv", "", "zqv_auto_file"));
        EXPECT_TRUE(reg.SetString(HKey::ClassesRoot, "zqv_auto_file\\shell\\open\\command", "", "qmvrun %1"));
        // The literal is split because "b" and "e" are hex digits and would otherwise be taken
        // into the \xDC escape.
        EXPECT_TRUE(reg.SetString(HKey::CurrentUser, "Software\\\xDC" "ber", odd, odd));
        EXPECT_TRUE(reg.SetDword(HKey::LocalMachine, "Software\\X", "N", 42));
        // A key without values or subkeys must be stored too, or it would be gone after reopening.
        EXPECT_TRUE(reg.CreateKey(HKey::CurrentUser, "Software\\Leer"));
    }
    // The first instance ended with its block, so everything read here comes from the files.
    Registry again(dir);
    EXPECT_EQ(again.GetString(HKey::ClassesRoot, ".ZQV", ""), "zqv_auto_file");
    EXPECT_EQ(again.GetString(HKey::ClassesRoot, "ZQV_AUTO_FILE\\Shell\\Open\\Command", ""), "qmvrun %1");
    // \xFC is the small letter to \xDC in code page 1252, so ignoring case has to cover more than
    // the ASCII letters.
    EXPECT_EQ(again.GetString(HKey::CurrentUser, "software\\\xFC" "BER", odd), odd);
    EXPECT_EQ(again.GetDword(HKey::LocalMachine, "Software\\X", "n"), 42u);
    EXPECT_TRUE(again.KeyExists(HKey::CurrentUser, "Software\\Leer"));
    EXPECT_TRUE(fsys::exists(dir / "HKEY_CLASSES_ROOT.reg"));

    // A second instance sees what the first writes afterwards.
    Registry first(dir);
    // The file held 42 when "first" was opened; an instance that kept its old copy without looking
    // at the file again would still return that.
    EXPECT_TRUE(again.SetDword(HKey::LocalMachine, "Software\\X", "N", 43));
    EXPECT_EQ(first.GetDword(HKey::LocalMachine, "Software\\X", "N"), 43u);
}

TEST(Registry, EnumerateAndDelete) {
    Registry reg(testenv::MakeDir("reg3"));
    // Setting a value creates the missing keys along its path. "shell" therefore exists before
    // "DefaultIcon", and the list below follows that order of creation, not the alphabet. Only
    // direct subkeys are listed, so "open" and "command" do not appear.
    reg.SetString(HKey::ClassesRoot, "app_auto_file\\shell\\open\\command", "", "x");
    reg.SetString(HKey::ClassesRoot, "app_auto_file\\DefaultIcon", "", "y");
    reg.SetString(HKey::ClassesRoot, "app_auto_file", "", "Beschreibung");
    EXPECT_EQ(reg.EnumKeys(HKey::ClassesRoot, "APP_AUTO_FILE"), (std::vector<std::string>{"shell", "DefaultIcon"}));
    EXPECT_EQ(reg.EnumKeys(HKey::ClassesRoot, ""), (std::vector<std::string>{"app_auto_file"}));
    EXPECT_TRUE(reg.EnumKeys(HKey::ClassesRoot, "fehlt").empty());

    EXPECT_FALSE(reg.DeleteKey(HKey::ClassesRoot, "app_auto_file"));  // has subkeys
    // Deleting reports whether something was removed, so the same call made again returns false.
    EXPECT_TRUE(reg.DeleteKey(HKey::ClassesRoot, "app_auto_file\\defaulticon"));
    EXPECT_FALSE(reg.DeleteKey(HKey::ClassesRoot, "app_auto_file\\defaulticon"));
    EXPECT_TRUE(reg.DeleteValue(HKey::ClassesRoot, "app_auto_file", ""));
    EXPECT_FALSE(reg.DeleteValue(HKey::ClassesRoot, "app_auto_file", ""));
    // Unlike DeleteKey, this takes the remaining subkeys shell\open\command along.
    EXPECT_TRUE(reg.DeleteKeyTree(HKey::ClassesRoot, "App_Auto_File"));
    EXPECT_FALSE(reg.KeyExists(HKey::ClassesRoot, "app_auto_file\\shell"));
    EXPECT_FALSE(reg.DeleteKeyTree(HKey::ClassesRoot, "app_auto_file"));
    EXPECT_FALSE(reg.DeleteKeyTree(HKey::ClassesRoot, ""));

    // A fresh instance on the same folder shows that the deletions reached the file.
    Registry reopened(reg.Folder());
    EXPECT_TRUE(reopened.EnumKeys(HKey::ClassesRoot, "").empty());
}

TEST(Registry, WritersInSeveralProcessesLoseNothing) {
    const auto dir = testenv::MakeDir("reg5");
    constexpr int kProcs = 4, kWrites = 15;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child opens its own instance after the fork, so the children share nothing but
            // the folder. A write must therefore take in what the others have stored since, or
            // their values would be lost when the file is replaced.
            Registry reg(dir);
            bool ok = true;
            for (int i = 0; i < kWrites; ++i)
                ok = reg.SetDword(HKey::CurrentUser, "Software\\P", "v" + std::to_string(p) + "_" + std::to_string(i), uint32_t(i)) && ok;
            _exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Opened after all children have ended; the names v0_0 to v3_14 differ, so 4 * 15 = 60 values
    // must be there.
    Registry reg(dir);
    EXPECT_EQ(reg.EnumValues(HKey::CurrentUser, "Software\\P").size(), size_t(kProcs * kWrites));
}

TEST(Registry, DamagedLinesAreSkippedTheRestIsRead) {
    const auto dir = testenv::MakeDir("reg4");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // registry opens it. Four backslashes here are two in the file, which stand for one in the key
    // name.
    std::ofstream(dir / "HKEY_CURRENT_USER.reg") << "QMV registry 1\n"
                                                     "K \"Software\\\\A\"\n"
                                                     "S \"gut\" \"ja\"\n"
                                                     "S \"kaputt\n"
                                                     "D \"zahl\" 99999999999\n"
                                                     "D \"n\" 5\n"
                                                     "Unsinn\n";
    Registry reg(dir);
    // "kaputt" has no closing quote and 99999999999 is above the 32-bit limit of 4294967295. Only
    // those lines and the unknown one are dropped: "n" comes after them and still belongs to
    // Software\A.
    EXPECT_EQ(reg.GetString(HKey::CurrentUser, "Software\\A", "gut"), "ja");
    EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\A", "n"), 5u);
    EXPECT_EQ(reg.ValueType(HKey::CurrentUser, "Software\\A", "zahl"), std::nullopt);
}

// Opened in binary so that line endings are compared as stored. A file that cannot be opened gives
// an empty string.
std::string ReadText(const fsys::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of a later version: what this version reads is read; every other
// line (an unknown kind, a known kind with more than it reads, a key it cannot
// read with the lines after it, lines before the first key) stays with the key
// it follows, and a change keeps the file's first line.
TEST(Registry, LaterVersionKeepsWhatItDoesNotRead) {
    const auto dir = testenv::MakeDir("reg-later");
    const fsys::path file = dir / "HKEY_CURRENT_USER.reg";
    std::ofstream(file) << "QMV registry 2\n"
                           "V 3\n"
                           "K \"Software\\\\A\"\n"
                           "S \"gut\" \"ja\"\n"
                           "X \"neu\" 1 2\n"
                           "S \"mehr\" \"x\" \"y\"\n"
                           "D \"n\" 5\n"
                           "K \"Software\\\\B\" 1\n"
                           "S \"b\" \"1\"\n"
                           "K \"Software\\\\C\"\n"
                           "D \"c\" 7\n";
    // Lines of a later version are kept, not lost, so nothing may be reported; the captured output
    // must be empty.
    testing::internal::CaptureStderr();
    {
        Registry reg(dir);
        EXPECT_EQ(reg.GetString(HKey::CurrentUser, "Software\\A", "gut"), "ja");
        EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\A", "n"), 5u);
        EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\C", "c"), 7u);
        EXPECT_EQ(reg.ValueType(HKey::CurrentUser, "Software\\A", "mehr"), std::nullopt);
        // The extra "1" makes this key line unreadable, so the key does not exist here, and the
        // value line after it must not be counted to Software\A either.
        EXPECT_FALSE(reg.KeyExists(HKey::CurrentUser, "Software\\B"));
        EXPECT_TRUE(reg.SetDword(HKey::CurrentUser, "Software\\A", "neu2", 9));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string written = ReadText(file);
    // The file is written anew from the tree: parent keys get lines of their own, and under A come
    // first the known values, then the lines that were not read. The unread key B moves behind C
    // together with its value line, because a value line belongs to the key line above it.
    EXPECT_EQ(written, "QMV registry 2\n"
                       "V 3\n"
                       "K \"\"\n"
                       "K \"Software\"\n"
                       "K \"Software\\\\A\"\n"
                       "S \"gut\" \"ja\"\n"
                       "D \"n\" 5\n"
                       "D \"neu2\" 9\n"
                       "X \"neu\" 1 2\n"
                       "S \"mehr\" \"x\" \"y\"\n"
                       "K \"Software\\\\C\"\n"
                       "D \"c\" 7\n"
                       "K \"Software\\\\B\" 1\n"
                       "S \"b\" \"1\"\n");
    // Read and written again, it stays as it is.
    {
        Registry again(dir);
        EXPECT_EQ(again.GetDword(HKey::CurrentUser, "Software\\A", "neu2"), 9u);
        // Setting the same value again must give the same bytes; otherwise kept lines could pile
        // up or wander with each change.
        EXPECT_TRUE(again.SetDword(HKey::CurrentUser, "Software\\A", "neu2", 9));
    }
    EXPECT_EQ(ReadText(file), written);
}

// Only "QMV registry N" with N above 1 names a later version.
TEST(Registry, FirstLinesOfOtherVersions) {
    struct Case {
        const char* header;
        bool kept;  // the unknown line survives a change
        const char* end = "\n";  // its line ends
    };
    // Version 1 is the known format, so there an unknown line is damage and is dropped. "0", "2b"
    // and a missing number are no later version and are treated like 1, while "12" shows that the
    // whole number is read, not its first digit. The CR LF cases must give the same result as
    // those with LF.
    const Case cases[] = {
        {"QMV registry 1", false},
        {"QMV registry 2", true},
        {"QMV registry 12", true},
        {"QMV registry 0", false},
        {"QMV registry 2b", false},
        {"QMV registry ", false},
        {"QMV registry 2", true, "\r\n"},
        {"QMV registry 1", false, "\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + (c.end[0] == '\r' ? " CR LF" : ""));
        // The counter gives each case its own folder, since several cases share the same header.
        const auto dir = testenv::MakeDir("reg-version" + std::to_string(n++));
        const fsys::path file = dir / "HKEY_CURRENT_USER.reg";
        std::ofstream(file) << c.header << c.end << "K \"A\"" << c.end << "X \"y\"" << c.end;
        testing::internal::CaptureStderr();
        {
            Registry reg(dir);
            EXPECT_TRUE(reg.SetDword(HKey::CurrentUser, "A", "n", 1));
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string written = ReadText(file);
        // The search includes the LF directly after the quote, so a kept line that came with CR LF
        // must be written with LF alone.
        EXPECT_EQ(written.find("X \"y\"\n") != std::string::npos, c.kept);
        EXPECT_EQ(written.substr(0, written.find('\n')), c.kept ? c.header : "QMV registry 1");
        // Dropping a line must be reported on stderr, and keeping it must be silent.
        EXPECT_EQ(err.empty(), c.kept);
    }
}

TEST(Registry, DefaultLivesUnderXdgConfigHome) {
    Registry::ResetDefault();
    Registry& reg = Registry::Default();
    EXPECT_EQ(reg.Folder(), fsys::path(std::getenv("XDG_CONFIG_HOME")) / "qmv/registry");
    EXPECT_TRUE(reg.SetDword(HKey::CurrentUser, "Software\\T", "v", 1));
    // The reset comes between writing and reading so that the value has to come from the file and
    // not from the instance that set it. The reference taken above is not used after this point.
    Registry::ResetDefault();
    EXPECT_EQ(Registry::Default().GetDword(HKey::CurrentUser, "Software\\T", "v"), 1u);
}

TEST(Registry, UnwritableFolderReportsFailure) {
    // A regular file stands where a folder is needed, so the registry folder cannot be created.
    // This fails for root as well, which a test by permissions would not.
    const auto file = testenv::WriteFile("notafolder", "x");
    Registry reg(file / "registry");
    EXPECT_FALSE(reg.SetString(HKey::CurrentUser, "Software\\X", "a", "b"));
}

// A failed write names the file and the cause and keeps the value for the run;
// the next good write stores it and clears the report.
TEST(Registry, FailedWriteNamesFileAndCause) {
    const auto blocker = testenv::WriteFile("blocked/qmv", "x");
    Registry reg(blocker / "registry");
    EXPECT_EQ(reg.LastWriteError(), "");
    EXPECT_FALSE(reg.SetDword(HKey::CurrentUser, "Software\\X", "n", 7));
    EXPECT_EQ(reg.LastWriteError(), (blocker / "registry" / "HKEY_CURRENT_USER.reg").string() + ": Not a directory");
    // The same failure is available in parts: the text joins file and cause, while path and errno
    // value can be asked for separately.
    EXPECT_EQ(reg.LastWriteFile(), blocker / "registry" / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(reg.LastWriteCode(), ENOTDIR);
    EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\X", "n"), 7u);
    // With the file out of the way the folder can be created. The next write sets only "m", yet it
    // stores the whole root, so the "n" that failed before must be found by the fresh instance
    // below.
    fsys::remove(blocker);
    EXPECT_TRUE(reg.SetDword(HKey::CurrentUser, "Software\\X", "m", 8));
    EXPECT_EQ(reg.LastWriteError(), "");
    EXPECT_EQ(reg.LastWriteFile(), fsys::path());
    EXPECT_EQ(reg.LastWriteCode(), 0);
    EXPECT_EQ(Registry(blocker / "registry").GetDword(HKey::CurrentUser, "Software\\X", "n"), 7u);

    // a read-only folder, as another user (root passes every permission check)
    const auto dir = testenv::MakeDir("readonly_registry");
    const auto rootPerms = fsys::status(testenv::Root()).permissions();
    // The child may run as another user, who needs the execute permission on the test root to
    // reach the folder inside it.
    fsys::permissions(testenv::Root(), rootPerms | fsys::perms::others_exec);
    fsys::permissions(dir, fsys::perms::owner_read | fsys::perms::owner_exec | fsys::perms::others_read |
                               fsys::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root gives up its rights first; the group has to change before the user, because after
        // setuid the process may no longer change its group. Without root the missing write
        // permission of the owner is enough. The exit code tells the parent what went wrong: 3 for
        // the change of user, 1 for a write that succeeded, 2 for a wrong message.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        Registry ro(dir);
        if (ro.SetString(HKey::CurrentUser, "Software\\X", "s", "v")) _exit(1);
        if (ro.LastWriteError() != (dir / "HKEY_CURRENT_USER.reg").string() + ": Permission denied") {
            std::fprintf(stderr, "%s\n", ro.LastWriteError().c_str());
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The permissions are put back before the exit status is judged, because a failing ASSERT
    // leaves the function at once.
    fsys::permissions(dir, fsys::perms::owner_all);
    fsys::permissions(testenv::Root(), rootPerms);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A file the user made read-only is kept and the write reported; the rename
// would replace it whatever its permissions. A writable one is replaced.
TEST(Registry, ReadOnlyFileIsKeptAndTheWriteReported) {
    struct Case {
        const char* name;
        fsys::perms perms;
        bool link;  // the file reached through a link in the registry folder
        bool replaced;
    };
    const auto r = fsys::perms::owner_read | fsys::perms::group_read | fsys::perms::others_read;
    for (const Case& c : {Case{"mode 444", r, false, false}, Case{"mode 400", fsys::perms::owner_read, false, false},
                          Case{"link to mode 444", r, true, false},
                          Case{"mode 644", r | fsys::perms::owner_write, false, true},
                          Case{"mode 664 through a link", r | fsys::perms::owner_write | fsys::perms::group_write,
                               true, true}}) {
        SCOPED_TRACE(c.name);
        const auto dir = testenv::MakeDir(std::string("readonly_file/") + c.name);
        const auto file = dir / "HKEY_CURRENT_USER.reg";
        const std::string before = "QMV registry 1\nK \"Software\\\\X\"\nD \"n\" 1\n";
        const auto real = c.link ? dir / "elsewhere.reg" : file;
        { std::ofstream(real) << before; }
        // The target is a bare file name and so resolves inside the link's own folder.
        if (c.link) fsys::create_symlink(real.filename(), file);
        fsys::permissions(real, c.perms);
        Registry reg(dir);
        EXPECT_EQ(reg.SetDword(HKey::CurrentUser, "Software\\X", "n", 2), c.replaced);
        EXPECT_EQ(reg.LastWriteError(), c.replaced ? "" : file.string() + ": Permission denied");
        EXPECT_EQ(reg.GetDword(HKey::CurrentUser, "Software\\X", "n"), 2u);  // held for the run
        // A new instance reads the file itself: 1 where the write was refused, although the
        // instance above already answers 2.
        EXPECT_EQ(Registry(dir).GetDword(HKey::CurrentUser, "Software\\X", "n"), c.replaced ? 2u : 1u);
        // A replaced file must keep its mode, although a file newly made for the rename would
        // start with a mode of its own. status() follows links, so this looks at the target.
        EXPECT_EQ(fsys::status(file).permissions(), c.perms);
        // A link must still be a link afterwards: the new content goes to the file it points to
        // and does not take the link's place.
        EXPECT_EQ(fsys::is_symlink(file), c.link);
        fsys::permissions(real, fsys::perms::owner_all);
    }
}

}  // namespace
