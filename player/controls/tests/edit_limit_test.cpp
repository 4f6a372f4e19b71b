#include <gtest/gtest.h>
#include <QLineEdit>

#include "controls/EditLimit.h"

// A Windows edit's limit: the program's text stays whole, typing and pasting
// stop at the limit (an insertion is cut to what fits), deleting always works,
// and a character set filters only what is typed.
TEST(EditLimit, LimitsTypingOnly) {
    const QString seventy = QString(70, QChar('t'));
    struct Step {
        int selectFrom, selectLength;  // -1: the caret at the end, nothing selected
        const char* typed;             // null: Backspace
    };
    struct Case {
        const char* name;
        int limit;
        const char* chars;
        QString start;
        std::vector<Step> steps;
        QString want;
    } cases[] = {
        {"the program's text is whole", 63, "", seventy, {}, seventy},
        {"typing past a longer text is refused", 63, "", seventy, {{-1, 0, "x"}}, seventy},
        {"deleting from it works", 63, "", seventy, {{-1, 0, nullptr}}, QString(69, QChar('t'))},
        {"typing over a selection takes what fits", 63, "", seventy, {{0, 10, "xyzw"}}, "xyz" + QString(60, QChar('t'))},
        {"a paste over all is cut to the limit", 63, "", "alt", {{0, 3, "abcdefghij"}}, "abcdefghij"},
        {"a long paste is cut", 6, "", "", {{-1, 0, "1234567890"}}, "123456"},
        {"a paste over all that ends as the old text is cut", 6, "", "alt0", {{0, 4, "abcdefghi0"}}, "abcdef"},
        {"an insertion cut to fit keeps what follows", 6, "", "ab0", {{1, 0, "xyz0"}}, "axyzb0"},
        {"typing stops at the limit", 6, "", "", {{-1, 0, "12345"}, {-1, 0, "6"}, {-1, 0, "7"}}, "123456"},
        {"the filter refuses a letter", 7, "0-9.", "", {{-1, 0, "1"}, {-1, 0, "a"}, {-1, 0, "2"}, {-1, 0, ".5"}}, "12.5"},
        {"the filter leaves the program's text", 6, "0-9.", "-5.00", {{-1, 0, nullptr}}, "-5.0"},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        new TEditLimit(&edit, c.limit, QString::fromLatin1(c.chars));
        SetEditText(&edit, c.start);
        for (const Step& s : c.steps) {
            if (s.selectFrom >= 0) edit.setSelection(s.selectFrom, s.selectLength);
            else edit.end(false);
            if (s.typed) edit.insert(QString::fromLatin1(s.typed));
            else edit.backspace();
        }
        EXPECT_EQ(edit.text(), c.want) << c.name;
    }
}
