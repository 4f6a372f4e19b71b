// Limits that keep any text from exhausting time, memory or the stack: the
// step budget, the growth of texts, rule nesting and tree depth.
#include <gtest/gtest.h>

#include <string>

#include "QxTestHost.h"
#include "qx_parse.h"

namespace {
using E = QX_ErrDefs;

std::string Repeat(const std::string& s, int n) {
    std::string r;
    r.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

TEST(QxLimits, EndlessLoopsEndAtTheStepBudget) {
    QxTestHost host;
    ASSERT_EQ(host.Parse("solange 1 mache 1;"), nullptr);
    bool b = true;
    EXPECT_EQ(host.EvalBool(&b), E::errUserAbort);
    EXPECT_TRUE(b);
    // The step that crosses the limit is counted before the evaluation stops, hence one more than
    // the budget.
    EXPECT_EQ(host.StepsUsed(), QX_EvalState::kDefaultBudget + 1);

    // Variables keep what the loop gave them.
    ASSERT_EQ(host.Parse("var i := 0; solange 1 mache i := i + 1;"), nullptr);
    EXPECT_EQ(host.EvalBool(&b), E::errUserAbort);
    ASSERT_EQ(host.Parse("i > 1000;"), nullptr);
    // The abort does not undo assignments, so the counter shows how far the loop came.
    EXPECT_EQ(host.Result(), "num 1");

    // «wiederhole { } bis 0;» spins on an empty body.
    ASSERT_EQ(host.Parse("wiederhole { } bis 0;"), nullptr);
    // An empty body makes no progress of its own, so the loop itself has to cost steps; otherwise
    // this text would hang the host.
    EXPECT_EQ(host.EvalBool(&b), E::errUserAbort);
    ASSERT_EQ(host.Parse("solange 1 mache { }"), nullptr);
    EXPECT_EQ(host.EvalBool(&b), E::errUserAbort);
}

TEST(QxLimits, HostSetsTheBudget) {
    QxTestHost host;
    ASSERT_EQ(host.Parse("var i := 0; solange i < 100 mache i := i + 1; i;"), nullptr);
    EXPECT_EQ(host.Result(), "num 100");
    // Takes the exact cost from a real run, so the test does not depend on what a single node
    // costs. The budget is inclusive: needed steps suffice and one fewer aborts.
    const long long needed = host.StepsUsed();
    host.SetStepBudget(needed);
    EXPECT_EQ(host.Result(), "num 100");
    host.SetStepBudget(needed - 1);
    QX_Error e = nullptr;
    host.Result(&e);
    EXPECT_EQ(e, E::errUserAbort);
}

TEST(QxLimits, TextMadeCountsAgainstTheBudget) {
    QxTestHost host;
    // 256 bytes of text made are one step.
    const std::string big(256 * 1000, 'x');
    ASSERT_EQ(host.DefineString("gross", 0, big.c_str()), nullptr);
    ASSERT_EQ(host.Parse("^gross;"), nullptr);
    host.SetStepBudget(100000);
    QX_Error e = nullptr;
    host.Result(&e);
    ASSERT_EQ(e, nullptr);
    EXPECT_GE(host.StepsUsed(), 1000);  // the copy read from the variable
    host.SetStepBudget(900);
    host.Result(&e);
    EXPECT_EQ(e, E::errUserAbort);
}

TEST(QxLimits, CollationCountsAgainstTheBudget) {
    // Collating costs 4 bytes a step up to the shorter text's end, in both; the
    // rest of the longer one 256 bytes a step, as text made (reading each text
    // makes a copy: its length counts once more).
    struct Case {
        size_t a, b;
        long long steps;  // beyond those of two empty texts
    };
    // At 4 bytes a step a collated byte weighs 64 times as much as a copied one. First row: 8000
    // bytes read plus 2 * 4000 * 64 = 512,000 make 520,000, which is 2031 steps. With one text
    // empty nothing is collated, and 8000 / 256 gives 31.
    const Case cases[] = {
        {4000, 4000, (8000 + 2 * 4000 * 64) / 256},
        {4000, 0, (4000 + 4000) / 256},
        {0, 4000, (4000 + 4000) / 256},
        {4000, 260000, (264000 + 2 * 4000 * 64 + 256000) / 256},
    };
    auto steps = [](size_t a, size_t b, long long budget, QX_Error* e) {
        // The host borrows the texts.
        const std::string ta(a, 'x'), tb(b, 'x');
        QxTestHost host;
        EXPECT_EQ(host.DefineString("a", 0, ta.c_str()), nullptr);
        EXPECT_EQ(host.DefineString("b", 0, tb.c_str()), nullptr);
        EXPECT_EQ(host.Parse("a = b;"), nullptr);
        host.SetStepBudget(budget);
        host.Result(e);
        return host.StepsUsed();
    };
    QX_Error e = nullptr;
    // The cost of the nodes themselves, subtracted below so that the rows contain the share of the
    // texts alone.
    const long long empty = steps(0, 0, QX_EvalState::kDefaultBudget, &e);
    ASSERT_EQ(e, nullptr);
    for (const Case& c : cases) {
        const long long used = steps(c.a, c.b, QX_EvalState::kDefaultBudget, &e);
        EXPECT_EQ(e, nullptr) << c.a << " " << c.b;
        EXPECT_EQ(used - empty, c.steps) << c.a << " " << c.b;
        // One step fewer must abort, which shows that the text costs are checked against the
        // budget and not merely added up.
        steps(c.a, c.b, used - 1, &e);
        EXPECT_EQ(e, E::errUserAbort) << c.a << " " << c.b;
    }
}

TEST(QxLimits, TextsStopGrowingAt16MiB) {
    QxTestHost host;
    // The text doubles on each pass, so it reaches 2^24 bytes after 24 passes, far below the step
    // budget. The 25th doubling is refused for its size.
    ASSERT_EQ(host.Parse("var s := \"x\"; solange 1 mache s := s & s;"), nullptr);
    QX_Error e = nullptr;
    host.Result(&e);
    EXPECT_EQ(e, E::errNoMemory);
    // The last text made is kept: 2^24 bytes.
    ASSERT_EQ(host.Parse("s *= \"y\";"), nullptr);
    EXPECT_EQ(host.Result(), "num 0");
}

TEST(QxLimits, NestingDeeperThan256Ends) {
    struct Nest {
        std::string open, inner, close;
    };
    const Nest forms[] = {
        {"(", "1", ")"},
        {"Feld[", "0", "]"},
        {"sin(", "1", ")"},
        {"-", "5", ""},
        {"NICHT ", "1", ""},
        {"{ ", "1;", " }"},
        {"wenn 1 dann ", "1;", ""},
        {"solange 0 mache ", "1;", ""},
        {"1 ? ", "1", " : 2"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.open);
        // Tries both sides of the limit: 256 levels must parse and also evaluate, while 257 must
        // end with a message instead of using up the stack.
        for (int n : {QX_Parser::kMaxNesting, QX_Parser::kMaxNesting + 1}) {
            std::string text = Repeat(f.open, n) + f.inner + Repeat(f.close, n);
            // Statement forms carry their semicolon inside; a second one would be a syntax error
            // of its own.
            if (f.inner != "1;") text += ";";
            QxTestHost host;
            const QX_Error e = host.Parse(text.c_str());
            if (n <= QX_Parser::kMaxNesting) {
                EXPECT_EQ(e, nullptr) << e;
                QX_Error ee = nullptr;
                host.Result(&ee);
                EXPECT_EQ(ee, nullptr) << ee;
            } else {
                EXPECT_EQ(e, E::errNoMemory);
                EXPECT_EQ(host.tree, nullptr);
            }
        }
    }
    // Right-nested assignments count too.
    QxTestHost host;
    ASSERT_EQ(host.Parse("var a := 0;"), nullptr);
    // Each := recurses into its right side, so 300 of them exceed the 256 levels without a single
    // bracket.
    EXPECT_EQ(host.Parse((Repeat("a := ", 300) + "1;").c_str()), E::errNoMemory);
}

TEST(QxLimits, TreesDeeperThan1000NodesEnd) {
    // These chains need no nesting in the text, yet each link puts another node on top of the
    // tree. The nesting limit does not catch them, and evaluating such a tree recurses as deep as
    // it is.
    const char* const chains[] = {"1+", "1*", "\"a\"&", "1 UND ", "0 ODER ", "1;"};
    for (const char* link : chains) {
        SCOPED_TRACE(link);
        const std::string last = "1;";
        // n links and a last operand: a tree n + 1 nodes deep.
        QxTestHost ok;
        // 999 links and the last operand make 1000 nodes, the deepest tree allowed; the run below
        // shows that it can also be evaluated.
        const int fits = QX_Parser::kMaxDepth - 1;
        EXPECT_EQ(ok.Parse((Repeat(link, fits) + last).c_str()), nullptr);
        QX_Error e = nullptr;
        ok.Result(&e);
        EXPECT_EQ(e, nullptr) << e;
        QxTestHost over;
        EXPECT_EQ(over.Parse((Repeat(link, QX_Parser::kMaxDepth) + last).c_str()), E::errNoMemory);
        EXPECT_EQ(over.tree, nullptr);
    }
}

TEST(QxLimits, HugeInputsEndWithTheirMessages) {
    struct Huge {
        std::string text;
        QX_Error parse;
        QX_Error eval;
    };
    const Huge cases[] = {
        {Repeat("(", 100000), E::errNoMemory, nullptr},
        {Repeat("1+", 50000) + "1;", E::errNoMemory, nullptr},
        {Repeat("1;", 5000), E::errNoMemory, nullptr},
        {Repeat("{", 100000), E::errNoMemory, nullptr},
        {Repeat("-", 100000) + "1;", E::errNoMemory, nullptr},
        {"solange 1 mache 1;", nullptr, E::errUserAbort},
        {"var x := \"a\"; x & (x := \"b\");", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        QxTestHost host;
        const QX_Error pe = host.Parse(c.text.c_str());
        EXPECT_EQ(pe, c.parse) << pe;
        if (pe) {
            // The parser has to stop where the limit is passed and not read the remaining 100,000
            // characters first.
            EXPECT_LT(host.ErrorPosition(), 10000);
            continue;
        }
        QX_Error ee = nullptr;
        const std::string got = host.Result(&ee);
        EXPECT_EQ(ee, c.eval) << got;
    }
}

TEST(QxLimits, BorrowedTextsStayReadable) {
    // The variable gets a new text while its old one is still being used.
    QxTestHost host;
    // The initial value is joined from two pieces so that x holds a text made at run time. The
    // left x must still read "aa" after the assignment, and the right one "b".
    ASSERT_EQ(host.Parse("var x := \"a\" & \"a\"; x & (x := \"b\") & x;"), nullptr);
    EXPECT_EQ(host.Result(), "str aabb");
    const std::string hostText = "vom Wirt";
    ASSERT_EQ(host.DefineString("w", 0, hostText.c_str()), nullptr);
    ASSERT_EQ(host.Parse("w & (w := \"neu\") & w;"), nullptr);
    // The assignment replaces the variable's value and leaves the borrowed text itself alone, so
    // the first operand still reads it.
    EXPECT_EQ(host.Result(), "str vom Wirtneuneu");
}

}  // namespace
