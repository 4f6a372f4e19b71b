// The language end to end: texts to values or to messages with their place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "QxTestHost.h"
#include "qx_expr.h"

namespace {
using E = QX_ErrDefs;

// Real positions start at 0, so the two negative marks cannot collide with one.
constexpr int kEvalError = -1;  // the message comes from the evaluation
constexpr int kAtEnd = -2;      // position: the end of the text

// One row of a table. With err null, the text must evaluate to want. With err set and pos left at
// kEvalError, it must parse and then fail in the evaluation. With err set and another pos, parsing
// itself must fail at that place with that token.
struct Case {
    std::string text;
    std::string want;        // "num …", "str …", "none" when err is null
    QX_Error err = nullptr;  // expected message
    int pos = kEvalError;    // parse errors: position of the token …
    std::string token;       // … and its text
};

Case V(std::string text, std::string want) { return Case{std::move(text), std::move(want), nullptr, kEvalError, ""}; }
Case P(std::string text, QX_Error err, int pos, std::string token) {
    return Case{std::move(text), "", err, pos, std::move(token)};
}
Case X(std::string text, QX_Error err) { return Case{std::move(text), "", err, kEvalError, ""}; }

// Runs one row on a host of its own, so that variables declared or fields assigned by one text
// cannot influence the next.
void Check(const Case& c) {
    // Cuts long texts, such as the literal with 1100 zeros, to keep the trace readable.
    SCOPED_TRACE(c.text.size() > 200 ? c.text.substr(0, 200) + "…" : c.text);
    QxTestHost host;
    QX_Error perr = host.Parse(c.text.c_str());
    if (c.err && c.pos != kEvalError) {
        // QX_Error is a plain character pointer, and EXPECT_EQ compares the pointers. The test
        // therefore asks for the very message constant, not for one that happens to read the same.
        EXPECT_EQ(perr, c.err) << (perr ? perr : "(none)");
        // The end mark becomes the text's length: for "1" the missing semicolon is reported at
        // position 1, one past the last character.
        const int pos = c.pos == kAtEnd ? static_cast<int>(c.text.size()) : c.pos;
        EXPECT_EQ(host.ErrorPosition(), pos);
        EXPECT_EQ(std::string(host.ErrorText()), c.token);
        // A failed parse must not leave a partial tree that a later evaluation could run. There is
        // nothing to evaluate, so the check ends here.
        EXPECT_EQ(host.tree, nullptr);
        return;
    }
    ASSERT_EQ(perr, nullptr) << perr << " at " << host.ErrorPosition() << ": " << host.ErrorText();
    QX_Error eerr = nullptr;
    const std::string got = host.Result(&eerr);
    if (c.err) {
        // On an error Result returns the message, so got shows what was reported instead.
        EXPECT_EQ(eerr, c.err) << got;
    } else {
        EXPECT_EQ(eerr, nullptr) << got;
        EXPECT_EQ(got, c.want);
    }
}

TEST(QxLanguage, TextsToValuesOrMessages) {
    // Some rows worth tracing: "2 & 3 + 4" gives 27 because + binds tighter than &, which joins
    // "2" and "7". "10" < "9" holds as texts, but "10" < 9 compares numbers and fails. In "wenn 1
    // dann wenn 0 dann 2; sonst 3;" the sonst belongs to the inner wenn, hence 3. "1; { }" has no
    // value, since the last statement decides. String literals split after \xDF because a
    // following e would be read as another hex digit.
    const Case cases[] = {
        // arithmetic, precedence, association
        V("1/3;", "num 0.333333333333333333"),
        V("2*3;", "num 6"),
        V("1 + 2 * 3;", "num 7"),
        V("(1 + 2) * 3;", "num 9"),
        V("10 - 4 - 3;", "num 3"),
        V("2 & 3 + 4;", "str 27"),
        V("\"ab\" & 1;", "str ab1"),
        V("1.5e3;", "num 1500"),
        V("-(5);", "num -5"),
        V("- -5;", "num 5"),
        V("+ -(+5);", "num -5"),
        // conversions
        V("\" 7\" * 2;", "num 14"),
        V("\"\" + 5;", "num 5"),
        V("\"2.5e1\" + 0;", "num 25"),
        V("# \" 25\";", "num 25"),
        V("# \"-.5e1xyz\";", "num -5"),
        V("# \"+7.\";", "num 7"),
        V("# \"0x10\";", "num 0"),
        V("# \"inf\";", "num 0"),
        V("# \"nan\";", "num 0"),
        V("# \"Hund\";", "num 0"),
        V("$ 0.1;", "str 0.1"),
        V("$ (1/3);", "str 0.333333333333333333"),
        V("$ 1e100;", "str 1e+100"),
        V("$ 123456789012345678901;", "str 1.23456789012345679e+20"),
        V("^\"Gr\xF6\xDF" "e\";", "str GR\xF6\xDF" "E"),
        V("^5;", "str 5"),
        // comparisons
        V("\"10\" < \"9\";", "num 1"),
        V("\"10\" < 9;", "num 0"),
        V("\"abc\" = \"ABC\";", "num 0"),
        V("\"abc\" < \"ABC\";", "num 1"),
        V("\"\xE4pfel\" < \"Birne\";", "num 1"),
        V("2 >= 2;", "num 1"),
        V("2 <> 2;", "num 0"),
        V("\"Suchfeld\" *= \"feld\";", "num 1"),
        V("\"abc\" *= \"\";", "num 1"),
        V("\"ABC\" *= \"b\";", "num 0"),
        // logic
        V("NICHT 0;", "num 1"),
        V("NICHT \"\";", "num 1"),
        V("1 UND \"x\";", "num 1"),
        V("0 ODER \"\";", "num 0"),
        V("0 ? 1 : 2;", "num 2"),
        V("1 ? \"a\" : 2;", "str a"),
        // math
        V("mod(7, -3);", "num 1"),
        V("mod(-7, 3);", "num -1"),
        V("pow(2, 10);", "num 1024"),
        V("abs(-2) + floor(2.5) + ceil(0.5);", "num 5"),
        V("sqrt(\"16\");", "num 4"),
        // statements and variables
        V("var x := 1; x := x + 1; x;", "num 2"),
        V("var a := 0; var b := 0; a := b := 3; a & b;", "str 33"),
        V("wenn 1 dann 2;", "num 2"),
        V("wenn 0 dann 1;", "none"),
        V("wenn 1 dann wenn 0 dann 2; sonst 3;", "num 3"),
        V("{ 1; 2; }", "num 2"),
        V("var x := 0; wiederhole x := x + 1; bis x > 3;", "none"),
        V("var x := 0; wiederhole x := x + 1; bis x > 3; x;", "num 4"),
        V("var i := 0; var s := \"\"; solange i < 3 mache { i := i + 1; s := s & i; } s;", "str 123"),
        V("var x := \"a\"; x & (x := \"b\");", "str ab"),
        V("var x := \"a\"; x & (x := \"b\") & x;", "str abb"),
        // fields
        V("Suchfeld *= \"Katze\";", "num 1"),
        V("Suchfeld *= \"katze\";", "num 0"),
        V("Feld[0.9];", "str Hund und Katze"),
        V("Feld[-0.5];", "str Hund und Katze"),
        V("@0 := 5; Suchfeld;", "str 5"),
        V("Feld[0] := \"neu\";", "str neu"),
        V("Suchfeld & (Suchfeld := \"x\") & Suchfeld;", "str Hund und Katzexx"),
        // empty blocks
        V("{ } 1;", "num 1"),
        V("1; { }", "none"),
        V("wenn 1 dann { }", "none"),
        V("wenn 0 dann 1; sonst { }", "none"),
        V("var i := 0; wiederhole { } bis 1;", "none"),
        V("{ { } 2; }", "num 2"),
        // a long literal keeps its value
        V("1" + std::string(1100, '0') + "e-1100;", "num 1"),
        // parse errors: message, position, token
        P("", E::errEmptyInput, 0, ""),
        P("   ", E::errEmptyInput, 3, ""),
        P("x := 1;", E::errUnknownIdent, 0, "x"),
        P("und;", E::errUnknownIdent, 0, "und"),
        P("Gr\xF6\xDF" "e;", E::errUnknownIdent, 0, "Gr\xF6\xDF" "e"),
        P("var 5 := 1;", E::errVarName, 4, "5"),
        P("var Suchfeld := 1;", E::errVarName, 4, "Suchfeld"),
        P("global x := 1;", E::errVarExpected, 7, "x"),
        P("var x := 1; global x := 1;", E::errVarExpected, 19, "x"),
        P("var x = 1;", E::errAssignExpected, 6, "="),
        P("3 := 4;", E::errIllegalAssign, 2, ":="),
        P("1 < 2 < 3;", E::errSemicolonExpected, 6, "<"),
        P("1", E::errSemicolonExpected, kAtEnd, ""),
        P("wenn 1 2;", E::errThenExpected, 7, "2"),
        P("solange 1 1;", E::errDoExpected, 10, "1"),
        P("wiederhole 1; 2;", E::errUntilExpected, 14, "2"),
        P("var x := 0; wiederhole x := x + 1; bis x > 3", E::errSemicolonExpected, kAtEnd, ""),
        P("var x := 1; - x;", E::errNumArg, 15, ";"),
        P("-(2*3);", E::errNumArg, 6, ";"),
        P("@1;", E::errFieldIndex, 1, "1"),
        P("@ -1;", E::errNumArg, 2, "-"),
        P("@2147483648;", E::errIntRange, 1, "2147483648"),
        P("Feld 0;", E::errBracketOpenExpected, 5, "0"),
        P("Feld[0;", E::errBracketCloseExpected, 6, ";"),
        P("sin 1;", E::errParListOpen, 4, "1"),
        P("pow(2);", E::errParListNext, 5, ")"),
        P("pow(2, 3, 4);", E::errParListClose, 8, ","),
        P("sin(1, 2);", E::errParListClose, 5, ","),
        P("{ 1; 2;", E::errBraceExpected, kAtEnd, ""),
        P("(1;", E::errParenExpected, 2, ";"),
        P("1 ? 2;", E::errColonExpected, 5, ";"),
        P(";", E::errSyntax, 0, ";"),
        P("dann;", E::errSyntax, 0, "dann"),
        P("1 := := 1;", E::errIllegalAssign, 2, ":="),
        P("Suchfeld := := 1;", E::errSyntax, 12, ":="),
        P("!=x", E::errIllegalChar, 0, "!"),
        P("1.5.3;", E::errIllegalChar, 3, "."),
        P("\"abc", E::errMissingQuote, 0, "abc"),
        P("1e5000;", E::errFloatOverflow, 0, "1e5000"),
        P("\"" + std::string(1023, 'a') + "\";", E::errStringTooLong, 0, std::string(1023, 'a')),
        P(std::string(1023, 'n') + ";", E::errNameTooLong, 0, std::string(1023, 'n')),
        // evaluation errors
        X("1/0;", E::errDivZero),
        X("\"x\" / 0;", E::errDivZero),
        X("sqrt(-1);", E::errFloatDomain),
        X("acos(2);", E::errFloatDomain),
        X("log(0);", E::errFloatDomain),
        X("pow(0, -1);", E::errFloatDomain),
        X("mod(1, 0);", E::errFloatDomain),
        X("exp(100000);", E::errFloatOverflow),
        X("exp(-100000);", E::errFloatUnderflow),
        X("# \"1e5000\";", E::errFloatOverflow),
        X("# \"1e-5000\";", E::errFloatUnderflow),
        X("Feld[2147483648];", E::errIntRange),
        X("Feld[-2147483649];", E::errIntRange),
        X("Feld[1];", E::errFieldIndex),
        X("Feld[-1] := 1;", E::errFieldIndex),
    };
    // The position in a parse error is that of the token at which the parser gave up, which can
    // lie behind the cause: in "-(2*3);" the operand turns out to be no number literal once it has
    // been read, so the semicolon at 6 is named, not the bracket at 1.
    for (const auto& c : cases) Check(c);
}

TEST(QxLanguage, TruthAndTextOfTheHost) {
    struct Truth {
        const char* text;
        bool want;
    };
    // Truth depends on the type: the text "0" is true because it is not empty, while the number
    // 0.0 is false. The empty text is false, and so is a query that yields no value at all.
    const Truth truths[] = {
        {"\"0\";", true}, {"\"\";", false}, {"0.0;", false}, {"-2;", true}, {"wenn 0 dann 1;", false},
    };
    for (const auto& t : truths) {
        QxTestHost host;
        ASSERT_EQ(host.Parse(t.text), nullptr) << t.text;
        // Starts as the opposite of the expected answer, so a call that succeeds without writing
        // the result is noticed.
        bool b = !t.want;
        EXPECT_EQ(host.EvalBool(&b), nullptr) << t.text;
        EXPECT_EQ(b, t.want) << t.text;
    }
    struct Text {
        const char* text;
        const char* want;
    };
    // The last row has no value; the caller still gets a readable empty string and not a null
    // pointer.
    const Text texts[] = {{"1/3;", "0.333333333333333333"}, {"2*3;", "6"}, {"\"ab\" & 1;", "ab1"}, {"wenn 0 dann 1;", ""}};
    for (const auto& t : texts) {
        QxTestHost host;
        ASSERT_EQ(host.Parse(t.text), nullptr) << t.text;
        char* s = nullptr;
        ASSERT_EQ(host.EvalString(&s), nullptr) << t.text;
        EXPECT_STREQ(s, t.want);
        // The text comes from new[] and belongs to the caller.
        delete[] s;
    }
}

TEST(QxLanguage, TreeComesAndGoesWithParse) {
    QxTestHost host;
    bool b = true;
    EXPECT_EQ(host.Parse("   "), E::errEmptyInput);
    EXPECT_EQ(host.EvalBool(&b), E::errNoQuery);
    // b was true before the failed call and must still be: the result is written on success alone,
    // so a caller's default survives an error.
    EXPECT_TRUE(b);
    ASSERT_EQ(host.Parse("1;"), nullptr);
    EXPECT_NE(host.tree, nullptr);
    EXPECT_EQ(host.Parse("1 +;"), E::errSyntax);
    // The new parse discards the tree of "1;" although it fails itself. A host therefore cannot go
    // on evaluating its previous query after a syntax error.
    EXPECT_EQ(host.tree, nullptr);
    char* s = nullptr;
    EXPECT_EQ(host.EvalString(&s), E::errNoQuery);
    EXPECT_EQ(s, nullptr);
    // «{ }» parses but leaves nothing to evaluate.
    EXPECT_EQ(host.Parse("{ }"), nullptr);
    // A successful parse is no promise of a tree, so callers have to expect errNoQuery here too.
    EXPECT_EQ(host.EvalBool(&b), E::errNoQuery);
    ASSERT_EQ(host.Parse("2;"), nullptr);
    host.Clear();
    EXPECT_EQ(host.EvalBool(&b), E::errNoQuery);
    // An evaluation error leaves the tree and the result untouched.
    ASSERT_EQ(host.Parse("1/0;"), nullptr);
    b = true;
    EXPECT_EQ(host.EvalBool(&b), E::errDivZero);
    EXPECT_TRUE(b);
    // Unlike a parse error, an evaluation error keeps the query, which can be run again, for
    // instance after a variable has changed.
    EXPECT_NE(host.tree, nullptr);
}

TEST(QxLanguage, DeclarationsOutliveTheirParse) {
    QxTestHost host;
    const char* text = "var x := 1; x := x + 1; x;";
    ASSERT_EQ(host.Parse(text), nullptr);
    EXPECT_EQ(host.Result(), "num 2");
    // The second parse finds the variable; its value is what the first run left.
    ASSERT_EQ(host.Parse(text), nullptr);
    // Running the text again executes the declaration's initial value once more: x goes back to 1
    // and then to 2. Had the declaration been skipped because x exists, the result would be 3.
    EXPECT_EQ(host.Result(), "num 2");
    ASSERT_EQ(host.Parse("x;"), nullptr);
    // Without the declaration, x is read as the previous run left it.
    EXPECT_EQ(host.Result(), "num 2");
    // A failed parse keeps the variables it declared (holding 0 until they run).
    EXPECT_EQ(host.Parse("var y := 5; 1 +;"), E::errSyntax);
    ASSERT_EQ(host.Parse("y;"), nullptr);
    // The name y was entered while parsing, but the 5 is assigned during evaluation, which did not
    // take place.
    EXPECT_EQ(host.Result(), "num 0");
}

TEST(QxLanguage, DefaultFieldAccessFails) {
    // The base class without overrides: "@0" parses because index 0 exists and needs no field
    // name, and the refusal comes from the default GetField and SetField when the query runs.
    // Reading and assigning report different messages.
    QueryExpr plain;
    ASSERT_EQ(plain.Parse("@0;"), nullptr);
    bool b = false;
    EXPECT_EQ(plain.EvalBool(&b), E::errFieldAccess);
    ASSERT_EQ(plain.Parse("@0 := 5;"), nullptr);
    EXPECT_EQ(plain.EvalBool(&b), E::errAssignFailed);
}

TEST(QxLanguage, FieldsAreReadOncePerUseAndOnlyWhenNeeded) {
    struct Gets {
        const char* text;
        int gets;
    };
    // The right side of UND and ODER is evaluated only if the left side has not settled the
    // result, and a conditional evaluates just the branch taken. Each skipped part shows as a
    // count of 0, which matters to hosts whose field access is slow.
    const Gets cases[] = {
        {"Suchfeld *= \"Text\";", 1}, {"0 UND Feld[0];", 0}, {"1 ODER Feld[0];", 0}, {"1 UND Feld[0];", 1},
        {"0 ODER Suchfeld;", 1},      {"0 ? @0 : 1;", 0},    {"wenn 1 dann 2; sonst @0;", 0},
    };
    for (const auto& c : cases) {
        QxTestHost host("Ein Text");
        ASSERT_EQ(host.Parse(c.text), nullptr) << c.text;
        bool b = false;
        ASSERT_EQ(host.EvalBool(&b), nullptr) << c.text;
        EXPECT_EQ(host.gets, c.gets) << c.text;
        ASSERT_EQ(host.EvalBool(&b), nullptr) << c.text;
        // The count doubles on the second run: a field's text is not cached from one evaluation to
        // the next, so the host may change it in between.
        EXPECT_EQ(host.gets, 2 * c.gets) << c.text;
    }
}

// A host that gives a replaced text back at once, scrubbed first so that a
// later read of it shows.
class FreeingHost : public QueryExpr {
public:
    // The host owns its text as a new[] copy, which SetField replaces and the destructor releases.
    explicit FreeingHost(const char* text) : current_(Dup(text)) { DefineField("Suchfeld", 0, 0); }
    ~FreeingHost() override { delete[] current_; }

    QX_Error GetField(const char** text, int) override {
        *text = current_;
        return nullptr;
    }
    QX_Error SetField(int, const char* text) override {
        char* old = current_;
        // The copy is made before the old text is scrubbed and released, so the new text may even
        // be the current one itself.
        current_ = Dup(text);
        // Without the scrub, freed memory would often still show the old characters and a late
        // read would pass unnoticed.
        std::memset(old, '#', std::strlen(old));
        delete[] old;
        return nullptr;
    }
    const char* Text() const { return current_; }

private:
    // One byte more than strlen for the terminator, which strcpy copies as well; the array form of
    // new has to match the delete[] of the owners.
    static char* Dup(const char* text) {
        char* t = new char[std::strlen(text) + 1];
        std::strcpy(t, text);
        return t;
    }
    char* current_;
};

TEST(QxLanguage, AssignedFieldTextOutlivesTheHostsCopy) {
    // The evaluation must hold its own copy of a text it read, since this host destroys the
    // original on assignment. In the row with 8, the field first receives its own text, then 8,
    // and after the lone 0 it is assigned to itself again: value and field both end as the text 8,
    // not as a number.
    const struct {
        const char* text;
        const char* want;   // the value
        const char* field;  // the field's text afterwards
    } cases[] = {
        {"@0 := @0;", "str Hund und Katze", "Hund und Katze"},
        {"Feld[0] := Suchfeld;", "str Hund und Katze", "Hund und Katze"},
        {"@0 := @0 := @0;", "str Hund und Katze", "Hund und Katze"},
        {"(@0 := @0) & \"!\";", "str Hund und Katze!", "Hund und Katze"},
        {"@00:=@0;@0:=@0:=8;0;@0:=@0;", "str 8", "8"},
        // a text read before the field is assigned keeps the old text
        {"@0 & (@0 := \"x\");", "str Hund und Katzex", "x"},
        {"Suchfeld & (@0 := 5);", "str Hund und Katze5", "5"},
        {"Feld[0] & (Feld[0] := Suchfeld & \"!\") & Suchfeld;", "str Hund und KatzeHund und Katze!Hund und Katze!",
         "Hund und Katze!"},
        {"var v := Suchfeld; @0 := \"neu\"; v & @0;", "str Hund und Katzeneu", "neu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new host for each row, since each of these texts assigns the field.
        FreeingHost host("Hund und Katze");
        ASSERT_EQ(host.Parse(c.text), nullptr);
        QX_Expression* v = nullptr;
        ASSERT_EQ(host.EvalValue(&v), nullptr);
        const QX_Value value(v);
        // Has to stop the test here: the cast below is valid for a string value and nothing else.
        ASSERT_TRUE(value && value->type() == STR_EXP);
        EXPECT_EQ(std::string("str ") + static_cast<QX_StrExpr*>(value.get())->str, c.want);
        EXPECT_STREQ(host.Text(), c.field);
        bool b = false;
        // Runs the same tree again, now on the field as the first run left it, so any pointer kept
        // from that run would be read here. The value is a text that is not empty, hence true.
        ASSERT_EQ(host.EvalBool(&b), nullptr);
        EXPECT_TRUE(b);
    }
}

TEST(QxLanguage, HostDefinitions) {
    QxTestHost host;
    // Only index 0 exists.
    EXPECT_EQ(host.DefineField("Zweitfeld", 0, 1), E::errFieldIndex);
    EXPECT_EQ(host.DefineField("Zweitfeld", 0, -1), E::errFieldIndex);
    EXPECT_EQ(host.DefineField("Suchfeld", 0, 0), E::errDefined);
    EXPECT_EQ(host.DefineField("sin", 0, 0), E::errDefined);

    auto join = [](const char** r, int32_t user, const char* a, const char* b, const char*, const char*) -> QX_Error {
        // Static, because the result is handed back as a pointer and must still be readable after
        // the callback has returned. It holds until the next call overwrites it.
        static std::string out;
        // Arguments reach the callback as texts, whatever they were: 1 + 1 arrives as "2". The
        // number 7 from the definition is passed through as user, which gives "2|b|7".
        out = std::string(a) + "|" + b + "|" + std::to_string(user);
        *r = out.c_str();
        return nullptr;
    };
    // A null result with no error is allowed and counts as an empty text, so joining it with "x"
    // gives "x".
    auto nothing = [](const char** r, int32_t, const char*, const char*, const char*, const char*) -> QX_Error {
        *r = nullptr;
        return nullptr;
    };
    // An error returned by a callback is passed on unchanged as the error of the whole evaluation.
    auto fails = [](const char** r, int32_t, const char*, const char*, const char*, const char*) -> QX_Error {
        return QX_ErrDefs::errReadOnlyField;
    };
    // The last number is how many arguments the function takes, and the parser enforces it: 2
    // here, then 0 and 1.
    ASSERT_EQ(host.DefineFunction("verbinde", 0, join, 7, 2), nullptr);
    ASSERT_EQ(host.DefineFunction("leer", 0, nothing, 0, 0), nullptr);
    ASSERT_EQ(host.DefineFunction("kaputt", 0, fails, 0, 1), nullptr);
    // A different argument count does not make a second function of that name; there is no
    // overloading.
    EXPECT_EQ(host.DefineFunction("verbinde", 0, join, 0, 1), E::errDefined);
    EXPECT_EQ(host.DefineFunction("Suchfeld", 0, join, 0, 1), E::errDefined);

    // A function without arguments is written without brackets, so in "leer(1);" the call is
    // complete after the name and the bracket at 4 is unexpected. In "verbinde(1);" the closing
    // bracket at 10 stands where the second argument should follow.
    const Case cases[] = {
        V("verbinde(1 + 1, \"b\");", "str 2|b|7"),
        V("leer & \"x\";", "str x"),
        X("kaputt(1);", E::errReadOnlyField),
        P("verbinde 1;", E::errParListOpen, 9, "1"),
        P("verbinde(1);", E::errParListNext, 10, ")"),
        P("verbinde(1, 2, 3);", E::errParListClose, 13, ","),
        P("leer(1);", E::errSemicolonExpected, 4, "("),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QX_Error perr = host.Parse(c.text.c_str());
        // These rows share one host, which the definitions above need; a parse error ends the row,
        // as there is no tree to evaluate.
        if (c.pos != kEvalError) {
            EXPECT_EQ(perr, c.err);
            EXPECT_EQ(host.ErrorPosition(), c.pos);
            EXPECT_EQ(std::string(host.ErrorText()), c.token);
            continue;
        }
        ASSERT_EQ(perr, nullptr) << perr;
        QX_Error e = nullptr;
        const std::string got = host.Result(&e);
        EXPECT_EQ(e, c.err);
        if (!c.err) {
            EXPECT_EQ(got, c.want);
        }
    }

    // Strings and numbers of the host; a second definition replaces the value.
    const char* first = "erst";
    const char* second = "dann";
    ASSERT_EQ(host.DefineString("wort", 0, first), nullptr);
    ASSERT_EQ(host.DefineNumber("zahl", 0, 2.5), nullptr);
    ASSERT_EQ(host.Parse("wort & zahl;"), nullptr);
    EXPECT_EQ(host.Result(), "str erst2.5");
    ASSERT_EQ(host.DefineString("wort", 0, second), nullptr);
    // No new parse is needed: the tree refers to the variable, not to the value it had, so the
    // next evaluation picks up the new text.
    EXPECT_EQ(host.Result(), "str dann2.5");
    EXPECT_EQ(host.DefineString("Suchfeld", 0, first), E::errVarName);
    // A host's variable cannot take the name of a built-in function, not even in the global table.
    EXPECT_EQ(host.DefineNumber("sin", 1, 1.0), E::errVarName);
}

TEST(QxLanguage, GlobalDefinitionsAreSeenByEveryHost) {
    {
        QxTestHost a;
        // The 1 puts the number into the table shared by all hosts. The block destroys host a
        // before b exists, which shows that global entries do not belong to the host that made
        // them. Their names stay taken afterwards, so other tests should avoid them.
        ASSERT_EQ(a.DefineNumber("qxGlobalZahl", 1, 41), nullptr);
        ASSERT_EQ(a.Parse("global var qxGlobalNeu := qxGlobalZahl + 1;"), nullptr);
        EXPECT_EQ(a.Result(), "num 42");
    }
    QxTestHost b;
    ASSERT_EQ(b.Parse("qxGlobalNeu & qxGlobalZahl;"), nullptr);
    // The & joins 42 and 41 as texts.
    EXPECT_EQ(b.Result(), "str 4241");
    // An own variable hides the global one of the same name.
    ASSERT_EQ(b.DefineNumber("qxGlobalZahl", 0, 1), nullptr);
    ASSERT_EQ(b.Parse("qxGlobalZahl;"), nullptr);
    EXPECT_EQ(b.Result(), "num 1");
}

TEST(QxLanguage, PrintTree) {
    QxTestHost host;
    ASSERT_EQ(host.DefineNumber("x", 0, 1), nullptr);
    ASSERT_EQ(host.Parse("1 + x;"), nullptr);
    std::ostringstream out;
    host.PrintTree(out);
    // A variable may hold a text, so the parser wraps it in a tonum node where a number is needed.
    // The literal 1 is already a number and gets none.
    EXPECT_EQ(out.str(), "  add(\n    num(1)\n    tonum(\n      var('x')\n    )\n  )\n");

    ASSERT_EQ(host.Parse("wenn @0 *= \"a\" dann Feld[1/3]; { }"), nullptr);
    std::ostringstream out2;
    host.PrintTree(out2);
    // The empty block at the end stays in the tree as none(), which is what makes the whole query
    // end without a value. The field index is printed as an expression because it is computed at
    // run time, while @ holds a fixed number.
    EXPECT_EQ(out2.str(),
              "  seq(\n"
              "    cond(\n"
              "      search(\n"
              "        @(0)\n"
              "        str(\"a\",0)\n"
              "      )\n"
              "      field (\n"
              "        div(\n"
              "          num(1)\n"
              "          num(3)\n"
              "        )\n"
              "      )\n"
              "    )\n"
              "    none()\n"
              "  )\n");
    // Numbers print with six significant digits.
    ASSERT_EQ(host.Parse("1/3 + 1234567.5;"), nullptr);
    std::ostringstream out3;
    host.PrintTree(out3);
    EXPECT_EQ(out3.str(), "  add(\n    div(\n      num(1)\n      num(3)\n    )\n    num(1.23457e+06)\n  )\n");
    host.Clear();
    std::ostringstream none;
    host.PrintTree(none);
    // A host without a tree prints nothing at all and does not fail.
    EXPECT_EQ(none.str(), "");
}

TEST(QxLanguage, MessagesInTheirOrder) {
    EXPECT_EQ(QX_ErrDefs::Message(0), E::errNoMemory);
    EXPECT_EQ(QX_ErrDefs::Message(15), E::errUnknownIdent);
    EXPECT_EQ(QX_ErrDefs::Message(39), E::errUserAbort);
    // One past the last index gives null, so a caller can walk the messages until it meets null.
    EXPECT_EQ(QX_ErrDefs::Message(40), nullptr);
    // Umlauts are single bytes in the messages, 0xFC for the u umlaut; saving them as UTF-8 would
    // change the texts a host receives.
    EXPECT_STREQ(QX_ErrDefs::Message(1), "keine g\xFCltige Abfrage definiert");
    EXPECT_STREQ(QX_ErrDefs::Message(22), "fehlendes Anf\xFChrungszeichen am Stringende");
    // Compares each pair once by content: two constants with equal wording would pass the pointer
    // comparisons above but leave a user unable to tell the errors apart.
    for (int i = 0; i < QX_ErrDefs::kMessageCount; ++i)
        for (int j = i + 1; j < QX_ErrDefs::kMessageCount; ++j) EXPECT_STRNE(QX_ErrDefs::Message(i), QX_ErrDefs::Message(j));
}

}  // namespace

namespace {

// NumToInt cuts towards zero, so 7.9 gives 7 and -0.9 gives 0. The range is checked before
// cutting: 2147483647.5 is refused although its whole part would fit. NaN and infinity are refused
// as well.
TEST(QxConversions, NumbersToIntegersAndMathErrors) {
    const struct {
        long double v;
        QX_Error err;
        int32_t want;
    } ints[] = {
        {2147483647.0L, nullptr, 2147483647}, {2147483647.5L, E::errIntRange, 0},
        {-2147483648.0L, nullptr, -2147483647 - 1}, {-2147483648.5L, E::errIntRange, 0},
        {-0.9L, nullptr, 0}, {7.9L, nullptr, 7},
        {std::numeric_limits<long double>::quiet_NaN(), E::errIntRange, 0},
        {std::numeric_limits<long double>::infinity(), E::errIntRange, 0},
    };
    for (const auto& c : ints) {
        // No row expects 12345, so a conversion that reports success without storing a result
        // fails.
        int32_t got = 12345;
        EXPECT_EQ(QX_Utilities::NumToInt(c.v, got), c.err) << static_cast<double>(c.v);
        if (!c.err) {
            EXPECT_EQ(got, c.want);
        }
    }
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double result;
        int err;
        QX_Error want;
    } math[] = {
        {1, EDOM, E::errFloatDomain},   {inf, EDOM, E::errFloatDomain},     {1, EILSEQ, E::errNumArg},
        {inf, EILSEQ, E::errFloatOverflow}, {0, ERANGE, E::errFloatUnderflow}, {-inf, ERANGE, E::errFloatOverflow},
        {1e-4940L, ERANGE, E::errFloatOverflow},
    };
    for (const auto& c : math) EXPECT_EQ(QX_Utilities::MathError(c.result, c.err), c.want);

    // The longest row has 25 characters and a terminator. Numbers get up to 18 significant digits:
    // 123456789012345678 is written out, while 1e18 would need 19 and switches to the exponent
    // form. The smallest value and its text assume the 80-bit long double of x86.
    char buf[32];
    const struct {
        long double v;
        const char* text;
    } formats[] = {
        {1.0L / 3.0L, "0.333333333333333333"}, {-0.5L, "-0.5"}, {1e18L, "1e+18"}, {123456789012345678.0L, "123456789012345678"},
        {-std::numeric_limits<long double>::denorm_min(), "-3.6451995318824746e-4951"}, {inf, "inf"},
    };
    for (const auto& f : formats) {
        QX_Utilities::FormatNum(f.v, buf, sizeof buf);
        EXPECT_STREQ(buf, f.text);
    }
}

}  // namespace
