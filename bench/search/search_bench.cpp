// The full-text search over a page database of 100,000 entries with two
// columns held in memory (300,000 texts with the entry names): the walk with
// the plain word test and with a query, against a lower-cased substring scan
// of the same texts in a vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "search/SearchQuery.h"
#include "search/SearchWalk.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "database/KeyIndex.h"
#include "text/CaseMap.h"

namespace {

// One in-memory book with a database page is built on first use and shared by the three
// benchmarks. Two of them set the global search state and then let Walk() run WalkBook over the
// book, counting matches in a callback; the third scans the same strings from a plain vector. The
// search state outlives each benchmark, so each walk sets its mode and text before it starts.
constexpr int kEntries = 100000;
const char* const kAnimals[] = {"Hund", "Katze", "Maus", "Pferd", "Vogel", "Igel", "Fuchs"};

struct TBench {
    TBench() {
        book = std::make_unique<TBookStruct>();
        book->PageManager = std::make_unique<TObjectManager>(nullptr);
        TObjectManager& page = *book->PageManager;
        page.DBInfo.DbFlags = 0x1 | 0x2;  // switched on, rows in memory
        // The rows below fill the same column numbers, 3 and 4, and settings.Columns names them
        // again; the three places have to agree.
        std::strcpy(page.DBInfo.Columns[3], "Feld01");
        std::strcpy(page.DBInfo.Columns[4], "Feld02");
        page.KeyIndex = std::make_shared<TKeyEntryArrayManager>();
        TKeyEntryArrayManager& index = *page.KeyIndex;
        for (int n = 0; n < kEntries; ++n) {
            auto row = std::make_unique<TdbfMemoryKey>();
            const std::string name = "Eintrag " + std::to_string(n);
            row->Columns[3] = std::string(kAnimals[n % 7]) + " Nummer " + std::to_string(n);
            // Dividing by 7 first makes this animal change only every seventh entry, so 49 entries
            // in a row cover all pairs. Entry 7 has Hund in column 3 and Katze here.
            row->Columns[4] = "Ein " + std::string(kAnimals[(n / 7) % 7]) + " lebt im Wald und frisst gern Beeren.";
            // The texts are copied before the row is moved into the index, since row is empty
            // afterwards.
            texts.push_back(name);
            texts.push_back(row->Columns[3]);
            texts.push_back(row->Columns[4]);
            TKeyEntry key;
            key.SetName(name);
            key.Loaded = 1;
            // The row goes in first because the key must carry the reference that AddRow returns.
            key.RecordRef = index.AddRow(std::move(row));
            index.AddKeyEntry("CAT", "SUBCAT", key);
        }
        settings.EntryNames = true;
        settings.Columns = {"Feld01", "Feld02"};
    }
    // Hits of the search state's text over the walk.
    int Walk() {
        TSearchState& s = SearchState();
        int hits = 0;
        WalkBook(*book, settings, [&](const std::string& t, const TSearchPos&, TObjectManager&) {
            std::string text = t;
            if (MatchSearchText(text, s.SearchText, false, false)) ++hits;
            // The callback returns false once a query has failed and true otherwise.
            return !s.QueryFailed;
        }, TWalkProgress());
        return hits;
    }

    std::unique_ptr<TBookStruct> book;
    TWalkSettings settings;
    std::vector<std::string> texts;
};

TBench& Bench() {
    // Built on the first call, which each benchmark makes before its loop, so filling the index is
    // not timed.
    static TBench b;
    return b;
}

void BM_WalkPlain(benchmark::State& state) {
    TBench& b = Bench();
    TSearchState& s = SearchState();
    s.QueryMode = false;
    s.SearchText = "Hund";
    int hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = b.Walk());
    state.counters["hits"] = hits;
    state.counters["texts"] = double(b.texts.size());
}
BENCHMARK(BM_WalkPlain)->Unit(benchmark::kMillisecond);

void BM_WalkQuery(benchmark::State& state) {
    TBench& b = Bench();
    TSearchState& s = SearchState();
    s.QueryMode = true;
    s.QueryFailed = false;
    s.SearchText = PrepareQuery("\"Hund\" oder \"Katze\"", false, false);
    // The cache is created once before the loop and serves all passes; it is dropped afterwards
    // and query mode switched off again.
    s.QueryCache = std::make_unique<QX_QueryCache>(nullptr);
    int hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = b.Walk());
    s.QueryCache.reset();
    s.QueryMode = false;
    state.counters["hits"] = hits;
}
BENCHMARK(BM_WalkQuery)->Unit(benchmark::kMillisecond);

void BM_VectorScan(benchmark::State& state) {
    TBench& b = Bench();
    // The word must be in lower case because each text is lowered before the search. A text counts
    // once however often the word occurs: 14,286 hits in column 3 and 14,287 in column 4 make
    // 28,573.
    const std::string word = "hund";
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const std::string& t : b.texts)
            if (plat::ToLower1252(t).find(word) != std::string::npos) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_VectorScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
