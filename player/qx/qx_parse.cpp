/*
 * Turns query text into an expression tree by recursive descent, one method for each grammar rule.
 * Binding grows tighter from ParseAssign through the choice, or, and, comparison, append, sum and
 * product rules down to ParseUnary and ParsePrimary. A rule starts with actTok on its first token
 * and leaves it on the token behind its text. On an error it deletes what it has built and leaves
 * the caller's pointer untouched. Two limits bound the work: nesting_ for the recursion of the
 * parser and the depth of finished nodes for the tree.
 */
#include "qx_parse.h"

#include "qx_dbase.h"
#include "qx_expr.h"

namespace {
using E = QX_ErrDefs;

// One level of rule nesting; over the limit the parse ends as out of memory.
class Nest {
public:
    // The level goes up even when it exceeds the limit, and the destructor takes it back on every
    // return path, so the count stays balanced. The guard must be a named local; a temporary would
    // end at once.
    explicit Nest(int& level) : level_(level) { ++level_; }
    ~Nest() { --level_; }
    bool ok() const { return level_ <= QX_Parser::kMaxNesting; }

private:
    int& level_;
};
}  // namespace

bool QX_Parser::isUnaryTok(uint32_t id) {
    return id == TOK_NICHT || id == TOK_UPCASE || id == TOK_TONUM || id == TOK_TOSTR || id == TOK_PLUS ||
           id == TOK_MINUS;
}
// A range test: it depends on the comparison token codes lying side by side, from TOK_LT to
// TOK_SEARCH.
bool QX_Parser::isCmpTok(uint32_t id) { return id >= TOK_LT && id <= TOK_SEARCH; }
bool QX_Parser::isFldTok(uint32_t id) { return id == TOK_FELD || id == TOK_AT || id == TOK_FIELD; }
bool QX_Parser::isOpnTok(uint32_t id) { return id >= TOK_MATH_FIRST && id <= TOK_MATH_LAST; }
// Names the same tokens that ParsePrimary accepts, so a new kind of primary has to be added in
// both places.
bool QX_Parser::isPrimTok(uint32_t id) {
    return id == TOK_NUMBER || id == TOK_STRING || id == TOK_LPAREN || id == TOK_VARIABLE || id == TOK_FUNCTION ||
           isFldTok(id) || isOpnTok(id);
}

// Takes over n in either case: it is stored in *res or deleted with its operands, so a caller must
// not touch those operands afterwards. The check is needed besides nesting_ because a long chain
// such as 1 + 1 + 1 is read by a loop, yet adds a tree level per operator.
QX_Error QX_Parser::Built(Node n, Node* res) {
    if (n->depth > kMaxDepth) {
        QX_Delete(n);
        return E::errNoMemory;
    }
    *res = n;
    return nullptr;
}

QX_Error QX_Parser::Parse(const char* text, QX_Expression** tree) {
    QX_ASSERT(text && tree);
    SetInput(text);
    *tree = nullptr;
    nesting_ = 0;
    // Loads the first token; the rules below all expect actTok to be filled.
    if (QX_Error e = Next()) return e;
    if (actTok.tokID == TOK_END) return E::errEmptyInput;
    // Success can still leave *tree null: a text of just an empty block is not empty input, but it
    // contributes no node.
    return ParseProgram(tree);
}

QX_Error QX_Parser::ParseProgram(Node* res) { return ParseStatements(res, false); }

// Folds statements to the left into QX_SeqExpr nodes. Inside a block it stops on the closing brace
// without consuming it; at the top level a closing brace falls through to the expression rules and
// ends as a syntax error.
QX_Error QX_Parser::ParseStatements(Node* res, bool inBlock) {
    Node acc = nullptr;
    for (;;) {
        if (inBlock && actTok.tokID == TOK_RBRACE) break;
        if (actTok.tokID == TOK_END) {
            if (!inBlock) break;
            QX_Delete(acc);
            return E::errBraceExpected;
        }
        Node s = nullptr;
        if (QX_Error e = ParseStatement(&s)) {
            QX_Delete(acc);
            return e;
        }
        if (!acc) {
            acc = s;  // an empty block first contributes nothing
            continue;
        }
        // A sequence needs two real operands, so an empty block after the first statement gets a
        // placeholder: a statement followed by an empty block becomes seq(a, none).
        if (!s) s = new QX_NoneExpr;
        // acc already belongs to the new node here, so a failing Built has deleted it too and no
        // further cleanup may follow.
        if (QX_Error e = Built(new QX_SeqExpr(acc, s), &acc)) return e;
    }
    *res = acc;
    return nullptr;
}

QX_Error QX_Parser::ParseStatement(Node* res) {
    switch (actTok.tokID) {
        case TOK_LBRACE: return ParseBlock(res);
        case TOK_WENN: return ParseIf(res);
        case TOK_GLOBAL:
        case TOK_VAR: return ParseDeclaration(res);
        case TOK_SOLANGE: return ParseWhile(res);
        case TOK_WIEDERHOLE: return ParseRepeat(res);
        // Everything else is tried as an expression; a token that cannot start one is reported by
        // ParsePrimary.
        default: return ParseExprStatement(res);
    }
}

// Reads the single statement under a branch or loop and makes sure the result is not null, which
// ParseStatement alone does not promise for an empty block.
QX_Error QX_Parser::ParseBody(Node* res) {
    Nest nest(nesting_);
    if (!nest.ok()) return E::errNoMemory;
    Node s = nullptr;
    if (QX_Error e = ParseStatement(&s)) return e;
    *res = s ? s : new QX_NoneExpr;
    return nullptr;
}

QX_Error QX_Parser::ParseBlock(Node* res) {
    Nest nest(nesting_);
    if (!nest.ok()) return E::errNoMemory;
    if (QX_Error e = Next()) return e;
    Node body = nullptr;
    if (QX_Error e = ParseStatements(&body, true)) return e;
    // ParseStatements succeeds inside a block only on the closing brace, so this skips the brace
    // without testing for it. *res becomes null for an empty block.
    if (QX_Error e = Next()) {
        QX_Delete(body);
        return e;
    }
    *res = body;
    return nullptr;
}

QX_Error QX_Parser::ParseIf(Node* res) {
    if (QX_Error e = Next()) return e;
    Node c = nullptr, t = nullptr, f = nullptr;
    if (QX_Error e = ParseAssign(&c)) return e;
    QX_Error err = nullptr;
    if (actTok.tokID != TOK_DANN) err = E::errThenExpected;
    if (!err) err = Next();
    if (!err) err = ParseBody(&t);
    // A nested statement has already taken any else that follows it, so an else belongs to the
    // nearest open condition.
    if (!err && actTok.tokID == TOK_SONST) {
        err = Next();
        if (!err) err = ParseBody(&f);
    }
    // f needs no deletion: reading it is the last step that can fail, and a failing rule leaves it
    // null. t may be set when the token after the else keyword fails.
    if (err) {
        QX_Delete(c);
        QX_Delete(t);
        return err;
    }
    return Built(new QX_CondExpr(c, t, f), res);
}

QX_Error QX_Parser::ParseWhile(Node* res) {
    if (QX_Error e = Next()) return e;
    Node c = nullptr, body = nullptr;
    if (QX_Error e = ParseAssign(&c)) return e;
    QX_Error err = nullptr;
    if (actTok.tokID != TOK_MACHE) err = E::errDoExpected;
    if (!err) err = Next();
    if (!err) err = ParseBody(&body);
    if (err) {
        QX_Delete(c);
        return err;
    }
    return Built(new QX_WhileExpr(c, body), res);
}

QX_Error QX_Parser::ParseRepeat(Node* res) {
    if (QX_Error e = Next()) return e;
    Node body = nullptr, c = nullptr;
    if (QX_Error e = ParseBody(&body)) return e;
    QX_Error err = nullptr;
    if (actTok.tokID != TOK_BIS) err = E::errUntilExpected;
    if (!err) err = Next();
    // The condition ends the statement, so it is read together with its semicolon, unlike the
    // condition of ParseWhile.
    if (!err) err = ParseExprStatement(&c);
    if (err) {
        QX_Delete(body);
        return err;
    }
    return Built(new QX_RepeatExpr(body, c), res);
}

QX_Error QX_Parser::ParseDeclaration(Node* res) {
    const bool global = actTok.tokID == TOK_GLOBAL;
    // An unknown name is the normal case for a declaration, so this error is kept and judged below
    // instead of being returned at once.
    QX_Error err = Next();
    if (global) {
        // After the global keyword only TOK_VAR may follow, so an unknown name here means that
        // this keyword is absent.
        if (err == E::errUnknownIdent) return E::errVarExpected;
        if (err) return err;
        if (actTok.tokID != TOK_VAR) return E::errVarExpected;
        err = Next();
    }
    QX_VarDesc* var = nullptr;
    if (err == E::errUnknownIdent) {
        // A new name becomes a variable now, holding 0 until the text runs.
        auto* zero = new QX_NumExpr(0);
        // On success the variable takes over the zero node; on failure it is still ours to delete.
        if (QX_Error e = db->DefineVariable(actTok.text, global ? 1 : 0, zero, &var)) {
            QX_Delete(zero);
            return e;
        }
    } else if (err) {
        return err;
    } else if (actTok.tokID == TOK_VARIABLE) {
        // Declaring a known variable again reuses its descriptor. No new definition is made, so
        // the global keyword changes nothing in this case.
        var = static_cast<QX_VarDesc*>(actTok.sym->pntr);
    } else {
        return E::errVarName;
    }
    Node target = new QX_VarExpr(var);
    Node value = nullptr;
    err = Next();
    if (!err && actTok.tokID != TOK_ASSIGN) err = E::errAssignExpected;
    if (!err) err = Next();
    if (!err) err = ParseExprStatement(&value);
    if (err) {
        QX_Delete(target);
        return err;
    }
    return Built(new QX_AssExpr(target, value), res);
}

QX_Error QX_Parser::ParseExprStatement(Node* res) {
    Node e = nullptr;
    if (QX_Error err = ParseAssign(&e)) return err;
    // The semicolon is required after the last statement too, at the end of the text as well as
    // before a closing brace.
    QX_Error err = actTok.tokID == TOK_SEMICOLON ? Next() : E::errSemicolonExpected;
    if (err) {
        QX_Delete(e);
        return err;
    }
    *res = e;
    return nullptr;
}

// The entry for expressions inside other expressions. Parentheses, arguments, indexes, branches
// and assigned values come through here, so each such step counts against kMaxNesting.
QX_Error QX_Parser::ParseInner(Node* res) {
    Nest nest(nesting_);
    if (!nest.ok()) return E::errNoMemory;
    return ParseAssign(res);
}

QX_Error QX_Parser::ParseAssign(Node* res) {
    Node left = nullptr;
    if (QX_Error e = ParseCond(&left)) return e;
    if (actTok.tokID != TOK_ASSIGN) {
        *res = left;
        return nullptr;
    }
    // The target is checked before the value is read. The value goes back through ParseAssign, so
    // chained assignments group to the right: the target a gets the result of the assignment to b.
    QX_Error err = left->canAss() ? Next() : E::errIllegalAssign;
    Node value = nullptr;
    if (!err) err = ParseInner(&value);
    if (err) {
        QX_Delete(left);
        return err;
    }
    return Built(new QX_AssExpr(left, value), res);
}

QX_Error QX_Parser::ParseCond(Node* res) {
    Node c = nullptr;
    if (QX_Error e = ParseOr(&c)) return e;
    if (actTok.tokID != TOK_QUEST) {
        *res = c;
        return nullptr;
    }
    Node t = nullptr, f = nullptr;
    QX_Error err = Next();
    // Both branches may hold assignments and further choices, so a ? b : c ? d : e is read as a ?
    // b : (c ? d : e).
    if (!err) err = ParseInner(&t);
    if (!err && actTok.tokID != TOK_COLON) err = E::errColonExpected;
    if (!err) err = Next();
    if (!err) err = ParseInner(&f);
    if (err) {
        QX_Delete(c);
        QX_Delete(t);
        return err;
    }
    return Built(new QX_IfExpr(c, t, f), res);
}

// Reads operands joined by operators of one level and groups them to the left: 8 - 3 - 2 first
// makes sub(8, 3), then sub(sub(8, 3), 2), which is 3. With no operator it passes the single
// operand through.
QX_Error QX_Parser::ParseChain(Node* res, Rule operand, bool (*isOp)(uint32_t), Join join) {
    Node l = nullptr;
    if (QX_Error e = (this->*operand)(&l)) return e;
    while (isOp(actTok.tokID)) {
        // Saved now, because Next replaces the current token before the node is made.
        const uint32_t op = actTok.tokID;
        Node r = nullptr;
        QX_Error err = Next();
        if (!err) err = (this->*operand)(&r);
        // Once join has run, l and r belong to the new node and Built cleans up on failure. The
        // else branch deletes l only when an earlier step failed, and r is then still null.
        if (!err) err = Built(join(op, l, r), &l);
        else QX_Delete(l);
        if (err) return err;
    }
    *res = l;
    return nullptr;
}

// Each level names the next tighter rule as its operand, so a or b and c becomes or(a, and(b, c)).
QX_Error QX_Parser::ParseOr(Node* res) {
    return ParseChain(
        res, &QX_Parser::ParseAnd, [](uint32_t op) { return op == TOK_ODER; },
        [](uint32_t op, Node l, Node r) -> Node { return new QX_OrExpr(l, r); });
}

QX_Error QX_Parser::ParseAnd(Node* res) {
    return ParseChain(
        res, &QX_Parser::ParseCompare, [](uint32_t op) { return op == TOK_UND; },
        [](uint32_t op, Node l, Node r) -> Node { return new QX_AndExpr(l, r); });
}

// Takes at most one comparison. In a < b < c it returns after b with the second operator still
// current, and a statement then reports a missing semicolon.
QX_Error QX_Parser::ParseCompare(Node* res) {
    Node l = nullptr;
    if (QX_Error e = ParseAppend(&l)) return e;
    const uint32_t op = actTok.tokID;
    if (!isCmpTok(op)) {
        *res = l;
        return nullptr;
    }
    Node r = nullptr;
    QX_Error err = Next();
    if (!err) err = ParseAppend(&r);
    if (err) {
        QX_Delete(l);
        return err;
    }
    Node n;
    switch (op) {
        case TOK_LT: n = new QX_LtExpr(l, r); break;
        case TOK_LE: n = new QX_LeExpr(l, r); break;
        case TOK_EQ: n = new QX_EqExpr(l, r); break;
        case TOK_NE: n = new QX_NeExpr(l, r); break;
        case TOK_GE: n = new QX_GeExpr(l, r); break;
        case TOK_GT: n = new QX_GtExpr(l, r); break;
        // TOK_SEARCH ends up here, being the comparison token without a case of its own.
        default: n = new QX_SearchExpr(l, r); break;
    }
    return Built(n, res);
}

// Appending binds looser than a sum, so in a text joined with 1 + 2 the sum is formed first and
// then appended.
QX_Error QX_Parser::ParseAppend(Node* res) {
    return ParseChain(
        res, &QX_Parser::ParseSum, [](uint32_t op) { return op == TOK_APPEND; },
        [](uint32_t op, Node l, Node r) -> Node { return new QX_AppExpr(l, r); });
}

QX_Error QX_Parser::ParseSum(Node* res) {
    // The cast in the join function gives both arms of the choice a common pointer type; the two
    // node classes are not convertible to each other.
    return ParseChain(
        res, &QX_Parser::ParseProduct, [](uint32_t op) { return op == TOK_PLUS || op == TOK_MINUS; },
        [](uint32_t op, Node l, Node r) -> Node { return op == TOK_PLUS ? static_cast<Node>(new QX_AddExpr(l, r)) : new QX_SubExpr(l, r); });
}

QX_Error QX_Parser::ParseProduct(Node* res) {
    return ParseChain(
        res, &QX_Parser::ParseUnary, [](uint32_t op) { return op == TOK_MUL || op == TOK_DIV; },
        [](uint32_t op, Node l, Node r) -> Node { return op == TOK_MUL ? static_cast<Node>(new QX_MulExpr(l, r)) : new QX_DivExpr(l, r); });
}

// Prefix operators nest to the right and bind tighter than any operator between two operands, so a
// negated a compared with b is lt(not(a), b).
QX_Error QX_Parser::ParseUnary(Node* res) {
    const uint32_t op = actTok.tokID;
    if (!isUnaryTok(op)) return ParsePrimary(res);
    Nest nest(nesting_);
    if (!nest.ok()) return E::errNoMemory;
    if (QX_Error e = Next()) return e;
    Node a = nullptr;
    if (QX_Error e = ParseUnary(&a)) return e;
    switch (op) {
        case TOK_NICHT: return Built(new QX_NotExpr(a), res);
        case TOK_UPCASE: return Built(new QX_UpcaseExpr(a), res);
        case TOK_TONUM: return Built(new QX_ToNumExpr(a), res);
        case TOK_TOSTR: return Built(new QX_ToStrExpr(a), res);
        default: break;
    }
    // Signs apply to number literals only, in place.
    auto* num = dynamic_cast<QX_NumExpr*>(a);
    if (!num) {
        QX_Delete(a);
        return E::errNumArg;
    }
    if (op == TOK_MINUS) num->val = -num->val;
    *res = num;
    return nullptr;
}

QX_Error QX_Parser::ParsePrimary(Node* res) {
    const uint32_t id = actTok.tokID;
    // Math functions are a range of token codes, so they are sorted out before the switch.
    if (isOpnTok(id)) return ParseMath(res);
    Node n = nullptr;
    switch (id) {
        case TOK_NUMBER: n = new QX_NumExpr(actTok.num); break;
        case TOK_STRING:
            // The text is copied by its length while the token is still current; the Next below
            // moves on to another one.
            n = QX_StrExpr::Copy(actTok.text, static_cast<size_t>(actTok.len));
            if (!n) return E::errNoMemory;
            break;
        case TOK_FELD: return ParseFieldArray(res);
        case TOK_AT: return ParseFieldIndex(res);
        case TOK_FIELD: return ParseField(res);
        case TOK_LPAREN: return ParseParen(res);
        case TOK_FUNCTION: return ParseCall(res);
        case TOK_VARIABLE: return ParseVariable(res);
        default: return E::errSyntax;
    }
    // Reached only by the number and text cases, which consist of one token. The other rules
    // return above because they advance by themselves.
    if (QX_Error e = Next()) {
        QX_Delete(n);
        return e;
    }
    *res = n;
    return nullptr;
}

QX_Error QX_Parser::ParseParen(Node* res) {
    if (QX_Error e = Next()) return e;
    Node inner = nullptr;
    if (QX_Error e = ParseInner(&inner)) return e;
    QX_Error err = actTok.tokID == TOK_RPAREN ? Next() : E::errParenExpected;
    if (err) {
        QX_Delete(inner);
        return err;
    }
    *res = inner;
    return nullptr;
}

QX_Error QX_Parser::ParseField(Node* res) {
    const auto* fld = static_cast<const QX_FldDesc*>(actTok.sym->pntr);
    // Checked before the node is made, so a QX_FIdxExpr built here holds a usable field number.
    if (fld->index < 0 || fld->index >= QX_FIELDS) return E::errFieldIndex;
    Node n = new QX_FIdxExpr(owner, fld->index);
    if (QX_Error e = Next()) {
        QX_Delete(n);
        return e;
    }
    *res = n;
    return nullptr;
}

QX_Error QX_Parser::ParseFieldArray(Node* res) {
    if (QX_Error e = Next()) return e;
    if (actTok.tokID != TOK_LBRACKET) return E::errBracketOpenExpected;
    if (QX_Error e = Next()) return e;
    Node index = nullptr;
    if (QX_Error e = ParseInner(&index)) return e;
    if (actTok.tokID != TOK_RBRACKET) {
        QX_Delete(index);
        return E::errBracketCloseExpected;
    }
    Node n = nullptr;
    // From here the index belongs to the field node, so the failure path below deletes n alone.
    if (QX_Error e = Built(new QX_FArrExpr(owner, index), &n)) return e;
    if (QX_Error e = Next()) {
        QX_Delete(n);
        return e;
    }
    *res = n;
    return nullptr;
}

QX_Error QX_Parser::ParseFieldIndex(Node* res) {
    if (QX_Error e = Next()) return e;
    // Only a number literal may follow, which lets the conversion and the range check take place
    // now instead of at each evaluation.
    if (actTok.tokID != TOK_NUMBER) return E::errNumArg;
    int32_t idx = 0;
    if (QX_Error e = NumToInt(actTok.num, idx)) return e;
    if (idx < 0 || idx >= QX_FIELDS) return E::errFieldIndex;
    Node n = new QX_FIdxExpr(owner, idx);
    if (QX_Error e = Next()) {
        QX_Delete(n);
        return e;
    }
    *res = n;
    return nullptr;
}

QX_Error QX_Parser::ParseVariable(Node* res) {
    Node n = new QX_VarExpr(static_cast<QX_VarDesc*>(actTok.sym->pntr));
    if (QX_Error e = Next()) {
        QX_Delete(n);
        return e;
    }
    *res = n;
    return nullptr;
}

QX_Error QX_Parser::ParseCall(Node* res) {
    auto* fnc = static_cast<QX_FncDesc*>(actTok.sym->pntr);
    // The slots start out null, so drop can run over the whole array whichever argument failed.
    // npar must not exceed QX_PARMAX.
    Node args[QX_PARMAX] = {};
    auto drop = [&](QX_Error e) {
        for (Node& a : args) QX_Delete(a);
        return e;
    };
    if (QX_Error e = Next()) return e;
    // A function without parameters is written without parentheses; an opening one would be left
    // for the caller as an unexpected token.
    if (fnc->npar > 0) {
        if (actTok.tokID != TOK_LPAREN) return E::errParListOpen;
        for (int i = 0; i < fnc->npar; ++i) {
            if (i > 0 && actTok.tokID != TOK_COMMA) return drop(E::errParListNext);
            // Skips the opening parenthesis in the first round and the comma in later ones. With
            // npar 2, a single argument ends in errParListNext and a third one in errParListClose.
            if (QX_Error e = Next()) return drop(e);
            if (QX_Error e = ParseInner(&args[i])) return drop(e);
        }
        if (actTok.tokID != TOK_RPAREN) return drop(E::errParListClose);
        if (QX_Error e = Next()) return drop(e);
    }
    return Built(new QX_FncExpr(fnc, args), res);
}

QX_Error QX_Parser::ParseMath(Node* res) {
    // Looked up before Next, while actTok still holds the function's code.
    const QX_MathFunc* f = QX_FindMath(static_cast<int>(actTok.tokID));
    QX_ASSERT(f);
    if (QX_Error e = Next()) return e;
    if (actTok.tokID != TOK_LPAREN) return E::errParListOpen;
    if (QX_Error e = Next()) return e;
    Node a = nullptr, b = nullptr;
    if (QX_Error e = ParseInner(&a)) return e;
    QX_Error err = nullptr;
    if (f->nargs == 2) {
        if (actTok.tokID != TOK_COMMA) err = E::errParListNext;
        if (!err) err = Next();
        if (!err) err = ParseInner(&b);
    }
    if (!err && actTok.tokID != TOK_RPAREN) err = E::errParListClose;
    if (err) {
        QX_Delete(a);
        QX_Delete(b);
        return err;
    }
    Node n = nullptr;
    // a and b pass to the new node here, before the closing parenthesis is skipped, so the last
    // failure path deletes only n.
    if (QX_Error e = Built(f->nargs == 2 ? static_cast<Node>(new QX_Opn2Expr(f, a, b)) : new QX_Opn1Expr(f, a), &n))
        return e;
    if (QX_Error e = Next()) {
        QX_Delete(n);
        return e;
    }
    *res = n;
    return nullptr;
}
