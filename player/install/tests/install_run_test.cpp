// Installation runs over archives made by our archive writer, the recording
// group service and the emulated registry.
#include <QTimer>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "InstallFixture.h"
#include "fs/StagedFile.h"
#include "install/InstallRun.h"
#include "setupformats/Lzss.h"
#include "store/Profile.h"
#include "sys/Clock.h"

// Every file sync of the program, counted.
static std::atomic<int> g_fileSyncs{0};
// A function of this name in the test program is found before the C library's, so calls from the
// installer's code are counted here. RTLD_NEXT then finds the real fsync, which still does the
// work.
extern "C" int fsync(int fd) {
    using SyncFn = int (*)(int);
    static const auto real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    ++g_fileSyncs;
    return real(fd);
}

namespace {

// Its first line marks it as a script; the tests expect the installed file to become executable
// even though it is called VIEW.EXE.
const std::string kScript = "#!/bin/sh\necho view\n";

TInstallOptionen Options(const std::string& target, uint32_t flags, int16_t createGroup) {
    TInstallOptionen o;
    o.TargetFolder = target;
    o.Flags = flags;
    o.CreateGroup = createGroup;
    o.GroupName = "Demo";
    o.AddAssociation({"TXT", "view.exe", "Textdatei"});
    o.AddAssociation({"BMP", "fehlt.exe", "Bild"});
    o.AddProgramItem({"view.exe", "Betrachter"});
    o.AddProgramItem({"readme", "Lies mich"});
    o.AddProgramItem({"nix.exe", "Nichts"});
    return o;
}

class InstallRunTest : public InstallFixture {
protected:
    void StandardArchive() {
        MakeArchive({{"", "VIEW.EXE", kScript},
                     {"", "README.TXT", "Bitte lesen.\r\n"},
                     {" \\TOOLS\\ ", "VIEW.EXE", std::string(3000, 'v')},
                     {"TOOLS", "EMPTY.DAT", ""}});
    }
};

// Follows one complete run from the options to the uninstall record: files and their permissions,
// registry entries, group commands, boxes in order, and the exact text of Uninstall.ini.
TEST_F(InstallRunTest, InstallsFilesAssociationsGroupAndRecord) {
    StandardArchive();
    // The blanks around the target and its doubled backslash are deliberate; the run must store it
    // as C:\APP\.
    Load(Options(" C:\\APP\\\\ ", 0x11, 1));
    plat::RecordingProgramGroups groups;
    plat::MessageBoxResponder boxes;
    plat::FakeClock clock;
    // Lets the 2000 ms wait after connecting pass on the fake clock instead of in real time.
    clock.SetAutoAdvance(true);
    RunInstallation("demo", "Titel");

    EXPECT_EQ(Set().Options.TargetFolder, "C:\\APP\\");
    EXPECT_EQ(Set().Busy, 0);
    // TXT was added first but sits at index 1, behind BMP, and its program name is now in upper
    // case.
    EXPECT_EQ(Set().Options.Associations[1].ProgramName, "VIEW.EXE");
    EXPECT_EQ(Slurp(c / "APP" / "VIEW.EXE"), kScript);
    EXPECT_EQ(Slurp(c / "APP" / "TOOLS" / "VIEW.EXE"), std::string(3000, 'v'));
    EXPECT_TRUE(fsys::exists(c / "APP" / "TOOLS" / "EMPTY.DAT"));
    // The script gets the owner's execute right and the plain text does not.
    EXPECT_NE(fsys::status(c / "APP" / "VIEW.EXE").permissions() & fsys::perms::owner_exec, fsys::perms::none);
    EXPECT_EQ(fsys::status(c / "APP" / "README.TXT").permissions() & fsys::perms::owner_exec, fsys::perms::none);

    // C:\APP\TOOLS\VIEW.EXE sorts before C:\APP\VIEW.EXE: the last match wins.
    auto& reg = plat::Registry::Default();
    EXPECT_EQ(reg.GetString(plat::HKey::ClassesRoot, ".TXT", ""), "TXT_auto_file");
    EXPECT_EQ(reg.GetString(plat::HKey::ClassesRoot, "TXT_auto_file\\shell\\open\\command", ""),
              "\"C:\\APP\\VIEW.EXE\" %1");
    EXPECT_EQ(reg.GetString(plat::HKey::ClassesRoot, "TXT_auto_file", ""), "Textdatei");
    // Its program was not installed, so the extension must not be registered at all.
    EXPECT_FALSE(reg.KeyExists(plat::HKey::ClassesRoot, ".BMP"));

    // The group goes out as two strings, first the group with its items and then the command to
    // show it. README comes before VIEW although it was added later, and nix.exe is left out.
    // Paths are quoted in each case, titles only when they hold a blank: "Lies mich" is,
    // Betrachter is not.
    EXPECT_EQ(groups.Commands,
              (std::vector<std::string>{"[CreateGroup(Demo)][AddItem(\"C:\\APP\\README.TXT\",\"Lies mich\")]"
                                        "[AddItem(\"C:\\APP\\VIEW.EXE\",Betrachter)]"
                                        "[AddItem(\"C:\\APP\\Uninstall.exe\",\"Demo Deinstallation\")]",
                                        "[ShowGroup(Demo,1)]"}));
    EXPECT_EQ(groups.Disconnects, 1);
    // The failed association comes first, then the failed program item, and the completion box
    // last.
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                "Fehler bei Verkn\xFCpfung der Dateiendung:\nBMP mit:\nFEHLT.EXE",
                                "Fehler bei Erzeugung des Programmeintrags:\nNichts mit:\nNIX.EXE",
                                "Die Installation wurde abgeschlossen."}));
    EXPECT_EQ(boxes.Calls()[2].flags, plat::MB_OK | plat::MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Calls()[2].caption, "Titel");

    // Two folder records name TOOLS; each is listed.
    auto date = [&](const char* rel) {
        // The dates depend on when the test runs, so they are read from the installed files and
        // formatted by the same function the record uses.
        return FileDateText(plat::GetFileTimes(std::string("C:\\APP\\") + rel)->modified);
    };
    // The record lists files by full path in sorted order, and the three folders are the target
    // plus one entry for each TOOLS record. BMP appears under EXT although its association failed.
    const std::string expected =
        "[DELMODE]\r\nMODE=1\r\n"
        "\r\n[TARGET]\r\nPATH=C:\\APP\\\r\n"
        "\r\n[FILES]\r\nNUMFILES=4\r\n"
        "FILE0=C:\\APP\\README.TXT\r\nFILEDATE0=" + date("README.TXT") + "\r\n"
        "FILE1=C:\\APP\\TOOLS\\EMPTY.DAT\r\nFILEDATE1=" + date("TOOLS\\EMPTY.DAT") + "\r\n"
        "FILE2=C:\\APP\\TOOLS\\VIEW.EXE\r\nFILEDATE2=" + date("TOOLS\\VIEW.EXE") + "\r\n"
        "FILE3=C:\\APP\\VIEW.EXE\r\nFILEDATE3=" + date("VIEW.EXE") + "\r\n"
        "\r\n[DIRS]\r\nNUMDIRS=3\r\nDIR0=C:\\APP\\\r\nDIR1=C:\\APP\\TOOLS\\\r\nDIR2=C:\\APP\\TOOLS\\\r\n"
        "\r\n[GROUPNAME]\r\nNAME=Demo\r\n"
        "\r\n[EXT]\r\nNUMEXT=2\r\nEXT0=BMP\r\nEXT1=TXT\r\n";
    EXPECT_EQ(Slurp(c / "APP" / "Uninstall.ini"), expected);
}

TEST_F(InstallRunTest, ModeBitsAndGroupSwitch) {
    struct Case {
        uint32_t flags;
        int16_t group;
        // Bit 0x20 gives mode 2 even beside 0x10 and 0x08, as in 0x38. Without it 0x10 gives 1, as
        // in 0x18 and 0x11, and 0x08 alone gives 0. With none of the three, as in 0x01, the mode
        // is 2 again.
        std::string mode;
    } cases[] = {{0x38, 1, "2"}, {0x18, 1, "1"}, {0x01, 1, "2"}, {0x08, 0, "0"}, {0x11, 0, "1"}};
    StandardArchive();
    for (const auto& k : cases) {
        Load(Options("C:\\APP", k.flags, k.group));
        plat::RecordingProgramGroups groups;
        plat::MessageBoxResponder boxes;
        plat::FakeClock clock;
        clock.SetAutoAdvance(true);
        RunInstallation("Demo", "T");
        const std::string ini = "C:\\APP\\Uninstall.ini";
        EXPECT_EQ(plat::GetPrivateProfileString("DELMODE", "MODE", "", ini), k.mode) << k.flags;
        // The folder stays between the cases, so the fourth one finds a record that names the
        // group Demo. Reading "-" there shows that a new record replaces the old one instead of
        // being merged into it.
        EXPECT_EQ(plat::GetPrivateProfileString("GROUPNAME", "NAME", "-", ini), k.group ? "Demo" : "-");
        EXPECT_EQ(groups.Connects, k.group ? 1 : 0);
        // Bit 0x01 adds the uninstaller's item to the group, which can be seen only when a group
        // is made.
        if (k.group && (k.flags & 1)) {
            ASSERT_FALSE(groups.Commands.empty());
            EXPECT_NE(groups.Commands[0].find("Deinstallation"), std::string::npos);
        }
    }
}

// Each case must end in exactly one box, with no target folder, no group command and the busy mark
// cleared.
TEST_F(InstallRunTest, RefusedTargetsNamesAndArchivesWriteNothing) {
    fsys::create_directories(root / "outside");
    // C:\LINK\APP looks like a folder on C: but leads out of it, so the target has to be judged by
    // where it really ends.
    fsys::create_symlink(root / "outside", c / "LINK");
    struct Case {
        std::string target;
        std::string archive;  // "" = the standard one
        std::string message;
    };
    const std::string invalid = "Ung\xFCltiges Zielverzeichnis:\n";
    const std::string noDrive = "\nDer Pfad nennt kein Laufwerk.";
    const std::string outside = "\nInstalliert wird nur in einen Ordner unterhalb des Home-Ordners " + c.string() + ".";
    const std::string archive = (d / "CD" / "SETUP.DAT").string();
    const Case cases[] = {
        {"", "", invalid.substr(0, invalid.size() - 1) + noDrive},
        {"\\", "", invalid + "\\" + noDrive},
        {"APP", "", invalid + "APP\\" + noDrive},
        {"C:\\", "", invalid + c.string() + outside},
        {"D:\\APP", "", invalid + (d / "APP").string() + outside},
        {"C:\\LINK\\APP", "", invalid + (c / "LINK" / "APP").string() + outside},
        {"C:\\APP\\..\\..", "", invalid + c.string() + outside},
        {"C:\\APP", "name", "Unzul\xE4ssiger Name in SETUP.DAT:\n..\\BOESE.TXT"},
        {"C:\\APP", "damaged", "Die Datei SETUP.DAT ist besch\xE4" "digt!\n" + archive},
        {"C:\\APP", "missing", "Kann Datei SETUP.DAT nicht finden!\n" + archive + "\nDie Datei oder der Ordner existiert nicht."},
    };
    for (const auto& k : cases) {
        if (k.archive == "name")
            MakeArchive({{"", "GUT.TXT", "a"}, {"", "..\\BOESE.TXT", "b"}});
        else if (k.archive == "damaged")
            WriteRawArchive(std::string("\x05\x00\x00\x00\x01\x00\x01\x00\x00\x00\x01\x00" "A\x57\x74\x13", 16));
        else if (k.archive == "missing")
            fsys::remove(d / "CD" / "SETUP.DAT");
        else
            StandardArchive();
        Load(Options(k.target, 0x11, 1));
        plat::RecordingProgramGroups groups;
        plat::MessageBoxResponder boxes;
        RunInstallation("Demo", "T");
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{k.message}) << k.target;
        EXPECT_EQ(Set().Busy, 0);
        EXPECT_TRUE(fsys::is_empty(root / "outside"));
        EXPECT_FALSE(fsys::exists(c / "APP")) << k.target;
        EXPECT_FALSE(fsys::exists(c / "BOESE.TXT"));
        EXPECT_TRUE(groups.Commands.empty());
    }
}

TEST_F(InstallRunTest, FailedMemberLeavesNoFileAndClearsBusy) {
    // A member whose data yields more bytes than its size says.
    std::string bytes("\x08\x00\x00\x00\x01\x00\x01\x00\x00\x00\x01\x00" "A", 13);
    // Appends a number with its lowest byte first: 9 becomes 09 00 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i)); };
    u32(kLzssMagic);
    for (int i = 0; i < 6; ++i) u32(1);
    u32(4);
    u32(9);
    // Split so that the letters a to f, which are hex digits, are not drawn into the \xFF escape.
    bytes += "\xFF" "abcdefgh";
    WriteRawArchive(bytes);
    Load(Options("C:\\APP", 0x11, 1));
    plat::MessageBoxResponder boxes;
    RunInstallation("Demo", "T");
    // The first part names the file being written, the second the cause, which here lies in the
    // archive and not on the disk.
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Fehler beim Schreiben der Datei:\n" + (c / "APP" / "A").string() +
                                                     "\nDie Datei SETUP.DAT ist besch\xE4" "digt!"});
    // The partly unpacked file is gone, and the run ended before it wrote a record.
    EXPECT_FALSE(fsys::exists(c / "APP" / "A"));
    EXPECT_FALSE(fsys::exists(c / "APP" / "Uninstall.ini"));
    EXPECT_EQ(Set().Busy, 0);
}

TEST_F(InstallRunTest, SecondRunWhileWaitingDoesNothing) {
    StandardArchive();
    Load(Options("C:\\APP", 0x11, 1));
    plat::RecordingProgramGroups groups;
    int nested = 0;
    // Each box starts the same set again, and deletes an installed file
    // before the record is written.
    plat::MessageBoxResponder boxes([&](const plat::MessageBoxCall&) {
        // The installation runs into three boxes: the BMP association, the nix.exe item and the
        // completion. Were one of the nested runs to start, it would show boxes of its own and the
        // count would pass three.
        ++nested;
        RunInstallation("Demo", "T");
        fsys::remove(c / "APP" / "README.TXT");
        return plat::IDOK;
    });
    plat::FakeClock clock;
    clock.SetAutoAdvance(true);
    bool fired = false;
    // Fires when events next run, which happens inside the first run's wait after connecting. The
    // set is busy then, so this call must return without a second connection.
    QTimer::singleShot(0, [&] {
        fired = true;
        RunInstallation("Demo", "T");
    });
    RunInstallation("Demo", "T");
    EXPECT_TRUE(fired);  // during the group service's start-up wait
    EXPECT_EQ(nested, 3);
    EXPECT_EQ(groups.Connects, 1);
    const std::string ini = "C:\\APP\\Uninstall.ini";
    // NUMFILES still counts all four members, but the deleted README.TXT gets no entry. The other
    // three move up, so FILE0 is EMPTY.DAT and FILE3 does not exist.
    EXPECT_EQ(plat::GetPrivateProfileInt("FILES", "NUMFILES", 0, ini), 4);
    EXPECT_EQ(plat::GetPrivateProfileString("FILES", "FILE3", "-", ini), "-");
    EXPECT_EQ(plat::GetPrivateProfileString("FILES", "FILE0", "-", ini), "C:\\APP\\TOOLS\\EMPTY.DAT");
    EXPECT_EQ(Set().Busy, 0);
}

// A timed run of the set that fell due while its last run waited (the engine
// holds its ticks under a box) does nothing; one due before or after runs.
TEST_F(InstallRunTest, ARunDueWhileTheLastRunWaitedDoesNothing) {
    StandardArchive();
    Load(Options("C:\\APP", 0x11, 0));
    plat::FakeClock clock(1000);
    uint64_t boxShown = 0;
    plat::MessageBoxResponder boxes([&](const plat::MessageBoxCall& call) {
        if (call.text == "Die Installation wurde abgeschlossen.") boxShown = clock.NowMs();
        // Each box holds the run for three seconds of fake time, so the run covers a real span
        // from 1000 on and a due time can fall inside it.
        clock.Advance(3000);
        return plat::IDOK;
    });
    RunInstallation("Demo", "T");
    const size_t first = boxes.Calls().size();
    ASSERT_GT(boxShown, 1000u);
    struct Case {
        uint32_t due;
        bool runs;
    } cases[] = {{uint32_t(boxShown), false}, {1000, false}, {999, true}};
    // The start itself counts as part of the run, so 1000 is skipped while 999 still runs. That
    // case has to come last, because its run becomes the last one and moves the span the others
    // are measured against.
    for (const Case& k : cases) {
        clock.Advance(10);
        const size_t before = boxes.Calls().size();
        RunInstallation("Demo", "T", k.due);
        EXPECT_EQ(boxes.Calls().size() > before, k.runs) << k.due;
    }
    // Due after the last run ended.
    clock.Advance(10);
    const size_t before = boxes.Calls().size();
    // Due now, ten milliseconds after the run for 999 ended, so it belongs to a new run.
    RunInstallation("Demo", "T", uint32_t(clock.NowMs()));
    EXPECT_GT(boxes.Calls().size(), before);
    EXPECT_GT(first, 0u);
}

// A set without files still makes its target for the record.
TEST_F(InstallRunTest, ASetWithoutFilesMakesItsTargetForTheRecord) {
    MakeArchive({});
    TInstallOptionen o;
    o.TargetFolder = "C:\\LEER\\NEU";
    Load(o);
    plat::MessageBoxResponder boxes;
    RunInstallation("Demo", "T");
    ASSERT_EQ(Texts(boxes).size(), 1u);
    EXPECT_EQ(Texts(boxes)[0], "Die Installation wurde abgeschlossen.");
    // The default of -1 tells a missing record from one that says zero files.
    EXPECT_EQ(plat::GetPrivateProfileInt("FILES", "NUMFILES", -1, "C:\\LEER\\NEU\\Uninstall.ini"), 0);
}

TEST(InstallTexts, FileDateAndCommandPath) {
    std::tm tm{};
    // Years count from 1900 and months from 0, so this is 5 January 1999. A tm_isdst of -1 lets
    // mktime find out whether summer time applies.
    tm.tm_year = 99, tm.tm_mon = 0, tm.tm_mday = 5, tm.tm_min = 7, tm.tm_sec = 9, tm.tm_isdst = -1;
    struct Case {
        int hour;
        std::string text;
    } cases[] = {{0, "05.01.1999 0:07:09 am"}, {9, "05.01.1999 9:07:09 am"}, {12, "05.01.1999 12:07:09 pm"},
                 {13, "05.01.1999 1:07:09 pm"}, {23, "05.01.1999 11:07:09 pm"}};
    for (const auto& k : cases) {
        // mktime adjusts the structure it is given, so each case works on a copy.
        std::tm t = tm;
        t.tm_hour = k.hour;
        EXPECT_EQ(FileDateText(std::mktime(&t)), k.text);
    }
    // The path comes back quoted for either value of the flag, with or without a blank in it.
    EXPECT_EQ(CommandPath("C:\\A B\\X.EXE", true), "\"C:\\A B\\X.EXE\"");
    EXPECT_EQ(CommandPath("C:\\X.EXE", false), "\"C:\\X.EXE\"");
}

}  // namespace

namespace {

// Places links inside an otherwise valid target and installs over them. Whatever the member is
// called, the folder outside must stay empty.
TEST_F(InstallRunTest, LinksInsideTheTargetLeadNothingOut) {
    fsys::create_directories(root / "outside");
    fsys::create_directories(c / "APP");
    fsys::create_directory_symlink(root / "outside", c / "APP" / "SUB");
    // The link points to a file that does not exist yet. Writing through it would create that
    // file, which the check for an empty folder would catch.
    fsys::create_symlink(root / "outside" / "datei", c / "APP" / "DATEI");
    // A folder that leads out is named with the cause; a link in a file's
    // place (a member's or the record's) is named with its path.
    const std::string linked = std::string("Zu viele Verkn\xFCpfungen im Pfad.");
    struct Case { std::string member, box; };
    const Case cases[] = {
        {"SUB\\NEU\\X.TXT", "Fehler bei Erzeugen des Verzeichnisses:\n" + (c / "APP" / "SUB").string() +
                                 "\nDer Ordner ist ein Verweis, der aus dem Zielverzeichnis hinausf\xFChrt."},
        {"DATEI", "Fehler beim Schreiben der Datei:\n" + (c / "APP" / "DATEI").string() + "\n" + linked},
        {"NEU.TXT", "Fehler beim Schreiben der Datei:\n" + (c / "APP" / "Uninstall.ini").string() + "\n" + linked},
    };
    for (const Case& k : cases) {
        // NEU.TXT itself installs normally; here it is the record that meets a link in its place.
        if (k.member == "NEU.TXT") fsys::create_symlink(root / "outside" / "record.ini", c / "APP" / "Uninstall.ini");
        MakeArchive({{"", k.member, "boese"}});
        Load(Options("C:\\APP", 0x11, 1));
        plat::MessageBoxResponder boxes;
        RunInstallation("Demo", "T");
        // The record comes last, after the set's associations and items.
        ASSERT_FALSE(Texts(boxes).empty()) << k.member;
        EXPECT_EQ(Texts(boxes).back(), k.box) << k.member;
        EXPECT_TRUE(fsys::is_empty(root / "outside")) << k.member;
        EXPECT_EQ(Set().Busy, 0);
    }
    // The same after a member written into the same folder, whose names the
    // run then knows: the link in a later file's place is still refused.
    fsys::remove(c / "APP" / "Uninstall.ini");
    // The member is written in lower case and must still meet the link DATEI, which the box then
    // names in its own spelling.
    MakeArchive({{"", "ERST.TXT", "gut"}, {"", "datei", "boese"}});
    Load(Options("C:\\APP", 0x11, 1));
    plat::MessageBoxResponder boxes;
    RunInstallation("Demo", "T");
    ASSERT_FALSE(Texts(boxes).empty());
    EXPECT_EQ(Texts(boxes).back(), "Fehler beim Schreiben der Datei:\n" + (c / "APP" / "DATEI").string() + "\n" + linked);
    EXPECT_TRUE(fsys::is_empty(root / "outside"));
    // A failure does not undo the members before it.
    EXPECT_EQ(Slurp(c / "APP" / "ERST.TXT"), "gut");
}

TEST_F(InstallRunTest, ElfMembersBecomeExecutable) {
    // Split after \x7F because E is a hex digit. DATEN begins with the letters ELF but lacks the
    // byte before them, so it must not become executable.
    MakeArchive({{"", "PROG", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(100, '\0')},
                 {"", "DATEN", "ELF, aber kein Programm"}});
    TInstallOptionen o;
    o.TargetFolder = "C:\\APP";
    o.CreateGroup = 0;
    Load(o);
    plat::MessageBoxResponder boxes;
    RunInstallation("Demo", "T");
    EXPECT_NE(fsys::status(c / "APP" / "PROG").permissions() & fsys::perms::owner_exec, fsys::perms::none);
    EXPECT_EQ(fsys::status(c / "APP" / "DATEN").permissions() & fsys::perms::owner_exec, fsys::perms::none);
}


// Past the file-size limit: the registry's file and an earlier Uninstall.ini
// stay as they were, each failure names the file and its cause, and the run
// does not say it completed.
TEST_F(InstallRunTest, FailedWritesKeepTheOldFilesAndAreShown) {
    std::vector<SourceFile> files{{"", "VIEW.EXE", kScript}};
    for (int i = 0; i < 150; ++i) files.push_back({"", "DATEI_" + std::to_string(i) + "_MIT_LANGEM_NAMEN.TXT", "x"});
    MakeArchive(files);
    Load(Options("C:\\APP", 0x11, 0));
    auto& reg = plat::Registry::Default();
    // 200 values of 50 characters bring the registry's file above the limit before it is set, so
    // rewriting it during the run must fail.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(reg.SetString(plat::HKey::ClassesRoot, "Alt", "w" + std::to_string(i), std::string(50, 'a')));
    const fsys::path regFile = reg.Folder() / "HKEY_CLASSES_ROOT.reg";
    const std::string regBefore = Slurp(regFile);
    ASSERT_GT(regBefore.size(), 8192u);
    fsys::create_directories(c / "APP");
    { std::ofstream(c / "APP" / "Uninstall.ini", std::ios::binary) << "alt\n"; }

    plat::MessageBoxResponder boxes;
    // A write past the limit raises this signal, which by default ends the process. Ignored, it
    // lets the write fail with an error that the installer can report.
    const auto before = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
    // raise it again afterwards.
    const rlimit cut{8192, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
    RunInstallation("Demo", "T");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, before);

    const std::string tooLarge = "Die Datei \xFC" "berschreitet die zul\xE4ssige Dateigr\xF6\xDF" "e.";
    // The BMP box has no cause, since its program is simply not there. The TXT box names the
    // registry's file and the cause, and the failed record takes the place of the completion box.
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                "Fehler bei Verkn\xFCpfung der Dateiendung:\nBMP mit:\nFEHLT.EXE",
                                "Fehler bei Verkn\xFCpfung der Dateiendung:\nTXT mit:\nVIEW.EXE\n" + regFile.string() +
                                    "\n" + tooLarge,
                                "Fehler beim Schreiben der Datei:\n" + (c / "APP" / "Uninstall.ini").string() + "\n" +
                                    tooLarge}));
    EXPECT_EQ(Slurp(regFile), regBefore);
    EXPECT_EQ(Slurp(c / "APP" / "Uninstall.ini"), "alt\n");
    // The members were written before the registry and the record failed, and they stay.
    EXPECT_EQ(Slurp(c / "APP" / "VIEW.EXE"), kScript);
    // A ~ in a name marks a temporary file; failed writes must not leave one behind.
    for (const auto& e : fsys::directory_iterator(c / "APP"))
        EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
    EXPECT_EQ(Set().Busy, 0);
}

// A member over a file that is there: replaced when whole, kept when the
// member cannot be written whole (past the file-size limit).
TEST_F(InstallRunTest, AMemberReplacesAnInstalledFileOnlyWhenWhole) {
    const std::string big(20000, 'n');
    // 0 stands for no limit and lets the member through; 8192 is less than its 20000 bytes and
    // makes it fail.
    for (const rlim_t limit : {rlim_t(0), rlim_t(8192)}) {
        MakeArchive({{"", "ALT.TXT", big}});
        Load(Options("C:\\APP", 0x11, 0));
        fsys::create_directories(c / "APP");
        { std::ofstream(c / "APP" / "ALT.TXT", std::ios::binary) << "alt\n"; }
        // What a killed run left beside it, and a user's file of a like name.
        std::string leftover;
        // The child creates the temporary file and ends at once, so the file belongs to a process
        // that no longer exists. _exit skips the exit handlers and buffered output the child
        // inherited from the test program.
        if (const pid_t child = ::fork(); child == 0) {
            const int fd = plat::CreateTempBeside(c / "APP" / "ALT.TXT", leftover);
            ::_exit(fd >= 0 ? 0 : 1);
        } else {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_EQ(status, 0);
        }
        { std::ofstream(c / "APP" / ".ALT.TXT.backup") << "mine"; }
        plat::MessageBoxResponder boxes;
        const auto before = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const rlimit cut{limit ? limit : old.rlim_cur, old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        RunInstallation("Demo", "T");
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
        std::signal(SIGXFSZ, before);
        EXPECT_EQ(Slurp(c / "APP" / "ALT.TXT"), limit ? "alt\n" : big) << limit;
        if (limit) {
            EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Fehler beim Schreiben der Datei:\n" +
                                                             (c / "APP" / "ALT.TXT").string() + "\nDie Datei \xFC"
                                                             "berschreitet die zul\xE4ssige Dateigr\xF6\xDF" "e."});
            EXPECT_FALSE(fsys::exists(c / "APP" / "Uninstall.ini"));
        }
        // A whole member takes the leftover with it; a failed one leaves it.
        size_t left = 0;
        for (const auto& e : fsys::directory_iterator(c / "APP"))
            left += e.path().filename().string().find('~') != std::string::npos;
        // The count includes the child's leftover. One remaining file after the failure is
        // therefore that leftover, and the failed member added none.
        EXPECT_EQ(left, limit ? 1u : 0u) << limit;
        EXPECT_EQ(Slurp(c / "APP" / ".ALT.TXT.backup"), "mine");
        // The second pass has to start from the old "alt" file again, not from what the first one
        // installed.
        fsys::remove_all(c / "APP");
    }
}

// Members over files that are there wait for one sync of them all (a sync a
// file made a run over many files twenty times slower), then replace their
// files in order; a member that fails keeps its old file and those after it,
// the replacements before it are placed.
TEST_F(InstallRunTest, ReplacementsArePlacedTogetherAfterOneSync) {
    constexpr int kFiles = 200;
    const std::string big(20000, 'n');
    // -1 lets all members succeed. 120 makes that one member larger than the limit, while the
    // others hold three bytes.
    for (const int failing : {-1, 120}) {
        std::vector<SourceFile> files;
        // Odd numbers go to SUB and even ones to the target itself, so the folder changes with
        // each member and the replacements wait across both folders.
        for (int i = 0; i < kFiles; ++i)
            files.push_back({i % 2 ? "SUB" : "", "F" + std::to_string(i) + ".TXT", i == failing ? big : "neu"});
        MakeArchive(files);
        Load(Options("C:\\APP", 0x11, 0));
        for (int i = 0; i < kFiles; ++i) {
            fsys::create_directories(c / "APP" / "SUB");
            // An old file for each member makes all 200 of them replacements.
            std::ofstream(c / "APP" / (i % 2 ? "SUB" : "") / ("F" + std::to_string(i) + ".TXT"), std::ios::binary)
                << "alt";
        }
        plat::MessageBoxResponder boxes;
        const auto before = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const rlimit cut{failing >= 0 ? 8192 : old.rlim_cur, old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        // Only the difference counts, as preparing the test may have synced files too.
        const int syncsBefore = g_fileSyncs;
        RunInstallation("Demo", "T");
        const int syncs = g_fileSyncs - syncsBefore;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
        std::signal(SIGXFSZ, before);
        // Uninstall.ini and the registry's files sync their own.
        EXPECT_LT(syncs, 10) << failing;
        // With 120 failing, F119 is new, while F120 and F121 keep their old content: the order of
        // the archive decides, not the folder.
        for (int i = 0; i < kFiles; ++i)
            EXPECT_EQ(Slurp(c / "APP" / (i % 2 ? "SUB" : "") / ("F" + std::to_string(i) + ".TXT")),
                      failing < 0 || i < failing ? "neu" : "alt")
                << failing << " " << i;
        // The record is written only by a run that placed all its members.
        EXPECT_EQ(fsys::exists(c / "APP" / "Uninstall.ini"), failing < 0) << failing;
        if (failing >= 0) {
            EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Fehler beim Schreiben der Datei:\n" +
                                                             (c / "APP" / "F120.TXT").string() + "\nDie Datei \xFC"
                                                             "berschreitet die zul\xE4ssige Dateigr\xF6\xDF" "e."});
        }
        // Searches SUB as well, where half of the waiting replacements lay.
        for (const auto& e : fsys::recursive_directory_iterator(c / "APP"))
            EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
        EXPECT_EQ(Set().Busy, 0);
        fsys::remove_all(c / "APP");
    }
}

}  // namespace
