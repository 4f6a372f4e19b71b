// A navigation tree whose one branch holds N entries, filled as the page start
// fills it (the tree built from the key index, the branch of the database's
// first record opened and its window drawn), against a list box that gets the
// same entry names item by item, as the player's list box does, and is drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QPixmap>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "Spawn.h"
#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "database/Database.h"
#include "database/DatabaseDescribe.h"
#include "database/KeyIndex.h"
#include "database/RecordMoves.h"
#include "fs/Drives.h"
#include "objects/ObjectKinds.h"
#include "objects/TreeList.h"

namespace {

constexpr long kSmall = 20000, kLarge = 40000;

std::string EntryName(long n) {
    char name[32];
    std::snprintf(name, sizeof name, "Eintrag %06ld", n);  // in index order, as the editor writes them
    return name;
}

// One category with one subcategory of n entries; a tree of every level (flags
// 0x1FF: scroll bars, lines, boxes, the built-in folders) on the page.
std::string BookJson(long n) {
    std::string entries;
    for (long i = 0; i < n; ++i) {
        if (i) entries += ",";
        entries += R"({"Name": ")" + EntryName(i) + R"(", "Row": [")" + EntryName(i) + R"("]})";
    }
    return R"({"databases": [{"Name": "baum.dbd", "categories": [{"Name": "Alle", "subcategories": [{"Name": "Liste", "entries": [)" +
           entries + R"(]}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "baum.dbd", "Flags": 1}, "objects": [
   {"Kind": "NaviBaum", "Id": 2, "Rect": [0, 0, 300, 400], "data": {"Flags": "0x1FF"}}]}]})";
}

struct TTreeBook {
    explicit TTreeBook(long n) {
        folder = ScratchRoot("tree_bench") / std::to_string(n);
        std::filesystem::create_directories(folder);
        plat::SetDriveRoot('E', folder);
        std::string error;
        if (!MakeBookFromJson(BookJson(n), (folder / "baum.zqv").string(), error)) std::fprintf(stderr, "%s\n", error.c_str());
        window = std::make_unique<TObjectWindow>("E:\\baum.zqv", false);
        if (!window->SetupWindow(false)) std::fprintf(stderr, "book not shown\n");
        TObjectManager* page = window->Book()->PageManager.get();
        tree = page ? dynamic_cast<TTreeDBFListItemObject*>(page->FindObject(2)) : nullptr;
        if (const TKeyEntryArrayManager* index = page ? KeyIndexOf(*page) : nullptr)
            for (int32_t k = 0; k < index->LevelCount(2, 0, 0); ++k) {
                TKeyEntry key;
                if (index->GetKey(2, 0, 0, k, key)) names.push_back(std::string(key.GetName()));
            }
    }
    std::filesystem::path folder;
    std::unique_ptr<TObjectWindow> window;
    TTreeDBFListItemObject* tree = nullptr;
    std::vector<std::string> names;
};

std::map<long, std::unique_ptr<TTreeBook>>& Books() {
    static std::map<long, std::unique_ptr<TTreeBook>> books;
    return books;
}

TTreeBook& Book(long n) {
    auto& b = Books()[n];
    if (!b) b = std::make_unique<TTreeBook>(n);
    return *b;
}

void BM_TreeBranch(benchmark::State& state) {
    TTreeBook& b = Book(state.range(0));
    if (!b.tree) {
        state.SkipWithError("no tree on the page");
        return;
    }
    const int32_t first[3] = {0, 0, 0};
    for (auto _ : state) {
        b.tree->Refresh();
        b.tree->SelectDbPosition(first);
        b.tree->Window()->PaintAll();
    }
    state.counters["items"] = double(b.tree->Window()->ItemCount());
}
BENCHMARK(BM_TreeBranch)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListBox(benchmark::State& state) {
    TTreeBook& b = Book(state.range(0));
    QListWidget list;
    list.resize(300, 400);
    for (auto _ : state) {
        list.clear();
        list.setUpdatesEnabled(false);
        for (const std::string& name : b.names) list.addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
        list.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(list.grab());
    }
    state.counters["items"] = double(list.count());
}
BENCHMARK(BM_ListBox)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterObjectKinds();
    RegisterDatabaseDescriber();
    RegisterDatabase();
    benchmark::Initialize(&argc, argv);
    TPeerRatioReporter report({{"tree branch / list box", "BM_TreeBranch", "BM_ListBox"}}, kSmall, kLarge);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    Books().clear();  // before the application
    plat::ClearDriveRoot('E');
    return 0;
}
