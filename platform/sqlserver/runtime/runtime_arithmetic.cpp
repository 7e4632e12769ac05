// Arithmetic when the static type is unknown or needs SQL Server's errors: +, /, %, ROUND.
#include "platform/sqlserver/runtime/runtime_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tovix::sql::runtime {
namespace {

// Serves ROUND with a nonzero third argument. Integers, and text that parses as an integer, stay
// integers through num::truncateInteger; reals and real text go through num::truncate. Text that
// is no number raises the numeric conversion error, with no NULL variant.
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

} // namespace

void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    // Either NULL gives NULL before any conversion is tried, so NULL + 'x' raises no error.
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Blobs count as text here, so blob + text also concatenates.
    const bool textA = ta == SQLITE_TEXT || ta == SQLITE_BLOB;
    const bool textB = tb == SQLITE_TEXT || tb == SQLITE_BLOB;
    // Only when both sides are text: '1' + '2' gives '12', not 3.
    if (textA && textB) {
        const std::string_view a = textOf(argv[0]), b = textOf(argv[1]);
        std::string s;
        s.reserve(a.size() + b.size());
        s.append(a).append(b);
        return resultText(ctx, s);
    }
    // When toNumber gives nothing, the call ends here and this function sets no result of its own.
    const auto a = toNumber(ctx, argv[0], argv[1]);
    if (!a)
        return;
    const auto b = toNumber(ctx, argv[1], argv[0]);
    if (!b)
        return;
    // Two integers add exactly in 64 bits. 9223372036854775807 + 1 raises the int overflow error
    // instead of wrapping or turning real.
    if (a->isInteger && b->isInteger) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a->i, b->i, &r))
            return resultError(ctx, messages::kIntOverflow);
        return sqlite3_result_int64(ctx, r);
    }
    // With any real operand the sum is taken in doubles and passed through num::clean.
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
    // The zero test follows each divisor's kind; 0.0 and -0.0 both compare equal to 0.
    if (b->isInteger ? b->i == 0 : b->d == 0)
        return resultError(ctx, messages::kDivideByZero);
    // With a scale, both operands divide as doubles even when they are integers, and the quotient
    // is truncated to that scale.
    if (argc > 2) {
        const double q = a->value() / b->value();
        // A non-zero divisor can still give an infinite quotient, e.g. 1e308 / 1e-308; this is
        // reported as overflow.
        if (!std::isfinite(q))
            return resultError(ctx, messages::kIntOverflow);
        return sqlite3_result_double(ctx, num::truncate(q, sqlite3_value_int(argv[2])));
    }
    if (a->isInteger && b->isInteger) {
        // INT64_MIN / -1 has no 64-bit result, so it is caught before the division.
        if (a->i == INT64_MIN && b->i == -1)
            return resultError(ctx, messages::kIntOverflow);
        // Example: -7 / 2 gives -3.
        return sqlite3_result_int64(ctx, a->i / b->i); // truncates toward zero, as T-SQL
    }
    const double r = a->value() / b->value();
    if (!std::isfinite(r))
        return resultError(ctx, messages::kIntOverflow);
    sqlite3_result_double(ctx, num::clean(r));
}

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
    // Any integer modulo -1 is 0, and answering directly keeps INT64_MIN % -1 from being computed.
    // Otherwise C++ % gives the dividend's sign: -7 % 3 = -1.
    if (a->isInteger && b->isInteger)
        return sqlite3_result_int64(ctx, b->i == -1 ? 0 : a->i % b->i);
    // std::fmod also keeps the dividend's sign: fmod(-7.5, 2) = -1.5.
    sqlite3_result_double(ctx, num::clean(std::fmod(a->value(), b->value())));
}

// ROUND(x, scale [, function]): a nonzero function truncates instead.
void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Clamped to [-40, 40] as a 64-bit value before narrowing, so a huge scale cannot wrap when
    // cast to int.
    const int scale = int(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[1]), -40, 40));
    // A NULL third argument was already turned into a NULL result by anyNull, so only a non-null
    // nonzero value selects truncation.
    if (argc > 2 && sqlite3_value_int64(argv[2]) != 0)
        return truncateTo(ctx, argv[0], scale);
    num::Number n;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, num::roundInteger(sqlite3_value_int64(argv[0]), scale));
    case SQLITE_FLOAT:
        return sqlite3_result_double(ctx, num::round(sqlite3_value_double(argv[0]), scale));
    default:
        // Number text keeps its kind: integer text rounds as an integer, other text as a real.
        if (const auto parsed = num::parse(textOf(argv[0]))) {
            if (parsed->isInteger)
                return sqlite3_result_int64(ctx, num::roundInteger(parsed->i, scale));
            return sqlite3_result_double(ctx, num::round(parsed->d, scale));
        }
        return resultError(ctx, messages::kNumericConversion);
    }
}

} // namespace tovix::sql::runtime
