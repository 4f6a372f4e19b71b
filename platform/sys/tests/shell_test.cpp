/*
 * Checks how Windows command lines, program names and paths become Linux programs, documents and
 * URLs, and which status each failure gives. Tests that hold a ShellRecorder read the accepted
 * calls from its list; the others start real scripts and wait for the file or the answer these
 * produce. PATH and QMV_DRIVE_Q are shared by the whole process, so a test that changes one puts
 * it back before its first ASSERT that could leave early.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>

#include "TimeFactor.h"
#include "TestEnv.h"
#include "sys/Shell.h"

using namespace plat;
namespace fsys = std::filesystem;

TEST(SplitWindowsCommandLine, WindowsRules) {
    struct Case { const char* line; std::vector<std::string> args; };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog.exe", {"prog.exe"}},
        {"  prog.exe a  b\tc ", {"prog.exe", "a", "b", "c"}},
        {R"("C:\Program Files\x.exe" arg)", {R"(C:\Program Files\x.exe)", "arg"}},
        // The program name knows no escapes: a backslash before a quote stays.
        {R"("C:\dir\" next)", {R"(C:\dir\)", "next"}},
        {R"(p "a b" c)", {"p", "a b", "c"}},
        {R"(p a"b c"d)", {"p", "ab cd"}},
        {R"(p \"a\")", {"p", R"("a")"}},
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p a\\\\"b c")", {"p", R"(a\\b c)"}},
        {R"(p a\\b c\d)", {"p", R"(a\\b)", R"(c\d)"}},
        {R"(p "C:\Pfad\\" x)", {"p", R"(C:\Pfad\)", "x"}},
        {R"(p "" x)", {"p", "", "x"}},
        {R"(p "a""b")", {"p", R"(a"b)"}},
        {R"(p "unclosed arg)", {"p", "unclosed arg"}},
        {"p \xE4nderung.txt", {"p", "\xE4nderung.txt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.line), c.args) << c.line;
}

TEST(Shell, WindowsProgramNames) {
    struct Case { const char* name; bool windows; };
    // The last extension decides, in upper or lower case: "exe" has no dot before it, and
    // "a.exe.txt" ends in another one.
    const Case cases[] = {{"SETUP.EXE", true}, {"a.com", true}, {"run.Bat", true}, {"x.pif", true},
                          {"readme.txt", false}, {"exe", false}, {"setup", false}, {"a.exe.txt", false}};
    for (const auto& c : cases) EXPECT_EQ(IsWindowsProgramName(c.name), c.windows) << c.name;
}

namespace {
// The path is relative to the test root. The execute permission matters, as the search for a
// counterpart passes over files without it.
fsys::path MakeExecutable(const std::string& rel) {
    auto p = testenv::WriteFile(rel, "#!/bin/sh\nexit 0\n");
    fsys::permissions(p, fsys::perms::owner_all);
    return p;
}
}  // namespace

// The counterpart has the same name without the Windows extension, compared without regard to
// case, so VIEWER.EXE finds Viewer. A path that already names an executable comes back as it is; a
// miss is an empty path.
TEST(Shell, LinuxCounterpartOfAWindowsProgram) {
    auto dir = testenv::MakeDir("progs");
    auto tool = MakeExecutable("progs/Viewer");
    testenv::WriteFile("progs/plain", "data");
    EXPECT_EQ(FindLinuxCounterpart(dir / "VIEWER.EXE"), tool);
    EXPECT_EQ(FindLinuxCounterpart(dir / "other.exe"), fsys::path());
    EXPECT_EQ(FindLinuxCounterpart(dir / "PLAIN.BAT"), fsys::path()) << "not executable";
    EXPECT_EQ(FindLinuxCounterpart(tool), tool);
    EXPECT_EQ(FindLinuxCounterpart(dir / "plain"), fsys::path());
}

TEST(Shell, StartProgramRecordsOrFailsClearly) {
    auto dir = testenv::MakeDir("start");
    auto tool = MakeExecutable("start/setup");
    ShellRecorder rec;
    EXPECT_EQ(StartProgram(dir / "SETUP.EXE", {"/q", "a b"}, dir), ShellStatus::Ok);
    // The same missing file gives two statuses: with a Windows extension it lacks a Linux
    // counterpart, without one it is simply not found.
    EXPECT_EQ(StartProgram(dir / "MISSING.EXE", {}), ShellStatus::NoLinuxProgram);
    EXPECT_EQ(StartProgram(dir / "missing", {}), ShellStatus::NotFound);
    EXPECT_EQ(StartProgram("", {}), ShellStatus::BadArgument);
    // Four starts were asked for, but the refused ones leave no record.
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0].kind, ShellCall::Program);
    EXPECT_EQ(rec.Calls()[0].target, tool.string());
    EXPECT_EQ(rec.Calls()[0].args, (std::vector<std::string>{"/q", "a b"}));
}

// A file that exists but does not start: the status and the cause, also
// where the system itself refuses it.
TEST(Shell, AFileThatDoesNotStartSaysWhy) {
    const auto dir = testenv::MakeDir("nostart");
    struct Case {
        const char* name;
        std::string bytes;  // empty: a folder
        fsys::perms perm;
        StartFailure why;
    };
    const auto x = fsys::perms::owner_all;
    const auto rw = fsys::perms::owner_read | fsys::perms::owner_write;
    // In the damaged program the literal is split after \x7F because a hex escape takes in every
    // hex digit that follows, and the E of ELF is one. The ELF mark is right, but the header
    // fields after it are filled with FF, so the system refuses the file.
    const Case cases[] = {
        {"folder", "", x, StartFailure::Folder},
        {"script without execute permission", "#!/bin/sh\nexit 0\n", rw, StartFailure::NotExecutable},
        {"text with execute permission", "Hallo\n", x, StartFailure::NotAProgram},
        {"script whose interpreter is missing", "#!/nirgends/sh -e\nexit 0\n", x, StartFailure::NoInterpreter},
        {"damaged program", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(40, '\xFF'), x,
         StartFailure::ForeignProgram},
        // Execute permission for the group alone: not for the owner who runs it.
        {"execute permission for others only", "#!/bin/sh\nexit 0\n", rw | fsys::perms::group_exec,
         StartFailure::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root may execute a file as soon as one execute bit is set, which holds for this case
        // alone. The script without execute permission has none, so it fails for root as well and
        // needs no skip.
        if (c.why == StartFailure::AccessDenied && geteuid() == 0) continue;  // root may run it
        const fsys::path file = dir / c.name;
        if (c.bytes.empty()) fsys::create_directories(file);
        else testenv::WriteFile(fsys::relative(file, testenv::Root()), c.bytes);
        // The folder gets execute permission too, so it is refused for being a folder and not for
        // its permissions.
        fsys::permissions(file, c.perm);
        EXPECT_EQ(WhyNotStarted(file), c.why);
        // Starts at a value that no case expects, so StartProgram has to set the cause itself, and
        // it must agree with WhyNotStarted above.
        StartFailure why = StartFailure::Unknown;
        EXPECT_EQ(StartProgram(file, {}, {}, &why), ShellStatus::StartFailed);
        EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(WhyNotStarted(dir / "missing"), StartFailure::Unknown);
}

TEST(Shell, StartProgramRunsWithoutAShell) {
    // The argument would run a command if a shell ever saw it.
    auto dir = testenv::MakeDir("noshell");
    auto marker = dir / "marker";
    // The tool writes its first argument to the file named by its second, so the marker shows that
    // both arrived as separate arguments.
    auto tool = testenv::WriteFile("noshell/tool", "#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n");
    fsys::permissions(tool, fsys::perms::owner_all);
    const std::string evil = "x; touch " + (dir / "pwned").string();
    ASSERT_EQ(StartProgram(tool, {evil, marker.string()}), ShellStatus::Ok);
    QElapsedTimer t;
    t.start();
    while (!fsys::exists(marker) && t.elapsed() < testenv::Scaled(5000)) usleep(10000);
    // Were the arguments joined for a shell without quotes, touch would get both paths and make
    // "pwned" before the marker. Once the marker is there, the check below is therefore decisive.
    ASSERT_TRUE(fsys::exists(marker)) << "the marker the tool writes";
    EXPECT_FALSE(fsys::exists(dir / "pwned"));
}

TEST(Shell, DocumentsAndUrlsAreRecorded) {
    auto doc = testenv::WriteFile("docs/Readme.txt", "hi");
    ShellRecorder rec;
    EXPECT_EQ(OpenDocument(doc), ShellStatus::Ok);
    EXPECT_EQ(OpenDocument(doc.parent_path() / "none.txt"), ShellStatus::NotFound);
    EXPECT_EQ(OpenUrl("http://example.org/a?b=c"), ShellStatus::Ok);
    EXPECT_EQ(OpenUrl(""), ShellStatus::BadArgument);
    EXPECT_EQ(OpenUrl("no scheme here"), ShellStatus::BadArgument);
    // The missing document, the empty URL and the one without a scheme are not recorded, which
    // leaves the first document and the first URL.
    ASSERT_EQ(rec.Calls().size(), 2u);
    EXPECT_EQ(rec.Calls()[0].kind, ShellCall::Document);
    EXPECT_EQ(rec.Calls()[0].target, doc.string());
    EXPECT_EQ(rec.Calls()[1].kind, ShellCall::Url);
    EXPECT_EQ(rec.Calls()[1].target, "http://example.org/a?b=c");
}

// The desktop's opener answers when it ends, whenever that is; OpenDocument
// returns while it runs. A stand-in xdg-open on the search path waits for a
// go-ahead file, then gives each answer.
TEST(Shell, ADocumentHandlerThatFailsIsReportedWhenItEnds) {
    const auto doc = testenv::WriteFile("opener/Hilfe 1.html", "<p>Hilfe</p>");
    const auto bin = testenv::MakeDir("opener/bin");
    const auto seen = bin / "seen", go = bin / "go";
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front of the old search path, so the script here is found before an
    // installed xdg-open, while sleep is still found behind it.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    struct Case { const char* what; std::string script; ShellStatus status; };
    const Case cases[] = {
        {"opened", "printf '%s' \"$1\" > '" + seen.string() + "'\nexit 0", ShellStatus::Ok},
        {"no program for the type", "exit 3", ShellStatus::NoHandler},
        {"the handler failed", "exit 4", ShellStatus::StartFailed},
        {"killed", "kill -9 $$", ShellStatus::StartFailed},
    };
    for (const Case& c : cases) {
        // The go-ahead file of the case before would let this opener end at once, and the check
        // for no early answer would mean nothing.
        fsys::remove(go);
        const auto opener = testenv::WriteFile(
            "opener/bin/xdg-open", "#!/bin/sh\nwhile [ ! -e '" + go.string() + "' ]; do sleep 0.02; done\n" + c.script + "\n");
        fsys::permissions(opener, fsys::perms::owner_all);
        std::vector<ShellStatus> answers;
        // Ok here says only that the opener was started. How it went comes later through the
        // callback: exit code 3 as NoHandler, exit code 4 or death by a signal as StartFailed.
        EXPECT_EQ(OpenDocument(doc, [&](ShellStatus s) { answers.push_back(s); }), ShellStatus::Ok) << c.what;
        // Gives an answer sent too early the chance to arrive, so that the empty list proves
        // something.
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.empty()) << c.what << ": no answer while the opener runs";
        testenv::WriteFile("opener/bin/go", "");
        QElapsedTimer t;
        t.start();
        // The answer comes through the event loop, so the wait has to keep processing events;
        // sleeping alone would never see it.
        while (answers.empty() && t.elapsed() < testenv::Scaled(10000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            usleep(10000);
        }
        // Comparing the whole list also catches an opener that is reported twice.
        EXPECT_EQ(answers, std::vector<ShellStatus>{c.status}) << c.what << ": the answer when the opener ends";
    }
    qputenv("PATH", path);
    // Only the first case writes this file. The document's name holds a space, so reading back the
    // full path shows that it came as one argument.
    std::ifstream in(seen);
    std::string arg;
    std::getline(in, arg);
    EXPECT_EQ(arg, doc.string());
}

// A document whose path holds bytes that are no UTF-8 reaches the opener as
// a file URL of those bytes, which xdg-open turns back into the same path.
TEST(Shell, ADocumentOfOtherBytesReachesTheOpenerWhole) {
    const auto doc = testenv::WriteFile("bytes/Ordner-\xff\xfe/Hilfe 1.txt", "Hilfe");
    const auto bin = testenv::MakeDir("bytes/bin");
    const auto seen = bin / "seen";
    const auto opener = testenv::WriteFile("bytes/bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + seen.string() + "'\n");
    fsys::permissions(opener, fsys::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    bool answered = false;
    // Any status ends the wait, since this test is about what the opener was given, which is read
    // from the file it wrote.
    EXPECT_EQ(OpenDocument(doc, [&](ShellStatus) { answered = true; }), ShellStatus::Ok);
    QElapsedTimer t;
    t.start();
    while (!answered && t.elapsed() < testenv::Scaled(10000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qputenv("PATH", path);
    std::ifstream in(seen);
    std::string arg;
    std::getline(in, arg);
    // Has to hold before the next line, which cuts off these 7 characters and decodes the rest:
    // %FF%FE becomes the two bytes of the folder name again, and the path must match byte for
    // byte.
    ASSERT_EQ(arg.rfind("file://", 0), 0u) << arg;
    EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray::fromStdString(arg.substr(7))).toStdString(), doc.string());
}

TEST(Shell, WindowsCommandLineMapsTheProgramPath) {
    auto root = testenv::MakeDir("driveq");
    auto tool = MakeExecutable("driveq/Tools/Install");
    // Makes drive Q: stand for the test folder, so Q:\TOOLS\INSTALL.EXE leads to Tools/Install
    // there, with case ignored in the folder name as well.
    setenv("QMV_DRIVE_Q", root.c_str(), 1);
    ShellRecorder rec;
    EXPECT_EQ(StartWindowsCommandLine(R"("Q:\TOOLS\INSTALL.EXE" /s "C:\Mein Ordner\")"), ShellStatus::Ok);
    EXPECT_EQ(StartWindowsCommandLine(R"(Q:\TOOLS\SETUP.EXE)"), ShellStatus::NoLinuxProgram);
    EXPECT_EQ(StartWindowsCommandLine(R"(Q:\TOOLS\missing)"), ShellStatus::NotFound);
    EXPECT_EQ(StartWindowsCommandLine("   "), ShellStatus::BadArgument);
    unsetenv("QMV_DRIVE_Q");
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(fsys::path(rec.Calls()[0].target), tool);
    // The backslash before the last quote makes that quote a letter, so the argument ends in a
    // quote and not in a backslash. The program name in front follows the other rule, where a
    // backslash escapes nothing.
    EXPECT_EQ(rec.Calls()[0].args, (std::vector<std::string>{"/s", R"(C:\Mein Ordner")"}));
}

TEST(Shell, ShellOpenSortsUrlsProgramsAndDocuments) {
    auto root = testenv::MakeDir("driveq2");
    auto tool = MakeExecutable("driveq2/Player/Setup");
    auto doc = testenv::WriteFile("driveq2/Docs/Lies Mich.txt", "x");
    setenv("QMV_DRIVE_Q", root.c_str(), 1);
    ShellRecorder rec;
    struct Case { const char* target; const char* params; const char* dir; ShellStatus status; };
    // A drive letter with its colon is not taken for a URL scheme, while mailto: is one even
    // without slashes. The parameters are split like a command line, and a bare file name is
    // looked up in the given folder, again without regard to case.
    const Case cases[] = {
        {"http://example.org/", "", "", ShellStatus::Ok},
        {"mailto:someone@example.org", "", "", ShellStatus::Ok},
        {R"(Q:\PLAYER\SETUP.EXE)", R"(/a "b c")", "", ShellStatus::Ok},
        {R"(q:\docs\lies mich.txt)", "", "", ShellStatus::Ok},
        {"LIES MICH.TXT", "", R"(Q:\Docs)", ShellStatus::Ok},
        {R"(Q:\PLAYER\OTHER.EXE)", "", "", ShellStatus::NoLinuxProgram},
        {R"(Q:\DOCS\NONE.TXT)", "", "", ShellStatus::NotFound},
        {"  ", "", "", ShellStatus::BadArgument},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellOpen(c.target, c.params, c.dir), c.status) << c.target;
    unsetenv("QMV_DRIVE_Q");
    // The five cases that give Ok come first in the table, so each index below is also the row of
    // its case. Rows 3 and 4 reach the same document, one by its full path and one through the
    // folder.
    ASSERT_EQ(rec.Calls().size(), 5u);
    EXPECT_EQ(rec.Calls()[0].kind, ShellCall::Url);
    EXPECT_EQ(rec.Calls()[1].target, "mailto:someone@example.org");
    EXPECT_EQ(rec.Calls()[2].kind, ShellCall::Program);
    EXPECT_EQ(fsys::path(rec.Calls()[2].target), tool);
    EXPECT_EQ(rec.Calls()[2].args, (std::vector<std::string>{"/a", "b c"}));
    EXPECT_EQ(rec.Calls()[3].kind, ShellCall::Document);
    EXPECT_EQ(fsys::path(rec.Calls()[3].target), doc);
    EXPECT_EQ(fsys::path(rec.Calls()[4].target), doc);
}
