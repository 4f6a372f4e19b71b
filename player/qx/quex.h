#pragma once
// The host's face of the query language: definitions, parsing, evaluation and
// error reports. A host derives from QueryExpr and supplies its fields.
#include <cstdint>
#include <iosfwd>

#include "qx_util.h"

class QX_DataBase;
class QX_Parser;
class QX_Expression;

class QueryExpr : public QX_ErrDefs {
public:
    QueryExpr();
    virtual ~QueryExpr();
    QueryExpr(const QueryExpr&) = delete;
    QueryExpr& operator=(const QueryExpr&) = delete;

    // global != 0 puts a definition into the process-wide table.
    QX_Error DefineFunction(const char* name, int global, QX_HostFunction fnc, int32_t userData, int npar);
    // The text is not copied: it must stay unchanged while the variable holds it.
    QX_Error DefineString(const char* name, int global, const char* text);
    QX_Error DefineNumber(const char* name, int global, double value);
    QX_Error DefineField(const char* name, int global, int32_t index);

    // Replaces the tree; after a failure there is none.
    QX_Error Parse(const char* text);
    // The truth of the program's value (no value is false); b untouched on an error.
    QX_Error EvalBool(bool* b);
    // A new text the caller frees with delete[]: empty for no value, a number as "%.18Lg".
    QX_Error EvalString(char** text);
    // The value node itself (null for no value), which the caller deletes with QX_Delete.
    QX_Error EvalValue(QX_Expression** value);

    // Byte offset and text of the token at which the last parse stopped.
    int ErrorPosition() const;
    const char* ErrorText() const;
    void PrintTree() const;
    void PrintTree(std::ostream& os) const;
    void Clear();

    // Steps one evaluation may take (nodes evaluated, 256-byte units of text made).
    void SetStepBudget(long long steps) { stepBudget = steps; }
    long long StepBudget() const { return stepBudget; }
    // Steps the last evaluation took.
    long long StepsUsed() const { return stepsUsed; }

    // Field access: text receives the field's text (null: empty), copied at once, so a
    // host may give a replaced text back inside SetField.
    virtual QX_Error GetField(const char** text, int index);
    virtual QX_Error SetField(int index, const char* text);

    QX_DataBase* dataBase;
    QX_Parser* parser;
    QX_Expression* tree = nullptr;

private:
    // Makes node (null: out of memory) the value of the variable name.
    QX_Error DefineValue(const char* name, int global, QX_Expression* node);

    long long stepBudget = QX_EvalState::kDefaultBudget;
    long long stepsUsed = 0;
};
