/*
 * Exercises a list of strings through its public calls: adding under the duplicate rule, splitting
 * separated text, copying and appending, and moving the list to and from its stored form. The
 * stored form is a 16-bit count followed by the strings, each behind its own 16-bit length. The
 * two stored-list tests run tables of cases against real file objects and compare the whole list
 * or the whole file, so a partial result shows up as well as a wrong return value.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "foundation/USStrings.h"

using namespace fixture;

namespace {
std::vector<std::string> Items(const TUSStrings& l) { return {l.begin(), l.end()}; }
using V = std::vector<std::string>;
}  // namespace

// Comparison is case-sensitive: "abc" is new beside "Abc" and gets index 1, while the second "Abc"
// returns -1 and leaves the count at 2.
TEST(USStrings, AddHonoursDuplicateRule) {
    TUSStrings unique;
    EXPECT_EQ(unique.Add("Abc"), 0);
    EXPECT_EQ(unique.Add("abc"), 1);
    EXPECT_EQ(unique.Add("Abc"), -1);
    EXPECT_EQ(unique.Count(), 2);

    // The constructor that takes text and a separator switches duplicates on, even when the text
    // is empty.
    TUSStrings all(std::string(), ',');
    EXPECT_TRUE(all.AllowDuplicates());
    EXPECT_EQ(all.Add("x"), 0);
    EXPECT_EQ(all.Add("y"), 1);
    EXPECT_EQ(all.Add("x"), 0);  // the earlier copy's index
    EXPECT_EQ(Items(all), (V{"x", "y", "x"}));
}

TEST(USStrings, SplitsText) {
    struct Case {
        std::string text;
        char sep;
        V expected;
    };
    // A separator at the very end closes the last item instead of opening an empty one, so ",,"
    // gives two empty strings, not three. Blanks around an item are trimmed, and text of blanks
    // alone gives no item at all.
    const Case cases[] = {
        {"a, b,,c", ',', {"a", "b", "", "c"}},
        {"a;b;", ';', {"a", "b"}},
        {",,", ',', {"", ""}},
        {"", ',', {}},
        {"  ", ',', {}},
        {" *.bmp | *.gif ", '|', {"*.bmp", "*.gif"}},
        {"x,x", ',', {"x", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Items(TUSStrings(c.text, c.sep)), c.expected) << c.text;
}

TEST(USStrings, CopyAssignAppend) {
    TUSStrings a;
    a.Add("one");
    a.Add("two");
    TUSStrings b(a);
    EXPECT_EQ(Items(b), (V{"one", "two"}));
    EXPECT_FALSE(b.AllowDuplicates());
    TUSStrings c("x,one", ',');
    // Assign replaces the strings but keeps the target's own duplicate setting; that is why c can
    // take "one" and "two" a second time below.
    c.Assign(a);
    EXPECT_EQ(Items(c), (V{"one", "two"}));
    b.Append(c);  // refuses both, duplicates not allowed
    EXPECT_EQ(b.Count(), 2);
    c.Append(a);
    EXPECT_EQ(Items(c), (V{"one", "two", "one", "two"}));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(USStrings, ReadsStoredLists) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        V expected;
    };
    // The count is signed, so 0xFFFF means -1 and is refused. A list that breaks off keeps the
    // strings read up to that point, and dropped duplicates do not make the read fail.
    const Case cases[] = {
        {"empty", LE16(0), true, {}},
        {"duplicates dropped", LE16(3) + Str("x") + Str("y") + Str("x"), true, {"x", "y"}},
        {"negative count", LE16(0xFFFF) + Str("x"), false, {}},
        {"most negative count", LE16(0x8000), false, {}},
        {"truncated", LE16(3) + Str("a") + Str("b"), false, {"a", "b"}},
        {"count cut off", std::string(1, '\2'), false, {}},
    };
    for (const auto& c : cases) {
        auto f = FileWith(c.bytes);
        TUSStrings l;
        // This entry must be gone in each case, including those where the read fails.
        l.Add("stale");
        EXPECT_EQ(ReadStringList(l, *f), c.ok) << c.name;
        EXPECT_EQ(Items(l), c.expected) << c.name;
    }
}

TEST(USStrings, WritesStoredLists) {
    TUSStrings twelve;
    std::string expected = LE16(12);
    for (int i = 0; i < 12; ++i) {
        twelve.Add("s" + std::to_string(i));
        expected += Str("s" + std::to_string(i));
    }
    TUSStrings empty;
    TUSStrings readBack;
    readBack.Add("x");
    readBack.Add("y");

    // 32,768 is one more than a signed 16-bit count can hold. Without duplicates allowed, only the
    // first empty string would be taken and the limit would never be reached.
    TUSStrings tooMany;
    tooMany.SetAllowDuplicates(true);
    for (int i = 0; i < 32768; ++i) tooMany.Add("");
    TUSStrings most;
    most.SetAllowDuplicates(true);
    for (int i = 0; i < 32767; ++i) most.Add("");
    TUSStrings longString;
    longString.Add("ok");
    // 65,536 characters do not fit a 16-bit length. The expected file is empty although "ok" would
    // fit, so a refusal must leave no half-written list.
    longString.Add(std::string(0x10000, 'L'));

    struct Case {
        const char* name;
        const TUSStrings* list;
        bool ok;
        std::string bytes;
    };
    std::string mostBytes = LE16(32767);
    for (int i = 0; i < 32767; ++i) mostBytes += LE16(0);
    const Case cases[] = {
        {"empty", &empty, true, LE16(0)},
        {"twelve in order", &twelve, true, expected},
        {"two", &readBack, true, LE16(2) + Str("x") + Str("y")},
        {"32,767 strings", &most, true, mostBytes},
        {"32,768 strings refused", &tooMany, false, ""},
        {"overlong string refused", &longString, false, ""},
    };
    for (const auto& c : cases) {
        std::string path;
        auto f = FileWith("", &path);
        EXPECT_EQ(WriteStringList(*c.list, *f), c.ok) << c.name;
        // A refusal has to show in the file's own state too, not just in the return value.
        EXPECT_EQ(f->Good(), c.ok) << c.name;
        f->Close();
        EXPECT_EQ(ReadAll(path), c.bytes) << c.name;
    }
}
