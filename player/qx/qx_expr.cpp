/*
 * Evaluates the expression tree by recursion: a node charges a step, evaluates its operands into
 * QX_Value holders and hands a value node to its caller. A value is a number node, a text node or
 * null for no value, and errors return at once while the holders free what was computed so far.
 * Constructors take over their operands and insert conversion nodes where an operator needs
 * numbers or text, so the operators can cast the results. Steps, text made and text compared are
 * charged to one shared QX_EvalState, which bounds the work of a run.
 */
#include "qx_expr.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <locale>
#include <math.h>
#include <new>
#include <ostream>
#include <sstream>
#include <string_view>

#include "qx_dbase.h"
#include "quex.h"
#include "text/Collate.h"

namespace {
constexpr QX_Error kAbort = QX_ErrDefs::errUserAbort;

// Puts the result under ownership before looking at the error, so a node handed back by a failing
// Eval is freed as well. After success out may still be empty, because some nodes yield no value.
QX_Error EvalInto(QX_Expression* e, QX_EvalState& st, QX_Value& out) {
    QX_Expression* r = nullptr;
    QX_Error err = e->Eval(&r, st);
    out.reset(r);
    if (err) out.reset();
    return err;
}

QX_Expression* WrapNum(QX_Expression* e);
QX_Expression* WrapStr(QX_Expression* e);

int DepthOf(const QX_Expression* e) { return e ? e->depth : 0; }

QX_NumExpr* AsNum(QX_Expression* e) {
    QX_ASSERT(e && e->type() == NUM_EXP);
    return static_cast<QX_NumExpr*>(e);
}
QX_StrExpr* AsStr(QX_Expression* e) {
    QX_ASSERT(e && e->type() == STR_EXP);
    return static_cast<QX_StrExpr*>(e);
}

char* NewText(size_t n) { return new (std::nothrow) char[n + 1]; }

// A text node holding the number in "%.18Lg".
QX_Error NumberText(long double v, QX_EvalState& st, QX_Value& out) {
    // Enough for the longest form: a sign, 18 digits, a point, an exponent such as e-4951 and the
    // terminator make 27 bytes.
    char buf[32];
    QX_Utilities::FormatNum(v, buf, sizeof buf);
    const size_t n = std::strlen(buf);
    if (!st.Made(n)) return kAbort;
    out.reset(QX_StrExpr::Copy(buf, n));
    return out ? nullptr : QX_ErrDefs::errNoMemory;
}

// Runs a math function; pole errors count as domain errors, as do invalid operations.
QX_Error MathCall(const QX_MathFunc* f, long double& x, long double y) {
    // Floating-point flags and errno stay set until cleared, so leftovers from earlier
    // calculations would be taken for errors of this call.
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = 0;
    const long double r = f->nargs == 1 ? f->f1(x) : f->f2(x, y);
    int err = errno;
    const int fe = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    // The flags outrank errno here: log(0) raises FE_DIVBYZERO and is reported as a domain error
    // even if the library set ERANGE.
    if (fe & (FE_INVALID | FE_DIVBYZERO)) err = EDOM;
    else if (err == 0 && (fe & FE_OVERFLOW)) err = ERANGE;
    x = r;
    return err ? QX_Utilities::MathError(r, err) : nullptr;
}

long double ModL(long double x, long double y) { return ::fmodl(x, y); }
long double PowL(long double x, long double y) { return ::powl(x, y); }

// The second column is the code QX_FindMath looks for. The third tells which pointer MathCall
// uses: the first for 1, the second for 2; the other one is null.
constexpr QX_MathFunc kMath[] = {
    {"abs", 40, 1, ::fabsl, nullptr},   {"acos", 41, 1, ::acosl, nullptr},  {"asin", 42, 1, ::asinl, nullptr},
    {"atan", 43, 1, ::atanl, nullptr},  {"ceil", 44, 1, ::ceill, nullptr},  {"cosh", 45, 1, ::coshl, nullptr},
    {"cos", 46, 1, ::cosl, nullptr},    {"exp", 47, 1, ::expl, nullptr},    {"floor", 48, 1, ::floorl, nullptr},
    {"log10", 49, 1, ::log10l, nullptr}, {"log", 50, 1, ::logl, nullptr},   {"mod", 51, 2, nullptr, ModL},
    {"pow", 52, 2, nullptr, PowL},      {"sinh", 53, 1, ::sinhl, nullptr},  {"sin", 54, 1, ::sinl, nullptr},
    {"sqrt", 55, 1, ::sqrtl, nullptr},  {"tanh", 56, 1, ::tanhl, nullptr},  {"tan", 57, 1, ::tanl, nullptr},
};

// Consumes e and returns the node to store in its place. The conversion node is added only if e is
// not already numeric, and it makes the tree one level deeper.
QX_Expression* WrapNum(QX_Expression* e) {
    QX_ASSERT(e);
    return e->isNum() ? e : new QX_ToNumExpr(e);
}
QX_Expression* WrapStr(QX_Expression* e) {
    QX_ASSERT(e);
    return e->isStr() ? e : new QX_ToStrExpr(e);
}
}  // namespace

const QX_MathFunc* QX_FindMath(int code) {
    for (const auto& f : kMath)
        if (f.code == code) return &f;
    return nullptr;
}

const QX_MathFunc* QX_MathFuncs(int& count) {
    count = static_cast<int>(std::size(kMath));
    return kMath;
}

void QX_Delete(QX_Expression* e) {
    if (!e) return;
    QX_ASSERT(e->magic == QX_Expression::kMagic);
    delete e;
}

// ---- value nodes ----

QX_StrExpr::QX_StrExpr(const char* text, bool b) : borrowed(b), str(text) { QX_ASSERT(text); }

QX_StrExpr::~QX_StrExpr() {
    if (!borrowed) delete[] str;
}

// Takes exactly n bytes, so text needs no terminator of its own. If the node cannot be allocated
// the new buffer is freed, and null reports either failure.
QX_StrExpr* QX_StrExpr::Copy(const char* text, size_t n) {
    char* t = NewText(n);
    if (!t) return nullptr;
    std::memcpy(t, text, n);
    t[n] = '\0';
    auto* node = new (std::nothrow) QX_StrExpr(t, false);
    if (!node) delete[] t;
    return node;
}

// Replaces a borrowed text by a private copy that may be changed. The old text is not freed
// because it belongs to someone else, and after a failure the node is as before.
bool QX_StrExpr::OwnText() {
    if (!borrowed) return true;
    const size_t n = std::strlen(str);
    char* t = NewText(n);
    if (!t) return false;
    std::memcpy(t, str, n + 1);
    str = t;
    borrowed = false;
    return true;
}

// The result points at this node's text instead of copying it, so a literal costs one step
// whatever its length. Such a value must not outlive the tree and must not be modified in place.
QX_Error QX_StrExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    *res = new QX_StrExpr(str, true);
    return nullptr;
}

void QX_StrExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << "str(\"" << str << "\"," << (borrowed ? 1 : 0) << ")\n";
}

// A new node each time, because math and arithmetic nodes overwrite their operand's value and
// would otherwise change the constant in the tree.
QX_Error QX_NumExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    *res = new QX_NumExpr(val);
    return nullptr;
}

void QX_NumExpr::Print(std::ostream& os, int d) const {
    std::ostringstream num;
    num.imbue(std::locale::classic());
    num << val;
    Indent(os, d);
    os << "num(" << num.str() << ")\n";
}

// Succeeds with a null result; parents that need a value have to test for it.
QX_Error QX_NoneExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    *res = nullptr;
    return nullptr;
}

void QX_NoneExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << "none()\n";
}

// ---- host functions ----

QX_FncExpr::QX_FncExpr(QX_FncDesc* f, QX_Expression* const* args) : fnc(f) {
    QX_ASSERT(f && f->npar >= 0 && f->npar <= QX_PARMAX);
    int d = 0;
    // The host function takes texts, so numeric arguments are wrapped. Without arguments d stays 0
    // and the depth is 1.
    for (int i = 0; i < f->npar; ++i) {
        par[i] = WrapStr(args[i]);
        d = std::max(d, par[i]->depth);
    }
    depth = d + 1;
}

QX_FncExpr::~QX_FncExpr() {
    for (auto*& p : par) {
        QX_Delete(p);
        p = nullptr;
    }
}

// Arguments are evaluated from left to right and stop at the first error, before the host is
// called. Slots beyond npar are passed as null pointers.
QX_Error QX_FncExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value args[QX_PARMAX];
    const char* p[QX_PARMAX] = {};
    for (int i = 0; i < fnc->npar; ++i) {
        if (QX_Error e = EvalInto(par[i], st, args[i])) return e;
        p[i] = AsStr(args[i].get())->str;
    }
    const char* result = nullptr;
    if (QX_Error e = fnc->fnc(&result, fnc->userData, p[0], p[1], p[2], p[3])) return e;
    if (!result) {
        *res = new QX_StrExpr("", true);
        return nullptr;
    }
    const size_t n = std::strlen(result);
    if (!st.Made(n)) return kAbort;
    // Copied while args is still alive, since the host may return one of the pointers it was
    // given.
    QX_StrExpr* copy = QX_StrExpr::Copy(result, n);
    if (!copy) return QX_ErrDefs::errNoMemory;
    *res = copy;
    return nullptr;
}

void QX_FncExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << "fnc '" << fnc->name << "' (\n";
    for (int i = 0; i < fnc->npar; ++i) par[i]->Print(os, d + 1);
    Indent(os, d);
    os << ")\n";
}

// ---- fields ----

QX_FIdxExpr::QX_FIdxExpr(QueryExpr* o, int32_t i) : own(o), idx(i) {
    QX_ASSERT(o && i >= 0 && i < QX_FIELDS);
}

// A copy: the host may give the text back as soon as the field is assigned,
// while this value is still in use.
static QX_Error ReadField(QueryExpr* own, int32_t idx, QX_Expression** res, QX_EvalState& st) {
    const char* text = nullptr;
    if (QX_Error e = own->GetField(&text, idx)) return e;
    if (!text) text = "";
    const size_t n = std::strlen(text);
    if (!st.Made(n)) return kAbort;
    QX_StrExpr* copy = QX_StrExpr::Copy(text, n);
    if (!copy) return QX_ErrDefs::errNoMemory;
    *res = copy;
    return nullptr;
}

// A number is formatted into a local buffer, so the host must not keep the pointer after SetField
// returns.
static QX_Error WriteField(QueryExpr* own, int32_t idx, QX_Expression* value) {
    QX_ASSERT(value);
    if (value->type() == NUM_EXP) {
        char buf[32];
        QX_Utilities::FormatNum(AsNum(value)->val, buf, sizeof buf);
        return own->SetField(idx, buf);
    }
    return own->SetField(idx, AsStr(value)->str);
}

QX_Error QX_FIdxExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    return ReadField(own, idx, res, st);
}

QX_Error QX_FIdxExpr::Assign(QX_Expression* value, QX_EvalState&) { return WriteField(own, idx, value); }

void QX_FIdxExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << "@(" << idx << ")\n";
}

QX_FArrExpr::QX_FArrExpr(QueryExpr* o, QX_Expression* index) : own(o), e0(index) {
    QX_ASSERT(o && index);
    depth = index->depth + 1;
}

QX_FArrExpr::~QX_FArrExpr() {
    QX_Delete(e0);
    e0 = nullptr;
}

QX_Error QX_FArrExpr::Index(int32_t& i, QX_EvalState& st) {
    QX_Value v;
    if (QX_Error e = EvalInto(e0, st, v)) return e;
    if (!v) return QX_ErrDefs::errNumArg;
    if (QX_Error e = ToInt(v.get(), i)) return e;
    if (i < 0 || i >= QX_FIELDS) return QX_ErrDefs::errFieldIndex;
    return nullptr;
}

QX_Error QX_FArrExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    int32_t i = 0;
    if (QX_Error e = Index(i, st)) return e;
    return ReadField(own, i, res, st);
}

// Evaluates the index itself, as an assignment does not go through Eval. QX_AssExpr has computed
// the value by then, so the index sees any changes made on the right-hand side.
QX_Error QX_FArrExpr::Assign(QX_Expression* value, QX_EvalState& st) {
    int32_t i = 0;
    if (QX_Error e = Index(i, st)) return e;
    return WriteField(own, i, value);
}

void QX_FArrExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << "field (\n";
    e0->Print(os, d + 1);
    Indent(os, d);
    os << ")\n";
}

// ---- variables ----

int QX_VarExpr::type() const { return var->value ? var->value->type() : NUM_EXP; }

QX_Error QX_VarExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Expression* v = var->value;
    QX_ASSERT(v);
    if (v->type() == NUM_EXP) {
        *res = new QX_NumExpr(AsNum(v)->val);
        return nullptr;
    }
    // A copy: the variable may be given a new text while this value is in use.
    const char* s = AsStr(v)->str;
    const size_t n = std::strlen(s);
    if (!st.Made(n)) return kAbort;
    QX_StrExpr* copy = QX_StrExpr::Copy(s, n);
    if (!copy) return QX_ErrDefs::errNoMemory;
    *res = copy;
    return nullptr;
}

// Stores a copy, never the node itself, because value stays with the caller and its text may be
// borrowed from the tree.
QX_Error QX_VarExpr::Assign(QX_Expression* value, QX_EvalState& st) {
    QX_ASSERT(value);
    QX_Expression* node = nullptr;
    if (value->type() == NUM_EXP) {
        node = new QX_NumExpr(AsNum(value)->val);
    } else {
        const char* s = AsStr(value)->str;
        const size_t n = std::strlen(s);
        if (!st.Made(n)) return kAbort;
        node = QX_StrExpr::Copy(s, n);
        if (!node) return QX_ErrDefs::errNoMemory;
    }
    // The old value goes only after the new one exists, so running out of memory or budget leaves
    // the variable unchanged.
    QX_Delete(var->value);
    var->value = node;
    return nullptr;
}

void QX_VarExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << "var('" << var->name << "')\n";
}

// ---- operator bases ----

QX_UnaryExpr::QX_UnaryExpr(QX_Expression* a) : e0(a) {
    QX_ASSERT(a);
    depth = a->depth + 1;
}

QX_UnaryExpr::~QX_UnaryExpr() {
    QX_Delete(e0);
    e0 = nullptr;
}

void QX_UnaryExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << Name() << "(\n";
    e0->Print(os, d + 1);
    Indent(os, d);
    os << ")\n";
}

QX_BinaryExpr::QX_BinaryExpr(QX_Expression* a, QX_Expression* b) : e0(a), e1(b) {
    QX_ASSERT(a && b);
    // Height of the subtree: operands of depth 2 and 5 give 6.
    depth = std::max(a->depth, b->depth) + 1;
}

QX_BinaryExpr::~QX_BinaryExpr() {
    QX_Delete(e0);
    QX_Delete(e1);
    e0 = e1 = nullptr;
}

void QX_BinaryExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << Name() << "(\n";
    e0->Print(os, d + 1);
    e1->Print(os, d + 1);
    Indent(os, d);
    os << ")\n";
}

// The third operand may be null, which means there is no else part.
QX_TernaryExpr::QX_TernaryExpr(QX_Expression* c, QX_Expression* t, QX_Expression* e) : e0(c), e1(t), e2(e) {
    QX_ASSERT(c && t);
    depth = std::max({c->depth, t->depth, DepthOf(e)}) + 1;
}

QX_TernaryExpr::~QX_TernaryExpr() {
    QX_Delete(e0);
    QX_Delete(e1);
    QX_Delete(e2);
    e0 = e1 = e2 = nullptr;
}

void QX_TernaryExpr::Print(std::ostream& os, int d) const {
    Indent(os, d);
    os << Name() << "(\n";
    e0->Print(os, d + 1);
    e1->Print(os, d + 1);
    if (e2) e2->Print(os, d + 1);
    Indent(os, d);
    os << ")\n";
}

// ---- math ----

QX_Opn1Expr::QX_Opn1Expr(const QX_MathFunc* f, QX_Expression* a) : QX_UnaryExpr(WrapNum(a)), fn(f) {
    QX_ASSERT(f && f->nargs == 1);
}

QX_Error QX_Opn1Expr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value v;
    if (QX_Error e = EvalInto(e0, st, v)) return e;
    // The result is written into the operand's own node, which is then passed on, so no new node
    // is allocated.
    if (QX_Error e = MathCall(fn, AsNum(v.get())->val, 0)) return e;
    *res = v.release();
    return nullptr;
}

QX_Opn2Expr::QX_Opn2Expr(const QX_MathFunc* f, QX_Expression* a, QX_Expression* b)
    : QX_BinaryExpr(WrapNum(a), WrapNum(b)), fn(f) {
    QX_ASSERT(f && f->nargs == 2);
}

QX_Error QX_Opn2Expr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value l, r;
    if (QX_Error e = EvalInto(e0, st, l)) return e;
    if (QX_Error e = EvalInto(e1, st, r)) return e;
    if (QX_Error e = MathCall(fn, AsNum(l.get())->val, AsNum(r.get())->val)) return e;
    *res = l.release();
    return nullptr;
}

// ---- statements ----

QX_Error QX_SeqExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    {
        // The inner scope frees the first value before the second expression runs, so a long
        // sequence does not pile up results.
        QX_Value first;
        if (QX_Error e = EvalInto(e0, st, first)) return e;
    }
    return e1->Eval(res, st);
}

// Runs just the chosen branch and hands its result on unchanged. The condition's value is freed at
// the end of the inner scope, so it does not occupy memory while the branch runs.
static QX_Error EvalBranch(QX_TernaryExpr* n, QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    bool t;
    {
        QX_Value c;
        if (QX_Error e = EvalInto(n->e0, st, c)) return e;
        t = QX_Utilities::IsTrue(c.get());
    }
    if (t) return n->e1->Eval(res, st);
    if (n->e2) return n->e2->Eval(res, st);
    *res = nullptr;
    return nullptr;
}

QX_Error QX_CondExpr::Eval(QX_Expression** res, QX_EvalState& st) { return EvalBranch(this, res, st); }
QX_Error QX_IfExpr::Eval(QX_Expression** res, QX_EvalState& st) { return EvalBranch(this, res, st); }

// Yields no value, whatever the body returns. Each pass evaluates the condition and so takes
// steps, which lets the budget end a loop whose condition stays true.
QX_Error QX_WhileExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    *res = nullptr;
    if (!st.Step()) return kAbort;
    for (;;) {
        QX_Value c;
        if (QX_Error e = EvalInto(e0, st, c)) return e;
        if (!IsTrue(c.get())) return nullptr;
        c.reset();
        QX_Value body;
        if (QX_Error e = EvalInto(e1, st, body)) return e;
    }
}

// The body runs at least once and the loop ends when the condition becomes true, the reverse of
// QX_WhileExpr.
QX_Error QX_RepeatExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    *res = nullptr;
    if (!st.Step()) return kAbort;
    for (;;) {
        {
            QX_Value body;
            if (QX_Error e = EvalInto(e0, st, body)) return e;
        }
        QX_Value c;
        if (QX_Error e = EvalInto(e1, st, c)) return e;
        if (IsTrue(c.get())) return nullptr;
    }
}

QX_AssExpr::QX_AssExpr(QX_Expression* target, QX_Expression* value) : QX_BinaryExpr(target, value) {
    QX_ASSERT(target->canAss());
}

// The right side is evaluated first and also becomes the result, which lets assignments be
// chained. The value is released to the caller only after Assign succeeded; on an error the holder
// frees it.
QX_Error QX_AssExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value v;
    if (QX_Error e = EvalInto(e1, st, v)) return e;
    QX_ASSERT(v);
    if (QX_Error e = e0->Assign(v.get(), st)) return e;
    *res = v.release();
    return nullptr;
}

// ---- text operators ----

QX_AppExpr::QX_AppExpr(QX_Expression* a, QX_Expression* b) : QX_BinaryExpr(WrapStr(a), WrapStr(b)) {}

QX_Error QX_AppExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value l, r;
    if (QX_Error e = EvalInto(e0, st, l)) return e;
    if (QX_Error e = EvalInto(e1, st, r)) return e;
    const char* a = AsStr(l.get())->str;
    const char* b = AsStr(r.get())->str;
    const size_t na = std::strlen(a), nb = std::strlen(b);
    // Limits a single text, and is tested before charging so that an oversized one reports
    // errNoMemory rather than an abort.
    if (na + nb > QX_MAX_TEXT) return QX_ErrDefs::errNoMemory;
    if (!st.Made(na + nb)) return kAbort;
    char* t = NewText(na + nb);
    if (!t) return QX_ErrDefs::errNoMemory;
    std::memcpy(t, a, na);
    // Copies the terminator too: for "ab" and "cde" 6 bytes are allocated, 2 copied first and then
    // 4 behind them.
    std::memcpy(t + na, b, nb + 1);
    auto* node = new (std::nothrow) QX_StrExpr(t, false);
    if (!node) {
        delete[] t;
        return QX_ErrDefs::errNoMemory;
    }
    *res = node;
    return nullptr;
}

QX_SearchExpr::QX_SearchExpr(QX_Expression* a, QX_Expression* b) : QX_BinaryExpr(WrapStr(a), WrapStr(b)) {}

QX_Error QX_SearchExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value l, r;
    if (QX_Error e = EvalInto(e0, st, l)) return e;
    if (QX_Error e = EvalInto(e1, st, r)) return e;
    if (!l || !r || l->type() != STR_EXP || r->type() != STR_EXP) return QX_ErrDefs::errStrArg;
    // Looks for the right text in the left one, byte by byte and case-sensitively. An empty right
    // text is found everywhere and gives 1.
    const bool found = std::strstr(AsStr(l.get())->str, AsStr(r.get())->str) != nullptr;
    *res = new QX_NumExpr(found ? 1 : 0);
    return nullptr;
}

QX_UpcaseExpr::QX_UpcaseExpr(QX_Expression* a) : QX_UnaryExpr(WrapStr(a)) {}

QX_Error QX_UpcaseExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value v;
    if (QX_Error e = EvalInto(e0, st, v)) return e;
    if (!v || v->type() != STR_EXP) return QX_ErrDefs::errStrArg;
    auto* s = AsStr(v.get());
    // A borrowed text may be a literal in the tree or a constant, so it is copied before being
    // changed. A text already owned is altered in place at no further charge.
    if (s->borrowed) {
        if (!st.Made(std::strlen(s->str))) return kAbort;
        if (!s->OwnText()) return QX_ErrDefs::errNoMemory;
    }
    // Changes ASCII a to z only; other bytes, such as those of umlauts, stay as they are.
    for (char* p = const_cast<char*>(s->str); *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    *res = v.release();
    return nullptr;
}

QX_Error QX_ToNumExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value v;
    if (QX_Error e = EvalInto(e0, st, v)) return e;
    if (!v) return QX_ErrDefs::errNumArg;
    if (v->type() == STR_EXP) {
        long double n = 0;
        if (QX_Error e = ToNumber(v.get(), n)) return e;
        v.reset(new QX_NumExpr(n));
    }
    *res = v.release();
    return nullptr;
}

QX_Error QX_ToStrExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value v;
    if (QX_Error e = EvalInto(e0, st, v)) return e;
    if (!v) return QX_ErrDefs::errStrArg;
    if (v->type() == NUM_EXP) {
        QX_Value s;
        if (QX_Error e = NumberText(AsNum(v.get())->val, st, s)) return e;
        v = std::move(s);
    }
    *res = v.release();
    return nullptr;
}

// ---- arithmetic and logic ----

QX_ArithExpr::QX_ArithExpr(QX_Expression* a, QX_Expression* b) : QX_BinaryExpr(WrapNum(a), WrapNum(b)) {}

// Apply receives the left value by reference and stores the result there, so the left node becomes
// the result and the right one is freed.
QX_Error QX_ArithExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value l, r;
    if (QX_Error e = EvalInto(e0, st, l)) return e;
    if (QX_Error e = EvalInto(e1, st, r)) return e;
    if (QX_Error e = Apply(AsNum(l.get())->val, AsNum(r.get())->val)) return e;
    *res = l.release();
    return nullptr;
}

QX_Error QX_DivExpr::Apply(long double& l, long double r) const {
    // A NaN divisor is treated like zero, and l is left untouched in both cases.
    if (r == 0 || std::isnan(r)) return QX_ErrDefs::errDivZero;
    l /= r;
    return nullptr;
}

// UND and ODER: the right operand only counts when the left one is `rightWhen`.
static QX_Error EvalShortCircuit(QX_BinaryExpr* n, bool rightWhen, QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    bool t;
    {
        QX_Value l;
        if (QX_Error e = EvalInto(n->e0, st, l)) return e;
        t = QX_Utilities::IsTrue(l.get());
    }
    // For AND with a false left side t is false and rightWhen true, so the right side is skipped
    // along with its side effects and the result is 0. For OR a true left side skips it and gives
    // 1.
    if (t == rightWhen) {
        QX_Value r;
        if (QX_Error e = EvalInto(n->e1, st, r)) return e;
        t = QX_Utilities::IsTrue(r.get());
    }
    *res = new QX_NumExpr(t ? 1 : 0);
    return nullptr;
}

QX_Error QX_AndExpr::Eval(QX_Expression** res, QX_EvalState& st) { return EvalShortCircuit(this, true, res, st); }
QX_Error QX_OrExpr::Eval(QX_Expression** res, QX_EvalState& st) { return EvalShortCircuit(this, false, res, st); }

// Gives 1 also for an operand without a value, which counts as false.
QX_Error QX_NotExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value v;
    if (QX_Error e = EvalInto(e0, st, v)) return e;
    *res = new QX_NumExpr(IsTrue(v.get()) ? 0 : 1);
    return nullptr;
}

QX_Error QX_CompareExpr::Eval(QX_Expression** res, QX_EvalState& st) {
    if (!st.Step()) return kAbort;
    QX_Value l, r;
    if (QX_Error e = EvalInto(e0, st, l)) return e;
    if (QX_Error e = EvalInto(e1, st, r)) return e;
    if (!l || !r) return QX_ErrDefs::errNumArg;
    long double d;
    // One number is enough to compare numerically: "10" against 9 becomes 10 - 9 = 1, while "10"
    // against "9" is compared as text.
    if (l->type() == NUM_EXP || r->type() == NUM_EXP) {
        long double a = 0, b = 0;
        if (QX_Error e = ToNumber(l.get(), a)) return e;
        if (QX_Error e = ToNumber(r.get(), b)) return e;
        d = a - b;
    } else {
        const std::string_view a = AsStr(l.get())->str, b = AsStr(r.get())->str;
        if (!st.Collated(a.size(), b.size())) return kAbort;
        // Takes the place of the numeric difference, so one Test serves numbers and texts alike.
        d = plat::CompareGerman(a, b);
    }
    *res = new QX_NumExpr(Test(d) ? 1 : 0);
    return nullptr;
}
