#pragma once
// A number as Excel shows it under a cell's number format code: digit
// placeholders (0 # ?), decimals, thousands separators and scaling, percent,
// exponents, date and time codes (y m d h s, AM/PM, [h] elapsed), quoted
// text and escapes, and up to four sections separated by ';' (positive,
// negative, zero, text) with optional [conditions]. "General" is the
// shortest plain form of numberText. Fractions (# ?/?) read as General.
#include <QString>

namespace tovix::workbook {

QString formattedNumber(double value, const QString &code, bool date1904 = false);

// A number cell's value under its format: a date or time format gives the
// date as yyyy-mm-dd (with hh:mm:ss when the format shows a time; hh:mm:ss
// alone for a time format), a whole number under zeros alone (0000000000000)
// its padded digits, anything else the plain number of numberText, whatever
// separators, currency, percent or decimals the format shows.
QString cellValue(double value, const QString &code, bool date1904 = false);

// The code of a built-in format id as a Chinese Excel shows it (the
// locale-dependent ids 5-8, 14, 22, 27-36 and 50-58 in their zh-CN form);
// "General" for ids without a built-in code.
QString builtInFormatCode(int id);

} // namespace tovix::workbook
