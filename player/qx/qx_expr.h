/*
 * Models a query as a tree of nodes over one base class. Running it means calling Eval on the
 * root; a result travels up as a number or text node of its own, separate from the tree. A node
 * handed to an operator's constructor belongs to that operator from then on, so deleting the root
 * frees the tree. isStr, isNum and canAss answer from the node and its operands without
 * evaluating, which lets the parser refuse a bad assignment target early. Arithmetic and
 * comparison nodes share one Eval per family and supply just the final step.
 */
#pragma once
// Expression nodes of the query language: value nodes (numbers, texts), the
// operators, control nodes, field, variable and call nodes.
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "qx_util.h"

class QueryExpr;
struct QX_FncDesc;
struct QX_VarDesc;

// The two value kinds. The type() overrides below take the numbers 2 to 31, so a new node kind
// needs a number outside that range.
enum { STR_EXP = 0, NUM_EXP = 1 };

class QX_Expression : public QX_Utilities {
public:
    static constexpr uint32_t kMagic = 0xC2D3E4F5u;
    // Holds kMagic from construction until the base destructor clears it, which happens last,
    // after the derived destructors have run.
    uint32_t magic = kMagic;
    // A leaf keeps 1. In 1 + 2 * 3 the product has depth 2 and the sum depth 3; the parser
    // compares this number with its limit whenever it builds an operator.
    int depth = 1;  // nodes on the longest path down, this one included

    QX_Expression() = default;
    // Nodes hold raw owning pointers to their operands, so a memberwise copy would leave two
    // owners for one subtree.
    QX_Expression(const QX_Expression&) = delete;
    QX_Expression& operator=(const QX_Expression&) = delete;
    virtual ~QX_Expression() { magic = 0; }

    // False from both isStr and isNum means the kind is known only after evaluation, as with a
    // variable.
    virtual bool isStr() const { return false; }
    virtual bool isNum() const { return false; }
    // Asked by the parser before it builds an assignment, so a number literal on the left is
    // refused before anything runs.
    virtual bool canAss() const { return false; }
    virtual int type() const = 0;
    virtual const char* Name() const = 0;
    // A new value node (or none) owned by the caller; on an error *res stays null.
    virtual QX_Error Eval(QX_Expression** res, QX_EvalState& st) = 0;
    // The parameter hides the member depth inside an override; the node's own height is then
    // reachable only as this->depth.
    virtual void Print(std::ostream& os, int depth) const = 0;
    // Stores a copy of value (a number or text node) into what the node stands for.
    virtual QX_Error Assign(QX_Expression* value, QX_EvalState& st) { return QX_ErrDefs::errIllegalAssign; }
};

// Deletes a node after its guard check.
void QX_Delete(QX_Expression* e);
// Lets a QX_Value leaving scope go through QX_Delete, so automatic release gets the same guard
// check as a release by hand.
struct QX_Deleter {
    void operator()(QX_Expression* e) const { QX_Delete(e); }
};
using QX_Value = std::unique_ptr<QX_Expression, QX_Deleter>;

class QX_StrExpr : public QX_Expression {
public:
    // borrowed: the text belongs to someone else and outlives the node.
    QX_StrExpr(const char* text, bool borrowed);
    ~QX_StrExpr() override;
    // A node owning a copy of n bytes at text; null when memory fails.
    static QX_StrExpr* Copy(const char* text, size_t n);
    // Replaces a borrowed text by a private copy; false when memory fails.
    bool OwnText();

    bool isStr() const override { return true; }
    int type() const override { return STR_EXP; }
    const char* Name() const override { return "str"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;

    // Tells whether the bytes at str are the node's to release. The flag and the pointer must
    // change together, or a text would be freed by the wrong side or not at all.
    bool borrowed;
    const char* str;
};

class QX_NumExpr : public QX_Expression {
public:
    explicit QX_NumExpr(long double v) : val(v) {}
    bool isNum() const override { return true; }
    int type() const override { return NUM_EXP; }
    const char* Name() const override { return "num"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;

    // Writable because the parser applies a sign in place: minus 5 becomes one node holding -5,
    // not an operator above a node holding 5.
    long double val;
};

// An empty block where a statement is needed: yields no value.
class QX_NoneExpr : public QX_Expression {
public:
    // Neither isStr nor isNum is overridden, so a sequence that ends in an empty block reports no
    // kind either.
    int type() const override { return 2; }
    const char* Name() const override { return "none"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;
};

class QX_FncExpr : public QX_Expression {
public:
    // args: the descriptor's npar argument nodes (wrapped to texts here).
    QX_FncExpr(QX_FncDesc* fnc, QX_Expression* const* args);
    ~QX_FncExpr() override;
    // A call counts as text whatever its arguments are, so a numeric use of the result needs a
    // conversion.
    bool isStr() const override { return true; }
    int type() const override { return 3; }
    const char* Name() const override { return "fnc"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;

    // The parser passes the descriptor stored with the function's symbol, so two calls of one
    // function point at the same descriptor.
    QX_FncDesc* fnc;
    // The first fnc->npar slots are used; the initializer keeps the remaining ones null.
    QX_Expression* par[QX_PARMAX] = {};
};

// A field whose number is fixed when the text is parsed. The parser builds it for a field name and
// for the @ form alike, after checking that the number lies between 0 and QX_FIELDS - 1.
class QX_FIdxExpr : public QX_Expression {
public:
    QX_FIdxExpr(QueryExpr* own, int32_t idx);
    bool isStr() const override { return true; }
    bool canAss() const override { return true; }
    int type() const override { return 6; }
    const char* Name() const override { return "@"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;
    QX_Error Assign(QX_Expression* value, QX_EvalState& st) override;

    QueryExpr* own;
    int32_t idx;
};

// A field chosen by an expression. The index may differ between two evaluations, for instance in a
// loop, so the parser cannot check its range as it does for QX_FIdxExpr.
class QX_FArrExpr : public QX_Expression {
public:
    QX_FArrExpr(QueryExpr* own, QX_Expression* index);
    ~QX_FArrExpr() override;
    bool isStr() const override { return true; }
    bool canAss() const override { return true; }
    int type() const override { return 7; }
    const char* Name() const override { return "field"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;
    QX_Error Assign(QX_Expression* value, QX_EvalState& st) override;

    QueryExpr* own;
    QX_Expression* e0;

private:
    // Turns e0 into a field number at run time. It can fail, so the number in idx counts only when
    // the result is null.
    QX_Error Index(int32_t& idx, QX_EvalState& st);
};

// isStr and isNum keep the base answer false, because an assignment can store a number at one time
// and a text at another.
class QX_VarExpr : public QX_Expression {
public:
    explicit QX_VarExpr(QX_VarDesc* v) : var(v) {}
    bool canAss() const override { return true; }
    int type() const override;
    const char* Name() const override { return "var"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    void Print(std::ostream& os, int depth) const override;
    QX_Error Assign(QX_Expression* value, QX_EvalState& st) override;

    // Taken from the variable's symbol or from its fresh definition; nodes naming the same
    // variable share the descriptor, which is how a stored value reaches later reads.
    QX_VarDesc* var;
};

// ---- operator bases ----

class QX_UnaryExpr : public QX_Expression {
public:
    explicit QX_UnaryExpr(QX_Expression* a);
    ~QX_UnaryExpr() override;
    void Print(std::ostream& os, int depth) const override;
    QX_Expression* e0;
};

// Both operands must be present: derived classes call e1->isStr() and e1->isNum() without a null
// check. The parser therefore fills an empty body with a QX_NoneExpr.
class QX_BinaryExpr : public QX_Expression {
public:
    QX_BinaryExpr(QX_Expression* a, QX_Expression* b);
    ~QX_BinaryExpr() override;
    void Print(std::ostream& os, int depth) const override;
    QX_Expression* e0;
    QX_Expression* e1;
};

class QX_TernaryExpr : public QX_Expression {
public:
    QX_TernaryExpr(QX_Expression* c, QX_Expression* t, QX_Expression* e);
    ~QX_TernaryExpr() override;
    // The kind is known only if both branches agree. A choice between 1 and 2 is a number, one
    // between 1 and a text is neither, and without e2 the answer is false because there may be no
    // value.
    bool isStr() const override { return e2 && e1->isStr() && e2->isStr(); }
    bool isNum() const override { return e2 && e1->isNum() && e2->isNum(); }
    void Print(std::ostream& os, int depth) const override;
    QX_Expression* e0;
    QX_Expression* e1;
    QX_Expression* e2;  // may be missing
};

// ---- math functions ----

struct QX_MathFunc {
    const char* name;
    int code;  // token code
    // With 2 the parser reads a comma and a second argument and builds a QX_Opn2Expr; any other
    // count gives a QX_Opn1Expr. The matching pointer, f2 or f1, has to be set.
    int nargs;
    long double (*f1)(long double);
    long double (*f2)(long double, long double);
};
// The function of a math token code (40 .. 57), or null.
const QX_MathFunc* QX_FindMath(int code);
const QX_MathFunc* QX_MathFuncs(int& count);

class QX_Opn1Expr : public QX_UnaryExpr {
public:
    QX_Opn1Expr(const QX_MathFunc* f, QX_Expression* a);
    bool isNum() const override { return true; }
    int type() const override { return 4; }
    // Reads through fn, so a node must not be built with a null function; the parser asserts this
    // before it builds one.
    const char* Name() const override { return fn->name; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    const QX_MathFunc* fn;
};

class QX_Opn2Expr : public QX_BinaryExpr {
public:
    QX_Opn2Expr(const QX_MathFunc* f, QX_Expression* a, QX_Expression* b);
    bool isNum() const override { return true; }
    int type() const override { return 5; }
    const char* Name() const override { return fn->name; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
    const QX_MathFunc* fn;
};

// ---- statements ----

class QX_SeqExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    // The last statement decides the kind. Statements nest to the left, so a, b, c become
    // seq(seq(a, b), c), and e1 of the outermost node is c.
    bool isStr() const override { return e1->isStr(); }
    bool isNum() const override { return e1->isNum(); }
    int type() const override { return 8; }
    const char* Name() const override { return "seq"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// The statement form of a choice, built by ParseIf. e2 is null when the text has no else branch.
class QX_CondExpr : public QX_TernaryExpr {
public:
    using QX_TernaryExpr::QX_TernaryExpr;
    int type() const override { return 9; }
    const char* Name() const override { return "cond"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// e0 is the condition and e1 the body.
class QX_WhileExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    int type() const override { return 10; }
    const char* Name() const override { return "while"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// The operands are swapped against QX_WhileExpr: e0 is the body and e1 the condition, in the order
// of the text.
class QX_RepeatExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    int type() const override { return 11; }
    const char* Name() const override { return "repeat"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_AssExpr : public QX_BinaryExpr {
public:
    QX_AssExpr(QX_Expression* target, QX_Expression* value);
    // An assignment has the kind of its value, so it can itself be the value of another assignment
    // or an operand.
    bool isStr() const override { return e1->isStr(); }
    bool isNum() const override { return e1->isNum(); }
    int type() const override { return 12; }
    const char* Name() const override { return "ass"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// The operator form of a choice, built by ParseCond. Its grammar demands both branches, so e2 is
// set, unlike in a QX_CondExpr made without an else branch.
class QX_IfExpr : public QX_TernaryExpr {
public:
    using QX_TernaryExpr::QX_TernaryExpr;
    int type() const override { return 13; }
    const char* Name() const override { return "if"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// ---- text operators ----

class QX_AppExpr : public QX_BinaryExpr {
public:
    QX_AppExpr(QX_Expression* a, QX_Expression* b);
    bool isStr() const override { return true; }
    int type() const override { return 14; }
    const char* Name() const override { return "&"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// Works on texts but is parsed on the comparison level, so two searches cannot follow each other
// without parentheses.
class QX_SearchExpr : public QX_BinaryExpr {
public:
    QX_SearchExpr(QX_Expression* a, QX_Expression* b);
    bool isNum() const override { return true; }
    int type() const override { return 28; }
    const char* Name() const override { return "search"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_UpcaseExpr : public QX_UnaryExpr {
public:
    explicit QX_UpcaseExpr(QX_Expression* a);
    bool isStr() const override { return true; }
    int type() const override { return 29; }
    const char* Name() const override { return "upcase"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_ToNumExpr : public QX_UnaryExpr {
public:
    using QX_UnaryExpr::QX_UnaryExpr;
    // Gives an operand of open kind, such as a variable or a field, a kind that is known before
    // evaluation.
    bool isNum() const override { return true; }
    int type() const override { return 30; }
    const char* Name() const override { return "tonum"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_ToStrExpr : public QX_UnaryExpr {
public:
    using QX_UnaryExpr::QX_UnaryExpr;
    bool isStr() const override { return true; }
    int type() const override { return 31; }
    const char* Name() const override { return "tostr"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

// ---- arithmetic and logic ----

class QX_ArithExpr : public QX_BinaryExpr {
public:
    QX_ArithExpr(QX_Expression* a, QX_Expression* b);
    bool isNum() const override { return true; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;

protected:
    // l comes in as the left value and goes out as the result, so for 7 - 2 it changes from 7 to
    // 5. Null means success; an error reports that no result could be formed.
    virtual QX_Error Apply(long double& l, long double r) const = 0;
};

class QX_MulExpr : public QX_ArithExpr {
public:
    using QX_ArithExpr::QX_ArithExpr;
    int type() const override { return 15; }
    const char* Name() const override { return "mul"; }
protected:
    QX_Error Apply(long double& l, long double r) const override { l *= r; return nullptr; }
};

class QX_DivExpr : public QX_ArithExpr {
public:
    using QX_ArithExpr::QX_ArithExpr;
    int type() const override { return 16; }
    const char* Name() const override { return "div"; }
protected:
    QX_Error Apply(long double& l, long double r) const override;
};

class QX_AddExpr : public QX_ArithExpr {
public:
    using QX_ArithExpr::QX_ArithExpr;
    int type() const override { return 17; }
    const char* Name() const override { return "add"; }
protected:
    QX_Error Apply(long double& l, long double r) const override { l += r; return nullptr; }
};

class QX_SubExpr : public QX_ArithExpr {
public:
    using QX_ArithExpr::QX_ArithExpr;
    int type() const override { return 18; }
    const char* Name() const override { return "sub"; }
protected:
    // The order of the operands matters here: 10 - 4 - 3 arrives as sub(sub(10, 4), 3) and gives
    // 3.
    QX_Error Apply(long double& l, long double r) const override { l -= r; return nullptr; }
};

class QX_AndExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    // Truth values are numbers in this language, so the outcome of a logical or comparing node can
    // be used in arithmetic.
    bool isNum() const override { return true; }
    int type() const override { return 19; }
    const char* Name() const override { return "and"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_OrExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    bool isNum() const override { return true; }
    int type() const override { return 20; }
    const char* Name() const override { return "or"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_NotExpr : public QX_UnaryExpr {
public:
    using QX_UnaryExpr::QX_UnaryExpr;
    bool isNum() const override { return true; }
    int type() const override { return 21; }
    const char* Name() const override { return "not"; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;
};

class QX_CompareExpr : public QX_BinaryExpr {
public:
    using QX_BinaryExpr::QX_BinaryExpr;
    bool isNum() const override { return true; }
    QX_Error Eval(QX_Expression** res, QX_EvalState& st) override;

protected:
    // Turns the outcome of a comparison into a truth value by its sign. A d below 0 makes lt, le
    // and ne true and eq, ge and gt false; if d is not a number, ne alone is true.
    virtual bool Test(long double d) const = 0;
};

// The test argument is pasted into the body of Test, so it has to be written in terms of the
// parameter name d.
#define QX_COMPARE_NODE(cls, kind, name, test)                                  \
    class cls : public QX_CompareExpr {                                         \
    public:                                                                     \
        using QX_CompareExpr::QX_CompareExpr;                                   \
        int type() const override { return kind; }                              \
        const char* Name() const override { return name; }                      \
    protected:                                                                  \
        bool Test(long double d) const override { return test; }                \
    };
QX_COMPARE_NODE(QX_LtExpr, 22, "lt", d < 0)
QX_COMPARE_NODE(QX_LeExpr, 23, "le", d <= 0)
QX_COMPARE_NODE(QX_EqExpr, 24, "eq", d == 0)
QX_COMPARE_NODE(QX_NeExpr, 25, "ne", d != 0)
QX_COMPARE_NODE(QX_GeExpr, 26, "ge", d >= 0)
QX_COMPARE_NODE(QX_GtExpr, 27, "gt", d > 0)
#undef QX_COMPARE_NODE
