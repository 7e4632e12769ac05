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
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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

namespace {

// The one scanner of the dialect: calls sink(kind, start, end) for every
// token (quoted runs with their quotes) and returns false on text that cannot
// be split. tokenize() and shapeOf() both stand on it.
template <class Sink>
bool scan(std::string_view s, Sink &&sink, LexError &error)
{
    size_t i = 0;
    const size_t n = s.size();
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
            ++i;
            for (;;) {
                size_t q = s.find(close, i);
                if (q == std::string_view::npos) {
                    // SQL Server quotes the rest of the batch after the opening quote
                    error = {std::uint32_t(start), std::string(s.substr(start, 20)),
                             messages::unclosedQuote(s.substr(start + 1))};
                    return false;
                }
                if (q + 1 < n && s[q + 1] == close) {
                    i = q + 2;
                    continue;
                }
                i = q + 1;
                break;
            }
            sink(kind, start, i);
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
            sink(c == '#' ? Tok::TempName : Tok::Variable, start, i);
            continue;
        }
        if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            // binary literal: 0x and hexadecimal digits (none is an empty value)
            i += 2;
            while (i < n && isHexDigit(static_cast<unsigned char>(s[i])))
                ++i;
            sink(Tok::Binary, start, i);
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
            sink(Tok::Number, start, i);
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
            sink(Tok::Ident, start, i);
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
        sink(Tok::Op, start, i);
    }
    return true;
}

} // namespace

std::string unquote(std::string_view raw)
{
    std::string text;
    if (raw.size() < 2)
        return text;
    const char close = raw[0] == '[' ? ']' : raw[0];
    text.reserve(raw.size() - 2);
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        text += raw[i];
        if (raw[i] == close)
            ++i; // doubled
    }
    return text;
}

bool tokenize(std::string_view s, std::vector<Token> &out, LexError &error)
{
    out.clear();
    out.reserve(s.size() / 4 + 4);
    bool ok = scan(
        s,
        [&](Tok kind, size_t start, size_t end) {
            Token t;
            t.kind = kind;
            t.raw = s.substr(start, end - start);
            t.pos = std::uint32_t(start);
            t.text = kind == Tok::String || kind == Tok::Quoted ? unquote(t.raw) : std::string(t.raw);
            out.push_back(std::move(t));
        },
        error);
    if (!ok)
        return false;
    Token end;
    end.kind = Tok::End;
    end.pos = std::uint32_t(s.size());
    out.push_back(std::move(end));
    return true;
}

bool shapeOf(std::string_view s, std::string &key, std::vector<Literal> &literals)
{
    key.clear();
    literals.clear();
    key.reserve(s.size());
    size_t copied = 0;
    std::uint32_t lastMinus = Literal::kNone; // a '-' that is the last token so far
    LexError error;
    bool ok = scan(
        s,
        [&](Tok kind, size_t start, size_t end) {
            if (kind != Tok::Number && kind != Tok::String) {
                lastMinus = kind == Tok::Op && end - start == 1 && s[start] == '-' ? std::uint32_t(start)
                                                                                : Literal::kNone;
                return;
            }
            Literal lit;
            lit.pos = std::uint32_t(start);
            lit.len = std::uint32_t(end - start);
            lit.minusPos = lastMinus;
            lit.kind = kind;
            lastMinus = Literal::kNone;
            key.append(s.data() + copied, start - copied);
            copied = end;
            key += '\x01';
            if (kind == Tok::String) {
                key += '\'';
            } else {
                // the layout of the digits decides the literal's type: where
                // the point is, how many digits, which of them are leading zeros
                size_t digits = 0, significant = 0;
                for (size_t k = start; k < end; ++k) {
                    char c = s[k];
                    if (c >= '0' && c <= '9') {
                        if (c != '0')
                            ++significant;
                        else if (significant)
                            ++significant;
                        key += significant ? '9' : '0';
                        ++digits;
                    } else {
                        key += c;
                        if (c == 'e' || c == 'E')
                            lit.exact = true;
                    }
                }
                if (digits > 15)
                    lit.exact = true;
                // ten-digit integers: int or numeric by their value
                if (significant == 10 && s.substr(start, end - start).find('.') == std::string_view::npos
                    && s.substr(end - 10, 10) > "2147483647")
                    key += 'L';
            }
            literals.push_back(lit);
        },
        error);
    key.append(s.data() + copied, s.size() - copied);
    return ok;
}

} // namespace tovix::sql::detail
