// qxeval pinned by its invocations: arguments, record files, output and exit codes.
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "RecordJson.h"
#include "TestEnv.h"

namespace {

using Outcome = testenv::ProgramOutcome;

// Runs qxeval; "@RECORD" ending an argument stands for a file holding record.
Outcome Qxeval(std::vector<std::string> args, const std::optional<std::string>& record = std::nullopt) {
    // Counts over the whole test process, so each record gets a file name of its own
    // (record1.json, then record2.json) and no call writes over the file of an earlier one.
    static int files = 0;
    QStringList list;
    // args came in by value, so the marker is replaced in place here while the caller's row keeps
    // its "@RECORD" for the failure label.
    for (auto& a : args) {
        // Cuts the 7 characters of "@RECORD" and puts the path there, so both "@RECORD" alone and
        // "--record=@RECORD" work: the second becomes "--record=" followed by the path. An
        // expression such as "@1;" does not end that way and stays as it is, and without a record
        // no argument is changed.
        if (a.ends_with("@RECORD") && record)
            a = a.substr(0, a.size() - 7) + testenv::WriteFile("record" + std::to_string(++files) + ".json", *record).string();
        // fromStdString reads UTF-8, and a malformed byte turns into the replacement character
        // U+FFFD. The row with the lone byte FF therefore leaves here as a well-formed character
        // that Windows-1252 does not have, and expects the same message as the row with the Greek
        // letter.
        list << QString::fromStdString(a);
    }
    return testenv::RunProgram(QXEVAL_PATH, list, std::filesystem::current_path(), 30000);
}

// The help's first line; the rest follows it.
constexpr char kUsage[] = "usage: qxeval [--record=FILE.json] EXPRESSION\n";
// A wrong call: one line naming the cause, with the hint.
std::string Wrong(const std::string& cause) { return "qxeval: " + cause + "; try 'qxeval --help'\n"; }

// One call of the program and what it must give. The rows fill the members by position, so a new
// member belongs at the end with a default, as err has, or each row must change.
struct Case {
    std::vector<std::string> args;
    // Written as {} there is no record and no file is made; written as "" there is a record file
    // with nothing in it, which the last row expects to be refused.
    std::optional<std::string> record;
    // The whole of standard output in UTF-8, final newline included. The help is the exception:
    // there this is just the start of what is printed.
    std::string out;
    int code;
    // A row cannot ask for an empty standard error: left empty, this means that the text is not
    // compared. Rows with exit code 1 and no output still get a looser check in the loop below.
    std::string err = "";  // checked when not empty
};

// Each row starts a process of its own and writes its own record file, so variables and fields
// assigned in one row do not reach the next, and rows can be added or moved freely.
TEST(Qxeval, Invocations) {
    // Field 0 is Suchfeld and field 1 is Titel, so "@1;" gives "Tiere" and index 2 is the first
    // one out of range.
    const std::string animals = R"({"Suchfeld": "Ein Hund bellt", "Titel": "Tiere"})";
    const std::string unsorted = R"({ "Zeit" : "fr\u00fch", "Anfang": "x" })";
    // Columns: arguments, record, standard output, exit code and, where it matters, standard
    // error. For a parse error the position counts characters from 0: in "1 +;" the ';' that
    // cannot follow stands at 3.
    const Case cases[] = {
        // without a record: one field, none defined, default field access
        {{"1/3;"}, {}, "num 0.333333333333333333\n", 0},
        {{"2*3;"}, {}, "num 6\n", 0},
        {{"\"Gr\xC3\xB6\xC3\x9F" "e\" & 1;"}, {}, "str Gr\xC3\xB6\xC3\x9F" "e1\n", 0},
        {{"\"\";"}, {}, "str \n", 0},
        {{"wenn 0 dann 1;"}, {}, "none\n", 0},
        {{"-1;"}, {}, "num -1\n", 0},
        {{"@0;"}, {}, "Feld-Zugriff fehlgeschlagen\n", 1},
        {{"1/0;"}, {}, "Division durch 0\n", 1},
        {{"1 +;"}, {}, "Syntax Fehler\n", 1, "Position 3: ;\n"},
        {{"x := 1;"}, {}, "unbekannter Identifier\n", 1, "Position 0: x\n"},
        {{"   "}, {}, "leerer Eingabestring\n", 1, "Position 3: \n"},
        {{"{ }"}, {}, "keine g\xC3\xBCltige Abfrage definiert\n", 1},
        {{"solange 1 mache 1;"}, {}, "Abbruch durch Benutzer!\n", 1},
        // the language's edge cases, every message it raises, and where its token stands
        {{"1 + 2 * 3;"}, {}, "num 7\n", 0},
        {{"10 - 4 - 3;"}, {}, "num 3\n", 0},
        {{"2 & 3 + 4;"}, {}, "str 27\n", 0},
        {{"\t1\n+\v2\f*\r3 ;"}, {}, "num 7\n", 0},
        {{"- -5;"}, {}, "num 5\n", 0},
        {{"-(5);"}, {}, "num -5\n", 0},
        {{"{ 1; 2; }"}, {}, "num 2\n", 0},
        {{"wenn 1 dann wenn 0 dann 2; sonst 3;"}, {}, "num 3\n", 0},
        {{"var x := 0; wiederhole x := x + 1; bis x > 3; x;"}, {}, "num 4\n", 0},
        {{"var a := 0; var b := 0; a := b := 3; a & b;"}, {}, "str 33\n", 0},
        {{"0 ? 2 : 0 ? 3 : 4;"}, {}, "num 4\n", 0},
        {{"\"10\" < \"9\";"}, {}, "num 1\n", 0},
        {{"\"10\" < 9;"}, {}, "num 0\n", 0},
        {{"\"abc\" = \"ABC\";"}, {}, "num 0\n", 0},
        {{"\"a\\\"b\\\\\" *= \"\\\"\";"}, {}, "num 1\n", 0},
        {{"^\"Gr\xC3\xB6\xC3\x9F" "e\";"}, {}, "str GR\xC3\xB6\xC3\x9F" "E\n", 0},
        {{"mod(7, -3) & mod(-7, 3) & pow(2, 10);"}, {}, "str 1-11024\n", 0},
        {{"$ (1/3);"}, {}, "str 0.333333333333333333\n", 0},
        {{"# \" 25\" + \"2.5e1\";"}, {}, "num 50\n", 0},
        {{"var " + std::string(1022, 'n') + " := 1;"}, {}, "num 1\n", 0},
        {{"var " + std::string(1023, 'n') + " := 1;"}, {}, "Eingabe-Name zu lang\n", 1,
         "Position 4: " + std::string(1023, 'n') + "\n"},
        {{"\"" + std::string(1023, 's') + "\";"}, {}, "Eingabe-String zu lang\n", 1,
         "Position 0: " + std::string(1023, 's') + "\n"},
        {{std::string(300, '(') + "1"}, {}, "Speicherreservierung fehlgeschlagen\n", 1, "Position 257: (\n"},
        {{"var x := 1; - x;"}, {}, "numerisches Argument erwartet\n", 1, "Position 15: ;\n"},
        {{"@ -1;"}, {}, "numerisches Argument erwartet\n", 1, "Position 2: -\n"},
        {{"sqrt(-1);"}, {}, "Gleitkomma-Argument nicht im erlaubten Bereich\n", 1},
        {{"pow(0, -1);"}, {}, "Gleitkomma-Argument nicht im erlaubten Bereich\n", 1},
        {{"exp(100000);"}, {}, "Gleitkomma-Wertebereich \xC3\xBC" "berschritten\n", 1},
        {{"exp(-100000);"}, {}, "Gleitkomma-Wertebereich unterschritten\n", 1},
        {{"\"1e-99999\" + 0;"}, {}, "Gleitkomma-Wertebereich unterschritten\n", 1},
        {{"1e5000;"}, {}, "Gleitkomma-Wertebereich \xC3\xBC" "berschritten\n", 1, "Position 0: 1e5000\n"},
        {{"Feld[2147483648];"}, {}, "Integer-Wertebereich \xC3\xBC" "berschritten\n", 1},
        {{"@2147483648;"}, {}, "Integer-Wertebereich \xC3\xBC" "berschritten\n", 1, "Position 1: 2147483648\n"},
        {{"@1;"}, {}, "illegaler Feldindex\n", 1, "Position 1: 1\n"},
        {{"@0 := 5;"}, {}, "Zuweisung fehlgeschlagen\n", 1},
        {{"global x := 1;"}, {}, "'var' erwartet\n", 1, "Position 7: x\n"},
        {{"var 5 := 1;"}, {}, "Variablen-Name erwartet\n", 1, "Position 4: 5\n"},
        {{"var UND := 1;"}, {}, "Variablen-Name erwartet\n", 1, "Position 4: UND\n"},
        {{"var x = 1;"}, {}, "':=' Zuweisung\n", 1, "Position 6: =\n"},
        {{"\"abc"}, {}, "fehlendes Anf\xC3\xBChrungszeichen am Stringende\n", 1, "Position 0: abc\n"},
        {{"1.5.3;"}, {}, "illegales Zeichen\n", 1, "Position 3: .\n"},
        {{"|~`x"}, {}, "illegales Zeichen\n", 1, "Position 0: |~`\n"},
        {{"12abc;"}, {}, "unbekannter Identifier\n", 1, "Position 2: abc\n"},
        {{";"}, {}, "Syntax Fehler\n", 1, "Position 0: ;\n"},
        {{"dann;"}, {}, "Syntax Fehler\n", 1, "Position 0: dann\n"},
        {{"3 := 4;"}, {}, "illegale Zuweisung\n", 1, "Position 2: :=\n"},
        {{"var x := 0; (1 ? x : x) := 3;"}, {}, "illegale Zuweisung\n", 1, "Position 24: :=\n"},
        {{"wenn 1 2;"}, {}, "'dann' erwartet\n", 1, "Position 7: 2\n"},
        {{"solange 0 1;"}, {}, "'mache' erwartet\n", 1, "Position 10: 1\n"},
        {{"wiederhole 1; 2;"}, {}, "'bis' erwartet\n", 1, "Position 14: 2\n"},
        {{"var x := 0; wiederhole x := x + 1; bis x > 3"}, {}, "';' erwartet\n", 1, "Position 44: \n"},
        {{"1 < 2 < 3;"}, {}, "';' erwartet\n", 1, "Position 6: <\n"},
        {{"1 ? 2;"}, {}, "':' erwartet\n", 1, "Position 5: ;\n"},
        {{"{ 1; 2;"}, {}, "'}' erwartet\n", 1, "Position 7: \n"},
        {{"(1;"}, {}, "')' erwartet\n", 1, "Position 2: ;\n"},
        {{"Feld 0;"}, {}, "'[' erwartet\n", 1, "Position 5: 0\n"},
        {{"Feld[0;"}, {}, "']' erwartet\n", 1, "Position 6: ;\n"},
        {{"sin 1;"}, {}, "'(' als Anfang der Parameterliste erwartet\n", 1, "Position 4: 1\n"},
        {{"pow(2);"}, {}, "',' bzw. Parameter erwartet\n", 1, "Position 5: )\n"},
        {{"pow(2, 3, 4);"}, {}, "')' als Ende der Parameterliste erwartet\n", 1, "Position 8: ,\n"},
        // with a record: fields in the file's order
        {{"--record", "@RECORD", "Suchfeld *= \"Hund\";"}, animals, "num 1\n", 0},
        {{"--record", "@RECORD", "Suchfeld *= \"Katze\";"}, animals, "num 0\n", 0},
        {{"--record", "@RECORD", "@1;"}, animals, "str Tiere\n", 0},
        {{"--record", "@RECORD", "Suchfeld := Suchfeld & \"!\"; Suchfeld;"}, animals, "str Ein Hund bellt!\n", 0},
        {{"--record", "@RECORD", "@0 & Anfang;"}, unsorted, "str fr\xC3\xBCh" "x\n", 0},
        {{"--record", "@RECORD", "Feld[2];"}, unsorted, "illegaler Feldindex\n", 1},
        {{"--record", "@RECORD", "1;"}, "{}", "num 1\n", 0},
        {{"--record", "@RECORD", "T\xC3\xBCr;"}, R"({"T\u00fcr": "a\"b\\c"})", "str a\"b\\c\n", 0},
        {{"--record", "@RECORD", "1;"}, R"({"sin": "x"})", "Identifier ist bereits definiert\n", 1},
        {{"--record", "@RECORD", "Suchfeld +;"}, animals, "Syntax Fehler\n", 1, "Position 10: ;\n"},
        {{"--record", "@RECORD", "^Suchfeld & Suchfeld;"}, animals, "str EIN HUND BELLTEin Hund bellt\n", 0},
        {{"--record", "@RECORD", "Suchfeld := Titel := 1/3; Suchfeld;"}, animals, "str 0.333333333333333333\n", 0},
        {{"--record", "@RECORD", "Feld[\"1\"] & Feld[1.9] & Feld[-0.5];"}, animals, "str TiereTiereEin Hund bellt\n", 0},
        {{"--record", "@RECORD", "Feld[1 + 1] := 1;"}, animals, "illegaler Feldindex\n", 1},
        {{"--record", "@RECORD", "var Titel := 1;"}, animals, "Variablen-Name erwartet\n", 1, "Position 4: Titel\n"},
        // the help asked for on stdout; a wrong call names its cause on stderr
        {{"--help"}, {}, kUsage, 0},
        {{}, {}, "", 2, Wrong("no operand given")},
        {{"1;", "2;"}, {}, "", 2, Wrong("too many operands: 2;")},
        {{"--record", "@RECORD"}, animals, "", 2, Wrong("no operand given")},
        {{"--record=@RECORD", "@1;"}, animals, "str Tiere\n", 0},
        // "--" and "--record" are never the expression; "-h" is a wrong option
        {{"--"}, {}, "", 2, Wrong("no operand given")},
        {{"--record"}, {}, "", 2, Wrong("option --record needs a value")},
        {{"--record", "@RECORD", "--"}, animals, "", 2, Wrong("no operand given")},
        {{"-h"}, {}, "", 2, Wrong("unknown option -h")},
        {{"--recorder", "@RECORD", "1;"}, animals, "", 2, Wrong("unknown option --recorder")},
        // refused records and characters: one line naming the file and the cause, exit 1
        {{"\xCE\xA9;"}, {}, "", 1, "qxeval: expression: a character outside Windows-1252\n"},
        {{"\xFF;"}, {}, "", 1, "qxeval: expression: a character outside Windows-1252\n"},
        {{"--record", "/nonexistent/qxeval.json", "1;"}, {}, "", 1,
         "qxeval: /nonexistent/qxeval.json: No such file or directory\n"},
        {{"--record", "/", "1;"}, {}, "", 1, "qxeval: /: Is a directory\n"},
        {{"--record", "@RECORD", "1;"}, "[]", "", 1},
        {{"--record", "@RECORD", "1;"}, R"({"a": 1})", "", 1},
        {{"--record", "@RECORD", "1;"}, R"({"a": "x", "a": "y"})", "", 1},
        {{"--record", "@RECORD", "1;"}, R"({"a": "x"} {})", "", 1},
        {{"--record", "@RECORD", "1;"}, R"({"a": "\u03a9"})", "", 1},
        {{"--record", "@RECORD", "1;"}, R"({"a": "\u0000"})", "", 1},
        {{"--record", "@RECORD", "1;"}, "", "", 1},
    };
    // The checks are EXPECT and not ASSERT, so a failing row is reported and the rows after it
    // still run.
    for (const auto& c : cases) {
        std::string label;
        // Brackets around each argument keep blanks and empty arguments visible, as in "[   ]" for
        // the row of three blanks.
        for (const auto& a : c.args) label += "[" + a + "]";
        // All rows fail at the same source lines, so this trace is what tells which row it was. It
        // stays in force until the end of the loop's body.
        SCOPED_TRACE(label + (c.record ? " record " + *c.record : ""));
        const Outcome r = Qxeval(c.args, c.record);
        // The program's standard error goes into the failure message, since it usually holds the
        // cause of an unexpected exit code.
        EXPECT_EQ(r.code, c.code) << r.err;
        // rfind with start 0 can match at the beginning only, so this asks whether the output
        // starts with the usage line. Changes to the rest of the help do not break the test; other
        // output must match to the byte.
        if (c.out == kUsage) EXPECT_EQ(r.out.rfind(kUsage, 0), 0u) << r.out;
        else EXPECT_EQ(r.out, c.out);
        // Three ways: a given text must match exactly; exit code 1 with nothing on standard output
        // must give one line about the record file; in the remaining rows standard error is left
        // unchecked.
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        } else if (c.code == 1 && c.out.empty()) {
            // One line naming the record file and the cause.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // Holds just for files written below testenv::Root(). Rows that fail on the expression
            // or on a path elsewhere, such as "/", must spell out their err, or they would end up
            // here and fail.
            EXPECT_EQ(r.err.rfind("qxeval: " + testenv::Root().string(), 0), 0u) << r.err;
        }
    }
}

// Two texts of 8 MiB compared over and over: the step budget ends the query
// before the first comparison, which alone would take half a second. Judged
// against the same query without the comparisons, which only makes the texts.
TEST(Qxeval, BudgetEndsLongComparisonsPromptly) {
    // Two 8 MiB texts: making them fits the budget; one comparison of them is
    // charged by its length and ends the query before it runs (it kept a
    // search busy for seconds in a loop).
    const std::string make = "var s := \"x\"; var i := 0; solange i < 23 mache { s := s & s; i := i + 1; } var t := s;";
    // Each round doubles s, so 23 rounds make 2 to the 23rd = 8388608 characters out of one. The
    // answer 23 shows that the loop ran to its end within the budget, so an abort below comes from
    // what is added.
    const Outcome made = Qxeval({make + " i;"});
    EXPECT_EQ(made.out, "num 23\n");
    // Here '=' compares, as ':=' is the assignment. The first query makes one comparison, the
    // second would repeat it without end; both must stop with the same message. The leading blank
    // keeps the added text apart from the statement before it.
    for (const std::string compare : {" s = t;", " solange 1 mache s = t;"}) {
        const Outcome compared = Qxeval({make + compare});
        // A comparison that ran to its end would print a "num" line in the first query, so this
        // message shows that the budget stopped it.
        EXPECT_EQ(compared.out, "Abbruch durch Benutzer!\n") << compare;
        EXPECT_EQ(compared.code, 1) << compare;
    }
}

// Calls ParseRecord directly, without the program, so that the order of the pairs and the decoded
// bytes can be seen as they are.
TEST(Qxeval, RecordReaderKeepsTheFileOrder) {
    qxeval::Record rec;
    // The text starts with a UTF-8 byte order mark, which must be accepted. The doubled
    // backslashes leave the escapes to the reader: a surrogate pair and a tab.
    ASSERT_TRUE(qxeval::ParseRecord("\xEF\xBB\xBF{\"b\":\"1\",\"a\":\"\\ud83d\\ude00\\t\"}", rec));
    // ASSERT, because the lines below index the vector and would read past its end if a pair were
    // missing.
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].first, "b");
    EXPECT_EQ(rec[1].first, "a");
    // The halves d83d and de00 must join into one character: 10000 + (3d shifted left by 10) + 200
    // = 1f600 in hex, four bytes in UTF-8. The tab follows.
    EXPECT_EQ(rec[1].second, "\xF0\x9F\x98\x80\t");
    // In turn: an object left open, a name without a value, a comma with no member after it, half
    // a surrogate pair, a raw line break inside a text, and an escape that JSON does not have.
    // Only the result is checked; what rec holds after a refusal is not looked at.
    for (const char* bad : {"{", "{\"a\"}", "{\"a\":\"x\",}", "{\"a\":\"\\ud83d\"}", "{\"a\":\"\n\"}", "{\"a\":\"\\q\"}"})
        EXPECT_FALSE(qxeval::ParseRecord(bad, rec)) << bad;
}

}  // namespace
