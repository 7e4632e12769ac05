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
    Binary,    // 0x0A1B: bytes in hexadecimal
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

// The text of a quoted run ('…', […] or "…") without its quotes.
std::string unquote(std::string_view raw);

// A number or string literal of a text.
struct Literal {
    static constexpr std::uint32_t kNone = 0xffffffffu;
    std::uint32_t pos = 0;            // offset of the literal (the quote of a string)
    std::uint32_t len = 0;
    std::uint32_t minusPos = kNone;   // offset of a '-' token just before a number
    Tok kind = Tok::Number;
    bool exact = false;               // a number that is never a parameter (exponent, over 15 digits)
};

// The shape of a text: the text with every literal replaced by a mark of its
// kind (numbers keep the layout of their digits), and the literals in order.
// Two texts of one shape differ in the values of their literals only.
// Returns false when the text cannot be split into tokens.
bool shapeOf(std::string_view text, std::string &key, std::vector<Literal> &literals);

// ASCII case-insensitive comparison of a word with an upper-case keyword.
bool ieq(std::string_view a, std::string_view upperKeyword);
std::string upper(std::string_view s);
std::string lower(std::string_view s);

} // namespace tovix::sql::detail
