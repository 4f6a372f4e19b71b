/*
 * Ties a symbol table, a parser and the current tree together for a host. Definitions go to the
 * table, Parse turns text into the tree, and an evaluation runs that tree with a fresh step state.
 * EvalBool and EvalString both build on EvalValue, which cleans up after a failed run. Errors
 * travel as QX_Error, where null means success.
 */
#include "quex.h"

#include <cstring>
#include <iostream>
#include <new>

#include "qx_dbase.h"
#include "qx_expr.h"
#include "qx_parse.h"

QueryExpr::QueryExpr() {
    dataBase = new QX_DataBase(512, 1024);
    parser = new QX_Parser(dataBase);
    parser->actTok.Reset();
    parser->actTok.pos = 0;
    parser->owner = this;
}

// The tree goes first because its nodes point to descriptors in the table's pool, and the table
// goes last.
QueryExpr::~QueryExpr() {
    Clear();
    delete parser;
    parser = nullptr;
    delete dataBase;
    dataBase = nullptr;
}

QX_Error QueryExpr::DefineFunction(const char* name, int global, QX_HostFunction fnc, int32_t userData, int npar) {
    QX_ASSERT(dataBase && parser);
    return dataBase->DefineFunction(name, global, fnc, userData, npar);
}

QX_Error QueryExpr::DefineValue(const char* name, int global, QX_Expression* node) {
    QX_ASSERT(dataBase && parser);
    if (!node) return errNoMemory;
    QX_Error e = dataBase->DefineVariable(name, global, node);
    // The table takes the node only on success, so a refused one is freed here.
    if (e) QX_Delete(node);
    return e;
}

QX_Error QueryExpr::DefineString(const char* name, int global, const char* text) {
    QX_ASSERT(text);
    return DefineValue(name, global, new (std::nothrow) QX_StrExpr(text, true));
}

QX_Error QueryExpr::DefineNumber(const char* name, int global, double value) {
    return DefineValue(name, global, new (std::nothrow) QX_NumExpr(static_cast<long double>(value)));
}

QX_Error QueryExpr::DefineField(const char* name, int global, int32_t index) {
    QX_ASSERT(dataBase && parser);
    return dataBase->DefineField(name, global, index);
}

QX_Error QueryExpr::Parse(const char* text) {
    QX_ASSERT(dataBase && parser && text);
    // Cleared before parsing, so a failed parse cannot leave the former tree to be evaluated.
    Clear();
    QX_Expression* t = nullptr;
    QX_Error e = parser->Parse(text, &t);
    if (!e) tree = t;
    return e;
}

// A text result may borrow its characters from a literal in the tree, so it must be used before
// the next Parse or Clear.
QX_Error QueryExpr::EvalValue(QX_Expression** value) {
    QX_ASSERT(dataBase && parser && value);
    *value = nullptr;
    if (!tree) return errNoQuery;
    QX_EvalState st;
    st.budget = stepBudget;
    QX_Error e = tree->Eval(value, st);
    // Recorded before the error test, so an aborted run reports its steps too.
    stepsUsed = st.steps;
    if (e) {
        QX_Delete(*value);
        *value = nullptr;
    }
    return e;
}

QX_Error QueryExpr::EvalBool(bool* b) {
    QX_Expression* v = nullptr;
    if (QX_Error e = EvalValue(&v)) return e;
    *b = QX_Utilities::IsTrue(v);
    QX_Delete(v);
    return nullptr;
}

QX_Error QueryExpr::EvalString(char** text) {
    QX_Expression* v = nullptr;
    if (QX_Error e = EvalValue(&v)) return e;
    const char* s = "";
    char buf[32];
    if (v && v->type() == NUM_EXP) {
        QX_Utilities::FormatNum(static_cast<QX_NumExpr*>(v)->val, buf, sizeof buf);
        s = buf;
    } else if (v) {
        s = static_cast<QX_StrExpr*>(v)->str;
    }
    const size_t n = std::strlen(s);
    char* copy = new (std::nothrow) char[n + 1];
    if (!copy) {
        QX_Delete(v);
        return errNoMemory;
    }
    // Copied before the node is deleted, since s may point into it.
    std::memcpy(copy, s, n + 1);
    QX_Delete(v);
    *text = copy;
    return nullptr;
}

int QueryExpr::ErrorPosition() const { return parser->actTok.pos; }

const char* QueryExpr::ErrorText() const { return parser->actTok.text; }

void QueryExpr::PrintTree() const { PrintTree(std::cout); }

void QueryExpr::PrintTree(std::ostream& os) const {
    if (tree) tree->Print(os, 1);
}

void QueryExpr::Clear() {
    QX_Delete(tree);
    tree = nullptr;
}

// The defaults refuse field access; programs without fields run without overriding them.
QX_Error QueryExpr::GetField(const char** text, int) {
    *text = nullptr;
    return errFieldAccess;
}

QX_Error QueryExpr::SetField(int, const char*) { return errAssignFailed; }
