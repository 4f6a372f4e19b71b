/*
 * Checks the helpers that turn text into hex lines and back, then the table of ten high scores
 * kept in a file of such lines. Opening a table reads its file, or a fallback copy, and creates a
 * fresh one if there is nothing to read. AddScore changes the table in memory only; Save writes it
 * and takes in entries that another copy has stored meanwhile. Damaged lines and folders that
 * cannot be written must leave a usable table in memory. Each file test works in its own folder
 * below the test root.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>

#include "HiScore.h"
#include "KeyUtils.h"
#include "Random.h"
#include "TestEnv.h"

namespace zapf {
namespace {

// Reads in binary mode, so that CR LF and LF line ends can be told apart.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ZapfKeyUtilsTest, HexDigits) {
    struct Case {
        uint8_t byte;
        const char* hex;
    };
    for (const auto& c : {Case{0, "00"}, Case{9, "09"}, Case{10, "0A"}, Case{0x7F, "7F"}, Case{0xFF, "FF"}}) {
        // Both directions are checked with the same pair; 10 gives 0A, which covers the leading
        // zero and the first letter digit.
        EXPECT_EQ(ByteToHex(c.byte), c.hex);
        EXPECT_EQ(HexToByte(c.hex[0], c.hex[1]), c.byte);
    }
    EXPECT_EQ(HexDigitValue('a'), -1);  // only the upper-case digits count
    EXPECT_EQ(HexDigitValue('G'), -1);
    EXPECT_FALSE(HexToByte('0', 'x').has_value());
}

TEST(ZapfKeyUtilsTest, ScrambleFollowsTheStateRule) {
    // first byte: XOR with the seed's high byte; then state = ((state + s) * m + a) mod 65536
    const std::string text = "Ab";
    const uint8_t s0 = static_cast<uint8_t>('A' ^ (kScrambleSeed >> 8));
    // The next state is built from the scrambled byte, not the plain one. The decoder has that
    // byte at hand and can therefore run through the same states.
    const uint16_t state1 = static_cast<uint16_t>(((kScrambleSeed + s0) * kScrambleMultiplier + kScrambleAddend) & 0xFFFF);
    const uint8_t s1 = static_cast<uint8_t>('b' ^ (state1 >> 8));
    EXPECT_EQ(ScrambleLine(text), ByteToHex(s0) + ByteToHex(s1));
    EXPECT_EQ(ScrambleLine(""), "");
    // every line starts from the same seed: equal names give equal lines
    EXPECT_EQ(ScrambleLine("Zapf"), ScrambleLine("Zapf"));
    // Every character becomes two hex digits, so four characters give eight.
    EXPECT_EQ(ScrambleLine("Zapf").size(), 8u);
}

TEST(ZapfKeyUtilsTest, RoundTripOverRandomStrings) {
    TRandom random(42);
    for (int n = 0; n < 500; ++n) {
        std::string text(static_cast<size_t>(random.Below(40)), '\0');
        // Zero bytes and line breaks occur in these strings too. The output has hex digits only,
        // so a scrambled text can never break a line of the file.
        for (auto& ch : text) ch = static_cast<char>(random.Below(256));
        const std::string line = ScrambleLine(text);
        ASSERT_EQ(line.size(), text.size() * 2);
        ASSERT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        ASSERT_EQ(UnscrambleLine(line), text);
    }
}

TEST(ZapfKeyUtilsTest, DamagedLinesDecodeAsEmpty) {
    const std::string good = ScrambleLine("abc");
    // The first line has five digits, an odd number; the others contain characters that are not
    // upper-case hex digits. One bad spot drops the whole line: the two bytes still complete in
    // the first one are not returned.
    for (const std::string& bad : {good.substr(0, 5), std::string("0g"), std::string("zz"), std::string("ab")}) {
        EXPECT_EQ(UnscrambleLine(bad), "") << bad;
    }
}

TEST(ZapfScoreValueTest, Parsing) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // The whole text must be a number that fits 32 bits, with an optional sign; otherwise the
    // value is 0. A leading space is enough to spoil it. 2147483648 is one too large and gives 0,
    // while -2147483648 is still in range.
    const Case cases[] = {{"0", 0},         {"42", 42},       {"-7", -7},          {"+5", 5},  {"", 0},
                          {"12a", 0},       {"abc", 0},       {" 3", 0},           {"2147483647", 2147483647},
                          {"2147483648", 0}, {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(ScoreValue(c.text), c.value) << c.text;
}

TEST(ZapfHighScoreTest, FreshFileHasTwentyLines) {
    const auto file = testenv::MakeDir("fresh") / "hiscore.res";
    std::string error;
    THighScoreAccess scores(file, {}, &error);
    EXPECT_TRUE(error.empty());
    const std::string bytes = ReadAll(file);
    const std::string zero = ScrambleLine("0");
    ASSERT_EQ(zero.size(), 2u);
    std::string expected;
    // Ten entries of two lines each, the name before its score, with CR LF after every line.
    for (int i = 0; i < 10; ++i) expected += "\r\n" + zero + "\r\n";
    EXPECT_EQ(bytes, expected);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(scores.Names()[static_cast<size_t>(i)], "");
        EXPECT_EQ(scores.Scores()[static_cast<size_t>(i)], "0");
    }
    // with the fresh table any score above 0 earns an entry
    EXPECT_FALSE(scores.IsHighScore(0));
    EXPECT_TRUE(scores.IsHighScore(1));
}

TEST(ZapfHighScoreTest, SortKeepsTheOrderOfTheSwapLoop) {
    // Expects the order a plain swap loop leaves: the new entry takes the tenth place, and a later
    // entry changes places with an earlier one only if its score is larger. N with 5 passes over b
    // and c, which are equal, and swaps with d. That sends d, with 4, to the end; it cannot pass
    // e, also 4, and next swaps with f. So e now stands before d, and j is gone. A stable sort
    // would give another order.
    const auto dir = testenv::MakeDir("sort");
    THighScoreTable t;
    const char* names = "abcdefghij";
    const int scores[] = {9, 5, 5, 4, 4, 3, 2, 1, 0, 0};
    for (size_t i = 0; i < 10; ++i) {
        t.Names[i] = std::string(1, names[i]);
        t.Scores[i] = std::to_string(scores[i]);
    }
    testenv::WriteFile("sort/hiscore.res", EncodeHighScores(t));
    THighScoreAccess access(dir / "hiscore.res");
    EXPECT_FALSE(access.AddScore("X", 0));  // equal to the tenth: no entry
    ASSERT_TRUE(access.AddScore("N", 5));
    const std::vector<std::string> wantNames = {"a", "b", "c", "N", "e", "d", "f", "g", "h", "i"};
    const std::vector<std::string> wantScores = {"9", "5", "5", "5", "4", "4", "3", "2", "1", "0"};
    EXPECT_EQ(access.Names(), wantNames);
    EXPECT_EQ(access.Scores(), wantScores);
    // AddScore does not write: the file still holds the old table
    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(dir / "hiscore.res", stored));
    EXPECT_EQ(stored.Names[3], "d");
    ASSERT_TRUE(access.Save());
    ASSERT_TRUE(ReadHighScoreFile(dir / "hiscore.res", stored));
    EXPECT_EQ(stored.Names, wantNames);
    EXPECT_EQ(stored.Scores, wantScores);
}

TEST(ZapfHighScoreTest, DamagedAndShortFilesReadSafelyAndAreNotRewritten) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string name1, score1, score2;
    };
    // The third text decodes properly but is not a number, which tests the score check apart from
    // the hex check.
    const std::string n = ScrambleLine("Ann"), s = ScrambleLine("12"), bad = ScrambleLine("1x");
    const Case cases[] = {
        // lines missing at the end are empty names and empty scores
        {"short", n + "\r\n" + s + "\r\n", "Ann", "12", ""},
        {"lf only", n + "\n" + s + "\n", "Ann", "12", ""},
        {"odd line", n.substr(1) + "\r\n" + s + "\r\n", "", "12", ""},
        {"lower-case hex", "6a6b6c\r\n" + s + "\r\n", "", "12", ""},
        {"score not a number", n + "\r\n" + bad + "\r\n", "Ann", "0", ""},
        {"empty", "", "", "", ""},
    };
    // A damaged line costs only its own value: the score after a bad name is still read. A score
    // line that is there but is not a number becomes 0, while a missing one stays empty.
    for (const auto& c : cases) {
        const auto path = testenv::WriteFile(std::string("damaged/") + c.name, c.bytes);
        THighScoreAccess access(path);
        EXPECT_EQ(access.Names()[0], c.name1) << c.name;
        EXPECT_EQ(access.Scores()[0], c.score1) << c.name;
        EXPECT_EQ(access.Scores()[1], c.score2) << c.name;
        EXPECT_EQ(ReadAll(path), c.bytes) << c.name << ": reading must not rewrite";
    }
}

TEST(ZapfHighScoreTest, ReadsTheFallbackCopyWithoutWritingIt) {
    THighScoreTable t;
    t.Names[0] = "Old";
    t.Scores[0] = "77";
    const auto old = testenv::WriteFile("fallback/program/hiscore.res", EncodeHighScores(t));
    const auto mine = testenv::Root() / "fallback/user/hiscore.res";
    // The user's own file does not exist yet, so the table comes from the second path. Reading it
    // must not create the first file; that happens at Save, which also has to make the folder.
    THighScoreAccess access(mine, old);
    EXPECT_EQ(access.Names()[0], "Old");
    EXPECT_FALSE(std::filesystem::exists(mine));
    ASSERT_TRUE(access.AddScore("New", 80));
    ASSERT_TRUE(access.Save());
    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(mine, stored));
    EXPECT_EQ(stored.Names[0], "New");
    EXPECT_EQ(stored.Names[1], "Old");
}

TEST(ZapfHighScoreTest, UnwritableFolderReportsAndKeepsPlaying) {
    // a file stands where the folder should be: nothing can be created below it
    const auto blocker = testenv::WriteFile("unwritable/blocker", "x");
    std::string error;
    THighScoreAccess access(blocker / "hiscore.res", {}, &error);
    EXPECT_FALSE(error.empty());
    // The table works in memory although no file could be created, so a game can go on and still
    // enter its score.
    EXPECT_TRUE(access.IsHighScore(5));
    EXPECT_TRUE(access.AddScore("A", 5));
    EXPECT_EQ(access.Names()[0], "A");
    // Emptied first, so that the text checked below can only come from Save.
    error.clear();
    EXPECT_FALSE(access.Save(&error));
    EXPECT_NE(error.find("hiscore.res"), std::string::npos);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(blocker.parent_path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

// A data folder that cannot be made (its parent is read-only) names why, and
// the table with the new entry stays in memory.
TEST(ZapfHighScoreTest, ReadOnlyParentNamesTheRealError) {
    const auto parent = testenv::MakeDir("readonly_parent");
    // Everyone may read and enter the folder, but nobody may write to it, so the data folder below
    // it cannot be created.
    std::filesystem::permissions(parent, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::others_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_exec);
    const auto file = parent / "data" / "hiscore.res";
    // Root passes every permission check: the test runs as another user in a
    // child, who may pass through the test folder.
    const auto rootPerms = std::filesystem::status(testenv::Root()).permissions();
    std::filesystem::permissions(testenv::Root(), rootPerms | std::filesystem::perms::others_exec);
    // Giving up root cannot be taken back, so only a child process does it, and the parent keeps
    // the rights it needs to clean up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A failed test macro in the child would not reach the parent, so the exit code carries the
    // result: 3 for no change of user, 1 for a wrong error text, 2 for a wrong result from
    // AddScore, Save or the table. _exit ends the child without running the exit handlers it
    // shares with the test program.
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        std::string error;
        THighScoreAccess access(file, {}, &error);
        if (error.find("Permission denied") == std::string::npos) {
            std::fprintf(stderr, "create: %s\n", error.c_str());
            _exit(1);
        }
        error.clear();
        // The entry has to be accepted, Save has to fail, and the entry must still lead the table
        // afterwards.
        if (!access.AddScore("Neu", 9) || access.Save(&error) || access.Entries().Names[0] != "Neu") _exit(2);
        if (error.find("Permission denied") == std::string::npos) {
            std::fprintf(stderr, "save: %s\n", error.c_str());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The permissions go back only after the child has ended, since it depends on them, and before
    // the status checks, since a failing ASSERT leaves the test at once.
    std::filesystem::permissions(parent, std::filesystem::perms::owner_all);
    std::filesystem::permissions(testenv::Root(), rootPerms);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ZapfHighScoreTest, SaveReplacesTheFileWhole) {
    const auto dir = testenv::MakeDir("whole");
    THighScoreAccess access(dir / "hiscore.res");
    // The name holds a line break of its own. Stored as hex digits it stays on one line and comes
    // back unchanged.
    ASSERT_TRUE(access.AddScore(std::string("Zeilen\r\numbruch \xE4", 12), 3));
    ASSERT_TRUE(access.Save());
    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(dir / "hiscore.res", stored));
    EXPECT_EQ(stored.Names[0], std::string("Zeilen\r\numbruch \xE4", 12));
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    // Only the score file may remain, with no helper file from writing it.
    EXPECT_EQ(files, 1u);
}

TEST(ZapfHighScoreTest, TwoCopiesSavingKeepBothEntries) {
    const auto file = testenv::MakeDir("two_copies") / "hiscore.res";
    // Both objects load the same fresh table before either saves, so neither knows the other's
    // entries.
    THighScoreAccess first(file), second(file);
    ASSERT_TRUE(first.AddScore("Ann", 5));
    ASSERT_TRUE(second.AddScore("Bob", 7));
    ASSERT_TRUE(second.AddScore("Cid", 3));
    ASSERT_TRUE(first.Save());
    // The second object has Bob and Cid but not Ann. Writing its table as it stands would lose
    // her, so Save has to merge with what the file holds now: 7, 5, 3.
    ASSERT_TRUE(second.Save());
    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(file, stored));
    const std::vector<std::string> names(stored.Names.begin(), stored.Names.begin() + 4);
    const std::vector<std::string> scores(stored.Scores.begin(), stored.Scores.begin() + 4);
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Ann", "Cid", ""}));
    EXPECT_EQ(scores, (std::vector<std::string>{"7", "5", "3", "0"}));
    // the table in memory is the one written; a second save adds nothing twice
    EXPECT_EQ(second.Names()[1], "Ann");
    // The first object has seen neither Bob nor Cid and has already stored Ann. Another save must
    // keep the two and must not add her again.
    ASSERT_TRUE(first.Save());
    ASSERT_TRUE(ReadHighScoreFile(file, stored));
    EXPECT_EQ(std::vector<std::string>(stored.Names.begin(), stored.Names.begin() + 4), names);
}

TEST(ZapfHighScoreTest, TenNamesOfTheLongestLengthReadBackWhole) {
    const auto file = testenv::MakeDir("long_names") / "hiscore.res";
    THighScoreAccess access(file);
    // The scores rise from 10 to 19, so each new entry beats the tenth and all ten zeros are
    // pushed out. The last name added ends up first and the first one last.
    for (int i = 0; i < kHighScoreEntries; ++i)
        ASSERT_TRUE(access.AddScore(std::string(size_t(kMaxNameLength), char('a' + i)), 10 + i));
    ASSERT_TRUE(access.Save());
    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(file, stored));
    // A limit on line or file length that is too small for ten full names would cut or lose one of
    // them; the first and the last entry are checked.
    EXPECT_EQ(stored.Names[0], std::string(size_t(kMaxNameLength), char('a' + 9)));
    EXPECT_EQ(stored.Names[9], std::string(size_t(kMaxNameLength), 'a'));
    EXPECT_EQ(stored.Scores[9], "10");
}

}  // namespace
}  // namespace zapf
