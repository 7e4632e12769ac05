#pragma once
// T-SQL string functions on UTF-8 text. Positions and lengths count
// characters. Searches follow the collation TSQL_CI: ASCII letters match
// without case (blanks inside the searched text do count).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::sql::strings {

// CHARINDEX(find, s, start): 1-based position of find in s searched from
// character start (below 1: from the first), 0 when absent or find is empty.
std::int64_t charIndex(std::string_view find, std::string_view s, std::int64_t start = 1);

// REPLACE(s, find, with): every occurrence, matched without case.
std::string replace(std::string_view s, std::string_view find, std::string_view with);

// SUBSTRING(s, start, length) with length >= 0: positions before 1 count
// against the length.
std::string_view substring(std::string_view s, std::int64_t start, std::int64_t length);
// The last n characters (n >= 0).
std::string_view right(std::string_view s, std::int64_t n);

// STR(x, length, decimals): right-aligned in length characters, rounded to
// decimals (fewer when they do not fit); '*' x length when the integer part
// does not fit. Empty (NULL) for a length outside 1..8000.
std::string str(double x, std::int64_t length, std::int64_t decimals, bool &isNull);

// A LIKE pattern: % _ [abc] [a-z] [^...] and an optional escape character.
class LikePattern {
public:
    explicit LikePattern(std::string_view pattern, char32_t escape = 0);
    // value LIKE pattern; trailing blanks of the value are ignored
    bool matches(std::string_view value) const;
    // PATINDEX: 1-based position where the pattern is found, 0 when not
    std::int64_t find(std::string_view value) const;

private:
    struct Item {
        enum Kind : std::uint8_t { Char, One, Any, Set } kind;
        bool negated = false;
        char32_t c = 0;
        std::uint32_t first = 0, count = 0; // ranges_[first .. first+count)
    };
    std::vector<Item> items_;
    std::vector<std::pair<char32_t, char32_t>> ranges_;
    // Without _ and [ ] the pattern is a literal, optionally after and before
    // a %: matched on the bytes of well-formed UTF-8 values, folded.
    enum class Literal : std::uint8_t { No, Whole, Prefix, Suffix, Contains } literal_ = Literal::No;
    std::string folded_; // the literal, UTF-8, ASCII letters upper case

    bool literalMatches(std::string_view value) const;

    bool itemMatches(const Item &item, char32_t c) const;
    bool matchAt(const std::vector<char32_t> &v, size_t from, size_t itemFrom) const;
};

} // namespace tovix::sql::strings
