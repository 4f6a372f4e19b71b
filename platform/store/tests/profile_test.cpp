#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "TestEnv.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "store/Profile.h"

namespace fsys = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testenv::MakeDir("ini");
        setenv("QMV_DRIVE_I", dir.c_str(), 1);
    }
    void TearDown() override { unsetenv("QMV_DRIVE_I"); }
    // Writes through the native test folder but returns the drive path. Both name the same file
    // only because SetUp() made its folder under the same name, "ini".
    std::string Write(const std::string& name, const std::string& bytes) {
        testenv::WriteFile("ini/" + name, bytes);
        return "I:\\" + name;
    }
    // The result is dereferenced unchecked, so the file must exist. The bytes are compared as they
    // are, line endings included.
    std::string Read(const std::string& name) { return *plat::ReadWholeFile("I:\\" + name); }
    fsys::path dir;
};

// One file holding the awkward cases together: a key before any section, blanks around names, an
// unclosed quote, a key and a section that occur twice, a section with bare LF, and a last line
// without a line end.
const char kOdd[] =
    "; comment=not a key\r\n"
    "orphan=before any section\r\n"
    "  [ Messages ]  \r\n"
    "\tNOWAVE =   Kein Ger\xE4t vorhanden   \r\n"
    "Quoted=\"  in quotes  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "NoValue\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "Eq=a=b\r\n"
    "[messages]\r\n"
    "Later=hidden by the first section\r\n"
    "[Zahlen]\r\n"
    "a=42\r\n"
    "b= -17 Punkte\r\n"
    "c=abc\r\n"
    "d=4294967297\r\n"
    "e=+8\r\n"
    "f=\r\n"
    "[Last]\n"
    "x=no newline at end";

TEST_F(ProfileTest, ReadsWithWindowsRules) {
    const std::string f = Write("odd.ini", kOdd);
    struct Case { const char* section; const char* key; const char* expected; };
    // Lookups ignore case, and a line splits at its first '=', so "Eq=a=b" gives "a=b". One
    // matching pair of quotes is removed and the blanks inside it stay; "Half" has no closing
    // quote and keeps its opening one. "Empty=" is a present, empty value, so the default is not
    // used.
    const Case cases[] = {
        {"MESSAGES", "nowave", "Kein Ger\xE4t vorhanden"},
        {"Messages", "Quoted", "  in quotes  "},
        {"Messages", "Single", "x"},
        {"Messages", "Half", "\"open"},
        {"Messages", "Empty", ""},
        {"Messages", "NoValue", "def"},   // a line without '=' has no value
        {"Messages", "dup", "first"},
        {"Messages", "Eq", "a=b"},
        {"Messages", "Later", "def"},     // only the first section of a name counts
        {"Messages", "orphan", "def"},
        {"Messages", "; comment", "def"},
        {"Fehlt", "a", "def"},
        {"Last", "x", "no newline at end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::GetPrivateProfileString(c.section, c.key, "def", f), c.expected) << c.key;
    EXPECT_EQ(plat::GetPrivateProfileString("Fehlt", "a", "  def  ", f), "  def");  // default loses trailing blanks
    EXPECT_EQ(plat::GetPrivateProfileString("a", "b", "d", "I:\\fehlt.ini"), "d");
}

TEST_F(ProfileTest, Integers) {
    const std::string f = Write("odd.ini", kOdd);
    struct Case { const char* key; int32_t expected; };
    // Parsing takes a sign and digits and stops at the first other character, so "-17 Punkte"
    // gives -17 and "abc" gives 0, not the default. 4294967297 is 2^32 + 1 and wraps to 1. An
    // empty value counts like a missing key and gives the default 5.
    const Case cases[] = {{"a", 42}, {"b", -17}, {"c", 0}, {"d", 1}, {"e", 8}, {"f", 5}, {"fehlt", 5}};
    for (const auto& c : cases) EXPECT_EQ(plat::GetPrivateProfileInt("zahlen", c.key, 5, f), c.expected) << c.key;
}

TEST_F(ProfileTest, ListsAndBuffers) {
    const std::string f = Write("odd.ini", kOdd);
    // The second [messages] is not listed again, and names come back trimmed, in file order and in
    // the spelling of the file.
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(f), (std::vector<std::string>{"Messages", "Zahlen", "Last"}));
    EXPECT_EQ(plat::GetPrivateProfileKeys("zahlen", f), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    char buf[64];
    uint32_t n = plat::GetPrivateProfileString(nullptr, nullptr, nullptr, buf, sizeof buf, f);
    // The returned count leaves out the last terminator, hence n + 1. The names with their
    // terminators take 9 + 7 + 5 = 21 characters, and the closing one makes 22.
    EXPECT_EQ(std::string(buf, n + 1), std::string("Messages\0Zahlen\0Last\0\0", 22));
    n = plat::GetPrivateProfileString("Zahlen", nullptr, nullptr, buf, sizeof buf, f);
    // Six keys of two characters each make 12; the 13th character is the literal's own terminator,
    // which stands for the list's closing one.
    EXPECT_EQ(std::string(buf, n + 1), std::string("a\0b\0c\0d\0e\0f\0", 13));
    // Cut lists end with two terminators and report size - 2.
    n = plat::GetPrivateProfileString(nullptr, nullptr, nullptr, buf, 12, f);
    // Of the 12 characters two go to the terminators, which leaves 10 for "Messages", its
    // terminator and the "Z" of the next name.
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buf, 12), std::string("Messages\0Z\0\0", 12));
    // A cut value reports size - 1.
    n = plat::GetPrivateProfileString("Messages", "NOWAVE", "", buf, 5, f);
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "Kein");
    // A null default acts as an empty one when nothing is found.
    n = plat::GetPrivateProfileString("x", "y", nullptr, buf, sizeof buf, f);
    EXPECT_EQ(n, 0u);
    EXPECT_STREQ(buf, "");
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
    const std::string f = Write("w.ini", "; Kopf\r\n[A]\r\nx = 1 ; bleibt\r\n\r\n[B]\r\ny=2\r\n");
    // The line is rebuilt as key=value: the blanks around '=' and the text after the old value go,
    // while the key keeps the file's spelling "x" although "X" was passed.
    EXPECT_TRUE(plat::WritePrivateProfileString("a", "X", "neu", f));
    // A new key goes after the section's last filled line, ahead of the blank line that separates
    // it from [B].
    EXPECT_TRUE(plat::WritePrivateProfileString("A", "z", "3", f));
    // A new section is added at the end after a blank line. The blanks around the value are
    // written as given and dropped only when it is read.
    EXPECT_TRUE(plat::WritePrivateProfileString("C", "k", " v ", f));
    EXPECT_EQ(Read("w.ini"), "; Kopf\r\n[A]\r\nx=neu\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk= v \r\n");
    EXPECT_EQ(plat::GetPrivateProfileString("c", "K", "", f), "v");

    EXPECT_TRUE(plat::WritePrivateProfileString("A", "x", nullptr, f));  // delete a key
    // The section goes up to the next header, its trailing blank line included, so a single blank
    // line is left between [A] and [C].
    EXPECT_TRUE(plat::WritePrivateProfileString("b", nullptr, nullptr, f));  // delete a section
    EXPECT_EQ(Read("w.ini"), "; Kopf\r\n[A]\r\nz=3\r\n\r\n[C]\r\nk= v \r\n");
    // Deleting a section that is not there counts as success, but a write without a section name
    // is refused.
    EXPECT_TRUE(plat::WritePrivateProfileString("Fehlt", nullptr, nullptr, f));
    EXPECT_FALSE(plat::WritePrivateProfileString(nullptr, "a", "b", f));
}

TEST_F(ProfileTest, NewFilesAndLineEndings) {
    EXPECT_TRUE(plat::WritePrivateProfileString("S", "k", "v", std::string("I:\\neu.ini")));
    EXPECT_EQ(Read("neu.ini"), "[S]\r\nk=v\r\n");
    // A new file gets CR LF, but an existing file with bare LF keeps that style for added lines.
    const std::string unix = Write("unix.ini", "[S]\nk=v\n");
    EXPECT_TRUE(plat::WritePrivateProfileString("S", "j", "w", unix));
    EXPECT_EQ(Read("unix.ini"), "[S]\nk=v\nj=w\n");
    // A missing folder is not created; the write fails.
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "k", "v", std::string("I:\\fehlt\\x.ini")));
}

// An ini file the user made read-only is kept (the write fails as a write into
// it would); a writable one in the same folder is replaced.
TEST_F(ProfileTest, ReadOnlyFileIsKept) {
    const std::string ro = Write("ro.ini", "[S]\r\nk=v\r\n"), rw = Write("rw.ini", "[S]\r\nk=v\r\n");
    fsys::permissions(dir / "ro.ini", fsys::perms::owner_read | fsys::perms::group_read | fsys::perms::others_read);
    // Cleared first, so that the EACCES below can only come from this write.
    errno = 0;
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "k", "neu", ro));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(plat::WritePrivateProfileString("S", nullptr, nullptr, ro));
    EXPECT_EQ(Read("ro.ini"), "[S]\r\nk=v\r\n");
    EXPECT_TRUE(plat::WritePrivateProfileString("S", "k", "neu", rw));
    EXPECT_EQ(Read("rw.ini"), "[S]\r\nk=neu\r\n");
    // Gives the write permission back so that the file can be opened for writing again.
    fsys::permissions(dir / "ro.ini", fsys::perms::owner_all);
}

TEST_F(ProfileTest, LineBreaksCannotInjectLines) {
    const std::string f = Write("i.ini", "[S]\r\nk=v\r\n");
    // Each of these would change the file's structure: a line break starts new lines, "]" ends the
    // header early, "=" moves the split between key and value, and a leading "[" turns the key
    // line into a header. The write must be refused whole, leaving the file as it was.
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "k", "a\r\n[Boese]\r\nx=1", f));
    EXPECT_FALSE(plat::WritePrivateProfileString("S]x", "k", "v", f));
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "a=b", "v", f));
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "[k", "v", f));
    EXPECT_EQ(Read("i.ini"), "[S]\r\nk=v\r\n");
}

// A write reads the file, changes it and replaces it whole, so two overlapping writers could each
// drop the other's key. Every child uses its own key names, k0_0 to k3_14, so 4 * 15 = 60 keys
// must remain.
TEST_F(ProfileTest, WritersInSeveralProcessesLoseNothing) {
    const std::string f = Write("shared.ini", "[S]\r\n");
    constexpr int kProcs = 4, kWrites = 15;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kWrites; ++i)
                ok = plat::WritePrivateProfileString("S", "k" + std::to_string(p) + "_" + std::to_string(i), "1", f) && ok;
            // _exit leaves without running the parent's exit handlers or flushing its copied
            // buffers a second time. The exit code is the child's only report.
            _exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(plat::GetPrivateProfileKeys("S", f).size(), size_t(kProcs * kWrites));
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsFolder) {
    // Only a name without a folder is put into the Windows folder; a full path passes through
    // unchanged.
    EXPECT_EQ(plat::ProfilePath("QMV.INI"), plat::WindowsFolder() + "\\QMV.INI");
    EXPECT_EQ(plat::ProfilePath("I:\\x.ini"), "I:\\x.ini");
    EXPECT_TRUE(plat::WritePrivateProfileString("EDITOR", "TAB", "5", std::string("qmv.ini")));
    EXPECT_TRUE(fsys::exists(plat::WindowsFolderNative() / "qmv.ini"));
    // The file was written as qmv.ini and is read as QMV.INI, so the file name too must be found
    // regardless of case on a case-sensitive file system.
    EXPECT_EQ(plat::GetPrivateProfileInt("editor", "tab", 0, "QMV.INI"), 5);
}

// The calls without a file argument work on win.ini in the Windows folder, with the same rules on
// case.
TEST_F(ProfileTest, WinIni) {
    EXPECT_EQ(plat::GetProfileString("intl", "sDate", "."), ".");
    EXPECT_TRUE(plat::WriteProfileString("mci extensions", "wav", "waveaudio"));
    EXPECT_EQ(plat::GetProfileString("MCI Extensions", "WAV", ""), "waveaudio");
    EXPECT_TRUE(plat::WriteProfileString("intl", "iCountry", "49"));
    EXPECT_EQ(plat::GetProfileInt("intl", "icountry", 0), 49);
    EXPECT_TRUE(fsys::exists(plat::WindowsFolderNative() / "win.ini"));
}

}  // namespace
