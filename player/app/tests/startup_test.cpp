// Start-up of the player: the runtime file from the ini, media checks, the
// frame's style and geometry.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"
#include "fs/Drives.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Shell.h"
#include "sys/WindowOwner.h"
#include "testing/TestEnv.h"

#include <fstream>
#include <optional>

namespace {
using plat::TRect;

// The value names a file for few colours, then one for more: 8 bits take the first, 16 the second.
// Blanks round a name are cut. If the wanted name is blank or absent the other is taken, as
// "A.zqv" at 32 bits shows; two blank names give an empty answer.
TEST(Autostart, ChoosesByColourDepth) {
    struct Case { const char* value; int bits; const char* expected; };
    const Case cases[] = {
        {"A.zqv,B.zqv", 8, "A.zqv"},
        {"A.zqv,B.zqv", 16, "B.zqv"},
        {"  ,B.zqv", 8, "B.zqv"},
        {"A.zqv", 32, "A.zqv"},
        {" A.zqv , B.zqv ,C", 8, "A.zqv"},
        {" , ", 8, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseAutostartFile(c.value, c.bits), c.expected) << c.value;
}

TEST(Autostart, IniPicksTheFileForTheScreenSize) {
    const auto folder = testenv::MakeDir("program");
    plat::SetProgramFolder(folder);
    const std::string program = plat::ProgramFolder() + "\\";
    // A key with the screen size goes before the plain FILE key, which serves sizes that have none
    // of their own, here 640 x 480.
    testenv::WriteFile("program/QMVRUN32.INI",
                       "[AUTOSTART]\r\nFILE1024x768=\\SHOW\\BIG.zqv\r\nFILE800x600=LOW.zqv, C:\\SHOW\\HIGH.zqv\r\n"
                       "FILE=\\SHOW\\START.zqv\r\nTASKNAME=Meine Schau\r\n");
    struct Case { int w, h, bits; std::string expected; };
    // Three ways to write a path: one that begins with a backslash is put under the program
    // folder; one with a drive keeps its folders but is expected on the program folder's drive; a
    // bare name stays as written. 800 x 600 comes twice because its value holds two names: 32 bits
    // take HIGH, 8 bits LOW.
    const Case cases[] = {
        {1024, 768, 32, program + "SHOW\\BIG.zqv"},
        {800, 600, 32, std::string(1, program[0]) + ":\\SHOW\\HIGH.zqv"},
        {800, 600, 8, "LOW.zqv"},
        {640, 480, 32, program + "SHOW\\START.zqv"},
    };
    for (const Case& c : cases) {
        plat::ScreenMetrics m;
        m.width = c.w;
        m.height = c.h;
        m.colorBits = c.bits;
        const TAutostart a = ReadAutostart(program, m);
        EXPECT_TRUE(a.IniExists);
        EXPECT_EQ(a.File, c.expected) << c.w;
        EXPECT_EQ(a.TaskName, "Meine Schau");
    }
    // No ini was written under NIX, and the reader says so through IniExists.
    EXPECT_FALSE(ReadAutostart(program + "NIX\\", plat::ScreenMetrics{}).IniExists);
}

TEST(Startup, CommandLineNamesTheBookOrEndsTheCall) {
    const auto folder = testenv::MakeDir("cmdline");
    testenv::WriteFile("cmdline/mit blank.zqv", "x");
    testenv::WriteFile("cmdline/-x.zqv", "x");
    // The path cut at its blank, as a shell passes it when the quotes are left out; "blank.zqv"
    // then follows as an argument of its own.
    const std::string mit = (folder / "mit").string();
    // ends: the exit code when the call ends before the player starts
    struct Case { std::vector<std::string> args; std::optional<int> ends; std::filesystem::path file; };
    // --help and --version end the call with 0, also after or between other arguments; an unknown
    // option, -h among them, or an empty argument ends it with 2. Otherwise the operands are
    // joined into one path, and File stays empty when nothing of that name exists. After --
    // nothing is read as an option, which is how -x.zqv can be reached.
    const Case cases[] = {
        {{"--help"}, 0, {}},
        {{"x", "--help"}, 0, {}},
        {{"--version"}, 0, {}},
        {{"-h"}, 2, {}},
        {{mit, "--version", "blank.zqv"}, 0, {}},
        {{mit, "-x", "blank.zqv"}, 2, {}},
        {{""}, 2, {}},
        {{mit, "", "blank.zqv"}, 2, {}},
        {{mit, "blank.zqv"}, std::nullopt, folder / "mit blank.zqv"},  // joined by a blank
        {{mit, "--", "blank.zqv"}, std::nullopt, folder / "mit blank.zqv"},
        {{"--", (folder / "-x.zqv").string()}, std::nullopt, folder / "-x.zqv"},
        {{"--", "--help"}, std::nullopt, {}},  // a book of that name, which is missing
        {{"\"" + (folder / "mit blank.zqv").string() + "\""}, std::nullopt, folder / "mit blank.zqv"},  // quotes removed
        {{"\"" + mit, "blank.zqv\""}, std::nullopt, folder / "mit blank.zqv"},
        {{"  " + (folder / "mit blank.zqv").string()}, std::nullopt, folder / "mit blank.zqv"},  // leading blanks skipped
        {{"\"\""}, std::nullopt, {}},
        {{(folder / "fehlt.zqv").string()}, std::nullopt, {}},  // missing: the ini and the dialog follow
        {{folder.string()}, std::nullopt, folder},               // a folder is named; the pre-read refuses it
        {{}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // The brackets make an empty argument and the cuts between arguments visible in a failure
        // message.
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        std::vector<char*> argv{const_cast<char*>("QMVRUN")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        std::vector<std::string> operands;
        EXPECT_EQ(plat::ReadProgramCall(int(argv.size()), argv.data(), PlayerCall(), &operands), c.ends) << shown;
        // Operands count only when the call goes on; after an exit code no book is looked for.
        if (!c.ends) {
            EXPECT_EQ(ReadCommandLine(operands).File, c.file) << shown;
        }
    }
}

TEST(Startup, PreReadNamesWhyAFileCannotBeShown) {
    const auto folder = testenv::MakeDir("preread");
    std::string error;
    const auto book = folder / "gut.zqv";
    ASSERT_TRUE(MakeBookFromJson(R"({"pages": [{"PageId": 1}]})", book.string(), error)) << error;
    std::ifstream in(book, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    testenv::WriteFile("preread/leer.zqv", "");
    // Half a book is still recognised and reported as cut off. The first 10 bytes are too few for
    // that, so kurz.zqv gets the same cause as a plain text.
    testenv::WriteFile("preread/halb.zqv", whole.substr(0, whole.size() / 2));
    testenv::WriteFile("preread/kurz.zqv", whole.substr(0, 10));
    testenv::WriteFile("preread/text.zqv", "Dies ist nur ein Text, keine Laufzeitdatei.\n");
    std::filesystem::create_directories(folder / "ordner.zqv");
    // The page area needs a width and a height above 0: flach is 640 x 0, verkehrt 50 - 100 = -50
    // each way, alt 0 x 0. fuellt has the same empty Rect as alt and passes only because of its
    // Flags.
    for (const auto& [name, json] : {std::pair{"flach.zqv", R"({"options": {"Rect": [0, 0, 640, 0]}, "pages": [{"PageId": 1}]})"},
                                     std::pair{"verkehrt.zqv", R"({"options": {"Rect": [100, 100, 50, 50]}, "pages": [{"PageId": 1}]})"},
                                     std::pair{"alt.zqv", R"({"version": "2.4", "options": {"Rect": [0, 0, 0, 0]}, "pages": [{"PageId": 1}]})"},
                                     // filling the work area, the frame has its size from there
                                     std::pair{"fuellt.zqv", R"({"options": {"Flags": "0x101002", "Rect": [0, 0, 0, 0]}, "pages": [{"PageId": 1}]})"}})
        ASSERT_TRUE(MakeBookFromJson(json, (folder / name).string(), error)) << error;
    const std::string noArea = BookLoadErrorText(TBookLoadError::NoPageArea);
    struct Case { const char* name; std::string cause; };
    const Case cases[] = {
        {"gut.zqv", ""},
        {"fehlt.zqv", "Die Datei oder der Ordner existiert nicht."},
        {"ordner.zqv", "Das ist ein Ordner, keine Datei."},
        {"leer.zqv", "Die Datei ist leer."},
        {"halb.zqv", "Die Datei ist abgeschnitten."},
        {"kurz.zqv", "Die Datei ist keine ZQV-Laufzeitdatei."},
        {"text.zqv", "Die Datei ist keine ZQV-Laufzeitdatei."},
        {"flach.zqv", noArea},
        {"verkehrt.zqv", noArea},
        {"alt.zqv", noArea},
        {"fuellt.zqv", ""},
    };
    for (const Case& c : cases) {
        const TPreRead r = PreReadRuntimeFile((folder / c.name).string(), true);
        // The two results must agree: an empty cause goes with a file that can be shown, a text
        // with one that cannot.
        EXPECT_EQ(r.FileOk, c.cause.empty()) << c.name;
        EXPECT_EQ(r.Cause, c.cause) << c.name;
    }
    // The box: the text, the native path, the cause.
    EXPECT_EQ(LoadFailureMessage(folder / "leer.zqv", "Die Datei ist leer."),
              "Kann Datei nicht laden!\n" + (folder / "leer.zqv").string() + "\nDie Datei ist leer.");
}

TEST(Startup, MediaChecksAskWithTheIniTexts) {
    // NOMIDI is present but empty, which turns that message off: the start goes on without a box
    // even when the probe finds no MIDI.
    testenv::WriteFile("checks/QMVRUN32.INI",
                       "[MESSAGES]\r\nNOWAVE=Keine Soundkarte!\r\nNOMIDI=\r\nNOHIGHCOLOR=Zu wenige Farben\r\n");
    const std::string ini = plat::ToWindowsPath(testenv::Root() / "checks" / "QMVRUN32.INI");
    plat::ScreenMetrics deep;
    deep.colorBits = 32;
    plat::ScreenMetrics flat = deep;
    flat.colorBits = 8;
    struct Case { bool wave, midi; plat::ScreenMetrics screen; std::vector<int> answers; size_t boxes; bool goesOn; };
    // OK goes on to the next check, Cancel ends the start. The last case lacks sound, MIDI and
    // colours and still has only 2 boxes: one for the sound and one for the 8-bit screen, the
    // empty MIDI text being skipped.
    const Case cases[] = {
        {true, true, deep, {}, 0, true},
        {false, true, deep, {plat::IDOK}, 1, true},
        {false, true, deep, {plat::IDCANCEL}, 1, false},
        {true, false, deep, {}, 0, true},              // empty text: no message
        {false, false, flat, {plat::IDOK, plat::IDOK}, 2, true},
    };
    for (const Case& c : cases) {
        plat::MessageBoxResponder boxes;
        boxes.Answer(c.answers);
        TMediaProbe probe;
        probe.Wave = c.wave;
        probe.Midi = c.midi;
        EXPECT_EQ(RunMediaChecks(ini, probe, c.screen, "D:\\"), c.goesOn);
        ASSERT_EQ(boxes.Calls().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Calls()[0].text, "Keine Soundkarte!");
            // The mask keeps only the choice of buttons, so an icon bit in the flags does not
            // matter.
            EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_TYPEMASK, plat::MB_OKCANCEL);
        }
    }
}

TEST(Startup, MissingVideoOffersTheInstallEntries) {
    testenv::WriteFile("install/QMVRUN32.INI",
                       "[MESSAGES]\r\nNODXSHOW=Kein Video\r\n"
                       "[INSTALLATION]\r\nNTSERVICE=Dienst einrichten?|X:\\SERVICE.TXT\r\n"
                       "MPLAYER=Abspieler einrichten?|X:\\PLAYER.TXT\r\n");
    testenv::WriteFile("install/medium/SERVICE.TXT", "s");
    testenv::WriteFile("install/medium/PLAYER.TXT", "p");
    const std::string ini = plat::ToWindowsPath(testenv::Root() / "install" / "QMVRUN32.INI");
    // The ini writes its paths with X:, for which the test sets no root; the files lie in the
    // folder mapped to D:, the drive handed to RunMediaChecks.
    plat::SetDriveRoot('D', testenv::Root() / "install" / "medium");
    plat::ScreenMetrics deep;
    deep.colorBits = 32;
    TMediaProbe probe;
    probe.Video = false;
    plat::MessageBoxResponder boxes;
    boxes.Answer({plat::IDOK, plat::IDCANCEL});  // the service yes, the player no
    plat::ShellRecorder shell;
    // Cancel at an install question declines that entry only, so the start goes on, unlike Cancel
    // at a media message. One accepted entry makes the single shell call checked below.
    EXPECT_TRUE(RunMediaChecks(ini, probe, deep, "D:\\"));
    // Both boxes are install questions: with these entries in the ini the NODXSHOW text is not
    // shown.
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, "Dienst einrichten?");
    EXPECT_EQ(boxes.Calls()[1].text, "Abspieler einrichten?");
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(std::filesystem::path(shell.Calls()[0].target).filename(), "SERVICE.TXT");
    plat::ClearDriveRoot('D');
}

TEST(Startup, FrameStyleFollowsTheBookFlags) {
    struct Case { uint32_t flags; bool frameless, title, min, max, sysmenu, top, resizable; unsigned parts; };
    constexpr unsigned kBoxes = plat::kFrameMinimise | plat::kFrameMaximise | plat::kFrameClose;
    // Read as bits, 0x8 asks for the caption, 0x4 for the thick frame, 0x10000 for the maximise
    // box, and 0x4000 keeps the window on top unless 0x40 is set too. 0x40000 takes caption and
    // frame away. Resizable follows 0x4 alone, so a shaped window can be resizable and frameless
    // at once. In each row the window is frameless exactly where Parts is 0.
    const Case cases[] = {
        {0x0, true, false, false, false, false, false, false, 0},
        {0x8, false, true, false, false, false, false, false, plat::kFrameCaption},
        {0x8 | 0x8000 | 0x10000 | 0x20000, false, true, true, true, true, false, false, plat::kFrameCaption | kBoxes},
        {0x8 | 0x40000 | 0x8000, true, false, false, false, false, false, false, 0},  // no caption at all
        // thick frame in any case: a border alone without a caption
        {0x4, false, false, false, false, false, false, true, plat::kFrameSizing},
        {0x4 | 0x8 | 0x10000, false, true, false, true, false, false, true,
         plat::kFrameCaption | plat::kFrameSizing | plat::kFrameMaximise},
        {0x4 | 0x40000, true, false, false, false, false, false, true, 0},  // shaped: the outline is the frame
        {0x10000, true, false, false, false, false, false, false, 0},       // a box only with a caption
        {0x4000, true, false, false, false, false, true, false, 0},
        {0x4000 | 0x40, true, false, false, false, false, false, false, 0},  // the desk window is topmost instead
    };
    for (const Case& c : cases) {
        TBookStructOptions o;
        o.Flags = c.flags;
        const TFrameStyle s = FrameStyle(o);
        // Each hint is tested by itself, so other window flags that s.Flags may hold do not
        // disturb the check.
        EXPECT_EQ(s.Flags.testFlag(Qt::FramelessWindowHint), c.frameless) << std::hex << c.flags;
        EXPECT_EQ(s.Flags.testFlag(Qt::WindowTitleHint), c.title) << std::hex << c.flags;
        EXPECT_EQ(s.Flags.testFlag(Qt::WindowMinimizeButtonHint), c.min) << std::hex << c.flags;
        EXPECT_EQ(s.Flags.testFlag(Qt::WindowMaximizeButtonHint), c.max) << std::hex << c.flags;
        EXPECT_EQ(s.Flags.testFlag(Qt::WindowSystemMenuHint), c.sysmenu) << std::hex << c.flags;
        EXPECT_EQ(s.Flags.testFlag(Qt::WindowStaysOnTopHint), c.top) << std::hex << c.flags;
        EXPECT_EQ(s.Resizable, c.resizable) << std::hex << c.flags;
        EXPECT_EQ(s.Parts, c.parts) << std::hex << c.flags;
    }
}

TEST(Startup, FrameGeometry) {
    struct Case { int w, h, sw, sh; TRect expected; };
    // A frame smaller than the screen is centred: 640 x 480 on 800 x 600 leaves (800 - 640) / 2 =
    // 80 at the left and (600 - 480) / 2 = 60 above, so it ends at 720 and 540. A larger one is
    // cut to the screen and starts at 0, 0: 1024 x 768 becomes 800 x 600.
    const Case cases[] = {
        {1024, 768, 800, 600, {0, 0, 800, 600}},
        {640, 480, 800, 600, {80, 60, 720, 540}},
        {640, 480, 1024, 768, {192, 144, 832, 624}},
    };
    for (const Case& c : cases) {
        TBookStructOptions o;
        o.Geometry.Rect = {0, 0, c.w, c.h};
        plat::ScreenMetrics s;
        s.width = c.sw;
        s.height = c.sh;
        const TRect r = FrameGeometry(o, s);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

}  // namespace
