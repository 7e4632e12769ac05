#pragma once
// SQL Server datetime semantics on the canonical text form
// "YYYY-MM-DD hh:mm:ss.zzz" (23 characters; text order is time order).
//
// A datetime is held as milliseconds since 1900-01-01 00:00:00.000, which is
// also what the number 0 converts to. The valid range is SQL Server's:
// 1753-01-01 .. 9999-12-31 23:59:59.999.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovix::sql::datetime {

struct Parts {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

inline constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1900-01-01 of a (proleptic Gregorian) date; 1900-01-01 is 0.
std::int64_t dayNumber(int year, int month, int day);
int daysInMonth(int year, int month);

std::int64_t toMs(const Parts &p);
Parts fromMs(std::int64_t ms);
bool inRange(std::int64_t ms);

// A value converted to datetime keeps 1/300 second, as SQL Server's does:
// milliseconds end in 0, 3 or 7 (.998 becomes .997, .999 the next second).
std::int64_t roundToTicks(std::int64_t ms);
// smalldatetime: to the minute (29.998 seconds down, 29.999 up).
std::int64_t roundToMinute(std::int64_t ms);

// Parses the date texts SQL Server accepts and the clients send: Y-M-D, Y/M/D,
// Y.M.D (year of 4 or 2 digits, month and day unpadded or padded), YYYYMMDD,
// each with an optional time h:m[:s[.f]] [AM|PM] after blanks or 'T', a time
// alone (date 1900-01-01), blanks around. Empty text is 1900-01-01.
// Returns milliseconds since 1900-01-01 as written (not rounded to the
// datetime's 1/300 second), nothing when the text is not a date.
std::optional<std::int64_t> parse(std::string_view text);

// Days since 1900-01-01 (fraction = time of day) to a datetime's milliseconds.
std::optional<std::int64_t> fromDays(double days);

// The canonical text "YYYY-MM-DD hh:mm:ss.zzz".
std::string format(std::int64_t ms);
// Writes the canonical text (23 characters, no terminator) into out.
void formatTo(std::int64_t ms, char *out);

// Text and number in, canonical text out; nothing when not a date.
std::optional<std::string> normalise(std::string_view text);

// CONVERT(char, datetime, style) for styles 0/100, 20/120, 23, 112, 108;
// nothing for other styles.
std::optional<std::string> formatStyle(std::int64_t ms, int style);

enum class Unit { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond };
// Date part names as DATEADD/DATEDIFF take them (year/yy/yyyy, month/mm/m, ...).
std::optional<Unit> unitFromName(std::string_view name);

// DATEADD: months clamp to the month's last day; the result is a datetime
// (rounded to 1/300 second). Nothing on leaving the range.
std::optional<std::int64_t> add(Unit unit, std::int64_t n, std::int64_t ms);
// DATEDIFF: the number of unit boundaries crossed from a to b.
std::int64_t diff(Unit unit, std::int64_t a, std::int64_t b);

} // namespace tovix::sql::datetime
