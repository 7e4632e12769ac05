// T-SQL text into the syntax tree: tokens, names, and the entry points.
#include "platform/sqlserver/parser_internal.h"

#include <array>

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

} // namespace

void Parser::fail(size_t at) const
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

void Parser::fail() const
{
    fail(p);
}

bool Parser::acceptWord(std::string_view kw)
{
    if (isWord(kw)) {
        ++p;
        return true;
    }
    return false;
}

bool Parser::acceptOp(std::string_view op)
{
    if (isOp(op)) {
        ++p;
        return true;
    }
    return false;
}

void Parser::expectWord(std::string_view kw)
{
    if (!acceptWord(kw))
        fail();
}

void Parser::expectOp(std::string_view op)
{
    if (!acceptOp(op))
        fail();
}

bool Parser::isNameToken(const Token &t, bool allowReserved) const
{
    if (t.kind == Tok::Quoted || t.kind == Tok::TempName)
        return true;
    if (t.kind == Tok::Ident)
        return allowReserved || !isReserved(t.raw);
    return false;
}

std::string Parser::takeName(bool allowReserved)
{
    const Token &t = cur();
    if (!isNameToken(t, allowReserved))
        fail();
    ++p;
    return t.text;
}

std::string Parser::takeObjectName(bool allowVariable)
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
