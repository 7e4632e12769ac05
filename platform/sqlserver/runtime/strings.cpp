/*
 * Implements T-SQL string functions on UTF-8 bytes, turning character counts into byte offsets by
 * stepping from lead byte to lead byte. It also compiles LIKE patterns once into a list of items
 * plus a shared table of character ranges. Searches fold only the ASCII lower-case letters to
 * upper case: plain searches fold bytes, and the general LIKE matcher folds decoded code points.
 * The LikePattern constructor also notices when a pattern is a literal with at most a % at each
 * end. matches() then compares folded bytes directly for well-formed values, and otherwise decodes
 * the value and backtracks through the items.
 */
#include "platform/sqlserver/runtime/strings.h"

#include "platform/sqlserver/runtime/numbers.h"

#include <algorithm>

namespace tovix::sql::strings {
namespace {

// Only a to z change, so UTF-8 lead and continuation bytes (all 0x80 and above) pass through as
// they are and folding never alters a multi-byte sequence.
char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
// The code point form used after decoding; only ASCII letters change, so full-width letters such
// as U+FF41 and U+FF21 stay distinct.
char32_t fold(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Length of a UTF-8 sequence from its lead byte alone. A continuation byte (0x80..0xBF) or a byte
// 0xF8..0xFF counts as one character, so every walk through a text moves forward.
size_t charLength(std::uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Byte offset after n characters (or the end).
size_t skipChars(std::string_view s, std::int64_t n, size_t from = 0)
{
    // An n of zero or below returns from unchanged; the min keeps a sequence cut short by the end
    // of s from stepping past s.size().
    size_t pos = from;
    while (n > 0 && pos < s.size()) {
        pos = std::min(s.size(), pos + charLength(std::uint8_t(s[pos])));
        --n;
    }
    return pos;
}

// Counts the characters whose lead byte lies before upTo, so a position inside a character still
// counts that character.
std::int64_t countChars(std::string_view s, size_t upTo)
{
    std::int64_t n = 0;
    for (size_t pos = 0; pos < upTo; ++n)
        pos += charLength(std::uint8_t(s[pos]));
    return n;
}

// Decodes one code point and advances pos by its length, clipped to the bytes that remain.
// Continuation bytes are not checked, so an overlong or cut form still yields a code point: C1 81
// gives (0xC1 & 0x1F) << 6 | (0x81 & 0x3F) = 0x41, 'A'.
char32_t decode(std::string_view s, size_t &pos)
{
    const auto c = std::uint8_t(s[pos]);
    const size_t n = std::min(charLength(c), s.size() - pos);
    if (n == 1) {
        ++pos;
        return c;
    }
    // For an unclipped sequence the lead keeps 7-n payload bits: 0x7F >> 2 = 0x1F for two bytes,
    // 0x0F for three, 0x07 for four.
    char32_t cp = c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (std::uint8_t(s[pos + i]) & 0x3F);
    pos += n;
    return cp;
}

void decodeFolded(std::string_view s, std::vector<char32_t> &out)
{
    // Cleared first, so a reused buffer holds none of an earlier value's characters.
    out.clear();
    for (size_t pos = 0; pos < s.size();)
        out.push_back(fold(decode(s, pos)));
}

// Byte position of find in s at or after from, ASCII case folded; npos when absent.
size_t findFolded(std::string_view s, std::string_view find, size_t from)
{
    // An empty find is reported absent, which gives CHARINDEX 0 and makes replace() copy s
    // unchanged.
    if (find.empty() || find.size() > s.size())
        return std::string_view::npos;
    const char first = fold(find[0]);
    // The loop bound stops when fewer than find.size() bytes remain, so the inner comparison never
    // reads past s; a from beyond the end finds nothing.
    for (size_t i = from; i + find.size() <= s.size(); ++i) {
        if (fold(s[i]) != first)
            continue;
        size_t k = 1;
        while (k < find.size() && fold(s[i + k]) == fold(find[k]))
            ++k;
        if (k == find.size())
            return i;
    }
    return std::string_view::npos;
}

// The inverse of decode for code points up to U+10FFFF: one byte below 0x80, two below 0x800,
// three below 0x10000, else four. For example, U+6599 becomes E6 96 99.
void encode(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | ((c >> 18) & 0x07));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Whether s is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF): then its bytes and its decoded characters match alike.
bool wellFormed(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = std::uint8_t(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        // Only the second byte's range depends on the lead. E0 needs A0..BF (no overlong
        // three-byte form), ED needs 80..9F (no surrogates), F0 needs 90..BF (no overlong
        // four-byte form), and F4 needs 80..8F (nothing past U+10FFFF).
        std::uint8_t lo = 0x80, hi = 0xBF; // the second byte's range
        // C0 and C1 could start only overlong two-byte forms, and F5..FF start no valid sequence,
        // so they fall to the else branch together with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut off by the end of s is ill-formed; this check also keeps the reads of the
        // following bytes inside s.
        if (i + n > s.size())
            return false;
        const auto b1 = std::uint8_t(s[i + 1]);
        if (b1 < lo || b1 > hi)
            return false;
        for (size_t k = 2; k < n; ++k)
            if ((std::uint8_t(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Whether s from byte at holds the folded literal.
bool foldedAt(std::string_view s, size_t at, std::string_view folded)
{
    // The caller must ensure at + folded.size() <= s.size(). folded is already upper case, so only
    // s is folded here.
    for (size_t k = 0; k < folded.size(); ++k)
        if (fold(s[at + k]) != folded[k])
            return false;
    return true;
}

} // namespace

// A start below 1 searches from byte 0. The byte position found is turned back into a 1-based
// character count. Example: '料' in '饮料饮料' from 3 skips two three-byte characters to byte 6, is
// found at byte 9, and countChars gives 3, so the result is 4.
std::int64_t charIndex(std::string_view find, std::string_view s, std::int64_t start)
{
    const size_t from = skipChars(s, std::max<std::int64_t>(start, 1) - 1);
    const size_t at = findFolded(s, find, from);
    return at == std::string_view::npos ? 0 : countChars(s, at) + 1;
}

std::string replace(std::string_view s, std::string_view find, std::string_view with)
{
    std::string out;
    size_t pos = 0;
    // Each search resumes just after the previous match, so matches never overlap and the
    // replacement text is never searched again.
    for (size_t at; (at = findFolded(s, find, pos)) != std::string_view::npos; pos = at + find.size()) {
        out.append(s.substr(pos, at - pos));
        out.append(with);
    }
    out.append(s.substr(pos));
    return out;
}

std::string_view substring(std::string_view s, std::int64_t start, std::int64_t length)
{
    // A start before 1 uses up part of the length. Start -5 with length 3 becomes length 3 + (-6)
    // = -3, an empty result; start 0 with length 3 keeps the first two characters.
    if (start < 1) {
        length += start - 1;
        start = 1;
    }
    if (length <= 0)
        return {};
    const size_t a = skipChars(s, start - 1);
    // Both skips stop at the end of s, so a length running past it returns the rest of s.
    return s.substr(a, skipChars(s, length, a) - a);
}

std::string_view right(std::string_view s, std::int64_t n)
{
    const std::int64_t total = countChars(s, s.size());
    // When n is at or above the character count, s is returned whole. Otherwise total-n characters
    // are skipped; a negative n skips past every character and gives an empty view.
    return n >= total ? s : s.substr(skipChars(s, total - n));
}

std::string str(double x, std::int64_t length, std::int64_t decimals, bool &isNull)
{
    // Decimals above 16 are formatted at 16.
    isNull = length < 1 || length > 8000 || decimals < 0;
    if (isNull)
        return {};
    const auto width = size_t(length);
    std::string text = numbers::formatFixed(x, int(std::min<std::int64_t>(decimals, 16)));
    // When the text is too wide, the integer part decides. If it is wider than length, the result
    // is length asterisks. Otherwise the decimals shrink to room-1, leaving one byte for the
    // point, and with room below 2 the integer text is used. STR(99.96, 4, 2): '99.96' is 5 wide
    // and the whole '100' leaves room 1, giving ' 100'.
    if (text.size() > width) {
        const std::string whole = numbers::formatFixed(x, 0);
        if (whole.size() > width)
            return std::string(width, '*');
        const size_t room = width - whole.size();
        text = room >= 2 ? numbers::formatFixed(x, int(room - 1)) : whole;
        // If the shortened form is still wider than length, the integer text is used instead.
        if (text.size() > width)
            text = whole;
    }
    // Left-padding with blanks makes the result exactly length bytes.
    return std::string(width - text.size(), ' ') + text;
}

// ---- LIKE ------------------------------------------------------------------------------

LikePattern::LikePattern(std::string_view pattern, char32_t escape)
{
    // The pattern is decoded first, so escapes, brackets and ranges are handled per character
    // rather than per byte.
    std::vector<char32_t> p;
    for (size_t pos = 0; pos < pattern.size();)
        p.push_back(decode(pattern, pos));
    escape = fold(escape);
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        // An escape as the last character has nothing after it and is kept as an ordinary
        // character. Otherwise the next character becomes a literal Char, even %, _ or [.
        if (escape && c == escape && i + 1 < p.size()) {
            items_.push_back({Item::Char, false, fold(p[++i])});
            continue;
        }
        if (c == '%') {
            // Consecutive % collapse into one Any item, so '%%' behaves like '%' and matchAt never
            // sees two Any items in a row.
            if (items_.empty() || items_.back().kind != Item::Any)
                items_.push_back({Item::Any});
            continue;
        }
        if (c == '_') {
            items_.push_back({Item::One});
            continue;
        }
        if (c == '[') {
            // Looks for the closing ] and steps over escaped characters, so an escaped ] does not
            // close the set. Without a ], the [ falls through and matches itself, as in 'a[b'.
            // '[]' closes at once as a set with no ranges, which matches nothing, so 'a[]]'
            // rejects 'a]'.
            size_t close = i + 1;
            while (close < p.size() && p[close] != ']')
                close += (escape && p[close] == escape) ? 2 : 1;
            if (close < p.size()) {
                Item set{Item::Set};
                size_t k = i + 1;
                if (k < close && p[k] == '^') {
                    set.negated = true;
                    ++k;
                }
                // The ranges are stored flat in ranges_, and the item keeps only where its ranges
                // start and how many there are.
                set.first = std::uint32_t(ranges_.size());
                for (; k < close; ++k) {
                    char32_t lo = p[k];
                    if (escape && lo == escape && k + 1 < close)
                        lo = p[++k];
                    char32_t hi = lo;
                    // A range x-y needs a character on both sides inside the brackets, so a -
                    // placed first or last is itself: '[-x]' holds '-' and 'x'. The ends are
                    // folded and then ordered, so '[z-a]' behaves like '[a-z]'.
                    if (k + 2 < close && p[k + 1] == '-') {
                        hi = p[k + 2];
                        k += 2;
                    }
                    lo = fold(lo);
                    hi = fold(hi);
                    ranges_.emplace_back(std::min(lo, hi), std::max(lo, hi));
                }
                set.count = std::uint32_t(ranges_.size()) - set.first;
                items_.push_back(set);
                i = close;
                continue;
            }
        }
        items_.push_back({Item::Char, false, fold(c)});
    }
    // The pattern is a literal only if Char items lie between at most one Any at each end. The
    // first item of another kind returns early, leaving literal_ at No; folded_ is then partly
    // built but never read. A lone % counts as leading only, giving Suffix with an empty literal,
    // which every value meets.
    const bool leading = !items_.empty() && items_.front().kind == Item::Any;
    const bool trailing = items_.size() > size_t(leading ? 1 : 0) && items_.back().kind == Item::Any;
    for (size_t i = leading ? 1 : 0; i < items_.size() - (trailing ? 1 : 0); ++i) {
        if (items_[i].kind != Item::Char)
            return;
        encode(items_[i].c, folded_);
    }
    literal_ = leading ? (trailing ? Literal::Contains : Literal::Suffix) : (trailing ? Literal::Prefix : Literal::Whole);
}

bool LikePattern::literalMatches(std::string_view value) const
{
    // Works on the value's raw bytes. matches() calls it only for well-formed UTF-8, where equal
    // folded bytes mean equal characters.
    const std::string_view f = folded_;
    // Whole: v is the literal; Suffix: v ends with it.
    const auto holds = [&](std::string_view v) {
        if (literal_ == Literal::Whole ? v.size() != f.size() : v.size() < f.size())
            return false;
        return foldedAt(v, v.size() - f.size(), f);
    };
    switch (literal_) {
    case Literal::Contains:
        // Contains and Prefix allow any text after the literal, so trailing blanks of the value
        // need no second try.
        for (size_t i = 0; i + f.size() <= value.size(); ++i)
            if (foldedAt(value, i, f))
                return true;
        return false;
    case Literal::Prefix:
        return value.size() >= f.size() && foldedAt(value, 0, f);
    case Literal::Suffix:
    case Literal::Whole: {
        // as the value stands, then without its trailing blanks
        if (holds(value))
            return true;
        // Trailing blanks are removed only for a second try: 'ab  ' fails against 'ab' as it
        // stands, then 'ab' matches. Blanks in the pattern are never removed, so 'ab' against 'ab
        // ' stays false.
        size_t n = value.size();
        while (n > 0 && value[n - 1] == ' ')
            --n;
        return n < value.size() && holds(value.substr(0, n));
    }
    case Literal::No:
        break;
    }
    return false;
}

bool LikePattern::itemMatches(const Item &item, char32_t c) const
{
    // c and the stored characters and range ends are all folded already, so the comparisons are
    // plain. matchAt handles Any before calling here, so the Any case is never reached from it.
    switch (item.kind) {
    case Item::Char:
        return item.c == c;
    case Item::One:
        return true;
    case Item::Set: {
        bool in = false;
        // The loop stops at the first range that holds c; a negated set then flips the result.
        for (std::uint32_t k = item.first; k < item.first + item.count && !in; ++k)
            in = c >= ranges_[k].first && c <= ranges_[k].second;
        return in != item.negated;
    }
    case Item::Any:
        break;
    }
    return false;
}

// Whether items from itemFrom on match the whole of v from `from` on.
// Every item but % takes one character, so backtracking to the last % is enough.
bool LikePattern::matchAt(const std::vector<char32_t> &v, size_t from, size_t itemFrom) const
{
    size_t i = from, k = itemFrom;
    // starItem and starPos remember the last % and the value position it was last tried from. On a
    // mismatch that % takes one more character, and the items after it are tried again. For
    // 'abcbc' against '%b_', 'bc' first matches at 1 but leaves 'bc' over; the retries end with b_
    // on the last 'bc'.
    size_t starItem = SIZE_MAX, starPos = 0;
    while (i < v.size()) {
        if (k < items_.size() && items_[k].kind == Item::Any) {
            starItem = k++;
            starPos = i;
        } else if (k < items_.size() && itemMatches(items_[k], v[i])) {
            ++k;
            ++i;
        } else if (starItem != SIZE_MAX) {
            k = starItem + 1;
            i = ++starPos;
        } else {
            return false;
        }
    }
    // % items left over match the empty rest, so 'x' LIKE 'x%' holds; any other item left over
    // means the value ran out first.
    while (k < items_.size() && items_[k].kind == Item::Any)
        ++k;
    return k == items_.size();
}

bool LikePattern::matches(std::string_view value) const
{
    // An ill-formed value takes the decoding path even for a literal pattern, so its bytes are
    // judged as decode() reads them: C1 81 is 'A', and a byte F8 is one character.
    if (literal_ != Literal::No && wellFormed(value))
        return literalMatches(value);
    // Each thread reuses one buffer for matches(); find() has its own, so neither call overwrites
    // the other's characters.
    thread_local std::vector<char32_t> v;
    decodeFolded(value, v);
    if (matchAt(v, 0, 0))
        return true;
    // As on the literal path, trailing blanks of the value are removed only after a failed first
    // try; a value without trailing blanks fails at once.
    size_t n = v.size();
    while (n > 0 && v[n - 1] == ' ')
        --n;
    if (n == v.size())
        return false;
    v.resize(n);
    return matchAt(v, 0, 0);
}

std::int64_t LikePattern::find(std::string_view value) const
{
    thread_local std::vector<char32_t> v;
    decodeFolded(value, v);
    // Without a leading %, the pattern must match the whole value from its first character, giving
    // 1 or 0. Unlike matches(), neither branch removes trailing blanks.
    if (items_.empty() || items_[0].kind != Item::Any)
        return matchAt(v, 0, 0) ? 1 : 0;
    // Each start i is tried with the items after the leading %, up to and including the empty rest
    // at v.size(). '%[^0-9]%' on '12a' first succeeds at i = 2, giving 3.
    for (size_t i = 0; i <= v.size(); ++i)
        if (matchAt(v, i, 1))
            return std::int64_t(i) + 1;
    return 0;
}

} // namespace tovix::sql::strings
