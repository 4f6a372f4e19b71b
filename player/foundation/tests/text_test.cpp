/*
 * Checks the text helpers on plain strings and, with Qt widgets and posted messages, the polling
 * for a cancel key. The string tests are tables or single calls; the polling test queues keys,
 * messages and a repaint together and checks that looking for the key loses none of the others'
 * effects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "foundation/TextHelpers.h"
#include "sys/PostedEvent.h"
#include "sys/StringTable.h"

TEST(TextHelpers, FindSubString) {
    struct Case {
        const char* text;
        const char* pattern;
        int caseFlag;
        int32_t start;
        int32_t result;
    };
    // The result counts from the start of the text, not from the start position: searching "abcb"
    // from 2 gives 3. Flag 0 ignores case, also for the umlaut bytes, but does not equate ß with
    // SS. An empty pattern matches where the search starts.
    const Case cases[] = {
        {"abcb", "b", 0, 2, 3},   {"abcb", "b", 1, 2, 3},      {"ABCB", "b", 0, 0, 1},
        {"ABCB", "b", 1, 0, -1},  {"Straße", "SSE", 0, 0, -1}, {"\xC4PFEL", "\xE4pfel", 0, 0, 0},
        {"abc", "", 0, 1, 1},     {"abc", "x", 0, 0, -1},      {nullptr, "x", 0, 0, -1},
        {"abc", nullptr, 0, 0, -1}, {"abc", "c", 0, 4, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindSubString(c.text, c.pattern, c.caseFlag, c.start), c.result)
            << (c.text ? c.text : "null") << " / " << (c.pattern ? c.pattern : "null");
}

TEST(TextHelpers, CharactersAndLines) {
    std::string s = "a-b-c";
    // Source and target are the same string, so the helper must work in place.
    RemoveChar(s, s, '-');
    EXPECT_EQ(s, "abc");
    std::string out;
    ReplaceChar("a b c", out, ' ', '_');
    EXPECT_EQ(out, "a_b_c");
    EXPECT_EQ(CountCarriageReturns("a\rb\r\nc"), 2);
    FirstLine("erste\rzweite", out);
    EXPECT_EQ(out, "erste");
    FirstLine("nur eine", out);
    EXPECT_EQ(out, "nur eine");
    EXPECT_TRUE(TestFlag(0x12, 0x02));
    EXPECT_FALSE(TestFlag(0x12, 0x01));
}

TEST(TextHelpers, SplitAtBars) {
    struct Case {
        std::string text;
        int n;
        std::vector<std::string> pieces;  // 4 slots, "old" where untouched
    };
    // With two slots the third and fourth pieces are dropped, not joined to the second. An empty
    // piece between bars or after the last one takes a slot; slots beyond the pieces stay
    // untouched.
    const Case cases[] = {
        {" a | b | c | d ", 2, {"a", "b", "old", "old"}},
        {"  alone  ", 3, {"alone", "old", "old", "old"}},
        {"x||y", 4, {"x", "", "y", "old"}},
        {"Text|C:\\SETUP.EXE", 2, {"Text", "C:\\SETUP.EXE", "old", "old"}},
        {"a|b|", 4, {"a", "b", "", "old"}},
    };
    for (const auto& c : cases) {
        std::string pieces[4] = {"old", "old", "old", "old"};
        SplitAtBars(c.text, pieces, c.n);
        EXPECT_EQ(std::vector<std::string>(pieces, pieces + 4), c.pieces) << c.text;
    }
}

TEST(TextHelpers, ResourceStringsAndTicks) {
    const plat::ResString table[] = {{64001, "Abbruch durch Benutzer!"}};
    plat::RegisterStrings(table);
    std::string s = "stale";
    LoadResString(s, 64001);
    EXPECT_EQ(s, "Abbruch durch Benutzer!");
    // An unknown number empties the target, so no old text remains.
    LoadResString(s, 64999);
    EXPECT_EQ(s, "");
    const uint32_t t = GetTicks();
    EXPECT_GE(GetTicks(), t);
}

namespace {
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
}  // namespace

TEST(TextHelpers, PollCancelKeyLosesNothing) {
    int cancel = 0;
    // Events left by earlier tests are handled first, or a stray key could count as a cancel.
    QCoreApplication::processEvents();
    EXPECT_FALSE(PollCancelKey(cancel));
    EXPECT_EQ(cancel, 0);

    std::vector<uint32_t> delivered;
    plat::MessageTarget target([&](uint32_t m, uintptr_t, intptr_t) { delivered.push_back(m); });
    PaintCounter w;
    w.resize(50, 50);
    w.show();
    QCoreApplication::processEvents();
    const int paintsBefore = w.paints;

    plat::PostAppMessage(&target, plat::WM_USER + 1);
    // The queue takes ownership of the posted events and deletes them. This ordinary key comes
    // before Escape and must not hide it.
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    plat::PostAppMessage(&target, plat::WM_USER + 2);
    w.update();
    EXPECT_TRUE(PollCancelKey(cancel));
    EXPECT_EQ(cancel, 1);
    EXPECT_GT(w.paints, paintsBefore);
    QCoreApplication::processEvents();
    // Each message arrives once and in the order posted, even though the poll ran between posting
    // and this check.
    EXPECT_EQ(delivered, (std::vector<uint32_t>{plat::WM_USER + 1, plat::WM_USER + 2}));

    // Return cancels as well as Escape.
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    cancel = 0;
    PollCancelKey(cancel);
    EXPECT_EQ(cancel, 1);
    PollCancelKey(cancel);
    EXPECT_EQ(cancel, 1);  // never cleared here
}
