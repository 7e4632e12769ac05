// Expressions: operators by precedence, predicates, CASE, primaries.
#include "platform/sqlserver/parser_internal.h"

namespace tovix::sql::detail {

Expr *Parser::parseExpr()
{
    DepthGuard g(*this);
    return parseOr();
}

Expr *Parser::parseOr()
{
    Expr *l = parseAnd();
    while (isWord("OR")) {
        auto pos = cur().pos;
        ++p;
        Expr *e = mk(EK::Binary, pos);
        e->op = "OR";
        e->args = {l, parseAnd()};
        l = e;
    }
    return l;
}

Expr *Parser::parseAnd()
{
    Expr *l = parseNot();
    while (isWord("AND")) {
        auto pos = cur().pos;
        ++p;
        Expr *e = mk(EK::Binary, pos);
        e->op = "AND";
        e->args = {l, parseNot()};
        l = e;
    }
    return l;
}

Expr *Parser::parseNot()
{
    if (isWord("NOT")) {
        auto pos = cur().pos;
        ++p;
        Expr *inner = parseNot();
        if (inner->kind == EK::Exists && !inner->neg) {
            inner->neg = true;
            return inner;
        }
        Expr *e = mk(EK::Unary, pos);
        e->op = "NOT";
        e->args = {inner};
        return e;
    }
    return parsePredicate();
}

bool Parser::isCompareOp(const Token &t)
{
    if (t.kind != Tok::Op)
        return false;
    auto r = t.raw;
    return r == "=" || r == "<>" || r == "!=" || r == "<" || r == ">" || r == "<=" || r == ">="
        || r == "!<" || r == "!>";
}

Expr *Parser::parsePredicate()
{
    Expr *l = parseAdditive();
    for (;;) {
        const Token &t = cur();
        if (isCompareOp(t)) {
            ++p;
            Expr *e = mk(EK::Binary, t.pos);
            std::string op(t.raw);
            if (op == "!=")
                op = "<>";
            else if (op == "!<")
                op = ">=";
            else if (op == "!>")
                op = "<=";
            e->op = op;
            e->args = {l, parseAdditive()};
            l = e;
            continue;
        }
        bool neg = false;
        size_t save = p;
        if (isWord("NOT")) {
            neg = true;
            ++p;
        }
        if (isWord("LIKE")) {
            auto pos = cur().pos;
            ++p;
            Expr *e = mk(EK::Binary, pos);
            e->op = "LIKE";
            e->neg = neg;
            e->args = {l, parseAdditive()};
            if (acceptWord("ESCAPE"))
                e->args.push_back(parseAdditive());
            l = e;
            continue;
        }
        if (isWord("BETWEEN")) {
            auto pos = cur().pos;
            ++p;
            Expr *e = mk(EK::Between, pos);
            e->neg = neg;
            Expr *lo = parseAdditive();
            expectWord("AND");
            Expr *hi = parseAdditive();
            e->args = {l, lo, hi};
            l = e;
            continue;
        }
        if (isWord("IN")) {
            auto pos = cur().pos;
            ++p;
            expectOp("(");
            if (isWord("SELECT")) {
                Expr *e = mk(EK::InSelect, pos);
                e->neg = neg;
                e->args = {l};
                e->sub = parseSelect();
                expectOp(")");
                l = e;
            } else {
                Expr *e = mk(EK::InList, pos);
                e->neg = neg;
                e->args = {l};
                do {
                    e->args.push_back(parseExpr());
                } while (acceptOp(","));
                expectOp(")");
                l = e;
            }
            continue;
        }
        if (neg) {
            p = save;
            break;
        }
        if (isWord("IS")) {
            auto pos = cur().pos;
            ++p;
            Expr *e = mk(EK::IsNull, pos);
            e->neg = acceptWord("NOT");
            expectWord("NULL");
            e->args = {l};
            l = e;
            continue;
        }
        break;
    }
    return l;
}

Expr *Parser::parseAdditive()
{
    Expr *l = parseMultiplicative();
    for (;;) {
        const Token &t = cur();
        if (t.kind == Tok::Op && (t.raw == "+" || t.raw == "-" || t.raw == "||" || t.raw == "&"
                                  || t.raw == "|" || t.raw == "^")) {
            ++p;
            Expr *e = mk(EK::Binary, t.pos);
            e->op = std::string(t.raw);
            e->args = {l, parseMultiplicative()};
            l = e;
            continue;
        }
        break;
    }
    return l;
}

Expr *Parser::parseMultiplicative()
{
    Expr *l = parseUnary();
    for (;;) {
        const Token &t = cur();
        if (t.kind == Tok::Op && (t.raw == "*" || t.raw == "/" || t.raw == "%")) {
            ++p;
            Expr *e = mk(EK::Binary, t.pos);
            e->op = std::string(t.raw);
            e->args = {l, parseUnary()};
            l = e;
            continue;
        }
        break;
    }
    return l;
}

Expr *Parser::parseUnary()
{
    DepthGuard g(*this);
    const Token &t = cur();
    if (t.kind == Tok::Op && (t.raw == "-" || t.raw == "+" || t.raw == "~")) {
        ++p;
        Expr *operand = parseUnary();
        if (t.raw == "+")
            return operand;
        if (t.raw == "-" && operand->kind == EK::Number && operand->text[0] != '-') {
            operand->text.insert(operand->text.begin(), '-');
            operand->pos = t.pos;
            return operand;
        }
        Expr *e = mk(EK::Unary, t.pos);
        e->op = std::string(t.raw);
        e->args = {operand};
        return e;
    }
    return parsePrimary();
}

Expr *Parser::parseCase()
{
    Expr *e = mk(EK::Case, cur().pos);
    ++p; // CASE
    if (!isWord("WHEN")) {
        e->hasBase = true;
        e->args.push_back(parseExpr());
    }
    if (!isWord("WHEN"))
        fail();
    while (acceptWord("WHEN")) {
        e->args.push_back(parseExpr());
        expectWord("THEN");
        e->args.push_back(parseExpr());
    }
    if (acceptWord("ELSE")) {
        e->hasElse = true;
        e->args.push_back(parseExpr());
    }
    expectWord("END");
    return e;
}

Expr *Parser::parsePrimary()
{
    const Token &t = cur();
    switch (t.kind) {
    case Tok::Number: {
        ++p;
        Expr *e = mk(EK::Number, t.pos);
        e->text = t.text;
        return e;
    }
    case Tok::Binary: {
        ++p;
        Expr *e = mk(EK::Blob, t.pos);
        e->text = t.text.substr(2);
        return e;
    }
    case Tok::String: {
        ++p;
        Expr *e = mk(EK::String, t.pos);
        e->text = t.text;
        return e;
    }
    case Tok::Variable: {
        ++p;
        Expr *e = mk(EK::Variable, t.pos);
        e->text = lower(t.text);
        return e;
    }
    case Tok::Op:
        if (t.raw == "(") {
            ++p;
            if (isWord("SELECT") || (isOp("(") && startsSelectInParens())) {
                Expr *e = mk(EK::Subquery, t.pos);
                e->sub = parseSelect();
                expectOp(")");
                return e;
            }
            Expr *e = mk(EK::Paren, t.pos);
            e->args = {parseExpr()};
            expectOp(")");
            return e;
        }
        if (t.raw == "*") {
            ++p;
            return mk(EK::Star, t.pos);
        }
        fail();
    case Tok::Ident:
        if (ieq(t.raw, "NULL")) {
            ++p;
            return mk(EK::Null, t.pos);
        }
        if (ieq(t.raw, "CASE"))
            return parseCase();
        if (ieq(t.raw, "EXISTS")) {
            ++p;
            Expr *e = mk(EK::Exists, t.pos);
            expectOp("(");
            e->sub = parseSelect();
            expectOp(")");
            return e;
        }
        if ((ieq(t.raw, "CONVERT") || ieq(t.raw, "TRY_CONVERT")) && isOp(peek(), "(")) {
            p += 2;
            Expr *e = mk(EK::Convert, t.pos);
            e->op = upper(t.raw);
            e->type = parseType();
            expectOp(",");
            e->args.push_back(parseExpr());
            if (acceptOp(","))
                e->args.push_back(parseExpr());
            expectOp(")");
            return e;
        }
        if (ieq(t.raw, "CAST") && isOp(peek(), "(")) {
            p += 2;
            Expr *e = mk(EK::Convert, t.pos);
            e->args.push_back(parseExpr());
            expectWord("AS");
            e->type = parseType();
            expectOp(")");
            return e;
        }
        if (isOp(peek(), "(") && (!isReserved(t.raw) || ieq(t.raw, "LEFT") || ieq(t.raw, "RIGHT"))) {
            // function call
            p += 2;
            std::string name = upper(t.raw);
            if (name == "COUNT" && isOp("*")) {
                ++p;
                expectOp(")");
                Expr *e = mk(EK::CountStar, t.pos);
                e->op = name;
                parseOver(e);
                return e;
            }
            Expr *e = mk(EK::Function, t.pos);
            e->op = name;
            if (acceptWord("DISTINCT"))
                e->distinct = true;
            else
                acceptWord("ALL");
            if (!isOp(")")) {
                do {
                    e->args.push_back(parseExpr());
                } while (acceptOp(","));
            }
            expectOp(")");
            parseOver(e);
            return e;
        }
        if (isReserved(t.raw))
            fail();
        [[fallthrough]];
    case Tok::Quoted:
    case Tok::TempName:
        return parseColumnRef();
    default:
        fail();
    }
}

void Parser::parseOver(Expr *call)
{
    if (!isWord("OVER"))
        return;
    WindowSpec *w = A->window();
    w->pos = cur().pos;
    ++p;
    expectOp("(");
    if (isWord("PARTITION") && isWord(peek(), "BY")) {
        p += 2;
        do {
            w->partitionBy.push_back(parseExpr());
        } while (acceptOp(","));
    }
    if (isWord("ORDER") && isWord(peek(), "BY")) {
        p += 2;
        w->orderBy = parseOrderList();
    }
    if (isWord("ROWS") || isWord("RANGE")) {
        w->framePos = cur().pos;
        w->unit = upper(cur().raw);
        ++p;
        if (acceptWord("BETWEEN")) {
            w->start = parseFrameBound();
            expectWord("AND");
            w->end = parseFrameBound();
        } else {
            // the start alone: the frame ends at the current row
            w->start = parseFrameBound();
            if (w->start.kind == FrameBound::Following || w->start.kind == FrameBound::UnboundedFollowing)
                fail(p - 1);
        }
    }
    expectOp(")");
    call->over = w;
}

FrameBound Parser::parseFrameBound()
{
    FrameBound b;
    if (acceptWord("UNBOUNDED")) {
        if (acceptWord("PRECEDING"))
            b.kind = FrameBound::UnboundedPreceding;
        else if (acceptWord("FOLLOWING"))
            b.kind = FrameBound::UnboundedFollowing;
        else
            fail();
        return b;
    }
    if (acceptWord("CURRENT")) {
        expectWord("ROW");
        b.kind = FrameBound::CurrentRow;
        return b;
    }
    if (cur().kind != Tok::Number || cur().text.find_first_not_of("0123456789") != std::string::npos)
        fail();
    b.offset = cur().text;
    ++p;
    if (acceptWord("PRECEDING"))
        b.kind = FrameBound::Preceding;
    else if (acceptWord("FOLLOWING"))
        b.kind = FrameBound::Following;
    else
        fail();
    return b;
}

bool Parser::startsSelectInParens() const
{
    size_t i = p;
    while (i < toks.size() && isOp(toks[i], "("))
        ++i;
    return i < toks.size() && isWord(toks[i], "SELECT");
}

Expr *Parser::parseColumnRef()
{
    const Token &first = cur();
    std::vector<std::string> parts;
    parts.push_back(first.text);
    ++p;
    while (isOp(".")) {
        ++p;
        if (isOp("*")) {
            ++p;
            Expr *e = mk(EK::Star, first.pos);
            e->qual = parts.back();
            return e;
        }
        if (isOp(".")) // db..t
            continue;
        const Token &t = cur();
        if (t.kind == Tok::Ident || t.kind == Tok::Quoted || t.kind == Tok::TempName) {
            parts.push_back(t.text);
            ++p;
        } else {
            fail();
        }
    }
    Expr *e = mk(EK::Column, first.pos);
    e->text = parts.back();
    if (parts.size() >= 2)
        e->qual = parts[parts.size() - 2];
    return e;
}

} // namespace tovix::sql::detail
