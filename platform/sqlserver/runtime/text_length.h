#pragma once
// Text lengths as SQL Server's character types count them: char/varchar by
// stored length (code page 936 bytes, platform/text/stored_length.h),
// nchar/nvarchar in characters. Texts are UTF-8.
#include <cstddef>
#include <string_view>

namespace tovix::sql::textlen {

// The longest prefix of at most len code page 936 bytes, never inside a character.
std::string_view cutBytes(std::string_view s, std::size_t len);
// The longest prefix of at most len characters.
std::string_view cutChars(std::string_view s, std::size_t len);

// The length of s as char/varchar (unicode: nchar/nvarchar) count it.
std::size_t length(std::string_view s, bool unicode);

// The prefix that a char(len)/varchar(len) (unicode: nchar/nvarchar) holds.
inline std::string_view cut(std::string_view s, std::size_t len, bool unicode)
{
    return unicode ? cutChars(s, len) : cutBytes(s, len);
}

} // namespace tovix::sql::textlen
