// The date functions: GETDATE, conversion to datetime, DATEADD, DATEDIFF, DATEPART, DATENAME.
#include "platform/sqlserver/runtime/runtime_internal.h"
#include "platform/core/clock.h"

#include <cmath>
#include <memory>

namespace tovix::sql::runtime {
namespace {

// The date part of DATEADD/DATEDIFF, cached per statement (it is a literal).
std::optional<dt::Unit> unitArg(sqlite3_context *ctx, sqlite3_value *v, const char *function)
{
    // The parsed unit is kept as auxdata slot 0, which SQLite keeps only while argument 0 is the
    // same constant across calls of one statement; a later row gets it here and the name is not
    // parsed again.
    if (const auto *cached = static_cast<dt::Unit *>(sqlite3_get_auxdata(ctx, 0)))
        return *cached;
    const std::string_view name = textOf(v);
    const auto unit = dt::unitFromName(name);
    // An unknown name has already set the error, so callers must return on nullopt without setting
    // another result.
    if (!unit) {
        resultError(ctx, messages::unknownDatePart(function, name));
        return std::nullopt;
    }
    // From here SQLite owns the heap copy and frees it with this deleter when it drops the
    // auxdata.
    sqlite3_set_auxdata(ctx, 0, new dt::Unit(*unit), [](void *p) { delete static_cast<dt::Unit *>(p); });
    return unit;
}

// DATEPART with SQL Server's default first day of the week (Sunday).
std::int64_t datePartOf(dt::Unit unit, std::int64_t ms)
{
    const dt::Parts p = dt::fromMs(ms);
    // The day number is computed once because both DayOfYear and Weekday need it.
    const std::int64_t days = dt::dayNumber(p.year, p.month, p.day);
    switch (unit) {
    case dt::Unit::Year:
        return p.year;
    case dt::Unit::Quarter:
        return (p.month - 1) / 3 + 1;
    case dt::Unit::Month:
        return p.month;
    case dt::Unit::DayOfYear:
        // For 1 February this is the day number of 1 February minus that of 1 January plus 1,
        // which gives 32.
        return days - dt::dayNumber(p.year, 1, 1) + 1;
    case dt::Unit::Day:
        return p.day;
    case dt::Unit::Week:
        // Counts the week boundaries dt::diff finds between midnight of 1 January and the value,
        // plus 1, so any day before the first boundary is week 1.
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
    // Reached only when unit holds a value the switch does not list.
    return 0;
}

} // namespace

void fnGetdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The user data registered with the function is a pointer to a shared_ptr; when it or the
    // clock it holds is missing, tovix::now() is used instead.
    const auto *clock = static_cast<std::shared_ptr<const Clock> *>(sqlite3_user_data(ctx));
    const QDateTime now = clock && *clock ? (*clock)->now() : tovix::now();
    const QDate d = now.date();
    const QTime t = now.time();
    const dt::Parts p{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
    // Rounded to datetime ticks so GETDATE gives the same canonical text a stored datetime would.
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
        // digits(s, 20, 3) reads the three millisecond characters after the dot.
        const int msec = isCanonical(s) ? digits(s, 20, 3) : -1;
        // Canonical text whose milliseconds already sit on a tick and which dt::parse accepts is
        // returned unchanged, without the parse-and-format round trip.
        if (msec >= 0 && dt::roundToTicks(msec) == msec && dt::parse(s)) // valid as it stands
            return sqlite3_result_value(ctx, argv[0]);
    }
    const auto ms = toDateTime(ctx, argv[0]);
    if (!ms)
        return;
    const std::int64_t rounded = minutes ? dt::roundToMinute(*ms) : dt::roundToTicks(*ms);
    // Checked after rounding, because rounding up can carry a value past the last valid datetime.
    if (!dt::inRange(rounded))
        return resultError(ctx, messages::kDateOverflow);
    resultDateTime(ctx, rounded);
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
        // With argv[1] as its own other operand intTarget is false, so unparsable or blank text
        // gets the numeric conversion error.
        const auto number = toNumber(ctx, argv[1], argv[1]);
        if (!number)
            return;
        // Fractions are cut toward zero, so 2.9 adds 2 and -2.9 adds -2.
        const double v = std::trunc(number->value());
        // The negated form also rejects NaN, and the bound keeps the cast to int64 below in range.
        if (!(std::fabs(v) < 9e15))
            return resultError(ctx, messages::kDateOverflow);
        // An integer read from text keeps its exact value instead of passing through double.
        n = number->isInteger ? number->i : std::int64_t(v);
    }
    const auto base = toDateTime(ctx, argv[2]);
    if (!base)
        return;
    // The base is rounded to ticks before adding; dt::add gives nothing when the result leaves the
    // range.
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
    // The difference runs from argv[1] to argv[2], so a later second date gives a positive count.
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

template void fnDatePart<0>(sqlite3_context *, int, sqlite3_value **);
template void fnDatePart<1>(sqlite3_context *, int, sqlite3_value **);
template void fnDatePart<2>(sqlite3_context *, int, sqlite3_value **);
template void fnDatePartOf<false>(sqlite3_context *, int, sqlite3_value **);
template void fnDatePartOf<true>(sqlite3_context *, int, sqlite3_value **);

} // namespace tovix::sql::runtime
