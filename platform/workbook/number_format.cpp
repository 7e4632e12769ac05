/*
 * Renders a double as Excel shows it under a number format code, and derives a cell's plain value
 * from that code. formattedNumber splits the code into sections at unquoted, unbracketed
 * semicolons and tokenizes each one with parseSection. It picks a section by its bracket
 * conditions or by the value's sign and zero, then hands it to dateSection when it holds a date
 * code and to numberSection otherwise, adding any leading minus itself. Before either renderer
 * sees the tokens, parseSection settles whether each m or mm counts minutes. cellValue parses only
 * the first section to choose between a date text, zero-padded digits and numberText, and
 * builtInFormatCode supplies codes by id.
 */
#include "platform/workbook/number_format.h"
#include "platform/workbook/workbook_reader.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tovix::workbook {

namespace {

// Token kinds produced by parseSection. Each renderer skips the kinds it does not write; in
// numberSection, for instance, Comma writes nothing because grouping is done while the digits are
// placed.
enum class Kind {
    Literal,
    Digit,   // 0 # ?
    Point,
    Comma,
    Percent,
    Exponent, // E+ E-
    Date,     // y m d h s (runs), aaa, [h] [m] [s]
    SubSecond,
    AmPm,
    General,
    Text, // @
};

// One lexical piece of a section. text holds the placeholder character, the lower-cased date run,
// the exponent sign, the sub-second zeros or the AM/PM marker as written. For plain m and mm,
// minute is settled by the pass at the end of parseSection; for bracketed [m] runs it is set
// directly.
struct Token {
    Kind kind;
    QString text; // the literal, the digit placeholder, the date code (lower case)
    bool minute = false; // an m or mm that counts minutes
    bool elapsed = false; // [h] [mm] [ss]
};

// A bracket condition such as [>=100] gives op ">=" and operand 100. holds treats "=" and any
// operator text not listed above as equality.
struct Condition {
    QString op; // empty: none
    double operand = 0;
    bool holds(double v) const
    {
        if (op == u"<") return v < operand;
        if (op == u"<=") return v <= operand;
        if (op == u">") return v > operand;
        if (op == u">=") return v >= operand;
        if (op == u"<>") return v != operand;
        return v == operand;
    }
};

// date is set by any y m d h s run, aaa run or bracketed elapsed code, and it sends the section to
// dateSection. fraction is set when a '/' follows a digit placeholder before any date code, and
// numberSection then writes the value by numberText.
struct Section {
    std::vector<Token> tokens;
    Condition condition;
    bool date = false;
    bool fraction = false;
    bool general = false;
};

// Bracket text that is one of eight colour names in any case, or that begins with "color", is a
// colour, and parseSection adds nothing for it.
bool isColour(const QString &inside)
{
    static const char *const names[] = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
    const QString lower = inside.toLower();
    for (const char *n : names)
        if (lower == QLatin1String(n))
            return true;
    return lower.startsWith(QLatin1String("color"));
}

// Appends to the last token when that token is already a literal, so a run such as "No." stays one
// token. An empty text still adds a literal token when the last token is not one.
void addLiteral(Section &s, const QString &text)
{
    if (!s.tokens.empty() && s.tokens.back().kind == Kind::Literal)
        s.tokens.back().text += text;
    else
        s.tokens.push_back({Kind::Literal, text});
}

// Tokenizes one section from left to right. A branch that consumes more than one character
// advances i itself, and the loop's ++i then steps past the last of them. The order of the tests
// matters: General, the exponent, AM/PM and A/P are tried before the single-letter date codes, so
// the M of AM/PM is never read as a month.
Section parseSection(const QString &code)
{
    Section s;
    const int n = code.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        if (c == u'"') {
            // A quoted run becomes literal text; if there is no closing quote, it takes the rest
            // of the code.
            const int close = code.indexOf(u'"', i + 1);
            addLiteral(s, code.mid(i + 1, (close < 0 ? n : close) - i - 1));
            i = close < 0 ? n : close;
        } else if (c == u'\\') {
            // A backslash escapes the one character after it; a lone backslash at the end adds
            // nothing.
            if (i + 1 < n)
                addLiteral(s, code.mid(++i, 1));
        } else if (c == u'_') {
            ++i;
            addLiteral(s, QStringLiteral(" "));
        } else if (c == u'*') {
            ++i; // a fill: no width to fill here
        } else if (c == u'[') {
            const int close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (close < 0 ? n : close) - i - 1);
            i = close < 0 ? n : close;
            const QString low = inside.toLower();
            // [$¥-804] yields the text between the $ and the first dash, here "¥". [$-804] yields
            // an empty literal, and a bracket with no dash keeps everything after the $.
            if (inside.startsWith(u'$')) {
                const int dash = inside.indexOf(u'-');
                addLiteral(s, inside.mid(1, dash < 0 ? -1 : dash - 1));
            } else if (!low.isEmpty() && (low[0] == u'h' || low[0] == u'm' || low[0] == u's')
                       && low.count(low[0]) == low.size()) {
                Token t{Kind::Date, low};
                t.elapsed = true;
                t.minute = low[0] == u'm';
                s.tokens.push_back(t);
                s.date = true;
            } else if (!low.isEmpty() && (low[0] == u'<' || low[0] == u'>' || low[0] == u'=')) {
                int k = 1;
                while (k < low.size() && (low[k] == u'<' || low[k] == u'>' || low[k] == u'='))
                    ++k;
                s.condition.op = low.left(k);
                s.condition.operand = low.mid(k).toDouble();
            } else if (!isColour(inside)) {
                addLiteral(s, QString()); // an unknown bracket shows nothing
            }
        } else if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            s.tokens.push_back({Kind::General, {}});
            s.general = true;
            i += 6;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            s.tokens.push_back({Kind::Digit, QString(c)});
        } else if (c == u'.') {
            // A point followed by zeros right after a seconds code, with literals between ignored,
            // is a sub-second field: "ss.00" yields SubSecond "00" and consumes the zeros.
            // Anywhere else it is a Point, and the zeros after it are read as digit placeholders
            // on later turns.
            int zeros = 0;
            while (i + 1 + zeros < n && code[i + 1 + zeros] == u'0')
                ++zeros;
            const bool afterSeconds = [&] {
                for (auto t = s.tokens.rbegin(); t != s.tokens.rend(); ++t)
                    if (t->kind != Kind::Literal)
                        return t->kind == Kind::Date && t->text.startsWith(u's');
                return false;
            }();
            if (afterSeconds && zeros > 0) {
                s.tokens.push_back({Kind::SubSecond, QString(zeros, u'0')});
                i += zeros;
            } else {
                s.tokens.push_back({Kind::Point, {}});
            }
        } else if (c == u',') {
            s.tokens.push_back({Kind::Comma, {}});
        } else if (c == u'%') {
            s.tokens.push_back({Kind::Percent, {}});
        } else if (lower == u'e' && i + 1 < n && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            s.tokens.push_back({Kind::Exponent, code.mid(i + 1, 1)});
            ++i;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            s.tokens.push_back({Kind::AmPm, QStringLiteral("AM/PM")});
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            s.tokens.push_back({Kind::AmPm, code.mid(i, 3)});
            i += 2;
        } else if (code.mid(i, 5) == QStringLiteral("上午/下午")) {
            s.tokens.push_back({Kind::AmPm, code.mid(i, 5)});
            i += 4;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's'
                   || (lower == u'a' && code.mid(i, 3).compare(QLatin1String("aaa"), Qt::CaseInsensitive) == 0)) {
            // A run of one letter, with case folded, becomes a single lower-cased Date token, so
            // "yyyy" is one token of length four. An a starts a run only as aaa or longer.
            int run = 1;
            while (i + run < n && code[i + run].toLower() == lower)
                ++run;
            s.tokens.push_back({Kind::Date, QString(run, lower)});
            s.date = true;
            i += run - 1;
        } else if (c == u'@') {
            s.tokens.push_back({Kind::Text, {}});
        } else {
            // A '/' marks a fraction only when the last non-literal token before it is a digit
            // placeholder and no date code has been seen yet. "# ?/?" sets it; "m/d" does not. The
            // '/' itself is still kept as a literal.
            if (c == u'/' && !s.date && !s.tokens.empty()) {
                for (auto t = s.tokens.rbegin(); t != s.tokens.rend(); ++t)
                    if (t->kind != Kind::Literal) {
                        s.fraction = t->kind == Kind::Digit;
                        break;
                    }
            }
            addLiteral(s, QString(c));
        }
    }
    // An m or mm after an hour or before a second counts minutes.
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        Token &t = s.tokens[k];
        // mmm and longer runs are always month names, and bracketed runs already have minute set,
        // so only plain m and mm are checked here.
        if (t.kind != Kind::Date || t.elapsed || t.text[0] != u'm' || t.text.size() > 2)
            continue;
        // The nearest Date token before decides first; the nearest Date token after is consulted
        // only when the one before is not an hour. In "yy-m-d h:m" the first m lies between y and
        // d and stays a month, while the second follows h and counts minutes.
        for (std::size_t p = k; p-- > 0;)
            if (s.tokens[p].kind == Kind::Date) {
                t.minute = s.tokens[p].text[0] == u'h';
                break;
            }
        for (std::size_t q = k + 1; !t.minute && q < s.tokens.size(); ++q)
            if (s.tokens[q].kind == Kind::Date) {
                t.minute = s.tokens[q].text[0] == u's';
                break;
            }
    }
    return s;
}

// Splits at semicolons that are not inside quotes or brackets and do not come right after \, _ or
// *. The result always has at least one element, and empty sections are kept: "0;-0;;@" gives "0",
// "-0", "" and "@".
std::vector<QString> splitSections(const QString &code)
{
    std::vector<QString> out;
    int start = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const int close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int close = code.indexOf(u']', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            out.push_back(code.mid(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.mid(start));
    return out;
}

// |value| rounded half away from zero to `decimals` places, from its 15
// significant digits as Excel keeps them: the whole part without leading
// zeros ("" for 0) and exactly `decimals` fraction digits.
void decimalDigits(double value, int decimals, QString *whole, QString *fraction)
{
    QString intPart;
    QString fracPart;
    value = std::fabs(value);
    if (value != 0) {
        char buf[64];
        // %.14e writes one digit, a point, 14 digits, an 'e' and the exponent. So buf[0] and
        // buf[2..15] are the 15 significant digits, and buf+17 holds the signed exponent. For
        // 2.675 the digits are 267500000000000 with point 1, which is why it rounds to 2.68.
        std::snprintf(buf, sizeof buf, "%.14e", value);
        QString digits = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, 14);
        const int point = std::atoi(buf + 17) + 1; // digits before the decimal point
        if (point >= digits.size()) {
            intPart = digits + QString(point - digits.size(), u'0');
        } else if (point > 0) {
            intPart = digits.left(point);
            fracPart = digits.mid(point);
        } else {
            // A value below 1 gets -point leading zeros. For 0.00012, point is -3 and the fraction
            // becomes "000" followed by the 15 digits.
            fracPart = QString(-point, u'0') + digits;
        }
    }
    // Rounds half up on the first dropped digit and carries through the whole and fraction digits
    // joined together; a carry past every 9 prepends a 1. With 999.96 and one decimal, "9999"
    // becomes "10000", which splits into whole "1000" and fraction "0".
    if (fracPart.size() > decimals) {
        const bool up = fracPart[decimals] >= u'5';
        fracPart.truncate(decimals);
        if (up) {
            QString all = intPart + fracPart;
            int k = all.size() - 1;
            for (; k >= 0 && all[k] == u'9'; --k)
                all[k] = u'0';
            if (k >= 0)
                all[k] = QChar(all[k].unicode() + 1);
            else
                all.prepend(u'1');
            intPart = all.left(all.size() - decimals);
            fracPart = all.right(decimals);
        }
    }
    fracPart += QString(decimals - fracPart.size(), u'0');
    // Leading zeros are dropped, so a whole part of 0 comes back empty. A 0 placeholder then puts
    // a zero back and a # leaves none, which is why "#" shows nothing for 0.
    int lead = 0;
    while (lead < intPart.size() && intPart[lead] == u'0')
        ++lead;
    *whole = intPart.mid(lead);
    *fraction = fracPart;
}

// Writes |value| under a non-date section; the caller adds any minus. Placeholders are split into
// whole, fraction and exponent groups at the first point before any exponent and at the first
// exponent. The value is scaled by percents and trailing commas, normalised to a mantissa when
// there is an exponent, rounded by decimalDigits and spread over the placeholders.
QString numberSection(double value, const Section &s)
{
    // A fraction section is not drawn as a fraction: "# ?/?" with 1.5 gives "1.5".
    if (s.fraction)
        return numberText(std::fabs(value)); // the sign is the caller's
    const auto &tk = s.tokens;
    int percents = 0;
    std::size_t point = tk.size();
    std::size_t exponent = tk.size();
    for (std::size_t k = 0; k < tk.size(); ++k) {
        if (tk[k].kind == Kind::Percent)
            ++percents;
        else if (tk[k].kind == Kind::Point && point == tk.size() && exponent == tk.size())
            point = k;
        else if (tk[k].kind == Kind::Exponent && exponent == tk.size())
            exponent = k;
    }
    const std::size_t intEnd = std::min(point, exponent);
    const std::size_t fracEnd = exponent;
    std::vector<std::size_t> intDigits;
    std::vector<std::size_t> fracDigits;
    std::vector<std::size_t> expDigits;
    for (std::size_t k = 0; k < tk.size(); ++k)
        if (tk[k].kind == Kind::Digit)
            (k < intEnd ? intDigits : k < fracEnd ? fracDigits : expDigits).push_back(k);
    // Commas between whole-part digits group thousands; after the digits they scale.
    bool grouping = false;
    int scale = 0;
    for (std::size_t k = 0; k < tk.size(); ++k) {
        // A comma before the first whole-part digit does nothing, and commas among the fraction
        // digits are ignored. In "#,##0," the first comma lies between whole digits and groups,
        // while the last follows every digit and divides by a thousand, so 1234567 shows 1,235.
        if (tk[k].kind != Kind::Comma || intDigits.empty() || k < intDigits.front())
            continue;
        if (k < intDigits.back())
            grouping = true;
        else if (k < fracEnd && (fracDigits.empty() || k < point || k > fracDigits.back()))
            ++scale;
    }
    double v = std::fabs(value) * std::pow(100.0, percents) / std::pow(1000.0, scale);
    int exp = 0;
    if (exponent < tk.size() && v != 0) {
        // width is the count of whole-part placeholders, at least 1. When the first of them is #,
        // the exponent is floored to a multiple of width, so "##0.0E+0" shows 12345 as 12.3E+3.
        // Otherwise exactly width digits are left before the point: "0.00E+00" gives exponent 4
        // and mantissa 1.23 for 12345.
        const int width = std::max<int>(1, static_cast<int>(intDigits.size()));
        const bool engineering = !intDigits.empty() && tk[intDigits.front()].text == u"#";
        exp = static_cast<int>(std::floor(std::log10(v)));
        exp = engineering ? static_cast<int>(std::floor(double(exp) / width)) * width : exp - (width - 1);
        QString w;
        QString f;
        decimalDigits(v / std::pow(10.0, exp), static_cast<int>(fracDigits.size()), &w, &f);
        // Rounding can add a whole digit. Under 0.00E+00, 9.996 rounds to 10.00, so the exponent
        // grows to 1 and v is divided again, showing 1.00E+01.
        if (!engineering && w.size() > width)
            ++exp;
        v /= std::pow(10.0, exp);
    }
    QString whole;
    QString fraction;
    decimalDigits(v, static_cast<int>(fracDigits.size()), &whole, &fraction);

    // Whole-part digits from the right; the leftmost placeholder takes the rest.
    std::vector<QString> pieces(tk.size());
    int taken = 0;
    int shown = 0;
    // When grouping is on, put prepends a comma before every third digit already placed, counting
    // across placeholders. For 1234567 the leftmost # of "#,##0" collects "1,234," and the other
    // three placeholders take 5, 6 and 7.
    auto put = [&](QString &piece, QChar digit) {
        if (grouping && shown > 0 && shown % 3 == 0)
            piece.prepend(u',');
        piece.prepend(digit);
        ++shown;
    };
    for (std::size_t n = intDigits.size(); n-- > 0;) {
        QString &piece = pieces[intDigits[n]];
        const QChar kind = tk[intDigits[n]].text[0];
        // Once the digits run out, a 0 placeholder shows a zero, a ? shows a space and a # shows
        // nothing.
        if (taken < whole.size())
            put(piece, whole[whole.size() - 1 - taken++]);
        else if (kind == u'0')
            put(piece, u'0');
        else if (kind == u'?')
            piece.prepend(u' ');
        if (n == 0)
            while (taken < whole.size())
                put(piece, whole[whole.size() - 1 - taken++]);
    }
    int significant = static_cast<int>(fraction.size());
    while (significant > 0 && fraction[significant - 1] == u'0')
        --significant;
    for (std::size_t n = 0; n < fracDigits.size(); ++n) {
        const QChar kind = tk[fracDigits[n]].text[0];
        pieces[fracDigits[n]] = static_cast<int>(n) < significant || kind == u'0' ? QString(fraction[n])
                                : kind == u'?'                                   ? QStringLiteral(" ")
                                                                                 : QString();
    }
    // Exponent digits fill from the right like whole digits: 0 pads, other placeholders stay
    // empty, and the leftmost takes any extra digits. Under E+00, exponent 4 shows as 04.
    const QString expText = QString::number(std::abs(exp));
    for (std::size_t n = expDigits.size(); n-- > 0;) {
        const std::size_t from = expDigits.size() - 1 - n; // digit position from the right
        const QChar kind = tk[expDigits[n]].text[0];
        if (static_cast<int>(from) < expText.size())
            pieces[expDigits[n]] = expText[expText.size() - 1 - from];
        else if (kind == u'0')
            pieces[expDigits[n]] = QStringLiteral("0");
        if (n == 0 && expText.size() > static_cast<int>(expDigits.size()))
            pieces[expDigits[n]].prepend(expText.left(expText.size() - static_cast<int>(expDigits.size())));
    }

    QString out;
    for (std::size_t k = 0; k < tk.size(); ++k) {
        switch (tk[k].kind) {
        case Kind::Literal:
            out += tk[k].text;
            break;
        case Kind::Digit:
            out += pieces[k];
            break;
        case Kind::Point:
            // Only the first point writes '.'; later points, like Comma tokens, write nothing.
            out += k == point ? QStringLiteral(".") : QString();
            break;
        case Kind::Percent:
            out += u'%';
            break;
        case Kind::General:
            // Writes |value| by numberText and leaves the sign to the caller, so "\"¥\"General"
            // with 3.5 gives ¥3.5.
            out += numberText(std::fabs(value));
            break;
        case Kind::Exponent:
            out += u'E';
            // A negative exponent always shows '-'. '+' appears only under E+, so E- shows no sign
            // for a positive exponent.
            if (exp < 0)
                out += u'-';
            else if (tk[k].text == u"+")
                out += u'+';
            break;
        default:
            break;
        }
    }
    return out;
}

// Zero-pads to at least width digits; a longer number is kept whole.
QString padded(qint64 n, int width) { return QString::number(n).rightJustified(width, u'0'); }

QString dateSection(double serial, bool date1904, const Section &s)
{
    // Non-finite, negative and too-large serials are written as plain numbers instead of dates, so
    // -1 shows "-1".
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999)
        return numberText(serial);
    int subDigits = 0;
    bool twelveHours = false;
    for (const Token &t : s.tokens) {
        if (t.kind == Kind::SubSecond)
            subDigits = std::max<int>(subDigits, static_cast<int>(t.text.size()));
        if (t.kind == Kind::AmPm)
            twelveHours = true;
    }
    // The time is rounded to the finest unit shown: whole seconds, or tenths under "ss.0".
    // 0.999999 is 86399.91 seconds, which rounds to a whole next day, so "hh:mm" shows 00:00.
    // Minutes and hours are then truncated from those seconds, so 14:29:59 shows 14:29.
    const qint64 perSecond = static_cast<qint64>(std::pow(10, subDigits));
    const qint64 units = std::llround(serial * 86400.0 * double(perSecond)); // rounded to what is shown
    const qint64 totalSeconds = units / perSecond;
    const qint64 sub = units % perSecond;
    const qint64 days = totalSeconds / 86400;
    const int secondOfDay = static_cast<int>(totalSeconds % 86400);
    const int hour = secondOfDay / 3600;
    const int minute = secondOfDay / 60 % 60;
    const int second = secondOfDay % 60;
    int year = 1900;
    int month = 1;
    int day = 0; // serial 0 shows 1900-01-00, as Excel does
    int weekday = 6; // Saturday, 1900-01-00
    if (!date1904 && days == 60) {
        month = 2; // the 29 February 1900 that the 1900 system counts
        day = 29;
        weekday = 3;
    } else if (date1904 || days > 0) {
        // In the 1900 system, serials below 61 count from 1899-12-31 and later ones from
        // 1899-12-30, absorbing the counted 29 February: serial 1 is 1900-01-01 and serial 61 is
        // 1900-03-01. The 1904 system counts from 1904-01-01 with no such day.
        const QDate base = date1904 ? QDate(1904, 1, 1) : days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        const QDate date = base.addDays(days);
        year = date.year();
        month = date.month();
        day = date.day();
        // weekday runs from 1 for Monday to 7 for Sunday, as dayOfWeek gives, and indexes the name
        // tables below.
        weekday = date.dayOfWeek();
    }
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const days_[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static const char16_t *const chineseDays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

    QString out;
    for (const Token &t : s.tokens) {
        const int len = static_cast<int>(t.text.size());
        switch (t.kind) {
        case Kind::Literal:
        case Kind::Digit:
            out += t.text;
            break;
        case Kind::Comma:
            out += u',';
            break;
        case Kind::Point:
            out += u'.';
            break;
        case Kind::Percent:
            out += u'%';
            break;
        case Kind::SubSecond:
            // The fraction of a second is padded to the section's finest precision and cut to this
            // field's length.
            out += u'.' + padded(sub, subDigits).left(len);
            break;
        case Kind::AmPm:
            if (t.text == QStringLiteral("上午/下午"))
                out += hour < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
            else if (t.text.size() == 3)
                out += hour < 12 ? t.text[0] : t.text[2];
            else
                out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case Kind::Date: {
            const QChar c = t.text[0];
            if (t.elapsed) {
                // Elapsed codes write the whole total, padded to the code's length: [h] for 1.5
                // days writes 36, and [mm] for half an hour writes 30.
                const qint64 total = c == u'h' ? totalSeconds / 3600 : c == u'm' ? totalSeconds / 60 : totalSeconds;
                out += padded(total, len);
            } else if (c == u'y') {
                // yy and y show the year's last two digits; three or more y show four digits.
                out += len <= 2 ? padded(year % 100, 2) : padded(year, 4);
            } else if (c == u'm' && t.minute) {
                out += padded(minute, std::min(len, 2));
            } else if (c == u'm') {
                // m and mm give the month number, mmm the first three letters of its name, mmmm
                // the full name, and five or more m the first letter.
                out += len <= 2 ? padded(month, len)
                       : len == 3 ? QString::fromLatin1(months[month - 1]).left(3)
                       : len == 4 ? QString::fromLatin1(months[month - 1])
                                  : QString::fromLatin1(months[month - 1]).left(1);
            } else if (c == u'd') {
                // d and dd give the day of the month, ddd a three-letter weekday and dddd or
                // longer the full weekday name.
                out += len <= 2 ? padded(day, len)
                       : len == 3 ? QString::fromLatin1(days_[weekday - 1]).left(3)
                                  : QString::fromLatin1(days_[weekday - 1]);
            } else if (c == u'a') {
                // aaa writes the weekday character alone; aaaa or longer puts the literal prefix
                // in front of it.
                out += (len >= 4 ? QStringLiteral("星期") : QString()) + QString::fromUtf16(chineseDays[weekday - 1]);
            } else if (c == u'h') {
                // Any AM/PM token anywhere in the section switches every h to a 12-hour clock,
                // with hours 0 and 12 both shown as 12.
                const int h = twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                out += padded(h, std::min(len, 2));
            } else if (c == u's') {
                out += padded(second, std::min(len, 2));
            }
            break;
        }
        default:
            break;
        }
    }
    return out;
}

} // namespace

// Non-finite values show nothing, and an empty code falls back to numberText.
QString formattedNumber(double value, const QString &code, bool date1904)
{
    if (!std::isfinite(value))
        return {};
    if (code.isEmpty())
        return numberText(value);
    std::vector<Section> sections;
    for (const QString &text : splitSections(code))
        sections.push_back(parseSection(text));
    // Conditional choice applies when the first or second section has a bracket condition. The
    // first section is taken when it has no condition or its condition holds. The second is taken
    // when its own condition holds, or when it has none and there are at most two sections;
    // failing that, the third is taken if present, else the second. With [>=100]"多";[<0]"负";0, 150
    // takes the first section, -1 the second and 5 the third.
    const bool conditional = !sections[0].condition.op.isEmpty()
                             || (sections.size() > 1 && !sections[1].condition.op.isEmpty());
    const Section *chosen = &sections[0];
    bool signShown = true; // the chosen section shows its own sign (none) or takes '-'
    if (conditional) {
        if (sections[0].condition.op.isEmpty() || sections[0].condition.holds(value))
            chosen = &sections[0];
        else if (sections.size() > 1
                 && (sections[1].condition.op.isEmpty() ? sections.size() < 3 : sections[1].condition.holds(value)))
            chosen = &sections[1];
        else if (sections.size() > 2)
            chosen = &sections[2];
        else
            chosen = &sections[1];
    } else if (sections.size() >= 2 && value < 0) {
        // Without conditions a negative value takes the second section, which writes its own sign,
        // so "0;(0)" gives (5). Zero takes the third section when there is one.
        chosen = &sections[1];
        signShown = false;
    } else if (sections.size() >= 3 && value == 0) {
        chosen = &sections[2];
    }
    if (chosen->date)
        return dateSection(value, date1904, *chosen);
    // A section with no tokens shows nothing, so "0;-0;;@" writes "" for zero.
    if (chosen->tokens.empty())
        return {};
    // placeholders records whether the section writes the number at all; a section of literals
    // only, such as a quoted word, gets no minus.
    bool placeholders = false;
    for (const Token &t : chosen->tokens)
        placeholders = placeholders || t.kind == Kind::Digit || t.kind == Kind::General || t.kind == Kind::Text;
    // A section of "@" alone shows the value by numberText with its own sign. When @ is mixed with
    // other tokens, it writes nothing.
    if (chosen->tokens.size() == 1 && chosen->tokens[0].kind == Kind::Text)
        return numberText(value); // "@": a number shows as General
    QString text = numberSection(value, *chosen);
    // A single-section format shows the minus sign before what it writes,
    // unless everything shown rounds to zero.
    if (signShown && value < 0 && placeholders && chosen == &sections[0]) {
        // Any digit other than 0 in the written text counts as non-zero. So -0.4 under "0" shows
        // "0", while -1.005 under "0.00" shows "-1.01".
        bool nonZero = false;
        for (const QChar c : text)
            nonZero = nonZero || (c.isDigit() && c != u'0');
        if (nonZero)
            text.prepend(u'-');
    }
    return text;
}

// Decides from the first section only, so the negative and zero sections never change the result.
QString cellValue(double value, const QString &code, bool date1904)
{
    if (!std::isfinite(value))
        return {};
    const Section first = parseSection(splitSections(code).front());
    if (first.date) {
        // day is set by year, month, day-of-month and weekday codes. time is set by hour, second
        // and minute codes, AM/PM and sub-seconds.
        bool day = false;
        bool time = false;
        bool elapsed = false;
        for (const Token &t : first.tokens) {
            if (t.kind == Kind::AmPm || t.kind == Kind::SubSecond)
                time = true;
            if (t.kind != Kind::Date)
                continue;
            elapsed = elapsed || t.elapsed;
            const QChar c = t.text[0];
            if (c == u'h' || c == u's' || t.minute)
                time = true;
            else
                day = true;
        }
        // An elapsed code makes the value a duration, so [h]:mm with 1.5 gives "1.5".
        if (elapsed)
            return numberText(value); // a duration, not a date
        // A format with no time part drops the fraction before converting, so m/d/yy with 45366.75
        // gives the date alone. Otherwise serialDateText gets a third argument that is true when
        // no day code is present.
        if (!time)
            return serialDateText(std::floor(value), date1904);
        return serialDateText(value, date1904, !day);
    }
    // A whole number under zeros alone (a code such as 0123456789012) keeps
    // the leading zeros its format gives it.
    if (value >= 0 && value == std::floor(value) && !first.tokens.empty()) {
        // Only a code made of nothing but 0 placeholders keeps its padding, and only for
        // non-negative whole numbers; 2.5 under "000000" falls back to numberText.
        bool zeros = true;
        for (const Token &t : first.tokens)
            zeros = zeros && t.kind == Kind::Digit && t.text == u"0";
        if (zeros)
            return formattedNumber(value, code, date1904);
    }
    return numberText(value);
}

QString builtInFormatCode(int id)
{
    static const struct {
        int id;
        const char *code;
    } codes[] = {
        {0, "General"},
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        {5, "\"¥\"#,##0;\"¥\"\\-#,##0"},
        {6, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
        {7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"},
        {8, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00"},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {12, "# ?/?"},
        {13, "# ?\?/?\?"},
        {14, "yyyy/m/d"},
        {15, "d-mmm-yy"},
        {16, "d-mmm"},
        {17, "mmm-yy"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},
        {21, "h:mm:ss"},
        {22, "yyyy/m/d h:mm"},
        {27, "yyyy\"年\"m\"月\""},
        {28, "m\"月\"d\"日\""},
        {29, "m\"月\"d\"日\""},
        {30, "m-d-yy"},
        {31, "yyyy\"年\"m\"月\"d\"日\""},
        {32, "h\"时\"mm\"分\""},
        {33, "h\"时\"mm\"分\"ss\"秒\""},
        {34, "上午/下午h\"时\"mm\"分\""},
        {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
        {36, "yyyy\"年\"m\"月\""},
        {37, "#,##0 ;(#,##0)"},
        {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"},
        {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
        {42, "_(\"¥\"* #,##0_);_(\"¥\"* \\(#,##0\\);_(\"¥\"* \"-\"_);_(@_)"},
        {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
        {44, "_(\"¥\"* #,##0.00_);_(\"¥\"* \\(#,##0.00\\);_(\"¥\"* \"-\"??_);_(@_)"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mm:ss.0"},
        {48, "##0.0E+0"},
        {49, "@"},
        {50, "yyyy\"年\"m\"月\""},
        {51, "m\"月\"d\"日\""},
        {52, "yyyy\"年\"m\"月\""},
        {53, "m\"月\"d\"日\""},
        {54, "m\"月\"d\"日\""},
        {55, "上午/下午h\"时\"mm\"分\""},
        {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
        {57, "yyyy\"年\"m\"月\""},
        {58, "m\"月\"d\"日\""},
    };
    for (const auto &c : codes)
        if (c.id == id)
            return QString::fromUtf8(c.code);
    return QStringLiteral("General");
}

} // namespace tovix::workbook
