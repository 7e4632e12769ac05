#pragma once
// The one way values enter SQL text. Every typed or stored value that goes
// into a statement goes through one of these; nothing is concatenated raw.
//
// Texts are quoted with embedded quotes doubled; LIKE patterns escape their
// pattern characters with an ESCAPE clause; numbers are fixed
// point with '.' in the "%18.nF" form; dates are 'YYYY-MM-DD' and time stamps
// 'YYYY-MM-DD hh:nn:ss'.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <string>
#include <string_view>

namespace tovix::sqltext {

// 'text' with every ' doubled: QuotedStr("O'Neil") = 'O''Neil'.
QString QuotedStr(const QString &s);
// The same for UTF-8 text (a ' byte never occurs inside a multi-byte character).
std::string QuotedStr(std::string_view utf8);

// NULL for an empty text, else QuotedStr.
QString QuotedOrNull(const QString &s);

// Quoted LIKE patterns that match the text literally: '%text%', 'text%'.
// When the text holds a pattern character (% _ [) or the escape character
// \, those are written \%, \_, \[, \\ and the pattern is followed by
// " ESCAPE '\'": likeContains("50%") = '%50\%%' ESCAPE '\'. Use the whole
// result after LIKE; never put typed text inside a pattern by hand.
QString likeContains(const QString &s);
QString likeStartsWith(const QString &s);

// Fixed point right-aligned in 18 characters with n decimals, as "%18.nF"
// writes it ("              3.50"); n below 0 counts as 0. A value that is
// no finite number is written as 0.
QString sqlFixed(double v, int decimals);
// A whole number.
QString sqlInt(qint64 v);

// 'YYYY-MM-DD' and 'YYYY-MM-DD hh:nn:ss'; NULL for an invalid date.
QString sqlDate(const QDate &d);
QString sqlDateTime(const QDateTime &dt);
// The same texts without quotes (for callers that already stand between
// quotes in a fixed statement shape).
QString dateText(const QDate &d);
QString dateTimeText(const QDateTime &dt);

// Any stored value: NULL, 1/0 for Booleans, numbers as they are, dates and
// times as above, bytes as 0x hexadecimal, everything else as quoted text.
QString sqlValue(const QVariant &v);

// A name that may stand in SQL text unquoted (table, column, temporary
// table): a letter, '_' or '#' first, then letters, digits and '_', at most
// 128 characters. Names from data or callers are checked with this before
// they go into a statement.
bool isSqlIdentifier(const QString &s);

} // namespace tovix::sqltext
