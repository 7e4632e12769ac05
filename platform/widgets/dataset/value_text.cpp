/*
 * Turns doubles and date-times into display text by pattern, and parses typed dates and numbers
 * back. floatToStr gives the pattern-less form, writing the exponent with an upper-case 'E' and no
 * plus sign or leading zeros. formatFloat reads a 'positive;negative;zero' pattern of '0', '#',
 * '.' and ',' placeholders and rounds from 15 significant digits. formatDateTime walks a
 * case-insensitive run-length token pattern, and parseDateTimeText accepts year-first dates with
 * an optional time. parseFloatText refuses commas and non-finite values, and the functions share
 * no state.
 */
#include "platform/widgets/dataset/value_text.h"

#include <QRegularExpression>
#include <cmath>

namespace tovix::widgets::detail {

QString floatToStr(double v)
{
    QString s = QString::number(v, 'g', 15);
    // Only the exponent form is rewritten: 1e-05 splits into mant "1" and exp "-05", which becomes
    // "5", giving "1E-5"; 1.5e+20 gives "1.5E20".
    const int e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    bool neg = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || neg)
        exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

QString formatFloat(const QString &pattern, double v)
{
    if (pattern.isEmpty())
        return floatToStr(v);
    // The second section, when present and non-empty, serves negatives and carries its own sign
    // text, so no minus is added for it; the third serves an exact zero.
    const QStringList sections = pattern.split(QLatin1Char(';'));
    QString pat = sections.value(0);
    bool negSection = false;
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        pat = sections[1];
        negSection = true;
    }
    if (v == 0 && sections.size() > 2 && !sections[2].isEmpty())
        pat = sections[2];
    // The number part spans from the first to the last placeholder, and text before and after it
    // is copied literally; a pattern with no placeholder is returned as it stands.
    int first = -1, last = -1;
    for (int i = 0; i < pat.size(); ++i) {
        const QChar c = pat[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pat;
    const QString prefix = pat.left(first);
    const QString suffix = pat.mid(last + 1);
    const QString num = pat.mid(first, last - first + 1);
    const bool group = num.contains(QLatin1Char(','));
    const int dot = num.indexOf(QLatin1Char('.'));
    int minDec = 0, maxDec = 0, minInt = 0;
    // Zeros after the dot set both minimum and maximum decimals, hashes only the maximum, and
    // zeros before the dot set the minimum integer digits; "#,##0.00" gives minInt 1, minDec 2,
    // maxDec 2.
    for (int i = 0; i < num.size(); ++i) {
        const QChar c = num[i];
        if (dot >= 0 && i > dot) {
            if (c == QLatin1Char('0')) {
                ++minDec;
                ++maxDec;
            } else if (c == QLatin1Char('#')) {
                ++maxDec;
            }
        } else if (c == QLatin1Char('0')) {
            ++minInt;
        }
    }
    double a = std::fabs(v);
    QString digits = QString::number(a, 'f', maxDec);
    // half away from zero at 15 significant digits
    const QString exact = QString::number(a, 'g', 15);
    bool ok = false;
    const double a15 = exact.toDouble(&ok);
    // When the 15-digit text does not parse, the plain fixed-point text from above stays.
    if (ok) {
        const double scale = std::pow(10.0, maxDec);
        // std::round takes halves away from zero; 1234.5 with maxDec 2 gives round(123450)/100,
        // printed as "1234.50".
        const double r = std::round(a15 * scale) / scale;
        digits = QString::number(r, 'f', maxDec);
    }
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString decPart = digits.section(QLatin1Char('.'), 1, 1);
    // Optional decimals lose trailing zeros down to minDec, and an integer "0" vanishes when no
    // '0' stands before the dot: 0.5 under "#.##" prints ".5".
    while (decPart.size() > minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    // Commas go in from the right so earlier insert points do not shift: "1234567" takes one at
    // index 4, then at index 1, giving "1,234,567".
    if (group && intPart.size() > 3) {
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += QLatin1Char('.') + decPart;
    // A result of only zeros, dots and commas gets no minus, so -0.001 under "0.00" prints "0.00"
    // rather than "-0.00".
    const bool isZero = out.isEmpty() || QString(out).remove(QLatin1Char('0')).remove(QLatin1Char('.')).remove(QLatin1Char(',')).isEmpty();
    if (v < 0 && !negSection && !isZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

QString formatDateTime(const QString &pattern, const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    QString out;
    // Set by an hour token and cleared by any other letter, so 'm' after 'h' ("hh:mm") means
    // minutes and elsewhere means months; punctuation and quoted text keep the state.
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        // Each step takes a run of one letter in either case, so "yyyy" is a single token of
        // length 4.
        const QChar c = pattern[i].toLower();
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        // Text in single or double quotes is copied without its quotes; an unclosed quote copies
        // the rest of the pattern.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(pattern[i], i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        auto num = [&](int value, int width) { out += QString::number(value).rightJustified(width, QLatin1Char('0')); };
        if (c == QLatin1Char('y')) {
            // One or two y's give the year modulo 100; more give four digits.
            if (n <= 2)
                num(dt.date().year() % 100, 2);
            else
                num(dt.date().year(), 4);
        } else if (c == QLatin1Char('m')) {
            if (afterHour)
                num(dt.time().minute(), n >= 2 ? 2 : 1);
            else
                num(dt.date().month(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('d')) {
            num(dt.date().day(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('h')) {
            num(dt.time().hour(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('n')) {
            num(dt.time().minute(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('s')) {
            num(dt.time().second(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('z')) {
            num(dt.time().msec(), n >= 3 ? 3 : 1);
        } else if (c == QLatin1Char('/')) {
            out += QString(n, QLatin1Char('-'));
        } else {
            // Any other run, letters included, is copied unchanged.
            out += pattern.mid(i, n);
        }
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += n;
    }
    return out;
}

QDateTime parseDateTimeText(const QString &text)
{
    // A four-digit year comes first, then month and day split by '-', '/' or '.' in any mix. An
    // optional time follows after a 'T' or spaces: hours and minutes, optional seconds and up to
    // three fraction digits. Blanks around the whole text are allowed.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    // Numbers that the regex admits may still be no date, e.g. 2023-02-30, which gives a null
    // result.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return QDateTime();
    QTime t(0, 0);
    if (m.capturedLength(4) > 0) {
        // The fraction is padded on the right, so ".5" means 500 ms; missing seconds read as 0
        // from the empty capture.
        QString ms = m.captured(7);
        while (!ms.isEmpty() && ms.size() < 3)
            ms += QLatin1Char('0');
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
        if (!t.isValid())
            return QDateTime();
    }
    return QDateTime(d, t);
}

double parseFloatText(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = 0;
    // Any comma refuses the text, whether used as a thousands separator or as a decimal comma;
    // empty text is refused too.
    if (!t.isEmpty() && !t.contains(QLatin1Char(',')))
        v = t.toDouble(&good);
    // Texts such as "inf" or "nan" parse but are refused here.
    if (good && !std::isfinite(v))
        good = false;
    // ok may be null; a refused text returns 0.0.
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace tovix::widgets::detail
