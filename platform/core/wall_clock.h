#pragma once
// Wall-clock date-times: a SQL datetime is a date and a time of day with no
// zone, as SQL Server keeps it. Held in a local QDateTime, a value that falls
// in a daylight-saving gap (2026-03-29 02:30:00 in Berlin) would be invalid,
// and one in the repeated hour ambiguous; held with a fixed offset it is
// always valid and reads back as written. Only its fields are ever shown.
#include <QDateTime>
#include <QString>

namespace tovix {

// The wall-clock value of a date and a time of day (invalid when either is).
QDateTime wallClock(const QDate &date, const QTime &time = QTime(0, 0));
// The same date and time of day as a wall-clock value: the local fields of a
// local time, the fields as written of any other.
QDateTime toWallClock(const QDateTime &dt);
// "yyyy-MM-dd hh:mm:ss[.fff]" or "yyyy-MM-dd" as a wall-clock value (invalid
// when the text is none of these; blanks around it are ignored).
QDateTime parseWallClock(const QString &text);

} // namespace tovix
