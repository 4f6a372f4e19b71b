/*
 * Holds the error message table and the conversions between texts, numbers and value nodes. Text
 * becomes a number in two steps: NumberPrefix measures how much of it is a number, and
 * ConvertNumber converts exactly that part; the scanner uses the same pair. StrToNum adds white
 * space and sign handling, and ToNumber and ToInt build on it for value nodes. Conversions and
 * formatting run in one shared C locale, so the decimal point stays a point whatever the process
 * has set.
 */
#include "qx_util.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <ostream>
#include <string>

#include "qx_expr.h"

// With the initial 1, index 0 is the one valid field index.
int QX_FIELDS = 1;

// An n outside 0 .. 39 gives null, which as a QX_Error reads as success.
QX_Error QX_ErrDefs::Message(int n) {
    // The position is the message number, so reordering entries renumbers them. Too many entries
    // fail to compile, but too few would leave null at the end.
    static constexpr QX_Error kTable[kMessageCount] = {
        errNoMemory, errNoQuery, errEmptyInput, errNumArg, errFloatDomain, errFloatOverflow,
        errFloatUnderflow, errDivZero, errArith, errIntRange, errStrArg, errVarExpected,
        errVarName, errTooManyDefs, errDefined, errUnknownIdent, errFieldIndex, errFieldAccess,
        errAssignFailed, errReadOnlyField, errNameTooLong, errStringTooLong, errMissingQuote,
        errIllegalChar, errSyntax, errIllegalAssign, errAssignExpected, errThenExpected,
        errDoExpected, errUntilExpected, errSemicolonExpected, errColonExpected, errBraceExpected,
        errParenExpected, errBracketOpenExpected, errBracketCloseExpected, errParListOpen,
        errParListNext, errParListClose, errUserAbort};
    return n >= 0 && n < kMessageCount ? kTable[n] : nullptr;
}

void QX_AssertFail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "QX consistency check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

namespace {
// The C locale, so conversions ignore LC_NUMERIC of the process.
locale_t CLocale() {
    // Created on the first call and kept, so each conversion reuses it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

size_t QX_Utilities::NumberPrefix(const char* text, bool leadingPoint) {
    const char* p = text;
    size_t digits = 0;
    while (IsDecimalDigit(*p)) ++p, ++digits;
    if (*p == '.' && (digits > 0 || leadingPoint)) {
        const char* q = p + 1;
        size_t frac = 0;
        while (IsDecimalDigit(*q)) ++q, ++frac;
        // A point without digits on either side is no number, but "12." counts with its point,
        // giving length 3.
        if (digits + frac > 0) {
            p = q;
            digits += frac;
        }
    }
    if (digits == 0) return 0;
    if (*p == 'e' || *p == 'E') {
        // Looks ahead through q, so an exponent without digits is left out: "1e+" has length 1.
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDecimalDigit(*q)) {
            while (IsDecimalDigit(*q)) ++q;
            p = q;
        }
    }
    return static_cast<size_t>(p - text);
}

long double QX_Utilities::ConvertNumber(const char* text, size_t n, int& err) {
    char small[64];
    std::string big;
    const char* src;
    // Strictly less, as the terminator needs the 64th byte. Cutting the text at n keeps strtold
    // from reading further, for example taking "0x10" as hexadecimal when the prefix is just "0".
    if (n < sizeof small) {
        std::memcpy(small, text, n);
        small[n] = '\0';
        src = small;
    } else {
        big.assign(text, n);
        src = big.c_str();
    }
    // strtold leaves errno alone on success, so an old value would look like a failure.
    errno = 0;
    const long double v = strtold_l(src, nullptr, CLocale());
    err = errno;
    return v;
}

QX_Error QX_Utilities::StrToNum(const char* text, long double& out) {
    const char* p = text;
    while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
    out = 0;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const size_t n = NumberPrefix(p, true);
    // Text without a number is no error; out is already 0.
    if (n == 0) return nullptr;
    int err = 0;
    // Converts from the sign on: for " -3.5kg" n is 3, the length passed is 4 and out becomes
    // -3.5.
    out = ConvertNumber(start, static_cast<size_t>(p - start) + n, err);
    return err ? MathError(out, err) : nullptr;
}

QX_Error QX_Utilities::NumToInt(long double v, int32_t& out) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The test precedes the cut, so 2147483647.5 is an error.
    if (!(v >= -2147483648.0L && v <= 2147483647.0L)) return QX_ErrDefs::errIntRange;
    out = static_cast<int32_t>(v);  // cuts toward zero
    return nullptr;
}

// Never returns null, so call it once a failure is known. With an err other than EDOM, an infinite
// or NaN result counts as overflow.
QX_Error QX_Utilities::MathError(long double result, int err) {
    if (err == EDOM) return QX_ErrDefs::errFloatDomain;
    if (err != ERANGE && std::fabs(result) <= std::numeric_limits<long double>::max())
        return QX_ErrDefs::errNumArg;
    return result == 0 ? QX_ErrDefs::errFloatUnderflow : QX_ErrDefs::errFloatOverflow;
}

void QX_Utilities::FormatNum(long double v, char* buf, size_t size) {
    // uselocale switches the calling thread alone; the old locale must be put back before
    // returning.
    const locale_t old = uselocale(CLocale());
    std::snprintf(buf, size, "%.18Lg", v);
    uselocale(old);
}

void QX_Utilities::Indent(std::ostream& os, int depth) {
    for (int i = 0; i < depth; ++i) os << "  ";
}

// Goes by the node's type, not its numeric meaning: the number 0 is false, the text "0" is true.
bool QX_Utilities::IsTrue(const QX_Expression* value) {
    if (!value) return false;
    if (value->type() == NUM_EXP) return static_cast<const QX_NumExpr*>(value)->val != 0;
    return static_cast<const QX_StrExpr*>(value)->str[0] != '\0';
}

// Unlike IsTrue, needs a node. Whatever is not NUM_EXP is read as a text node, so pass evaluated
// values, not operators.
QX_Error QX_Utilities::ToNumber(const QX_Expression* value, long double& out) {
    QX_ASSERT(value);
    if (value->type() == NUM_EXP) {
        out = static_cast<const QX_NumExpr*>(value)->val;
        return nullptr;
    }
    return StrToNum(static_cast<const QX_StrExpr*>(value)->str, out);
}

// The text "7.9" gives 7. On an error out keeps its old value.
QX_Error QX_Utilities::ToInt(const QX_Expression* value, int32_t& out) {
    long double v = 0;
    if (QX_Error e = ToNumber(value, v)) return e;
    return NumToInt(v, out);
}
