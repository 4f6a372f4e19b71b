// The scanner: token codes, texts, positions and its error tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quex.h"
#include "qx_dbase.h"
#include "qx_expr.h"
#include "qx_scan.h"
#include "sys/StringTable.h"
#include "TestEnv.h"

#include <clocale>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program; posix_spawnp below passes it on, so the
// child gets this process's environment.
extern char** environ;

namespace {
using E = QX_ErrDefs;

// One expected token. The length has no field of its own, because Expect takes it from text.
struct Tok {
    uint32_t code;
    std::string text;
    int pos = -1;  // -1: not checked
};

// Gives the tests a database with a few known names and a scanner working on it. Scan turns a text
// into its tokens, and Expect compares them with a list.
class QxScan : public ::testing::Test {
protected:
    QxScan() : scanner(&db) {
        // These names come back with code 0x4000; a name that is neither here nor a keyword, such
        // as "und", ends in an error token. The literal is split before "e" because a hex escape
        // takes in every hex digit that follows, so \xDFe would be read as one character.
        for (const char* name : {"a", "b", "abc", "x10", "Gr\xF6\xDF" "e", "_x9"})
            db.DefineVariable(name, 0, new QX_NumExpr(0));
    }

    // Every token up to the end or the first error; the end token is listed.
    std::vector<QX_Token> Scan(const std::string& text) {
        // The scanner gets a bare pointer, so the text is kept in the fixture, where it outlives
        // this call and the caller's temporary.
        input = text;
        scanner.SetInput(input.c_str());
        std::vector<QX_Token> toks;
        for (;;) {
            // The token is added before it is scanned, so the failing one is listed too and the
            // result has at least one element, even for an empty text.
            toks.emplace_back();
            QX_Error e = scanner.NextToken(toks.back());
            if (e || toks.back().tokID == TOK_END) break;
        }
        return toks;
    }

    void Expect(const std::string& text, const std::vector<Tok>& want) {
        // The length tests pass texts of up to 2000 characters; the trace shows the first 60.
        SCOPED_TRACE(text.size() > 60 ? text.substr(0, 60) + "…" : text);
        const auto got = Scan(text);
        // A wrong count leaves Expect here, so the loop below never indexes past the end of got.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].tokID, want[i].code) << "token " << i;
            EXPECT_EQ(std::string(got[i].text), want[i].text) << "token " << i;
            // The length is that of the decoded text: "a\"b" takes six characters in the input,
            // but its token text has three.
            EXPECT_EQ(got[i].len, static_cast<int>(want[i].text.size())) << "token " << i;
            if (want[i].pos >= 0) {
                EXPECT_EQ(got[i].pos, want[i].pos) << "token " << i;
            }
        }
    }

    // Must stay above scanner: members are built in the order of declaration, and the scanner's
    // constructor takes the address of db.
    QX_DataBase db{512, 1024};
    QX_Scanner scanner;
    std::string input;
};

// Codes are written as numbers, so a renumbered token constant shows up here. Positions count
// bytes from 0: in "1.e+5 1.5.3" the second number starts at 6 and the stray point at 9. An error
// token has code 1 and ends the list without an end token.
TEST_F(QxScan, TokensOfTexts) {
    const struct {
        std::string text;
        std::vector<Tok> want;
    } cases[] = {
        {"a<>b", {{0x4000, "a"}, {22, "<>"}, {0x4000, "b"}, {0, "", 4}}},
        {"a< >b", {{0x4000, "a"}, {19, "<"}, {24, ">", 3}, {0x4000, "b"}, {0, ""}}},
        {"==", {{21, "="}, {21, "="}, {0, ""}}},
        {"12abc", {{2, "12"}, {0x4000, "abc", 2}, {0, ""}}},
        {"0x10", {{2, "0"}, {0x4000, "x10"}, {0, ""}}},
        {"1e", {{2, "1"}, {1, "e"}}},
        {"1.e+5 1.5.3", {{2, "1.e+5"}, {2, "1.5", 6}, {1, ".", 9}}},
        {"\"a\\\"b\"", {{3, "a\"b"}, {0, ""}}},
        {"\"a\\\\b\\n\"", {{3, "a\\bn"}, {0, ""}}},
        {"\"abc", {{1, "abc"}}},
        {"\"abc\\", {{1, "abc"}}},
        {"und", {{1, "und"}}},
        {"!=x", {{1, "!", 0}}},
        {"!%'~`| b", {{1, "!%'~`|"}}},
        {"\\a", {{1, "\\"}}},
        {"Gr\xF6\xDF" "e _x9", {{0x4000, "Gr\xF6\xDF" "e"}, {0x4000, "_x9", 6}, {0, ""}}},
        {"  1  ", {{2, "1", 2}, {0, "", 5}}},
        {"\t\r\n", {{0, "", 3}}},
        {"@?:+-*/&<=>=^#$(){}[],;:=*=", {{4, "@"}, {10, "?"}, {11, ":"}, {16, "+"}, {15, "-"}, {65, "*"},
                                         {66, "/"}, {67, "&"}, {20, "<="}, {23, ">="}, {26, "^"}, {27, "#"},
                                         {28, "$"}, {29, "("}, {30, ")"}, {31, "{"}, {33, "}"}, {34, "["},
                                         {35, "]"}, {37, ","}, {60, ";"}, {64, ":="}, {25, "*="}, {0, ""}}},
        {"Feld UND ODER NICHT wenn dann sonst solange mache wiederhole bis global var",
         {{5, "Feld"}, {12, "UND"}, {13, "ODER"}, {14, "NICHT"}, {61, "wenn"}, {62, "dann"}, {63, "sonst"},
          {70, "solange"}, {71, "mache"}, {72, "wiederhole"}, {73, "bis"}, {68, "global"}, {69, "var"}, {0, ""}}},
        {"abs acos asin atan ceil cosh cos exp floor log10 log mod pow sinh sin sqrt tanh tan",
         {{40, "abs"}, {41, "acos"}, {42, "asin"}, {43, "atan"}, {44, "ceil"}, {45, "cosh"}, {46, "cos"},
          {47, "exp"}, {48, "floor"}, {49, "log10"}, {50, "log"}, {51, "mod"}, {52, "pow"}, {53, "sinh"},
          {54, "sin"}, {55, "sqrt"}, {56, "tanh"}, {57, "tan"}, {0, ""}}},
        {"1e99999", {{1, "1e99999"}}},
        {"1e-99999", {{1, "1e-99999"}}},
    };
    // One scanner serves all cases, so a scan that ended in an error must leave nothing behind
    // that disturbs the next SetInput.
    for (const auto& c : cases) Expect(c.text, c.want);
}

TEST_F(QxScan, ErrorsAndNumbers) {
    struct Err {
        std::string text;
        QX_Error err;
    };
    const Err errs[] = {
        {"\"abc", E::errMissingQuote}, {"und", E::errUnknownIdent},      {"!", E::errIllegalChar},
        {"1e5000", E::errFloatOverflow}, {"1e-5000", E::errFloatOverflow}, {"\"x\"", nullptr},
    };
    // The first token is enough, since each failing text fails at its start. 1e-5000 is too small
    // rather than too large, yet it reports the same overflow error.
    for (const auto& c : errs) {
        const auto toks = Scan(c.text);
        EXPECT_EQ(toks.front().error, c.err) << c.text;
    }
    const auto n = Scan("1.5e3");
    EXPECT_EQ(n.front().num, 1500.0L);
    // 24 digits come closer to 1/3 than an 80-bit long double can resolve, so both sides round to
    // the same value. A number that had passed through double would differ.
    const auto third = Scan("0.333333333333333333333333");
    EXPECT_EQ(third.front().num, 1.0L / 3.0L);
}

TEST_F(QxScan, LengthLimits) {
    // Names: 1022 characters are looked up, 1023 are too long.
    const std::string n1022(1022, 'q'), n1023(1023, 'q'), n2000(2000, 'q');
    // Both over-long and unknown names give code 1 with their text, so the error itself is checked
    // separately to tell the two limits apart.
    Expect(n1022, {{1, n1022}});
    EXPECT_EQ(Scan(n1022).front().error, E::errUnknownIdent);
    Expect(n1023, {{1, n1023}});
    EXPECT_EQ(Scan(n1023).front().error, E::errNameTooLong);
    // The text is cut to 1023 characters and the scan stops at the error, so the "a" behind it is
    // never listed.
    Expect(n2000 + " a", {{1, n1023}});
    // Strings: the same bounds on the content.
    Expect("\"" + n1022 + "\"", {{3, n1022}, {0, ""}});
    Expect("\"" + n2000 + "\"", {{1, n1023}});
    EXPECT_EQ(Scan("\"" + n1023 + "\"").front().error, E::errStringTooLong);
    // A long number keeps its value; its text is cut.
    const std::string digits = "2" + std::string(1199, '0') + "e-1199";
    const auto toks = Scan(digits + ";");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].tokID, TOK_NUMBER);
    EXPECT_EQ(toks[0].num, 2.0L);
    EXPECT_EQ(std::string(toks[0].text), digits.substr(0, 1023));
    EXPECT_EQ(toks[1].tokID, TOK_SEMICOLON);
    // The next token starts behind the whole number, at 1206, not behind the 1023 characters kept.
    EXPECT_EQ(toks[1].pos, static_cast<int>(digits.size()));
}

TEST_F(QxScan, NumbersIgnoreTheProcessLocale) {
    // A German LC_NUMERIC would make the C library read and write "0,5".
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string that old points to.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Compile one into the test's folder from the C library's locale sources.
        const std::string dir = testenv::MakeDir("locale").string();
        const std::string out = dir + "/de_DE.UTF-8";
        const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        // The exit status is not evaluated; whether the second setlocale succeeds decides if the
        // test goes on or is skipped.
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
            waitpid(pid, &status, 0);
        // glibc looks for locales in LOCPATH, so the one just compiled is found by its folder
        // name.
        setenv("LOCPATH", dir.c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale available";
    }
    // Makes sure the decimal comma is really in force; otherwise the test would pass without
    // testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // All three conversions, scanning, StrToNum and FormatNum, run under the German locale. Their
    // results are compared after the saved one is back.
    const auto toks = Scan("0.5");
    long double v = 0;
    const QX_Error e = QX_Utilities::StrToNum(" 2.5e1", v);
    char buf[32];
    QX_Utilities::FormatNum(0.25L, buf, sizeof buf);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(toks.front().num, 0.5L);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(v, 25.0L);
    EXPECT_STREQ(buf, "0.25");
}

TEST(QxStrings, KeywordsAndReportTexts) {
    // Must come before the lookups, which read the registered strings by id.
    RegisterQxStrings();
    const struct {
        uint32_t id;
        const char* text;
    } strings[] = {
        {2091, "UND"},      {2092, "ODER"},  {2093, "NICHT"},      {2095, "sonst"},
        {2098, "Feld"},     {2105, "solange"}, {2106, "mache"},    {2107, "wiederhole"},
        {2108, "bis"},      {2109, "wenn"},  {2110, "dann"},       {2099, "Parserfehler: "},
        {2100, "Zeichenkette: '"}, {2101, "Auswertungsfehler: "}, {2102, "Es ist kein Fehler aufgetreten!"},
    };
    for (const auto& s : strings) EXPECT_EQ(plat::LoadResString(s.id), s.text) << s.id;
}

}  // namespace
