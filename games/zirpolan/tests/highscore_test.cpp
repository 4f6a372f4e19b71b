// The score file: exact bytes, reading rules, ranks and the name-entry list.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "HighscoreFile.h"
#include "TestEnv.h"
#include "fs/StagedFile.h"

namespace zirp {
namespace {

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const char kDefault[] =
    "[Highscore]\r\n"
    "500  ,Gerold Brinkam\r\n"
    "450  ,Gerold Brinkam\r\n"
    "400  ,Gerold Brinkam\r\n"
    "350  ,Gerold Brinkam\r\n"
    "300  ,Gerold Brinkam\r\n"
    "250  ,Gerold Brinkam\r\n"
    "200  ,Gerold Brinkam\r\n"
    "150  ,Gerold Brinkam\r\n"
    "100  ,Gerold Brinkam\r\n"
    "50   ,Gerold Brinkam\r\n";

TEST(HighscoreFile, DefaultBytes) { EXPECT_EQ(DefaultTableBytes(), kDefault); }

TEST(HighscoreFile, RowFormat) {
    struct Case { long score; const char* name; const char* row; };
    const Case cases[] = {
        {7, "Anna", "7    ,Anna"},
        {99999, "Bo", "99999,Bo"},
        {12345, "  Spaced Name  ", "12345,Spaced Name"},
        {450, "A, B", "450  ,A, B"},
        {0, "", "0    ,"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRow(c.score, c.name), c.row);
}

TEST(HighscoreFile, ReadingRows) {
    const auto t = ParseTable(
        "[Highscore]\r\n12345,Anna\r\n450  ,  Bert, the 2nd \r\n0450 ,Cleo\r\nabc  ,Dora\r\n7\r\n 300 , Emil\r\n");
    EXPECT_EQ(t[0].scoreText, "12345");
    EXPECT_EQ(t[0].Score(), 12345);
    EXPECT_EQ(t[0].name, "Anna");
    EXPECT_EQ(t[1].name, "Bert, the 2nd");
    EXPECT_EQ(t[2].scoreText, "0450");
    EXPECT_EQ(t[2].Score(), 450);
    EXPECT_EQ(t[3].Score(), 0);
    EXPECT_EQ(t[4].scoreText, "7");
    EXPECT_EQ(t[4].name, "");
    EXPECT_EQ(t[5].Score(), 300);
    EXPECT_EQ(t[5].name, "Emil");
    // Rows missing at the end repeat the last row read.
    for (int i = 6; i < 10; ++i) EXPECT_EQ(t[i], t[5]) << i;
}

TEST(HighscoreFile, MissingRowsRepeatTheLastRowRead) {
    struct Case { const char* bytes; const char* score; const char* name; };
    const Case cases[] = {
        {"[Highscore]\r\n500  ,Erster\r\n", "500", "Erster"},
        {"[Highscore]\r\n500  ,Erster", "500", "Erster"},
        // a damaged row reads as its default row, and that row is repeated
        {"[Highscore]\r\n500  ,Erster\r\n4\x01   ,X\r\n", "450", "Gerold Brinkam"},
        // nothing read: every row counts 0
        {"[Highscore]\r\n", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto t = ParseTable(c.bytes);
        for (int i = 2; i < 10; ++i) {
            EXPECT_EQ(t[i].scoreText, c.score) << c.bytes << " row " << i;
            EXPECT_EQ(t[i].name, c.name) << c.bytes << " row " << i;
        }
    }
    // one row of 500: a score of 20 earns no place, 600 the first
    const auto one = ParseTable("[Highscore]\r\n500  ,Erster\r\n");
    EXPECT_EQ(RankFor(20, one), 0);
    EXPECT_EQ(RankFor(500, one), 0);
    EXPECT_EQ(RankFor(600, one), 1);
}

TEST(HighscoreFile, HeaderlessFileLosesItsFirstRowAndLongNamesAreCut) {
    const auto t = ParseTable("500  ,First\n450  ,Second\n400  ,ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(t[0].name, "Second");
    EXPECT_EQ(t[1].name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(t[2].name, "ABCDEFGHIJKLMNOPQRST");
}

TEST(HighscoreFile, ScoreFieldValues) {
    struct Case { const char* field; long value; };
    for (Case c : {Case{"12345", 12345}, {" 42 ", 42}, {"+17", 17}, {"-5", 0}, {"12.9", 12}, {"x1", 0}, {"", 0},
                   {"999999999999", 99999}})
        EXPECT_EQ(ScoreFieldValue(c.field), c.value) << c.field;
}

TEST(HighscoreFile, RanksAgainstTheDefaultTable) {
    const auto t = ParseTable(kDefault);
    struct Case { long score; int rank; };
    for (Case c : {Case{50, 0}, {51, 10}, {450, 3}, {501, 1}, {0, 0}, {500, 2}}) EXPECT_EQ(RankFor(c.score, t), c.rank);
    EXPECT_EQ(RankFor(1, ParseTable("")), 1);
}

TEST(HighscoreStore, CreatesTheDefaultFileOnceAndReadsItBack) {
    HighscoreStore store(testenv::MakeDir("hs_create"));
    EXPECT_FALSE(store.Present());
    EXPECT_TRUE(store.CreateDefaultIfMissing());
    EXPECT_EQ(Slurp(store.Folder() / "ZIRPOLAN.INI"), kDefault);
    auto t = store.Read();
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[9].Score(), 50);
    EXPECT_EQ((*t)[9].name, "Gerold Brinkam");
    // Present: nothing is rewritten.
    std::ofstream(store.Folder() / "ZIRPOLAN.INI", std::ios::binary) << "[Highscore]\r\n1    ,Only\r\n";
    EXPECT_TRUE(store.CreateDefaultIfMissing());
    EXPECT_EQ(Slurp(store.Folder() / "ZIRPOLAN.INI"), "[Highscore]\r\n1    ,Only\r\n");
}

// No default file can be made (a file where the folder belongs): the default
// table is the run's, and the failure comes with the first attempt only.
TEST(HighscoreStore, ADefaultTableThatCannotBeWrittenHoldsForTheRun) {
    const auto blocker = testenv::MakeDir("hs_nodefault") / "Windows";
    std::ofstream(blocker) << "x";
    HighscoreStore store(blocker);
    std::string error;
    EXPECT_FALSE(store.CreateDefaultIfMissing(&error));
    EXPECT_EQ(error, (blocker / "ZIRPOLAN.INI").string() + ": Not a directory");
    const auto t = store.Read();
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, ParseTable(kDefault));
    EXPECT_EQ((*t)[0].scoreText, "500");
    EXPECT_EQ((*t)[9].scoreText, "50");
    error.clear();
    EXPECT_FALSE(store.CreateDefaultIfMissing(&error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(RankFor(50, *t), 0);
    EXPECT_EQ(RankFor(51, *t), 10);
}

// A run killed between writing the temporary copy and renaming it left it
// behind: the next save removes it, and only that: a user's file of a like
// name and another file's copy stay.
TEST(HighscoreStore, ASaveRemovesTheTemporaryCopiesOfEndedRuns) {
    const auto dir = testenv::MakeDir("hs_leftovers");
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char* name : {".ZIRPOLAN.INI.k1LLed", ".ZIRPOLAN.INI.backup"}) {
        std::ofstream(dir / name) << "[Highscore]\r\n";
        ::utimensat(AT_FDCWD, (dir / name).c_str(), old, 0);
    }
    // The copies a run left that ended before renaming them.
    int names[2];
    ASSERT_EQ(::pipe(names), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        for (const char* target : {"ZIRPOLAN.INI", "OTHER.INI"}) {
            std::string name;
            const int fd = plat::CreateTempBeside(dir / target, name);
            if (fd >= 0) ::close(fd);
            name += '\n';
            (void)!::write(names[1], name.data(), name.size());
        }
        ::_exit(0);
    }
    ::close(names[1]);
    ::waitpid(child, nullptr, 0);
    std::string left;
    char c;
    while (::read(names[0], &c, 1) == 1) left += c;
    ::close(names[0]);
    const std::string ours = left.substr(0, left.find('\n'));
    const std::string other = left.substr(ours.size() + 1, left.size() - ours.size() - 2);
    ASSERT_TRUE(std::filesystem::exists(ours));
    HighscoreStore store(dir);
    ASSERT_TRUE(store.CreateDefaultIfMissing());
    EXPECT_FALSE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(dir / ".ZIRPOLAN.INI.k1LLed"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".ZIRPOLAN.INI.backup"));
    EXPECT_EQ(Slurp(dir / "ZIRPOLAN.INI"), kDefault);
}

TEST(HighscoreStore, AFileNamedInOtherCaseIsReadAndKept) {
    const auto dir = testenv::MakeDir("hs_case");
    std::ofstream(dir / "zirpolan.ini", std::ios::binary) << "[Highscore]\r\n900  ,Kept\r\n";
    HighscoreStore store(dir);
    EXPECT_TRUE(store.Present());
    EXPECT_TRUE(store.CreateDefaultIfMissing());
    auto t = store.Read();
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[0].name, "Kept");
    NameEntryList list;
    list.NeueEingabe(1, 1000, store);
    ASSERT_TRUE(list.SetName("Neu"));
    ASSERT_TRUE(list.HSSpeichern(store));
    EXPECT_FALSE(std::filesystem::exists(dir / "ZIRPOLAN.INI"));
    EXPECT_EQ(Slurp(dir / "zirpolan.ini").substr(0, 48), "[Highscore]\r\n1000 ,Neu\r\n900  ,Kept\r\n900  ,Kept\r\n");
}

TEST(HighscoreStore, DamagedRowsReadAsDefaultsAndTheFileStays) {
    const auto dir = testenv::MakeDir("hs_damaged");
    const std::string bytes = std::string("[Highscore]\r\n800  ,Gut\r\n\x01\x02\x7F garbage\r\n7", 38) +
                              std::string("00  ,Na\0me\r\n600  ,Auch gut\r\n", 28);
    std::ofstream(dir / "ZIRPOLAN.INI", std::ios::binary) << bytes;
    HighscoreStore store(dir);
    auto t = store.Read();
    ASSERT_TRUE(t);
    struct Row { const char* score; const char* name; };
    const Row want[] = {{"800", "Gut"}, {"450", "Gerold Brinkam"}, {"400", "Gerold Brinkam"}, {"600", "Auch gut"}, {"600", "Auch gut"}};
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ((*t)[i].scoreText, want[i].score) << i;
        EXPECT_EQ((*t)[i].name, want[i].name) << i;
    }
    EXPECT_TRUE(store.CreateDefaultIfMissing());
    EXPECT_EQ(Slurp(dir / "ZIRPOLAN.INI"), bytes);  // read, never rewritten
}

TEST(HighscoreStore, AFailedWriteNamesTheFileAndTheCause) {
    // A file where the folder should be: nothing can be written below it. The
    // box shows the native path in the game's 1252 text.
    struct Case { const char* folder; std::string shown; };
    const Case cases[] = {{"Windows", "Windows"}, {"Fen\xC3\xAAtre", "Fen\xEAtre"}};
    for (const Case& c : cases) {
        const auto parent = testenv::MakeDir(std::string("hs_blocked_") + c.shown.substr(0, 3));
        const auto blocker = parent / c.folder;
        std::ofstream(blocker) << "x";
        NameEntryList list;
        list.NeueEingabe(1, 10, HighscoreStore(blocker));
        ASSERT_TRUE(list.SetName("Neu"));
        std::string error;
        EXPECT_FALSE(list.HSSpeichern(HighscoreStore(blocker), &error));
        const std::string shown = parent.string() + "/" + c.shown + "/ZIRPOLAN.INI: ";
        EXPECT_EQ(error.substr(0, shown.size()), shown) << error;
        EXPECT_GT(error.size(), shown.size()) << error;
    }
}

// A score file that can be read but not replaced (a folder the player may not
// write): entries whose save failed stay the run's table, entry after entry.
TEST(HighscoreStore, EntriesWhoseSaveFailedStayForTheRun) {
    const auto dir = testenv::MakeDir("hs_readonly");
    HighscoreStore store(dir);
    ASSERT_TRUE(store.CreateDefaultIfMissing());
    const auto perms = std::filesystem::status(dir).permissions();
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // Root passes every permission check: the run is a child as another user.
    const auto rootPerms = std::filesystem::status(testenv::Root()).permissions();
    std::filesystem::permissions(testenv::Root(), rootPerms | std::filesystem::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string error;
        NameEntryList first;
        first.NeueEingabe(RankFor(480, store.Read().value_or(HighscoreTable{})), 480, store);
        if (!first.SetName("Erste") || first.HSSpeichern(store, &error)) _exit(4);
        if (error.find("Permission denied") == std::string::npos) _exit(5);
        const auto kept = store.Read();
        if (!kept || (*kept)[1].name != "Erste" || (*kept)[1].scoreText != "480") _exit(6);
        store.CreateDefaultIfMissing();
        if (store.Read().value_or(HighscoreTable{})[1].name != "Erste") _exit(7);
        NameEntryList second;
        second.NeueEingabe(RankFor(470, store.Read().value_or(HighscoreTable{})), 470, store);
        if (!second.SetName("Zweite") || second.HSSpeichern(store, &error)) _exit(8);
        const auto both = store.Read();
        if (!both || (*both)[1].name != "Erste" || (*both)[2].name != "Zweite" || (*both)[3].scoreText != "450")
            _exit(9);
        _exit(Slurp(dir / "ZIRPOLAN.INI") == kDefault ? 0 : 10);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::filesystem::permissions(dir, perms);
    std::filesystem::permissions(testenv::Root(), rootPerms);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(NameEntry, InsertAtPlaceOneAndTen) {
    HighscoreStore store(testenv::MakeDir("hs_entry"));
    store.CreateDefaultIfMissing();
    NameEntryList list;
    list.NeueEingabe(1, 99999, store);
    EXPECT_FALSE(list.SetName("   "));
    ASSERT_TRUE(list.SetName("Top"));
    ASSERT_TRUE(list.HSSpeichern(store));
    std::string bytes = Slurp(store.Folder() / "ZIRPOLAN.INI");
    EXPECT_EQ(bytes.substr(0, 36), "[Highscore]\r\n99999,Top\r\n500  ,Gerold");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 11);
    EXPECT_EQ(bytes.find("50   ,"), std::string::npos);  // old entry 10 dropped

    NameEntryList last;
    last.NeueEingabe(10, 51, store);
    ASSERT_TRUE(last.SetName("Zehn"));
    ASSERT_TRUE(last.HSSpeichern(store));
    bytes = Slurp(store.Folder() / "ZIRPOLAN.INI");
    EXPECT_EQ(bytes.substr(bytes.size() - 12), "51   ,Zehn\r\n");
    EXPECT_NE(bytes.find("150  ,Gerold Brinkam\r\n51   ,Zehn"), std::string::npos);
}

// Two copies of the game each open the name entry before either saves: the
// second save enters its score into the table the first one wrote.
TEST(NameEntry, TwoCopiesTypingAtOnceKeepBothEntries) {
    HighscoreStore store(testenv::MakeDir("hs_two"));
    ASSERT_TRUE(store.CreateDefaultIfMissing());
    NameEntryList first, second;
    first.NeueEingabe(RankFor(480, *store.Read()), 480, store);
    second.NeueEingabe(RankFor(490, *store.Read()), 490, store);
    ASSERT_TRUE(first.SetName("Erste"));
    ASSERT_TRUE(second.SetName("Zweite"));
    ASSERT_TRUE(first.HSSpeichern(store));
    ASSERT_TRUE(second.HSSpeichern(store));
    const auto table = store.Read();
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[1].name, "Zweite");
    EXPECT_EQ((*table)[2].name, "Erste");
    EXPECT_EQ((*table)[3].scoreText, "450");
}

// A kill -9 while a real entry is saved leaves the old file or the new one,
// whole: a process saves entries one after another (as the OK button of the
// name window does) and is killed at a random moment, again and again.
TEST(NameEntry, AKillDuringTheSaveLeavesTheOldOrTheNewFileWhole) {
    HighscoreStore store(testenv::MakeDir("hs_kill"));
    ASSERT_TRUE(store.CreateDefaultIfMissing());
    std::srand(58);
    int leftovers = 0;
    // forty rounds, and on until a kill has landed inside a save (a slow build spends
    // most of its time outside them)
    for (int round = 0; round < 40 || (leftovers == 0 && round < 1000); ++round) {
        const std::string before = Slurp(store.Folder() / "ZIRPOLAN.INI");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (long score = 51;; score = score % 99999 + 1) {
                NameEntryList list;
                list.NeueEingabe(1 + int(score % 10), score, store);
                list.SetName("Runde " + std::to_string(round) + " Punkte " + std::to_string(score));
                list.HSSpeichern(store);
            }
        }
        ::usleep(useconds_t(1000 + std::rand() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string after = Slurp(store.Folder() / "ZIRPOLAN.INI");
        SCOPED_TRACE("round " + std::to_string(round) + ":\n" + after);
        // whole: the header, ten rows, each a score field, a comma and a name of this round or before
        ASSERT_EQ(after.rfind("[Highscore]\r\n", 0), 0u);
        ASSERT_EQ(std::count(after.begin(), after.end(), '\n'), 11);
        ASSERT_EQ(after.substr(after.size() - 2), "\r\n");
        std::istringstream rows(after.substr(13));
        for (std::string row; std::getline(rows, row);) {
            ASSERT_GE(row.size(), 7u);
            EXPECT_EQ(row[5], ',');
            EXPECT_EQ(row.back(), '\r');
        }
        if (after != before) {
            EXPECT_NE(after.find("Runde " + std::to_string(round) + " "), std::string::npos);
        }
        for (const auto& e : std::filesystem::directory_iterator(store.Folder()))
            if (e.path().filename() != "ZIRPOLAN.INI") {
                ++leftovers;  // a temporary copy the kill stopped before its rename
                std::filesystem::remove(e.path());
            }
    }
    EXPECT_GT(leftovers, 0) << "no kill landed inside a save";
}

TEST(NameEntry, MissingFileKeepsTheListAndStillInserts) {
    HighscoreStore store(testenv::MakeDir("hs_missing"));
    NameEntryList list;
    list.NeueEingabe(1, 300, store);
    ASSERT_TRUE(list.SetName("Erst"));
    EXPECT_EQ(list.Bytes().substr(0, 26), "[Highscore]\r\n300  ,Erst\r\n0");
}

}  // namespace
}  // namespace zirp
