#include "platform/sqlserver/runtime/runtime.h"
#include "platform/core/clock.h"

#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/runtime/collation.h"
#include "platform/sqlserver/runtime/datetime.h"
#include "platform/sqlserver/runtime/messages.h"
#include "platform/sqlserver/runtime/numbers.h"
#include "platform/sqlserver/runtime/strings.h"
#include "platform/sqlserver/runtime/text_length.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <ctime>
#include <string>
#include <string_view>

namespace tovix::sql::runtime {
namespace {

namespace dt = tovix::sql::datetime;
namespace num = tovix::sql::numbers;

std::string_view textOf(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void resultError(sqlite3_context *ctx, std::string_view text)
{
    sqlite3_result_error(ctx, text.data(), int(text.size()));
}

void resultText(sqlite3_context *ctx, std::string_view text)
{
    // an empty view may have no data: still a text, never NULL
    sqlite3_result_text(ctx, text.data() ? text.data() : "", int(text.size()), SQLITE_TRANSIENT);
}

void resultDateTime(sqlite3_context *ctx, std::int64_t ms)
{
    char buf[23];
    dt::formatTo(ms, buf);
    sqlite3_result_text(ctx, buf, 23, SQLITE_TRANSIENT);
}

// True for the canonical text "YYYY-MM-DD hh:mm:ss.zzz" (what datetime columns hold).
bool isCanonical(std::string_view s)
{
    if (s.size() != 23)
        return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    for (size_t i = 0; i < 23; ++i) {
        if (pattern[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i])
            return false;
    }
    return true;
}

int digits(std::string_view s, size_t from, size_t n)
{
    int v = 0;
    for (size_t i = from; i < from + n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// A value as a datetime; sets the conversion error and returns nothing when it is none.
// The caller handles NULL before.
std::optional<std::int64_t> toDateTime(sqlite3_context *ctx, sqlite3_value *v)
{
    std::optional<std::int64_t> ms;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 days = sqlite3_value_int64(v);
        if (days > -100000 && days < 3000000)
            ms = dt::fromDays(double(days));
        if (!ms) {
            resultError(ctx, messages::kDateOverflow);
            return std::nullopt;
        }
        return ms;
    }
    case SQLITE_FLOAT:
        ms = dt::fromDays(sqlite3_value_double(v));
        if (!ms)
            resultError(ctx, messages::kDateOverflow);
        return ms;
    case SQLITE_TEXT:
        ms = dt::parse(textOf(v));
        break;
    default:
        break;
    }
    if (!ms)
        resultError(ctx, messages::kDateConversion);
    return ms;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// An operand of arithmetic. Text must be a number; otherwise the conversion
// error is set, worded by the other operand's type as SQL Server words it.
std::optional<num::Number> toNumber(sqlite3_context *ctx, sqlite3_value *v, sqlite3_value *other)
{
    num::Number n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.isInteger = true;
        n.i = sqlite3_value_int64(v);
        return n;
    case SQLITE_FLOAT:
        n.d = sqlite3_value_double(v);
        return n;
    default:
        break;
    }
    const std::string_view text = textOf(v);
    const bool intTarget = sqlite3_value_type(other) == SQLITE_INTEGER;
    if (auto parsed = num::parse(text))
        return parsed;
    if (intTarget && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        n.isInteger = true; // blank text converts to int 0
        return n;
    }
    if (intTarget)
        resultError(ctx, messages::varcharToInt(text));
    else
        resultError(ctx, messages::kNumericConversion);
    return std::nullopt;
}

// --- functions ----------------------------------------------------------------

void fnGetdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *clock = static_cast<std::shared_ptr<const Clock> *>(sqlite3_user_data(ctx));
    const QDateTime now = clock && *clock ? (*clock)->now() : tovix::now();
    const QDate d = now.date();
    const QTime t = now.time();
    const dt::Parts p{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
    resultDateTime(ctx, dt::roundToTicks(dt::toMs(p)));
}

// tsql_datetime(x [, minutes]): x converted to datetime (1/300 second), or
// with a nonzero second argument to smalldatetime (to the minute).
void fnDatetime(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const bool minutes = argc > 1 && sqlite3_value_int(argv[1]) != 0;
    if (!minutes && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const std::string_view s = textOf(argv[0]);
        const int msec = isCanonical(s) ? digits(s, 20, 3) : -1;
        if (msec >= 0 && dt::roundToTicks(msec) == msec && dt::parse(s)) // valid as it stands
            return sqlite3_result_value(ctx, argv[0]);
    }
    const auto ms = toDateTime(ctx, argv[0]);
    if (!ms)
        return;
    const std::int64_t rounded = minutes ? dt::roundToMinute(*ms) : dt::roundToTicks(*ms);
    if (!dt::inRange(rounded))
        return resultError(ctx, messages::kDateOverflow);
    resultDateTime(ctx, rounded);
}

// The date part of DATEADD/DATEDIFF, cached per statement (it is a literal).
std::optional<dt::Unit> unitArg(sqlite3_context *ctx, sqlite3_value *v, const char *function)
{
    if (const auto *cached = static_cast<dt::Unit *>(sqlite3_get_auxdata(ctx, 0)))
        return *cached;
    const std::string_view name = textOf(v);
    const auto unit = dt::unitFromName(name);
    if (!unit) {
        resultError(ctx, messages::unknownDatePart(function, name));
        return std::nullopt;
    }
    sqlite3_set_auxdata(ctx, 0, new dt::Unit(*unit), [](void *p) { delete static_cast<dt::Unit *>(p); });
    return unit;
}

void fnDateadd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto unit = unitArg(ctx, argv[0], "dateadd");
    if (!unit)
        return;
    std::int64_t n = 0;
    if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        n = sqlite3_value_int64(argv[1]);
    } else {
        const auto number = toNumber(ctx, argv[1], argv[1]);
        if (!number)
            return;
        const double v = std::trunc(number->value());
        if (!(std::fabs(v) < 9e15))
            return resultError(ctx, messages::kDateOverflow);
        n = number->isInteger ? number->i : std::int64_t(v);
    }
    const auto base = toDateTime(ctx, argv[2]);
    if (!base)
        return;
    const auto result = dt::add(*unit, n, dt::roundToTicks(*base));
    if (!result)
        return resultError(ctx, messages::kDateOverflow);
    resultDateTime(ctx, *result);
}

void fnDatediff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto unit = unitArg(ctx, argv[0], "datediff");
    if (!unit)
        return;
    const auto a = toDateTime(ctx, argv[1]);
    if (!a)
        return;
    const auto b = toDateTime(ctx, argv[2]);
    if (!b)
        return;
    sqlite3_result_int64(ctx, dt::diff(*unit, *a, *b));
}

template <int Field>
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const std::string_view s = textOf(argv[0]);
        if (isCanonical(s))
            return sqlite3_result_int(ctx, Field == 0 ? digits(s, 0, 4) : Field == 1 ? digits(s, 5, 2) : digits(s, 8, 2));
    }
    const auto ms = toDateTime(ctx, argv[0]);
    if (!ms)
        return;
    const dt::Parts p = dt::fromMs(*ms);
    sqlite3_result_int(ctx, Field == 0 ? p.year : Field == 1 ? p.month : p.day);
}

std::string numberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(v));
    return num::format(sqlite3_value_double(v));
}

// Cuts a text to at most len bytes of code page 936 (Chinese characters count
// two), never inside a character.
std::string_view truncateGbk(std::string_view s, long len)
{
    long bytes = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        const auto c = std::uint8_t(s[pos]);
        size_t n = 1;
        long width = 1;
        if (c >= 0x80) {
            n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            width = 2;
        }
        if (bytes + width > len)
            break;
        bytes += width;
        pos = std::min(s.size(), pos + n);
    }
    return s.substr(0, pos);
}

void fnConvertChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    if (sqlite3_value_type(x) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    long len = 30; // CONVERT(varchar, x) without a length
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
            if (style == 112) {
                const char buf[8] = {s[0], s[1], s[2], s[3], s[5], s[6], s[8], s[9]};
                return resultText(ctx, truncateGbk(std::string_view(buf, 8), len));
            }
        }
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
    resultText(ctx, truncateGbk(text, len));
}

// Thousands separators in the integer part of a number text.
std::string grouped(std::string s)
{
    size_t end = s.find('.');
    if (end == std::string::npos)
        end = s.size();
    const size_t begin = (!s.empty() && s[0] == '-') ? 1 : 0;
    for (size_t i = end; i > begin + 3; i -= 3)
        s.insert(i - 3, 1, ',');
    return s;
}

// tsql_fit_number(text, len, integer): a number's text in varchar(len)
void fnFitNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string_view text = textOf(argv[0]);
    if (sqlite3_value_int64(argv[1]) >= sqlite3_int64(text.size()))
        return sqlite3_result_value(ctx, argv[0]);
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
        if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
            const int scale = sqlite3_value_int(argv[1]);
            std::string text = num::formatFixed(sqlite3_value_double(x), scale);
            if (argc > 2 && sqlite3_value_int(argv[2]) != 0)
                text = grouped(text);
            return resultText(ctx, text);
        }
        return resultText(ctx, numberText(x));
    default:
        return resultText(ctx, textOf(x));
    }
}

// --- CONVERT / CAST to numbers ------------------------------------------------------
// Registered twice: as tsql_to_x (failures raise SQL Server's error) and as
// tsql_try_x (TRY_CONVERT: failures give NULL). User data marks the latter.

bool tryOnly(sqlite3_context *ctx) { return sqlite3_user_data(ctx) != nullptr; }

void conversionFailed(sqlite3_context *ctx, std::string_view message)
{
    if (tryOnly(ctx))
        return sqlite3_result_null(ctx);
    resultError(ctx, message);
}

bool isBlankText(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Integer text as SQL Server reads it for int and bit: blanks around, a sign,
// digits only; blank text is 0.
std::optional<std::int64_t> integerText(std::string_view s)
{
    if (isBlankText(s))
        return 0;
    const auto n = num::parse(s);
    if (!n || !n->isInteger || s.find_first_of(".eE") != std::string_view::npos)
        return std::nullopt;
    return n->i;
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
        return sqlite3_result_int(ctx, sqlite3_value_double(x) != 0 ? 1 : 0);
    default: {
        const std::string_view s = textOf(x);
        if (const auto i = integerText(s))
            return sqlite3_result_int(ctx, *i != 0 ? 1 : 0);
        size_t b = s.find_first_not_of(" \t\r\n");
        size_t e = s.find_last_not_of(" \t\r\n");
        const std::string_view word = s.substr(b, e - b + 1);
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
        if (isBlankText(s))
            return sqlite3_result_double(ctx, 0);
        if (const auto n = num::parse(s))
            return sqlite3_result_double(ctx, n->value());
        return conversionFailed(ctx, messages::kFloatConversion);
    }
    }
}

// tsql_to_decimal(x, precision, scale); money: tsql_to_money(x)
void toDecimal(sqlite3_context *ctx, sqlite3_value *x, int precision, int scale, bool money)
{
    const int type = sqlite3_value_type(x);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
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
    const double limit = std::pow(10.0, precision - scale);
    if (n.isInteger) {
        if (!(std::fabs(double(n.i)) < limit))
            return conversionFailed(ctx, money ? messages::kIntOverflow : messages::numericOverflow(from));
        return sqlite3_result_int64(ctx, n.i);
    }
    const double r = num::round(n.d, scale);
    if (!(std::fabs(r) < limit))
        return conversionFailed(ctx, money ? messages::kIntOverflow : messages::numericOverflow(from));
    sqlite3_result_double(ctx, r);
}

void fnToDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    toDecimal(ctx, argv[0], int(std::clamp(sqlite3_value_int(argv[1]), 1, 38)),
              int(std::clamp(sqlite3_value_int(argv[2]), 0, 38)), false);
}

void fnToMoney(sqlite3_context *ctx, int, sqlite3_value **argv) { toDecimal(ctx, argv[0], 19, 4, true); }

void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const bool textA = ta == SQLITE_TEXT || ta == SQLITE_BLOB;
    const bool textB = tb == SQLITE_TEXT || tb == SQLITE_BLOB;
    if (textA && textB) {
        const std::string_view a = textOf(argv[0]), b = textOf(argv[1]);
        std::string s;
        s.reserve(a.size() + b.size());
        s.append(a).append(b);
        return resultText(ctx, s);
    }
    const auto a = toNumber(ctx, argv[0], argv[1]);
    if (!a)
        return;
    const auto b = toNumber(ctx, argv[1], argv[0]);
    if (!b)
        return;
    if (a->isInteger && b->isInteger) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a->i, b->i, &r))
            return resultError(ctx, messages::kIntOverflow);
        return sqlite3_result_int64(ctx, r);
    }
    sqlite3_result_double(ctx, num::clean(a->value() + b->value()));
}

// tsql_div(a, b [, scale]): with a scale, decimal division cut at that scale
void fnDiv(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto a = toNumber(ctx, argv[0], argv[1]);
    if (!a)
        return;
    const auto b = toNumber(ctx, argv[1], argv[0]);
    if (!b)
        return;
    if (b->isInteger ? b->i == 0 : b->d == 0)
        return resultError(ctx, messages::kDivideByZero);
    if (argc > 2) {
        const double q = a->value() / b->value();
        if (!std::isfinite(q))
            return resultError(ctx, messages::kIntOverflow);
        return sqlite3_result_double(ctx, num::truncate(q, sqlite3_value_int(argv[2])));
    }
    if (a->isInteger && b->isInteger) {
        if (a->i == INT64_MIN && b->i == -1)
            return resultError(ctx, messages::kIntOverflow);
        return sqlite3_result_int64(ctx, a->i / b->i); // truncates toward zero, as T-SQL
    }
    const double r = a->value() / b->value();
    if (!std::isfinite(r))
        return resultError(ctx, messages::kIntOverflow);
    sqlite3_result_double(ctx, num::clean(r));
}

void truncateTo(sqlite3_context *ctx, sqlite3_value *x, int scale)
{
    if (sqlite3_value_type(x) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, num::truncateInteger(sqlite3_value_int64(x), scale));
    double d = 0;
    if (sqlite3_value_type(x) == SQLITE_FLOAT) {
        d = sqlite3_value_double(x);
    } else if (const auto parsed = num::parse(textOf(x))) {
        if (parsed->isInteger)
            return sqlite3_result_int64(ctx, num::truncateInteger(parsed->i, scale));
        d = parsed->d;
    } else {
        return resultError(ctx, messages::kNumericConversion);
    }
    sqlite3_result_double(ctx, num::truncate(d, scale));
}

// ROUND(x, scale [, function]): a nonzero function truncates instead.
// a % b on any numbers: the remainder with the sign of a
void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto a = toNumber(ctx, argv[0], argv[1]);
    if (!a)
        return;
    const auto b = toNumber(ctx, argv[1], argv[0]);
    if (!b)
        return;
    if (b->isInteger ? b->i == 0 : b->d == 0)
        return resultError(ctx, messages::kDivideByZero);
    if (a->isInteger && b->isInteger)
        return sqlite3_result_int64(ctx, b->i == -1 ? 0 : a->i % b->i);
    sqlite3_result_double(ctx, num::clean(std::fmod(a->value(), b->value())));
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int scale = int(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[1]), -40, 40));
    if (argc > 2 && sqlite3_value_int64(argv[2]) != 0)
        return truncateTo(ctx, argv[0], scale);
    num::Number n;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, num::roundInteger(sqlite3_value_int64(argv[0]), scale));
    case SQLITE_FLOAT:
        return sqlite3_result_double(ctx, num::round(sqlite3_value_double(argv[0]), scale));
    default:
        if (const auto parsed = num::parse(textOf(argv[0]))) {
            if (parsed->isInteger)
                return sqlite3_result_int64(ctx, num::roundInteger(parsed->i, scale));
            return sqlite3_result_double(ctx, num::round(parsed->d, scale));
        }
        return resultError(ctx, messages::kNumericConversion);
    }
}

// --- strings ------------------------------------------------------------------------

namespace str = tovix::sql::strings;

void lengthError(sqlite3_context *ctx, const char *function)
{
    resultError(ctx, std::string("传递给 ") + function + " 函数的长度参数无效。");
}

void fnCharindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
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
    resultText(ctx, Left ? str::substring(s, 1, n) : str::right(s, n));
}

void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    double x = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT || sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const auto n = num::parse(textOf(argv[0]));
        if (!n)
            return resultError(ctx, messages::kFloatConversion);
        x = n->value();
    } else {
        x = sqlite3_value_double(argv[0]);
    }
    const std::int64_t length = argc > 1 ? sqlite3_value_int64(argv[1]) : 10;
    const std::int64_t decimals = argc > 2 ? sqlite3_value_int64(argv[2]) : 0;
    bool isNull = false;
    const std::string text = str::str(x, length, decimals, isNull);
    if (isNull)
        return sqlite3_result_null(ctx);
    resultText(ctx, text);
}

// Runs fn with the compiled pattern of argument `arg`, kept while the pattern
// argument stays the same.
template <typename Fn>
void withPattern(sqlite3_context *ctx, int argc, sqlite3_value **argv, int arg, Fn fn)
{
    if (const auto *cached = static_cast<str::LikePattern *>(sqlite3_get_auxdata(ctx, arg)))
        return fn(*cached);
    char32_t escape = 0;
    if (argc > 2) {
        const std::string_view e = textOf(argv[2]);
        const QString chars = QString::fromUtf8(e.data(), qsizetype(e.size()));
        if (chars.toUcs4().size() != 1)
            return resultError(ctx, "ESCAPE 子句中的转义字符无效。");
        escape = chars.toUcs4().front();
    }
    auto pattern = std::make_unique<str::LikePattern>(textOf(argv[arg]), escape);
    fn(*pattern);
    sqlite3_set_auxdata(ctx, arg, pattern.release(), [](void *p) { delete static_cast<str::LikePattern *>(p); });
}

// tsql_like(value, pattern [, escape])
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    withPattern(ctx, argc, argv, 1, [&](const str::LikePattern &p) {
        sqlite3_result_int(ctx, p.matches(textOf(argv[0])) ? 1 : 0);
    });
}

// tsql_patindex(pattern, value)
void fnPatindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    withPattern(ctx, argc, argv, 0, [&](const str::LikePattern &p) {
        sqlite3_result_int64(ctx, p.find(textOf(argv[1])));
    });
}

// A value written to a char/varchar(n) column (Unicode: nchar/nvarchar):
// blanks past n are dropped, anything else past n is the truncation error.
template <bool Unicode>
void fnFit(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    const int type = sqlite3_value_type(x);
    if (type == SQLITE_NULL || type == SQLITE_BLOB)
        return sqlite3_result_value(ctx, x);
    const auto len = std::size_t(std::max<sqlite3_int64>(sqlite3_value_int64(argv[1]), 0));
    std::string number;
    std::string_view s;
    if (type == SQLITE_TEXT) {
        s = textOf(x);
        if (s.size() <= len) // UTF-8 never counts fewer bytes or characters
            return sqlite3_result_value(ctx, x);
    } else {
        number = numberText(x);
        s = number;
    }
    const std::string_view kept = textlen::cut(s, len, Unicode);
    if (s.find_first_not_of(' ', kept.size()) != std::string_view::npos) {
        std::string msg(messages::kTruncation);
        msg += "语句已终止。";
        return resultError(ctx, msg);
    }
    resultText(ctx, kept);
}

int compareCi(void *, int na, const void *a, int nb, const void *b)
{
    return collation::compare(std::string_view(static_cast<const char *>(a), size_t(na)),
                              std::string_view(static_cast<const char *>(b), size_t(nb)));
}

} // namespace

// ---- parts of dates, text builders, a scalar subquery's one row ------------------

// DATEPART with SQL Server's default first day of the week (Sunday).
std::int64_t datePartOf(dt::Unit unit, std::int64_t ms)
{
    const dt::Parts p = dt::fromMs(ms);
    const std::int64_t days = dt::dayNumber(p.year, p.month, p.day);
    switch (unit) {
    case dt::Unit::Year:
        return p.year;
    case dt::Unit::Quarter:
        return (p.month - 1) / 3 + 1;
    case dt::Unit::Month:
        return p.month;
    case dt::Unit::DayOfYear:
        return days - dt::dayNumber(p.year, 1, 1) + 1;
    case dt::Unit::Day:
        return p.day;
    case dt::Unit::Week:
        return dt::diff(dt::Unit::Week, dt::dayNumber(p.year, 1, 1) * dt::kMsPerDay, ms) + 1;
    case dt::Unit::Weekday:
        // 1900-01-01 was a Monday (2 when Sunday is 1)
        return ((days + 1) % 7 + 7) % 7 + 1;
    case dt::Unit::Hour:
        return p.hour;
    case dt::Unit::Minute:
        return p.minute;
    case dt::Unit::Second:
        return p.second;
    case dt::Unit::Millisecond:
        return p.msec;
    }
    return 0;
}

template <bool Name>
void fnDatePartOf(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto unit = unitArg(ctx, argv[0], Name ? "datename" : "datepart");
    if (!unit)
        return;
    const auto ms = toDateTime(ctx, argv[1]);
    if (!ms)
        return;
    const std::int64_t part = datePartOf(*unit, *ms);
    if (!Name)
        return sqlite3_result_int64(ctx, part);
    // the names of a Chinese (Simplified) server: months as two digits
    static const char *const kWeekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    if (*unit == dt::Unit::Weekday)
        return resultText(ctx, kWeekdays[part - 1]);
    std::string text = std::to_string(part);
    if (*unit == dt::Unit::Month && part < 10)
        text.insert(0, 1, '0');
    resultText(ctx, text);
}

// DATALENGTH of a value of unknown type: text in code page 936 bytes (a
// character outside ASCII two), numbers as int/float, blobs their bytes.
void fnDatalength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_int(ctx, 4);
    case SQLITE_FLOAT:
        return sqlite3_result_int(ctx, 8);
    case SQLITE_BLOB:
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    default: {
        std::int64_t bytes = 0;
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
    if (n < 0)
        return sqlite3_result_null(ctx);
    const std::string_view unit = textOf(argv[0]);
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
    const char open = pair[0] == ']' || pair[0] == ')' || pair[0] == '>' || pair[0] == '}' ? pair[1] : pair[0];
    const char close = open == '[' ? ']' : open == '(' ? ')' : open == '<' ? '>' : open == '{' ? '}' : open;
    std::string out(1, open);
    for (char c : s) {
        out += c;
        if (c == close)
            out += c;
    }
    out += close;
    resultText(ctx, out);
}

// A scalar subquery's value: its one row, SQL Server's error for a second.
struct SingleRow {
    sqlite3_value *value;
    bool seen;
};

void singleStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *row = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!row)
        return sqlite3_result_error_nomem(ctx);
    if (row->seen)
        return resultError(ctx, messages::kSubqueryRows);
    row->seen = true;
    row->value = sqlite3_value_dup(argv[0]);
}

void singleFinal(sqlite3_context *ctx)
{
    auto *row = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, 0));
    if (!row || !row->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, row->value);
    sqlite3_value_free(row->value);
    row->value = nullptr;
}

int install(sqlite3 *db, std::shared_ptr<const Clock> clock)
{
    int rc = sqlite3_create_collation_v2(db, collation::kName, SQLITE_UTF8, nullptr, compareCi, nullptr);
    if (rc != SQLITE_OK)
        return rc;

    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    auto *clockHolder = new std::shared_ptr<const Clock>(std::move(clock));
    rc = sqlite3_create_function_v2(db, "tsql_getdate", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, clockHolder, fnGetdate,
                                    nullptr, nullptr,
                                    [](void *p) { delete static_cast<std::shared_ptr<const Clock> *>(p); });
    if (rc != SQLITE_OK)
        return rc;

    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Fn functions[] = {
        {"tsql_datetime", 1, fnDatetime},
        {"tsql_datetime", 2, fnDatetime},
        {"tsql_fit", 2, fnFit<false>},
        {"tsql_nfit", 2, fnFit<true>},
        {"tsql_dateadd", 3, fnDateadd},
        {"tsql_datediff", 3, fnDatediff},
        {"tsql_year", 1, fnDatePart<0>},
        {"tsql_month", 1, fnDatePart<1>},
        {"tsql_day", 1, fnDatePart<2>},
        {"tsql_convert_char", 3, fnConvertChar},
        {"tsql_convert_char", 2, fnConvertChar},
        {"tsql_to_varchar", 1, fnToVarchar},
        {"tsql_to_varchar", 2, fnToVarchar},
        {"tsql_to_varchar", 3, fnToVarchar},
        {"tsql_fit_number", 3, fnFitNumber},
        {"tsql_add", 2, fnAdd},
        {"tsql_div", 2, fnDiv},
        {"tsql_div", 3, fnDiv},
        {"tsql_mod", 2, fnMod},
        {"tsql_round", 2, fnRound},
        {"tsql_round", 3, fnRound},
        {"tsql_charindex", 2, fnCharindex},
        {"tsql_charindex", 3, fnCharindex},
        {"tsql_replace", 3, fnReplace},
        {"tsql_substring", 3, fnSubstring},
        {"tsql_left", 2, fnLeftRight<true>},
        {"tsql_right", 2, fnLeftRight<false>},
        {"tsql_str", 1, fnStr},
        {"tsql_str", 2, fnStr},
        {"tsql_str", 3, fnStr},
        {"tsql_like", 2, fnLike},
        {"tsql_like", 3, fnLike},
        {"tsql_patindex", 2, fnPatindex},
        {"tsql_datepart", 2, fnDatePartOf<false>},
        {"tsql_datename", 2, fnDatePartOf<true>},
        {"tsql_datalength", 1, fnDatalength},
        {"tsql_replicate", 2, fnReplicate},
        {"tsql_space", 1, fnSpace},
        {"tsql_quotename", 1, fnQuotename},
        {"tsql_quotename", 2, fnQuotename},
    };
    for (const Fn &f : functions) {
        rc = sqlite3_create_function_v2(db, f.name, f.args, pure, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    rc = sqlite3_create_function_v2(db, "tsql_single", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                    singleStep, singleFinal, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // conversions; the tsql_try_ names give NULL where the others raise
    static int tryMark = 1;
    static const Fn conversions[] = {
        {"int", 1, fnToInt},
        {"bit", 1, fnToBit},
        {"float", 1, fnToFloat},
        {"decimal", 3, fnToDecimal},
        {"money", 1, fnToMoney},
    };
    for (const Fn &f : conversions) {
        for (bool isTry : {false, true}) {
            const std::string name = std::string(isTry ? "tsql_try_" : "tsql_to_") + f.name;
            rc = sqlite3_create_function_v2(db, name.c_str(), f.args, pure, isTry ? &tryMark : nullptr, f.fn,
                                            nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return rc;
        }
    }
    return SQLITE_OK;
}

} // namespace tovix::sql::runtime
