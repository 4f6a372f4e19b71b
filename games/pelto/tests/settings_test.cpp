/*
 * Checks how TSettings and TScoreTable travel through a registry kept in a folder of the test. The
 * settings tests mainly write a full set of values, spoil some of them and read the result into a
 * fresh TSettings: a missing or mistyped number makes Read return false and fall back to defaults,
 * while a number out of range is corrected and Read still returns true. The score tests check the
 * order of the five rows, the name prompt and the stored texts, including two tables working on
 * the same files.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "Settings.h"
#include "testing/TestEnv.h"
#include "store/Registry.h"

namespace pelto {
namespace {

using plat::HKey;

// The folder is named after the running test, so tests do not see each other's values. dir has to
// be declared before reg, because members are initialised in that order and reg is built from it.
struct PeltoSettings : ::testing::Test {
    std::filesystem::path dir = testenv::MakeDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::Registry reg{dir};
};

TEST_F(PeltoSettings, FirstStartTakesDefaultsAndWritesTwentyEightValues) {
    TSettings s;
    // With nothing stored Read reports false, yet it leaves usable defaults behind and the key
    // exists afterwards.
    EXPECT_FALSE(s.Read(reg, true, "D:\\p\\"));
    EXPECT_TRUE(reg.KeyExists(HKey::CurrentUser, kRegKey));
    EXPECT_EQ(s.BlockPicture, 1);
    EXPECT_EQ(s.InnerImage, "D:\\p\\texture2.bmp");
    EXPECT_EQ(s.OuterImage, "D:\\p\\texture1.bmp");
    EXPECT_EQ(s.MusicFile, "D:\\p\\pelto2000.mid");
    EXPECT_TRUE(s.Write(reg));
    const auto names = reg.EnumValues(HKey::CurrentUser, kRegKey);
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names.front(), "Version");
    EXPECT_EQ(names.back(), "RBlockKey");
    EXPECT_EQ(*reg.GetString(HKey::CurrentUser, kRegKey, "Version"), "1.0");
    TSettings back;
    // The other folder and colour depth given here must not show: they only feed defaults, and
    // every value is stored now.
    EXPECT_TRUE(back.Read(reg, false, "X:\\"));
    EXPECT_EQ(back.InnerImage, s.InnerImage);
    // 8421504 is 0x808080, a middle grey.
    EXPECT_EQ(back.OuterColor, 8421504u);
}

TEST_F(PeltoSettings, EightBitDefaults) {
    TSettings s;
    // False selects the defaults for a screen of few colours: plain colours in place of the
    // textures, with no image name and no tiling.
    s.SetDefaults(false, "D:\\");
    EXPECT_EQ(s.BlockPicture, 2);
    EXPECT_EQ(s.InnerMode, 1);
    EXPECT_EQ(s.OuterMode, 1);
    EXPECT_TRUE(s.InnerImage.empty());
    EXPECT_EQ(s.InnerTile, 0);
    EXPECT_EQ(s.InnerColor, 0u);
    EXPECT_EQ(s.OuterColor, 8421504u);
}

TEST_F(PeltoSettings, OneMissingNumberResetsEverything) {
    TSettings s;
    s.SetDefaults(true, "D:\\");
    s.ColNumber = 5;
    s.GameMode = 1;
    s.LeftKey = 65;
    s.ShowNext = 0;
    s.Write(reg);
    // One deleted number is enough to undo the others: the stored 5, 1 and 65 come back as the
    // defaults 9, 3 and 37.
    reg.DeleteValue(HKey::CurrentUser, kRegKey, "RBlockKey");
    TSettings back;
    EXPECT_FALSE(back.Read(reg, true, "D:\\"));
    EXPECT_EQ(back.ColNumber, 9);
    EXPECT_EQ(back.GameMode, 3);
    EXPECT_EQ(back.LeftKey, 37);
    EXPECT_EQ(back.ShowNext, 0);  // read before the failure
    reg.SetString(HKey::CurrentUser, kRegKey, "RBlockKey", "32");  // wrong type
    EXPECT_FALSE(back.Read(reg, true, "D:\\"));
}

// The numbers are read in their order up to the first missing one: ShowNext
// takes the stored value only when it and every number before it are there.
TEST_F(PeltoSettings, ShowNextIsReadOnlyUpToTheFirstMissingNumber) {
    struct Case {
        const char* missing;
        // True means that reading stopped at or before ShowNext, so the default 1 survives; false
        // means that the stored 0 was taken.
        bool showNext;
    } cases[] = {{"ColNumber", true}, {"MusicOn", true}, {"ShowNext", true}, {"InnerMode", false}, {"RBlockKey", false}};
    for (const Case& c : cases) {
        TSettings s;
        s.SetDefaults(true, "D:\\");
        s.ShowNext = 0;
        // Writing the full set again also restores the value that the previous round deleted.
        s.Write(reg);
        reg.DeleteValue(HKey::CurrentUser, kRegKey, c.missing);
        TSettings back;  // ShowNext 1
        EXPECT_FALSE(back.Read(reg, true, "D:\\")) << c.missing;
        EXPECT_EQ(back.ShowNext, c.showNext ? 1 : 0) << c.missing;
        EXPECT_EQ(back.ColNumber, 9) << c.missing;
    }
}

// Values no command of the game can make take their defaults; the well and the
// cell are judged as pairs, so the game read is always one that plays.
TEST_F(PeltoSettings, OutOfRangeNumbersAreBounded) {
    struct Value {
        const char* name;
        uint32_t stored;
    };
    struct Case {
        const char* what;
        std::vector<Value> stored;
        // The expected numbers after reading. The defaults are 9 columns, 17 rows, a 26 x 22 cell,
        // level 1 and 7 colours, so a row that repeats them shows a rejected value.
        int32_t cols, rows, width, height, level, colours;
    } cases[] = {
        {"all absurd at once",
         {{"ColNumber", 100}, {"RowNumber", uint32_t(-5)}, {"BlockWidth", 1000}, {"BlockHeight", 0},
          {"StartLevel", 50}, {"NumOfColor", 0}},
         9, 17, 26, 22, 1, 7},
        {"the three wells and the large cell stay",
         {{"ColNumber", 5}, {"RowNumber", 15}, {"BlockWidth", 32}, {"BlockHeight", 27}, {"StartLevel", 12},
          {"NumOfColor", 1}},
         5, 15, 32, 27, 12, 1},
        {"seven by sixteen", {{"ColNumber", 7}, {"RowNumber", 16}}, 7, 16, 26, 22, 1, 7},
        {"each number of a well that is no well", {{"ColNumber", 5}, {"RowNumber", 17}}, 9, 17, 26, 22, 1, 7},
        {"a small well a row short", {{"ColNumber", 5}, {"RowNumber", 14}}, 9, 17, 26, 22, 1, 7},
        {"a cell of two sizes", {{"BlockWidth", 32}, {"BlockHeight", 22}}, 9, 17, 26, 22, 1, 7},
        {"level 13, eight colours", {{"StartLevel", 13}, {"NumOfColor", 8}}, 9, 17, 26, 22, 1, 7},
        {"level 0, colours -1", {{"StartLevel", 0}, {"NumOfColor", 0xFFFFFFFFu}}, 9, 17, 26, 22, 1, 7},
        {"a byte level from its low eight bits", {{"StartLevel", 256 + 4}}, 9, 17, 26, 22, 4, 7},
    };
    for (const Case& c : cases) {
        TSettings s;
        s.SetDefaults(true, "D:\\");
        // Differs from the default 3, so the last check can tell the correction of single numbers
        // from a reset of all settings.
        s.GameMode = 1;
        s.Write(reg);
        // The odd numbers go over a complete set of defaults. Nothing is missing, so Read has to
        // return true although it corrects them.
        for (const Value& v : c.stored) reg.SetDword(HKey::CurrentUser, kRegKey, v.name, v.stored);
        TSettings back;
        EXPECT_TRUE(back.Read(reg, true, "D:\\")) << c.what;
        EXPECT_EQ(back.ColNumber, c.cols) << c.what;
        EXPECT_EQ(back.RowNumber, c.rows) << c.what;
        EXPECT_EQ(back.BlockWidth, c.width) << c.what;
        EXPECT_EQ(back.BlockHeight, c.height) << c.what;
        EXPECT_EQ(back.StartLevel, c.level) << c.what;
        EXPECT_EQ(back.NumOfColor, c.colours) << c.what;
        EXPECT_EQ(back.GameMode, 1) << c.what << ": the other settings stay as read";
    }
}

// Every value of the settings table stored as no command of the game makes it
// (or, where any stored value is one a command makes, an odd one): what the game
// reads, and what it writes back at exit.
TEST_F(PeltoSettings, EveryStoredValueIsPlayableAndWrittenBackAsRead) {
    struct Case {
        const char* value;
        // The alternative held decides the registry type: a number is stored as a DWORD, a text as
        // a string.
        std::variant<uint32_t, std::string> stored;
        std::variant<uint32_t, std::string> kept;  // read, and written back
    };
    const std::string folder = "D:\\p\\";
    // Narrowing comes before the range check. 256 + 2 becomes 2 in a byte and is kept, while 200
    // fits a byte but is no block count and becomes 5. Colours keep their low 24 bits, so
    // 0xFF123456 gives 0x123456 and 0x01000000 gives 0.
    const Case cases[] = {
        {"NumOfBlock", 200u, 5u},
        {"NumOfBlock", 0u, 5u},
        {"NumOfBlock", 6u, 5u},
        {"NumOfBlock", 256u + 2, 2u},  // held in a byte
        {"NumOfColor", 8u, 7u},
        {"StartLevel", 0u, 1u},
        {"BlockPicture", 9u, 1u},
        {"BlockPicture", 0u, 1u},
        {"BlockPicture", 4u, 4u},
        {"GameMode", 7u, 3u},
        {"GameMode", 0u, 3u},
        {"GameMode", 2u, 2u},
        {"FastDropping", 7u, 1u},
        {"SoundOn", 0xFFFFFFFFu, 1u},
        {"MusicOn", 2u, 1u},
        {"ShowNext", 9u, 1u},
        {"InnerMode", 3u, 2u},
        {"InnerMode", 0u, 2u},
        {"OuterMode", 200u, 2u},
        {"InnerColor", 0xFF123456u, 0x123456u},
        {"OuterColor", 0x01000000u, 0u},
        {"InnerTile", 5u, 1u},
        {"OuterTile", 0u, 0u},
        {"LeftKey", 0u, 37u},
        {"RightKey", 1234u, 39u},
        {"DropKey", 0x10000u + 40, 40u},  // held in 16 bits
        {"RColorKey", 36u, 36u},          // Home is in the lists, ...
        {"RColorKey", 91u, 38u},          // ... the Windows key is not
        {"RBlockKey", 65u, 65u},
        {"MusicFile", std::string(), folder + "pelto2000.mid"},  // the music is on
        {"MusicFile", std::string("E:\\x.mid"), std::string("E:\\x.mid")},
        {"InnerImage", std::string(), std::string()},
        {"OuterImage", std::string("nowhere.bmp"), std::string("nowhere.bmp")},
    };
    TSettings defaults;
    defaults.SetDefaults(true, folder);
    defaults.Write(reg);
    for (const Case& c : cases) {  // each case judges its own value only
        const std::string what = std::string(c.value) + " stored as " +
                                 std::visit([](const auto& v) { return ::testing::PrintToString(v); }, c.stored);
        if (const auto* n = std::get_if<uint32_t>(&c.stored))
            reg.SetDword(HKey::CurrentUser, kRegKey, c.value, *n);
        else
            reg.SetString(HKey::CurrentUser, kRegKey, c.value, std::get<std::string>(c.stored));
        TSettings back;
        EXPECT_TRUE(back.Read(reg, true, folder)) << what;
        // Writing puts the corrected value over the odd one, so the next case starts from a set
        // that reads completely.
        EXPECT_TRUE(back.Write(reg)) << what;
        if (const auto* n = std::get_if<uint32_t>(&c.kept))
            EXPECT_EQ(reg.GetDword(HKey::CurrentUser, kRegKey, c.value), *n) << what;
        else
            EXPECT_EQ(reg.GetString(HKey::CurrentUser, kRegKey, c.value), std::get<std::string>(c.kept)) << what;
    }
}

// The defaults of a skin and the backgrounds that depend on the screen.
TEST_F(PeltoSettings, AbsurdSkinAndBackgroundTakeTheScreensDefaults) {
    TSettings s;
    s.SetDefaults(false, "D:\\");
    s.Write(reg);
    for (const char* v : {"BlockPicture", "InnerMode", "OuterMode"}) reg.SetDword(HKey::CurrentUser, kRegKey, v, 9);
    TSettings back;
    // The 9 is out of range for all three values. With false for the colour depth they become 2, 1
    // and 1, not the 1, 2 and 2 of a deep screen.
    EXPECT_TRUE(back.Read(reg, false, "D:\\"));
    EXPECT_EQ(back.BlockPicture, 2);
    EXPECT_EQ(back.InnerMode, 1);
    EXPECT_EQ(back.OuterMode, 1);
}

// A second copy of the game, with its own registry object on the same files,
// saves its score while the first one's name is being typed: both stay.
TEST_F(PeltoSettings, AScoreSavedDuringTheNameEntryStays) {
    plat::Registry otherReg{dir};
    TScoreTable first, second;
    first.SelectMode(reg, 2);
    second.SelectMode(otherReg, 2);
    const auto typed = [](std::string name) {
        return [name](const std::string&) { return std::optional<std::string>(name); };
    };
    // The callback runs while the first table waits for its name, so the 400 is already stored
    // when the 300 is entered. The first table has to take in the other entry: its own score lands
    // in row 1, counted from 0, and the result is the new top score 400.
    EXPECT_EQ(first.AddScore(reg, 300, [&](const std::string&) {
        EXPECT_EQ(second.AddScore(otherReg, 400, typed("Otto")), 400);
        return std::optional<std::string>("Anna");
    }), 400);
    TScoreTable stored;
    stored.SelectMode(otherReg, 2);
    EXPECT_EQ(stored.Names[0], "Otto");
    EXPECT_EQ(stored.Names[1], "Anna");
    EXPECT_EQ(stored.Scores[1], 300);
    EXPECT_EQ(first.NewRow, 1);
}

TEST_F(PeltoSettings, ScoreTableEntries) {
    TScoreTable t;
    t.SelectMode(reg, 3);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(t.Names[size_t(p)], "");
        EXPECT_EQ(t.Scores[size_t(p)], 0);
    }
    const int32_t scores[] = {500, 400, 300, 200, 100};
    int asked = 0;
    auto answer = [&](std::optional<std::string> a) {
        // The answer is captured by value because the parameter is gone when the callback runs;
        // the counter is shared by reference.
        return [&asked, a](const std::string&) {
            ++asked;
            return a;
        };
    };
    // Rising scores enter at the top each time and push the earlier ones down, so the table ends
    // as 500 to 100 and the last name typed is P500.
    for (int32_t s : {100, 200, 300, 400, 500}) t.AddScore(reg, s, answer(std::string("P") + std::to_string(s)));
    for (int p = 0; p < 5; ++p) EXPECT_EQ(t.Scores[size_t(p)], scores[p]);
    // A score equal to the fifth row does not qualify: the result is 0 and no name is asked, so
    // the counter stays at 5.
    EXPECT_EQ(t.AddScore(reg, 100, answer("nobody")), 0);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(t.AddScore(reg, 300, answer(std::nullopt)), 500);  // Cancel keeps LastName
    // Among equal scores the newer one stands higher. The new 300 takes row 2, P300 moves to row
    // 3, 200 to row 4, and 100 falls out.
    EXPECT_EQ(t.NewRow, 2);
    EXPECT_EQ(t.Names[2], "P500");
    EXPECT_EQ(t.Names[3], "P300");
    EXPECT_EQ(t.ScoreTexts[4], "200");
    // The digits of a value name are the table's mode and the row counted from 1, so Name33 is row
    // 2 of the arrays in mode 3.
    EXPECT_EQ(*reg.GetString(HKey::CurrentUser, kRegKey, "Name33"), "P500");
    EXPECT_EQ(*reg.GetString(HKey::CurrentUser, kRegKey, "Score35"), "200");
    EXPECT_EQ(t.GetScore(0), 500);
    TScoreTable other;
    other.SelectMode(reg, 3);
    EXPECT_EQ(other.Scores, t.Scores);
    // Each mode has a table of its own, and mode 4 is still empty.
    other.SelectMode(reg, 4);
    EXPECT_EQ(other.Scores[0], 0);
    t.Clear(reg);
    EXPECT_EQ(*reg.GetString(HKey::CurrentUser, kRegKey, "Name31"), "");
    EXPECT_EQ(t.Scores[0], 500);  // numbers stay until the next load
}

TEST(PeltoScoreText, Numbers) {
    EXPECT_EQ(ScoreFromText("1234"), 1234);
    EXPECT_EQ(ScoreFromText("-5"), -5);
    EXPECT_EQ(ScoreFromText(""), 0);
    // The whole text has to be a number that fits 32 bits; a trailing letter or an overflow gives
    // 0, not the digits read so far.
    EXPECT_EQ(ScoreFromText("12x"), 0);
    EXPECT_EQ(ScoreFromText("99999999999"), 0);
}

}  // namespace
}  // namespace pelto
