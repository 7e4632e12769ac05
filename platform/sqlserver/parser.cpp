// T-SQL text into the syntax tree: tokens, names, and the entry points.
#include "platform/sqlserver/parser_internal.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tovix::sql::detail {

namespace {

// Sorted upper-case words that end an expression or a table source.
using namespace std::string_view_literals;
constexpr std::array kReserved = {
    "ADD"sv,        "ALL"sv,        "ALTER"sv,      "AND"sv,        "AS"sv,         "ASC"sv,        "BACKUP"sv,
    "BEGIN"sv,      "BETWEEN"sv,    "BREAK"sv,      "BY"sv,         "CASE"sv,       "CLOSE"sv,      "COMMIT"sv,
    "CONSTRAINT"sv, "CONTINUE"sv,   "CREATE"sv,     "CROSS"sv,      "DEALLOCATE"sv, "DECLARE"sv,    "DEFAULT"sv,
    "DELETE"sv,     "DESC"sv,       "DISTINCT"sv,   "DROP"sv,       "ELSE"sv,       "END"sv,        "EXCEPT"sv,
    "EXEC"sv,       "EXECUTE"sv,    "EXISTS"sv,     "FETCH"sv,      "FOR"sv,        "FROM"sv,       "FULL"sv,
    "GO"sv,         "GOTO"sv,       "GROUP"sv,      "HAVING"sv,     "IF"sv,         "IN"sv,         "INNER"sv,
    "INSERT"sv,     "INTERSECT"sv,  "INTO"sv,       "IS"sv,         "JOIN"sv,       "LEFT"sv,       "LIKE"sv,
    "LIMIT"sv,      "NOT"sv,        "NULL"sv,       "OFFSET"sv,     "ON"sv,         "OPEN"sv,       "OPTION"sv,
    "OR"sv,         "ORDER"sv,      "OUTER"sv,      "OVER"sv,      "PRINT"sv,      "RAISERROR"sv,  "RETURN"sv,     "RIGHT"sv,
    "ROLLBACK"sv,   "SELECT"sv,     "SET"sv,        "THEN"sv,       "TOP"sv,        "TRUNCATE"sv,   "UNION"sv,
    "UPDATE"sv,     "USE"sv,        "VALUES"sv,     "WHEN"sv,       "WHERE"sv,      "WHILE"sv,      "WITH"sv,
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
    auto it = std::lower_bound(kReserved.begin(), kReserved.end(), w);
    return it != kReserved.end() && *it == w;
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
