// Dates: datetime literals and operands.
#include "platform/sqlserver/translator_internal.h"

#include "platform/sqlserver/runtime/datetime.h"

namespace tovix::sql::detail {

namespace {

// Reads at most maxDigits decimal digits starting at i and leaves i just past them. It returns
// their value, or -1 when there is no digit at i; for example, "2024-03" read from 0 with a limit
// of 8 gives 2024 with i = 4.
int digitsAt(std::string_view s, size_t &i, size_t maxDigits)
{
    int v = 0;
    size_t n = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n == 0 ? -1 : v;
}

} // namespace

// Accepts three date forms: yyyymmdd, y-m-d with one separator ('-', '/' or '.') used twice, and
// either followed by an optional hh:mm[:ss[.fraction]] and an optional AM/PM. The value is
// checked, rounded to datetime ticks and formatted; any other shape gives empty. Text of blanks
// only is the 1900-01-01 midnight value.
std::string normaliseDateLiteral(std::string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ')
        ++a;
    while (b > a && text[b - 1] == ' ')
        --b;
    std::string_view s = text.substr(a, b - a);
    if (s.empty())
        return "1900-01-01 00:00:00.000";
    size_t i = 0;
    int y, m, d;
    size_t startDigits = i;
    y = digitsAt(s, i, 8);
    if (y < 0)
        return {};
    size_t nd = i - startDigits;
    // Eight digits followed by the end, a blank or 'T' is the compact form; for example, 20240315
    // splits into y = 2024, m = 3, d = 15.
    if (nd == 8 && (i == s.size() || s[i] == ' ' || s[i] == 'T')) {
        d = y % 100;
        m = (y / 100) % 100;
        y = y / 10000;
    } else {
        if (nd != 4 && nd != 2)
            return {};
        // A two-digit year pivots at 50: 49 becomes 2049 and 50 becomes 1950.
        if (nd == 2)
            y += y < 50 ? 2000 : 1900;
        if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.'))
            return {};
        char sep = s[i++];
        m = digitsAt(s, i, 2);
        // The second separator must match the first, so "2024-03/15" is refused.
        if (m < 0 || i >= s.size() || s[i] != sep)
            return {};
        ++i;
        d = digitsAt(s, i, 2);
        if (d < 0)
            return {};
    }
    int hh = 0, mi = 0, ss = 0, ms = 0;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T')
            return {};
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T'))
            ++i;
        hh = digitsAt(s, i, 2);
        if (hh < 0 || i >= s.size() || s[i] != ':')
            return {};
        ++i;
        mi = digitsAt(s, i, 2);
        if (mi < 0)
            return {};
        if (i < s.size() && s[i] == ':') {
            ++i;
            ss = digitsAt(s, i, 2);
            if (ss < 0)
                return {};
            if (i < s.size() && s[i] == '.') {
                ++i;
                size_t fs = i;
                // The fraction may have up to nine digits and is scaled to milliseconds: ".5"
                // gives 500, and ".12345" gives 123 because extra digits are cut off, not rounded.
                int f = digitsAt(s, i, 9);
                if (f < 0)
                    return {};
                size_t fd = i - fs;
                while (fd > 3) {
                    f /= 10;
                    --fd;
                }
                while (fd < 3) {
                    f *= 10;
                    ++fd;
                }
                ms = f;
            }
        }
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i < s.size()) {
            std::string_view rest = s.substr(i);
            // "1:30 PM" gives hour 13 and "12:00 AM" gives hour 0; any other trailing text refuses
            // the literal.
            if (iequals(rest, "PM")) {
                if (hh < 12)
                    hh += 12;
            } else if (iequals(rest, "AM")) {
                if (hh == 12)
                    hh = 0;
            } else {
                return {};
            }
        }
    }
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years must fall in 1753..9999. February has 29 days only in leap years, so 1900 gets 28 and
    // 2000 gets 29.
    if (y < 1753 || y > 9999 || m < 1 || m > 12 || d < 1)
        return {};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int dim = mdays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > dim || hh > 23 || mi > 59 || ss > 59)
        return {};
    // a datetime keeps 1/300 second: '… 23:59:59.999' is the next day
    const std::int64_t value = datetime::roundToTicks(datetime::toMs({y, m, d, hh, mi, ss, ms}));
    if (!datetime::inRange(value))
        return {};
    return datetime::format(value);
}

// Replaces o[start..] by a normalised datetime literal when e is a text literal.
void Translator::normaliseDateOperand(std::string &o, size_t start, Expr *e, SqlType &t)
{
    Expr *u = unparen(e);
    // A lifted literal keeps its parameter and is marked DateFromText, so its bound value is
    // converted when the program runs. An inline literal is rewritten in canonical form, or handed
    // to tsql_datetime when it does not parse here.
    if (u && u->kind == EK::String) {
        if (Lift *lift = liftAt(o, start)) {
            lift->conv = Lift::DateFromText;
            t = {T::DateTime};
            return;
        }
        std::string norm = normaliseDateLiteral(u->text);
        o.resize(start);
        if (!norm.empty()) {
            quoteString(o, norm);
        } else {
            o += "tsql_datetime(";
            quoteString(o, u->text);
            o += ')';
        }
        t = {T::DateTime};
    } else if (t.t == T::Text) {
        o.insert(start, "tsql_datetime(");
        o += ')';
        t = {T::DateTime};
    }
}

// start is where part begins in o, so only part is replaced when e turns out to be a date literal.
void Translator::normaliseInto(std::string &o, const std::string &part, Expr *e, SqlType &t)
{
    size_t start = o.size();
    o += part;
    normaliseDateOperand(o, start, e, t);
}

} // namespace tovix::sql::detail
