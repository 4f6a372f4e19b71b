// The two dialogs of the search action on a page database of N records, as the
// action opens them (every page walked, the progress window on the screen):
// the keyword list of a column against `sort -u` of the same values, in this
// process and through QMVRUN (from the action's trace row to the list's first
// paint), and the full-text search of a word in the entry names and two
// columns against `grep -ci` of the same texts.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "PeerRatio.h"
#include "Spawn.h"
#include "bookdesc/BookDescription.h"
#include "controls/DialogSupport.h"
#include "core/ActionCode.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "database/Database.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "fs/Drives.h"
#include "fs/Folders.h"
#include "objects/ObjectKinds.h"
#include "search/SearchDialog.h"
#include "search/SearchListDialog.h"
#include "search/SearchQuery.h"
#include "sys/MessageBox.h"

namespace {

// Generates a page database of numbered records, opens it as a book and times two search dialogs
// on it, with sort and grep run on text files of the same values. OpenBook drives the setup: it
// writes a size's files once, points drive E: at them and keeps one window open, which the
// in-process benchmarks use as the dialogs' parent. The player and the two command-line peers call
// it so that their input files exist. Main registers the object kinds, the database and the search
// before the benchmarks run, and drops the window while the application still lives.
constexpr long kSmall = 20000, kLarge = 40000;
// Sentence picks from this list with n % 7, so that divisor and the number of entries must change
// together.
const char* const kAnimals[] = {"Hund", "Katze", "Maus", "Pferd", "Vogel", "Igel", "Fuchs"};

// Record n: its entry name, a word of a vocabulary a quarter the records'
// size (so words repeat, in no order) and a sentence naming an animal.
std::string Name(long n) {
    // Six padded digits keep alphabetical order equal to index order up to record 999999; the
    // buffer has room for longer numbers too.
    char name[32];
    std::snprintf(name, sizeof name, "Eintrag %06ld", n);  // in index order, as the editor writes them
    return name;
}
// The number runs through all size / 4 values before it repeats, as 7919 shares no factor with
// 5,000 or 10,000, and the stem repeats every 8 records, which divides both. So 20,000 records
// hold 5,000 different words, four times each; record 1 gets "weide2919". A size below 4 would
// divide by zero.
std::string Word(long n, long size) {
    static const char* const kStems[] = {"Ahorn", "birke", "Eiche", "\xC3\x84sche", "Ulme", "weide", "Linde", "Erle"};
    return std::string(kStems[(n * 5) % 8]) + std::to_string((n * 7919) % (size / 4));
}
std::string Sentence(long n) { return std::string("Ein ") + kAnimals[n % 7] + " lebt im Wald und frisst gern Beeren."; }

// The keyword list of column one, over every page (code 32, options 2 and 8).
constexpr const char* kKeywordListAction = R"({"Code": 32, "Flags": 0, "Enabled": true, "SearchOptions": 10, "Strings": ["Feld01"]})";

struct TSearchBookFiles {
    explicit TSearchBookFiles(long n) {
        folder = ScratchRoot("search_dialog_bench") / std::to_string(n);
        std::filesystem::create_directories(folder);
        std::string entries;
        // Both streams are closed when the constructor returns, so the peers find complete files.
        std::ofstream words(folder / "words.txt", std::ios::binary), texts(folder / "texts.txt", std::ios::binary);
        for (long i = 0; i < n; ++i) {
            if (i) entries += ",";
            // The values go into the JSON unescaped, which holds only while the generated texts
            // contain no quote or backslash.
            entries += R"({"Name": ")" + Name(i) + R"(", "Row": [")" + Word(i, n) + R"(", ")" + Sentence(i) + R"("]})";
            words << Word(i, n) << '\n';
            texts << Name(i) << '\n' << Word(i, n) << '\n' << Sentence(i) << '\n';
        }
        // suche.zqv for this process; spieler.zqv for QMVRUN, whose page opens the keyword list on entry.
        for (const char* book : {"suche", "spieler"}) {
            // Only the player's book gets the enter action; the book opened in this process leaves
            // the opening of the dialogs to the benchmark loops.
            const std::string enter = std::string(book) == "spieler" ? std::string(R"(, "enter": [)") + kKeywordListAction + "]" : "";
            const std::string json = R"({"options": {"Title": "Suche", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "suche.dbd", "categories": [{"Name": "Alle", "subcategories": [{"Name": "Liste", "entries": [)" +
                                     entries + R"(]}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "suche.dbd", "Flags": 1}, "objects": [])" + enter + "}]}";
            std::string error;
            if (!MakeBookFromJson(json, (folder / (std::string(book) + ".zqv")).string(), error))
                std::fprintf(stderr, "%s\n", error.c_str());
        }
    }
    std::filesystem::path folder;
};

// The book of n records open in a page window (one at a time: drive E: is its folder).
struct TOpenBook {
    // Zero means that no book has been opened yet, so the first OpenBook call with a real size
    // sets one up.
    long size = 0;
    std::unique_ptr<TSearchBookFiles> files;
    std::unique_ptr<TObjectWindow> window;
};

// A static inside a function outlives main's locals, the QApplication among them, which is why
// main must empty the window itself.
TOpenBook& Opened() {
    static TOpenBook open;
    return open;
}

TObjectWindow* OpenBook(long n) {
    static std::map<long, std::unique_ptr<TSearchBookFiles>> files;
    TOpenBook& open = Opened();
    // The benchmark library may call a function several times to settle its iteration count; a
    // repeated size returns the open window at once.
    if (open.size != n) {
        // The old window goes before E: is pointed at another folder, so it never sees its drive
        // change underneath it.
        open.window.reset();
        // Files are kept per size, so going back to an earlier size reopens its book without
        // writing it again.
        auto& f = files[n];
        if (!f) f = std::make_unique<TSearchBookFiles>(n);
        plat::SetDriveRoot('E', f->folder);
        open.window = std::make_unique<TObjectWindow>("E:\\suche.zqv", false);
        if (!open.window->SetupWindow(false)) std::fprintf(stderr, "book not shown\n");
        open.size = n;
    }
    return open.window.get();
}

// Must build the same path as the TSearchBookFiles constructor, since the peers and the player
// find their input through it.
std::filesystem::path Folder(long n) { return ScratchRoot("search_dialog_bench") / std::to_string(n); }

TActionStruct SearchAction(int32_t options, int32_t flags, std::vector<std::string> columns) {
    TActionStruct a;
    a.Code = ActionCode::Search;
    a.SearchOptions = options;
    a.Flags = flags;
    for (auto& c : columns) a.Strings.Add(c);
    return a;
}

void BM_KeywordList(benchmark::State& state) {
    TObjectWindow* w = OpenBook(state.range(0));
    const TActionStruct a = SearchAction(kSearchKeywordIndex | kSearchAllPages, 0, {"Feld01"});
    size_t words = 0;
    for (auto _ : state) {
        // Without this, later iterations could take the words from the cache that the first one
        // filled.
        ClearKeywordCaches();
        auto* d = new TSearchListDialog(w, a, w->Book());
        d->SetupWindow();
        d->show();
        words = KeywordCacheCount();
        delete d;
    }
    state.counters["words"] = double(words);
}
BENCHMARK(BM_KeywordList)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The milliseconds of the trace rows of one QMVRUN run from the row of the
// search action to the keyword list's first paint; -1 when the run failed.
double KeywordListInPlayer(const std::filesystem::path& folder) {
    const std::filesystem::path trace = folder / "trace.txt";
    // A trace left from the run before would be read as this run's and give its times.
    std::filesystem::remove(trace);
    // QMVRUN_BENCH names another build's player to compare with.
    const char* other = std::getenv("QMVRUN_BENCH");
    std::vector<std::string> args = {other && *other ? other : QMVRUN_PATH, (folder / "spieler.zqv").string()};
    // These pointers refer into args, which must stay unchanged until the spawn; the same holds
    // for envp and env below, so env is filled completely before its pointers are taken.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Our trace setting replaces an inherited one, which the loop skips, so the child sees a
    // single QMV_TRACE.
    std::vector<std::string> env = {"QMV_TRACE=" + trace.string()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QMV_TRACE=", 10) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return -1;
    double run = -1, shown = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The trace is read again from its start every 2 ms. The result comes from the times written
    // in the rows, so the polling interval does not enter it: a run row at 800 and a shown row at
    // 1050 give 250 ms.
    while (shown < 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line)) {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            const double ms = std::atof(line.c_str());
            const std::string what = line.substr(blank + 1);
            // Only the first matching row counts, and the blanks around the code keep a value such
            // as 320 from matching.
            if (run < 0 && what.rfind("run ", 0) == 0 && what.find(" code=32 ") != std::string::npos) run = ms;
            if (what.rfind("keyword list shown", 0) == 0) shown = ms;
        }
        int status = 0;
        // This waitpid has already reaped the child, so returning here leaves nothing to end.
        if (shown < 0 && waitpid(pid, &status, WNOHANG) == pid) return -1;  // ended without the list
    }
    // The player gets up to 5 s (500 waits of 10 ms) to end by itself. Once it is reaped, kill
    // with signal 0 fails; if it still succeeds, the process is killed and waited for.
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return run >= 0 && shown >= 0 ? shown - run : -1;
}

void BM_KeywordListInPlayer(benchmark::State& state) {
    // Called for its side effect: it makes sure that spieler.zqv of this size has been written.
    OpenBook(state.range(0));
    size_t words = 0;
    for (auto _ : state) {
        const double ms = KeywordListInPlayer(Folder(state.range(0)));
        if (ms < 0) {
            state.SkipWithError("QMVRUN showed no keyword list");
            break;
        }
        // The library takes seconds, so 250 ms is passed as 0.25.
        state.SetIterationTime(ms / 1e3);
    }
    // The trace of the last iteration is still there; 25 is the length of the text searched for,
    // so the number is read right behind it.
    std::ifstream in(Folder(state.range(0)) / "trace.txt");
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find("keyword list shown words="); at != std::string::npos)
            words = size_t(std::atol(line.c_str() + at + 25));
    state.counters["words"] = double(words);
}
BENCHMARK(BM_KeywordListInPlayer)->Arg(kSmall)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SortPeer(benchmark::State& state) {
    OpenBook(state.range(0));
    const std::string words = (Folder(state.range(0)) / "words.txt").string();
    for (auto _ : state)
        if (SpawnQuiet({"sort", "-u", words}) != 0) state.SkipWithError("sort failed");
}
// The work happens in a child process, whose processor time is not the benchmark's own, so wall
// time is what counts.
BENCHMARK(BM_SortPeer)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullTextSearch(benchmark::State& state) {
    TObjectWindow* w = OpenBook(state.range(0));
    // The two columns are the two values of a record's Row, the word and the sentence.
    const TActionStruct a = SearchAction(kSearchAllPages, kActionEntryNames, {"Feld01", "Feld02"});
    plat::MessageBoxResponder answers;
    size_t hits = 0;
    for (auto _ : state) {
        auto* d = new TSearchDialog(w, a, w->Book());
        d->SetupWindow();
        d->show();
        FindControl<QLineEdit>(d, IDC_SEARCH_WORD)->setText("Hund");
        FindControl<QCheckBox>(d, IDC_SEARCH_CLEAR)->setChecked(true);
        FindControl<QPushButton>(d, IDOK_CTL)->click();
        // Read straight after the click, so the search has to finish within it, and before the
        // dialog is deleted. "Hund" stands in the sentences whose n divides by 7: 2,858 of 20,000
        // records and 5,715 of 40,000.
        hits = d->Results().Count();
        delete d;
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_FullTextSearch)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

// With -c grep still reads the whole file, and -i lets "hund" match "Hund". It exits with 1 when
// nothing matches, so an empty result is reported as a failure too.
void BM_GrepPeer(benchmark::State& state) {
    OpenBook(state.range(0));
    const std::string texts = (Folder(state.range(0)) / "texts.txt").string();
    for (auto _ : state)
        if (SpawnQuiet({"grep", "-ci", "hund", texts}) != 0) state.SkipWithError("grep failed");
}
BENCHMARK(BM_GrepPeer)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform when constructed; the 0 keeps
    // a platform the caller has set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterObjectKinds();
    RegisterDatabaseDescriber();
    RegisterDatabase();
    RegisterSearch();
    plat::SetProgramFolder(ScratchRoot("search_dialog_bench"));
    benchmark::Initialize(&argc, argv);
    // Benchmarks are paired by name here, so renaming one of the functions means changing its
    // string as well.
    TPeerRatioReporter report({{"keyword list in QMVRUN / sort -u", "BM_KeywordListInPlayer", "BM_SortPeer"},
                               {"keyword list in-process / sort -u", "BM_KeywordList", "BM_SortPeer"},
                               {"full-text search / grep -ci", "BM_FullTextSearch", "BM_GrepPeer"}},
                              kSmall, kLarge);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    Opened().window.reset();  // before the application
    plat::ClearDriveRoot('E');
    return 0;
}
