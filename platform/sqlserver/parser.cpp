#include "platform/sqlserver/parser.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovix::sql::detail {

namespace {

// Sorted upper-case words that end an expression or a table source.
constexpr std::array kReserved = {
    "ADD",       "ALL",      "ALTER",     "AND",      "AS",        "ASC",      "BACKUP",
    "BEGIN",     "BETWEEN",  "BREAK",     "BY",       "CASE",      "CLOSE",    "COMMIT",
    "CONSTRAINT", "CONTINUE", "CREATE",   "CROSS",    "DEALLOCATE", "DECLARE", "DEFAULT",
    "DELETE",    "DESC",     "DISTINCT",  "DROP",     "ELSE",      "END",      "EXCEPT",
    "EXEC",      "EXECUTE",  "EXISTS",    "FETCH",    "FOR",       "FROM",     "FULL",
    "GO",        "GOTO",     "GROUP",     "HAVING",   "IF",        "IN",       "INNER",
    "INSERT",    "INTERSECT", "INTO",     "IS",       "JOIN",      "LEFT",     "LIKE",
    "LIMIT",     "NOT",      "NULL",      "OFFSET",   "ON",        "OPEN",     "OPTION",
    "OR",        "ORDER",    "OUTER",     "PRINT",    "RAISERROR", "RETURN",   "RIGHT",
    "ROLLBACK",  "SELECT",   "SET",       "THEN",     "TOP",       "TRUNCATE", "UNION",
    "UPDATE",    "USE",      "VALUES",    "WHEN",     "WHERE",     "WHILE",    "WITH",
};

struct Parser {
    std::string_view src;
    std::vector<Token> toks;
    size_t p = 0;
    Arena *A = nullptr;

    const Token &cur() const { return toks[p]; }
    const Token &peek(size_t k = 1) const { return toks[std::min(p + k, toks.size() - 1)]; }
    bool atEnd() const { return cur().kind == Tok::End; }

    [[noreturn]] void fail(size_t at) const
    {
        ParseError e;
        size_t i = at;
        if (toks[i].kind == Tok::End && i > 0)
            --i;
        const Token &t = toks[i];
        e.pos = t.pos;
        if (t.kind == Tok::End) {
            e.near = "";
        } else {
            e.near = std::string(t.raw.substr(0, 64));
            e.keyword = t.kind == Tok::Ident && isReserved(t.raw);
        }
        throw e;
    }
    [[noreturn]] void fail() const { fail(p); }

    bool isWord(const Token &t, std::string_view kw) const { return t.kind == Tok::Ident && ieq(t.raw, kw); }
    bool isWord(std::string_view kw) const { return isWord(cur(), kw); }
    bool isOp(const Token &t, std::string_view op) const { return t.kind == Tok::Op && t.raw == op; }
    bool isOp(std::string_view op) const { return isOp(cur(), op); }

    bool acceptWord(std::string_view kw)
    {
        if (isWord(kw)) {
            ++p;
            return true;
        }
        return false;
    }
    bool acceptOp(std::string_view op)
    {
        if (isOp(op)) {
            ++p;
            return true;
        }
        return false;
    }
    void expectWord(std::string_view kw)
    {
        if (!acceptWord(kw))
            fail();
    }
    void expectOp(std::string_view op)
    {
        if (!acceptOp(op))
            fail();
    }

    // A name: plain word (not reserved), [quoted], "quoted", #temp, @var (as table variable)
    bool isNameToken(const Token &t, bool allowReserved = false) const
    {
        if (t.kind == Tok::Quoted || t.kind == Tok::TempName)
            return true;
        if (t.kind == Tok::Ident)
            return allowReserved || !isReserved(t.raw);
        return false;
    }

    std::string takeName(bool allowReserved = false)
    {
        const Token &t = cur();
        if (!isNameToken(t, allowReserved))
            fail();
        ++p;
        return t.text;
    }

    // dotted object name: [db.][schema.]name; returns the last part
    std::string takeObjectName(bool allowVariable)
    {
        if (allowVariable && cur().kind == Tok::Variable) {
            std::string n = cur().text;
            ++p;
            return n;
        }
        std::string name = takeName(true);
        while (isOp(".")) {
            ++p;
            if (isOp(".")) // db..table
                continue;
            name = takeName(true);
        }
        return name;
    }

    // ---- types -------------------------------------------------------
    TypeName parseType()
    {
        TypeName t;
        const Token &tk = cur();
        if (tk.kind != Tok::Ident && tk.kind != Tok::Quoted)
            fail();
        t.name = upper(tk.text);
        ++p;
        while (isOp(".")) { // sys.varchar
            ++p;
            t.name = upper(takeName(true));
        }
        // two-word types: double precision, national char varying ...
        if (t.name == "DOUBLE" && isWord("PRECISION")) {
            ++p;
            t.name = "FLOAT";
        }
        if (isOp("(")) {
            ++p;
            if (isWord("MAX")) {
                ++p;
                t.length = -2;
            } else {
                if (cur().kind != Tok::Number)
                    fail();
                t.length = std::atoi(cur().text.c_str());
                ++p;
                if (acceptOp(",")) {
                    if (cur().kind != Tok::Number)
                        fail();
                    t.scale = std::atoi(cur().text.c_str());
                    ++p;
                }
            }
            expectOp(")");
        }
        return t;
    }

    // ---- expressions ---------------------------------------------------
    Expr *mk(EK k, std::uint32_t pos)
    {
        Expr *e = A->expr();
        e->kind = k;
        e->pos = pos;
        return e;
    }

    int depth = 0;

    // Nesting limit: deep input is refused instead of exhausting the stack.
    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &ps) : p(ps)
        {
            if (++p.depth > 200) {
                ParseError e;
                e.pos = p.cur().pos;
                e.message = "查询语句嵌套层数过多。";
                throw e;
            }
        }
        ~DepthGuard() { --p.depth; }
    };

    Expr *parseExpr()
    {
        DepthGuard g(*this);
        return parseOr();
    }

    Expr *parseOr()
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

    Expr *parseAnd()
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

    Expr *parseNot()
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

    static bool isCompareOp(const Token &t)
    {
        if (t.kind != Tok::Op)
            return false;
        auto r = t.raw;
        return r == "=" || r == "<>" || r == "!=" || r == "<" || r == ">" || r == "<=" || r == ">="
            || r == "!<" || r == "!>";
    }

    Expr *parsePredicate()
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

    Expr *parseAdditive()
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

    Expr *parseMultiplicative()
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

    Expr *parseUnary()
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

    Expr *parseCase()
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

    Expr *parsePrimary()
    {
        const Token &t = cur();
        switch (t.kind) {
        case Tok::Number: {
            ++p;
            Expr *e = mk(EK::Number, t.pos);
            e->text = t.text;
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

    bool startsSelectInParens() const
    {
        size_t i = p;
        while (i < toks.size() && isOp(toks[i], "("))
            ++i;
        return i < toks.size() && isWord(toks[i], "SELECT");
    }

    // name [. name]* [. *]
    Expr *parseColumnRef()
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

    // ---- SELECT ----------------------------------------------------------
    bool isAliasToken(const Token &t) const
    {
        if (t.kind == Tok::Quoted)
            return true;
        if (t.kind == Tok::Ident)
            return !isReserved(t.raw);
        return false;
    }

    Select *parseSelect()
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

    SelectCore *parseCoreOrParens()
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

    std::vector<OrderItem> parseOrderList()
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

    SelectCore *parseCore()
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

    SelectItem parseSelectItem()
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

    // ---- FROM --------------------------------------------------------------
    TableRef *parseFrom()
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

    // Returns the join kind at the cursor without consuming, or empty.
    std::string joinStart(size_t &len) const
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

    TableRef *parseJoinChain()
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

    void parseTableAlias(TableRef *t)
    {
        if (acceptWord("AS")) {
            t->alias = takeName(true);
        } else if (isAliasToken(cur())) {
            t->alias = cur().text;
            ++p;
        }
        // table hints: WITH (NOLOCK)
        if (isWord("WITH") && isOp(peek(), "(")) {
            p += 2;
            int depth = 1;
            while (!atEnd() && depth > 0) {
                if (isOp("("))
                    ++depth;
                else if (isOp(")"))
                    --depth;
                ++p;
            }
        }
    }

    TableRef *parseTablePrimary()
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

    // ---- statements ------------------------------------------------------
    Stmt *mkStmt(Stmt::Kind k, std::uint32_t pos)
    {
        Stmt *s = A->stmt();
        s->kind = k;
        s->pos = pos;
        return s;
    }

    void skipSemicolons()
    {
        while (acceptOp(";")) {
        }
    }

    Stmt *parseStatement()
    {
        DepthGuard g(*this);
        const Token &t = cur();
        Stmt *s = parseStatementInner();
        s->pos = t.pos;
        s->endPos = toks[p > 0 ? p - 1 : 0].pos + std::uint32_t(toks[p > 0 ? p - 1 : 0].raw.size());
        return s;
    }

    Stmt *parseStatementInner()
    {
        const Token &t = cur();
        if (t.kind == Tok::Op && t.raw == "(" && startsSelectInParens()) {
            Stmt *s = mkStmt(Stmt::Select, t.pos);
            s->select = parseSelect();
            return s;
        }
        if (t.kind != Tok::Ident)
            fail();
        std::string kw = upper(t.raw);
        if (kw == "SELECT") {
            Stmt *s = mkStmt(Stmt::Select, t.pos);
            s->select = parseSelect();
            return s;
        }
        if (kw == "WITH")
            fail(); // common table expressions are not supported
        if (kw == "INSERT")
            return parseInsert();
        if (kw == "UPDATE")
            return parseUpdate();
        if (kw == "DELETE")
            return parseDelete();
        if (kw == "CREATE")
            return parseCreate();
        if (kw == "DROP")
            return parseDrop();
        if (kw == "IF")
            return parseIf();
        if (kw == "BEGIN") {
            if (isWord(peek(), "TRAN") || isWord(peek(), "TRANSACTION")) {
                p += 2;
                if (cur().kind == Tok::Ident && !isReserved(cur().raw))
                    ++p;
                return mkStmt(Stmt::Nop, t.pos);
            }
            ++p;
            Stmt *s = mkStmt(Stmt::Block, t.pos);
            skipSemicolons();
            while (!isWord("END")) {
                if (atEnd())
                    fail();
                s->body.push_back(parseStatement());
                skipSemicolons();
            }
            ++p; // END
            return s;
        }
        if (kw == "COMMIT") {
            ++p;
            if (acceptWord("TRAN") || acceptWord("TRANSACTION") || acceptWord("WORK")) {
                if (cur().kind == Tok::Ident && !isReserved(cur().raw))
                    ++p;
            }
            return mkStmt(Stmt::Nop, t.pos);
        }
        if (kw == "DECLARE")
            return parseDeclare();
        if (kw == "SET")
            return parseSet();
        if (kw == "EXEC" || kw == "EXECUTE")
            return parseExec();
        if (kw == "RAISERROR")
            return parseRaiserror();
        if (kw == "BACKUP")
            return parseBackup();
        if (kw == "RETURN") {
            ++p;
            Stmt *s = mkStmt(Stmt::Return, t.pos);
            if (!atEnd() && !isOp(";") && !startsStatement() && !isWord("END") && !isWord("ELSE"))
                s->value = parseExpr();
            return s;
        }
        if (kw == "PRINT") {
            ++p;
            Stmt *s = mkStmt(Stmt::Print, t.pos);
            s->value = parseExpr();
            return s;
        }
        if (kw == "TRUNCATE") {
            ++p;
            expectWord("TABLE");
            Stmt *s = mkStmt(Stmt::Truncate, t.pos);
            s->target = takeObjectName(false);
            return s;
        }
        fail();
    }

    bool startsStatement() const
    {
        const Token &t = cur();
        if (t.kind != Tok::Ident)
            return false;
        static constexpr std::array kStarts = {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE",
                                               "DROP", "IF", "BEGIN", "DECLARE", "SET", "EXEC",
                                               "EXECUTE", "RAISERROR", "BACKUP", "RETURN",
                                               "PRINT", "TRUNCATE", "COMMIT", "WITH"};
        for (const char *k : kStarts)
            if (ieq(t.raw, k))
                return true;
        return false;
    }

    Stmt *parseInsert()
    {
        Stmt *s = mkStmt(Stmt::Insert, cur().pos);
        ++p; // INSERT
        acceptWord("INTO");
        s->target = takeObjectName(true);
        if (isOp("(") && !startsSelectInParens()) {
            ++p;
            do {
                s->columns.push_back(takeName(true));
                // t.col in a column list
                while (acceptOp("."))
                    s->columns.back() = takeName(true);
            } while (acceptOp(","));
            expectOp(")");
        }
        if (acceptWord("VALUES")) {
            do {
                expectOp("(");
                std::vector<Expr *> row;
                do {
                    if (isWord("DEFAULT")) {
                        ++p;
                        row.push_back(nullptr);
                    } else {
                        row.push_back(parseExpr());
                    }
                } while (acceptOp(","));
                expectOp(")");
                s->values.push_back(std::move(row));
            } while (acceptOp(","));
            return s;
        }
        if (isWord("DEFAULT") && isWord(peek(), "VALUES")) {
            p += 2;
            s->defaultValues = true;
            return s;
        }
        if (isWord("SELECT") || isOp("(")) {
            s->select = parseSelect();
            return s;
        }
        if (isWord("EXEC") || isWord("EXECUTE")) {
            s->execSource = parseExec();
            return s;
        }
        fail();
    }

    Stmt *parseUpdate()
    {
        Stmt *s = mkStmt(Stmt::Update, cur().pos);
        ++p; // UPDATE
        if (isWord("TOP")) {
            ++p;
            expectOp("(");
            s->top = parseExpr();
            expectOp(")");
        }
        s->target = takeObjectName(true);
        if (isWord("WITH") && isOp(peek(), "(")) {
            TableRef dummy;
            parseTableAlias(&dummy);
        }
        expectWord("SET");
        do {
            SetItem it;
            const Token &t = cur();
            if (t.kind == Tok::Variable) {
                it.isVariable = true;
                it.column = lower(t.text);
                ++p;
                expectOp("=");
                // SET @v = col = expr
                if ((cur().kind == Tok::Ident || cur().kind == Tok::Quoted) && isOp(peek(), "=")) {
                    it.alsoColumn = cur().text;
                    p += 2;
                }
                it.value = parseExpr();
            } else {
                std::string name = takeName(true);
                while (acceptOp(".")) {
                    it.qual = name;
                    name = takeName(true);
                }
                it.column = name;
                const Token &op = cur();
                if (op.kind == Tok::Op && (op.raw == "+" || op.raw == "-" || op.raw == "*" || op.raw == "/")
                    && isOp(peek(), "=")) {
                    // col += e
                    p += 2;
                    Expr *colRef = mk(EK::Column, t.pos);
                    colRef->text = name;
                    colRef->qual = it.qual;
                    Expr *e = mk(EK::Binary, op.pos);
                    e->op = std::string(op.raw);
                    e->args = {colRef, parseExpr()};
                    it.value = e;
                } else {
                    expectOp("=");
                    if (isWord("DEFAULT") || isWord("NULL")) {
                        if (isWord("DEFAULT")) {
                            ++p;
                            it.value = nullptr;
                        } else {
                            it.value = parseExpr();
                        }
                    } else {
                        it.value = parseExpr();
                    }
                }
            }
            s->sets.push_back(it);
        } while (acceptOp(","));
        if (acceptWord("FROM"))
            s->from = parseFrom();
        if (acceptWord("WHERE"))
            s->where = parseExpr();
        return s;
    }

    Stmt *parseDelete()
    {
        Stmt *s = mkStmt(Stmt::Delete, cur().pos);
        ++p; // DELETE
        if (isWord("TOP")) {
            ++p;
            expectOp("(");
            s->top = parseExpr();
            expectOp(")");
        }
        acceptWord("FROM");
        s->target = takeObjectName(true);
        if (acceptWord("FROM"))
            s->from = parseFrom();
        if (acceptWord("WHERE"))
            s->where = parseExpr();
        return s;
    }

    TableDef *parseTableBody(const std::string &name)
    {
        TableDef *td = A->tableDef();
        td->name = name;
        expectOp("(");
        do {
            if (isOp(")"))
                break; // trailing comma
            if (isWord("CONSTRAINT") || isWord("PRIMARY") || isWord("UNIQUE") || isWord("FOREIGN")
                || isWord("CHECK") || isWord("INDEX")) {
                parseTableConstraint(td);
                continue;
            }
            ColumnDef c;
            c.name = takeName(true);
            c.type = parseType();
            parseColumnOptions(c, td);
            td->columns.push_back(std::move(c));
        } while (acceptOp(","));
        expectOp(")");
        // ON [PRIMARY], TEXTIMAGE_ON ...
        while (isWord("ON") || isWord("TEXTIMAGE_ON")) {
            ++p;
            takeName(true);
        }
        return td;
    }

    std::vector<std::string> parseNameList()
    {
        std::vector<std::string> cols;
        expectOp("(");
        do {
            cols.push_back(takeName(true));
            if (!acceptWord("ASC"))
                acceptWord("DESC");
        } while (acceptOp(","));
        expectOp(")");
        return cols;
    }

    void skipParens()
    {
        expectOp("(");
        int depth = 1;
        while (!atEnd() && depth > 0) {
            if (isOp("("))
                ++depth;
            else if (isOp(")"))
                --depth;
            ++p;
        }
    }

    void parseTableConstraint(TableDef *td)
    {
        std::string cname;
        if (acceptWord("CONSTRAINT"))
            cname = takeName(true);
        if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            td->pkName = cname;
            td->pkColumns = parseNameList();
            skipIndexOptions();
        } else if (acceptWord("UNIQUE")) {
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            td->uniques.push_back({cname, parseNameList()});
            skipIndexOptions();
        } else if (acceptWord("FOREIGN")) {
            expectWord("KEY");
            parseNameList();
            expectWord("REFERENCES");
            takeObjectName(false);
            if (isOp("("))
                parseNameList();
            while (isWord("ON")) {
                ++p;
                ++p; // DELETE / UPDATE
                if (acceptWord("NO"))
                    expectWord("ACTION");
                else if (!acceptWord("CASCADE")) {
                    acceptWord("SET");
                    ++p;
                }
            }
        } else if (acceptWord("CHECK")) {
            skipParens();
        } else if (acceptWord("DEFAULT")) {
            // CONSTRAINT DF_x DEFAULT (v) FOR col
            Expr *v = parseDefaultValue();
            expectWord("FOR");
            std::string col = takeName(true);
            for (auto &c : td->columns)
                if (ieq(upper(c.name), upper(col)))
                    c.defaultValue = v;
        } else {
            fail();
        }
    }

    void skipIndexOptions()
    {
        if (isWord("WITH") && isOp(peek(), "(")) {
            ++p;
            skipParens();
        }
        while (isWord("ON") && !isOp(peek(), "(")) {
            ++p;
            takeName(true);
        }
    }

    Expr *parseDefaultValue()
    {
        return parseUnary();
    }

    void parseColumnOptions(ColumnDef &c, TableDef *td)
    {
        for (;;) {
            if (acceptWord("NOT")) {
                expectWord("NULL");
                c.notNull = true;
            } else if (acceptWord("NULL")) {
            } else if (acceptWord("IDENTITY")) {
                c.identity = true;
                if (acceptOp("(")) {
                    if (cur().kind == Tok::Number)
                        c.identitySeed = std::atoll(cur().text.c_str());
                    parseExpr();
                    if (acceptOp(","))
                        parseExpr();
                    expectOp(")");
                }
            } else if (isWord("CONSTRAINT")) {
                ++p;
                std::string cname = takeName(true);
                if (acceptWord("PRIMARY")) {
                    expectWord("KEY");
                    if (!acceptWord("CLUSTERED"))
                        acceptWord("NONCLUSTERED");
                    c.primaryKey = true;
                    td->pkName = cname;
                    td->pkColumns = {c.name};
                } else if (acceptWord("DEFAULT")) {
                    c.defaultValue = parseDefaultValue();
                } else if (acceptWord("UNIQUE")) {
                    td->uniques.push_back({cname, {c.name}});
                } else if (acceptWord("CHECK")) {
                    skipParens();
                } else {
                    fail();
                }
            } else if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                c.primaryKey = true;
                td->pkColumns = {c.name};
            } else if (acceptWord("UNIQUE")) {
                c.unique = true;
            } else if (acceptWord("DEFAULT")) {
                c.defaultValue = parseDefaultValue();
            } else if (acceptWord("COLLATE")) {
                takeName(true);
            } else if (acceptWord("CHECK")) {
                skipParens();
            } else if (acceptWord("REFERENCES")) {
                takeObjectName(false);
                if (isOp("("))
                    parseNameList();
            } else if (acceptWord("ROWGUIDCOL")) {
            } else {
                break;
            }
        }
    }

    Stmt *parseCreate()
    {
        auto pos = cur().pos;
        ++p; // CREATE
        if (acceptWord("TABLE")) {
            Stmt *s = mkStmt(Stmt::CreateTable, pos);
            s->target = takeObjectName(false);
            s->table = parseTableBody(s->target);
            return s;
        }
        if (acceptWord("VIEW")) {
            Stmt *s = mkStmt(Stmt::CreateView, pos);
            s->target = takeObjectName(false);
            if (isOp("(") )
                s->columns = parseNameList();
            expectWord("AS");
            size_t bodyStart = cur().pos;
            s->select = parseSelect();
            s->sourceText = std::string(src.substr(bodyStart, toks[p].pos - bodyStart));
            return s;
        }
        if (acceptWord("PROC") || acceptWord("PROCEDURE")) {
            Stmt *s = mkStmt(Stmt::CreateProcedure, pos);
            s->procName = takeObjectName(false);
            bool paren = acceptOp("(");
            while (cur().kind == Tok::Variable) {
                ProcParam pp;
                pp.name = lower(cur().text.substr(1));
                ++p;
                acceptWord("AS");
                pp.type = parseType();
                if (acceptOp("="))
                    pp.defaultValue = parseUnary();
                acceptWord("OUTPUT") || acceptWord("OUT");
                s->params.push_back(pp);
                if (!acceptOp(","))
                    break;
            }
            if (paren)
                expectOp(")");
            if (acceptWord("WITH")) {
                takeName(true);
            }
            expectWord("AS");
            s->sourceText = std::string(src.substr(pos));
            s->bodyText = std::string(src.substr(cur().pos));
            skipSemicolons();
            while (!atEnd()) {
                s->body.push_back(parseStatement());
                skipSemicolons();
            }
            return s;
        }
        if (isWord("TRIGGER")) {
            // SQLite trigger: the rest of the batch as written
            Stmt *s = mkStmt(Stmt::CreateNative, pos);
            s->sourceText = std::string(src.substr(pos));
            p = toks.size() - 1;
            return s;
        }
        bool unique = acceptWord("UNIQUE");
        if (!acceptWord("CLUSTERED"))
            acceptWord("NONCLUSTERED");
        if (acceptWord("INDEX")) {
            Stmt *s = mkStmt(Stmt::CreateIndex, pos);
            s->unique = unique;
            s->indexName = takeName(true);
            expectWord("ON");
            s->target = takeObjectName(false);
            s->columns = parseNameList();
            skipIndexOptions();
            return s;
        }
        fail();
    }

    Stmt *parseDrop()
    {
        Stmt *s = mkStmt(Stmt::Drop, cur().pos);
        ++p; // DROP
        if (acceptWord("TABLE"))
            s->objectKind = "TABLE";
        else if (acceptWord("VIEW"))
            s->objectKind = "VIEW";
        else if (acceptWord("PROC") || acceptWord("PROCEDURE"))
            s->objectKind = "PROCEDURE";
        else if (acceptWord("INDEX"))
            s->objectKind = "INDEX";
        else if (acceptWord("TRIGGER"))
            s->objectKind = "TRIGGER";
        else
            fail();
        if (isWord("IF") && isWord(peek(), "EXISTS")) {
            p += 2;
            s->ifExists = true;
        }
        s->columns.push_back(takeObjectName(false));
        if (s->objectKind == "INDEX" && acceptWord("ON"))
            s->target = takeObjectName(false);
        while (acceptOp(","))
            s->columns.push_back(takeObjectName(false));
        return s;
    }

    Stmt *parseIf()
    {
        Stmt *s = mkStmt(Stmt::If, cur().pos);
        ++p; // IF
        s->cond = parseExpr();
        skipSemicolons();
        s->thenStmt = parseStatement();
        size_t save = p;
        skipSemicolons();
        if (acceptWord("ELSE")) {
            skipSemicolons();
            s->elseStmt = parseStatement();
        } else {
            p = save;
        }
        return s;
    }

    Stmt *parseDeclare()
    {
        Stmt *s = mkStmt(Stmt::Declare, cur().pos);
        ++p; // DECLARE
        do {
            if (cur().kind != Tok::Variable)
                fail();
            Stmt::Decl d;
            d.name = lower(cur().text);
            ++p;
            acceptWord("AS");
            if (isWord("TABLE")) {
                ++p;
                d.table = parseTableBody(d.name);
            } else {
                d.type = parseType();
                if (acceptOp("="))
                    d.init = parseExpr();
            }
            s->decls.push_back(std::move(d));
        } while (acceptOp(","));
        return s;
    }

    Stmt *parseSet()
    {
        auto pos = cur().pos;
        ++p; // SET
        if (cur().kind == Tok::Variable) {
            Stmt *s = mkStmt(Stmt::SetVar, pos);
            s->variable = lower(cur().text);
            ++p;
            const Token &op = cur();
            if (op.kind == Tok::Op && (op.raw == "+" || op.raw == "-" || op.raw == "*" || op.raw == "/")
                && isOp(peek(), "=")) {
                p += 2;
                Expr *v = mk(EK::Variable, op.pos);
                v->text = s->variable;
                Expr *e = mk(EK::Binary, op.pos);
                e->op = std::string(op.raw);
                e->args = {v, parseExpr()};
                s->value = e;
                return s;
            }
            expectOp("=");
            s->value = parseExpr();
            return s;
        }
        // SET NOCOUNT ON, SET ANSI_NULLS ON, SET DATEFORMAT ymd ...
        if (cur().kind == Tok::Ident) {
            ++p;
            const Token &v = cur();
            if (v.kind == Tok::Ident || v.kind == Tok::Number) {
                ++p;
                return mkStmt(Stmt::Nop, pos);
            }
        }
        fail();
    }

    Stmt *parseExec()
    {
        Stmt *s = mkStmt(Stmt::Exec, cur().pos);
        ++p; // EXEC
        if (isOp("(")) {
            // EXEC ('dynamic sql')
            ++p;
            s->value = parseExpr();
            expectOp(")");
            return s;
        }
        if (cur().kind == Tok::Variable && isOp(peek(), "=")) {
            // EXEC @rc = proc
            p += 2;
        }
        s->procName = takeObjectName(false);
        if (isOp(";") || atEnd() || isWord("END") || isWord("ELSE")
            || (startsStatement() && !isOp(peek(), "=")))
            return s;
        for (;;) {
            ExecArg a;
            if (cur().kind == Tok::Variable && isOp(peek(), "=")) {
                a.name = lower(cur().text.substr(1));
                p += 2;
            }
            if (isWord("DEFAULT")) {
                ++p;
                a.value = nullptr;
            } else if (cur().kind == Tok::Ident && !isReserved(cur().raw) && !isOp(peek(), "(")
                       && !isOp(peek(), ".")) {
                // bare word: a character string
                Expr *e = mk(EK::String, cur().pos);
                e->text = cur().text;
                ++p;
                a.value = e;
            } else {
                a.value = parseExpr();
            }
            if (acceptWord("OUTPUT") || acceptWord("OUT"))
                a.output = true;
            s->args.push_back(a);
            if (!acceptOp(","))
                break;
        }
        return s;
    }

    Stmt *parseRaiserror()
    {
        Stmt *s = mkStmt(Stmt::Raiserror, cur().pos);
        ++p;
        expectOp("(");
        do {
            s->raiseArgs.push_back(parseExpr());
        } while (acceptOp(","));
        expectOp(")");
        if (acceptWord("WITH")) {
            do {
                takeName(true);
            } while (acceptOp(","));
        }
        return s;
    }

    Stmt *parseBackup()
    {
        Stmt *s = mkStmt(Stmt::Backup, cur().pos);
        ++p;
        if (!acceptWord("DATABASE"))
            expectWord("LOG");
        if (cur().kind == Tok::Variable) {
            ++p;
        } else {
            s->target = takeName(true);
        }
        expectWord("TO");
        expectWord("DISK");
        expectOp("=");
        s->disk = parsePrimary();
        if (acceptWord("WITH")) {
            do {
                takeName(true);
                if (acceptOp("="))
                    parsePrimary();
            } while (acceptOp(","));
        }
        return s;
    }
};

} // namespace

bool isReserved(std::string_view word)
{
    if (word.size() < 2 || word.size() > 10)
        return false;
    char buf[16];
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        buf[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    std::string_view w(buf, word.size());
    auto it = std::lower_bound(kReserved.begin(), kReserved.end(), w,
                               [](const char *a, std::string_view b) { return std::string_view(a) < b; });
    return it != kReserved.end() && std::string_view(*it) == w;
}

bool parseBatch(std::string_view text, Batch &out, ParseError &error)
{
    Parser ps;
    ps.src = text;
    ps.A = out.arena.get();
    LexError lexError;
    if (!tokenize(text, ps.toks, lexError)) {
        error.pos = lexError.pos;
        error.near = lexError.near;
        error.keyword = false;
        error.message = lexError.message;
        return false;
    }
    try {
        ps.skipSemicolons();
        while (!ps.atEnd()) {
            if (ps.isWord("GO")) { // a stray GO line inside a batch
                ++ps.p;
                ps.skipSemicolons();
                continue;
            }
            out.stmts.push_back(ps.parseStatement());
            ps.skipSemicolons();
        }
    } catch (const ParseError &e) {
        error = e;
        return false;
    }
    return true;
}

std::string syntaxErrorText(const ParseError &error)
{
    if (!error.message.empty())
        return error.message;
    if (error.near.empty())
        return "语法错误: 语句不完整。";
    if (error.keyword)
        return "关键字 '" + error.near + "' 附近有语法错误。";
    return "'" + error.near + "' 附近有语法错误。";
}

} // namespace tovix::sql::detail
