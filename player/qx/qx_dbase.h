#pragma once
// Symbol table of the query language: names of keywords, math functions, host
// functions, variables and fields, hashed into buckets; all entries live in the
// table's pool.
#include <cstdint>

#include "memstack.h"
#include "qx_util.h"

class QX_Expression;

enum : int16_t { QX_SYM_FIELD = 0x1000, QX_SYM_FUNCTION = 0x2000, QX_SYM_VARIABLE = 0x4000 };

struct QX_Symbol {
    QX_Symbol* next;
    int32_t hash;
    int16_t type;
    const char* name;
    void* pntr;
};

struct QX_FncDesc {
    QX_FncDesc* next;
    const char* name;
    QX_HostFunction fnc;
    int32_t userData;
    int32_t npar;
};

struct QX_VarDesc {
    QX_VarDesc* next;
    const char* name;
    QX_Expression* value;  // a number or text node, owned by the table
};

struct QX_FldDesc {
    QX_FldDesc* next;
    const char* name;
    int32_t index;
};

class QX_DataBase : public QX_Utilities, public MemStack {
public:
    QX_DataBase(int buckets, size_t segmentSiz);
    ~QX_DataBase();
    QX_DataBase(const QX_DataBase&) = delete;
    QX_DataBase& operator=(const QX_DataBase&) = delete;

    QX_Error DefineFunction(const char* name, int global, QX_HostFunction fnc, int32_t userData, int npar);
    // Takes the value node on success; on an error it stays the caller's.
    QX_Error DefineVariable(const char* name, int global, QX_Expression* value, QX_VarDesc** desc = nullptr);
    QX_Error DefineField(const char* name, int global, int32_t index);
    // name is kept, not copied.
    QX_Symbol* AddSymbol(const char* name, int global, int16_t type, void* pntr);
    // This table first, then the process-wide one.
    QX_Symbol* Lookup(const char* name) const;
    QX_Symbol* FindHashed(const char* name, int32_t hash) const;

    static int32_t Hash(const char* name);

    int functionCount() const { return nFnc_; }
    int variableCount() const { return nVar_; }
    int fieldCount() const { return nFld_; }
    int symbolCount() const { return nSym_; }
    int bucketCount() const { return nBuckets_; }
    const QX_VarDesc* variables() const { return vars_; }
    const QX_FncDesc* functions() const { return fncs_; }
    const QX_FldDesc* fields() const { return flds_; }

private:
    char* CopyName(const char* name);
    // A descriptor and a copy of its name from the pool, entered into the hash table.
    template <typename Desc>
    Desc* NewEntry(const char* name, int16_t type);

    QX_FncDesc* fncs_ = nullptr;
    QX_VarDesc* vars_ = nullptr;
    QX_FldDesc* flds_ = nullptr;
    QX_Symbol** symTab_ = nullptr;
    int nFnc_ = 0;
    int nVar_ = 0;
    int nFld_ = 0;
    int nSym_ = 0;
    int nBuckets_ = 0;
};

// The process-wide table: keywords and every global definition. Never freed.
extern QX_DataBase* const globalDB;
