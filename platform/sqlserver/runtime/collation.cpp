#include "platform/sqlserver/runtime/collation.h"

#include "platform/text/gbk.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace tovix::sql::collation {
namespace {

// GBK code of every BMP character (0: not in GBK), built once on first need.
const std::vector<std::uint16_t> &gbkTable()
{
    static std::vector<std::uint16_t> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table.assign(0x10000, 0);
        // One conversion for all characters, each followed by a 0x01 marker
        // (some characters convert to nothing, none contains the byte 0x01).
        QString all;
        all.reserve(0x20000);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            all.append(QChar(char16_t(c)));
            all.append(QChar(char16_t(1)));
        }
        const QByteArray bytes = tovix::text::toGbk(all);
        qsizetype pos = 0;
        for (char32_t c = 0x80; c < 0x10000 && pos < bytes.size(); ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const qsizetype marker = bytes.indexOf('\x01', pos);
            if (marker < 0)
                break;
            const qsizetype n = marker - pos;
            const auto b0 = n > 0 ? std::uint8_t(bytes[pos]) : 0;
            if (n == 1 && b0 == 0x80) // the euro sign, one byte in code page 936
                table[c] = 0x80;
            else if (n == 2 && b0 > 0x80)
                table[c] = std::uint16_t((b0 << 8) | std::uint8_t(bytes[pos + 1]));
            pos = marker + 1;
        }
    });
    return table;
}

// Next sort key of a UTF-8 text; advances pos. ASCII letters fold to lower case.
std::uint32_t nextKey(std::string_view s, size_t &pos)
{
    const auto c = std::uint8_t(s[pos]);
    if (c < 0x80) {
        ++pos;
        return (c >= 'A' && c <= 'Z') ? c + 32u : c;
    }
    char32_t cp = 0;
    size_t len = 0;
    if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    }
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return 0x200000u + c; // a stray byte: after everything
    }
    for (size_t i = 1; i < len; ++i) {
        const auto t = std::uint8_t(s[pos + i]);
        if ((t & 0xC0) != 0x80) {
            ++pos;
            return 0x200000u + c;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    pos += len;
    if (cp < 0x10000) {
        const std::uint16_t g = gbkTable()[cp];
        if (g)
            return g;
    }
    return 0x10000u + std::uint32_t(cp);
}

// Index of the first byte in which a and b differ, or common when the first
// common bytes are the same.
size_t firstDifference(std::string_view a, std::string_view b, size_t common)
{
    size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (const std::uint64_t d = x ^ y) {
            if constexpr (std::endian::native == std::endian::little)
                return i + size_t(std::countr_zero(d)) / 8;
            else
                return i + size_t(std::countl_zero(d)) / 8;
        }
    }
    while (i < common && a[i] == b[i])
        ++i;
    return i;
}

// From byte i on, where a and b first differ (or the shorter one ends): on
// from the start of the character the difference falls in. Kept apart from
// compare() so that its quick answers stay cheap.
[[gnu::noinline]] int compareFrom(std::string_view a, std::string_view b, size_t i)
{
    auto continuation = [](std::string_view s, size_t k) { return k < s.size() && (std::uint8_t(s[k]) & 0xC0) == 0x80; };
    while (i > 0 && (continuation(a, i) || continuation(b, i)))
        --i;
    size_t j = i;
    while (i < a.size() && j < b.size()) {
        const auto ca = std::uint8_t(a[i]), cb = std::uint8_t(b[j]);
        if (ca < 0x80 && cb < 0x80) { // ASCII fast path
            const unsigned ka = (ca >= 'A' && ca <= 'Z') ? ca + 32u : ca;
            const unsigned kb = (cb >= 'A' && cb <= 'Z') ? cb + 32u : cb;
            if (ka != kb)
                return ka < kb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const std::uint32_t ka = nextKey(a, i), kb = nextKey(b, j);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    // The shorter text is padded with blanks.
    while (i < a.size()) {
        const std::uint32_t k = nextKey(a, i);
        if (k != ' ')
            return k < ' ' ? -1 : 1;
    }
    while (j < b.size()) {
        const std::uint32_t k = nextKey(b, j);
        if (k != ' ')
            return k < ' ' ? 1 : -1;
    }
    return 0;
}

} // namespace

void appendKey(std::string_view s, std::string &out)
{
    size_t keep = out.size(); // the key's end after its last non-blank character
    size_t pos = 0;
    while (pos < s.size()) {
        const auto c = std::uint8_t(s[pos]);
        if (c < 0x80) {
            ++pos;
            out += char((c >= 'A' && c <= 'Z') ? c + 32u : c);
            if (c != ' ')
                keep = out.size();
            continue;
        }
        const std::uint32_t k = nextKey(s, pos); // 0x80 and up
        const char w[4] = {char(0x80), char(k >> 16), char(k >> 8), char(k)};
        out.append(w, 4);
        keep = out.size();
    }
    out.resize(keep);
}

int compareKeys(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    const int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (c)
        return c < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    // the shorter is padded with blanks: the longer's first other weight decides
    const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
    const size_t i = rest.find_first_not_of(' ');
    const bool below = i != std::string_view::npos && std::uint8_t(rest[i]) < ' ';
    const int longer = below ? -1 : 1;
    return a.size() > b.size() ? longer : -longer;
}

int compare(std::string_view a, std::string_view b)
{
    // Identical bytes compare equal: skip the common prefix, a word at a time.
    const size_t common = std::min(a.size(), b.size());
    const size_t i = firstDifference(a, b, common);
    if (i < common) {
        // Two ASCII characters that differ beyond case decide at once (codes,
        // numbers and dates mostly end here).
        const auto ca = std::uint8_t(a[i]), cb = std::uint8_t(b[i]);
        if (ca < 0x80 && cb < 0x80) {
            const unsigned ka = (ca >= 'A' && ca <= 'Z') ? ca + 32u : ca;
            const unsigned kb = (cb >= 'A' && cb <= 'Z') ? cb + 32u : cb;
            if (ka != kb)
                return ka < kb ? -1 : 1;
        }
    } else if (a.size() == b.size()) {
        return 0;
    }
    return compareFrom(a, b, i);
}

} // namespace tovix::sql::collation
