#pragma once
// The TSQL_CI comparison: ASCII letters compare without case, the shorter
// text is padded with blanks (so trailing blanks never matter), and characters
// order by their code page 936 (GBK) bytes, which sorts Chinese roughly by
// pinyin. Characters outside GBK sort after all GBK characters, by code point.
#include <string>
#include <string_view>

namespace tovix::sql::collation {

inline constexpr const char *kName = "TSQL_CI";

// < 0, 0, > 0 for two UTF-8 texts.
int compare(std::string_view a, std::string_view b);

// Appends the sort key of a: two texts compare equal exactly when their keys
// are the same bytes. A key is a character's weight in one byte below 0x80,
// or 0x80 and three bytes; trailing blanks are left out.
void appendKey(std::string_view a, std::string &out);

// compare() of two texts by their keys.
int compareKeys(std::string_view a, std::string_view b);

} // namespace tovix::sql::collation
