// The two dialogs of the search action on a page database of N records, as the
// action opens them (every page walked, the progress window on the screen):
// the keyword list of a column against `sort` of the same values, and the
// full-text search of a word in the entry names and two columns against
// `grep -ci` of the same texts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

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

constexpr long kSmall = 20000, kLarge = 40000;
const char* const kAnimals[] = {"Hund", "Katze", "Maus", "Pferd", "Vogel", "Igel", "Fuchs"};

// Record n: its entry name, a word of a vocabulary a quarter the records'
// size (so words repeat, in no order) and a sentence naming an animal.
std::string Name(long n) {
    char name[32];
    std::snprintf(name, sizeof name, "Eintrag %06ld", n);  // in index order, as the editor writes them
    return name;
}
std::string Word(long n, long size) {
    static const char* const kStems[] = {"Ahorn", "birke", "Eiche", "\xC3\x84sche", "Ulme", "weide", "Linde", "Erle"};
    return std::string(kStems[(n * 5) % 8]) + std::to_string((n * 7919) % (size / 4));
}
std::string Sentence(long n) { return std::string("Ein ") + kAnimals[n % 7] + " lebt im Wald und frisst gern Beeren."; }

struct TSearchBookFiles {
    explicit TSearchBookFiles(long n) {
        folder = ScratchRoot("search_dialog_bench") / std::to_string(n);
        std::filesystem::create_directories(folder);
        std::string entries;
        std::ofstream words(folder / "words.txt", std::ios::binary), texts(folder / "texts.txt", std::ios::binary);
        for (long i = 0; i < n; ++i) {
            if (i) entries += ",";
            entries += R"({"Name": ")" + Name(i) + R"(", "Row": [")" + Word(i, n) + R"(", ")" + Sentence(i) + R"("]})";
            words << Word(i, n) << '\n';
            texts << Name(i) << '\n' << Word(i, n) << '\n' << Sentence(i) << '\n';
        }
        const std::string json = R"({"databases": [{"Name": "suche.dbd", "categories": [{"Name": "Alle", "subcategories": [{"Name": "Liste", "entries": [)" +
                                 entries + R"(]}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "suche.dbd", "Flags": 1}, "objects": []}]})";
        std::string error;
        if (!MakeBookFromJson(json, (folder / "suche.zqv").string(), error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    std::filesystem::path folder;
};

// The book of n records open in a page window (one at a time: drive E: is its folder).
struct TOpenBook {
    long size = 0;
    std::unique_ptr<TSearchBookFiles> files;
    std::unique_ptr<TObjectWindow> window;
};

TOpenBook& Opened() {
    static TOpenBook open;
    return open;
}

TObjectWindow* OpenBook(long n) {
    static std::map<long, std::unique_ptr<TSearchBookFiles>> files;
    TOpenBook& open = Opened();
    if (open.size != n) {
        open.window.reset();
        auto& f = files[n];
        if (!f) f = std::make_unique<TSearchBookFiles>(n);
        plat::SetDriveRoot('E', f->folder);
        open.window = std::make_unique<TObjectWindow>("E:\\suche.zqv", false);
        if (!open.window->SetupWindow(false)) std::fprintf(stderr, "book not shown\n");
        open.size = n;
    }
    return open.window.get();
}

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

void BM_SortPeer(benchmark::State& state) {
    OpenBook(state.range(0));
    const std::string words = (Folder(state.range(0)) / "words.txt").string();
    for (auto _ : state)
        if (SpawnQuiet({"sort", words}) != 0) state.SkipWithError("sort failed");
}
BENCHMARK(BM_SortPeer)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullTextSearch(benchmark::State& state) {
    TObjectWindow* w = OpenBook(state.range(0));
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
        hits = d->Results().Count();
        delete d;
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_FullTextSearch)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepPeer(benchmark::State& state) {
    OpenBook(state.range(0));
    const std::string texts = (Folder(state.range(0)) / "texts.txt").string();
    for (auto _ : state)
        if (SpawnQuiet({"grep", "-ci", "hund", texts}) != 0) state.SkipWithError("grep failed");
}
BENCHMARK(BM_GrepPeer)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterObjectKinds();
    RegisterDatabaseDescriber();
    RegisterDatabase();
    RegisterSearch();
    plat::SetProgramFolder(ScratchRoot("search_dialog_bench"));
    benchmark::Initialize(&argc, argv);
    TPeerRatioReporter report({{"keyword list / sort", "BM_KeywordList", "BM_SortPeer"},
                               {"full-text search / grep -ci", "BM_FullTextSearch", "BM_GrepPeer"}},
                              kSmall, kLarge);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    Opened().window.reset();  // before the application
    plat::ClearDriveRoot('E');
    return 0;
}
