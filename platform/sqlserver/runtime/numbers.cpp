/*
 * Parses, formats, rounds and truncates numbers for the SQL runtime. parse reads decimal text into
 * a Number, which holds an exact int64 when the text is a plain integer that fits and a double
 * otherwise. round and truncate work to a decimal scale on doubles. They take a fast path on the
 * scaled binary value when it lies clearly away from a step; otherwise they work on the value's 15
 * significant digits as printed by %.14e, the same view clean uses. The Integer variants handle
 * int64 values at negative scales.
 */
#include "platform/sqlserver/runtime/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovix::sql::numbers {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::optional<Number> parse(std::string_view s)
{
    // Blanks around the text are ignored; text that is empty or longer than 400 characters after
    // trimming is rejected, which keeps the copy into buf in bounds.
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    if (s.empty() || s.size() > 400)
        return std::nullopt;
    size_t pos = 0;
    bool negative = false;
    if (s[pos] == '+' || s[pos] == '-') {
        negative = s[pos] == '-';
        ++pos;
    }
    size_t intDigits = 0, fracDigits = 0;
    bool integer = true;
    // acc collects the integer digits while they fit in 64 bits; once a digit would overflow,
    // overflow is set and acc stops growing, which sends the text to strtod.
    std::uint64_t acc = 0;
    bool overflow = false;
    while (pos < s.size() && isDigit(s[pos])) {
        const unsigned digit = unsigned(s[pos] - '0');
        if (acc > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            acc = acc * 10 + digit;
        ++pos;
        ++intDigits;
    }
    // A point makes the value non-integer even with no digits after it, so 1. is the double 1.0.
    // Digits on either side are enough: .5 parses but a lone point does not.
    if (pos < s.size() && s[pos] == '.') {
        integer = false;
        ++pos;
        while (pos < s.size() && isDigit(s[pos])) {
            ++pos;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    // An exponent also forces a double and needs at least one digit: 1e5 parses, 1e and 1e+ do
    // not.
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        integer = false;
        ++pos;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
            ++pos;
        size_t expDigits = 0;
        while (pos < s.size() && isDigit(s[pos])) {
            ++pos;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;
    Number n;
    // Plain integers within int64 stay exact, and a negative one may go one past INT64_MAX:
    // -9223372036854775808 is INT64_MIN, while 9223372036854775808 becomes a double.
    if (integer && !overflow) {
        if (!negative && acc <= std::uint64_t(INT64_MAX)) {
            n.isInteger = true;
            n.i = std::int64_t(acc);
            return n;
        }
        if (negative && acc <= std::uint64_t(INT64_MAX) + 1) {
            n.isInteger = true;
            n.i = acc == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -std::int64_t(acc);
            return n;
        }
    }
    // The trimmed text is copied so that strtod sees it terminated; values beyond a double, such
    // as 1e999, are rejected.
    char buf[408];
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    n.d = std::strtod(buf, nullptr);
    if (!std::isfinite(n.d))
        return std::nullopt;
    return n;
}

double clean(double x)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return std::strtod(buf, nullptr);
}

// Whole values below 1e15 print as integers, 42.0 as 42; other values print with 15 significant
// digits, 0.1 as 0.1 and 1e20 as 1e+20.
std::string format(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x == 0 ? std::string("0") : std::string(std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity"));
    char buf[40];
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return buf;
}

std::string formatFixed(double x, int scale)
{
    // The scale is clamped to 0..30 and the value goes through round first, so -0.001 at scale 2
    // prints 0.00.
    if (scale < 0)
        scale = 0;
    if (scale > 30)
        scale = 30;
    char buf[400];
    double r = round(x, scale);
    if (r == 0)
        r = 0; // no "-0.00"
    std::snprintf(buf, sizeof buf, "%.*f", scale, r);
    return buf;
}

double round(double x, int scale)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    // Fast path: far from a tie the binary value decides as the decimal one would;
    // the integer over a power of ten is then the nearest double to the result.
    // The margin covers y's binary error and the shift of rounding x to 15
    // significant digits (at most 5e-15 * y), twice over; below 1e12 it stays
    // under 0.01, so a line's amount at eight places (SL * ODJ) takes this
    // path too.
    static const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    // Example: 1.234 at scale 2 gives y 123.4, whose frac 0.4 is far from a tie, so the result is
    // 123 / 100. 12.99999999 at scale 0 lies within the margin of 13 and takes the second branch.
    if (scale >= 0 && scale <= 12) {
        const double y = std::fabs(x) * powers[scale];
        if (y < 1e12) {
            const double margin = std::max(1e-6, y * 1e-14);
            const double whole = std::floor(y);
            const double frac = y - whole;
            if (std::fabs(frac - 0.5) > margin && frac > margin && frac < 1 - margin) {
                const double r = (frac > 0.5 ? whole + 1 : whole) / powers[scale];
                return x < 0 ? -r : r;
            }
            if (frac <= margin || frac >= 1 - margin) { // already at the scale, up to binary noise
                const double r = (frac >= 0.5 ? whole + 1 : whole) / powers[scale];
                return x < 0 ? -r : r;
            }
        }
    }
    // 15 significant digits: the decimal value the amount was written with.
    char buf[40];
    // Slow path, reached near ties. 2.675 at scale 2 prints as 2.67500000000000e+00 and keep is 0
    // + 1 + 2 = 3 digits; the fourth digit is 5, so 267 becomes 268 and 268e-2 reads back as 2.68.
    // Ties round away from zero, since the sign is handled apart.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    const bool negative = buf[0] == '-';
    const char *p = buf + (negative ? 1 : 0);
    char digits[16];
    int n = 0;
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p))
            digits[n++] = *p;
    const int exponent = std::atoi(p + 1); // value = d.ddd... x 10^exponent
    const long keep = long(exponent) + 1 + scale;  // digits to keep
    // When keep is at least n, no digit lies beyond the scale. When keep is below 0, even the
    // first digit is two or more places past the scale, so 0.004 at scale 0 gives 0.
    if (keep >= n)
        return std::strtod(buf, nullptr);
    if (keep < 0)
        return 0.0;
    std::string kept(digits, size_t(keep));
    if (digits[keep] >= '5') {
        // A carry through nines adds a digit: 9.995 at scale 2 keeps 999, which becomes 1000, and
        // 1000e-2 is 10. With keep 0 the first digit alone decides, so 0.6 at scale 0 gives 1e0.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            kept[size_t(i)]++;
    }
    // Nothing kept and no carry: 0.4 at scale 0 gives 0.
    if (kept.empty())
        return 0.0;
    std::string text = negative ? "-" : "";
    text += kept;
    text += 'e';
    text += std::to_string(long(exponent) + 1 - keep);
    return std::strtod(text.c_str(), nullptr);
}

double truncate(double x, int scale)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    // Fast path: well below the next step at the scale, the binary value decides
    // as the decimal one would.
    static const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    // Truncates the magnitude toward zero: -1.239 at scale 2 gives -1.23, and a zero result comes
    // back as positive 0.0. Values within 1e-6 of the next step take the digit path, which can
    // reach that step.
    if (scale >= 0 && scale <= 12) {
        const double y = std::fabs(x) * powers[scale];
        if (y < 1e9) {
            const double whole = std::floor(y);
            if (y - whole < 1 - 1e-6) {
                const double r = whole / powers[scale];
                return whole == 0 ? 0.0 : (x < 0 ? -r : r);
            }
        }
    }
    // on the 15 significant digits the value was written with, so 0.7 / 0.1 gives 7
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    const bool negative = buf[0] == '-';
    const char *p = buf + (negative ? 1 : 0);
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p))
            digits += *p;
    const long exponent = std::atol(p + 1);
    const long keep = exponent + 1 + scale;
    if (keep >= long(digits.size()))
        return std::strtod(buf, nullptr);
    // keep at most 0 means every digit lies past the scale: 0.9 at scale 0 gives 0.
    if (keep <= 0)
        return 0.0;
    std::string text = negative ? "-" : "";
    text.append(digits, 0, size_t(keep));
    text += 'e';
    text += std::to_string(exponent + 1 - keep);
    return std::strtod(text.c_str(), nullptr);
}

// Negative scales clear low decimal digits toward zero: 1234 at -2 gives 1200, and -1234 gives
// -1200 because % keeps the sign. Below -18 the power would pass the int64 range, and every int64
// truncates to 0 there anyway.
std::int64_t truncateInteger(std::int64_t x, int scale)
{
    if (scale >= 0)
        return x;
    if (scale < -18)
        return 0;
    std::int64_t p = 1;
    for (int i = 0; i < -scale; ++i)
        p *= 10;
    return x - x % p;
}

// Rounds half away from zero: at scale -2, 1250 gives 1300, -1250 gives -1300 and 1249 gives 1200.
// When adding p would pass the int64 limit, the truncated base is returned instead.
std::int64_t roundInteger(std::int64_t x, int scale)
{
    if (scale >= 0)
        return x;
    if (scale < -18)
        return 0;
    std::int64_t p = 1;
    for (int i = 0; i < -scale; ++i)
        p *= 10;
    const std::int64_t r = x % p;
    std::int64_t base = x - r;
    if (r >= 0 ? r * 2 >= p : -r * 2 >= p) {
        if (x >= 0) {
            if (base > INT64_MAX - p)
                return base;
            base += p;
        } else {
            if (base < INT64_MIN + p)
                return base;
            base -= p;
        }
    }
    return base;
}

} // namespace tovix::sql::numbers
