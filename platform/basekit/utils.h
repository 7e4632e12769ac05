#pragma once
// Basekit's utility functions.
#include <QString>

namespace tovix::basekit {

// Pinyin initials of a name, for the PYM columns: every Chinese character
// (and any other non-ASCII letter) gives the upper-case first letter of its
// Latin transliteration; ASCII letters and digits pass through unchanged;
// blanks, punctuation, symbols and characters without a Latin reading are
// dropped. So the result holds only A-Z, a-z and 0-9, never a quote:
// GetPY("商品 A-1号") = "SPA1H".
QString GetPY(const QString &text);

// Password digest: MD5 of the text's GBK bytes as upper-case hexadecimal.
QString GetMD5(const QString &text);

// Rounds money to `decimals` places by method 1 half up, 2 up (any
// remainder raises the last place), 3 cut off. The amount is read at 15
// significant digits and rounded as a decimal, so 2.345 gives 2.35 and 1.005
// gives 1.01. The methods work on the size of the amount and keep its sign:
// a return (negative amount) rounds to the mirror of the sale, -2.341 up is
// -2.35, cut is -2.34. Negative decimals count as 0; another method rounds
// half up.
double convertmon(int method, int decimals, double amount);
// The same on decimal text, exact at any length; the result has exactly
// `decimals` places ("2.35", "-3"). Text that is no number gives "".
QString convertmonText(int method, int decimals, const QString &amount);

// The n-th piece (counted from 1) of text cut at delimiter; "" when there
// is no such piece: getno("a;b;c", ";", 2) = "b".
QString getno(const QString &text, const QString &delimiter, int n);

// The code of a tree node caption "code name": the text before the first
// blank, without surrounding blanks.
QString getcode(const QString &caption);

// "1" for true, "0" for false.
QString boltos(bool b);

// A new GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
QString GetGuid();

// A fresh name for this client on the data server: 32 upper-case hex digits.
QString GetnewCName();

// The computer's network name.
QString GetLocalName();

// Version number of one of the suite's program files: major × 100 + minor
// of this build (305 is version 3.05); 0 when the file does not exist.
int getfilever(const QString &path);

// Creates the text file (and its folder) when it does not exist yet; an
// existing file keeps its lines. False when it cannot be created.
bool NewTxt(const QString &file);
// Appends one line (CR LF ended) in GBK, creating the file when needed.
bool AppendTxt(const QString &line, const QString &file);

// One filter condition: "(field='value')" for "=", "(field like
// '%value%')" for "like" (any case, pattern characters escaped), "(field
// <op> 'value')" for other operators; "" when the trimmed value is empty.
QString conditionTerm(const QString &op, const QString &field, const QString &value);
// Adds conditionTerm to a filter's condition text, joined with " and ".
void Condition_t(QString &condition, const QString &op, const QString &field, const QString &value);

} // namespace tovix::basekit
