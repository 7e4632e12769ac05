// CONVERT and CAST: to text (with styles) and to numbers.
#include "platform/sqlserver/runtime/runtime_internal.h"
#include "platform/sqlserver/runtime/collation.h"

#include <algorithm>
#include <cmath>

namespace tovix::sql::runtime {
namespace {

// Cuts a text to at most len bytes of code page 936 (Chinese characters count
// two), never inside a character.
std::string_view truncateGbk(std::string_view s, long len)
{
    // Walks UTF-8 sequences. ASCII is one byte wide and any non-ASCII character counts two.
    // Example: "ab中" with len 3 keeps "ab", since 中 would make 4.
    long bytes = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        const auto c = std::uint8_t(s[pos]);
        size_t n = 1;
        long width = 1;
        if (c >= 0x80) {
            // The lead byte gives the sequence length. A continuation byte or an invalid lead byte
            // is taken as a one-byte sequence, still two wide.
            n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            width = 2;
        }
        // Stops before a character that would exceed len, so the cut always falls on a sequence
        // boundary.
        if (bytes + width > len)
            break;
        bytes += width;
        // The min keeps a sequence cut short at the end of the text from stepping past it.
        pos = std::min(s.size(), pos + n);
    }
    return s.substr(0, pos);
}

// Thousands separators in the integer part of a number text.
std::string grouped(std::string s)
{
    // Separators go in right to left from the decimal point, so earlier positions stay valid.
    // "-1234567.89": end 8, begin 1; commas go in at 5, then 2, giving "-1,234,567.89", and the
    // loop stops when i reaches 2.
    size_t end = s.find('.');
    if (end == std::string::npos)
        end = s.size();
    const size_t begin = (!s.empty() && s[0] == '-') ? 1 : 0;
    for (size_t i = end; i > begin + 3; i -= 3)
        s.insert(i - 3, 1, ',');
    return s;
}

// --- CONVERT / CAST to numbers ------------------------------------------------------
// Registered twice: as tsql_to_x (failures raise SQL Server's error) and as
// tsql_try_x (TRY_CONVERT: failures give NULL). User data marks the latter.

bool tryOnly(sqlite3_context *ctx) { return sqlite3_user_data(ctx) != nullptr; }

// The try form (non-null user data) gives NULL; the other raises message.
void conversionFailed(sqlite3_context *ctx, std::string_view message)
{
    if (tryOnly(ctx))
        return sqlite3_result_null(ctx);
    resultError(ctx, message);
}

// Only space, tab, CR and LF count as blank, and empty text is blank.
bool isBlankText(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Integer text as SQL Server reads it for int and bit: blanks around, a sign,
// digits only; blank text is 0.
std::optional<std::int64_t> integerText(std::string_view s)
{
    // Blank text, including empty text, reads as 0.
    if (isBlankText(s))
        return 0;
    const auto n = num::parse(s);
    // Text with '.', 'e' or 'E' is rejected even if num::parse reads an integer from it, so "1.0"
    // and "1e3" fail for int and bit.
    if (!n || !n->isInteger || s.find_first_of(".eE") != std::string_view::npos)
        return std::nullopt;
    return n->i;
}

// tsql_to_decimal(x, precision, scale); money: tsql_to_money(x)
void toDecimal(sqlite3_context *ctx, sqlite3_value *x, int precision, int scale, bool money)
{
    const int type = sqlite3_value_type(x);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Names the source type for the overflow message.
    std::string_view from = type == SQLITE_INTEGER ? "int" : type == SQLITE_FLOAT ? "numeric" : "varchar";
    num::Number n;
    if (type == SQLITE_INTEGER) {
        n.isInteger = true;
        n.i = sqlite3_value_int64(x);
    } else if (type == SQLITE_FLOAT) {
        n.d = sqlite3_value_double(x);
    } else {
        const std::string_view s = textOf(x);
        const auto parsed = num::parse(s);
        if (money && isBlankText(s)) {
            n.isInteger = true; // blank text is a zero amount
        } else if (!parsed || s.find_first_of("eE") != std::string_view::npos) {
            return conversionFailed(ctx, money ? messages::kMoneyConversion : messages::kNumericConversion);
        } else {
            n = *parsed;
        }
    }
    // The integer digits allowed are precision minus scale: decimal(5,2) gives 1000, so 999.99
    // fits and 1000 overflows.
    const double limit = std::pow(10.0, precision - scale);
    if (n.isInteger) {
        // Integers are checked and returned unchanged; the negated < also fails NaN.
        if (!(std::fabs(double(n.i)) < limit))
            return conversionFailed(ctx, money ? messages::kIntOverflow : messages::numericOverflow(from));
        return sqlite3_result_int64(ctx, n.i);
    }
    // The range check is made on the rounded value, not the input.
    const double r = num::round(n.d, scale);
    if (!(std::fabs(r) < limit))
        return conversionFailed(ctx, money ? messages::kIntOverflow : messages::numericOverflow(from));
    sqlite3_result_double(ctx, r);
}

} // namespace

void fnConvertChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    if (sqlite3_value_type(x) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    long len = 30; // CONVERT(varchar, x) without a length
    // A NULL, zero or negative length keeps 30; a larger one is capped at 1 << 30.
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL && sqlite3_value_int64(argv[1]) > 0)
        len = long(std::min<sqlite3_int64>(sqlite3_value_int64(argv[1]), 1 << 30));
    const bool haveStyle = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    std::string text;
    switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        text = numberText(x);
        break;
    default: {
        const std::string_view s = textOf(x);
        // Canonical text "YYYY-MM-DD hh:mm:ss.zzz" is sliced directly: styles 20/120 keep the
        // first 19 characters, 23 the date, and 108 the 8 characters from offset 11.
        if (haveStyle && isCanonical(s)) {
            // Stored datetimes: the styles are slices of the canonical text.
            const int style = sqlite3_value_int(argv[2]);
            std::string_view part;
            if (style == 20 || style == 120)
                part = s.substr(0, 19);
            else if (style == 23)
                part = s.substr(0, 10);
            else if (style == 108)
                part = s.substr(11, 8);
            if (!part.empty())
                return resultText(ctx, truncateGbk(part, len));
            // Style 112 joins the year, month and day digits into "YYYYMMDD", skipping the dashes.
            if (style == 112) {
                const char buf[8] = {s[0], s[1], s[2], s[3], s[5], s[6], s[8], s[9]};
                return resultText(ctx, truncateGbk(std::string_view(buf, 8), len));
            }
        }
        // Other styles, or text that is not canonical, are parsed as a datetime and formatted by
        // dt::formatStyle. An unknown style raises the error, and text that does not parse falls
        // through unchanged.
        if (haveStyle) {
            // Style applies to datetimes; other text converts unchanged.
            if (const auto ms = dt::parse(s)) {
                const int style = sqlite3_value_int(argv[2]);
                const auto styled = dt::formatStyle(*ms, style);
                if (!styled) {
                    const std::string msg = "从 datetime 转换为字符串时，" + std::to_string(style) + " 不是有效的样式号。";
                    return resultError(ctx, msg);
                }
                text = *styled;
                break;
            }
        }
        resultText(ctx, truncateGbk(s, len));
        return;
    }
    }
    // Numbers reach here through numberText and are cut to len like text.
    resultText(ctx, truncateGbk(text, len));
}

// tsql_fit_number(text, len, integer): a number's text in varchar(len)
void fnFitNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string_view text = textOf(argv[0]);
    // Compares the text's byte length with len. When it fits, the original value is returned with
    // its own type.
    if (sqlite3_value_int64(argv[1]) >= sqlite3_int64(text.size()))
        return sqlite3_result_value(ctx, argv[0]);
    // A nonzero third argument gives "*" instead of the overflow error.
    if (sqlite3_value_int(argv[2]) != 0)
        return resultText(ctx, "*");
    resultError(ctx, "将 numeric 转换为数据类型 varchar 时出现算术溢出错误。");
}

// tsql_to_varchar(x [, scale [, grouped]])
void fnToVarchar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    switch (sqlite3_value_type(x)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // With a scale, integers are formatted from their double value too. A nonzero third
        // argument adds thousands separators.
        if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
            const int scale = sqlite3_value_int(argv[1]);
            std::string text = num::formatFixed(sqlite3_value_double(x), scale);
            if (argc > 2 && sqlite3_value_int(argv[2]) != 0)
                text = grouped(text);
            return resultText(ctx, text);
        }
        return resultText(ctx, numberText(x));
    default:
        // Text and blobs come back as text without any conversion.
        return resultText(ctx, textOf(x));
    }
}

void fnToInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    switch (sqlite3_value_type(x)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_value(ctx, x);
    case SQLITE_FLOAT: {
        // Reals truncate toward zero. The 9.2e18 bound sits below INT64_MAX, so the cast stays in
        // range, and NaN fails the negated test.
        const double d = std::trunc(sqlite3_value_double(x));
        if (!(std::fabs(d) < 9.2e18))
            return conversionFailed(ctx, messages::kIntOverflow);
        return sqlite3_result_int64(ctx, std::int64_t(d));
    }
    default:
        if (const auto i = integerText(textOf(x)))
            return sqlite3_result_int64(ctx, *i);
        return conversionFailed(ctx, messages::varcharTo(textOf(x), "int"));
    }
}

void fnToBit(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    switch (sqlite3_value_type(x)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Any nonzero number gives 1, so 0.5 is 1.
        return sqlite3_result_int(ctx, sqlite3_value_double(x) != 0 ? 1 : 0);
    default: {
        const std::string_view s = textOf(x);
        if (const auto i = integerText(s))
            return sqlite3_result_int(ctx, *i != 0 ? 1 : 0);
        // integerText has already answered blank text, so the text here has a non-blank character
        // and b and e are valid positions.
        size_t b = s.find_first_not_of(" \t\r\n");
        size_t e = s.find_last_not_of(" \t\r\n");
        const std::string_view word = s.substr(b, e - b + 1);
        // The trimmed word is compared without case, so " true " gives 1; the length test skips
        // comparing words of other sizes.
        if (word.size() == 4 && collation::compare(word, "TRUE") == 0)
            return sqlite3_result_int(ctx, 1);
        if (word.size() == 5 && collation::compare(word, "FALSE") == 0)
            return sqlite3_result_int(ctx, 0);
        return conversionFailed(ctx, messages::varcharTo(s, "bit"));
    }
    }
}

void fnToFloat(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    switch (sqlite3_value_type(x)) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_double(ctx, sqlite3_value_double(x));
    default: {
        const std::string_view s = textOf(x);
        // Blank text, including empty text, gives 0.0 rather than an error.
        if (isBlankText(s))
            return sqlite3_result_double(ctx, 0);
        if (const auto n = num::parse(s))
            return sqlite3_result_double(ctx, n->value());
        return conversionFailed(ctx, messages::kFloatConversion);
    }
    }
}

void fnToDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Precision is clamped to 1..38 and scale to 0..38 before toDecimal computes its limit.
    toDecimal(ctx, argv[0], int(std::clamp(sqlite3_value_int(argv[1]), 1, 38)),
              int(std::clamp(sqlite3_value_int(argv[2]), 0, 38)), false);
}

// Money is decimal(19,4) with money's own error messages, and blank text gives zero.
void fnToMoney(sqlite3_context *ctx, int, sqlite3_value **argv) { toDecimal(ctx, argv[0], 19, 4, true); }

} // namespace tovix::sql::runtime
