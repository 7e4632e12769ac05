#include "platform/text/stored_length.h"

#include "platform/text/gbk.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace tovix::text {

namespace {

constexpr char32_t kSeparator = 0x01;

// Bytes of every BMP code point in code page 936, taken from the encoder
// itself so that a stored length is always the size of toGbk's answer.
// The code points are encoded in one pass, each followed by a separator
// that no GBK character contains.
const std::array<std::uint8_t, 0x10000> &bmpWidths()
{
    static std::array<std::uint8_t, 0x10000> widths{};
    static std::once_flag once;
    std::call_once(once, [] {
        QString all;
        all.reserve(2 * 0x10000);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            all += QChar(c);
            all += QChar(kSeparator);
        }
        const QByteArray bytes = toGbk(all);
        qsizetype at = 0;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c < 0x80) {
                widths[c] = 1;
                continue;
            }
            if (c >= 0xD800 && c < 0xE000)
                continue; // a lone surrogate is dropped
            std::uint8_t n = 0;
            while (at < bytes.size() && bytes[at] != char(kSeparator)) {
                ++n;
                ++at;
            }
            ++at;
            widths[c] = n;
        }
    });
    return widths;
}

int widthOf(char32_t c)
{
    if (c < 0x80)
        return 1;
    return c < 0x10000 ? bmpWidths()[c] : 1;
}

// The code point at s[pos] and the bytes its UTF-8 sequence takes; a byte
// that starts no valid sequence stands alone (it reads back as U+FFFD,
// stored as '?').
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t &len)
{
    const auto b = std::uint8_t(s[pos]);
    len = 1;
    if (b < 0x80)
        return b;
    const std::size_t need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (need == 0 || pos + need > s.size())
        return 0xFFFD;
    char32_t c = need == 2 ? b & 0x1F : need == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t i = 1; i < need; ++i) {
        const auto t = std::uint8_t(s[pos + i]);
        if ((t & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (t & 0x3F);
    }
    len = need;
    return c;
}

// Calls f(width, units) for each character of s: units is its length in
// UTF-16 code units. f returns false to stop.
template <typename F>
void eachCharacter(const QString &s, F f)
{
    for (qsizetype i = 0; i < s.size();) {
        const QChar ch = s[i];
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            if (!f(1, 2))
                return;
            i += 2;
            continue;
        }
        if (!f(widthOf(ch.unicode()), 1))
            return;
        ++i;
    }
}

} // namespace

int storedLength(const QString &s)
{
    int bytes = 0;
    eachCharacter(s, [&](int width, int) {
        bytes += width;
        return true;
    });
    return bytes;
}

std::size_t storedLength(std::string_view utf8)
{
    std::size_t bytes = 0;
    for (std::size_t pos = 0, len = 0; pos < utf8.size(); pos += len)
        bytes += std::size_t(widthOf(decodeAt(utf8, pos, len)));
    return bytes;
}

QString leftStored(const QString &s, int n)
{
    if (n <= 0)
        return QString();
    if (s.size() * 2 <= n) // no UTF-16 unit takes more than two bytes
        return s;
    int bytes = 0;
    qsizetype kept = 0;
    eachCharacter(s, [&](int width, int units) {
        if (bytes + width > n)
            return false;
        bytes += width;
        kept += units;
        return true;
    });
    return s.left(kept);
}

std::string_view leftStored(std::string_view utf8, std::size_t n)
{
    if (utf8.size() <= n) // UTF-8 never takes fewer bytes
        return utf8;
    std::size_t bytes = 0, pos = 0, len = 0;
    while (pos < utf8.size()) {
        const int width = widthOf(decodeAt(utf8, pos, len));
        if (bytes + std::size_t(width) > n)
            break;
        bytes += std::size_t(width);
        pos += len;
    }
    return utf8.substr(0, pos);
}

} // namespace tovix::text
