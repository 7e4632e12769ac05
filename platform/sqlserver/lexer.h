#pragma once
// Tokens of the SQL Server dialect. Text is UTF-8; every token keeps its
// source offset so errors can name the place.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::detail {

enum class Tok : std::uint8_t {
    End,
    Ident,     // plain word (keywords too; see isKeyword)
    Quoted,    // [name] or "name"; text holds the bare name
    TempName,  // #name or ##name
    Variable,  // @name
    Number,    // 12, 1.50, 1e3
    String,    // 'text' (quotes undoubled in text)
    Op,        // ( ) , . ; = <> != < > <= >= + - * / % ||
};

struct Token {
    Tok kind = Tok::End;
    std::string_view raw; // as written in the source
    std::string text;     // unquoted text (strings, quoted names); raw otherwise
    std::uint32_t pos = 0;
};

struct LexError {
    std::uint32_t pos = 0;
    std::string near;
    std::string message; // SQL Server's text for an unterminated string or comment
};

// Splits text into tokens, ending with one End token. Comments are skipped.
// Returns false on an unterminated string, quoted name or comment.
bool tokenize(std::string_view text, std::vector<Token> &out, LexError &error);

// ASCII case-insensitive comparison of a word with an upper-case keyword.
bool ieq(std::string_view a, std::string_view upperKeyword);
std::string upper(std::string_view s);
std::string lower(std::string_view s);

} // namespace tovix::sql::detail
