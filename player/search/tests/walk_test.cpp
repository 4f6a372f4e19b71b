// The walk over a book written by the book writer: order and positions of
// the visited texts, page texts of bound objects, pages without a database.
#include <gtest/gtest.h>

#include "search/SearchWalk.h"
#include "WalkBook.h"
#include "core/Action.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "objects/ObjectKinds.h"

namespace {

struct Visit {
    std::string text;
    TSearchPos p;
    bool operator==(const Visit&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Visit& v) {
    return os << "\"" << v.text << "\" (" << v.p.Category << "," << v.p.Subcategory << "," << v.p.Entry << ","
              << v.p.Page << ")";
}

class Walk : public ::testing::Test {
protected:
    std::vector<Visit> Run(TWalkSettings s, std::vector<int>* progress = nullptr) {
        std::vector<Visit> out;
        WalkBook(*book.Book, s, [&](const std::string& t, const TSearchPos& p, TObjectManager&) {
            out.push_back({t, p});
            return true;
        }, [&](int percent, const std::string&) {
            if (progress) progress->push_back(percent);
            return true;
        });
        return out;
    }
    static TWalkSettings Settings(bool all, bool names, std::vector<std::string> columns, bool ignoreCase = true) {
        TWalkSettings s;
        s.AllPages = all;
        s.CategoryNames = s.SubcategoryNames = s.EntryNames = names;
        s.Columns = std::move(columns);
        s.IgnoreCase = ignoreCase;
        return s;
    }
    TSearchBook book{"walk"};
};

TEST_F(Walk, AllPagesInKeyOrderWithPageTexts) {
    ASSERT_TRUE(book.Book);
    std::vector<int> progress;
    const auto v = Run(Settings(true, true, {"Feld02"}), &progress);
    const std::vector<Visit> expected = {
        {"", {0, 0, 0, 0}},       // CAT visited as ""
        {"", {0, 0, 0, 0}},       // SUBCAT
        {"Alpha", {0, 0, 0, 0}},
        {"Ein Dokument \xFC" "ber den Hund.", {0, 0, 0, 0}},  // the document's file
        {"Beta", {0, 0, 1, 0}},   // empty value bound to a document: not visited
        {"Tiere", {1, 0, 0, 0}},
        {"Wald", {1, 0, 0, 0}},
        {"Reh", {1, 0, 0, 0}},
        {"", {1, 0, 0, 0}},       // a missing document file gives ""
        {"Haus", {0, 0, 0, 2}},   // page 1 has no database
        {"Garten", {0, 0, 0, 2}},
        {"Hamster", {0, 0, 0, 2}},
    };
    ASSERT_GE(v.size(), expected.size());
    EXPECT_EQ(std::vector<Visit>(v.begin(), v.begin() + std::ptrdiff_t(expected.size())), expected);
    ASSERT_EQ(v.size(), expected.size() + 1);
    EXPECT_NE(v.back().text.find("Der Hamster hortet K\xF6rner."), std::string::npos) << v.back();
    EXPECT_EQ(v.back().text.find("rtf1"), std::string::npos);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_NE(std::find(progress.begin(), progress.end(), 33), progress.end());
    EXPECT_NE(std::find(progress.begin(), progress.end(), 66), progress.end());
}

TEST_F(Walk, ShownPageThroughItsObjects) {
    // The shown page's text object gives its value unchanged; columns in list order, a name twice visits twice.
    const auto v = Run(Settings(false, false, {"Feld01", "FELD01"}));
    const std::vector<Visit> expected = {
        {"Katze", {0, 0, 0, 0}}, {"Katze", {0, 0, 0, 0}}, {"Hund", {0, 0, 1, 0}}, {"Hund", {0, 0, 1, 0}},
        {"scheues Reh", {1, 0, 0, 0}}, {"scheues Reh", {1, 0, 0, 0}}};
    EXPECT_EQ(v, expected);
}

TEST_F(Walk, ColumnNamesExactOrIgnoringCase) {
    EXPECT_EQ(Run(Settings(false, false, {"feld01"}, true)).size(), 3u);
    EXPECT_TRUE(Run(Settings(false, false, {"feld01"}, false)).empty());
    // Only entry names, no columns: exactly the entries, in key order.
    TWalkSettings s = Settings(false, false, {});
    s.EntryNames = true;
    const auto v = Run(s);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].text, "Alpha");
    EXPECT_EQ(v[1].text, "Beta");
    EXPECT_EQ(v[2].text, "Reh");
}

TEST_F(Walk, StopsWhenTheVisitorSaysSo) {
    int n = 0;
    const bool done = WalkBook(*book.Book, Settings(true, true, {"Feld02"}), [&](const std::string&, const TSearchPos&, TObjectManager&) {
        return ++n < 3;
    }, [](int, const std::string&) { return true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(n, 3);
}

TEST_F(Walk, SettingsFromTheAction) {
    TActionStruct a;
    a.SearchOptions = 8;
    a.Flags = kActionEntryNames;
    a.Strings.Add("Feld01");
    const TWalkSettings s = WalkSettingsOf(a, false, "x");
    EXPECT_TRUE(s.AllPages);
    EXPECT_TRUE(s.EntryNames);
    EXPECT_FALSE(s.CategoryNames);
    EXPECT_FALSE(s.SubcategoryNames);
    EXPECT_EQ(s.Columns, (std::vector<std::string>{"Feld01"}));
    // The default flags have all three name levels.
    const TWalkSettings d = WalkSettingsOf(TActionStruct{}, true, "");
    EXPECT_TRUE(d.CategoryNames && d.SubcategoryNames && d.EntryNames);
    EXPECT_FALSE(d.AllPages);
}

// A kind is searched as its own registration says; a kind that registered no
// search text is not searched.
TEST(SearchTextByKind, AsTheKindsRegistered) {
    RegisterObjectKinds();
    for (int16_t kind : {ObjectKind::Text, ObjectKind::ListBox, ObjectKind::ComboBox, ObjectKind::NaviTree,
                         ObjectKind::FastSearch}) {
        std::string v = "wert";
        int32_t from = 0, to = 0;
        EXPECT_TRUE(GetSearchTextByKind(kind, 0, v, &from, &to)) << kind;
        EXPECT_EQ(v, "wert");
        EXPECT_EQ(from, -1);
        EXPECT_EQ(to, -1);
    }
    for (int16_t kind : {-1, kObjectKindCount, 100}) {
        std::string v = "wert";
        EXPECT_FALSE(GetSearchTextByKind(kind, 0, v, nullptr, nullptr)) << kind;
    }
    // The browser kind is not linked here: unsearched until it registers.
    std::string url = "http://example.invalid/a.html";
    EXPECT_FALSE(GetSearchTextByKind(ObjectKind::HTMLWindow, 0, url, nullptr, nullptr));
    RegisterSearchText(ObjectKind::HTMLWindow, TSearchText::WebAddress);
    EXPECT_TRUE(GetSearchTextByKind(ObjectKind::HTMLWindow, 0, url, nullptr, nullptr));
    EXPECT_EQ(url, "http://example.invalid/a.html");
    RegisterSearchText(ObjectKind::HTMLWindow, TSearchText::None);
}

}  // namespace
