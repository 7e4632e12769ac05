#pragma once
// The month-end closing without a window: the statement and action word of
// each numbered button, the month labels, the answers shown, and the call's
// flags.
#include "platform/basekit/forms/data_access.h"

#include <QDate>
#include <QString>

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

// The statement and word of a Tag; start is the kept first day of the open
// period. An unknown Tag, or a recompute of a period without a start, gives
// an empty statement.
ClosingAction closingAction(int tag, const QDate &start);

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
