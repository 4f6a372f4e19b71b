#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/Collate.h"

namespace {

int Sign(int r) { return (r > 0) - (r < 0); }

struct Case { const char* a; const char* b; int sign; };

// Letters ignoring case and accents, then accents (plain first), then case
// (lower first); hyphen and apostrophe only when all else ties.
const Case kWithCase[] = {
    {"a", "A", -1},
    {"A", "a", 1},
    {"a", "\xE4", -1},          // a < ä
    {"\xE4", "b", -1},          // ä < b
    {"A", "\xE4", -1},          // accent outranks case
    {"\xC4rger", "Arm", -1},    // letters first
    {"Mueller", "M\xFCller", -1},
    {"Muller", "M\xFCller", -1},
    {"M\xFCller", "Mullers", -1},
    {"Stra\xDF" "e", "Strasser", -1},
    {"co-op", "coopa", -1},     // hyphen ignored while letters differ
    {"co-op", "Coop", -1},      // case outranks hyphen
    {"co-op", "coop", -1},      // all else ties: the hyphen decides
    {"it's", "its", -1},
    {"its", "it's", 1},
    {"Hans Meier", "Hansa", -1}, // a blank counts as a character
    {"10", "9", -1},
    {"9", "a", -1},
    {"", "a", -1},
    {"abc", "abc", 0},
    {"\xE9t\xE9", "ete", 1},
    {"\xE9t\xE9", "Ete", 1},
};

TEST(Collate, GermanOrder) {
    for (const auto& c : kWithCase) {
        EXPECT_EQ(Sign(plat::CompareGerman(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(plat::GermanSortKey(c.a).compare(plat::GermanSortKey(c.b))), c.sign)
            << c.a << " / " << c.b;
    }
}

const Case kNoCase[] = {
    {"abc", "ABC", 0},
    {"\xC4pfel", "\xE4PFEL", 0},
    {"apfel", "\xC4pfel", -1},  // accents still count
    {"\xC4rger", "arm", -1},
    {"CO-OP", "coop", -1},      // hyphen after everything else
    {"co-op", "COOPA", -1},
    {"IT'S", "its", -1},
    {"Zebra", "apfel", 1},
    {"Stra\xDF" "e", "STRASSE", 1},  // ß is ss with an accent
    {"x\x85y", "X...Y", 0},         // an ellipsis is three periods but for case-like form
    {"x\x85-y", "X...Y", -1},       // the hyphen decides, as in co-op < coop
};

TEST(Collate, GermanOrderNoCase) {
    for (const auto& c : kNoCase) {
        EXPECT_EQ(Sign(plat::CompareGermanNoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(plat::GermanSortKeyNoCase(c.a).compare(plat::GermanSortKeyNoCase(c.b))), c.sign)
            << c.a << " / " << c.b;
    }
}

TEST(Collate, KeysOfManyWordsInOneBlockOrderAsTheComparison) {
    // Words with and without hyphens and apostrophes, of equal and of other
    // lengths, ß counting twice, and longer than 255 letters.
    const std::string longWord(300, 'b');
    const std::vector<std::string> words = {
        "coop", "co-op", "CO-OP", "Coop", "its", "it's", "Stra\xDF" "e", "Strasse", "Stras-se", "STRASSE",
        "ab", "a-b", "", "-", "'", "abc", "ABC", longWord, longWord + "-", longWord.substr(1) + "-b",
        "x\x85y", "X...Y", "x\x85-y", "\xC4pfel", "Apfel", "apfel"};
    std::string block;
    std::vector<std::pair<size_t, size_t>> spans;
    for (const std::string& w : words) {
        const size_t at = block.size();
        plat::AppendGermanSortKeyNoCase(block, w);
        spans.emplace_back(at, block.size() - at);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view a = std::string_view(block).substr(spans[i].first, spans[i].second);
        EXPECT_EQ(std::string(a), plat::GermanSortKeyNoCase(words[i])) << words[i];
        for (size_t j = 0; j < words.size(); ++j) {
            const std::string_view b = std::string_view(block).substr(spans[j].first, spans[j].second);
            EXPECT_EQ(Sign(a.compare(b)), Sign(plat::CompareGermanNoCase(words[i], words[j])))
                << words[i] << " / " << words[j];
        }
    }
}

TEST(Collate, SortsAWordList) {
    std::vector<std::string> words = {"\xDC" "ber", "uber", "Uber", "\xFC" "ber", "Zahl", "zahl",
                                      "\xE4" "rger", "Arg", "arg", "a-rg"};
    std::sort(words.begin(), words.end(), plat::LessGerman());
    const std::vector<std::string> expected = {"a-rg", "arg", "Arg", "\xE4" "rger", "uber", "Uber",
                                               "\xFC" "ber", "\xDC" "ber", "zahl", "Zahl"};
    EXPECT_EQ(words, expected);
}

}  // namespace
