// The list step of the record update over a recording list: one selection
// among the sections of its levels, as in a list or combo box.
#include <gtest/gtest.h>

#include "database/KeyIndex.h"
#include "database/RecordLists.h"

namespace {
class FakeList : public TKeyIndexList {
public:
    FakeList(uint8_t flags, const TKeyEntryArrayManager& index) : flags_(flags), index_(index) {}
    uint8_t KeyIndexFlags() const override { return flags_; }
    int32_t SelectedItem(int level) const override { return level == selectedLevel ? selected : -1; }
    void SelectItem(int level, int32_t item) override {
        selectedLevel = level, selected = item;
        log.push_back("select " + std::to_string(level) + ":" + std::to_string(item));
    }
    void FillFromKeyIndex() override {
        FilledCategory = index_.CurrentCategory;
        FilledSubcategory = index_.CurrentSubcategory;
        log.push_back("fill");
    }
    int selectedLevel = -1;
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
        {kListEntries, {0, 0, 0}, {0, 1, 2}, {"fill", "select 2:2"}},
        {kListEntries, {0, 0, 0}, {0, 0, 2}, {"select 2:2"}},
        {kListEntries, {0, 0, 0}, {1, 0, 0}, {"fill"}},
        // Categories and subcategories: the category item, a refill for the new category, the subcategory item.
        {kListCategories | kListSubcategories, {0, 0, 0}, {2, 1, 0}, {"select 0:2", "fill", "select 1:1"}},
        {kListCategories | kListSubcategories, {0, 0, 0}, {0, 1, 0}, {"select 1:1"}},
        {kListCategories, {0, 0, 0}, {0, 3, 3}, {}},
        // One selection among the sections: the category selected, the lower levels are selected again.
        {kListCategories | kListSubcategories | kListEntries, {0, 0, 0}, {0, 0, 0}, {"select 1:0", "select 2:0"}},
    };
    for (const Case& c : cases) {
        FakeList list(c.flags, index);
        Move(index, list, c.from[0], c.from[1], c.from[2]);
        list.FillFromKeyIndex();
        list.selectedLevel = (c.flags & kListCategories) ? 0 : (c.flags & kListSubcategories) ? 1 : 2;
        list.selected = c.from[size_t(list.selectedLevel)];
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
