// The program-group client against the recording service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "install/ProgrammManager.h"
#include "desktop/ProgramGroups.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"

namespace {

// Tests declare Env before the service and the manager, and since locals go in reverse order, the
// box recorder and the clock outlive both. With auto-advance the manager's waits move the fake
// clock, so no test really sleeps.
struct Env {
    plat::MessageBoxResponder boxes;
    plat::FakeClock clock;
    Env() { clock.SetAutoAdvance(true); }
};

TEST(ProgrammManager, SendsTheGroupAsOneString) {
    Env env;
    plat::RecordingProgramGroups groups;
    {
        // The inner block ends the manager's life before the service's, so that the checks below
        // can see what its destructor did: the global pointer cleared and one disconnect.
        TProgrammManager m("Titel");
        EXPECT_EQ(CurrentProgramManager, &m);
        // By now the constructor has let at least 2000 ms pass on the fake clock. That wait
        // belongs to a conversation that came up; with the service down the clock stays at 0.
        EXPECT_GE(env.clock.NowMs(), 2000u);
        m.GroupName = "Demo";
        m.AddItem({"C:\\DEMO\\DEMO.EXE", "Demo", ""});
        m.AddItem({"C:\\DEMO\\HELP.EXE", "Hilfe", "C:\\DEMO\\HELP.ICO"});
        m.CreateGroup();
    }
    EXPECT_EQ(CurrentProgramManager, nullptr);
    // The adjacent literals join, so two commands are expected and not three: the group with both
    // items in one string, then ShowGroup. The first item's empty icon drops its comma as well,
    // while the second item keeps all three fields.
    EXPECT_EQ(groups.Commands, (std::vector<std::string>{
                                   "[CreateGroup(Demo)][AddItem(C:\\DEMO\\DEMO.EXE,Demo)]"
                                   "[AddItem(C:\\DEMO\\HELP.EXE,Hilfe,C:\\DEMO\\HELP.ICO)]",
                                   "[ShowGroup(Demo,1)]"}));
    EXPECT_TRUE(env.boxes.Calls().empty());
    EXPECT_EQ(groups.Disconnects, 1);
}

TEST(ProgrammManager, WithoutItemsSendsTheGroupAlone) {
    Env env;
    plat::RecordingProgramGroups groups;
    TProgrammManager m("T");
    m.CreateGroup();
    // GroupName was left alone, so its default, Programmgruppe, appears in both commands.
    EXPECT_EQ(groups.Commands, (std::vector<std::string>{"[CreateGroup(Programmgruppe)]", "[ShowGroup(Programmgruppe,1)]"}));
}

TEST(ProgrammManager, DeleteGroupOnlyWhenConnected) {
    Env env;
    {
        plat::RecordingProgramGroups groups;
        TProgrammManager m("T");
        m.GroupName = "Alt (1)";
        m.DeleteGroup();
        // The delete string names the group with CreateGroup first, in the same command. The
        // parentheses and the space in the name put it in quotes both times.
        EXPECT_EQ(groups.Commands, std::vector<std::string>{"[CreateGroup(\"Alt (1)\")][DeleteGroup(\"Alt (1)\")]"});
    }
    plat::RecordingProgramGroups down(false);
    TProgrammManager m("T");
    // Drops whatever the constructor raised without a conversation, so that the last check judges
    // DeleteGroup alone.
    env.boxes.Clear();
    m.DeleteGroup();
    EXPECT_TRUE(down.Commands.empty());
    EXPECT_TRUE(env.boxes.Calls().empty());
}

TEST(ProgrammManager, ServiceDownGivesOneConversationMessageAndTwoErrors) {
    Env env;
    plat::RecordingProgramGroups groups(false);
    TProgrammManager m("Titel");
    EXPECT_FALSE(m.Connected());
    m.CreateGroup();
    const auto& calls = env.boxes.Calls();
    // One box tells of the failed conversation, and the two errors match the two commands
    // CreateGroup sends, the group string and ShowGroup. The assertion also guards the indexing
    // below.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text,
              "Konnte Konversation nicht starten. Stellen Sie sicher, dassder Programmanager verf\xFCgbar ist.");
    EXPECT_EQ(calls[0].flags, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_EQ(calls[0].caption, "Titel");
    for (int i : {1, 2}) {
        EXPECT_EQ(calls[size_t(i)].text, "Fehler: DMLERR_NO_CONV_ESTABLISHED");
        EXPECT_EQ(calls[size_t(i)].flags, plat::MB_OK | plat::MB_ICONINFORMATION);
        EXPECT_EQ(calls[size_t(i)].caption, "Titel");
    }
    EXPECT_EQ(env.clock.NowMs(), 0u);  // no wait without a conversation
}

TEST(ProgrammManager, FieldsAreQuotedOrRefused) {
    // A comma, bracket, parenthesis or space puts a field in quotes, and plain fields such as
    // C:\P.EXE stay bare. A quotation mark or a line break within a field is refused instead.
    struct Case {
        std::string group, title;
        std::string sent;  // "" = refused with DMLERR_INVALIDPARAMETER
    } cases[] = {
        {"A,B", "x", "[CreateGroup(\"A,B\")][AddItem(C:\\P.EXE,x)]"},
        {"Gruppe (neu)", "Titel [1]", "[CreateGroup(\"Gruppe (neu)\")][AddItem(C:\\P.EXE,\"Titel [1]\")]"},
        {"G", "Mein Programm", "[CreateGroup(G)][AddItem(C:\\P.EXE,\"Mein Programm\")]"},
        {"G", "Zitat \"x\"", ""},
        {"G", "Zeile\neins", ""},
    };
    for (const auto& k : cases) {
        // Each case gets its own recorders, so the command and box counts start from zero.
        Env env;
        plat::RecordingProgramGroups groups;
        TProgrammManager m("T");
        m.GroupName = k.group;
        m.AddItem({"C:\\P.EXE", k.title, ""});
        m.CreateGroup();
        // One bad title stops the whole first string, the group included, and gives a single box.
        // ShowGroup carries only the group name G, which is valid, so it still goes out.
        if (k.sent.empty()) {
            ASSERT_EQ(groups.Commands.size(), 1u) << k.title;  // only ShowGroup went out
            ASSERT_EQ(env.boxes.Calls().size(), 1u);
            EXPECT_EQ(env.boxes.Calls()[0].text, "Fehler: DMLERR_INVALIDPARAMETER");
        } else {
            ASSERT_EQ(groups.Commands.size(), 2u);
            EXPECT_EQ(groups.Commands[0], k.sent);
            EXPECT_TRUE(env.boxes.Calls().empty());
        }
    }
}

TEST(ProgrammManager, ErrorTexts) {
    struct Case {
        uint32_t code;
        std::string text;
    } cases[] = {
        {0x4000, "Fehler: DMLERR_ADVACKTIMEOUT"},      {0x4001, "Fehler: DMLERR_BUSY\t"},
        {0x4002, "Fehler: DMLERR_DATAACKTIMEOUT "},    {0x4003, "Fehler: DMLERR_DLL_NOT_INITIALIZED\t"},
        {0x4009, "Fehler: DMLERR_NOTPROCESSED"},       {0x4011, "Fehler: DMLERR_UNFOUND_QUEUE_ID"},
        {0x4012, "Unbekannter DDE-Fehler"},            {0, "Unbekannter DDE-Fehler"},
    };
    for (const auto& k : cases) EXPECT_EQ(DdeErrorText(k.code), k.text) << k.code;
    plat::MessageBoxResponder boxes;
    // Both codes return 0, but the two calls together raise just one box, so one of them passes
    // silently.
    EXPECT_EQ(TProgrammManager::CallBack(0x8002), 0u);
    EXPECT_EQ(TProgrammManager::CallBack(0x4050), 0u);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Kritischer DDE-Fehler!");
    EXPECT_EQ(boxes.Calls()[0].caption, "DDEML");
}


// A menu file that cannot be written: the service's error with the file and its cause.
TEST(ProgrammManager, AFailedMenuFileIsNamedWithItsCause) {
    namespace fsys = std::filesystem;
    Env env;
    plat::RecordingProgramGroups groups(true, true);
    const fsys::path folder = plat::GroupDirectoryFile("Kaputt").parent_path();
    // Only the parent is made again, so that a plain file can take the folder's own name. No file
    // can then be opened beneath it.
    fsys::remove_all(folder);
    fsys::create_directories(folder.parent_path());
    { std::ofstream(folder) << "im Weg"; }
    {
        TProgrammManager m("Titel");
        m.GroupName = "Kaputt";
        m.CreateGroup();
    }
    // The obstacle goes before the first assertion, because a failing ASSERT leaves the test at
    // once and would leave it lying there for later runs.
    fsys::remove(folder);
    ASSERT_FALSE(env.boxes.Calls().empty());
    const std::string& text = env.boxes.Calls()[0].text;
    // The last line break splits the text: error name and file path before it, the cause after it.
    // The cause only has to be there, its wording is free.
    EXPECT_EQ(text.substr(0, text.rfind('\n')),
              "Fehler: DMLERR_NOTPROCESSED\n" + plat::GroupDirectoryFile("Kaputt").string());
    EXPECT_NE(text.substr(text.rfind('\n') + 1), "");
    EXPECT_EQ(env.boxes.Calls()[0].caption, "Titel");
}

// The menu file failing after the group's folder file was written: the
// folder file this run made goes again, one that was there stays.
TEST(ProgrammManager, AFailedMenuLeavesNoFolderFileOfItsOwn) {
    namespace fsys = std::filesystem;
    // The first round starts without a folder file, the second with one holding "alt".
    for (const bool before : {false, true}) {
        Env env;
        plat::RecordingProgramGroups groups(true, true);
        const fsys::path directoryFile = plat::GroupDirectoryFile("Halb");
        const fsys::path menus = plat::GroupMenuFile("Halb").parent_path();
        fsys::remove(directoryFile);
        if (before) {
            fsys::create_directories(directoryFile.parent_path());
            std::ofstream(directoryFile) << "alt";
        }
        // Only the menu folder's name is blocked, so the folder file can still be written and the
        // failure comes in the later step.
        fsys::remove_all(menus);
        fsys::create_directories(menus.parent_path());
        { std::ofstream(menus) << "im Weg"; }
        {
            TProgrammManager m("Titel");
            m.GroupName = "Halb";
            m.CreateGroup();
        }
        fsys::remove(menus);
        ASSERT_FALSE(env.boxes.Calls().empty()) << before;
        // Finding the menu file's path in the box proves that the run got past the folder file.
        EXPECT_NE(env.boxes.Calls()[0].text.find(plat::GroupMenuFile("Halb").string()), std::string::npos) << before;
        EXPECT_EQ(fsys::exists(directoryFile), before) << before;
        fsys::remove(directoryFile);
    }
}

}  // namespace
