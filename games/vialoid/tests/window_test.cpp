/*
 * Runs the real TForm1 against made-up program and user folders and checks what it leaves behind:
 * message boxes, window titles, saved settings and screenshots. Each test sets QMV_AUDIO and has
 * ProgramFolder lay out the two libraries before FormCreate, which loads them. A
 * MessageBoxResponder made ahead of the form records the boxes, and where time matters a FakeClock
 * made earlier still is advanced by hand. The environment, the program folder and the user's
 * config.dat are shared by the whole process, so a test has to set up the state it relies on and
 * not count on what an earlier one left.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "RunProgram.h"
#include "Draw.h"
#include "TForm1.h"
#include "TestEnv.h"
#include "audio/WaveOut.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"

namespace vialoid {
namespace {

// The built libraries are only read from here; the cases damage copies in memory and write those
// to folders of their own.
const std::filesystem::path kBuilt = std::filesystem::path(QMV_BINARY_DIR) / "bin" / "vialoid";

// Returns the whole file unchanged, or an empty string if it cannot be opened, so callers that
// need the content must check the size.
std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A program folder with the built libraries, changed as a case needs.
std::filesystem::path ProgramFolder(const std::string& name, const std::string& graphs, const std::string& sounds) {
    const auto dir = testenv::MakeDir(name);
    auto put = [&](const char* file, const std::string& bytes) {
        // A lone "-" leaves the file out altogether, which is a different case from an empty file.
        if (bytes == "-") return;
        std::ofstream(dir / file, std::ios::binary) << bytes;
    };
    put("graphs.dat", graphs);
    put("sounds.dat", sounds);
    plat::SetProgramFolder(dir);
    return dir;
}

// Puts the given bytes in the user's config.dat. The old file is removed first, so an empty string
// means that no file is there at all, whatever an earlier test saved.
void UserConfig(const std::string& bytes) {
    const auto path = plat::UserDataFolderNative() / "config.dat";
    std::filesystem::remove(path);
    if (!bytes.empty()) std::ofstream(path, std::ios::binary) << bytes;
}

// A valid record that differs from the defaults in its language alone. The tests use 0 for
// English, 1 for Finnish and 3 for German.
std::string Config(int language) {
    ConfigRecord c = ConfigRecord::Defaults();
    c.language = uint8_t(language);
    return c.Serialize();
}

TEST(VialoidWindow, StartUpFailuresShowTheirBoxInTheLanguage) {
    setenv("QMV_AUDIO", "null", 1);
    const std::string graphs = ReadBytes(kBuilt / "graphs.dat"), sounds = ReadBytes(kBuilt / "sounds.dat");
    // Guards the cases below: with an unbuilt library ReadBytes gives an empty string, and the
    // error boxes would then appear for the wrong reason.
    ASSERT_GT(graphs.size(), 1036u);
    const std::string gEn = "Error loading file graphs.dat. File missing or invalid";
    const std::string gFi = "Virhe ladattaessa tiedostoa graphs.dat. tiedosto puuttuu tai on viallinen";
    const std::string sEn = "Error loading file sounds.dat. File Missing or invalid";
    // One broken start: the bytes of both libraries, the language in config.dat and the exact box
    // expected. The "338 images" case patches a count stored low byte first, 82 + 1 * 256 = 338.
    // Languages 3 and 4 expect the English text.
    struct Case {
        const char* name;
        std::string graphs, sounds;
        int language;
        std::string text, caption;
    } cases[] = {
        {"no graphs.dat", "-", sounds, 0, gEn, "Vialoid - Error Loading Graphics"},
        {"no graphs.dat, Finnish", "-", sounds, 1, gFi, "Vialoidi - Virhe Ladattaessa Grafiikkaa"},
        {"no graphs.dat, German", "-", sounds, 3, gEn, "Vialoid - Error Loading Graphics"},
        {"truncated graphs.dat", graphs.substr(0, graphs.size() - 1), sounds, 0, gEn, "Vialoid - Error Loading Graphics"},
        {"338 images", [&] { std::string g = graphs; g[4] = char(82); g[5] = char(1); return g; }(), sounds, 0, gEn,
         "Vialoid - Error Loading Graphics"},
        {"no sounds.dat", graphs, "-", 0, sEn, "Vialoid - Error Loading Sounds"},
        {"truncated sounds.dat", graphs, sounds.substr(0, 100), 1,
         "Virhe ladattaessa tiedostoa sounds.dat. Tiedosto puuttuu tai on virheellinen",
         L1("Vialoidi - Virhe Ladattaessa Äänitehosteita")},
        {"sounds not PCM", graphs, [&] { std::string s = sounds; s[8] = 3; return s; }(), 4, sEn, "Vialoid - Error Loading Sounds"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own folder, prog0, prog1 and so on, so a library written
        // for one case cannot stand in for one left out of the next.
        ProgramFolder("prog" + std::to_string(n++), c.graphs, c.sounds);
        UserConfig(Config(c.language));
        // Made inside the loop so that the count of one box belongs to this case, and before the
        // form so that it outlives it.
        plat::MessageBoxResponder boxes;
        TForm1 form;
        EXPECT_FALSE(form.FormCreate()) << c.name;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Calls()[0].text, c.text) << c.name;
        EXPECT_EQ(boxes.Calls()[0].caption, c.caption) << c.name;
    }
}

TEST(VialoidWindow, TwoCopiesKeepEachOthersBestScores) {
    setenv("QMV_AUDIO", "null", 1);
    ProgramFolder("cfg_two", ReadBytes(kBuilt / "graphs.dat"), ReadBytes(kBuilt / "sounds.dat"));
    UserConfig(Config(0));
    plat::MessageBoxResponder boxes;
    TForm1 first, second;
    ASSERT_TRUE(first.FormCreate());
    // Must come before the first copy saves: the second then holds a table without ANNA, and only
    // a merge at its own save can keep her entry.
    ASSERT_TRUE(second.FormCreate());
    // Both new scores are built on the default best, so they take the first two places whatever
    // the other defaults are: ANNA with top + 20, OTTO with top + 10.
    const int32_t top = ConfigRecord::Defaults().scores[0];
    // Each copy places a best score as its name entry does and saves it; the
    // second read the file before the first saved.
    AddBestEntries(first.Game()->Config, {{"ANNA", top + 20, 3}});
    ASSERT_TRUE(first.WriteConfig(first.Game()->Config));
    AddBestEntries(second.Game()->Config, {{"OTTO", top + 10, 2}});
    ASSERT_TRUE(second.WriteConfig(second.Game()->Config));
    const std::string bytes = ReadBytes(plat::UserDataFolderNative() / "config.dat");
    const auto stored = ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->names[0], "ANNA");
    EXPECT_EQ(stored->names[1], "OTTO");
    EXPECT_EQ(stored->levels[1], 2);
    // ANNA was never added to this copy's record, so the save must also bring the merged table
    // back into the running game.
    EXPECT_EQ(second.Game()->Config.names[0], "ANNA") << "the game shows the table it wrote";
    // a later save of the first copy (its quit) adds nothing twice and keeps OTTO
    ASSERT_TRUE(first.WriteConfig(first.Game()->Config));
    EXPECT_EQ(ReadBytes(plat::UserDataFolderNative() / "config.dat"), bytes);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST(VialoidWindow, ConfigFileReadWriteAndDamage) {
    setenv("QMV_AUDIO", "null", 1);
    ProgramFolder("cfg", ReadBytes(kBuilt / "graphs.dat"), ReadBytes(kBuilt / "sounds.dat"));
    const auto userFile = plat::UserDataFolderNative() / "config.dat";
    {
        UserConfig("");
        plat::MessageBoxResponder boxes;
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_EQ(ReadBytes(userFile), ConfigRecord::Defaults().Serialize()) << "a missing file is made";
    }
    // One byte less and one byte more than the 184 of a valid record. The bytes start as a Finnish
    // record, so language 0 and an English box show that nothing was taken from the damaged file.
    for (size_t size : {size_t(183), size_t(185)}) {
        std::string bytes = Config(1);
        bytes.resize(size, '\x07');
        UserConfig(bytes);
        plat::MessageBoxResponder boxes;
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "File config.dat is corrupted. Vialoid is using default settings.");
        EXPECT_EQ(boxes.Calls()[0].caption, "Vialoid - File Error");
        EXPECT_EQ(form.Game()->Config.language, 0) << "defaults";
        EXPECT_EQ(ReadBytes(userFile).size(), size) << "the damaged file is not rewritten at start-up";
        // An explicit save does replace the damaged file, with a record of the full size.
        form.WriteConfig(form.Game()->Config);
        EXPECT_EQ(ReadBytes(userFile).size(), 184u);
    }
    {
        // the per-user copy is read first
        UserConfig(Config(3));
        plat::MessageBoxResponder boxes;
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        // The default language is 0, so a 3 can only have come from the file.
        EXPECT_EQ(form.Game()->Config.language, 3);
        EXPECT_EQ(form.Window()->windowTitle(), "Vialoid");
    }
    {
        UserConfig(Config(1));
        plat::MessageBoxResponder boxes;
        TForm1 form;
        ASSERT_TRUE(form.FormCreate());
        EXPECT_EQ(form.Window()->windowTitle(), "Vialoidi");
    }
}

TEST(VialoidWindow, ScreenshotIsA640x480PseudoClassBmp) {
    setenv("QMV_AUDIO", "null", 1);
    plat::FakeClock clock(1000);
    ProgramFolder("shot", ReadBytes(kBuilt / "graphs.dat"), ReadBytes(kBuilt / "sounds.dat"));
    UserConfig(Config(0));
    plat::MessageBoxResponder boxes;
    TForm1 form;
    ASSERT_TRUE(form.FormCreate());
    form.Show();
    clock.Advance(2000);
    form.Game()->KeyDown(VK_F11);
    const auto shot = plat::UserDataFolderNative() / "1.bmp";
    ASSERT_TRUE(std::filesystem::exists(shot));
    const std::string first = ReadBytes(shot);
    // File header, info header, 256 palette entries of 4 bytes and one byte per pixel: 308278
    // bytes. Rows of 640 bytes are already a multiple of 4 and need no padding.
    EXPECT_EQ(first.size(), 14u + 40 + 1024 + 640 * 480);
    clock.Advance(500);
    form.Game()->KeyDown(VK_F11);
    EXPECT_EQ(ReadBytes(shot).size(), first.size()) << "a second capture replaces the first";
    QProcess identify;
    identify.start("identify", {"-format", "%w %h %z %r", QString::fromStdString(shot.string())});
    // Placed last because skipping leaves the test here; the size checks above have run by then,
    // with or without ImageMagick's identify.
    if (!testenv::WaitFinished(identify, 20000) || identify.exitCode() != 0) GTEST_SKIP() << "identify not available";
    const QString out = QString::fromUtf8(identify.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("640 480 8 PseudoClass")) << out.toStdString();
}

TEST(VialoidWindow, QuitFromTheMenuFadesSavesAndCloses) {
    setenv("QMV_AUDIO", "null", 1);
    plat::FakeClock clock(1000);
    ProgramFolder("quit", ReadBytes(kBuilt / "graphs.dat"), ReadBytes(kBuilt / "sounds.dat"));
    UserConfig(Config(0));
    plat::MessageBoxResponder boxes;
    TForm1 form;
    ASSERT_TRUE(form.FormCreate());
    form.Show();
    clock.Advance(2000);
    VialoidGame& g = *form.Game();
    // Changes a setting before the quit, so that byte 0xB1 of the saved record can show that the
    // change reached the file.
    g.KeyDown(VK_F12);
    // The menu moves when a key is released; three steps down from the first entry reach the one
    // that quits.
    for (int i = 0; i < 3; ++i) g.KeyUp(VK_DOWN);
    g.KeyUp(VK_RETURN);
    // Closing waits for the fade, and the fade for the clock, so the window is expected to be
    // closed only after the next advance.
    EXPECT_TRUE(form.Screen().Fading());
    clock.Advance(2000);
    EXPECT_TRUE(form.Closed());
    const std::string cfg = ReadBytes(plat::UserDataFolderNative() / "config.dat");
    ASSERT_EQ(cfg.size(), 184u);
    EXPECT_EQ(cfg[0xB1], 1);
}

// Every write the game makes, into a data folder that cannot be made: each
// failure shows one box naming the file (native path) and the cause, no success
// text, and the record in memory keeps what the player did.
TEST(VialoidWindow, FailedWritesNameTheFileAndTheCause) {
    setenv("QMV_AUDIO", "null", 1);
    plat::FakeClock clock(1000);
    ProgramFolder("unwritable", ReadBytes(kBuilt / "graphs.dat"), ReadBytes(kBuilt / "sounds.dat"));
    // Kept so that the last line can put it back; later tests in this process find their user
    // folder through it.
    const std::string oldData = std::getenv("XDG_DATA_HOME");
    // A plain file stands where the data folder's parent should be, so making any folder below it
    // fails with "Not a directory". Unlike removed write permission, this also stops a root user.
    const auto blocker = testenv::WriteFile("blocked_data/share", "a file where the data folder should be");
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    const auto folder = blocker / "qmv" / plat::ProgramName();
    plat::MessageBoxResponder boxes;
    // Expects exactly one box since the last call and then clears the list, so each write is
    // judged alone. A failed ASSERT in here returns from the lambda only, not from the test.
    auto lastBoxNames = [&](const char* what, const char* file) {
        ASSERT_EQ(boxes.Calls().size(), 1u) << what;
        EXPECT_EQ(boxes.Calls()[0].text,
                  "Cannot save file " + std::string(file) + ".\n" + (folder / file).string() + ": Not a directory")
            << what;
        EXPECT_EQ(boxes.Calls()[0].caption, "Vialoid - File Error") << what;
        boxes.Clear();
    };

    TForm1 form;
    // Start-up succeeds even though the missing config.dat could not be made; the failed save
    // costs a box, not the game.
    ASSERT_TRUE(form.FormCreate());
    lastBoxNames("settings made at start-up", "config.dat");
    form.Show();
    clock.Advance(2000);
    VialoidGame& g = *form.Game();
    // The cases share one form and must run in this order: the screenshot from the title, then a
    // game's end with its name entry, and last the quit, which closes the window. For each, act
    // runs first, then the box is checked, then check looks at the state left in memory.
    struct Case {
        const char* what;
        const char* file;
        std::function<void()> act;
        std::function<void()> check;
    } cases[] = {
        {"screenshot", "1.bmp", [&] { g.KeyDown(VK_F11); },
         [&] {
             EXPECT_EQ(g.MessageCounter, 0) << "no message line";
             EXPECT_EQ(g.MessageText.find("1.bmp"), std::string::npos);
         }},
        {"best score", "config.dat",
         [&] {
             // Score and level are set directly to skip playing. 650 has to beat the whole default
             // table, as the entry is looked for in first place.
             g.Score = 650;
             g.Level = 3;
             g.EndGameOrRound(0);
             clock.Advance(2000);
             ASSERT_EQ(g.GameState, 5);
             g.KeyPress('A');
             g.KeyDown(VK_RETURN);
             g.KeyUp(VK_RETURN);
         },
         [&] {
             EXPECT_EQ(g.Config.names[0], "A") << "the entry stays for the run";
             EXPECT_EQ(g.Config.scores[0], 650);
         }},
        {"settings at quit", "config.dat",
         [&] {
             // Gives the screen change after the name entry time to finish, so that the Down keys
             // reach the menu.
             clock.Advance(2000);
             for (int i = 0; i < 3; ++i) g.KeyUp(VK_DOWN);
             g.KeyUp(VK_RETURN);
             clock.Advance(2000);
         },
         [&] { EXPECT_TRUE(form.Closed()) << "the game still quits"; }},
    };
    for (const Case& c : cases) {
        c.act();
        lastBoxNames(c.what, c.file);
        c.check();
    }
    // None of the attempts may have made the folder, otherwise the failures above had some other
    // cause.
    EXPECT_FALSE(std::filesystem::exists(folder));
    setenv("XDG_DATA_HOME", oldData.c_str(), 1);
}

}  // namespace
}  // namespace vialoid
