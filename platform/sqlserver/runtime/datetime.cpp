/*
 * Converts between SQL Server style datetime values, held as milliseconds from 1900-01-01, and
 * calendar parts, text and day counts. Calendar arithmetic runs on day counts from 1970
 * (daysFromCivil, civilFromDays), shifted by kEpoch1900 so that day 0 is 1900-01-01. fromMs and
 * toMs split and join those days with the time of day. parse accepts several date and time
 * spellings and returns unrounded milliseconds, while fromDays and add round to 1/300 second
 * through roundToTicks; all three reject values outside kMinMs..kMaxMs. format and formatStyle
 * print the canonical 23-character text or slices of it, and add and diff implement DATEADD and
 * DATEDIFF for each Unit.
 */
#include "platform/sqlserver/runtime/datetime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tovix::sql::datetime {
namespace {

// Range bounds in milliseconds from 1900-01-01, tested by inRange; kMaxMs is the last millisecond
// of the last valid day.
constexpr std::int64_t kMinMs = -53690LL * kMsPerDay;            // 1753-01-01
constexpr std::int64_t kMaxMs = 2958464LL * kMsPerDay - 1;       // 9999-12-31 23:59:59.999

// Division that rounds toward negative infinity, where C++ rounds toward zero: floorDiv(-1,
// kMsPerDay) is -1, so a millisecond before 1900-01-01 falls on day -1 at 23:59:59.999 rather than
// on day 0. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // March-based year: January and February count as the last months of the year before, so the
    // leap day ends its year. Worked for 1900-01-01: y 1899, era 4, yoe 299, doy 306, doe 109513,
    // result -25567.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// Inverse of daysFromCivil, in the same March-based era arithmetic; fromMs passes it days relative
// to 1900 plus kEpoch1900.
void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// The 1970-based day of 1900-01-01 (-25567), computed at static initialisation; dayNumber
// subtracts it and fromMs adds it back.
const std::int64_t kEpoch1900 = daysFromCivil(1900, 1, 1);

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads 1..maxLen digits; returns the count read.
int readNumber(std::string_view s, size_t &pos, int maxLen, int &value)
{
    // Stops after maxLen digits even if more follow, so the next field starts there: reading 4, 2
    // and 2 digits from 20240131 gives 2024, 1 and 31. No digit at all leaves value 0 and returns
    // 0, which callers treat as failure.
    int n = 0;
    value = 0;
    while (pos < s.size() && isDigit(s[pos]) && n < maxLen) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    return n;
}

bool validDate(int y, int m, int d)
{
    // Bounds the year to SQL Server's range and the day to the real month length, so 2023-02-29
    // and 1752-12-31 both fail.
    return y >= 1753 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Time part starting at pos: h:m[:s[.f]] [AM|PM]. Fills ms of the day.
bool parseTime(std::string_view s, size_t &pos, std::int64_t &msOfDay)
{
    // Hour and minute are required, one or two digits each; seconds are read only after a second
    // colon.
    int h = 0, mi = 0, sec = 0;
    if (readNumber(s, pos, 2, h) == 0 || pos >= s.size() || s[pos] != ':')
        return false;
    ++pos;
    if (readNumber(s, pos, 2, mi) == 0)
        return false;
    std::int64_t frac = 0; // in ms, rounded
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (readNumber(s, pos, 2, sec) == 0)
            return false;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            // Keeps the first three digits as milliseconds and uses only the fourth for rounding;
            // later digits are consumed and ignored. .5 gives 500 ms, .1235 gives 124, and .9995
            // gives 1000, which carries into the next second through msOfDay.
            int digits = 0;
            std::int64_t value = 0;
            int roundDigit = 0;
            while (pos < s.size() && isDigit(s[pos])) {
                if (digits < 3)
                    value = value * 10 + (s[pos] - '0');
                else if (digits == 3)
                    roundDigit = s[pos] - '0';
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return false;
            for (int i = digits; i < 3; ++i)
                value *= 10;
            frac = value + (roundDigit >= 5 ? 1 : 0);
        }
    }
    // AM/PM may follow blanks; p looks ahead so that pos moves past the blanks only when a marker
    // is found, otherwise the caller sees them as leftover text.
    size_t p = pos;
    while (p < s.size() && isBlank(s[p]))
        ++p;
    if (p + 2 <= s.size()) {
        // OR with 0x20 folds ASCII capitals to lower case, so AM, am and Pm all match.
        const char a = char(s[p] | 0x20), b = char(s[p + 1] | 0x20);
        if ((a == 'a' || a == 'p') && b == 'm') {
            // With a marker the hour must be 1..12: 12 AM becomes hour 0, 12 PM stays 12, 1 PM
            // becomes 13.
            if (h < 1 || h > 12)
                return false;
            if (a == 'a' && h == 12)
                h = 0;
            else if (a == 'p' && h != 12)
                h += 12;
            pos = p + 2;
        }
    }
    // Checked after the AM/PM shift so that 24-hour times above 23 fail too; the fraction is added
    // last.
    if (h > 23 || mi > 59 || sec > 59)
        return false;
    msOfDay = ((std::int64_t(h) * 60 + mi) * 60 + sec) * 1000 + frac;
    return true;
}

// Fixed-width zero-padded digits: v must be 0..99 here and 0..9999 in put4, which months, days,
// times and the years of the valid range satisfy.
void put2(char *p, int v)
{
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
}

void put4(char *p, int v)
{
    p[0] = char('0' + v / 1000);
    p[1] = char('0' + v / 100 % 10);
    p[2] = char('0' + v / 10 % 10);
    p[3] = char('0' + v % 10);
}

// Only a is folded to lower case; b is always one of the lower-case unit names in unitFromName.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// month must be 1..12, as it indexes the table. Gregorian leap rule: 2000 is leap, 1900 is not, so
// February 1900 has 28 days.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

std::int64_t dayNumber(int year, int month, int day)
{
    // Shifts the 1970-based count by kEpoch1900: dayNumber(1900, 1, 1) is 0 and earlier dates are
    // negative.
    return daysFromCivil(year, unsigned(month), unsigned(day)) - kEpoch1900;
}

// Neither the range nor the field bounds are checked; add passes fields that are already valid.
std::int64_t toMs(const Parts &p)
{
    return dayNumber(p.year, p.month, p.day) * kMsPerDay
           + ((std::int64_t(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
}

Parts fromMs(std::int64_t ms)
{
    Parts p;
    // floorDiv keeps rest within 0..kMsPerDay-1 for negative ms too, so the time fields never go
    // negative.
    const std::int64_t days = floorDiv(ms, kMsPerDay);
    std::int64_t rest = ms - days * kMsPerDay;
    civilFromDays(days + kEpoch1900, p.year, p.month, p.day);
    p.msec = int(rest % 1000);
    rest /= 1000;
    p.second = int(rest % 60);
    rest /= 60;
    p.minute = int(rest % 60);
    p.hour = int(rest / 60);
    return p;
}

bool inRange(std::int64_t ms) { return ms >= kMinMs && ms <= kMaxMs; }

// Milliseconds within the second become 1/300-second ticks, rounded half up, then go back to the
// nearest millisecond: 2 ms is 1 tick, giving 3 ms, and 5 ms is 2 ticks, giving 7 ms. The second
// comes from floorDiv, so negative values round the same way.
std::int64_t roundToTicks(std::int64_t ms)
{
    const std::int64_t second = floorDiv(ms, 1000);
    const std::int64_t ticks = ((ms - second * 1000) * 3 + 5) / 10; // 300 a second, half up
    return second * 1000 + (ticks * 20 + 3) / 6;                    // ticks back to ms, to the nearest
}

// Rounds to ticks first, then to the minute with the 30-second point going up; floorDiv keeps this
// right before 1900.
std::int64_t roundToMinute(std::int64_t ms)
{
    const std::int64_t ticks = roundToTicks(ms);
    const std::int64_t minute = floorDiv(ticks, 60000);
    return (minute + (ticks - minute * 60000 >= 30000 ? 1 : 0)) * 60000;
}

std::optional<std::int64_t> parse(std::string_view s)
{
    // Trims blanks at both ends; s is cut at end only, so pos keeps indexing the original text and
    // end equals the new size.
    size_t pos = 0, end = s.size();
    while (pos < end && isBlank(s[pos]))
        ++pos;
    while (end > pos && isBlank(s[end - 1]))
        --end;
    s = s.substr(0, end);
    if (pos == end)
        return 0;

    // Defaults that stand when only a time is given: 1900-01-01.
    int y = 1900, m = 1, d = 1;
    std::int64_t msOfDay = 0;
    bool haveDate = true;

    // Time alone: digits then ':'.
    size_t p = pos;
    while (p < end && isDigit(s[p]))
        ++p;
    // One or two digits before a colon mean a time alone. Eight digits not followed by a date
    // separator are the compact YYYYMMDD form, so 20240131 is 2024-01-31, while 2024.01.31 takes
    // the separated form below.
    if (p < end && s[p] == ':' && p - pos <= 2) {
        haveDate = false;
    } else if (p - pos == 8 && (p == end || !(s[p] == '-' || s[p] == '/' || s[p] == '.'))) {
        readNumber(s, pos, 4, y);
        readNumber(s, pos, 2, m);
        readNumber(s, pos, 2, d);
    } else {
        // Separated form: a four- or two-digit year, then a month and a day of one or two digits,
        // with both separators the same character, so 2024-1-5 parses and 2024-01/05 does not.
        const int yDigits = readNumber(s, pos, 4, y);
        if (!(yDigits == 4 || yDigits == 2) || pos >= end)
            return std::nullopt;
        if (yDigits == 2)
            y += y < 50 ? 2000 : 1900; // two-digit year cut-off 2049
        const char sep = s[pos];
        if (sep != '-' && sep != '/' && sep != '.')
            return std::nullopt;
        ++pos;
        if (readNumber(s, pos, 2, m) == 0 || pos >= end || s[pos] != sep)
            return std::nullopt;
        ++pos;
        if (readNumber(s, pos, 2, d) == 0)
            return std::nullopt;
    }
    // After the date, a time may follow a single 'T' or any run of blanks; any other character
    // rejects the text.
    if (haveDate) {
        if (!validDate(y, m, d))
            return std::nullopt;
        if (pos < end) {
            if (s[pos] == 'T' || s[pos] == 't') {
                ++pos;
            } else if (isBlank(s[pos])) {
                while (pos < end && isBlank(s[pos]))
                    ++pos;
            } else {
                return std::nullopt;
            }
            if (!parseTime(s, pos, msOfDay))
                return std::nullopt;
        }
    } else if (!parseTime(s, pos, msOfDay)) {
        return std::nullopt;
    }
    // Anything left over, such as trailing letters, rejects the text.
    if (pos != end)
        return std::nullopt;
    // The range is tested on the total of day and time, so 9999-12-31 accepts times up to .999.
    const std::int64_t ms = dayNumber(y, m, d) * kMsPerDay + msOfDay;
    if (!inRange(ms))
        return std::nullopt;
    return ms;
}

// Example: 1.5 gives 1900-01-02 12:00:00.000 and -0.25 gives 1899-12-31 18:00. The range test on
// the double comes before the cast to int64 so that a huge value cannot overflow it; the second
// test catches rounding past .999 at the top of the range.
std::optional<std::int64_t> fromDays(double days)
{
    if (!std::isfinite(days))
        return std::nullopt;
    const double ms = std::round(days * double(kMsPerDay));
    if (ms < double(kMinMs) || ms > double(kMaxMs))
        return std::nullopt;
    const std::int64_t rounded = roundToTicks(std::int64_t(ms));
    if (!inRange(rounded))
        return std::nullopt;
    return rounded;
}

// Fixed positions of YYYY-MM-DD hh:mm:ss.zzz: separators at 4, 7, 10, 13, 16 and 19, millisecond
// digits at 20 to 22.
void formatTo(std::int64_t ms, char *out)
{
    const Parts p = fromMs(ms);
    put4(out, p.year);
    out[4] = '-';
    put2(out + 5, p.month);
    out[7] = '-';
    put2(out + 8, p.day);
    out[10] = ' ';
    put2(out + 11, p.hour);
    out[13] = ':';
    put2(out + 14, p.minute);
    out[16] = ':';
    put2(out + 17, p.second);
    out[19] = '.';
    out[20] = char('0' + p.msec / 100);
    out[21] = char('0' + p.msec / 10 % 10);
    out[22] = char('0' + p.msec % 10);
}

std::string format(std::int64_t ms)
{
    // Sized to 23 characters first so that formatTo can write in place.
    std::string s(23, ' ');
    formatTo(ms, s.data());
    return s;
}

std::optional<std::string> normalise(std::string_view text)
{
    if (const auto ms = parse(text))
        return format(*ms);
    return std::nullopt;
}

std::optional<std::string> formatStyle(std::int64_t ms, int style)
{
    // Most styles are slices of the canonical text. For 2024-01-31 13:05:09.123, style 120 gives
    // 2024-01-31 13:05:09, 23 gives 2024-01-31, 112 gives 20240131 and 108 gives 13:05:09.
    const std::string c = format(ms);
    switch (style) {
    case 20:
    case 120:
        return c.substr(0, 19);
    case 23:
        return c.substr(0, 10);
    case 112:
        return c.substr(0, 4) + c.substr(5, 2) + c.substr(8, 2);
    case 108:
        return c.substr(11, 8);
    case 0:
    case 100: {
        static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Styles 0 and 100 use a 12-hour clock; the same time prints as Jan 31 2024  1:05PM, with
        // %2d padding the day and the hour with a blank.
        const Parts p = fromMs(ms);
        int h12 = p.hour % 12;
        if (h12 == 0)
            h12 = 12;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", months[p.month - 1], p.day, p.year, h12,
                      p.minute, p.hour < 12 ? "AM" : "PM");
        return std::string(buf);
    }
    default:
        return std::nullopt;
    }
}

std::optional<Unit> unitFromName(std::string_view name)
{
    struct Entry {
        const char *name;
        Unit unit;
    };
    static const Entry entries[] = {
        {"year", Unit::Year},       {"yy", Unit::Year},           {"yyyy", Unit::Year},
        {"quarter", Unit::Quarter}, {"qq", Unit::Quarter},        {"q", Unit::Quarter},
        {"month", Unit::Month},     {"mm", Unit::Month},          {"m", Unit::Month},
        {"dayofyear", Unit::DayOfYear}, {"dy", Unit::DayOfYear},  {"y", Unit::DayOfYear},
        {"day", Unit::Day},         {"dd", Unit::Day},            {"d", Unit::Day},
        {"week", Unit::Week},       {"wk", Unit::Week},           {"ww", Unit::Week},
        {"weekday", Unit::Weekday}, {"dw", Unit::Weekday},        {"w", Unit::Weekday},
        {"hour", Unit::Hour},       {"hh", Unit::Hour},
        {"minute", Unit::Minute},   {"mi", Unit::Minute},         {"n", Unit::Minute},
        {"second", Unit::Second},   {"ss", Unit::Second},         {"s", Unit::Second},
        {"millisecond", Unit::Millisecond}, {"ms", Unit::Millisecond},
    };
    // Blanks around the name are dropped and case is ignored; one-letter names follow the table,
    // so y is day of year, m month, n minute and w weekday.
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    for (const Entry &e : entries)
        if (equalsNoCase(name, e.name))
            return e.unit;
    return std::nullopt;
}

std::optional<std::int64_t> add(Unit unit, std::int64_t n, std::int64_t ms)
{
    // Bound n so the arithmetic below cannot overflow; anything beyond is out of range anyway.
    if (n > 4000000000000LL || n < -4000000000000LL)
        return std::nullopt;
    std::int64_t result = 0;
    switch (unit) {
    case Unit::Year:
    case Unit::Quarter:
    case Unit::Month: {
        // Years and quarters become months; the bound of 200000 months keeps the year index within
        // int and far outside the valid range.
        const std::int64_t months = unit == Unit::Year ? n * 12 : unit == Unit::Quarter ? n * 3 : n;
        if (months > 200000 || months < -200000)
            return std::nullopt;
        const Parts p = fromMs(ms);
        // Counting months from year 0 lets floorDiv carry across year ends. For 2024-01-31 plus 1
        // month, index 2024*12+1 gives year 2024, month 2, and the day clamps to 29; minus 1 month
        // gives 2023-12-31.
        const std::int64_t index = std::int64_t(p.year) * 12 + (p.month - 1) + months;
        const int y = int(floorDiv(index, 12));
        const int m = int(index - std::int64_t(y) * 12) + 1;
        if (y < 1753 || y > 9999)
            return std::nullopt;
        Parts q = p;
        q.year = y;
        q.month = m;
        q.day = std::min(p.day, daysInMonth(y, m));
        result = toMs(q);
        break;
    }
    // Week, day and time units add a fixed number of milliseconds; day of year and weekday add
    // days, as day does.
    case Unit::Week:
        result = ms + n * 7 * kMsPerDay;
        break;
    case Unit::DayOfYear:
    case Unit::Day:
    case Unit::Weekday:
        result = ms + n * kMsPerDay;
        break;
    case Unit::Hour:
        result = ms + n * 3600000;
        break;
    case Unit::Minute:
        result = ms + n * 60000;
        break;
    case Unit::Second:
        result = ms + n * 1000;
        break;
    case Unit::Millisecond:
        result = ms + n;
        break;
    }
    // Every result is rounded to 1/300 second before the range test, so adding 2 ms to .000 gives
    // .003.
    result = roundToTicks(result);
    if (!inRange(result))
        return std::nullopt;
    return result;
}

// Counts boundaries, not elapsed time: from 2023-12-31 23:59 to 2024-01-01 00:00 is 1 year, 1
// month and 1 day. The result is negative when b is earlier; floorDiv keeps the day and time
// counts right before 1900.
std::int64_t diff(Unit unit, std::int64_t a, std::int64_t b)
{
    switch (unit) {
    case Unit::Year:
        return fromMs(b).year - fromMs(a).year;
    case Unit::Quarter: {
        const Parts pa = fromMs(a), pb = fromMs(b);
        return (std::int64_t(pb.year) * 4 + (pb.month - 1) / 3) - (std::int64_t(pa.year) * 4 + (pa.month - 1) / 3);
    }
    case Unit::Month: {
        const Parts pa = fromMs(a), pb = fromMs(b);
        return (std::int64_t(pb.year) - pa.year) * 12 + (pb.month - pa.month);
    }
    case Unit::DayOfYear:
    case Unit::Day:
    case Unit::Weekday:
        return floorDiv(b, kMsPerDay) - floorDiv(a, kMsPerDay);
    // Example: day 5, a Saturday, gives (5+1)/7 = 0 and day 6 gives 1, so Saturday to Sunday
    // counts as one week.
    case Unit::Week:
        // Weeks start on Sunday; 1900-01-01 was a Monday, so day 6 is the first Sunday.
        return floorDiv(floorDiv(b, kMsPerDay) + 1, 7) - floorDiv(floorDiv(a, kMsPerDay) + 1, 7);
    case Unit::Hour:
        return floorDiv(b, 3600000) - floorDiv(a, 3600000);
    case Unit::Minute:
        return floorDiv(b, 60000) - floorDiv(a, 60000);
    case Unit::Second:
        return floorDiv(b, 1000) - floorDiv(a, 1000);
    case Unit::Millisecond:
        return b - a;
    }
    return 0;
}

} // namespace tovix::sql::datetime
