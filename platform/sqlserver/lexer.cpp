#include "platform/sqlserver/lexer.h"

#include "platform/sqlserver/runtime/messages.h"

namespace tovix::sql::detail {

namespace {

bool isIdentStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

char toUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

} // namespace

bool ieq(std::string_view a, std::string_view upperKeyword)
{
    if (a.size() != upperKeyword.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toUpperAscii(a[i]) != upperKeyword[i])
            return false;
    return true;
}

std::string upper(std::string_view s)
{
    std::string r(s);
    for (auto &c : r)
        c = toUpperAscii(c);
    return r;
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (auto &c : r)
        c = toLowerAscii(c);
    return r;
}

bool tokenize(std::string_view s, std::vector<Token> &out, LexError &error)
{
    out.clear();
    out.reserve(s.size() / 4 + 4);
    size_t i = 0;
    const size_t n = s.size();
    auto push = [&](Tok kind, size_t start, size_t end) {
        Token t;
        t.kind = kind;
        t.raw = s.substr(start, end - start);
        t.pos = std::uint32_t(start);
        out.push_back(std::move(t));
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // UTF-8 full-width blank (U+3000) counts as white space
        if (c == 0xE3 && i + 2 < n && static_cast<unsigned char>(s[i + 1]) == 0x80
            && static_cast<unsigned char>(s[i + 2]) == 0x80) {
            i += 3;
            continue;
        }
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) {
                error = {std::uint32_t(i), "/*", std::string(messages::kMissingEndComment)};
                return false;
            }
            i = end + 2;
            continue;
        }
        size_t start = i;
        // A quoted run up to its closing character; a doubled closing
        // character stands for one.
        auto readQuoted = [&](char close, Tok kind) {
            std::string text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == close) {
                    if (i + 1 < n && s[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s[i++];
            }
            if (!closed) {
                // SQL Server quotes the rest of the batch after the opening quote
                error = {std::uint32_t(start), std::string(s.substr(start, 20)), messages::unclosedQuote(s.substr(start + 1))};
                return false;
            }
            push(kind, start, i);
            out.back().text = std::move(text);
            return true;
        };
        if (c == '\'') {
            if (!readQuoted('\'', Tok::String))
                return false;
            continue;
        }
        if ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'') {
            // N'...' unicode literal: same as a plain string here
            ++i;
            continue; // the quote is read on the next round
        }
        if (c == '[' || c == '"') {
            if (!readQuoted(c == '[' ? ']' : '"', Tok::Quoted))
                return false;
            continue;
        }
        if (c == '#' || c == '@') {
            ++i;
            while (i < n && (s[i] == '#' || s[i] == '@'))
                ++i;
            while (i < n && isIdentChar(static_cast<unsigned char>(s[i])))
                ++i;
            push(c == '#' ? Tok::TempName : Tok::Variable, start, i);
            out.back().text = std::string(out.back().raw);
            continue;
        }
        if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < n && isDigit(static_cast<unsigned char>(s[i])))
                ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && isDigit(static_cast<unsigned char>(s[i])))
                    ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < n && isDigit(static_cast<unsigned char>(s[j]))) {
                    i = j;
                    while (i < n && isDigit(static_cast<unsigned char>(s[i])))
                        ++i;
                }
            }
            push(Tok::Number, start, i);
            out.back().text = std::string(out.back().raw);
            continue;
        }
        if (isIdentStart(c)) {
            while (i < n && isIdentChar(static_cast<unsigned char>(s[i]))) {
                // stop before a full-width blank
                if (static_cast<unsigned char>(s[i]) == 0xE3 && i + 2 < n
                    && static_cast<unsigned char>(s[i + 1]) == 0x80
                    && static_cast<unsigned char>(s[i + 2]) == 0x80)
                    break;
                ++i;
            }
            push(Tok::Ident, start, i);
            out.back().text = std::string(out.back().raw);
            continue;
        }
        // operators
        auto two = [&](const char *op) { return i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]; };
        if (two("<>") || two("!=") || two("<=") || two(">=") || two("||") || two("!<") || two("!>")) {
            i += 2;
        } else if (std::string_view("(),.;=<>+-*/%~&|^").find(char(c)) != std::string_view::npos) {
            ++i;
        } else {
            error = {std::uint32_t(start), std::string(s.substr(start, 1)), {}};
            return false;
        }
        push(Tok::Op, start, i);
        out.back().text = std::string(out.back().raw);
    }
    Token end;
    end.kind = Tok::End;
    end.pos = std::uint32_t(n);
    out.push_back(std::move(end));
    return true;
}

} // namespace tovix::sql::detail
