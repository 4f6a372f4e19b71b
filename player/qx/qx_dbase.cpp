/*
 * Maps names to typed descriptors through a hash table with chained buckets. Descriptors, names
 * and symbols come from the inherited pool and go with it, while variable values are separate heap
 * nodes that the table deletes itself. A define call with the global flag is passed to the
 * process-wide table; otherwise it checks for a clash, builds the entry through NewEntry and links
 * the descriptor into the list of its kind.
 */
#include "qx_dbase.h"

#include <cstring>
#include <new>

#include "qx_expr.h"

QX_DataBase* const globalDB = new QX_DataBase(256, 1024);

QX_DataBase::QX_DataBase(int buckets, size_t segmentSiz) : MemStack(segmentSiz), nBuckets_(buckets) {
    // A power of two lets buckets - 1 serve as the bit mask that picks a bucket.
    QX_ASSERT(buckets > 0 && (buckets & (buckets - 1)) == 0);
    symTab_ = new QX_Symbol*[static_cast<size_t>(buckets)]();
}

QX_DataBase::~QX_DataBase() {
    // Must run before the base destructor releases the pool, because the descriptors that lead to
    // the values lie there.
    for (QX_VarDesc* v = vars_; v; v = v->next) {
        if (v->value) {
            QX_ASSERT(v->value->magic == QX_Expression::kMagic);
            delete v->value;
            v->value = nullptr;
        }
    }
    fncs_ = nullptr;
    vars_ = nullptr;
    flds_ = nullptr;
    nFnc_ = nVar_ = nFld_ = nSym_ = 0;
    delete[] symTab_;
    symTab_ = nullptr;
}

// Unsigned arithmetic wraps modulo 2^32, and the signed char cast gives bytes above 127 the same
// hash whether plain char is signed or not. For "a" the result is 97 * 21163 = 2052811, which is
// bucket 203 of 512.
int32_t QX_DataBase::Hash(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = (h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)))) * 21163u;
    return static_cast<int32_t>(h);
}

QX_Symbol* QX_DataBase::FindHashed(const char* name, int32_t hash) const {
    QX_ASSERT(symTab_);
    for (QX_Symbol* s = symTab_[static_cast<uint32_t>(hash) & static_cast<uint32_t>(nBuckets_ - 1)]; s; s = s->next)
        if (s->hash == hash && std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

QX_Symbol* QX_DataBase::Lookup(const char* name) const {
    const int32_t h = Hash(name);
    // One hash serves both tables, and a private entry hides a global one of the same name.
    if (QX_Symbol* s = FindHashed(name, h)) return s;
    QX_ASSERT(globalDB);
    return this == globalDB ? nullptr : globalDB->FindHashed(name, h);
}

QX_Symbol* QX_DataBase::AddSymbol(const char* name, int global, int16_t type, void* pntr) {
    QX_ASSERT(name);
    if (global && this != globalDB) return globalDB->AddSymbol(name, 0, type, pntr);
    const int32_t h = Hash(name);
    if (QX_Symbol* s = FindHashed(name, h)) {
        // Adding a known name again is allowed only with the same type and pointer.
        QX_ASSERT(s->type == type && s->pntr == pntr);
        return s;
    }
    auto* s = static_cast<QX_Symbol*>(Alloc(sizeof(QX_Symbol), alignof(QX_Symbol)));
    if (!s) return nullptr;
    s->hash = h;
    s->type = type;
    s->name = name;
    s->pntr = pntr;
    QX_Symbol*& head = symTab_[static_cast<uint32_t>(h) & static_cast<uint32_t>(nBuckets_ - 1)];
    s->next = head;
    head = s;
    ++nSym_;
    return s;
}

char* QX_DataBase::CopyName(const char* name) {
    const size_t n = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(Alloc(n, 1));
    if (copy) std::memcpy(copy, name, n);
    return copy;
}

template <typename Desc>
Desc* QX_DataBase::NewEntry(const char* name, int16_t type) {
    auto* d = static_cast<Desc*>(Alloc(sizeof(Desc), alignof(Desc)));
    char* copy = d ? CopyName(name) : nullptr;
    if (!copy || !AddSymbol(copy, 0, type, d)) return nullptr;
    d->name = copy;
    return d;
}

QX_Error QX_DataBase::DefineFunction(const char* name, int global, QX_HostFunction fnc, int32_t userData, int npar) {
    QX_ASSERT(name && fnc && npar >= 0 && npar < QX_PARMAX);
    if (global && this != globalDB) return globalDB->DefineFunction(name, 0, fnc, userData, npar);
    // Lookup also searches the process-wide table, so a private function cannot reuse a global
    // name.
    if (Lookup(name)) return QX_ErrDefs::errDefined;
    auto* d = NewEntry<QX_FncDesc>(name, QX_SYM_FUNCTION);
    if (!d) return QX_ErrDefs::errNoMemory;
    ++nFnc_;
    d->fnc = fnc;
    d->userData = userData;
    d->npar = npar;
    d->next = fncs_;
    fncs_ = d;
    return nullptr;
}

QX_Error QX_DataBase::DefineVariable(const char* name, int global, QX_Expression* value, QX_VarDesc** desc) {
    QX_ASSERT(name && value);
    if (global && this != globalDB) return globalDB->DefineVariable(name, 0, value, desc);
    QX_VarDesc* d = nullptr;
    // Only this table is searched, so a private variable may hide a global name. An existing
    // descriptor is kept and just its value replaced, which lets nodes holding the descriptor see
    // the new value.
    if (QX_Symbol* s = FindHashed(name, Hash(name))) {
        if (s->type != QX_SYM_VARIABLE) return QX_ErrDefs::errVarName;
        d = static_cast<QX_VarDesc*>(s->pntr);
        if (d->value) {
            QX_ASSERT(d->value->magic == QX_Expression::kMagic);
            delete d->value;
            d->value = nullptr;
        }
    } else {
        d = NewEntry<QX_VarDesc>(name, QX_SYM_VARIABLE);
        if (!d) return QX_ErrDefs::errNoMemory;
        ++nVar_;
        d->next = vars_;
        vars_ = d;
    }
    d->value = value;
    if (desc) *desc = d;
    return nullptr;
}

QX_Error QX_DataBase::DefineField(const char* name, int global, int32_t index) {
    QX_ASSERT(name);
    if (global && this != globalDB) return globalDB->DefineField(name, 0, index);
    if (Lookup(name)) return QX_ErrDefs::errDefined;
    if (index < 0 || index >= QX_FIELDS) return QX_ErrDefs::errFieldIndex;
    auto* d = NewEntry<QX_FldDesc>(name, QX_SYM_FIELD);
    if (!d) return QX_ErrDefs::errNoMemory;
    ++nFld_;
    d->index = index;
    d->next = flds_;
    flds_ = d;
    return nullptr;
}
