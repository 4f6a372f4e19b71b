/*
 * Checks how a flat list of menu items becomes popups with numbered commands, without a window or
 * a book. Items builds the list from title, group text and flags; BuildPageMenuModel returns the
 * popups and also writes each command number back into the items, so the tests look at both sides.
 */
#include <gtest/gtest.h>

#include "display/PageMenu.h"

namespace {

std::vector<std::unique_ptr<TQMVMenuData>> Items(std::initializer_list<std::tuple<const char*, const char*, int>> list) {
    std::vector<std::unique_ptr<TQMVMenuData>> items;
    for (const auto& [title, group, flags] : list) {
        auto item = std::make_unique<TQMVMenuData>();
        item->Title = title;
        item->MenuGroup = group;
        item->Flags = flags;
        items.push_back(std::move(item));
    }
    return items;
}

TEST(PageMenuModel, EachNewMenuNumberOpensAPopupTitledByItsFirstItem) {
    auto items = Items({{"Datei", "0,0", 0}, {"Öffnen", "0,0", 0}, {"Hilfe", "1,0", 0}, {"Info", "1,0", 0}});
    const auto popups = BuildPageMenuModel(items);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].Title, "Datei");
    EXPECT_EQ(popups[1].Title, "Hilfe");
    ASSERT_EQ(popups[0].Commands.size(), 1u);
    ASSERT_EQ(popups[1].Commands.size(), 1u);
    EXPECT_EQ(popups[0].Commands[0].Id, 100);
    EXPECT_EQ(popups[1].Commands[0].Id, 101);
    // Title items keep -1, and the numbering runs on from one popup to the next.
    const int ids[] = {-1, 100, -1, 101};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(items[i]->CommandId, ids[i]) << i;
}

TEST(PageMenuModel, FirstRadioItemOfEachGroupStartsChecked) {
    auto items = Items({{"Ansicht", "1,0", 0},
                        {"Klein", "1,5", 2},
                        {"Mittel", "1,5", 2},
                        {"Groß", "1,5", 2},
                        {"", "1,5", 4},
                        {"Rot", "1,6", 2},
                        {"Blau", "1,6", 2},
                        {"Plain", "1,7", 0}});
    const auto popups = BuildPageMenuModel(items);
    ASSERT_EQ(popups.size(), 1u);
    const auto& c = popups[0].Commands;
    ASSERT_EQ(c.size(), 7u);
    // Index 0 is Klein, as Ansicht became the title. Group 6 starts afresh with Rot at index 4;
    // Plain is no radio item and stays unchecked.
    const bool checked[] = {true, false, false, false, true, false, false};
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].Checked, checked[i]) << i;
    EXPECT_TRUE(c[3].Separator);
    EXPECT_EQ(c[3].Id, 103);  // a separator takes an identifier too
    EXPECT_EQ(c[6].Id, 106);
}

TEST(PageMenuModel, DefaultGroupAndMissingNumbers) {
    // "1,-1" is menu 1; "3" is menu 3, group 0; an empty text is menu 0.
    auto items = Items({{"A", "1,-1", 0}, {"a", "1,-1", 0}, {"B", "3", 0}, {"b", "3,0,9", 0}, {"C", "", 0}});
    const auto popups = BuildPageMenuModel(items);
    ASSERT_EQ(popups.size(), 3u);
    // "3" and "3,0,9" fall into the same popup: the missing group counts as 0 and the third number
    // has no effect.
    EXPECT_EQ(popups[1].Commands.size(), 1u);
    EXPECT_EQ(popups[2].Title, "C");
}

}  // namespace
