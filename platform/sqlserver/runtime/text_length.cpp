#include "platform/sqlserver/runtime/text_length.h"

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

template <bool Bytes>
std::string_view cutTo(std::string_view s, std::size_t len)
{
    if (s.size() <= len)
        return s; // UTF-8 never counts fewer bytes or characters than either measure
    std::size_t count = 0, pos = 0;
    while (pos < s.size()) {
        const auto c = std::uint8_t(s[pos]);
        const std::size_t width = Bytes && c >= 0x80 ? 2 : 1;
        if (count + width > len)
            break;
        count += width;
        pos += sequenceLength(c);
    }
    return s.substr(0, pos < s.size() ? pos : s.size());
}

} // namespace

std::string_view cutBytes(std::string_view s, std::size_t len) { return cutTo<true>(s, len); }

std::string_view cutChars(std::string_view s, std::size_t len) { return cutTo<false>(s, len); }

} // namespace tovix::sql::textlen
