#pragma once
// Date logic of the filter dialogs: the period presets, the day count and the
// texts of a date condition.
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

namespace tovix::basekit {

// Captions of the period menu, in menu order.
QStringList datePresetNames();
// The range of preset i for a given today; an invalid pair for an unknown index.
std::pair<QDate, QDate> datePreset(int index, const QDate &today);
// Index of the default preset ("最近30天").
int defaultDatePreset();

// "(N天)" for the range, N = to - from + 1; empty when a date is missing.
QString dayCountText(const QDate &from, const QDate &to);

// " ●title:MM-DD 至 MM-DD (N天)".
QString dateRangeCaption(const QString &title, const QDate &from, const QDate &to);
// "(field>='YYYY-MM-DD') AND (field<'YYYY-MM-DD')": from inclusive, the day
// after to exclusive; conjunction is the word between the two ("and" where a
// statement writes it so).
QString dateRangeCondition(const QString &field, const QDate &from, const QDate &to,
                           const QString &conjunction = QStringLiteral("AND"));
// "field<'YYYY-MM-DD'": everything up to the whole of day (the day after it
// exclusive).
QString upToDayCondition(const QString &field, const QDate &day);
// 'YYYY-MM-DD' of the day after day: the exclusive end of a range that takes
// the whole of day.
QString dayEndBound(const QDate &day);

} // namespace tovix::basekit
