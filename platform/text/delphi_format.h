#pragma once
// Number and date texts in the forms the whole system shows, stores and sends:
// - decimal point is always '.', thousands separator ',';
// - numbers are taken at 15 significant digits (what a double reliably holds)
//   and rounded half away from zero, so 2.675 with two decimals is "2.68" and
//   0.1 + 0.2 is "0.3";
// - dates use the pattern letters y, m, d, h, n, s, z (any case); 'm' right
//   after an 'h' means minutes; '/' is the date separator '-'; text in quotes
//   is copied as it stands.
#include <QDateTime>
#include <QString>

namespace tovix::text {

// Fixed point with `decimals` decimals, right-aligned in `width` characters
// (never cut): formatFixed(3.5, 18, 2) = "              3.50".
QString formatFixed(double v, int width, int decimals);

// printf-style fixed text: "%18.2F", "%.4f", "%-10.2F", "%8.2n" (n: with
// thousands separators); text around the directive is kept. Precision
// defaults to 2.
QString formatPercentF(const QString &fmt, double v);

// Shortest text of v at 15 significant digits: "0.1", "12", "1.5E-7", "1E15".
QString floatToStr(double v);

// Display patterns: "0.00", "#,##0.00", "0.###", "0", "#.##", "0.00  ",
// sections "positive;negative;zero". '0' is a digit always shown, '#' a digit
// shown when significant, ',' anywhere turns grouping on, quoted text and other
// characters before or after the digits are kept. An empty pattern gives
// floatToStr.
QString formatFloat(const QString &pattern, double v);

// Date and time text: "yyyy-mm-dd hh:nn:ss", "YYYYMMDD", "mm-dd", "hh:nn",
// "yyyy-mm-dd hh:mm:ss" (minutes), "zzz" milliseconds. An invalid dt gives "".
QString formatDateTime(const QString &pattern, const QDateTime &dt);
QString formatDateTime(const QString &pattern, const QDate &d);

// "yyyy-mm-dd", "yyyy-mm-dd hh:nn", "yyyy-mm-dd hh:nn:ss[.zzz]" ('/' also
// separates the date, one-digit month and day are fine); an invalid QDateTime
// when the text is not such a date.
QDateTime parseDateTimeText(const QString &text);

// A real written with '.', optional sign and exponent, blanks around ignored.
// *ok is false (and 0 returned) for anything else.
double parseFloatText(const QString &text, bool *ok = nullptr);

} // namespace tovix::text
