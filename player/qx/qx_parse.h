#pragma once
// Recursive-descent parser of the query language, one token of lookahead.
// Rules nest at most kMaxNesting deep and trees are at most kMaxDepth nodes
// deep, so no input can exhaust the stack here or in the tree's operations.
#include "qx_scan.h"

class QX_Expression;
class QueryExpr;

class QX_ExprBuilder {};

class QX_Parser : public QX_Scanner, public QX_ExprBuilder {
public:
    static constexpr int kMaxNesting = 256;
    static constexpr int kMaxDepth = 1000;

    explicit QX_Parser(QX_DataBase* db) : QX_Scanner(db) {}

    // On success *tree receives the program's tree; an empty program («{ }») gives none.
    QX_Error Parse(const char* text, QX_Expression** tree);

    // Whether a token can begin an operand.
    static bool isPrimTok(uint32_t id);
    static bool isUnaryTok(uint32_t id);
    static bool isCmpTok(uint32_t id);
    static bool isFldTok(uint32_t id);
    static bool isOpnTok(uint32_t id);

    QX_Token actTok;
    QueryExpr* owner = nullptr;

private:
    using Node = QX_Expression*;
    using Rule = QX_Error (QX_Parser::*)(Node*);
    using Join = Node (*)(uint32_t op, Node l, Node r);

    QX_Error Next() { return NextToken(actTok); }
    // Checks a freshly built node against the depth limit (deleting it when over).
    QX_Error Built(Node n, Node* res);

    QX_Error ParseProgram(Node* res);
    QX_Error ParseStatements(Node* res, bool inBlock);
    QX_Error ParseStatement(Node* res);
    QX_Error ParseNested(Node* res);
    QX_Error ParseBody(Node* res);
    QX_Error ParseBlock(Node* res);
    QX_Error ParseIf(Node* res);
    QX_Error ParseWhile(Node* res);
    QX_Error ParseRepeat(Node* res);
    QX_Error ParseDeclaration(Node* res);
    QX_Error ParseExprStatement(Node* res);
    QX_Error ParseAssign(Node* res);
    QX_Error ParseCond(Node* res);
    QX_Error ParseOr(Node* res);
    QX_Error ParseAnd(Node* res);
    QX_Error ParseCompare(Node* res);
    QX_Error ParseAppend(Node* res);
    QX_Error ParseSum(Node* res);
    QX_Error ParseProduct(Node* res);
    QX_Error ParseUnary(Node* res);
    QX_Error ParsePrimary(Node* res);
    QX_Error ParseParen(Node* res);
    QX_Error ParseField(Node* res);
    QX_Error ParseFieldArray(Node* res);
    QX_Error ParseFieldIndex(Node* res);
    QX_Error ParseVariable(Node* res);
    QX_Error ParseCall(Node* res);
    QX_Error ParseMath(Node* res);
    // A left-associative level: operands joined while the token is one of its operators.
    QX_Error ParseChain(Node* res, Rule operand, bool (*isOp)(uint32_t), Join join);
    // An expression one nesting level deeper.
    QX_Error ParseInner(Node* res);

    int nesting_ = 0;
};
