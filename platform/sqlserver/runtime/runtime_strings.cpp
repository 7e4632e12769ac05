// The string functions, LIKE, and a value fitted to a char/varchar column.
#include "platform/sqlserver/runtime/runtime_internal.h"
#include "platform/sqlserver/runtime/strings.h"
#include "platform/sqlserver/runtime/text_length.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>

namespace tovix::sql::runtime {

namespace str = tovix::sql::strings;

namespace {

// The message names the function; SUBSTRING, LEFT and RIGHT call this for a negative length.
void lengthError(sqlite3_context *ctx, const char *function)
{
    resultError(ctx, std::string("传递给 ") + function + " 函数的长度参数无效。");
}

// Runs fn with the compiled pattern of argument `arg`, kept while the pattern
// argument stays the same.
template <typename Fn>
void withPattern(sqlite3_context *ctx, int argc, sqlite3_value **argv, int arg, Fn fn)
{
    // The auxdata slot number is the index of the pattern argument, so SQLite keeps the compiled
    // pattern only while that argument is the same constant.
    if (const auto *cached = static_cast<str::LikePattern *>(sqlite3_get_auxdata(ctx, arg)))
        return fn(*cached);
    char32_t escape = 0;
    // A third argument is taken as the escape, which must decode to exactly one code point; toUcs4
    // counts code points, so one non-ASCII character is accepted while empty or longer text sets
    // the error.
    if (argc > 2) {
        const std::string_view e = textOf(argv[2]);
        const QString chars = QString::fromUtf8(e.data(), qsizetype(e.size()));
        if (chars.toUcs4().size() != 1)
            return resultError(ctx, "ESCAPE 子句中的转义字符无效。");
        escape = chars.toUcs4().front();
    }
    auto pattern = std::make_unique<str::LikePattern>(textOf(argv[arg]), escape);
    // fn runs before the hand-off because once the pattern goes to sqlite3_set_auxdata, SQLite may
    // free it at any time, even at once.
    fn(*pattern);
    // release passes ownership to SQLite, which deletes the pattern with this deleter.
    sqlite3_set_auxdata(ctx, arg, pattern.release(), [](void *p) { delete static_cast<str::LikePattern *>(p); });
}

} // namespace

void fnCharindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // The search start defaults to 1 when the third argument is left out.
    const std::int64_t start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    sqlite3_result_int64(ctx, str::charIndex(textOf(argv[0]), textOf(argv[1]), start));
}

void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, str::replace(textOf(argv[0]), textOf(argv[1]), textOf(argv[2])));
}

void fnSubstring(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t length = sqlite3_value_int64(argv[2]);
    // Only the length is checked here; any start value goes on to str::substring.
    if (length < 0)
        return lengthError(ctx, "SUBSTRING");
    resultText(ctx, str::substring(textOf(argv[0]), sqlite3_value_int64(argv[1]), length));
}

template <bool Left>
void fnLeftRight(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return lengthError(ctx, Left ? "LEFT" : "RIGHT");
    const std::string_view s = textOf(argv[0]);
    // LEFT is a substring from position 1; RIGHT has its own helper.
    resultText(ctx, Left ? str::substring(s, 1, n) : str::right(s, n));
}

void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    double x = 0;
    // Text and blobs must parse as a number, otherwise the float conversion error is set; other
    // types are read as double.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT || sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const auto n = num::parse(textOf(argv[0]));
        if (!n)
            return resultError(ctx, messages::kFloatConversion);
        x = n->value();
    } else {
        x = sqlite3_value_double(argv[0]);
    }
    // The length defaults to 10 and the decimals to 0 when left out.
    const std::int64_t length = argc > 1 ? sqlite3_value_int64(argv[1]) : 10;
    const std::int64_t decimals = argc > 2 ? sqlite3_value_int64(argv[2]) : 0;
    bool isNull = false;
    const std::string text = str::str(x, length, decimals, isNull);
    // str::str reports through isNull which results become NULL instead of text.
    if (isNull)
        return sqlite3_result_null(ctx);
    resultText(ctx, text);
}

// tsql_like(value, pattern [, escape])
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // For LIKE the pattern is argument 1, so the compiled pattern is cached in slot 1.
    withPattern(ctx, argc, argv, 1, [&](const str::LikePattern &p) {
        sqlite3_result_int(ctx, p.matches(textOf(argv[0])) ? 1 : 0);
    });
}

// tsql_patindex(pattern, value)
void fnPatindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // For PATINDEX the pattern is argument 0, so the value to search is argv[1].
    withPattern(ctx, argc, argv, 0, [&](const str::LikePattern &p) {
        sqlite3_result_int64(ctx, p.find(textOf(argv[1])));
    });
}

namespace {

// text followed by the blanks that make it len long as char(len) (Unicode:
// nchar(len)) counts it.
void resultPadded(sqlite3_context *ctx, std::string_view text, std::size_t len, bool unicode)
{
    // Length is measured by textlen::length with the unicode flag, and a value already at or past
    // len is returned as it is, never cut.
    const std::size_t has = textlen::length(text, unicode);
    if (has >= len)
        return resultText(ctx, text);
    std::string padded(text);
    // For example "ab" with len 5 gets three blanks and becomes "ab   ".
    padded.append(len - has, ' ');
    resultText(ctx, padded);
}

} // namespace

// A value written to a char/varchar(n) column (Unicode: nchar/nvarchar):
// blanks past n are dropped, anything else past n is the truncation error;
// with a third argument not 0 (a char/nchar column) the value is padded
// with blanks to n.
template <bool Unicode>
void fnFit(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    const int type = sqlite3_value_type(x);
    // NULL and blobs pass through untouched, with no length check.
    if (type == SQLITE_NULL || type == SQLITE_BLOB)
        return sqlite3_result_value(ctx, x);
    // A negative length is treated as 0.
    const auto len = std::size_t(std::max<sqlite3_int64>(sqlite3_value_int64(argv[1]), 0));
    const bool pad = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    std::string number;
    std::string_view s;
    if (type == SQLITE_TEXT) {
        s = textOf(x);
        if (s.size() <= len && (!pad || s.size() == len)) // UTF-8 never counts fewer bytes or characters
            return sqlite3_result_value(ctx, x);
    } else {
        // Numbers are first turned into their text, which is then cut and checked like any text.
        number = numberText(x);
        s = number;
    }
    // kept is a prefix of s no longer than len as textlen::cut counts for the Unicode flag.
    const std::string_view kept = textlen::cut(s, len, Unicode);
    // The search starts at the first byte past kept; with len 3, "abc  " keeps "abc" because only
    // blanks follow, while "abcd" gives the error.
    if (s.find_first_not_of(' ', kept.size()) != std::string_view::npos) {
        std::string msg(messages::kTruncation);
        // The truncation message gets this suffix before it becomes the error.
        msg += "语句已终止。";
        return resultError(ctx, msg);
    }
    if (pad)
        return resultPadded(ctx, kept, len, Unicode);
    resultText(ctx, kept);
}

// tsql_pad(x, n), tsql_npad(x, n): a value converted to char(n) (Unicode:
// nchar(n)) and already cut to n, padded with blanks to n.
template <bool Unicode>
void fnPad(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    const int type = sqlite3_value_type(x);
    if (type == SQLITE_NULL || type == SQLITE_BLOB)
        return sqlite3_result_value(ctx, x);
    // A negative length is treated as 0; no cutting happens here, so longer text comes back
    // unchanged.
    const auto len = std::size_t(std::max<sqlite3_int64>(sqlite3_value_int64(argv[1]), 0));
    if (type == SQLITE_TEXT)
        return resultPadded(ctx, textOf(x), len, Unicode);
    resultPadded(ctx, numberText(x), len, Unicode);
}

// DATALENGTH of a value of unknown type: text in code page 936 bytes (a
// character outside ASCII two), numbers as int/float, blobs their bytes.
void fnDatalength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        // Every integer counts 4 bytes and every float 8, whatever its value.
        return sqlite3_result_int(ctx, 4);
    case SQLITE_FLOAT:
        return sqlite3_result_int(ctx, 8);
    case SQLITE_BLOB:
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    default: {
        std::int64_t bytes = 0;
        // Each ASCII byte counts 1 and each UTF-8 lead byte counts 2, while continuation bytes
        // count nothing, so "a中" gives 1 + 2 = 3.
        for (unsigned char c : textOf(argv[0]))
            if (c < 0x80)
                ++bytes;
            else if ((c & 0xC0) == 0xC0)
                bytes += 2;
        sqlite3_result_int64(ctx, bytes);
    }
    }
}

void fnReplicate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    // A negative count gives NULL, not an error.
    if (n < 0)
        return sqlite3_result_null(ctx);
    const std::string_view unit = textOf(argv[0]);
    // The total size is checked before anything is allocated; an empty unit or n = 0 gives empty
    // text.
    if (unit.size() * std::uint64_t(n) > 100000000)
        return resultError(ctx, "REPLICATE 的结果太长。");
    std::string out;
    out.reserve(unit.size() * size_t(n));
    for (std::int64_t i = 0; i < n; ++i)
        out += unit;
    resultText(ctx, out);
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    // The count is capped at 8000, so larger n still gives 8000 blanks.
    resultText(ctx, std::string(size_t(std::min<std::int64_t>(n, 8000)), ' '));
}

// QUOTENAME(s [, q]): s between the pair of q ('[' when left out), the
// closing character doubled; NULL for more than 128 characters or another q.
void fnQuotename(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string_view s = textOf(argv[0]);
    const std::string_view q = argc > 1 ? textOf(argv[1]) : std::string_view("[");
    // Each pair lists an accepted quote character first, so either bracket of a pair may be given.
    static const char kPairs[][3] = {"[]", "][", "\"\"", "''", "()", ")(", "<>", "><", "{}", "}{", "``"};
    const char *pair = nullptr;
    for (const auto &p : kPairs)
        if (q.size() == 1 && q[0] == p[0])
            pair = p;
    size_t chars = 0;
    for (unsigned char c : s)
        chars += (c & 0xC0) != 0x80;
    if (!pair || chars > 128)
        return sqlite3_result_null(ctx);
    // A closing bracket selects its pair's other character as the opening one, so q = ']' still
    // quotes as "[...]".
    const char open = pair[0] == ']' || pair[0] == ')' || pair[0] == '>' || pair[0] == '}' ? pair[1] : pair[0];
    // Brackets close with their partner; quote characters close with themselves.
    const char close = open == '[' ? ']' : open == '(' ? ')' : open == '<' ? '>' : open == '{' ? '}' : open;
    std::string out(1, open);
    for (char c : s) {
        out += c;
        // Each closing character inside s is doubled, so 'a]b' becomes "[a]]b]".
        if (c == close)
            out += c;
    }
    out += close;
    resultText(ctx, out);
}

template void fnLeftRight<true>(sqlite3_context *, int, sqlite3_value **);
template void fnLeftRight<false>(sqlite3_context *, int, sqlite3_value **);
template void fnFit<false>(sqlite3_context *, int, sqlite3_value **);
template void fnFit<true>(sqlite3_context *, int, sqlite3_value **);
template void fnPad<false>(sqlite3_context *, int, sqlite3_value **);
template void fnPad<true>(sqlite3_context *, int, sqlite3_value **);

} // namespace tovix::sql::runtime
