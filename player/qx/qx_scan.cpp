/*
 * Turns query text into tokens for a caller that pulls them one at a time. Building a scanner
 * enters the keywords and math function names into the global symbol table, so a word in the text
 * needs one lookup, and the symbol's type becomes the token code. NextToken then picks a branch by
 * the first character after white space, fills the caller's token and moves inpPtr behind what it
 * read. SetInput has to come first, since until then the input is the empty text and gives
 * TOK_END.
 */
#include "qx_scan.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "qx_dbase.h"
#include "qx_expr.h"
#include "qx_util.h"
#include "sys/StringTable.h"

namespace {
struct Keyword {
    uint32_t stringId;  // 0: fixed text
    const char* fixed;
    int16_t code;
};

// Row i here belongs to entry i of KeywordTexts(); the constructor pairs the two by index.
constexpr Keyword kKeywords[] = {
    {2098, nullptr, TOK_FELD},   {2091, nullptr, TOK_UND},     {2092, nullptr, TOK_ODER},
    {2093, nullptr, TOK_NICHT},  {2109, nullptr, TOK_WENN},    {2110, nullptr, TOK_DANN},
    {2095, nullptr, TOK_SONST},  {2105, nullptr, TOK_SOLANGE}, {2106, nullptr, TOK_MACHE},
    {2107, nullptr, TOK_WIEDERHOLE}, {2108, nullptr, TOK_BIS}, {0, "global", TOK_GLOBAL},
    {0, "var", TOK_VAR},
};
constexpr int kKeywordCount = static_cast<int>(std::size(kKeywords));

// The keyword texts, loaded once and kept for the life of the program.
const char* const* KeywordTexts() {
    static const char* const* texts = [] {
        // String 2091 stands for the whole set: if it is present, the texts already registered are
        // used and the built-in ones are not.
        if (!plat::HasResString(2091)) RegisterQxStrings();
        auto** t = new const char*[kKeywordCount];
        for (int i = 0; i < kKeywordCount; ++i) {
            if (kKeywords[i].stringId == 0) {
                t[i] = kKeywords[i].fixed;
            } else {
                const std::string s = plat::LoadResString(kKeywords[i].stringId);
                // s dies at the end of this pass, so the table needs its own copy, terminator
                // included.
                char* copy = new char[s.size() + 1];
                std::memcpy(copy, s.c_str(), s.size() + 1);
                t[i] = copy;
            }
        }
        return t;
    }();
    return texts;
}

bool IsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsNameStart(char c) {
    // Plain char may be signed; without the cast a byte such as 0xFC would be negative and fail
    // the test, and names could not hold umlauts.
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 0x7F;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDecimalDigit(c); }
// strchr also finds the terminator of its list, so '\0' has to be ruled out first.
bool IsOperatorChar(char c) { return c != '\0' && std::strchr("@?:+-*/&<>=^#$(){}[],;", c) != nullptr; }

// Copies at most QX_TOKEN_TEXT - 1 bytes.
void SetText(QX_Token& tok, const char* s, size_t n) {
    if (n > QX_TOKEN_TEXT - 1) n = QX_TOKEN_TEXT - 1;
    std::memcpy(tok.text, s, n);
    tok.text[n] = '\0';
    tok.len = static_cast<int32_t>(n);
}
}  // namespace

// The numbers of the keyword texts must match those in kKeywords, which loads them by number.
void RegisterQxStrings() {
    static const plat::ResString kStrings[] = {
        {2091, "UND"},
        {2092, "ODER"},
        {2093, "NICHT"},
        {2095, "sonst"},
        {2098, "Feld"},
        {2099, "Parserfehler: "},
        {2100, "Zeichenkette: '"},
        {2101, "Auswertungsfehler: "},
        {2102, "Es ist kein Fehler aufgetreten!"},
        {2105, "solange"},
        {2106, "mache"},
        {2107, "wiederhole"},
        {2108, "bis"},
        {2109, "wenn"},
        {2110, "dann"},
    };
    plat::RegisterStrings(kStrings);
}

// Leaves pos alone, as NextToken sets it right after, and clears just the first byte of text;
// bytes behind the terminator may be left from an earlier token.
void QX_Token::Reset() {
    tokID = TOK_END;
    error = nullptr;
    len = 0;
    sym = nullptr;
    num = 0;
    text[0] = '\0';
}

QX_Scanner::QX_Scanner(QX_DataBase* table) : db(table) {
    QX_ASSERT(table && globalDB);
    const char* const* texts = KeywordTexts();
    // A keyword whose loaded text is empty is left out, as no name in a query could match it.
    for (int i = 0; i < kKeywordCount; ++i)
        if (texts[i][0]) globalDB->AddSymbol(texts[i], 0, kKeywords[i].code, nullptr);
    int n = 0;
    const QX_MathFunc* math = QX_MathFuncs(n);
    for (int i = 0; i < n; ++i) globalDB->AddSymbol(math[i].name, 0, static_cast<int16_t>(math[i].code), nullptr);
}

// Even a bad token moves inpPtr past the text it covers, so a further call goes on behind it. At
// the end of the text inpPtr stays on the terminator, and repeated calls keep giving TOK_END
// without an error.
QX_Error QX_Scanner::NextToken(QX_Token& tok) {
    tok.Reset();
    const char* p = inpPtr;
    while (IsSpace(*p)) ++p;
    // Byte offset of the token itself, taken after the white space is skipped.
    tok.pos = static_cast<int32_t>(p - inpStart);
    if (*p == '\0') {
        inpPtr = p;
        return nullptr;
    }
    const char c = *p;
    if (IsNameStart(c)) {
        const char* start = p;
        while (IsNameChar(*p)) ++p;
        const size_t n = static_cast<size_t>(p - start);
        SetText(tok, start, n);
        // The longest name accepted has 1022 bytes; one of 1023 would still fit the buffer but is
        // refused, because a clipped longer name has that length too.
        if (n >= QX_TOKEN_TEXT - 1) {
            tok.error = QX_ErrDefs::errNameTooLong;
        } else if (QX_Symbol* s = db->Lookup(tok.text)) {
            tok.tokID = static_cast<uint16_t>(s->type);
            tok.sym = s;
        } else {
            tok.error = QX_ErrDefs::errUnknownIdent;
        }
    } else if (c == '"') {
        ++p;
        size_t n = 0;
        bool closed = false;
        // n goes on counting once the buffer is full, so the scan still reaches the closing quote
        // and the excess is known afterwards.
        while (*p) {
            if (*p == '"') {
                closed = true;
                ++p;
                break;
            }
            // A backslash makes the next character literal: \" gives a quote and \n gives the
            // letter n, not a line break.
            if (*p == '\\') {
                // A backslash as the last character has nothing to escape; stepping over the
                // terminator would read past the text.
                if (p[1] == '\0') {
                    ++p;
                    break;
                }
                ++p;
            }
            if (n < QX_TOKEN_TEXT - 1) tok.text[n] = *p;
            ++n;
            ++p;
        }
        const size_t kept = n < QX_TOKEN_TEXT - 1 ? n : QX_TOKEN_TEXT - 1;
        tok.text[kept] = '\0';
        tok.len = static_cast<int32_t>(kept);
        if (!closed) tok.error = QX_ErrDefs::errMissingQuote;
        else if (n >= QX_TOKEN_TEXT - 1) tok.error = QX_ErrDefs::errStringTooLong;
        else tok.tokID = TOK_STRING;
    } else if (IsDecimalDigit(c)) {
        // A sign is a token of its own, and a number cannot start with a point. "1.5e3x" gives
        // 1500 here and leaves x for the next call.
        const size_t n = NumberPrefix(p, false);
        int err = 0;
        tok.num = ConvertNumber(p, n, err);
        // The text may be clipped at 1023 bytes, but num was converted from all n characters.
        SetText(tok, p, n);
        p += n;
        if (err == ERANGE) tok.error = QX_ErrDefs::errFloatOverflow;
        else tok.tokID = TOK_NUMBER;
    } else if (IsOperatorChar(c)) {
        const char d = p[1];
        uint32_t code = 0;
        int width = 1;
        switch (c) {
            case '@': code = TOK_AT; break;
            case '?': code = TOK_QUEST; break;
            // The comma expression sets width to 2 while choosing the code, so both characters of
            // ":=" are consumed; the other two-character operators work alike.
            case ':': code = d == '=' ? (width = 2, TOK_ASSIGN) : TOK_COLON; break;
            case '-': code = TOK_MINUS; break;
            case '+': code = TOK_PLUS; break;
            case '*': code = d == '=' ? (width = 2, TOK_SEARCH) : TOK_MUL; break;
            case '/': code = TOK_DIV; break;
            case '&': code = TOK_APPEND; break;
            case '<':
                code = d == '=' ? (width = 2, TOK_LE) : d == '>' ? (width = 2, TOK_NE) : TOK_LT;
                break;
            case '>': code = d == '=' ? (width = 2, TOK_GE) : TOK_GT; break;
            case '=': code = TOK_EQ; break;
            case '^': code = TOK_UPCASE; break;
            case '#': code = TOK_TONUM; break;
            case '$': code = TOK_TOSTR; break;
            case '(': code = TOK_LPAREN; break;
            case ')': code = TOK_RPAREN; break;
            case '{': code = TOK_LBRACE; break;
            case '}': code = TOK_RBRACE; break;
            case '[': code = TOK_LBRACKET; break;
            case ']': code = TOK_RBRACKET; break;
            case ',': code = TOK_COMMA; break;
            // Just ';' can arrive here: each other character IsOperatorChar admits has its own
            // case.
            default: code = TOK_SEMICOLON; break;
        }
        tok.tokID = code;
        SetText(tok, p, static_cast<size_t>(width));
        p += width;
    } else {
        // Taking the first character unconditionally guarantees progress. Illegal characters that
        // follow directly join the same token, so "!!a" reports "!!" once and then goes on with a.
        const char* start = p++;
        while (*p && !IsSpace(*p) && !IsNameChar(*p) && *p != '"' && !IsOperatorChar(*p) &&
               p - start < QX_TOKEN_TEXT - 1)
            ++p;
        SetText(tok, start, static_cast<size_t>(p - start));
        tok.error = QX_ErrDefs::errIllegalChar;
    }
    // Whichever branch failed, the parser sees the same code; the reason is in error.
    if (tok.error) tok.tokID = TOK_ERROR;
    inpPtr = p;
    return tok.error;
}
