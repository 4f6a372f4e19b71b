// The program-group service: command parsing, the menu files it writes
// (checked by desktop-file-validate when installed) and the recording fake.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnv.h"
#include "desktop/ProgramGroups.h"
#include "fs/Drives.h"
#include "fs/Folders.h"

namespace fsys = std::filesystem;
using namespace plat;

namespace {

// A file that cannot be opened gives an empty string, so a text expected in it is simply not
// found.
std::string Slurp(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Quotes let an argument hold commas, parentheses and brackets, and blanks around an unquoted one
// are dropped. An empty string is no error and gives no commands. A misplaced quote or a control
// character inside an argument is DMLERR_INVALIDPARAMETER, while broken brackets or an absent name
// are DMLERR_NOTPROCESSED.
TEST(ProgramGroups, ParsesCommandStrings) {
    struct Case {
        std::string text;
        uint32_t error;
        std::vector<std::vector<std::string>> commands;  // name, then args
    } cases[] = {
        {"[CreateGroup(Demo)][AddItem(C:\\A.EXE,Titel)][ShowGroup(Demo,1)]", DMLERR_NO_ERROR,
         {{"CreateGroup", "Demo"}, {"AddItem", "C:\\A.EXE", "Titel"}, {"ShowGroup", "Demo", "1"}}},
        {"[AddItem(\"C:\\My Apps\\A.EXE\",\"Mein (neues) Programm, 2\",\"C:\\I[1].ICO\")]", DMLERR_NO_ERROR,
         {{"AddItem", "C:\\My Apps\\A.EXE", "Mein (neues) Programm, 2", "C:\\I[1].ICO"}}},
        {" [DeleteGroup( Alt )] ", DMLERR_NO_ERROR, {{"DeleteGroup", "Alt"}}},
        {"", DMLERR_NO_ERROR, {}},
        {"[AddItem(a\"b)]", DMLERR_INVALIDPARAMETER, {}},
        {"[AddItem(\"a\"b)]", DMLERR_INVALIDPARAMETER, {}},
        {"[CreateGroup(a\nb)]", DMLERR_INVALIDPARAMETER, {}},
        {"[CreateGroup(a\tb)]", DMLERR_INVALIDPARAMETER, {}},
        {"[CreateGroup(Demo)", DMLERR_NOTPROCESSED, {}},
        {"CreateGroup(Demo)", DMLERR_NOTPROCESSED, {}},
        {"[(x)]", DMLERR_NOTPROCESSED, {}},
    };
    for (const auto& c : cases) {
        std::vector<GroupCommand> got;
        EXPECT_EQ(ParseGroupCommands(c.text, got), c.error) << c.text;
        // What a failed parse leaves in the list is not checked, so callers should not rely on it.
        if (c.error != DMLERR_NO_ERROR) continue;
        // Must stop the test on a mismatch, because the loop indexes the expected list by the size
        // of the parsed one.
        ASSERT_EQ(got.size(), c.commands.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            std::vector<std::string> flat{got[i].Name};
            flat.insert(flat.end(), got[i].Args.begin(), got[i].Args.end());
            EXPECT_EQ(flat, c.commands[i]) << c.text;
        }
    }
}

// Gives each test its own directory as drive C, holding a program, a text and an icon. The menu
// files go to the shared data and config homes instead, so TearDown has to remove them, or
// leftovers would change the next test's item counts and numbers.
class DesktopGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest builds a new fixture object for each test, so only a static counter can tell
        // the directories apart: groups1, groups2 and so on.
        static int n = 0;
        c = testenv::MakeDir("groups" + std::to_string(++n));
        SetDriveRoot('C', c);
        fsys::create_directories(c / "APP");
        // The file is called tool, while the test asks for C:\APP\TOOL.EXE and expects this path
        // in the entry.
        std::ofstream(c / "APP" / "tool") << "#!/bin/sh\n";
        fsys::permissions(c / "APP" / "tool", fsys::perms::owner_all);
        std::ofstream(c / "APP" / "LIESMICH.TXT") << "x";
        std::ofstream(c / "APP" / "HELP.ICO") << "x";
    }
    void TearDown() override {
        ClearDriveRoot('C');
        // With an error code remove_all does not throw for a file system error, so the other
        // directories are still tried.
        std::error_code ec;
        fsys::remove_all(DataHome() / "applications", ec);
        fsys::remove_all(DataHome() / "desktop-directories", ec);
        fsys::remove_all(ConfigHome() / "menus", ec);
    }
    fsys::path c;
};

TEST_F(DesktopGroupsTest, WritesValidEntriesAndDeletesThem) {
    DesktopProgramGroups service;
    // Execute needs a connection first, and without one it fails with its own error code.
    EXPECT_FALSE(service.Execute("[CreateGroup(Demo)]"));
    EXPECT_EQ(service.LastError(), DMLERR_NO_CONV_ESTABLISHED);
    ASSERT_TRUE(service.Connect());
    // The three items cover a program with arguments, a document with an icon of its own, and a
    // program that SetUp does not create.
    ASSERT_TRUE(service.Execute("[CreateGroup(Demo)][AddItem(\"C:\\APP\\TOOL.EXE --mode x$y\",Werkzeug)]"
                                "[AddItem(C:\\APP\\LIESMICH.TXT,\"Lies mich (100%)\",C:\\APP\\HELP.ICO)]"
                                "[AddItem(C:\\APP\\Uninstall.exe,Demo Deinstallation)][ShowGroup(Demo,1)]"));
    // Asking for DEMO finds the group made as Demo, so the case of a group's name does not matter.
    const auto items = GroupItemFiles("DEMO");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(fsys::exists(GroupDirectoryFile("Demo")));
    EXPECT_TRUE(fsys::exists(GroupMenuFile("Demo")));
    EXPECT_EQ(items[0].filename().string(), "qmv-" + GroupId("Demo") + "-1.desktop");

    const std::string tool = Slurp(items[0]);
    const std::string toolPath = (c / "APP" / "tool").string();
    // The file must hold "x\\$y" with two backslashes. Quoting in Exec turns x$y into "x\$y", and
    // the entry format's string escaping then doubles the backslash.
    EXPECT_NE(tool.find("Exec=" + toolPath + " --mode \"x\\\\$y\"\n"), std::string::npos) << tool;
    EXPECT_NE(tool.find("TryExec=" + toolPath + "\n"), std::string::npos) << tool;
    EXPECT_NE(tool.find("Name=Werkzeug\n"), std::string::npos);
    EXPECT_NE(tool.find("Categories=X-Qmv-" + GroupId("Demo") + ";\n"), std::string::npos);

    const std::string doc = Slurp(items[1]);
    // A document is no program, so xdg-open gets its path, and there is no TryExec that would test
    // the document as an executable.
    EXPECT_NE(doc.find("Exec=xdg-open " + (c / "APP" / "LIESMICH.TXT").string() + "\n"), std::string::npos) << doc;
    EXPECT_NE(doc.find("Icon=" + (c / "APP" / "HELP.ICO").string() + "\n"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("TryExec"), std::string::npos);

    const std::string uninstall = Slurp(items[2]);
    // The item is written although its program is absent. TryExec names the path where it would
    // be, which lets a menu leave out the entry while nothing is there.
    EXPECT_NE(uninstall.find("TryExec=" + (c / "APP" / "Uninstall.exe").string() + "\n"), std::string::npos)
        << uninstall;

    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        for (const fsys::path& p : {items[0], items[1], items[2], GroupDirectoryFile("Demo")}) {
            // std::system passes the line to a shell, so the quotes keep a path with spaces in one
            // piece.
            const std::string cmd = "desktop-file-validate --no-hints '" + p.string() + "'";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp(p);
        }
    }

    // A second run adds after the existing items.
    ASSERT_TRUE(service.Execute("[CreateGroup(demo)][AddItem(C:\\APP\\tool,Noch eins)]"));
    // The lower-case name in the command reaches the same group: three items and one more make
    // four.
    EXPECT_EQ(GroupItemFiles("Demo").size(), 4u);
    ASSERT_TRUE(service.Execute("[DeleteGroup(Demo)]"));
    EXPECT_TRUE(GroupItemFiles("Demo").empty());
    EXPECT_FALSE(fsys::exists(GroupDirectoryFile("Demo")));
    EXPECT_FALSE(fsys::exists(GroupMenuFile("Demo")));
}

// One service takes the cases in turn, and the second relies on the first having left no current
// group behind. An unknown command, an item without a group, a group that does not exist and an
// empty name all give DMLERR_NOTPROCESSED.
TEST_F(DesktopGroupsTest, RefusesWholeStringsItCannotProcess) {
    DesktopProgramGroups service;
    service.Connect();
    struct Case {
        const char* text;
        uint32_t error;
    } cases[] = {
        {"[CreateGroup(A)][Reload(A)]", DMLERR_NOTPROCESSED},
        {"[AddItem(C:\\APP\\tool)]", DMLERR_NOTPROCESSED},  // no group yet
        {"[ShowGroup(Nie,1)]", DMLERR_NOTPROCESSED},
        {"[CreateGroup(A\"B)]", DMLERR_INVALIDPARAMETER},
        {"[CreateGroup()]", DMLERR_NOTPROCESSED},
    };
    for (const auto& k : cases) {
        EXPECT_FALSE(service.Execute(k.text)) << k.text;
        EXPECT_EQ(service.LastError(), k.error) << k.text;
    }
    // The first case starts with a valid CreateGroup(A), yet nothing may be written, because a
    // later command in the same string is refused.
    EXPECT_FALSE(fsys::exists(GroupDirectoryFile("A")));
}

TEST_F(DesktopGroupsTest, RecordingFakeStandsInForTheService) {
    {
        // While it lives, the fake is what ProgramGroups() returns. Built with false it refuses to
        // connect.
        RecordingProgramGroups fake(false);
        EXPECT_EQ(&ProgramGroups(), &fake);
        EXPECT_FALSE(ProgramGroups().Connect());
        EXPECT_FALSE(ProgramGroups().Execute("[CreateGroup(X)]"));
        EXPECT_EQ(ProgramGroups().LastError(), DMLERR_NO_CONV_ESTABLISHED);
        // The command is recorded even though Execute failed.
        EXPECT_EQ(fake.Commands, std::vector<std::string>{"[CreateGroup(X)]"});
    }
    // The first fake has ended with its block, so this one takes over. With these arguments it
    // connects and also writes the group's files, which TearDown clears.
    RecordingProgramGroups writer(true, true);
    ASSERT_TRUE(ProgramGroups().Connect());
    EXPECT_TRUE(ProgramGroups().Execute("[CreateGroup(X)]"));
    EXPECT_TRUE(fsys::exists(GroupDirectoryFile("X")));
    EXPECT_EQ(writer.Connects, 1);
}

}  // namespace
