// SELECT: cores, compound queries, ORDER BY, FROM with its joins.
#include "platform/sqlserver/parser_internal.h"

namespace tovix::sql::detail {

bool Parser::isAliasToken(const Token &t) const
{
    if (t.kind == Tok::Quoted)
        return true;
    if (t.kind == Tok::Ident)
        return !isReserved(t.raw);
    return false;
}

Select *Parser::parseSelect()
{
    DepthGuard g(*this);
    Select *s = A->select();
    s->pos = cur().pos;
    s->cores.push_back(parseCoreOrParens());
    for (;;) {
        if (isWord("UNION")) {
            ++p;
            if (acceptWord("ALL"))
                s->ops.push_back("UNION ALL");
            else
                s->ops.push_back("UNION");
        } else if (isWord("EXCEPT")) {
            ++p;
            s->ops.push_back("EXCEPT");
        } else if (isWord("INTERSECT")) {
            ++p;
            s->ops.push_back("INTERSECT");
        } else {
            break;
        }
        s->cores.push_back(parseCoreOrParens());
    }
    if (isWord("ORDER") && isWord(peek(), "BY")) {
        p += 2;
        s->orderBy = parseOrderList();
    }
    if (acceptWord("LIMIT")) {
        s->limit = parseExpr();
        if (acceptWord("OFFSET")) {
            s->offset = parseExpr();
        } else if (acceptOp(",")) {
            s->offset = s->limit;
            s->limit = parseExpr();
        }
    }
    if (s->cores.size() == 1 && !s->cores[0]->orderBy.empty()) {
        // (SELECT ... ORDER BY ...) alone in parentheses
    }
    return s;
}

SelectCore *Parser::parseCoreOrParens()
{
    if (isOp("(")) {
        auto pos = cur().pos;
        ++p;
        Select *inner = parseSelect();
        expectOp(")");
        if (inner->cores.size() == 1 && inner->orderBy.empty() && !inner->limit) {
            return inner->cores[0];
        }
        SelectCore *c = A->core();
        Expr *star = mk(EK::Star, pos);
        c->items.push_back({star, {}, false, {}});
        TableRef *d = A->table();
        d->kind = TableRef::Derived;
        d->sub = inner;
        d->alias = "__u";
        d->pos = pos;
        c->from = d;
        return c;
    }
    return parseCore();
}

std::vector<OrderItem> Parser::parseOrderList()
{
    std::vector<OrderItem> list;
    do {
        OrderItem o;
        o.expr = parseExpr();
        if (acceptWord("DESC"))
            o.desc = true;
        else
            acceptWord("ASC");
        list.push_back(o);
    } while (acceptOp(","));
    return list;
}

SelectCore *Parser::parseCore()
{
    expectWord("SELECT");
    SelectCore *c = A->core();
    if (acceptWord("DISTINCT"))
        c->distinct = true;
    else
        acceptWord("ALL");
    if (isWord("TOP")) {
        ++p;
        if (acceptOp("(")) {
            c->top = parseExpr();
            expectOp(")");
        } else {
            if (cur().kind != Tok::Number && cur().kind != Tok::Variable)
                fail();
            c->top = parsePrimary();
        }
        if (acceptWord("PERCENT"))
            c->topPercent = true;
        if (acceptWord("WITH"))
            expectWord("TIES");
    }
    do {
        c->items.push_back(parseSelectItem());
    } while (acceptOp(","));
    if (isWord("INTO")) {
        ++p;
        c->into = takeObjectName(false);
    }
    if (acceptWord("FROM"))
        c->from = parseFrom();
    if (acceptWord("WHERE"))
        c->where = parseExpr();
    if (isWord("GROUP") && isWord(peek(), "BY")) {
        p += 2;
        do {
            c->groupBy.push_back(parseExpr());
        } while (acceptOp(","));
    }
    if (acceptWord("HAVING"))
        c->having = parseExpr();
    return c;
}

SelectItem Parser::parseSelectItem()
{
    SelectItem it;
    // @v = expr assigns the variable
    if (cur().kind == Tok::Variable && isOp(peek(), "=")) {
        it.assign = lower(cur().text);
        p += 2;
        it.expr = parseExpr();
        return it;
    }
    // alias = expr
    if ((cur().kind == Tok::Ident && !isReserved(cur().raw)) || cur().kind == Tok::Quoted
        || cur().kind == Tok::String) {
        if (isOp(peek(), "=")) {
            it.alias = cur().text;
            it.hasAlias = true;
            p += 2;
            it.expr = parseExpr();
            return it;
        }
    }
    it.expr = parseExpr();
    if (it.expr->kind == EK::Star)
        return it;
    if (acceptWord("AS")) {
        const Token &t = cur();
        if (t.kind == Tok::Ident || t.kind == Tok::Quoted || t.kind == Tok::String) {
            it.alias = t.text;
            it.hasAlias = true;
            ++p;
        } else {
            fail();
        }
    } else if (isAliasToken(cur()) || cur().kind == Tok::String) {
        it.alias = cur().text;
        it.hasAlias = true;
        ++p;
    }
    return it;
}

TableRef *Parser::parseFrom()
{
    TableRef *left = parseJoinChain();
    while (isOp(",")) {
        auto pos = cur().pos;
        ++p;
        TableRef *j = A->table();
        j->kind = TableRef::Join;
        j->joinType.assign(1, ',');
        j->left = left;
        j->right = parseJoinChain();
        j->pos = pos;
        left = j;
    }
    return left;
}

std::string Parser::joinStart(size_t &len) const
{
    const Token &a = cur();
    if (a.kind != Tok::Ident)
        return {};
    if (ieq(a.raw, "JOIN")) {
        len = 1;
        return "INNER";
    }
    if (ieq(a.raw, "INNER") && isWord(peek(), "JOIN")) {
        len = 2;
        return "INNER";
    }
    if (ieq(a.raw, "CROSS") && isWord(peek(), "JOIN")) {
        len = 2;
        return "CROSS";
    }
    for (const char *kw : {"LEFT", "RIGHT", "FULL"}) {
        if (ieq(a.raw, kw)) {
            if (isWord(peek(), "JOIN")) {
                len = 2;
                return kw;
            }
            if (isWord(peek(), "OUTER") && isWord(peek(2), "JOIN")) {
                len = 3;
                return kw;
            }
        }
    }
    return {};
}

TableRef *Parser::parseJoinChain()
{
    TableRef *left = parseTablePrimary();
    for (;;) {
        size_t len = 0;
        std::string type = joinStart(len);
        if (type.empty())
            break;
        auto pos = cur().pos;
        p += len;
        TableRef *j = A->table();
        j->kind = TableRef::Join;
        j->joinType = type;
        j->left = left;
        j->pos = pos;
        if (type == "CROSS") {
            j->right = parseTablePrimary();
        } else {
            // the right side may hold joins that close with their own
            // ON before the ON of this one
            j->right = parseJoinChain();
            expectWord("ON");
            j->on = parseExpr();
        }
        left = j;
    }
    return left;
}

void Parser::parseTableAlias(TableRef *t)
{
    if (acceptWord("AS")) {
        t->alias = takeName(true);
    } else if (isAliasToken(cur())) {
        t->alias = cur().text;
        ++p;
    }
    // table hints: WITH (NOLOCK, INDEX(name)); one index by name is kept,
    // the others are passed over
    if (isWord("WITH") && isOp(peek(), "(")) {
        p += 2;
        int depth = 1;
        while (!atEnd() && depth > 0) {
            if (depth == 1 && isWord("INDEX") && (isOp(peek(), "(") || isOp(peek(), "="))) {
                ++p;
                const bool listed = acceptOp("(") || (acceptOp("=") && acceptOp("("));
                std::vector<std::string> names;
                bool byName = true;
                do {
                    if (atEnd())
                        break;
                    const Token &n = cur();
                    byName = byName && (n.kind == Tok::Ident || n.kind == Tok::Quoted);
                    names.push_back(n.text);
                    ++p;
                } while (listed && acceptOp(","));
                if (listed)
                    expectOp(")");
                if (names.size() == 1 && byName)
                    t->indexHint = names.front();
                continue;
            }
            if (isOp("("))
                ++depth;
            else if (isOp(")"))
                --depth;
            ++p;
        }
    }
}

TableRef *Parser::parseTablePrimary()
{
    DepthGuard g(*this);
    const Token &t = cur();
    if (isOp("(")) {
        ++p;
        if (isWord("SELECT") || (isOp("(") && startsSelectInParens())) {
            TableRef *d = A->table();
            d->kind = TableRef::Derived;
            d->pos = t.pos;
            d->sub = parseSelect();
            expectOp(")");
            parseTableAlias(d);
            if (!d->alias.empty() && isOp("("))
                d->columnNames = parseNameList();
            return d;
        }
        TableRef *inner = parseFrom();
        expectOp(")");
        return inner;
    }
    TableRef *r = A->table();
    r->kind = TableRef::Table;
    r->pos = t.pos;
    r->name = takeObjectName(true);
    parseTableAlias(r);
    return r;
}

} // namespace tovix::sql::detail
