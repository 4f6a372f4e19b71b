/*
 * Evaluates the parsed query and turns its outcome into one string, value kind first, so that a
 * test compares kind and value at once; an error yields its message.
 */
#include "QxTestHost.h"

#include "qx_expr.h"

std::string QxTestHost::Result(QX_Error* err) {
    QX_Expression* v = nullptr;
    QX_Error e = EvalValue(&v);
    if (err) *err = e;
    if (e) return e;
    QX_Value value(v);
    if (!value) return "none";
    if (value->type() == NUM_EXP) {
        char buf[32];
        QX_Utilities::FormatNum(static_cast<QX_NumExpr*>(value.get())->val, buf, sizeof buf);
        return std::string("num ") + buf;
    }
    return std::string("str ") + static_cast<QX_StrExpr*>(value.get())->str;
}
