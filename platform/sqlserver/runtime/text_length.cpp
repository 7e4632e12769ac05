#include "platform/sqlserver/runtime/text_length.h"

#include "platform/text/stored_length.h"

#include <cstdint>

namespace tovix::sql::textlen {

namespace {

// Bytes of the UTF-8 sequence that starts with c.
std::size_t sequenceLength(std::uint8_t c)
{
    if (c < 0x80)
        return 1;
    return (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
}

} // namespace

std::string_view cutBytes(std::string_view s, std::size_t len)
{
    return tovix::text::leftStored(s, len);
}

std::string_view cutChars(std::string_view s, std::size_t len)
{
    if (s.size() <= len)
        return s; // UTF-8 never counts fewer characters
    std::size_t count = 0, pos = 0;
    while (pos < s.size() && count < len) {
        ++count;
        pos += sequenceLength(std::uint8_t(s[pos]));
    }
    return s.substr(0, pos < s.size() ? pos : s.size());
}

std::size_t length(std::string_view s, bool unicode)
{
    if (!unicode)
        return tovix::text::storedLength(s);
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); pos += sequenceLength(std::uint8_t(s[pos])))
        ++count;
    return count;
}

} // namespace tovix::sql::textlen
