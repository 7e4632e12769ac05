/*
 * Table-driven gtest checks of formattedNumber and cellValue. Each row pairs a format code, or a
 * built-in id, and a value with the exact text expected, and a failure prints the code and value
 * or the id so the row can be found. The tables cover rounding on the 15-digit decimal form,
 * placeholder padding, grouping and scaling, and exponents. They also cover section and condition
 * choice, date and time codes with their rounding, both date systems and the built-in ids. The
 * last table checks how cellValue sets display formatting aside.
 */
#include "platform/workbook/number_format.h"

#include <gtest/gtest.h>

using namespace tovix::workbook;

// The rows with negative values check where the minus comes from: the first section adds it only
// when a non-zero digit is shown, while "0;(0)" writes its own parentheses.
TEST(NumberFormats, NumbersAsTheirFormatShowsThem)
{
    const struct {
        const char *code;
        double value;
        const char *text;
    } cases[] = {
        {"General", 123456789012, "123456789012"},
        {"General", -2.5, "-2.5"},
        {"", 0.1 + 0.2, "0.3"},
        {"0000000000000", 123456789012, "0123456789012"}, // a barcode kept as a number
        {"0000000000000", 6901234567892, "6901234567892"},
        {"000000", 42, "000042"},
        {"0", 2.5, "3"},                                  // halves away from zero
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},                                 // no sign on a zero shown
        {"0.00", 3.5, "3.50"},
        {"0.00", 2.675, "2.68"},                          // as shown with 15 digits, not the binary value
        {"0.00", -1.005, "-1.01"},
        {"0.0", 999.96, "1000.0"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0", 999, "999"},
        {"#", 0, ""},
        {"#.##", 3.1, "3.1"},
        {"0.0#", 3.14159, "3.14"},
        {"??0.0?", 3.1, "  3.1 "},
        {"0%", 0.125, "13%"},
        {"0.00%", 0.125, "12.50%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012, "1.20E-04"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"#,##0,", 1234567, "1,235"},                     // scaled by a thousand
        {"000-0000", 1234567, "123-4567"},
        {"\"No.\"0", 7, "No.7"},
        {"0\" 元\"", 7, "7 元"},
        {"\\$0.00", 7, "$7.00"},
        {"[$¥-804]#,##0.00", 1234, "¥1,234.00"},
        {"[Red]0.00", 1, "1.00"},
        {"0.00_)", 1, "1.00 "},
        {"* #,##0", 12, "12"},
        {"0;(0)", -5, "(5)"},
        {"0;(0)", 5, "5"},
        {"0.00;-0.00;\"零\"", 0, "零"},
        {"0;-0;;@", 0, ""},
        {"[>=100]\"多\";[<0]\"负\";0", 150, "多"},
        {"[>=100]\"多\";[<0]\"负\";0", -1, "负"},
        {"[>=100]\"多\";[<0]\"负\";0", 5, "5"},
        {"@", 12, "12"},
        {"\"¥\"General", 3.5, "¥3.5"},
        {"# ?/?", 1.5, "1.5"},                            // fractions read as General
    };
    // Codes and expected texts are decoded from UTF-8, so the rows with non-ASCII text compare as
    // QStrings.
    for (const auto &c : cases)
        EXPECT_EQ(formattedNumber(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text))
            << c.code << " " << c.value;
}

TEST(NumberFormats, DatesAndTimesShowWhatTheirFormatShows)
{
    // Its fraction .6046875 is 52245 seconds, exactly 14:30:45, so the rows using it need no
    // rounding. Rounding is checked by the rows with 0.999999, 0.000011574 and 0.60416.
    const double stamp = 45356.604687500; // 2024-03-05 14:30:45 (a Tuesday)
    const struct {
        const char *code;
        double value;
        const char *text;
    } cases[] = {
        {"yyyy-mm-dd", stamp, "2024-03-05"},
        {"yyyy-mm-dd hh:mm", stamp, "2024-03-05 14:30"},  // no seconds it does not show
        {"yyyy-mm-dd hh:mm:ss", stamp, "2024-03-05 14:30:45"},
        {"yyyy/m/d", stamp, "2024/3/5"},
        {"yy-m-d h:m", stamp, "24-3-5 14:30"},
        {"d-mmm-yy", stamp, "5-Mar-24"},
        {"mmmm d, yyyy", stamp, "March 5, 2024"},
        {"dddd", stamp, "Tuesday"},
        {"ddd", stamp, "Tue"},
        {"aaaa", stamp, "星期二"},
        {"h:mm AM/PM", stamp, "2:30 PM"},
        {"h:mm a/p", 0.25, "6:00 a"},
        {"上午/下午h\"时\"mm\"分\"", stamp, "下午2时30分"},
        {"yyyy\"年\"m\"月\"d\"日\"", stamp, "2024年3月5日"},
        {"hh:mm:ss", 0.34375, "08:15:00"},
        {"hh:mm", 0.999999, "00:00"},                     // rounds to the next day
        {"mm:ss.0", 0.000011574, "00:01.0"},
        {"[h]:mm", 1.5, "36:00"},
        {"[mm]:ss", 0.5 / 24, "30:00"},
        {"h:mm", 0.60416, "14:29"},                       // 14:29:59.4: the minute it is in
        {"yyyy-mm-dd", 60, "1900-02-29"},                 // the day the 1900 system counts
        {"yyyy-mm-dd", 61, "1900-03-01"},
        {"yyyy-mm-dd", -1, "-1"},                         // no date
        {"m/d", 45356, "3/5"},
        {"[$-804]yyyy\"年\"m\"月\"", stamp, "2024年3月"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formattedNumber(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text))
            << c.code << " " << c.value;
    // In the 1904 system, serial 43894 counts from 1904-01-01 and lands on the same day as 45356
    // in the 1900 system, 1462 days apart.
    EXPECT_EQ(formattedNumber(43894, QStringLiteral("yyyy-mm-dd"), true), QStringLiteral("2024-03-05")); // 1904
}

// Each id's code comes from builtInFormatCode and goes through formattedNumber. 0.604166667 rounds
// to exactly 14:30:00, and 164, absent from the table, formats as General.
TEST(NumberFormats, BuiltInFormatsByTheirId)
{
    const struct {
        int id;
        double value;
        const char *text;
    } cases[] = {
        {0, 6901234567892, "6901234567892"},
        {1, 3.6, "4"},
        {2, 3.5, "3.50"},
        {3, 12345, "12,345"},
        {4, 12345.6, "12,345.60"},
        {9, 0.5, "50%"},
        {10, 0.5, "50.00%"},
        {14, 45356, "2024/3/5"},
        {20, 0.604166667, "14:30"},
        {21, 0.604166667, "14:30:00"},
        {22, 45356.6041666667, "2024/3/5 14:30"},
        {31, 45356, "2024年3月5日"},
        {49, 12, "12"},
        {164, 12, "12"}, // no built-in code: General
    };
    for (const auto &c : cases)
        EXPECT_EQ(formattedNumber(c.value, builtInFormatCode(c.id)), QString::fromUtf8(c.text)) << c.id;
}

// cellValue keeps the number's own value whatever separators, currency, decimals or percent the
// format shows, and turns date formats into yyyy-mm-dd text. Only the zeros-only code keeps its
// padding, and only for a whole number.
TEST(NumberFormats, CellValuesLeaveSeparatorsCurrencyAndDateFormatsAside)
{
    const struct {
        const char *code;
        double value;
        const char *text;
    } cases[] = {
        {"General", 2899, "2899"},
        {"#,##0.00", 2899, "2899"},                              // shown 2,899.00
        {"[$\xC2\xA5-804]#,##0.00", 2999, "2999"},               // shown ¥2,999.00
        {"\"\xC2\xA5\"#,##0.00;\"\xC2\xA5\"-#,##0.00", -12.5, "-12.5"},
        {"0.00", 3.5, "3.5"},
        {"0%", 0.95, "0.95"},
        {"0", 2.5, "2.5"},
        {"0000000000000", 123456789012, "0123456789012"},         // a code: its zeros kept
        {"000000", 2.5, "2.5"},
        {"yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\"", 45366, "2024-03-15"}, // 2024年3月15日
        {"MM/DD/YY", 45366, "2024-03-15"},                         // LibreOffice's default, shown 03/15/24
        {"m/d/yy", 45366.75, "2024-03-15"},                        // a date format shows no time
        {"yyyy-mm-dd hh:mm", 45366.75, "2024-03-15 18:00:00"},
        {"hh:mm", 0.34375, "08:15:00"},
        {"[h]:mm", 1.5, "1.5"},                                    // a duration
    };
    // A failure prints the raw code bytes and the value, so the row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(cellValue(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code << " " << c.value;
}
