/*
 * Exercises the file layer against a real folder, reached as drive K through an environment
 * variable. Most tests write with native paths and read back through Windows names in another
 * case, or the other way round, so name lookup is tested along with each operation. Failures are
 * checked by their errno or cause text and by what stays on disk. The later tests cover locks,
 * links, temporary files and the per-user folders; those on folders reset the drive state first,
 * since it is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include <cerrno>
#include <cstdlib>

#include "TestEnv.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "fs/TempFile.h"

namespace fsys = std::filesystem;

namespace {

// Names "ops/x" for the test helper and "K:\x" for the code under test lead to the same file in
// dir.
class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testenv::MakeDir("ops");
        setenv("QMV_DRIVE_K", dir.c_str(), 1);
    }
    void TearDown() override { unsetenv("QMV_DRIVE_K"); }
    fsys::path dir;
};

TEST_F(FileOpsTest, OpenReadWriteAndSize) {
    plat::FileHandle f = plat::OpenFile("K:\\Neu.dat", plat::OpenMode::CreateNew);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f.Write("hello world"));
    EXPECT_TRUE(f.Close());
    // The name differs in case from the existing Neu.dat. Creation must still fail, or the folder
    // would hold two files that are one in Windows eyes.
    EXPECT_FALSE(plat::OpenFile("k:\\neu.DAT", plat::OpenMode::CreateNew));  // exists
    EXPECT_EQ(plat::FileSize("K:\\NEU.DAT"), 11);
    EXPECT_TRUE(plat::IsFile("K:\\NEU.DAT"));
    EXPECT_FALSE(plat::IsFolder("K:\\NEU.DAT"));

    plat::FileHandle r = plat::OpenFile("K:\\neu.dat", plat::OpenMode::Read);
    ASSERT_TRUE(r);
    char buf[5];
    // "hello world" has its "w" at offset 6, so the five bytes from there are "world", the rest of
    // the 11.
    EXPECT_EQ(r.Seek(6, SEEK_SET), 6);
    EXPECT_EQ(r.Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    // Zero marks the end of the file and is no error.
    EXPECT_EQ(r.Read(buf, 5), 0);
    // The descriptor is a plain POSIX one.
    EXPECT_EQ(::lseek(r.fd(), 0, SEEK_SET), 0);

    plat::FileHandle a = plat::OpenFile("K:\\neu.dat", plat::OpenMode::Append);
    EXPECT_TRUE(a.Write("!"));
    a.Close();
    EXPECT_EQ(plat::ReadWholeFile("K:\\neu.dat"), "hello world!");
    // open(2) lets a folder be opened for reading, so the refusal has to come from OpenFile
    // itself.
    EXPECT_FALSE(plat::OpenFile("K:\\", plat::OpenMode::Read));  // a folder is no file
    EXPECT_FALSE(plat::OpenFile("K:\\fehlt.dat", plat::OpenMode::Read));
    EXPECT_EQ(plat::FileSize("K:\\fehlt.dat"), -1);
}

TEST_F(FileOpsTest, LargeSizesAre64Bit) {
    plat::FileHandle f = plat::OpenFile("K:\\big.bin", plat::OpenMode::CreateTruncate);
    // 5 << 30 is 5368709120, more than 32 bits hold; cut to 32 bits it would read back as
    // 1073741824.
    ASSERT_TRUE(f.Truncate(int64_t(5) << 30));  // sparse
    f.Close();
    EXPECT_EQ(plat::FileSize("K:\\BIG.BIN"), int64_t(5) << 30);
    plat::RemoveFile("K:\\big.bin");
}

TEST_F(FileOpsTest, RemoveRenameCopy) {
    testenv::WriteFile("ops/a.txt", "A");
    testenv::WriteFile("ops/b.txt", "B");
    // The last argument forbids replacing. b.txt counts as being in the way although the target is
    // spelled B.TXT.
    EXPECT_FALSE(plat::RenamePath("K:\\A.TXT", "K:\\B.TXT", false));
    EXPECT_EQ(plat::ReadWholeFile("K:\\b.txt"), "B");
    EXPECT_TRUE(plat::RenamePath("K:\\A.TXT", "K:\\c.txt", false));
    EXPECT_FALSE(plat::PathExists("K:\\a.txt"));
    // Without the last argument an existing target is replaced, so b.txt now holds "A".
    EXPECT_TRUE(plat::RenamePath("K:\\C.TXT", "K:\\B.TXT"));
    EXPECT_EQ(plat::ReadWholeFile("K:\\b.txt"), "A");

    EXPECT_TRUE(plat::CopyFileBytes("K:\\b.txt", "K:\\d.txt"));
    EXPECT_EQ(plat::ReadWholeFile("K:\\D.TXT"), "A");
    testenv::WriteFile("ops/e.txt", "E");
    EXPECT_FALSE(plat::CopyFileBytes("K:\\b.txt", "K:\\e.txt", false));
    EXPECT_EQ(plat::ReadWholeFile("K:\\e.txt"), "E");
    // Copying a file onto itself (other case) is refused and keeps the bytes.
    EXPECT_FALSE(plat::CopyFileBytes("K:\\b.txt", "K:\\B.TXT"));
    EXPECT_EQ(plat::ReadWholeFile("K:\\b.txt"), "A");
    // A missing source must be noticed before the target is made, hence the check that x does not
    // exist.
    EXPECT_FALSE(plat::CopyFileBytes("K:\\fehlt", "K:\\x"));
    EXPECT_FALSE(plat::PathExists("K:\\x"));

    EXPECT_TRUE(plat::RemoveFile("K:\\D.txt"));
    EXPECT_FALSE(plat::RemoveFile("K:\\D.txt"));
    // No temporary files stay behind.
    int n = 0;
    // Temporary files made beside a target have names starting with a dot, so each one left behind
    // would add 1.
    for (const auto& e : plat::ListFolder("K:\\")) n += e.name[0] == '.';
    EXPECT_EQ(n, 0);
}

TEST_F(FileOpsTest, FoldersAndListing) {
    EXPECT_TRUE(plat::MakeFolderPath("K:\\eins\\zwei\\drei"));
    EXPECT_TRUE(plat::IsFolder("K:\\EINS\\ZWEI\\DREI"));
    EXPECT_TRUE(plat::MakeFolder("K:\\EINS\\vier"));
    EXPECT_TRUE(plat::MakeFolder("K:\\eins\\VIER"));  // exists already: fine
    EXPECT_TRUE(fsys::is_directory(dir / "eins/vier"));
    // a folder that cannot be made leaves its cause in errno: a file in the way,
    // a read-only parent (as another user: root passes every permission check)
    testenv::WriteFile("ops/datei", "x");
    // Cleared first, so that a value left by an earlier call cannot pass for the cause.
    errno = 0;
    EXPECT_FALSE(plat::MakeFolderPath("K:\\datei\\unter"));
    EXPECT_EQ(errno, ENOTDIR);
    fsys::create_directory(dir / "nurlesen");
    fsys::permissions(dir / "nurlesen", fsys::perms::owner_read | fsys::perms::owner_exec |
                                            fsys::perms::others_read | fsys::perms::others_exec);
    // The child may run as another user, who needs search permission on the folders above
    // "nurlesen". Without it EACCES would come from the path and not from the read-only parent.
    const auto rootPerms = fsys::status(testenv::Root()).permissions();
    fsys::permissions(testenv::Root(), rootPerms | fsys::perms::others_exec);
    fsys::permissions(dir, fsys::perms::owner_all | fsys::perms::others_read | fsys::perms::others_exec);
    // Giving up root cannot be undone, so it is done in a child and the test process keeps its
    // rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after setuid the process would no longer be allowed to change it.
        // The exit codes are 3 for rights not given up, 1 for a folder made after all, 2 for a
        // wrong errno and 0 for EACCES. _exit keeps the child from running the parent's exit
        // handlers and flushing its buffered output.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        errno = 0;
        if (plat::MakeFolderPath("K:\\nurlesen\\neu")) _exit(1);
        _exit(errno == EACCES ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Permissions are restored before the child's status is judged, because a failing ASSERT
    // leaves the test at once.
    fsys::permissions(testenv::Root(), rootPerms);
    fsys::permissions(dir / "nurlesen", fsys::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "EACCES for the read-only parent";
    testenv::WriteFile("ops/eins/Bild.BMP", "12345");
    testenv::WriteFile("ops/eins/text.txt", "1");
    testenv::WriteFile("ops/eins/README", "1");

    auto names = [](const std::vector<plat::DirEntry>& es) {
        std::vector<std::string> r;
        for (const auto& e : es) r.push_back(e.name);
        // A folder's entries come in no promised order, so the names are sorted before comparing.
        std::sort(r.begin(), r.end());
        return r;
    };
    const auto all = plat::ListFolder("K:\\eins");
    // Direct entries alone: "drei" inside "zwei" is missing from the list.
    EXPECT_EQ(names(all), (std::vector<std::string>{"Bild.BMP", "README", "text.txt", "vier", "zwei"}));
    for (const auto& e : all) {
        if (e.name == "Bild.BMP") { EXPECT_EQ(e.size, 5); }
        if (e.name == "zwei") { EXPECT_TRUE(e.isFolder); }
    }
    EXPECT_EQ(names(plat::FindEntries("K:\\eins", "*.bmp")), (std::vector<std::string>{"Bild.BMP"}));
    // The pattern also takes README, which has no dot. With the third argument the count is two
    // above the five names ListFolder gives.
    EXPECT_EQ(names(plat::FindEntries("K:\\eins", "*.*", true)).size(), 7u);
    EXPECT_TRUE(plat::ListFolder("K:\\fehlt").empty());

    // "zwei" still holds "drei", which is itself empty and can go.
    EXPECT_FALSE(plat::RemoveFolder("K:\\eins\\zwei"));  // not empty
    EXPECT_TRUE(plat::RemoveFolder("K:\\eins\\zwei\\drei"));
}

// Names in one-line messages: as they stand when printable UTF-8, else
// quoted as a shell reads them back.
TEST(ShownName, QuotesWhatWouldBreakTheLine) {
    // One unprintable byte is enough to have the whole name quoted: printable runs go into '...'
    // and the other bytes into $'...' with an escape. "a", newline, "b.gif" thus becomes three
    // pieces. An apostrophe alone changes nothing, as in the second case; inside a quoted name it
    // is written '\''. Bytes without a short escape appear in octal, so FF is \377.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"bild.bmp", "bild.bmp"},
        {"M\xC3\xBCll & Co's.gif", "M\xC3\xBCll & Co's.gif"},
        {"a\nb.gif", "'a'$'\\n''b.gif'"},
        {"x\xFFy", "'x'$'\\377''y'"},
        {"\ttab", "$'\\t''tab'"},
        {"it's\r", "'it'\\''s'$'\\r'"},
        {"\xC2\x85", "$'\\302\\205'"},         // C1 control
        {"\xC0\xAF", "$'\\300\\257'"},         // overlong
        {"\xED\xA0\x80", "$'\\355\\240\\200'"},  // surrogate
        {"cut\xE2\x82", "'cut'$'\\342\\202'"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::ShownName(c.name), c.shown) << c.name;
}

TEST(Wildcard, WindowsRules) {
    // The rules differ from a shell's in the dot: "*.*" and "x.*" also match names without one,
    // and "*." matches just those. Case is ignored beyond ASCII too: E4 and C4 are the small and
    // capital a umlaut of Windows-1252. An empty pattern does not match "a", while "*" matches
    // even an empty name.
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"*.*", "README", true},   {"*.*", "a.b.c", true},     {"*.bmp", "BILD.BMP", true},
        {"*.bmp", "bild.bmpx", false}, {"x.*", "x", true},     {"x.*", "x.txt", true},
        {"?.txt", "a.txt", true},  {"?.txt", "ab.txt", false}, {"*.", "noext", true},
        {"*.", "a.b", false},      {"*", "", true},            {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},  {"\xE4*", "\xC4rger", true}, {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FileOpsTest, TimesAndIdentity) {
    testenv::WriteFile("ops/t.txt", "t");
    EXPECT_TRUE(plat::SetFileModified("K:\\T.TXT", 1000000000));
    const auto t = plat::GetFileTimes("K:\\t.txt");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->modified, 1000000000);
    EXPECT_FALSE(plat::GetFileTimes("K:\\fehlt"));

    // 24.12.1999 18:30:10 local time.
    setenv("TZ", "UTC", 1);
    // DOS times are local times, so the zone is fixed to make the expected number hold on any
    // machine; tzset makes the C library take up the new value.
    tzset();
    // The date is in the high word and the time in the low one. Years count from 1980, so 19 is
    // 1999, and seconds are stored halved, so 5 is 10.
    const uint32_t dos = ((19u << 9 | 12u << 5 | 24u) << 16) | (18u << 11 | 30u << 5 | 5u);
    EXPECT_EQ(plat::DosDateTimeToUnix(dos), 946060210);
    EXPECT_EQ(plat::DosDateTimeToUnix(0), -1);  // month 0
    EXPECT_TRUE(plat::SetFileModifiedFromDos("K:\\t.txt", dos));
    EXPECT_EQ(plat::GetFileTimes("K:\\t.txt")->modified, 946060210);
    // A link in the file's place is not followed.
    testenv::WriteFile("ops/ziel.txt", "z");
    fsys::create_symlink(dir / "ziel.txt", dir / "link.txt");
    // Gives the link's target a known time first. Had the link been followed, the target would
    // show 946060210 afterwards.
    ASSERT_TRUE(plat::SetFileModified("K:\\ziel.txt", 1000000000));
    EXPECT_FALSE(plat::SetFileModifiedFromDos("K:\\link.txt", dos));
    EXPECT_EQ(plat::GetFileTimes("K:\\ziel.txt")->modified, 1000000000);
    EXPECT_FALSE(plat::SetFileModifiedFromDos("K:\\fehlt.txt", dos));

    // Other case, other slash, same file: the comparison goes by the file and not by the text of
    // the path.
    EXPECT_TRUE(plat::SameFile("K:\\t.txt", "k:/T.TXT"));
    testenv::WriteFile("ops/u.txt", "t");
    // Equal contents do not make two files one.
    EXPECT_FALSE(plat::SameFile("K:\\t.txt", "K:\\u.txt"));
    // Equal paths are not enough either: a file that does not exist is not the same as itself.
    EXPECT_FALSE(plat::SameFile("K:\\fehlt", "K:\\fehlt"));
}

// A stamp changes with the file; an executable is a runnable regular file; a
// lock keeps a second process waiting until it is released.
TEST_F(FileOpsTest, StampExecutableAndLock) {
    testenv::WriteFile("ops/s.txt", "eins");
    const std::string before = plat::FileStampNative(dir / "s.txt");
    EXPECT_EQ(plat::FileStampNative(dir / "s.txt"), before);
    // The new text has 13 bytes against 4, so the files differ in size even if both writes fall
    // into one tick of the clock.
    testenv::WriteFile("ops/s.txt", "zwei und drei");
    EXPECT_NE(plat::FileStampNative(dir / "s.txt"), before);
    // A missing file has a stamp of its own, so its appearing later counts as a change.
    EXPECT_EQ(plat::FileStampNative(dir / "fehlt"), "-");

    ::chmod((dir / "s.txt").c_str(), 0755);
    EXPECT_TRUE(plat::IsExecutableFileNative(dir / "s.txt"));
    ::chmod((dir / "s.txt").c_str(), 0644);
    EXPECT_FALSE(plat::IsExecutableFileNative(dir / "s.txt"));
    // Folders carry execute bits as well, so the bits alone do not decide.
    EXPECT_FALSE(plat::IsExecutableFileNative(dir));
    EXPECT_FALSE(plat::IsExecutableFileNative(dir / "fehlt"));

    // A lock that cannot be opened, here for want of the folder, leaves Held false instead of
    // waiting or throwing.
    EXPECT_FALSE(plat::PathLock(dir / "fehlt" / "x", true).Held());
    // Atomic because the second thread writes it while this one reads it.
    std::atomic<bool> got{false};
    // Declared outside the block so that join comes after the lock is released. Joining inside
    // would wait for a thread that is itself waiting for the lock.
    std::thread other;
    {
        plat::PathLock lock(dir / ".lock", false);
        ASSERT_TRUE(lock.Held());
        // flock locks open files, not processes: a second opening waits too.
        other = std::thread([&] { got = plat::PathLock(dir / ".lock", false).Held(); });
        EXPECT_FALSE(got) << "a second lock while the first is held";
    }
    other.join();
    EXPECT_TRUE(got);
    // The folder itself can be locked as well, without a lock file in it.
    EXPECT_TRUE(plat::PathLock(dir, true).Held());
}

TEST_F(FileOpsTest, AtomicWriteReplacesWhole) {
    EXPECT_TRUE(plat::WriteFileAtomic("K:\\Score.dat", "first"));
    // The second name differs in case and must replace Score.dat rather than make a second file;
    // the old spelling stays on disk.
    EXPECT_TRUE(plat::WriteFileAtomic("K:\\SCORE.DAT", "2"));
    // The second text is shorter than the first, so bytes left over from "first" would show.
    EXPECT_EQ(plat::ReadWholeFile("K:\\score.dat"), "2");
    EXPECT_TRUE(fsys::exists(dir / "Score.dat"));
    // The missing folder is not made on the way; the write fails.
    EXPECT_FALSE(plat::WriteFileAtomic("K:\\fehlt\\x.dat", "x"));
}

// A link in the place of a new file is neither followed nor replaced.
TEST_F(FileOpsTest, CreateNoFollowRefusesLinks) {
    testenv::WriteFile("ops/ziel.txt", "keep");
    fsys::create_symlink(dir / "ziel.txt", dir / "link.txt");
    // A link to nothing: an ordinary creating open would follow it and make fehlt.txt, which is
    // checked further down.
    fsys::create_symlink(dir / "fehlt.txt", dir / "lose.txt");
    for (const char* name : {"link.txt", "lose.txt"}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_FALSE(plat::CreateFileNoFollow(dir / name));
        EXPECT_EQ(errno, ELOOP);
        // Asked without following, so Link shows that the entry was not replaced by a file.
        EXPECT_EQ(plat::QueryPathNative(dir / name, false).kind, plat::EntryKind::Link);
    }
    EXPECT_EQ(plat::ReadWholeFileNative(dir / "ziel.txt"), "keep");
    EXPECT_FALSE(fsys::exists(dir / "fehlt.txt"));

    plat::FileHandle f = plat::CreateFileNoFollow(dir / "neu.sh", 0600);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f.Write("#!"));
    // The file starts at 0600 and gets its final bits through the open handle. 0755 must be read
    // back exactly, with nothing taken off by the umask.
    EXPECT_TRUE(f.SetPermissions(0755));
    // Set after the write, since writing would move the modification time to now.
    EXPECT_TRUE(f.SetModified(1000000000));
    f.Close();
    const plat::EntryInfo info = plat::QueryPath("K:\\NEU.SH", false);
    EXPECT_EQ(info.kind, plat::EntryKind::File);
    EXPECT_EQ(info.perm, 0755u);
    EXPECT_EQ(info.size, 2);
    EXPECT_EQ(plat::GetFileTimes("K:\\neu.sh")->modified, 1000000000);
    EXPECT_TRUE(plat::SetPermissionsNative(dir / "neu.sh", 0644));
    EXPECT_EQ(plat::QueryPathNative(dir / "neu.sh", true).perm, 0644u);
    EXPECT_TRUE(plat::RemoveFileNative(dir / "neu.sh"));
    EXPECT_EQ(plat::QueryPathNative(dir / "neu.sh", true).kind, plat::EntryKind::Missing);
}

TEST_F(FileOpsTest, QueryFollowsLinksOnlyWhenAsked) {
    fsys::create_directory(dir / "ordner");
    fsys::create_directory_symlink(dir / "ordner", dir / "zeiger");
    EXPECT_EQ(plat::QueryPathNative(dir / "ordner", false).kind, plat::EntryKind::Folder);
    EXPECT_EQ(plat::QueryPathNative(dir / "zeiger", false).kind, plat::EntryKind::Link);
    EXPECT_EQ(plat::QueryPathNative(dir / "zeiger", true).kind, plat::EntryKind::Folder);
    EXPECT_EQ(plat::ResolvedPathNative(dir / "zeiger"), plat::ResolvedPathNative(dir / "ordner"));
    // A name that does not exist yet has no resolved path. With the second argument true the
    // folder above it is resolved and the name added, which turns "zeiger/neu" into "ordner/neu".
    EXPECT_TRUE(plat::ResolvedPathNative(dir / "zeiger" / "neu").empty());
    EXPECT_EQ(plat::ResolvedPathNative(dir / "zeiger" / "neu", true), plat::ResolvedPathNative(dir / "ordner") / "neu");
}

// Failures name their cause in the system's words.
TEST_F(FileOpsTest, FailuresCarryTheCause) {
    testenv::WriteFile("ops/datei", "x");
    std::string cause;
    EXPECT_FALSE(plat::ReadWholeFileNative(dir / "fehlt", &cause));
    // Spelled out here, where the checks below use ErrorText: this one also holds the wording in
    // place.
    EXPECT_EQ(cause, "No such file or directory");
    EXPECT_FALSE(plat::ReadWholeFileNative(dir, &cause));
    EXPECT_EQ(cause, plat::ErrorText(EISDIR));
    // A device is refused unopened: some never end.
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        EXPECT_FALSE(plat::ReadWholeFileNative(device, &cause)) << device;
        EXPECT_EQ(cause, "not a regular file");
    }
    // A file in the middle of the path gives ENOTDIR, as MakeFolderPath does for Windows names.
    EXPECT_FALSE(plat::MakeFolderPathNative(dir / "datei" / "sub", &cause));
    EXPECT_EQ(cause, plat::ErrorText(ENOTDIR));
    EXPECT_TRUE(plat::MakeFolderPathNative(dir / "a" / "b", &cause));
    // The folder "a" made just above is left out; files alone are listed.
    EXPECT_EQ(plat::FilesInFolderNative(dir), std::vector<fsys::path>{dir / "datei"});
}

TEST_F(FileOpsTest, TemporaryFilesAreNewAndDistinct) {
    std::string a, b;
    plat::FileHandle fa = plat::CreateTempFileIn("K:\\", "QMV", ".tmp", &a);
    // The folder is given without its backslash this time; both forms have to work.
    plat::FileHandle fb = plat::CreateTempFileIn("K:", "QMV", ".tmp", &b);
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, 6), "K:\\QMV");
    EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
    EXPECT_TRUE(plat::IsFile(a));
    EXPECT_EQ(plat::FileSize(b), 0);
    EXPECT_TRUE(fa.Write("x"));
    // The slash in the prefix would lead out of the folder, so the name is refused. The next call
    // fails for its drive, to which the fixture gives no folder.
    EXPECT_FALSE(plat::CreateTempFileIn("K:\\", "../x", "", nullptr));
    EXPECT_FALSE(plat::CreateTempFileIn("Q:\\", "x", "", nullptr));

    // The result is a name and no handle, and the file stays until somebody removes it, as the
    // last line here does.
    const std::string t = plat::MakeTempFile("qmv");
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(plat::IsFile(t));
    EXPECT_TRUE(plat::RemoveFile(t));
}

TEST(Folders, PerUserFolders) {
    plat::ResetDrives();
    // Needs XDG_DATA_HOME to be set by the test environment: a path cannot be built from a null
    // pointer. The same goes for XDG_CONFIG_HOME below.
    const fsys::path data = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(plat::DataHome(), data);
    EXPECT_EQ(plat::ConfigHome(), fsys::path(std::getenv("XDG_CONFIG_HOME")));
    EXPECT_EQ(plat::WindowsFolderNative(), data / "qmv/windows");
    EXPECT_EQ(plat::SystemFolderNative(), data / "qmv/windows/system");
    // The system folder lies inside the Windows folder, and both must exist on disk once they have
    // been asked for.
    EXPECT_TRUE(fsys::is_directory(data / "qmv/windows/system"));
    // Holds when drive C stands for the folder above .local/share.
    EXPECT_EQ(plat::WindowsFolder(), "C:\\.local\\share\\qmv\\windows");
    EXPECT_TRUE(plat::IsFolder(plat::SystemFolder()));
}

TEST(Folders, ProgramFilesReadMineFirstWriteMine) {
    plat::ResetDrives();
    const auto prog = testenv::MakeDir("bin/zirp");
    plat::SetProgramFolder(prog);
    plat::SetProgramName("zirp");
    testenv::WriteFile("bin/zirp/ZIRP.INI", "shipped");
    // The user has no copy yet, so reading falls back to the file shipped in the program folder.
    EXPECT_EQ(plat::ReadWholeFile(plat::ProgramFileForRead("ZIRP.INI")), "shipped");

    // Writing goes to the user's data folder and never to the program folder, which may be
    // read-only for the user.
    const std::string w = plat::ProgramFileForWrite("zirp.ini");
    EXPECT_EQ(w, plat::UserDataFolder() + "\\zirp.ini");
    EXPECT_TRUE(plat::WriteFileAtomic(w, "mine"));
    // The user's copy now hides the shipped one, although it was written as zirp.ini and is asked
    // for as ZIRP.INI. The shipped file must keep its contents.
    EXPECT_EQ(plat::ReadWholeFile(plat::ProgramFileForRead("ZIRP.INI")), "mine");
    EXPECT_EQ(plat::ReadWholeFile(plat::ToWindowsPath(prog / "ZIRP.INI")), "shipped");
    EXPECT_EQ(plat::ProgramFolderNative(), prog);
}

}  // namespace
