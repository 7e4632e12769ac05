#pragma once
// The parser's state and methods, shared by its sources: parser.cpp (tokens,
// names, the entry points), parser_expr.cpp (expressions), parser_select.cpp
// (SELECT and FROM), parser_statements.cpp (the statements) and
// parser_ddl.cpp (types, CREATE, DROP). Private to the parser.
#include "platform/sqlserver/parser.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::detail {

struct Parser {
    std::string_view src;
    std::vector<Token> toks;
    size_t p = 0;
    Arena *A = nullptr;

    const Token &cur() const { return toks[p]; }
    const Token &peek(size_t k = 1) const { return toks[std::min(p + k, toks.size() - 1)]; }
    bool atEnd() const { return cur().kind == Tok::End; }

    [[noreturn]] void fail(size_t at) const;
    [[noreturn]] void fail() const;
    bool isWord(const Token &t, std::string_view kw) const { return t.kind == Tok::Ident && ieq(t.raw, kw); }
    bool isWord(std::string_view kw) const { return isWord(cur(), kw); }
    bool isOp(const Token &t, std::string_view op) const { return t.kind == Tok::Op && t.raw == op; }
    bool isOp(std::string_view op) const { return isOp(cur(), op); }

    bool acceptWord(std::string_view kw);
    bool acceptOp(std::string_view op);
    void expectWord(std::string_view kw);
    void expectOp(std::string_view op);

    // A name: plain word (not reserved), [quoted], "quoted", #temp, @var (as table variable)
    bool isNameToken(const Token &t, bool allowReserved = false) const;
    std::string takeName(bool allowReserved = false);

    // dotted object name: [db.][schema.]name; returns the last part
    std::string takeObjectName(bool allowVariable);

    // ---- types (parser_ddl.cpp) ----------------------------------------
    TypeName parseType();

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

    Expr *parseExpr();
    Expr *parseOr();
    Expr *parseAnd();
    Expr *parseNot();
    static bool isCompareOp(const Token &t);
    Expr *parsePredicate();
    Expr *parseAdditive();
    Expr *parseMultiplicative();
    Expr *parseUnary();
    Expr *parseCase();
    Expr *parsePrimary();
    bool startsSelectInParens() const;
    // OVER (...) after a function call, when there is one
    void parseOver(Expr *call);
    FrameBound parseFrameBound();

    // name [. name]* [. *]
    Expr *parseColumnRef();

    // ---- SELECT ----------------------------------------------------------
    bool isAliasToken(const Token &t) const;
    Select *parseSelect();
    SelectCore *parseCoreOrParens();
    std::vector<OrderItem> parseOrderList();
    SelectCore *parseCore();
    SelectItem parseSelectItem();

    // ---- FROM --------------------------------------------------------------
    TableRef *parseFrom();

    // Returns the join kind at the cursor without consuming, or empty.
    std::string joinStart(size_t &len) const;
    TableRef *parseJoinChain();
    void parseTableAlias(TableRef *t);
    TableRef *parseTablePrimary();

    // ---- statements ------------------------------------------------------
    Stmt *mkStmt(Stmt::Kind k, std::uint32_t pos);
    void skipSemicolons();
    Stmt *parseStatement();
    Stmt *parseStatementInner();
    bool startsStatement() const;
    Stmt *parseInsert();
    Stmt *parseUpdate();
    Stmt *parseDelete();

    // ---- DDL (parser_ddl.cpp) -------------------------------------------
    TableDef *parseTableBody(const std::string &name);
    std::vector<std::string> parseNameList();
    void skipParens();
    void parseTableConstraint(TableDef *td);
    void skipIndexOptions();
    Expr *parseDefaultValue();
    void parseColumnOptions(ColumnDef &c, TableDef *td);
    Stmt *parseCreate();
    Stmt *parseDrop();

    // ---- control flow, variables, procedures (parser_statements.cpp) ---
    Stmt *parseIf();
    Stmt *parseDeclare();
    Stmt *parseSet();
    Stmt *parseExec();
    Stmt *parseRaiserror();
    Stmt *parseBackup();
};

} // namespace tovix::sql::detail
