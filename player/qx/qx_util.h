#pragma once
// Shared ground of the query language: error values and their messages, the
// host's field count and function type, number and text conversions.
#include <cstdint>
#include <cstddef>
#include <iosfwd>
#include <limits>

// An error is a pointer to one of the constant messages below (1252 bytes);
// null is success. Errors are compared by identity, never by text.
using QX_Error = const char*;

static_assert(std::numeric_limits<long double>::digits == 64, "numbers are 80-bit long doubles");

// '0' to '9', whatever the locale says.
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

class QX_ErrDefs {
public:
    static constexpr char errNoMemory[] = "Speicherreservierung fehlgeschlagen";
    static constexpr char errNoQuery[] = "keine g\xFCltige Abfrage definiert";
    static constexpr char errEmptyInput[] = "leerer Eingabestring";
    static constexpr char errNumArg[] = "numerisches Argument erwartet";
    static constexpr char errFloatDomain[] = "Gleitkomma-Argument nicht im erlaubten Bereich";
    static constexpr char errFloatOverflow[] = "Gleitkomma-Wertebereich \xFC" "berschritten";
    static constexpr char errFloatUnderflow[] = "Gleitkomma-Wertebereich unterschritten";
    static constexpr char errDivZero[] = "Division durch 0";
    static constexpr char errArith[] = "Arithmetischer Fehler";
    static constexpr char errIntRange[] = "Integer-Wertebereich \xFC" "berschritten";
    static constexpr char errStrArg[] = "String-Argument erwartet";
    static constexpr char errVarExpected[] = "'var' erwartet";
    static constexpr char errVarName[] = "Variablen-Name erwartet";
    static constexpr char errTooManyDefs[] = "maximal m\xF6gliche Anzahl an Definitionen \xFC" "berschritten";
    static constexpr char errDefined[] = "Identifier ist bereits definiert";
    static constexpr char errUnknownIdent[] = "unbekannter Identifier";
    static constexpr char errFieldIndex[] = "illegaler Feldindex";
    static constexpr char errFieldAccess[] = "Feld-Zugriff fehlgeschlagen";
    static constexpr char errAssignFailed[] = "Zuweisung fehlgeschlagen";
    static constexpr char errReadOnlyField[] = "Zuweisung an schreibgesch\xFCtztes Feld";
    static constexpr char errNameTooLong[] = "Eingabe-Name zu lang";
    static constexpr char errStringTooLong[] = "Eingabe-String zu lang";
    static constexpr char errMissingQuote[] = "fehlendes Anf\xFChrungszeichen am Stringende";
    static constexpr char errIllegalChar[] = "illegales Zeichen";
    static constexpr char errSyntax[] = "Syntax Fehler";
    static constexpr char errIllegalAssign[] = "illegale Zuweisung";
    static constexpr char errAssignExpected[] = "':=' Zuweisung";
    static constexpr char errThenExpected[] = "'dann' erwartet";
    static constexpr char errDoExpected[] = "'mache' erwartet";
    static constexpr char errUntilExpected[] = "'bis' erwartet";
    static constexpr char errSemicolonExpected[] = "';' erwartet";
    static constexpr char errColonExpected[] = "':' erwartet";
    static constexpr char errBraceExpected[] = "'}' erwartet";
    static constexpr char errParenExpected[] = "')' erwartet";
    static constexpr char errBracketOpenExpected[] = "'[' erwartet";
    static constexpr char errBracketCloseExpected[] = "']' erwartet";
    static constexpr char errParListOpen[] = "'(' als Anfang der Parameterliste erwartet";
    static constexpr char errParListNext[] = "',' bzw. Parameter erwartet";
    static constexpr char errParListClose[] = "')' als Ende der Parameterliste erwartet";
    static constexpr char errUserAbort[] = "Abbruch durch Benutzer!";

    static constexpr int kMessageCount = 40;
    // The messages in their fixed order (0 .. 39).
    static QX_Error Message(int n);
};

// Number of fields a host offers; indices run from 0 to QX_FIELDS - 1.
extern int QX_FIELDS;

// A host function: result place, user value, up to four argument texts (null
// beyond the function's parameter count). The result text (or null for the
// empty text) must stay valid until the function returns.
using QX_HostFunction = QX_Error (*)(const char** result, int32_t userData, const char* p0, const char* p1,
                                     const char* p2, const char* p3);
constexpr int QX_PARMAX = 4;

// Consistency checks of the language: a failure is a fault of this code.
[[noreturn]] void QX_AssertFail(const char* what, const char* file, int line);
#define QX_ASSERT(cond) ((cond) ? (void)0 : QX_AssertFail(#cond, __FILE__, __LINE__))

class QX_Expression;

// Steps of one evaluation: a node evaluated, 256 bytes of text made, or 4 bytes
// of text collated.
struct QX_EvalState {
    static constexpr long long kDefaultBudget = 1000000;
    // Collating a byte costs about 64 times as much as making one.
    static constexpr size_t kCollateWeight = 64;
    long long budget = kDefaultBudget;
    long long steps = 0;
    size_t bytes = 0;

    bool Step() { return ++steps <= budget; }
    bool Made(size_t n) {
        bytes += n;
        steps += static_cast<long long>(bytes / 256);
        bytes %= 256;
        return steps <= budget;
    }
    // Charged before two texts of a and b bytes are collated: both up to the
    // shorter one's end (twice when they tie), the rest of the longer only converted.
    bool Collated(size_t a, size_t b) {
        const size_t shorter = a < b ? a : b;
        return Made(2 * shorter * kCollateWeight + (a + b - 2 * shorter));
    }
};

// Longest text "&" makes.
constexpr size_t QX_MAX_TEXT = 16u * 1024u * 1024u;

class QX_Utilities {
public:
    // Truth of a value node: numbers other than 0, texts that are not empty. No value is false.
    static bool IsTrue(const QX_Expression* value);
    static QX_Error ToNumber(const QX_Expression* value, long double& out);
    static QX_Error ToInt(const QX_Expression* value, int32_t& out);
    // Leading white space, an optional sign, digits with an optional point and an
    // optional exponent; the rest is ignored. No number at all is 0.
    static QX_Error StrToNum(const char* text, long double& out);
    // -2147483648 .. 2147483647, fraction cut toward zero.
    static QX_Error NumToInt(long double v, int32_t& out);
    // Error of a conversion or math function: err is the errno it left.
    static QX_Error MathError(long double result, int err);
    // "%.18Lg" in the C locale into buf (at least 32 bytes).
    static void FormatNum(long double v, char* buf, size_t size);
    static void Indent(std::ostream& os, int depth);
    // Converts the longest number prefix of the scanner's form at text (digits,
    // optional point and digits, optional exponent); the length taken, 0 when none.
    static size_t NumberPrefix(const char* text, bool leadingPoint);
    // Converts exactly the n characters at text (a number prefix) in the C locale.
    static long double ConvertNumber(const char* text, size_t n, int& err);
};
