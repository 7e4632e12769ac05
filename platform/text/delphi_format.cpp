/*
 * Formats and parses numbers and dates. A double is first turned into a Decimal of at most 15
 * significant digits and is rounded half away from zero on those digits, not on its binary value.
 * It is then laid out by fixedText (fixed point with optional thousands groups), by FloatPattern
 * (sectioned display patterns) or by floatToStr (shortest general form). formatDateTime expands a
 * pattern of letter runs. The parsers accept only strict ASCII forms and report failure as a null
 * QDateTime, or as 0 with ok false.
 */
#include "platform/text/delphi_format.h"

#include "platform/core/wall_clock.h"
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tovix::text {

namespace {

// Each Decimal holds at most this many digits, so binary noise such as 2.345 being stored as
// 2.34499… is gone before decimal rounding.
constexpr int kSignificant = 15;

// value = 0.digits x 10^exponent; digits has no leading or trailing zeros and
// is empty for zero.
struct Decimal {
    // The sign is kept apart from the digits, so rounding works on the magnitude and gives half
    // away from zero.
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }

    // Restores the no-trailing-zeros rule after rounding. When nothing is left the value becomes a
    // plain zero, so a negative value rounded to zero never prints as -0.
    void stripTrailingZeros()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty()) {
            exponent = 0;
            negative = false;
        }
    }

    // %.*e with 14 decimals prints one digit, a point, 14 digits, then e±XX. Skipping the point at
    // buf[1] gives the 15 digits, and the printed exponent plus one moves the point in front of
    // them. Example: 3.5 prints 3.50000000000000e+00, giving digits 35 and exponent 1. Zero and
    // non-finite values give the empty Decimal.
    static Decimal of(double v)
    {
        Decimal d;
        if (v == 0 || !std::isfinite(v))
            return d;
        d.negative = v < 0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", kSignificant - 1, std::fabs(v));
        d.digits.push_back(buf[0]);
        d.digits.append(buf + 2, kSignificant - 1);
        d.exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
        d.stripTrailingZeros();
        return d;
    }

    // Round half away from zero to `decimals` digits after the point.
    void roundTo(int decimals)
    {
        // keep is how many digits stay: the exponent's digits before the point plus the decimals
        // after it. Example: 2.345 is digits 2345 with exponent 1; with 2 decimals keep is 3, so
        // the dropped 5 rounds 234 up to 235, read as 2.35.
        const int keep = exponent + decimals;
        if (keep >= static_cast<int>(digits.size()))
            return;
        // With keep below 0 the value is under half a unit of the last kept place, so it becomes
        // zero (0.006 with 1 decimal).
        if (keep < 0) {
            digits.clear();
            stripTrailingZeros();
            return;
        }
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            // The carry runs through trailing 9s; if all of them were 9, a leading 1 is added and
            // the exponent grows. Example: 9.99 with 1 decimal gives digits 100 with exponent 2,
            // that is 10. keep 0 also lands here with an empty string, so 0.6 with 0 decimals
            // becomes 1.
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[static_cast<size_t>(i)];
            }
        }
        stripTrailingZeros();
    }

    // Digits before the point, without leading zeros ("" for values below 1).
    std::string integerDigits() const
    {
        if (exponent <= 0)
            return {};
        // Missing places before the point are zeros: digits 12 with exponent 4 give 1200.
        std::string s = digits.substr(0, static_cast<size_t>(exponent));
        s.append(static_cast<size_t>(exponent) - s.size(), '0');
        return s;
    }

    // The first n digits after the point.
    std::string fractionDigits(int n) const
    {
        std::string s;
        for (int k = 0; k < n; ++k) {
            // Places before the first stored digit (a negative idx) and after the last one are
            // zeros. Example: 0.0012 is digits 12 with exponent -2, and 4 fraction digits give
            // 0012.
            const int idx = exponent + k;
            s.push_back(idx >= 0 && idx < static_cast<int>(digits.size())
                            ? digits[static_cast<size_t>(idx)]
                            : '0');
        }
        return s;
    }
};

QString nonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

std::string groupThousands(const std::string &intDigits)
{
    std::string out;
    const size_t n = intDigits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of 3 digits to its right: 1234567
        // gives 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(intDigits[i]);
    }
    return out;
}

// Non-finite values give NAN, INF or -INF. Decimals are clamped to 0..30. Rounding comes before
// the integer part is read, so a carry such as 9.99 to 10.0 reaches it. A value below 1 gets a
// lone 0 before the point.
QString fixedText(double v, int decimals, bool thousands)
{
    if (!std::isfinite(v))
        return nonFinite(v);
    decimals = std::clamp(decimals, 0, 30);
    Decimal d = Decimal::of(v);
    d.roundTo(decimals);
    std::string intDigits = d.integerDigits();
    if (intDigits.empty())
        intDigits.assign(1, '0');
    std::string s(d.negative ? 1 : 0, '-');
    s += thousands ? groupThousands(intDigits) : intDigits;
    if (decimals > 0)
        s += '.' + d.fractionDigits(decimals);
    return QString::fromLatin1(s);
}

// One section of a display pattern.
struct FloatPattern {
    QString prefix, suffix;
    int minInt = 0;      // '0' placeholders before the point
    int maxDec = 0;      // placeholders after the point
    int minDec = 0;      // up to the last '0' after the point
    // Set by a ',' anywhere before the point.
    bool thousands = false;
    bool hasDigits = false;

    // Reads one section. Quoted text is literal, and an unclosed quote runs to the end. '.' and
    // ',' count only before the point; any later point and any other character are literal.
    // Example: #,##0.0# gives minInt 1, maxDec 2, minDec 1 and thousands.
    static FloatPattern parse(const QString &p)
    {
        FloatPattern f;
        bool afterPoint = false;
        QString literal;
        // Literal text before the number goes in front of it, the rest after it.
        auto flush = [&] {
            (f.hasDigits || afterPoint ? f.suffix : f.prefix) += literal;
            literal.clear();
        };
        for (qsizetype i = 0; i < p.size(); ++i) {
            const QChar c = p[i];
            if (c == u'"' || c == u'\'') {
                const qsizetype close = p.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? p.size() : close;
                literal += p.mid(i + 1, end - i - 1);
                i = end;
            } else if (c == u'0' || c == u'#') {
                flush();
                f.hasDigits = true;
                if (afterPoint) {
                    ++f.maxDec;
                    if (c == u'0')
                        f.minDec = f.maxDec;
                } else if (c == u'0') {
                    ++f.minInt;
                }
            } else if (c == u'.' && !afterPoint) {
                flush();
                afterPoint = true;
            } else if (c == u',' && !afterPoint) {
                f.thousands = true;
            } else {
                literal += c;
            }
        }
        flush();
        return f;
    }

    // Expects a Decimal already rounded to maxDec. Integer digits are padded with zeros up to
    // minInt, so 0.5 shows as .5 under #.## and as 0.5 under 0.##. Fraction zeros past minDec are
    // dropped, so 2.5 under 0.00# shows as 2.50.
    QString apply(const Decimal &rounded, bool withSign) const
    {
        // A section with no placeholders shows only its leading literal text, whatever the value.
        if (!hasDigits)
            return prefix;
        std::string intDigits = rounded.integerDigits();
        if (static_cast<int>(intDigits.size()) < minInt)
            intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
        std::string frac = rounded.fractionDigits(maxDec);
        while (static_cast<int>(frac.size()) > minDec && frac.back() == '0')
            frac.pop_back();
        std::string num = thousands ? groupThousands(intDigits) : intDigits;
        if (!frac.empty())
            num += '.' + frac;
        // The sign goes before the prefix, and only when the caller asks for it.
        QString out = withSign && rounded.negative ? QStringLiteral("-") : QString();
        return out + prefix + QString::fromLatin1(num) + suffix;
    }
};

// Splits on ';' outside quotes. The quotes stay in each section so that parse still reads them,
// and a pattern without ';' is one section.
QStringList splitSections(const QString &pattern)
{
    QStringList parts;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    parts << cur;
    return parts;
}

QString pad2(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatFixed(double v, int width, int decimals)
{
    // rightJustified pads but never cuts, so a number wider than width is returned whole.
    return fixedText(v, decimals, false).rightJustified(width, u' ');
}

QString formatPercentF(const QString &fmt, double v)
{
    const qsizetype pct = fmt.indexOf(u'%');
    if (pct < 0)
        return fmt;
    qsizetype i = pct + 1;
    bool left = false;
    if (i < fmt.size() && fmt[i] == u'-') {
        left = true;
        ++i;
    }
    int width = 0;
    while (i < fmt.size() && fmt[i].isDigit())
        width = width * 10 + fmt[i++].digitValue();
    int decimals = 2;
    if (i < fmt.size() && fmt[i] == u'.') {
        ++i;
        decimals = 0;
        while (i < fmt.size() && fmt[i].isDigit())
            decimals = decimals * 10 + fmt[i++].digitValue();
    }
    bool thousands = false;
    if (i < fmt.size() && (fmt[i] == u'n' || fmt[i] == u'N'))
        thousands = true;
    // Whatever character comes next is consumed as the type letter, f or not; the text after it is
    // kept.
    if (i < fmt.size())
        ++i;  // the type letter
    const QString num = fixedText(v, decimals, thousands);
    const QString field = left ? num.leftJustified(width, u' ') : num.rightJustified(width, u' ');
    return fmt.left(pct) + field + fmt.mid(i);
}

// Writes the 15-digit Decimal in its shortest form: with E when the point would sit more than 15
// places right of the first digit or more than 3 zeros before it, plain otherwise. Examples:
// 0.0001 gives 0.0001, 0.00001 gives 1E-5, and 1e15 gives 1E15.
QString floatToStr(double v)
{
    if (!std::isfinite(v))
        return nonFinite(v);
    const Decimal d = Decimal::of(v);
    if (d.isZero())
        return QStringLiteral("0");
    std::string s(d.negative ? 1 : 0, '-');
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent > kSignificant || d.exponent < -3) {
        s += d.digits[0];
        if (n > 1)
            s += '.' + d.digits.substr(1);
        s += 'E' + std::to_string(d.exponent - 1);
    } else if (d.exponent <= 0) {
        s += "0." + std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
    } else {
        s += d.integerDigits();
        if (n > d.exponent)
            s += '.' + d.digits.substr(static_cast<size_t>(d.exponent));
    }
    return QString::fromLatin1(s);
}

// An empty pattern falls back to floatToStr. Sections are positive;negative;zero, and an empty
// section falls back to the first one. The value is first rounded to the first section's decimals,
// and the zero and sign tests use that rounded value: -0.001 under 0.00;(0.00) shows as 0.00, not
// (0.00). The negative section gets the absolute value, rounded to its own decimals, with no sign.
QString formatFloat(const QString &pattern, double v)
{
    if (pattern.isEmpty())
        return floatToStr(v);
    if (!std::isfinite(v))
        return nonFinite(v);
    const QStringList sections = splitSections(pattern);
    const FloatPattern first = FloatPattern::parse(sections[0]);
    Decimal d = Decimal::of(v);
    d.roundTo(first.maxDec);
    if (d.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        const FloatPattern zero = FloatPattern::parse(sections[2]);
        return zero.apply(d, false);
    }
    if (d.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        const FloatPattern neg = FloatPattern::parse(sections[1]);
        Decimal a = Decimal::of(std::fabs(v));
        a.roundTo(neg.maxDec);
        return neg.apply(a, false);
    }
    return first.apply(d, true);
}

// Reads the pattern as runs of one letter, ignoring case, and expands each run by its letter and
// length. Quoted text is copied without its quotes, and any other character is copied as written.
// An invalid date-time gives an empty text.
QString formatDateTime(const QString &pattern, const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QString out;
    QChar lastToken;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            // An unclosed quote copies the rest of the pattern.
            i = end + 1;
            continue;
        }
        QChar token = c.toUpper();
        qsizetype count = 1;
        while (i + count < pattern.size() && pattern[i + count].toUpper() == token)
            ++count;
        if (token >= u'A' && token <= u'Z') {
            // An m run right after an h run means minutes. Only letter runs update lastToken, so
            // in hh:mm the colon does not stop this and mm gives minutes, while in yyyy-mm-dd mm
            // gives the month.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y':
            // y and yy give the last two digits of the year; three or more letters give the full
            // year padded to 4.
            out += count <= 2 ? pad2(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case 'M':
            if (count == 1)
                out += QString::number(date.month());
            else if (count == 2)
                out += pad2(date.month());
            else
                out += zh.monthName(date.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'D':
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += pad2(date.day());
            else if (count <= 4)
                out += zh.dayName(date.dayOfWeek(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += formatDateTime(QStringLiteral("yyyy-mm-dd"), dt);
            break;
        case 'H':
            out += count == 1 ? QString::number(time.hour()) : pad2(time.hour());
            break;
        case 'N':
            out += count == 1 ? QString::number(time.minute()) : pad2(time.minute());
            break;
        case 'S':
            out += count == 1 ? QString::number(time.second()) : pad2(time.second());
            break;
        case 'Z':
            // z and zz write milliseconds unpadded; zzz or longer pads them to 3 digits.
            out += count <= 2 ? QString::number(time.msec())
                              : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            break;
        case 'T':
            out += formatDateTime(count == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), dt);
            break;
        case 'C':
            out += formatDateTime(QStringLiteral("yyyy-mm-dd"), dt);
            // The time is added only when it is not midnight.
            if (time != QTime(0, 0))
                out += u' ' + formatDateTime(QStringLiteral("hh:nn:ss"), dt);
            break;
        case '/':
            // Each / becomes -, so d/m/yy writes 5-3-24 for 2024-03-05.
            out += QString(count, u'-');
            break;
        default:
            out += pattern.mid(i, count);
            break;
        }
        i += count;
    }
    return out;
}

QString formatDateTime(const QString &pattern, const QDate &d)
{
    return formatDateTime(pattern, tovix::wallClock(d));
}

// Accepts Y-M-D or Y/M/D, and the two separators may be mixed. The year must have 4 digits and the
// month and day 1–2 each. After the first blank comes an optional h:m or h:m:s time, each part 1–2
// digits, with up to 3 fraction digits. Anything else, including an invalid date such as
// 2023-02-29, gives a null QDateTime.
QDateTime parseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    // Date, then optionally blank(s) and time.
    const qsizetype blank = t.indexOf(u' ');
    const QString datePart = blank < 0 ? t : t.left(blank);
    // Blanks between the date and the time may repeat, because the time part is trimmed.
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();

    const QStringList ymd = QString(datePart).replace(u'/', u'-').split(u'-');
    if (ymd.size() != 3)
        return {};
    int nums[3];
    const int maxLen[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        const QString &p = ymd[k];
        if (p.isEmpty() || p.size() > maxLen[k] || (k == 0 && p.size() != 4))
            return {};
        for (QChar ch : p)
            if (!ch.isDigit() || ch.unicode() > '9')
                return {};
        nums[k] = p.toInt(&ok);
        if (!ok)
            return {};
    }
    const QDate date(nums[0], nums[1], nums[2]);
    if (!date.isValid())
        return {};
    if (timePart.isEmpty())
        return tovix::wallClock(date);

    QString hms = timePart;
    int msec = 0;
    if (const qsizetype dot = hms.indexOf(u'.'); dot >= 0) {
        const QString ms = hms.mid(dot + 1);
        if (ms.isEmpty() || ms.size() > 3)
            return {};
        for (QChar ch : ms)
            if (!ch.isDigit() || ch.unicode() > '9')
                return {};
        // Fraction digits are read as thousandths: .5 is 500 ms and .05 is 50 ms.
        msec = ms.leftJustified(3, u'0').toInt();
        hms = hms.left(dot);
    }
    const QStringList parts = hms.split(u':');
    // Seconds are optional; hours and minutes are required.
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int hns[3] = {0, 0, 0};
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString &p = parts[k];
        if (p.isEmpty() || p.size() > 2)
            return {};
        for (QChar ch : p)
            if (!ch.isDigit() || ch.unicode() > '9')
                return {};
        hns[k] = p.toInt();
    }
    const QTime time(hns[0], hns[1], hns[2], msec);
    if (!time.isValid())
        return {};
    return tovix::wallClock(date, time);
}

// Accepts an optional sign, then a digit or a point, then a plain or exponent number that fills
// the whole trimmed text. On any failure it returns 0 with *ok false, and ok may be null.
double parseFloatText(const QString &text, bool *ok)
{
    if (ok)
        *ok = false;
    QByteArray s = text.trimmed().toLatin1();
    if (s.isEmpty() || text.trimmed().size() != s.size())
        return 0;
    bool negative = false;
    // The sign is taken by hand because from_chars refuses a leading +. The first-character check
    // then keeps out inf, nan and a second sign.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove(0, 1);
    }
    if (s.isEmpty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.'))
        return 0;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.constData(), s.constData() + s.size(), v,
                                           std::chars_format::general);
    // Trailing text, an out-of-range value and overflow to infinity all fail.
    if (ec != std::errc() || ptr != s.constData() + s.size() || !std::isfinite(v))
        return 0;
    if (ok)
        *ok = true;
    return negative ? -v : v;
}

} // namespace tovix::text
