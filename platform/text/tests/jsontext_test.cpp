/*
 * Checks the quoting of strings for messages and the search for repeated keys, mostly on the
 * awkward cases: zero characters, lone surrogates, nesting and escaped spellings.
 */
#include <gtest/gtest.h>

#include "text/JsonText.h"

namespace {

// Builds a string from raw UTF-16 units, so that it can hold a lone surrogate or a zero in the
// middle.
QString Units(std::initializer_list<char16_t> units) {
    QString s;
    for (char16_t u : units) s += QChar(u);
    return s;
}

TEST(JsonText, QuotedAsWritten) {
    struct Case {
        QString text;
        std::string quoted;
    } cases[] = {
        {QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"), "\"Gr\xC3\xB6\xC3\x9F" "e\""},
        {Units({'T', 'i', 0, 't'}), "\"Ti\\u0000t\""},
        {Units({0xD800}), "\"\\ud800\""},
        {Units({'a', 0xDC00, 'b'}), "\"a\\udc00b\""},
        {Units({0xD83D, 0xDE00}), "\"\xF0\x9F\x98\x80\""},  // a pair is one character
        {Units({0xD83D, 'x'}), "\"\\ud83dx\""},
        {QString("a\"b\\c\n\t\x1f"), "\"a\\\"b\\\\c\\n\\t\\u001f\""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::JsonQuoted(c.text), c.quoted) << c.quoted;
}

TEST(JsonText, RepeatedKeys) {
    // The offset is that of the repeated key's opening quote, counted in bytes of the raw text. In
    // the first row '{' is 0, the first key takes 1 to 7, and ':', '1' and ',' take 8 to 10, which
    // leaves 11.
    struct Case {
        const char* json;
        bool repeated;
        size_t at;
        QString key;
    } cases[] = {
        {R"({"flags":1,"flags":2})", true, 11, "flags"},
        {R"({"a":{"b":1},"c":{"b":2}})", false, 0, ""},
        {R"([{"a":1},{"a":2}])", false, 0, ""},
        {R"({"a":"a","b":"a"})", false, 0, ""},  // a value equal to a key
        {R"({"K\u0069nd":0,"Kind":1})", true, 15, "Kind"},
        {R"({"x":[{"n\"":1,"n\"":2}]})", true, 15, "n\""},
        {R"({"N\u0000":1,"N\u0000":2})", true, 13, Units({'N', 0})},
    };
    for (const Case& c : cases) {
        size_t at = 0;
        QString key;
        EXPECT_EQ(plat::RepeatedJsonKey(c.json, at, key), c.repeated) << c.json;
        // The search sets at and key only when it finds a repeat.
        if (!c.repeated) continue;
        EXPECT_EQ(at, c.at) << c.json;
        EXPECT_EQ(key, c.key) << c.json;
    }
}

}  // namespace
