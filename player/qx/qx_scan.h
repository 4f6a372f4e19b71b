#pragma once
// Cuts query text into tokens; names are looked up in the symbol tables.
#include <cstdint>

#include "qx_util.h"

class QX_DataBase;
struct QX_Symbol;

// Token codes beside the symbol types of names (0x1000 field, 0x2000 function, 0x4000 variable).
enum QX_TokenCode : uint32_t {
    TOK_END = 0, TOK_ERROR = 1, TOK_NUMBER = 2, TOK_STRING = 3, TOK_AT = 4, TOK_FELD = 5,
    TOK_QUEST = 10, TOK_COLON = 11, TOK_UND = 12, TOK_ODER = 13, TOK_NICHT = 14,
    TOK_MINUS = 15, TOK_PLUS = 16, TOK_LT = 19, TOK_LE = 20, TOK_EQ = 21, TOK_NE = 22,
    TOK_GE = 23, TOK_GT = 24, TOK_SEARCH = 25, TOK_UPCASE = 26, TOK_TONUM = 27, TOK_TOSTR = 28,
    TOK_LPAREN = 29, TOK_RPAREN = 30, TOK_LBRACE = 31, TOK_RBRACE = 33, TOK_LBRACKET = 34,
    TOK_RBRACKET = 35, TOK_COMMA = 37, TOK_MATH_FIRST = 40, TOK_MATH_LAST = 57,
    TOK_SEMICOLON = 60, TOK_WENN = 61, TOK_DANN = 62, TOK_SONST = 63, TOK_ASSIGN = 64,
    TOK_MUL = 65, TOK_DIV = 66, TOK_APPEND = 67, TOK_GLOBAL = 68, TOK_VAR = 69,
    TOK_SOLANGE = 70, TOK_MACHE = 71, TOK_WIEDERHOLE = 72, TOK_BIS = 73,
    TOK_FIELD = 0x1000, TOK_FUNCTION = 0x2000, TOK_VARIABLE = 0x4000,
};

constexpr int QX_TOKEN_TEXT = 1024;

struct QX_Token {
    uint32_t tokID = TOK_END;
    QX_Error error = nullptr;
    int32_t pos = 0;
    int32_t len = 0;
    QX_Symbol* sym = nullptr;
    long double num = 0;
    char text[QX_TOKEN_TEXT] = {};

    void Reset();
};

class QX_Scanner : public QX_Utilities {
public:
    explicit QX_Scanner(QX_DataBase* db);

    // Reads the next token at inpPtr; returns its error (null for a good token).
    QX_Error NextToken(QX_Token& tok);
    void SetInput(const char* text) { inpStart = inpPtr = text; }

    QX_DataBase* db;
    const char* inpStart = "";
    const char* inpPtr = "";
};

// The query language's texts (keywords and report texts) for the string table.
void RegisterQxStrings();
