// The list step of the record update over a recording list.
#include <gtest/gtest.h>

#include "database/KeyIndex.h"
#include "database/RecordLists.h"

namespace {
class FakeList : public TKeyIndexList {
public:
    FakeList(uint8_t flags, const TKeyEntryArrayManager& index) : flags_(flags), index_(index) {}
    uint8_t KeyIndexFlags() const override { return flags_; }
    int32_t SelectedItem() const override { return selected; }
    void SelectItem(int32_t item) override {
        selected = item;
        log.push_back("select " + std::to_string(item));
    }
    void FillFromKeyIndex() override {
        FilledCategory = index_.CurrentCategory;
        FilledSubcategory = index_.CurrentSubcategory;
        log.push_back("fill");
    }
    int32_t selected = -1;
    std::vector<std::string> log;

private:
    uint8_t flags_;
    const TKeyEntryArrayManager& index_;
};

void Move(TKeyEntryArrayManager& index, TKeyIndexList& list, int32_t c, int32_t s, int32_t e) {
    index.CurrentCategory = c, index.CurrentSubcategory = s, index.CurrentEntry = e;
    const int32_t pos[3] = {c, s, e};
    UpdateKeyIndexList(list, pos);
}
}  // namespace

TEST(RecordLists, EachFlagRefillsWhereItsLevelChangedAndSelects) {
    TKeyEntryArrayManager index;
    struct Case {
        uint8_t flags;
        std::vector<int32_t> from, to;
        std::vector<std::string> log;
    } cases[] = {
        // Entries: a new subcategory refills once, then the entry is selected.
        {kListEntries, {0, 0, 0}, {0, 1, 2}, {"fill", "select 2"}},
        {kListEntries, {0, 0, 0}, {0, 0, 2}, {"select 2"}},
        {kListEntries, {0, 0, 0}, {1, 0, 0}, {"fill"}},
        // Categories and subcategories: the category item, a refill for the new category, the subcategory item.
        {kListCategories | kListSubcategories, {0, 0, 0}, {2, 1, 0}, {"select 2", "fill", "select 1"}},
        {kListCategories | kListSubcategories, {0, 0, 0}, {0, 1, 0}, {"select 1"}},
        {kListCategories, {0, 0, 0}, {0, 3, 3}, {}},
    };
    for (const Case& c : cases) {
        FakeList list(c.flags, index);
        Move(index, list, c.from[0], c.from[1], c.from[2]);
        list.FillFromKeyIndex();
        list.selected = (c.flags & kListEntries) ? c.from[2] : (c.flags & kListSubcategories) ? c.from[1] : c.from[0];
        if (c.flags & kListCategories) list.selected = c.from[0];
        list.log.clear();
        Move(index, list, c.to[0], c.to[1], c.to[2]);
        EXPECT_EQ(list.log, c.log) << int(c.flags) << " to " << c.to[0] << c.to[1] << c.to[2];
    }
}

TEST(RecordLists, NamesOfEachLevel) {
    TKeyEntryArrayManager index;
    TKeyEntry k;
    for (const char* e : {"Reh", "Fuchs"}) {
        k.SetName(e);
        index.AddKeyEntry("Säugetiere", "Wald", k);
    }
    k.SetName("Adler");
    index.AddKeyEntry("Vögel", "Greifvögel", k);
    EXPECT_EQ(KeyIndexNames(index, 0, 0, 0), (std::vector<std::string>{"Säugetiere", "Vögel"}));
    EXPECT_EQ(KeyIndexNames(index, 1, 1, 0), (std::vector<std::string>{"Greifvögel"}));
    EXPECT_EQ(KeyIndexNames(index, 2, 0, 0), (std::vector<std::string>{"Fuchs", "Reh"}));
    EXPECT_TRUE(KeyIndexNames(index, 2, 5, 0).empty());
}
