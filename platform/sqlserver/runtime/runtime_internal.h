/*
 * Helpers shared by the runtime functions: reading a value's text, setting error, text and
 * datetime results, and converting arguments to datetime milliseconds or to num::Number. Datetimes
 * are held as millisecond counts and returned as the 23-character canonical text from
 * dt::formatTo, which isCanonical and digits let callers read back without a full parse. The
 * converters set the error on the context themselves and return nullopt, so a caller must return
 * at once and set no other result. NULL must be screened out first, as the date functions do with
 * anyNull or a type check. The rest of the header declares the SQL functions defined in the
 * runtime's other files.
 */
#pragma once
// What the runtime's functions share: reading arguments, setting results,
// values as datetimes and numbers, and the functions the table registers.
#include "platform/sqlserver/runtime/datetime.h"
#include "platform/sqlserver/runtime/messages.h"
#include "platform/sqlserver/runtime/numbers.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovix::sql::runtime {

namespace dt = tovix::sql::datetime;
namespace num = tovix::sql::numbers;

// Registers the table-valued function tsql_partial_groups (partial_groups.cpp).
int installPartialGroups(sqlite3 *db);

inline std::string_view textOf(sqlite3_value *v)
{
    // sqlite3_value_text returns null for a NULL value or when out of memory; that case becomes an
    // empty view instead of a null pointer.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    // sqlite3_value_bytes is called after sqlite3_value_text so it counts the UTF-8 form; the view
    // points into SQLite's buffer and is valid only while the value is unchanged.
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

inline void resultError(sqlite3_context *ctx, std::string_view text)
{
    // sqlite3_result_error copies the message, so a temporary string may be passed.
    sqlite3_result_error(ctx, text.data(), int(text.size()));
}

inline void resultText(sqlite3_context *ctx, std::string_view text)
{
    // an empty view may have no data: still a text, never NULL
    sqlite3_result_text(ctx, text.data() ? text.data() : "", int(text.size()), SQLITE_TRANSIENT);
}

inline void resultDateTime(sqlite3_context *ctx, std::int64_t ms)
{
    // formatTo fills exactly 23 characters and no terminator, and the length passed below is fixed
    // at 23 to match.
    char buf[23];
    dt::formatTo(ms, buf);
    sqlite3_result_text(ctx, buf, 23, SQLITE_TRANSIENT);
}

// True for the canonical text "YYYY-MM-DD hh:mm:ss.zzz" (what datetime columns hold).
inline bool isCanonical(std::string_view s)
{
    if (s.size() != 23)
        return false;
    // A 'd' position takes any digit and every other position must equal the pattern's character;
    // only the shape is checked, so "9999-99-99 99:99:99.999" passes.
    static const char pattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    for (size_t i = 0; i < 23; ++i) {
        if (pattern[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i])
            return false;
    }
    return true;
}

inline int digits(std::string_view s, size_t from, size_t n)
{
    int v = 0;
    // No bounds or digit checks are made: the caller must have checked that positions from to from
    // + n - 1 are digits inside s, as isCanonical does; digits("2024-...", 0, 4) is 2024.
    for (size_t i = from; i < from + n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// A value as a datetime; sets the conversion error and returns nothing when it is none.
// The caller handles NULL before.
inline std::optional<std::int64_t> toDateTime(sqlite3_context *ctx, sqlite3_value *v)
{
    std::optional<std::int64_t> ms;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        // An integer is a count of days, as datetime arithmetic treats it.
        const sqlite3_int64 days = sqlite3_value_int64(v);
        // Integers outside the open range -100000..3000000 are rejected as overflow without
        // calling fromDays.
        if (days > -100000 && days < 3000000)
            ms = dt::fromDays(double(days));
        if (!ms) {
            resultError(ctx, messages::kDateOverflow);
            return std::nullopt;
        }
        return ms;
    }
    case SQLITE_FLOAT:
        // A float keeps its fraction as a time of day; a failed conversion is an overflow, not a
        // conversion error.
        ms = dt::fromDays(sqlite3_value_double(v));
        if (!ms)
            resultError(ctx, messages::kDateOverflow);
        return ms;
    case SQLITE_TEXT:
        ms = dt::parse(textOf(v));
        break;
    // Blobs, and NULL if it got this far, reach the conversion error below.
    default:
        break;
    }
    if (!ms)
        resultError(ctx, messages::kDateConversion);
    return ms;
}

inline bool anyNull(int argc, sqlite3_value **argv)
{
    // Stops at the first NULL found.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// An operand of arithmetic. Text must be a number; otherwise the conversion
// error is set, worded by the other operand's type as SQL Server words it.
inline std::optional<num::Number> toNumber(sqlite3_context *ctx, sqlite3_value *v, sqlite3_value *other)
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
    // How the error is worded depends only on whether the other operand is an integer.
    const bool intTarget = sqlite3_value_type(other) == SQLITE_INTEGER;
    if (auto parsed = num::parse(text))
        return parsed;
    // Blank means empty or made only of spaces, tabs, carriage returns and line feeds.
    if (intTarget && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        n.isInteger = true; // blank text converts to int 0
        return n;
    }
    // Only an integer other operand gets the message that quotes the text.
    if (intTarget)
        resultError(ctx, messages::varcharToInt(text));
    else
        resultError(ctx, messages::kNumericConversion);
    return std::nullopt;
}

inline std::string numberText(sqlite3_value *v)
{
    // Integers keep their exact decimal form; any other type goes through sqlite3_value_double, so
    // callers pass numbers only.
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(v));
    return num::format(sqlite3_value_double(v));
}

// The functions the table registers, by file.
// runtime_dates.cpp
void fnGetdate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnDatetime(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnDateadd(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnDatediff(sqlite3_context *ctx, int argc, sqlite3_value **argv);
template <int Field> // 0 year, 1 month, 2 day
void fnDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Name false gives DATEPART's integer, true gives DATENAME's text.
template <bool Name>
void fnDatePartOf(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// runtime_conversions.cpp
void fnConvertChar(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnFitNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnToVarchar(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnToInt(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnToBit(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnToFloat(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnToDecimal(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnToMoney(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// runtime_arithmetic.cpp
void fnAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnDiv(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnMod(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// runtime_strings.cpp
void fnCharindex(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnSubstring(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnPatindex(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnDatalength(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnReplicate(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnSpace(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void fnQuotename(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Left true gives LEFT, false gives RIGHT.
template <bool Left>
void fnLeftRight(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Unicode true measures lengths as nchar/nvarchar does, false as char/varchar.
template <bool Unicode>
void fnFit(sqlite3_context *ctx, int argc, sqlite3_value **argv);
template <bool Unicode>
void fnPad(sqlite3_context *ctx, int argc, sqlite3_value **argv);

} // namespace tovix::sql::runtime
