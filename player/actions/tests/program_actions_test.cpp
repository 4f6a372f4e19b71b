/*
 * Runs the actions that start programs, open documents, copy and unpack, on a folder tree of its
 * own that stands in for drives C: and D:. The fixture maps the drives and registers the handlers,
 * then a test places small shell scripts and files there and calls ExecuteAction or the dialog
 * functions directly. Starts are caught by a ShellRecorder, boxes by a MessageBoxResponder and
 * dialogs by a ScopedDialogDriver, and each of these has to be in scope before the action runs;
 * without a recorder the programs really start. The last tests cover the progress windows and need
 * no drives.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QProcess>

#include <cstdlib>
#include <fstream>

#include "TimeFactor.h"
#include "RunProgram.h"
#include "controls/Dialogs.h"
#include "core/ActionCode.h"
#include "FakeHost.h"
#include "TestEnv.h"
#include "actions/ActionExecutor.h"
#include "actions/CopyWindow.h"
#include "actions/ProgramActions.h"
#include "actions/Progress.h"
#include "controls/DialogSupport.h"
#include "controls/Gauge.h"
#include "fs/Drives.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "store/Profile.h"
#include "store/Registry.h"
#include "sys/Clock.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"
#include "sys/Shell.h"
#include "text/Cp1252.h"
#include "text/QtText.h"

namespace fsys = std::filesystem;
using Args = std::vector<std::string>;

namespace {

// A missing file reads as an empty string, so a comparison with the expected text fails instead of
// the test throwing.
std::string Read(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The stream is a temporary that closes at the end of its statement, so the script is complete on
// disk before anything can start it. The permissions are set afterwards because a newly written
// file is not executable.
fsys::path Script(const fsys::path& p, const std::string& body) {
    fsys::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fsys::permissions(p, fsys::perms::owner_all);
    return p;
}

// Makes the desktop's default for a MIME type an entry that runs exec.
void SetDesktopDefault(const std::string& mime, const std::string& id, const std::string& exec) {
    // Both variables must already be set, because a path cannot be built from the null pointer
    // that getenv returns otherwise.
    const fsys::path config = std::getenv("XDG_CONFIG_HOME");
    const fsys::path data = std::getenv("XDG_DATA_HOME");
    fsys::create_directories(config);
    fsys::create_directories(data / "applications");
    // The list is written anew on each call, so only the default set last is in force.
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\n" << mime << "=" << id << "\n";
    std::ofstream(data / "applications" / id) << "[Desktop Entry]\nType=Application\nName=X\nExec=" << exec << "\n";
}

// Adds to the fake host a log of the main frame being minimised and restored. The onFrame hook
// runs at the moment of the change, so a test can check what else has happened by then. Book paths
// that start with a backslash are placed on C:, as the installer entry in the INI file needs.
struct ProgramHost : FakeHost {
    std::vector<std::string> frame;
    std::function<void(bool)> onFrame;
    void ResolveBookPath(std::string& path) override {
        if (!path.empty() && path[0] == '\\') path = "C:" + path;
    }
    void ShowMainFrameMinimised(bool minimised) override {
        frame.push_back(minimised ? "min" : "normal");
        if (onFrame) onFrame(minimised);
    }
};

class ProgramActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter lasts for the whole process and gives each test a folder of its own, so
        // files left by one test cannot affect the next.
        static int n = 0;
        root = testenv::MakeDir("actions" + std::to_string(++n));
        c = root / "c";
        d = root / "d";
        fsys::create_directories(c);
        fsys::create_directories(d);
        // The drive variables point into the new root, so C:\PROGS in an action means the folder
        // PROGS below c.
        setenv("QMV_DRIVE_C", c.c_str(), 1);
        setenv("QMV_DRIVE_D", d.c_str(), 1);
        // This is the folder where a test puts QMVRUN32.INI for the installer look-up.
        plat::SetProgramFolder(root / "program");
        fsys::create_directories(root / "program");
        RegisterProgramActions();
    }
    // The drives are process-wide environment variables and would otherwise still point to this
    // test's folders in the tests that follow.
    void TearDown() override {
        unsetenv("QMV_DRIVE_C");
        unsetenv("QMV_DRIVE_D");
    }
    TActionStruct Action(int16_t code, const std::string& s1, const std::string& s2, int32_t flags) {
        TActionStruct a;
        a.Code = code;
        a.Text1 = s1;
        a.Text2 = s2;
        a.Flags = flags;
        return a;
    }
    fsys::path root, c, d;
    ProgramHost host;
};

// Confirms the copy dialog with the target typed (or the default when null).
TDialogDriver TypeTarget(const char* typed, std::string* shown = nullptr,
                         std::vector<int> overwriteAnswers = {}) {
    // The remaining answers are shared, so copies of the driver use up one list, and the lambda
    // can shorten it although its captures are const.
    auto answers = std::make_shared<std::vector<int>>(std::move(overwriteAnswers));
    return [typed, shown, answers](QDialog& d) {
        // The same driver is asked for the copy dialog and for the overwrite questions that may
        // follow it, so the object name has to tell them apart.
        if (d.objectName() == "IDD_OVERWRITE") {
            // An unexpected further question is cancelled, which ends the copy with a visible
            // failure instead of repeating an old answer.
            if (answers->empty()) return int(plat::IDCANCEL);
            const int a = answers->front();
            answers->erase(answers->begin());
            return a;
        }
        auto* edit = FindControl<QLineEdit>(&d, IDC_COPY_TARGET);
        // The text is read before it is replaced, so shown receives the default that the dialog
        // offered.
        if (shown) *shown = plat::ToCp1252(edit->text());
        if (typed) edit->setText(QString::fromUtf8(typed));
        // Clicking the real button, instead of returning a result, lets the dialog run its own
        // handling of OK.
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    };
}

TEST(SplitAtFirstBlank, MovesTheRestIntoAnEmptySecond) {
    struct Case {
        std::string first, second, wantFirst, wantSecond;
    } cases[] = {
        {" prog.exe  -a b ", "", "prog.exe", " -a b"},
        {"prog.exe", "", "prog.exe", ""},
        {"prog.exe -x", "given", "prog.exe -x", "given"},
        {"", "", "", ""},
        {"D:\\QUELLE C:\\ZIEL", "", "D:\\QUELLE", "C:\\ZIEL"},
    };
    // Each case is taken by value because SplitAtFirstBlank changes both strings in place. Outer
    // blanks go first and then the cut is made at one blank: from " prog.exe  -a b " the second of
    // the two inner blanks stays at the front of the rest, giving " -a b". A second string that is
    // already filled turns the split off.
    for (Case cs : cases) {
        SplitAtFirstBlank(cs.first, cs.second);
        EXPECT_EQ(cs.first, cs.wantFirst);
        EXPECT_EQ(cs.second, cs.wantSecond);
    }
}

// Walks through the sources that can name an application for a document: the registry, the
// Extensions section of the profile, the desktop's default and finally the installer list. Each
// document here has an entry in just one of them or in none, so a result shows which source
// answered.
TEST_F(ProgramActionsTest, StartProgramOrDocumentLookUps) {
    // The scripts have lower-case names without an extension, while the actions and commands ask
    // for names such as VIEWER.EXE. The path look-up has to bridge both differences.
    const fsys::path viewer = Script(c / "PROGS" / "viewer", "");
    const fsys::path edit = Script(c / "PROGS" / "edit", "");
    const fsys::path setup = Script(c / "SETUP" / "setup", "");
    // SETUP.EXE stands beside the script setup: the Windows file makes the setup program exist,
    // and the script is what gets started in its place. WriteFile takes paths relative to the test
    // root, hence the conversion.
    testenv::WriteFile(fsys::relative(c / "SETUP" / "SETUP.EXE", testenv::Root()), "MZ");
    const fsys::path rec = Script(root / "bin" / "rec", "");
    for (const char* doc : {"BRIEF.DOC", "NOTIZ.TXW", "BILD.PNG", "X.ABC", "LIESMICH"}) testenv::WriteFile(fsys::relative(d / "DOCS" / doc, testenv::Root()), "x");
    plat::Registry& reg = plat::Registry::Default();
    reg.SetString(plat::HKey::ClassesRoot, ".doc", "", "Brief.Dokument");
    reg.SetString(plat::HKey::ClassesRoot, "Brief.Dokument\\shell\\open\\command", "", "C:\\PROGS\\VIEWER.EXE \"%1\"");
    // The profile form marks the document's place with ^ and the extension, where the registry
    // form uses %1.
    plat::WriteProfileString("Extensions", "txw", "C:\\PROGS\\EDIT.EXE ^.txw");
    SetDesktopDefault("image/png", "qmvrec.desktop", rec.string() + " --view %f");
    // The name before the comma appears in the question, and the path after it is the setup
    // program. Its trailing blank has to be trimmed and its missing drive filled in as C:.
    std::ofstream(root / "program" / "QMVRUN32.INI") << "[INSTALLATION]\nabc=Betrachter, \\SETUP\\SETUP.EXE \n";

    const std::string docs = (d / "DOCS").string() + "/";
    // A failed start: the command line by native paths, then the cause.
    const std::string noLinux = "Zu diesem Windows-Programm gibt es kein Programm auf diesem System.";
    const std::string notStarted = "Das Programm lie\xDF sich nicht starten.\n";
    // This script can be read but not executed, for the case that expects the permission to be
    // named as the cause.
    fsys::permissions(Script(c / "PROGS" / "lesen", ""), fsys::perms::owner_read | fsys::perms::owner_write);
    const std::string question =
        "Die zum Starten des Dokumentes passende Anwendung konnte nicht gefunden werden.\nSoll die Anwendung\n\n"
        "Betrachter\n\ninstalliert werden?";
    // In flags, 0x80000 treats s2 as a document to look up, and 0x2000000 on top of it offers the
    // installer when no application is found. With neither, s1 is the program and s2 its
    // arguments. The same X.ABC therefore gives the question with 0x2080000 and only an error with
    // 0x80000.
    struct Case {
        const char* what;
        std::string s1, s2;
        int32_t flags;
        std::vector<int> answers;
        std::vector<plat::ShellCall> calls;
        std::vector<std::string> boxes;  // texts of the boxes shown
    } cases[] = {
        {"registry", "", "D:\\DOCS\\BRIEF.DOC", 0x80000, {},
         {{plat::ShellCall::Program, viewer.string(), {docs + "BRIEF.DOC"}, c / "PROGS", {}}}, {}},
        {"win.ini", "", "D:\\DOCS\\NOTIZ.TXW", 0x80000, {},
         {{plat::ShellCall::Program, edit.string(), {docs + "NOTIZ.TXW"}, c / "PROGS", {}}}, {}},
        {"desktop handler", "", "D:\\DOCS\\BILD.PNG", 0x80000, {},
         {{plat::ShellCall::Program, rec.string(), {"--view", docs + "BILD.PNG"}, {}, {}}}, {}},
        {"installer yes", "", "D:\\DOCS\\X.ABC", 0x2080000, {plat::IDYES},
         {{plat::ShellCall::Program, setup.string(), {}, c / "SETUP", {}}}, {question}},
        {"installer no", "", "D:\\DOCS\\X.ABC", 0x2080000, {plat::IDNO}, {}, {question}},
        {"no installer offer", "", "D:\\DOCS\\X.ABC", 0x80000, {}, {},
         {docs + "X.ABC\nF\xFCr das Dokument ist keine Anwendung eingerichtet."}},
        {"setup.exe skips the look-up", "", "C:\\SETUP\\SETUP.EXE", 0x80000, {},
         {{plat::ShellCall::Program, setup.string(), {}, c / "SETUP", {}}}, {}},
        // Without a look-up a failure names its own cause, not a missing application.
        {"a missing setup.exe", "", "C:\\SETUP\\FEHLT.EXE", 0x2080000, {}, {},
         {(c / "SETUP" / "FEHLT.EXE").string() + "\n" + noLinux}},
        {"a document without extension", "", "D:\\DOCS\\LIESMICH", 0x2080000, {}, {},
         {docs + "LIESMICH\n" + notStarted + "Die Datei ist nicht als ausf\xFChrbar gekennzeichnet."}},
        {"program with arguments", "C:\\PROGS\\EDIT.EXE", "-a \"b c\"", 0, {},
         {{plat::ShellCall::Program, edit.string(), {"-a", "b c"}, c / "PROGS", {}}}, {}},
        {"empty String2", "C:\\PROGS\\EDIT.EXE", "", 0, {}, {{plat::ShellCall::Program, edit.string(), {}, c / "PROGS", {}}}, {}},
        {"missing program", "C:\\PROGS\\FEHLT.EXE", "", 0, {}, {},
         {(c / "PROGS" / "FEHLT.EXE").string() + "\n" + noLinux}},
        {"program without execute permission", "C:\\PROGS\\LESEN", "", 0, {}, {},
         {(c / "PROGS" / "lesen").string() + "\n" + notStarted + "Die Datei ist nicht als ausf\xFChrbar gekennzeichnet."}},
        {"folder as the program", "C:\\PROGS", "", 0, {}, {},
         {(c / "PROGS").string() + "\n" + notStarted + "Das ist ein Ordner, kein Programm."}},
        {"nothing without String1", "", "x", 0, {}, {}, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        plat::ShellRecorder shell;
        plat::MessageBoxResponder boxes;
        boxes.Answer(cs.answers);
        ExecuteAction(host, Action(ActionCode::StartProgram, cs.s1, cs.s2, cs.flags | 1), -1);
        // The counts are asserted first, so the loop below cannot index past the recorded calls.
        ASSERT_EQ(shell.Calls().size(), cs.calls.size());
        for (size_t i = 0; i < cs.calls.size(); ++i) {
            EXPECT_EQ(shell.Calls()[i].kind, cs.calls[i].kind);
            EXPECT_EQ(shell.Calls()[i].target, cs.calls[i].target);
            EXPECT_EQ(shell.Calls()[i].args, cs.calls[i].args);
            EXPECT_EQ(shell.Calls()[i].workDir, cs.calls[i].workDir);
        }
        ASSERT_EQ(boxes.Calls().size(), cs.boxes.size());
        for (size_t i = 0; i < cs.boxes.size(); ++i) {
            EXPECT_EQ(boxes.Calls()[i].text, cs.boxes[i]);
            EXPECT_EQ(boxes.Calls()[i].caption, "Demo");
            EXPECT_EQ(boxes.Calls()[i].flags & plat::MB_ICONMASK,
                      cs.boxes[i] == question ? plat::MB_ICONQUESTION : plat::MB_ICONERROR);
        }
    }
    // A setup program that will not start after "Ja" is reported.
    fsys::remove(setup);
    plat::ShellRecorder shell;
    plat::MessageBoxResponder boxes;
    boxes.Answer({plat::IDYES});
    // Only the script is gone and SETUP.EXE is still there, so the offer is made as before. After
    // Yes the start fails, and the second box names the setup program, not the document.
    ExecuteAction(host, Action(ActionCode::StartProgram, "", "D:\\DOCS\\X.ABC", 0x2080001), -1);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, (c / "SETUP" / "SETUP.EXE").string() + "\n" + noLinux);
    // A missing setup program: the document alone is started, and fails.
    fsys::remove(c / "SETUP" / "SETUP.EXE");
    boxes.Clear();
    // Clear was for the boxes of the previous step; the question comes up again here and needs an
    // answer of its own.
    boxes.Answer({plat::IDYES});
    ExecuteAction(host, Action(ActionCode::StartProgram, "", "D:\\DOCS\\X.ABC", 0x2080001), -1);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, docs + "X.ABC\nF\xFCr das Dokument ist keine Anwendung eingerichtet.");
    EXPECT_TRUE(shell.Calls().empty());
}

// Files the system itself refuses to run (no recorder: they really are started).
TEST_F(ProgramActionsTest, AProgramThatTheSystemRefusesGivesTheCause) {
    // Both files exist and are executable, so the refusal comes from the system's attempt to run
    // them. A missing interpreter gives the same system error as a missing file, so the message
    // has to tell the two apart.
    const struct {
        const char* name;
        std::string bytes;
        std::string cause;
    } cases[] = {
        {"text", "Nur ein Text\n", "Die Datei ist kein Programm."},
        {"skript", "#!/gibt/es/nicht\n", "Das Programm, das dieses Skript ausf\xFChrt, fehlt."},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        const fsys::path file = c / cs.name;
        std::ofstream(file) << cs.bytes;
        fsys::permissions(file, fsys::perms::owner_all);
        plat::MessageBoxResponder boxes;
        ExecuteAction(host, Action(ActionCode::StartProgram, std::string("C:\\") + cs.name, "", 1), -1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, file.string() + "\nDas Programm lie\xDF sich nicht starten.\n" + cs.cause);
    }
}

TEST_F(ProgramActionsTest, CopyFileIntoTheChosenFolder) {
    testenv::WriteFile(fsys::relative(d / "A" / "B.TXT", testenv::Root()), "inhalt");
    // The source is made read-only to show that CopyFile does not pass this on: the copy must be
    // writable.
    fsys::permissions(d / "A" / "B.TXT", fsys::perms::owner_read);
    for (const char* typed : {"C:\\ZIEL", "C:\\ZIEL\\"}) {
        SCOPED_TRACE(typed);
        // Without this the second round would find the file from the first and ask whether to
        // overwrite it.
        fsys::remove_all(c / "ZIEL");
        std::string shown;
        ScopedDialogDriver driver(TypeTarget(typed, &shown));
        ExecuteAction(host, Action(ActionCode::CopyFile, "D:\\A\\B.TXT", "C:\\VORGABE", 1), -1);
        EXPECT_EQ(shown, "C:\\VORGABE");
        EXPECT_EQ(Read(c / "ZIEL" / "B.TXT"), "inhalt");
        EXPECT_NE(fsys::status(c / "ZIEL" / "B.TXT").permissions() & fsys::perms::owner_write, fsys::perms::none);
    }
    // Cancel and an empty target copy nothing; the empty target and a failed copy say why.
    plat::MessageBoxResponder boxes;
    {
        // Cancelling is the user's own choice, so it returns false without a message, unlike the
        // empty targets below.
        ScopedDialogDriver cancel([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_FALSE(CopyFileWithDialog(host, "D:\\A\\B.TXT", "C:\\Z2"));
    }
    EXPECT_TRUE(boxes.Calls().empty());
    // A target of blanks only counts as empty and leads to the same message.
    for (const char* empty : {"", "   "}) {
        boxes.Clear();
        ScopedDialogDriver driver(TypeTarget(empty));
        EXPECT_FALSE(CopyFileWithDialog(host, "D:\\A\\B.TXT", "C:\\Z2"));
        ASSERT_EQ(boxes.Calls().size(), 1u) << "'" << empty << "'";
        EXPECT_EQ(boxes.Calls()[0].text, "Bitte geben Sie ein Zielverzeichnis an.");
    }
    EXPECT_FALSE(fsys::exists(c / "Z2"));
    boxes.Clear();
    {
        // The target is the source's own folder, so the file would be copied onto itself.
        ScopedDialogDriver onto(TypeTarget("D:\\A"));
        EXPECT_FALSE(CopyFileWithDialog(host, "D:\\A\\B.TXT", ""));
    }
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // rfind with position 0 tests for a prefix, because the file and the cause follow the first
    // line.
    EXPECT_EQ(boxes.Calls()[0].text.rfind("Kopiervorgang gescheitert!", 0), 0u);
}

TEST_F(ProgramActionsTest, TypedTargetsOfTheCopyDialogInEveryForm) {
    testenv::WriteFile(fsys::relative(d / "A" / "B.TXT", testenv::Root()), "inhalt");
    fsys::create_directories(c / "AKTUELL");
    // SetCurrentFolder changes the current folder of the whole process, so it is kept here and put
    // back at the end.
    const fsys::path before = fsys::current_path();
    ASSERT_TRUE(plat::SetCurrentFolder("C:\\AKTUELL"));
    // The dialog accepts native paths as well as drive paths, with either slash, in either case
    // and with or without a slash at the end. A relative name is taken from the current folder, so
    // rel ends up below AKTUELL.
    struct Case {
        std::string typed;
        fsys::path written;  // empty: nothing copied, a message says why
    } cases[] = {
        {(c / "Nativ" / "Ziel").string(), c / "Nativ" / "Ziel"},
        {(c / "Nativ2").string() + "/", c / "Nativ2"},
        {"C:\\X", c / "X"},
        {"c:/y/", c / "y"},
        {"rel", c / "AKTUELL" / "rel"},
        {(root / "frei").string(), root / "frei"},  // on no drive but Z:, the root
        {"/ohne/laufwerk", {}},                     // Z: unmapped
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // While Z: is mapped to the root, any native path lies on some drive. Taking it away is
        // the only way to get a path that lies on none.
        if (k.written.empty()) plat::ClearDriveRoot('Z');
        plat::MessageBoxResponder boxes;
        ScopedDialogDriver driver(TypeTarget(k.typed.c_str()));
        ExecuteAction(host, Action(ActionCode::CopyFile, "D:\\A\\B.TXT", "", 1), -1);
        if (k.written.empty()) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            // The literal is split because the hex escape would otherwise take in the e that
            // follows it.
            EXPECT_EQ(boxes.Calls()[0].text, "Das Zielverzeichnis /ohne/laufwerk liegt au\xDF" "erhalb der Laufwerke.");
            // The rejected path must not have been read as a folder on C: or as one relative to
            // the current folder.
            EXPECT_FALSE(fsys::exists(c / "ohne"));
            EXPECT_FALSE(fsys::exists(c / "AKTUELL" / "ohne"));
            // The mapping is shared by the whole process, so it is put back before the next case
            // or test needs it.
            plat::SetDriveRoot('Z', "/");
            continue;
        }
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_EQ(Read(k.written / "B.TXT"), "inhalt");
    }
    fsys::current_path(before);
}

TEST_F(ProgramActionsTest, CopyFolderWithAndWithoutSubfolders) {
    testenv::WriteFile(fsys::relative(d / "BILDER" / "URLAUB" / "a.bmp", testenv::Root()), "a");
    testenv::WriteFile(fsys::relative(d / "BILDER" / "URLAUB" / "tag2" / "b.bmp", testenv::Root()), "b");
    fsys::permissions(d / "BILDER" / "URLAUB" / "a.bmp", fsys::perms::owner_read);
    // Flag 0x4 takes the subfolders along, 0x10000 appends the source's own path to the target,
    // and 0x8 makes the copies writable. In the first case D:\BILDER\URLAUB is appended to
    // C:\ZIEL, the copy lands there with tag2, and a.bmp stays read-only.
    struct Case {
        int32_t flags;
        const char* shown;
        fsys::path where;
        bool sub, writable;
    } cases[] = {
        {0x4 | 0x10000, "C:\\ZIEL\\BILDER\\URLAUB\\", c / "ZIEL" / "BILDER" / "URLAUB", true, false},
        {0x0, "C:\\ZIEL", c / "ZIEL", false, false},
        {0x4 | 0x8, "C:\\ZIEL", c / "ZIEL", true, true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.flags);
        fsys::remove_all(c / "ZIEL");
        std::string shown;
        ScopedDialogDriver driver(TypeTarget(nullptr, &shown));
        // Source and target come in one string and the second is empty, so the action first has to
        // split them at the blank.
        ExecuteAction(host, Action(ActionCode::CopyFolder, "D:\\BILDER\\URLAUB C:\\ZIEL", "", cs.flags | 1), -1);
        EXPECT_EQ(shown, cs.shown);
        EXPECT_EQ(Read(cs.where / "a.bmp"), "a");
        EXPECT_EQ(fsys::exists(cs.where / "tag2" / "b.bmp"), cs.sub);
        EXPECT_EQ((fsys::status(cs.where / "a.bmp").permissions() & fsys::perms::owner_write) != fsys::perms::none,
                  cs.writable);
    }
    // A folder appended by 0x10000 never climbs out of the target.
    std::string shown;
    ScopedDialogDriver driver(TypeTarget(nullptr, &shown));
    ExecuteAction(host, Action(ActionCode::CopyFolder, "D:\\..\\BILDER", "C:\\ZIEL", 0x10001), -1);
    // shown starts out empty and stays so, which means that no target with the climbing path was
    // offered.
    EXPECT_EQ(shown, "");
}

TEST_F(ProgramActionsTest, OverwriteQuestionAnswers) {
    testenv::WriteFile(fsys::relative(d / "Q" / "a.txt", testenv::Root()), "neu a");
    testenv::WriteFile(fsys::relative(d / "Q" / "b.txt", testenv::Root()), "neu b");
    // Questions come for a.txt first and then for b.txt, and the answers are used in that order.
    // Yes then No gives "neu a" and "alt". Yes to all needs one answer for both files; a second
    // question would find the list empty and cancel. No only skips a file and the copy still
    // counts as done, while Cancel makes it fail.
    struct Case {
        std::vector<int> answers;
        const char* a;
        const char* b;
        bool copied;
    } cases[] = {
        {{plat::IDYES, plat::IDNO}, "neu a", "alt", true},
        {{kYesToAllId}, "neu a", "neu b", true},
        {{plat::IDNO, plat::IDNO}, "alt", "alt", true},
        {{plat::IDCANCEL}, "alt", "alt", false},
    };
    for (const Case& cs : cases) {
        // Both targets are reset for each case, since the one before may have replaced them.
        testenv::WriteFile(fsys::relative(c / "Z" / "a.txt", testenv::Root()), "alt");
        testenv::WriteFile(fsys::relative(c / "Z" / "b.txt", testenv::Root()), "alt");
        ScopedDialogDriver driver(TypeTarget("C:\\Z", nullptr, cs.answers));
        std::string source = "D:\\Q";
        EXPECT_EQ(CopyFolderWithDialog(host, source, "", false, false), cs.copied);
        // The source is passed by reference and comes back with the pattern for all files
        // appended.
        EXPECT_EQ(source, "D:\\Q\\*.*");
        EXPECT_EQ(Read(c / "Z" / "a.txt"), cs.a);
        EXPECT_EQ(Read(c / "Z" / "b.txt"), cs.b);
    }
}

// The path is both input and output: its folder is where the search starts and its last part is
// the name to find at any depth. On success it becomes the full path in the spelling found on
// disk, and on failure it is left as it was.
TEST_F(ProgramActionsTest, FindFileInFolderTreeAnyCase) {
    testenv::WriteFile(fsys::relative(c / "T" / "disk1" / "SETUP.EXE", testenv::Root()), "x");
    std::string path = "C:\\T\\setup.exe";
    EXPECT_TRUE(FindFileInFolderTree(path));
    EXPECT_EQ(path, "C:\\T\\disk1\\SETUP.EXE");
    std::string none = "C:\\T\\fehlt.exe";
    EXPECT_FALSE(FindFileInFolderTree(none));
    EXPECT_EQ(none, "C:\\T\\fehlt.exe");
}

TEST_F(ProgramActionsTest, RunProgramAndWaitSplitsTheArgumentsByWindowsRules) {
    // The script writes its working folder and then one bracketed line per argument, so blanks
    // inside an argument stay visible. It writes to a temporary name and renames it, so the marker
    // appears only when complete.
    const fsys::path marker = root / "args";
    Script(c / "PROGS" / "zeige", "{ pwd -P; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
                                      marker.string() + ".tmp\nmv " + marker.string() + ".tmp " + marker.string() + "\n");
    // pwd -P resolves symbolic links, so the expected folder has to be canonical too.
    const std::string folder = fsys::canonical(c / "PROGS").string() + "\n";
    // In the last case the quotes hold a b together, the backslash before the inner quote makes
    // that quote a plain character, and the two backslashes before the closing quote become one.
    // The result is three arguments: a b, c"d and e\. A null pointer and an empty string both mean
    // no arguments.
    const struct {
        const char* arguments;
        std::string lines;
    } cases[] = {
        {nullptr, folder},
        {"", folder},
        {"eins zwei", folder + "[eins]\n[zwei]\n"},
        {"\"a b\"  c\\\"d \"e\\\\\"", folder + "[a b]\n[c\"d]\n[e\\]\n"},
    };
    for (const auto& cs : cases) {
        fsys::remove(marker);
        EXPECT_TRUE(RunProgramAndWait(" C:\\PROGS\\ZEIGE.EXE ", cs.arguments, true)) << (cs.arguments ? cs.arguments : "null");
        // The marker is read straight after the call, which works only if the call returns after
        // the script has ended.
        EXPECT_EQ(Read(marker), cs.lines) << (cs.arguments ? cs.arguments : "null");
    }
    // A null or blank program name fails before anything is started, whatever the arguments are.
    EXPECT_FALSE(RunProgramAndWait(nullptr, "x", true));
    EXPECT_FALSE(RunProgramAndWait("   ", "x", true));
    EXPECT_FALSE(RunProgramAndWait("C:\\PROGS\\FEHLT.EXE", "x", true));
}

TEST_F(ProgramActionsTest, OpenDocumentWaitsMinimisedForTheBrowser) {
    const fsys::path marker = root / "ended";
    // The pause gives a frame that is restored too early the time to show up. The script writes
    // the argument count before the first argument, so 1: proves that an address with a blank
    // arrived in one piece.
    Script(c / "PROGS" / "browser", "sleep 0.3\nprintf '%s\\n' \"$#:$1\" > " + marker.string() + "\n");
    // The program for web pages is found through the class of .htm, even though the address itself
    // has no such extension.
    plat::Registry::Default().SetString(plat::HKey::ClassesRoot, ".htm", "", "Seite");
    plat::Registry::Default().SetString(plat::HKey::ClassesRoot, "Seite\\shell\\open\\command", "",
                                        "C:\\PROGS\\BROWSER.EXE %1");
    bool endedBeforeRestore = false;
    // The hook looks for the marker at the moment the frame is restored, so the flag is true only
    // if the browser had already ended.
    host.onFrame = [&](bool minimised) {
        if (!minimised) endedBeforeRestore = fsys::exists(marker);
    };
    // The bit 0x400000 asks for the minimised frame and the wait; the plain open at the end of the
    // test goes without it.
    ExecuteAction(host, Action(ActionCode::OpenDocument, "http://example.invalid/a b", "", 0x400001), -1);
    EXPECT_EQ(host.frame, (std::vector<std::string>{"min", "normal"}));
    EXPECT_TRUE(endedBeforeRestore);
    EXPECT_EQ(Read(marker), "1:http://example.invalid/a b\n");
    // Quotes and backslashes reach the program as they stand, in one argument.
    const std::string awkward = "http://example.invalid/\"x\" y\\\\\"z\\";
    host.frame.clear();
    ExecuteAction(host, Action(ActionCode::OpenDocument, awkward, "", 0x400001), -1);
    EXPECT_EQ(host.frame, (std::vector<std::string>{"min", "normal"}));
    EXPECT_EQ(Read(marker), "1:" + awkward + "\n");

    // Plain open goes to the desktop.
    plat::ShellRecorder shell;
    ExecuteAction(host, Action(ActionCode::OpenDocument, "http://example.invalid/", "", 1), -1);
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].kind, plat::ShellCall::Url);
}

TEST_F(ProgramActionsTest, OpenDocumentAsksTheDesktopWithoutAWebPageProgram) {
    const fsys::path marker = root / "browsed";
    const fsys::path rec = Script(root / "bin" / "browse", "echo \"$@\" > " + marker.string() + ".tmp\nmv " +
                                                           marker.string() + ".tmp " + marker.string() + "\n");
    // The registry is shared between tests, so a class set for .htm earlier would answer here. An
    // empty value leaves the desktop's default as the source.
    plat::Registry::Default().SetString(plat::HKey::ClassesRoot, ".htm", "", "");
    SetDesktopDefault("text/html", "qmvbrowse.desktop", rec.string() + " --new-window %u");
    ExecuteAction(host, Action(ActionCode::OpenDocument, "http://example.invalid/seite.htm", "", 0x800001), -1);
    EXPECT_TRUE(host.frame.empty());
    // With this flag the action neither minimises the frame nor waits for the program, so the test
    // has to wait for the marker itself. The rename in the script ensures that an existing marker
    // is also a complete one.
    EXPECT_TRUE(plat::WaitUntil([&] { return fsys::exists(marker); }, testenv::Scaled(5000))) << "the desktop's program";
    EXPECT_EQ(Read(marker), "--new-window http://example.invalid/seite.htm\n");
}

// Param decides between the two uses of the code: 1 prints by starting lp with the native path,
// and the default opens the document.
TEST_F(ProgramActionsTest, PrintThroughLpAndOpen) {
    testenv::WriteFile(fsys::relative(d / "DRUCK.TXT", testenv::Root()), "x");
    const fsys::path lp = Script(root / "fakebin" / "lp", "");
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", ((root / "fakebin").string() + ":" + oldPath).c_str(), 1);
    plat::ShellRecorder shell;
    TActionStruct print = Action(ActionCode::ShellOpenOrPrint, "D:\\DRUCK.TXT", "", 1);
    print.Param = 1;
    ExecuteAction(host, print, -1);
    ExecuteAction(host, Action(ActionCode::ShellOpenOrPrint, "D:\\DRUCK.TXT", "", 1), -1);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(shell.Calls().size(), 2u);
    EXPECT_EQ(shell.Calls()[0].kind, plat::ShellCall::Program);
    EXPECT_EQ(shell.Calls()[0].target, lp.string());
    EXPECT_EQ(shell.Calls()[0].args, (Args{(d / "DRUCK.TXT").string()}));
    EXPECT_EQ(shell.Calls()[1].kind, plat::ShellCall::Document);
}

// After unpacking, the name in Folder2 is searched for in the whole target tree and started. Here
// it is found in disk1, one level below the target.
TEST_F(ProgramActionsTest, UnzipActionStartsTheFileFoundAfterwards) {
    int code = -1;
    QProcess p;
    // The archives are generated by a script, so the test needs python3 and checks its exit code
    // before using them.
    p.start("python3", {QString(QMV_SOURCE_DIR) + "/player/zip/tests/make_zip_fixtures.py",
                        QString::fromStdString((root / "zips").string())});
    ASSERT_TRUE(testenv::WaitFinished(p, 60000)) << "the zip fixtures";
    code = p.exitCode();
    ASSERT_EQ(code, 0);
    fsys::copy_file(root / "zips" / "good.zip", d / "PAKET.ZIP");
    fsys::copy_file(root / "zips" / "big.zip", d / "GROSS.ZIP");

    TActionStruct a = Action(ActionCode::Unzip, "D:\\PAKET.ZIP", "C:\\ENTPACKT", 0x4 | 1);
    // The blanks around the name have to be trimmed before the search.
    a.Folder2 = " setup.exe ";
    {
        plat::ShellRecorder shell;
        plat::MessageBoxResponder boxes;
        bool checked = false;
        ScopedDialogDriver driver([&](QDialog& dlg) {
            // The box for running the setup is already ticked when the dialog opens, because the
            // action names a file to start.
            checked = FindControl<QCheckBox>(&dlg, IDC_COPY_RUN_SETUP)->isChecked();
            FindControl<QPushButton>(&dlg, IDOK_CTL)->click();
            return dlg.result();
        });
        ExecuteAction(host, a, -1);
        EXPECT_TRUE(checked);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "Der Entpackvorgang wurde ordnungsgem\xE4\xDF beendet!");
        EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
        ASSERT_EQ(shell.Calls().size(), 1u);
        EXPECT_EQ(shell.Calls()[0].target, (c / "ENTPACKT" / "disk1" / "setup").string());
        // The progress window must be gone once the action returns.
        EXPECT_EQ(UnzipProgressDialog(), nullptr);
    }
    // Escape during the run: cancelled after the block being written.
    {
        plat::MessageBoxResponder boxes;
        QWidget focus;
        focus.show();
        // The key is posted before the run begins and waits in the event queue until the unpacking
        // polls for events. It therefore cancels at the first chance, and the file left behind
        // holds a single block of 8192 bytes.
        QCoreApplication::postEvent(&focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        ScopedDialogDriver driver(TypeTarget("C:\\ABBRUCH"));
        ExecuteAction(host, Action(ActionCode::Unzip, "D:\\GROSS.ZIP", "", 1), -1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "Der Entpackvorgang wurde abgebrochen!");
        EXPECT_EQ(fsys::file_size(c / "ABBRUCH" / "gross.bin"), 8192u);
    }
    // An empty target ends the code with a message that says why.
    {
        plat::MessageBoxResponder boxes;
        ScopedDialogDriver driver(TypeTarget("  "));
        ExecuteAction(host, Action(ActionCode::Unzip, "D:\\PAKET.ZIP", "", 1), -1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "Bitte geben Sie ein Zielverzeichnis an.");
    }
    // A native path typed into the field unpacks there.
    {
        plat::MessageBoxResponder boxes;
        const std::string native = (c / "Nativ").string();
        // The driver keeps only the pointer to the text, so native has to live as long as the
        // driver does.
        ScopedDialogDriver driver(TypeTarget(native.c_str()));
        ExecuteAction(host, Action(ActionCode::Unzip, "D:\\PAKET.ZIP", "", 0x4 | 1), -1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "Der Entpackvorgang wurde ordnungsgem\xE4\xDF beendet!");
        EXPECT_TRUE(fsys::exists(c / "Nativ" / "disk1"));
    }
}

// Every box names its file by the native path and, for a failure, the cause.
TEST_F(ProgramActionsTest, CopyAndZipMessagesNameTheNativePathAndTheCause) {
    QProcess p;
    p.start("python3", {QString(QMV_SOURCE_DIR) + "/player/zip/tests/make_zip_fixtures.py",
                        QString::fromStdString((root / "zips").string())});
    ASSERT_TRUE(testenv::WaitFinished(p, 60000)) << "the zip fixtures";
    ASSERT_EQ(p.exitCode(), 0);
    fsys::copy_file(root / "zips" / "truncated.zip", d / "KAPUTT.ZIP");
    fsys::copy_file(root / "zips" / "flipped_nested.zip", d / "PRUEFSUMME.ZIP");
    testenv::WriteFile(fsys::relative(d / "A" / "selbst.txt", testenv::Root()), "selbst");
    // This file is for the overwrite question at the end of the test; the cases in the table do
    // not write to this folder.
    testenv::WriteFile(fsys::relative(c / "Nativ" / "selbst.txt", testenv::Root()), "alt");
    // A plain file where the targets need a folder makes both copying and unpacking fail below it.
    testenv::WriteFile(fsys::relative(c / "datei", testenv::Root()), "keine Ordner");
    const std::string failed = "Kopiervorgang gescheitert!\n";
    const std::string unzipFailed = "W\xE4hrend des Entpackvorgangs ist ein Fehler aufgetreten!\n";
    // The path in a box is the one that caused the failure: the source if it is missing, the
    // archive if it is damaged, the target if it cannot be created. Unpacking below a plain file
    // therefore names datei and not the archive.
    struct Case {
        const char* what;
        int16_t code;
        std::string source, typed;
        std::string box;
        fsys::path gone;  // a folder the failed run must not leave behind
    } cases[] = {
        {"onto itself", ActionCode::CopyFile, "D:\\A\\selbst.txt", "D:\\A",
         failed + (d / "A" / "selbst.txt").string() + "\nQuelle und Ziel sind dieselbe Datei.", {}},
        {"missing source", ActionCode::CopyFile, "D:\\A\\fehlt.txt", "C:\\Ziel",
         failed + (d / "A" / "fehlt.txt").string() + "\nDie Datei oder der Ordner existiert nicht.", {}},
        {"target below a file", ActionCode::CopyFile, "D:\\A\\selbst.txt", (c / "datei" / "unter").string(),
         failed + (c / "datei" / "unter" / "selbst.txt").string() + "\nEin Teil des Pfades ist kein Ordner.", {}},
        {"missing archive", ActionCode::Unzip, "D:\\FEHLT.ZIP", "C:\\Ziel",
         unzipFailed + (d / "FEHLT.ZIP").string() + "\nDie Datei oder der Ordner existiert nicht.", c / "Ziel"},
        {"damaged archive", ActionCode::Unzip, "D:\\KAPUTT.ZIP", "C:\\Ziel",
         unzipFailed + (d / "KAPUTT.ZIP").string() + "\nDie Datei ist kein ZIP-Archiv oder besch\xE4" "digt.", c / "Ziel"},
        {"checksum wrong", ActionCode::Unzip, "D:\\PRUEFSUMME.ZIP", (c / "Neu").string(),
         unzipFailed + (d / "PRUEFSUMME.ZIP").string() + "\nDas ZIP-Archiv ist besch\xE4" "digt.", c / "Neu"},
        {"unzip below a file", ActionCode::Unzip, "D:\\PRUEFSUMME.ZIP", "C:\\datei\\unter",
         unzipFailed + (c / "datei").string() + "\nEine Datei dieses Namens ist bereits vorhanden.", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        plat::MessageBoxResponder boxes;
        ScopedDialogDriver driver(TypeTarget(k.typed.c_str()));
        ExecuteAction(host, Action(k.code, k.source, "", 0x4 | 1), -1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, k.box);
        // Several cases share the target C:\Ziel, so a folder left by one would also be found by
        // the next check. An empty path means that the case has no folder to check.
        if (!k.gone.empty()) {
            EXPECT_FALSE(fsys::exists(k.gone));
        }
    }
    // The overwrite question after a typed native target names the native file.
    std::string question;
    // Answers the question with No after noting its text, so the existing file is kept and only
    // the wording is checked.
    ScopedDialogDriver driver([&](QDialog& dlg) {
        if (dlg.objectName() == "IDD_OVERWRITE") {
            question = plat::ToCp1252(dlg.findChild<QLabel*>()->text());
            return int(plat::IDNO);
        }
        FindControl<QLineEdit>(&dlg, IDC_COPY_TARGET)->setText(QString::fromStdString((c / "Nativ").string()));
        FindControl<QPushButton>(&dlg, IDOK_CTL)->click();
        return dlg.result();
    });
    ExecuteAction(host, Action(ActionCode::CopyFile, "D:\\A\\selbst.txt", "", 1), -1);
    EXPECT_EQ(question, "Die Datei " + (c / "Nativ" / "selbst.txt").string() + " ist bereits vorhanden.\nSoll sie ersetzt werden?");
}

// A value of 100 closes the window and never opens one, and the title is fixed by the call that
// opens it. The gauge does not start at 0: opening with 0 shows 1.
TEST(ProgressWindows, OpenSetAndClose) {
    plat::FakeClock clock;
    ShowProgress(100, "Fortschritt der Installation");
    EXPECT_EQ(ProgressDialog(), nullptr);
    ShowProgress(0, "Fortschritt der Installation");
    ASSERT_NE(ProgressDialog(), nullptr);
    EXPECT_EQ(ProgressDialog()->windowTitle(), "Fortschritt der Installation");
    EXPECT_TRUE(ProgressDialog()->isVisible());
    TxGauge* bar = ProgressDialog()->Gauge();
    EXPECT_EQ(bar->Value(), 1);
    EXPECT_EQ(bar->FillColor, plat::RGB(0, 0, 255));
    EXPECT_EQ(bar->LedSpacing, 4);
    EXPECT_EQ(bar->LedThick, 90);
    EXPECT_EQ(bar->geometry(), FindControl<QWidget>(ProgressDialog(), IDC_PROGRESS_BAR)->geometry());
    ShowProgress(50, "anderer Text");
    EXPECT_EQ(ProgressDialog()->Gauge()->Value(), 50);
    EXPECT_EQ(ProgressDialog()->windowTitle(), "Fortschritt der Installation");
    ShowProgress(100, "");
    EXPECT_EQ(ProgressDialog(), nullptr);

    ShowUnzipProgress("", -1, -1);
    EXPECT_EQ(UnzipProgressDialog(), nullptr);
    // The first number is the total and the second the amount added by this call. 1000 of 2000 is
    // 50 percent and shows as 49, and the same call again reaches 100 percent and shows as 99. The
    // negative pairs carry no amounts: -2 closes the window, and -1 does not open one.
    ShowUnzipProgress("", 2000, 1000);
    ASSERT_NE(UnzipProgressDialog(), nullptr);
    EXPECT_EQ(UnzipProgressDialog()->windowTitle().toStdString(), "ZIP-Archiv entpacken... (Abbruch mit ESC).");
    EXPECT_EQ(UnzipProgressDialog()->Gauge()->Value(), 49);
    ShowUnzipProgress("", 2000, 1000);
    EXPECT_EQ(UnzipProgressDialog()->Gauge()->Value(), 99);
    ShowUnzipProgress("", -2, -2);
    EXPECT_EQ(UnzipProgressDialog(), nullptr);
}

// Updating the window polls for input so that Escape is noticed during long work. The poll must
// not deliver the program's own messages or a quit request, which would run other code in the
// middle of the operation; they stay queued for the next PumpMessages.
TEST(ProgressWindows, PollsKeepOurEventsAndLatchEscape) {
    plat::FakeClock clock;
    std::vector<uint32_t> log;
    plat::MessageTarget target([&](uint32_t m, uintptr_t, intptr_t) { log.push_back(m); });
    int quits = 0;
    // The handler only counts, so the request does not end the test program. It refers to a local
    // variable and is therefore replaced by the previous one at the end.
    auto previous = plat::SetQuitHandler([&](int) { ++quits; });
    QWidget focus;
    focus.show();
    // The latch outlives a single window, so an Escape from an earlier run has to be cleared
    // first.
    ResetProgressKeys();
    plat::PostAppMessage(&target, plat::WM_USER + 5);
    plat::PostQuitRequest(0);
    QCoreApplication::postEvent(&focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ShowProgress(10, "Suche");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(ProgressEscapeLatched());
    ShowProgress(100, "");
    // Both held events arrive now, once each, which shows that the polls neither lost nor repeated
    // them.
    plat::PumpMessages();
    EXPECT_EQ(log, (std::vector<uint32_t>{plat::WM_USER + 5}));
    EXPECT_EQ(quits, 1);
    plat::SetQuitHandler(previous);
}

}  // namespace
