/*
 * Table-driven checks of the number and date formatting and parsing helpers: fixed-point %F/%n
 * text, shortest float text, picture-pattern display, date/time patterns, and strict parsing of
 * date/time and point-decimal text. Each test fills an array of input and expected pairs and loops
 * over it. Each loop streams the inputs into the failure message, so a failing row names itself.
 * Together the cases fix rounding as half away from zero after 15 significant digits, rule out a
 * negative zero, and let widths pad but never truncate.
 */
#include "platform/text/delphi_format.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>
#include <limits>

using namespace tovix::text;

TEST(DelphiFormat, FixedPoint)
{
    struct Case { const char *fmt; double v; const char *expected; };
    // 2.675 is held in binary slightly below 2.675, yet rounding at 15 significant digits first
    // restores it, so %.2F gives 2.68. 999.995 rounds up into a fourth integer digit. %F without a
    // precision uses two decimals, %n adds thousands separators and '-' left-aligns. The width is
    // only a minimum: 12345.00 overflows width 2 unchanged.
    const Case cases[] = {
        {"%18.2F", 3.5, "              3.50"},
        {"%18.2F", -3.5, "             -3.50"},
        {"%.2F", 2.675, "2.68"},           // half away from zero at 15 digits
        {"%.2F", -2.675, "-2.68"},
        {"%.2f", 0.1 + 0.2, "0.30"},
        {"%.0F", 0.5, "1"},
        {"%.0F", 0.49, "0"},
        {"%.2F", -0.001, "0.00"},          // no "-0.00"
        {"%.4F", 1234567.891, "1234567.8910"},
        {"%.2F", 999.995, "1000.00"},
        {"%.3F", 0.0005, "0.001"},
        {"%F", 1.0, "1.00"},
        {"%-8.1F|", 2.25, "2.3     |"},
        {"x=%6.1F;", 9.96, "x=  10.0;"},
        {"%12.2n", 1234567.5, "1,234,567.50"},
        {"%2.2F", 12345.0, "12345.00"},    // never cut to the width
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatPercentF(c.fmt, c.v), QString(c.expected)) << c.fmt << " " << c.v;
    // The arguments are width then decimals: 12.345 to two places is 12.35, padded with three
    // spaces to width 8; width 0 adds no padding.
    EXPECT_EQ(formatFixed(12.345, 8, 2), "   12.35");
    EXPECT_EQ(formatFixed(12.345, 0, 0), "12");
}

TEST(DelphiFormat, FloatToStr)
{
    struct Case { double v; const char *expected; };
    // Fifteen significant digits are kept, so 1/3 shows fifteen 3s and 0.1+0.2 shows 0.3. Plain
    // notation holds up to a 15-digit integer part, and 1E15 switches to exponent form. Below
    // 0.0001 exponent form is used too (1E-5), with an uppercase E and no plus sign or padding in
    // the exponent.
    const Case cases[] = {
        {0, "0"},
        {12, "12"},
        {-12.5, "-12.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {-2.5e20, "-2.5E20"},
        {100, "100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(floatToStr(c.v), QString(c.expected)) << c.v;
    EXPECT_EQ(floatToStr(std::numeric_limits<double>::infinity()), "INF");
}

TEST(DelphiFormat, DisplayPatterns)
{
    struct Case { const char *pattern; double v; const char *expected; };
    // '0' forces a digit and '#' drops a zero one, so 0.5 under #.## gives .5. A comma turns on
    // grouping, and quoted or unknown characters are copied. ';' splits the positive, negative and
    // zero sections; the negative section prints the absolute value. The zero section is chosen
    // after rounding, so 0.001 at two decimals counts as zero. An empty pattern gives the plain
    // float text.
    const Case cases[] = {
        {"0.00", 3, "3.00"},
        {"0.00", -1.005, "-1.01"},
        {"0.00", 2.675, "2.68"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 0.5, "0.50"},
        {"0.###", 1.5, "1.5"},
        {"0.###", 2, "2"},
        {"0.###", 1.23456, "1.235"},
        {"#.##", 0.5, ".5"},
        {"0", 2.5, "3"},
        {"0", -0.4, "0"},
        {"00", 7, "07"},
        {"0.0000", 1.23456789, "1.2346"},
        {"0.00  ", 12.3, "12.30  "},
        {"'￥'0.00", 5, "￥5.00"},
        {"0.00元", 5, "5.00元"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00);零", 0, "零"},
        {"0.00;(0.00);零", 0.001, "零"},
        {"0.00;;零", 3, "3.00"},
        {"", 0.25, "0.25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.v), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.v;
}

TEST(DelphiFormat, DateTimePatterns)
{
    // Month, day, hour, minute and second are all single-digit, plus 45 ms, so padded and unpadded
    // tokens give visibly different text.
    const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    struct Case { const char *pattern; const char *expected; };
    // Case is ignored. m/mm means month unless it follows an hour token, where it means minutes.
    // Digits such as 01 or 00:00:00 and quoted runs are copied literally, and '/' comes out as
    // '-'.
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
        {"YYYY-MM-DD hh:nn:ss", "2024-03-05 07:08:09"},
        {"YYYY-MM-DD HH:mm:ss", "2024-03-05 07:08:09"},   // mm after hh: minutes
        {"yyyy-mm-dd hh:mm:ss", "2024-03-05 07:08:09"},
        {"YYYYMMDD", "20240305"},
        {"YYYYMMDDhhnnss", "20240305070809"},
        {"mm-dd", "03-05"},
        {"MM-DD", "03-05"},
        {"YYYY-MM-01", "2024-03-01"},
        {"yy/m/d", "24-3-5"},
        {"hh:nn", "07:08"},
        {"h:n:s", "7:8:9"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
        {"DD", "05"},
        {"YYYY-MM", "2024-03"},
        {"YYYY-MM-DD 00:00:00", "2024-03-05 00:00:00"},
        {"yyyy\"年\"m\"月\"d\"日\"", "2024年3月5日"},
        {"'mm' mm", "mm 03"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), dt), QString::fromUtf8(c.expected))
            << c.pattern;
    // A plain QDate is accepted as well, and an invalid QDateTime formats to an empty text.
    EXPECT_EQ(formatDateTime("yyyy-mm-dd", QDate(2023, 12, 31)), "2023-12-31");
    EXPECT_EQ(formatDateTime("yyyy-mm-dd", QDateTime()), "");
}

TEST(DelphiFormat, ParsesDateTimeText)
{
    struct Case { const char *text; QDateTime expected; };
    // A four-digit year is required, with '-' or '/' separators and an optional time, seconds and
    // fraction; outer spaces are trimmed. Feb 30, hour 24, a missing day, a two-digit year and
    // trailing characters all give an invalid QDateTime. The fraction .5 reads as 500 ms.
    const Case cases[] = {
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {" 2024-3-5 ", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024/03/05 07:08", QDateTime(QDate(2024, 3, 5), QTime(7, 8))},
        {"2024-03-05 07:08:09", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))},
        {"2024-03-05 07:08:09.5", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 500))},
        {"2024-02-30", QDateTime()},
        {"2024-03-05 24:00:00", QDateTime()},
        {"2024-03", QDateTime()},
        {"24-03-05", QDateTime()},
        {"2024-03-05x", QDateTime()},
        {"abc", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case &c : cases) {
        const QDateTime got = parseDateTimeText(c.text);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
}

TEST(DelphiFormat, ParsesRealsWithPoint)
{
    struct Case { const char *text; bool ok; double v; };
    // Only '.' is a decimal point, so 3,25 fails. Signs, exponents and a bare fraction parse,
    // while nan, inf, hex and a lone sign do not.
    const Case cases[] = {
        {"3.25", true, 3.25}, {" -3.25 ", true, -3.25}, {"+1e3", true, 1000}, {".5", true, 0.5},
        {"3,25", false, 0},   {"", false, 0},           {"1.2.3", false, 0}, {"nan", false, 0},
        {"inf", false, 0},    {"0x10", false, 0},       {"-", false, 0},
    };
    for (const Case &c : cases) {
        // The flag starts opposite to the expected result, so the check proves parseFloatText
        // writes it both ways instead of leaving it untouched.
        bool ok = !c.ok;
        const double v = parseFloatText(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        }
    }
}
