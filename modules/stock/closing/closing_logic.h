#pragma once
// The month-end closing without a window: the statement and action word of
// each numbered button, the month labels, the answers shown, and the call's
// flags.
#include "platform/basekit/forms/data_access.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tovix::stock {

// The buttons by Tag: 1 full recompute, 2 recompute of the open period,
// 3 recompute and close, 4 close (F2), 5 reopen.
enum ClosingTag : int {
    RecomputeAll = 1,
    RecomputePeriod = 2,
    RecomputeAndClose = 3,
    CloseMonth = 4,
    ReopenMonth = 5,
};

struct ClosingAction {
    QString statement;
    QString word; // "全部成本重算", "月结", ...
};

// The statement and word of a Tag; start is the open period's first day as
// the dialog shows it. A close or reopen is refused inside its batch with
// periodMovedText, nothing changed, when the stored start is no longer that
// day (another user moved it meanwhile). An unknown Tag, or a recompute,
// close or reopen without a start, gives an empty statement.
ClosingAction closingAction(int tag, const QDate &start);

// Whether a Tag moves the period (the closes and the reopening).
bool movesPeriod(int tag);

// A close (Tags 3 and 4) of a month whose last day is after today is
// refused: "3月份尚未结束,不能月结!"; none for the other Tags or when the
// month has ended.
std::optional<QString> closeRefusal(int tag, const QDate &start, const QDate &today);

// "库存期间已被其他用户更改,请核对月份后再操作!".
QString periodMovedText();

// How the statements go: mark 0 and the flags False, True, False, True; the
// recomputes (Tags 1 to 3) without a time-out, the full one may take longer
// than a call's default.
tovix::basekit::ExecFlags closingFlags(int tag);

// "3月份": the month number without a leading zero.
QString monthLabel(const QDate &d);
// The labels of the open month and the one after it.
QString openMonthLabel(const QDate &start);
QString nextMonthLabel(const QDate &start);

// word + "->>操作完成!" / word + "->>操作失败!".
QString closingDoneText(const QString &word);
QString closingFailedText(const QString &word);

// The balance check's query and the answer when it has no row.
QString balanceCheckSql();
QString balancedText();

} // namespace tovix::stock
