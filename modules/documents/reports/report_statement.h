#pragma once
// What a report's dialog hands its report (the statement as a value) and the
// one date range every report of the family builds over its source's date
// column: the condition, the caption, the procedure call's bounds and the
// check of the dates' order.
#include <QDate>
#include <QString>

namespace tovix::reports {

// The result of a builder: the statement and its description, or the refusal
// the dialog shows (nothing built) with the control that takes the focus.
struct ReportStatement {
    QString sql{}, caption{}, refusal{};
    QString refusedObject{}; // "" none
    bool ok() const { return refusal.isEmpty(); }
};

// How the range is described: " ●开单日期:MM-dd 至 MM-dd (N天)" (the span),
// or with whole dates and no day count (" ●日期：yyyy-MM-dd 至 yyyy-MM-dd").
struct DateTitle {
    const char *title = "开单日期:"; // with its colon
    bool wholeDates = false;
};

// The date range of a report from `from` to the whole day of `to`.
struct ReportDates {
    // "(column>='from') and (column<'the day after to')"
    QString condition{};
    QString caption{};
    // The quoted bounds for a procedure's call: 'from' and 'the day after to'.
    QString from{}, toExclusive{};
    // "开始日期不能大于结束日期!" when from lies after to (nothing else set).
    QString refusal{};
    bool ok() const { return refusal.isEmpty(); }
};

ReportDates reportDates(const QString &column, const QDate &from, const QDate &to, const DateTitle &title = {});

// The refusal of dates out of order, with the from-date to take the focus.
ReportStatement refusedDates(const ReportDates &dates);

} // namespace tovix::reports
