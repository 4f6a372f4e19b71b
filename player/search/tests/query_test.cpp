// The search text as a word or a query: quotes, operators, prefixes, the
// plain test and the query host.
#include <gtest/gtest.h>

#include <algorithm>

#include "search/SearchQuery.h"
#include "search/SearchRecords.h"

namespace {

// Checks how a search text leads to a hit or a miss, and how the lists of found words keep their
// order. In the query tests, Hits counts the quotes in the input: none leaves it plain, any turns
// it into a prepared query, and matching then works with the mode, cache and failure flag held in
// SearchState(). That state outlives a single test, so the fixture clears these three before and
// after each one. The record tests use no fixture; they compare lists filled by single insertion,
// batch insertion and copying, and count comparisons to bound the cost of a long list.
class Query : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // CurrentText is not cleared here, so a test that reads it has to set it first.
    static void Reset() {
        TSearchState& s = SearchState();
        s.QueryMode = s.QueryFailed = false;
        s.QueryCache.reset();
    }
    // Prepares the text as the dialog does and tests one text.
    static bool Hits(std::string input, std::string text, bool wholeWord, bool caseSensitive) {
        TSearchState& s = SearchState();
        // One quote is enough for query mode, even an unpaired one. The mode has to be set before
        // MatchSearchText runs, together with the form of the search text that belongs to it.
        s.QueryMode = CountQuotes(input.c_str()) > 0;
        std::string search = s.QueryMode ? PrepareQuery(input, wholeWord, caseSensitive) : input;
        // The field text stays cached until it is cleared, so a new cache keeps the text of an
        // earlier call out of this one.
        s.QueryCache = std::make_unique<QX_QueryCache>(nullptr);
        // Cleared for each call, so that afterwards the flag speaks of this match alone.
        s.QueryFailed = false;
        // The two flags stand in the opposite order from PrepareQuery: case first, then whole
        // word. Both are bool, so the compiler accepts a swap silently.
        return MatchSearchText(text, search, caseSensitive, wholeWord);
    }
};

TEST_F(Query, CountsQuotes) {
    EXPECT_EQ(CountQuotes(""), 0);
    EXPECT_EQ(CountQuotes("Hund"), 0);
    EXPECT_EQ(CountQuotes("\"Hund"), 1);
    EXPECT_EQ(CountQuotes("\"Hund\" oder \"Katze\""), 4);
}

TEST_F(Query, MarksOperatorsOnlyOutsideQuotesAfterTheFirstWord) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"\"Hund\" oder \"Katze\"", "\"Hund\" ODER \"Katze\""},
        {"\"Hund\" ODER \"Katze\"", "\"Hund\" ODER \"Katze\""},
        {"\"Hund\" Oder \"Katze\"", "\"Hund\" ODER \"Katze\""},
        {"\"Hund\" und \"Katze\"", "\"Hund\" UND \"Katze\""},
        {"\"und\" und \"oder\"", "\"und\" UND \"oder\""},     // quoted words stay
        {"und \"a\" und \"b\"", "und \"a\" UND \"b\""},       // before the first closing quote: none
        {"\"a\" Mundart \"b\"", "\"a\" MUNDart \"b\""},       // any run of the letters
        {"\"a\" un", "\"a\" un"},                             // too short at the end
        {"\"a\" ode", "\"a\" ode"},
    };
    for (const Case& c : cases) {
        // The marking changes its argument in place, so each case works on its own copy and c.in
        // remains for the failure message.
        std::string t = c.in;
        MarkQueryOperators(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST_F(Query, FourPrefixesBeforeEveryOpeningQuote) {
    struct Case {
        bool whole, cs;
        const char* out;
    } cases[] = {
        {true, true, "Feld[0]=\"a\" x Feld[0]=\"b\""},
        {true, false, "^Feld[0]=^\"a\" x ^Feld[0]=^\"b\""},
        {false, true, "Feld[0]*=\"a\" x Feld[0]*=\"b\""},
        {false, false, "^Feld[0]*=^\"a\" x ^Feld[0]*=^\"b\""},
    };
    for (const Case& c : cases) {
        std::string t = "\"a\" x \"b\"";
        // Whole word chooses = and otherwise *=; ignoring case adds ^ before the field and again
        // before the quoted text. With both flags false, "a" becomes ^Feld[0]*=^"a". Closing
        // quotes get no prefix, and the x between the two texts stays as it is.
        InsertFieldPrefixes(t, c.whole, c.cs);
        EXPECT_EQ(t, c.out);
    }
}

TEST_F(Query, PreparedQueryOfTheBracketExample) {
    // Preparation joins both steps and ends the query with a semicolon. Brackets stay outside the
    // prefixes, so the grouping of the input survives.
    EXPECT_EQ(PrepareQuery("(\"Hund\" oder \"Katze\") und \"m\xE4nnlich\"", false, false),
              "(^Feld[0]*=^\"Hund\" ODER ^Feld[0]*=^\"Katze\") UND ^Feld[0]*=^\"m\xE4nnlich\";");
    EXPECT_EQ(PrepareQuery("\"Hund\"", true, false), "^Feld[0]=^\"Hund\";");
}

TEST_F(Query, PlainAndQueryTests) {
    // Inputs without quotes take the plain test, those with quotes the query, and both must agree
    // on case and whole word. In the bracket rows, "Kater, m\xE4nnlich" satisfies the right side
    // of UND but neither Hund nor Katze, so it is a miss; "KATZE, m\xE4nnlich" satisfies both
    // sides.
    struct Case {
        const char* input;
        const char* text;
        bool whole, cs, hit;
    } cases[] = {
        {"Hund", "Hundeh\xFCtte", false, false, true},
        {"Hund", "HUND", false, false, true},
        {"Hund", "Hun", false, false, false},
        {"Hund", "hund", false, true, false},
        {"Hund", "Hund und Katze", true, false, false},  // whole word = the whole text
        {"Hund", "hund", true, false, true},
        {"", "irgendwas", false, false, true},              // blanks only: every text
        {"\xC4rger", "\xE4rger", false, false, true},       // lower-cased by the 1252 mapping
        {"\"Hund\"", "hund", true, false, true},
        {"\"Hund\"", "Hundeh\xFCtte", true, false, false},
        {"\"Hund\"", "Hundeh\xFCtte", false, false, true},
        {"\"Hund\"", "hund", false, true, false},
        {"\"Hund\" ODER \"Katze\"", "eine Katze", false, false, true},
        {"\"Hund\" oder \"Katze\"", "eine Maus", false, false, false},
        {"\"Hund\" und \"Katze\"", "Hund und Katze", false, false, true},
        {"\"Hund\" und \"Katze\"", "Hund", false, false, false},
        {"(\"Hund\" oder \"Katze\") und \"m\xE4nnlich\"", "Kater, m\xE4nnlich", false, false, false},
        {"(\"Hund\" oder \"Katze\") und \"m\xE4nnlich\"", "KATZE, m\xE4nnlich", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hits(c.input, c.text, c.whole, c.cs), c.hit) << c.input << " / " << c.text;
        // A failed query also returns false, so this check proves that an expected miss is a real
        // one.
        EXPECT_FALSE(SearchState().QueryFailed) << c.input;
    }
}

TEST_F(Query, UnparsableQueryAndRunawayQueryFail) {
    // Two quoted texts with no operator between them do not form a query. The result is false as
    // for a miss; the flag tells the two apart.
    EXPECT_FALSE(Hits("\"Hund\" \"Katze\"", "Hund", false, false));
    EXPECT_TRUE(SearchState().QueryFailed);
    SearchState().QueryFailed = false;
    // The loop condition 1 never becomes false, so a running loop can end only by being broken
    // off, which has to count as a failure and not as a hit.
    EXPECT_FALSE(Hits("\"a\"; solange 1 mache 1; \"b\"", "a", false, false));
    EXPECT_TRUE(SearchState().QueryFailed);
}

TEST_F(Query, CacheSuppliesTheCurrentTextAsFieldZero) {
    QX_QueryCache cache(nullptr);
    SearchState().CurrentText = "eins";
    const char* v = nullptr;
    // A null return means success. Field 0 is the one field here, so index 1 gives an error and
    // leaves v untouched.
    EXPECT_EQ(cache.GetField(&v, 1), QX_ErrDefs::errFieldIndex);
    EXPECT_EQ(v, nullptr);
    ASSERT_EQ(cache.GetField(&v, 0), nullptr);
    EXPECT_STREQ(v, "eins");
    SearchState().CurrentText = "zwei";
    ASSERT_EQ(cache.GetField(&v, 0), nullptr);
    EXPECT_STREQ(v, "eins");  // cached until cleared
    // Whoever changes CurrentText has to clear the cache before the next read, or the query still
    // sees the former text.
    cache.ClearCache();
    ASSERT_EQ(cache.GetField(&v, 0), nullptr);
    EXPECT_STREQ(v, "zwei");
    // The field by its name; an assignment to it changes nothing.
    ASSERT_EQ(cache.Parse("Suchfeld := \"x\"; Suchfeld = \"zwei\";"), nullptr);
    // Starts as false, so that true can only come from the evaluation. CurrentText is still
    // "zwei"; had the assignment of "x" taken effect, the comparison would fail.
    bool b = false;
    ASSERT_EQ(cache.EvalBool(&b), nullptr);
    EXPECT_TRUE(b);
}

TEST(SearchRecords, SortedInsertionAndLookup) {
    TSearchRecordList<TSearchTripelWord> byText;
    // With the flag true the records sort by text. "A" arrives before "a" and stays in front of
    // it.
    for (const char* t : {"b", "A", "a"}) byText.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{}, t, true, 0));
    std::vector<std::string> texts;
    for (const auto& r : byText) texts.push_back(r->Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "a", "b"}));
    // Lookup ignores case: "B" finds the "b" at index 2. For "a" either of the two equal records
    // will do, so the index is only bounded.
    EXPECT_GE(byText.Find(TSearchTripelWord({}, "B", true, 0)), 2);
    EXPECT_EQ(byText.Find(TSearchTripelWord({}, "c", true, 0)), -1);
    EXPECT_LE(byText.Find(TSearchTripelWord({}, "a", true, 0)), 1);

    TSearchRecordList<TSearchTripelWord> bySequence;
    // With the flag false the text plays no part and the number decides: 5, 3, 4 are listed as 3,
    // 4, 5, and 4 is found at index 1.
    for (int n : {5, 3, 4}) bySequence.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{}, "", false, n));
    std::vector<int> numbers;
    for (const auto& r : bySequence) numbers.push_back(r->Sequence);
    EXPECT_EQ(numbers, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(bySequence.Find(TSearchTripelWord({}, "", false, 4)), 1);

    // Only the step between two calls is checked, so the test does not depend on where the counter
    // stands.
    const int32_t first = NextSequenceNumber();
    EXPECT_EQ(NextSequenceNumber(), first + 1);

    TSearchTripelWord2 word({1, 2, 3, 4}, "Hund", true, 0);
    word.Occurrences.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{5, 6, 7, 8}, "Hund", true, 0));
    const TSearchTripelWord2 copy(word);
    ASSERT_EQ(copy.Occurrences.Count(), 1u);
    EXPECT_EQ(copy.Occurrences.At(0).Pos, (TSearchPos{5, 6, 7, 8}));
    // The copy owns its own occurrences: equal content at a different address.
    EXPECT_NE(&copy.Occurrences.At(0), &word.Occurrences.At(0));
    EXPECT_EQ(copy.Pos, (TSearchPos{1, 2, 3, 4}));
}

TEST(SearchRecords, AWholeWalkSortedAtOnceListsAsInsertingEachWord) {
    // Case, accents, sharp s, hyphens and apostrophes, blanks and repeats of
    // one text from several places: the order and the order among equals.
    // Words longer than 255 letters, with and without a hyphen, among them.
    const std::string longWord(300, 'k'), longHyphen = std::string(150, 'k') + "-" + std::string(150, 'K');
    // The array holds pointers into longWord and longHyphen, so both strings have to outlive it.
    // The sharp s literal is split because the following e would otherwise be read as part of the
    // hex escape.
    const char* const texts[] = {"Hund",   "hund",    "H\xFCndin", "Hund-e", "Hunde",  "Hund'e", "hund",
                                 "Stra\xDF" "e", "Strasse", " Katze",  "Katze",  "KATZE",  "\xC4pfel", "Apfel",
                                 "apfel",  "Hund",    "",         "Zebra",  "\xE4pfel", "Hund-e",
                                 longHyphen.c_str(), longWord.c_str(), longHyphen.c_str(), "Stras-se"};
    // The first pass fills empty lists, the second starts with three words already listed, whose
    // position -5 tells them from the new ones.
    for (bool listed : {false, true}) {
        TSearchRecordList<TSearchTripelWord> one, all;
        // Words listed before the batch stay before equal new ones.
        if (listed)
            for (const char* t : {"hund", "Apfel", "Zebra"}) {
                one.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{-5, -5, -5, -5}, t, true, 0));
                all.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{-5, -5, -5, -5}, t, true, 0));
            }
        std::vector<std::unique_ptr<TSearchTripelWord>> batch;
        int32_t n = 0;
        for (const char* t : texts) {
            // Both lists get the same arrival number as category; n advances only in the next
            // statement.
            one.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{n, 0, 0, 0}, t, true, 0));
            batch.push_back(std::make_unique<TSearchTripelWord>(TSearchPos{n++, 0, 0, 0}, t, true, 0));
        }
        all.InsertAll(std::move(batch));
        auto listing = [](const TSearchRecordList<TSearchTripelWord>& l) {
            std::vector<std::pair<std::string, int32_t>> out;
            // The category shows which of several equal texts stands where: "hund" arrives as 1
            // and 6, and a swap of the two would not show in the text alone.
            for (const auto& w : l) out.emplace_back(w->Text, w->Pos.Category);
            return out;
        };
        EXPECT_EQ(listing(all), listing(one)) << listed;
        TSearchRecordList<TSearchTripelWord> copy;
        copy.CopyFrom(all);
        EXPECT_EQ(listing(copy), listing(one)) << listed;
        // Later single words still find their place.
        all.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{99, 0, 0, 0}, "Hunde", true, 0));
        one.Insert(std::make_unique<TSearchTripelWord>(TSearchPos{99, 0, 0, 0}, "Hunde", true, 0));
        EXPECT_EQ(listing(all), listing(one)) << listed;
    }
}

// A word that counts how often it is compared.
struct CountedWord {
    std::string Text;
    // The record on the left chooses the key for both, so a list mixing both kinds has no
    // consistent order and its result depends on the order of insertion.
    bool SortByText = true;
    int32_t Sequence = 0;
    // One counter for all instances, so it has to be set to zero before a measured run.
    static inline size_t compares = 0;
    bool SortsBefore(const CountedWord& other) const {
        ++compares;
        return SortByText ? Text < other.Text : Sequence < other.Sequence;
    }
};

TEST(SearchRecords, AKeywordListOfThousandsOfWordsIsFilledWithoutALinearWalkPerWord) {
    // Entry names and column values of a keyword list arrive interleaved: each
    // name belongs in front of every value listed so far.
    constexpr int kPairs = 3000;
    std::vector<std::string> arriving;
    for (int i = 0; i < kPairs; ++i) {
        // Starting at 100000 keeps all numbers at six digits, so text order equals numeric order.
        // "E" sorts before "w", which puts each name in front of all values.
        arriving.push_back("E" + std::to_string(100000 + i));
        // Only seven different values occur, so there are long runs of equal texts to test
        // stability on.
        arriving.push_back("w" + std::to_string(100000 + i % 7));
    }
    TSearchRecordList<CountedWord> list;
    CountedWord::compares = 0;
    for (size_t i = 0; i < arriving.size(); ++i)
        list.Insert(std::make_unique<CountedWord>(CountedWord{arriving[i], true, int32_t(i)}));
    // 6000 words allow 96000 comparisons, 16 per word, while a binary search needs about 13.
    // Walking each name past the values listed so far would take about 4.5 million.
    EXPECT_LT(CountedWord::compares, arriving.size() * 16);

    // Stable: equal texts keep their order of arrival.
    std::vector<std::pair<std::string, int32_t>> expected, got;
    for (size_t i = 0; i < arriving.size(); ++i) expected.emplace_back(arriving[i], int32_t(i));
    // Compares the text alone, so equal texts keep their arrival numbers in ascending order.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& w : list) got.emplace_back(w->Text, w->Sequence);
    EXPECT_EQ(got, expected);

    // Records of both kinds in one list (labels, then values, box 105 off):
    // each new one moves from the end past every record it sorts before.
    TSearchRecordList<CountedWord> mixed;
    // 3 moves before 5. "b" does not sort before the empty text of 5 and stays last; "a" passes
    // "b" and stops there too. The final 4 compares its number with the 0 of "b", does not sort
    // before it, and stays at the end although 5 stands further ahead.
    for (const CountedWord& w : {CountedWord{"", false, 5}, CountedWord{"", false, 3}, CountedWord{"b", true, 0},
                                 CountedWord{"a", true, 9}, CountedWord{"", false, 4}})
        mixed.Insert(std::make_unique<CountedWord>(w));
    std::vector<std::string> order;
    for (const auto& w : mixed) order.push_back(w->SortByText ? w->Text : std::to_string(w->Sequence));
    EXPECT_EQ(order, (std::vector<std::string>{"3", "5", "a", "b", "4"}));
}

}  // namespace
