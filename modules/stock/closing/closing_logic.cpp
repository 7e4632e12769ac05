/*
 * Builds the SQL batches and notice texts for the closing dialog, without any widgets.
 * closingAction maps each Tag to a statement and an action word. The statements that move the
 * period are prefixed by periodGuard, which raises an error unless sys_co still holds the start
 * the dialog showed; movePeriodSql shifts CK_END_DATE to the first day of the next or previous
 * month. closeRefusal, movesPeriod and closingFlags tell the caller, before sending, whether to
 * refuse, whether to reread the period afterwards and whether to run without a time-out.
 */
#include "modules/stock/closing/closing_logic.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/sqltext/statements.h"

namespace tovix::stock {

using tovix::basekit::ExecFlags;

namespace {

// The first day of the stored period's month, a month on (+1) or back (-1).
QString movePeriodSql(const char *update, int months)
{
    // DATEADD(mm, DATEDIFF(mm, 0, x), 0) cuts the stored date to its month's first day, then the
    // outer DATEADD moves it. For example, 2024-03-15 becomes 2024-03-01 and then 2024-04-01 for
    // +1, or 2024-02-01 for -1.
    return QString::fromLatin1(update)
           + QStringLiteral(" SET CK_END_DATE = (SELECT DATEADD(m, %1, DATEADD(mm, DATEDIFF(mm, 0, (select CK_END_DATE "
                            "from sys_CO)), 0))) ")
                 .arg(months > 0 ? QStringLiteral("1") : QStringLiteral("- 1"));
}

QString recomputeFrom(const QDate &start)
{
    if (!start.isValid())
        return {}; // never a full recompute in place of the period's
    return QStringLiteral("EXEC SYS_CBKS @BDATE=") + tovix::basekit::sqlDate(start);
}

// Refuses the rest of the batch unless the stored start is still start's day.
QString periodGuard(const QDate &start)
{
    // The range runs from start to start, so the guard matches only that one stored day.
    return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys_co WHERE %1) ")
               .arg(tovix::basekit::dateRangeCondition(QStringLiteral("CK_END_DATE"), start, start)) +
           tovix::sqltext::raiseErrorStatement(tovix::basekit::QuotedStr(periodMovedText())) + u';';
}

} // namespace

ClosingAction closingAction(int tag, const QDate &start)
{
    // Without a start, the batch is left empty instead of being sent unguarded.
    const auto guarded = [&](const QString &statement) {
        return start.isValid() ? periodGuard(start) + statement : QString();
    };
    switch (tag) {
    case RecomputeAll:
        // This is the only statement that does not depend on start, so it is built even when no
        // period was read.
        return {QStringLiteral("EXEC SYS_CBKS"), QStringLiteral("全部成本重算")};
    case RecomputePeriod:
        return {recomputeFrom(start), QStringLiteral("仅本期成本重算")};
    case RecomputeAndClose:
        // The recompute lets other sessions write while it computes: the
        // period is checked again after the move (one month on, else refused
        // and the move undone).
        return {start.isValid() ? guarded(recomputeFrom(start) + QStringLiteral(";") + movePeriodSql("UPDATE sys_CO", 1))
                                      + periodGuard(QDate(start.year(), start.month(), 1).addMonths(1))
                                : QString(),
                QStringLiteral("成本重算并月结")};
    case CloseMonth:
        // For example, with start 2024-03-01 the guard checks 2024-03-01 and the update stores
        // 2024-04-01.
        return {guarded(movePeriodSql("UPDATE sys_CO ", 1)), QStringLiteral("月结")};
    case ReopenMonth:
        // Moves the period back one month, under the same guard as the close.
        return {guarded(movePeriodSql("UPDATE sys_CO ", -1)), QStringLiteral("反月结")};
    default:
        return {};
    }
}

// The caller rereads the period after these Tags, whether or not the batch succeeded.
bool movesPeriod(int tag) { return tag == RecomputeAndClose || tag == CloseMonth || tag == ReopenMonth; }

std::optional<QString> closeRefusal(int tag, const QDate &start, const QDate &today)
{
    if ((tag != RecomputeAndClose && tag != CloseMonth) || !start.isValid())
        return std::nullopt;
    // Only the year and month of start count. For example, with start 2026-11-01 and today
    // 2026-12-15, 30 November is not after today, so the close goes ahead.
    const QDate lastDay(start.year(), start.month(), start.daysInMonth());
    if (lastDay > today)
        return monthLabel(start) + QStringLiteral("尚未结束,不能月结!");
    return std::nullopt;
}

QString periodMovedText() { return QStringLiteral("库存期间已被其他用户更改,请核对月份后再操作!"); }

ExecFlags closingFlags(int tag)
{
    const bool recompute = tag == RecomputeAll || tag == RecomputePeriod || tag == RecomputeAndClose;
    // Only flag3 differs between Tags; the recomputes set it, and the dialog then runs them behind
    // a cancellable progress.
    return ExecFlags{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = recompute, .flag4 = true};
}

QString monthLabel(const QDate &d)
{
    return d.isValid() ? QString::number(d.month()) + QStringLiteral("月份") : QString();
}

QString openMonthLabel(const QDate &start) { return monthLabel(start); }

// addMonths rolls the year over, so December's next label is "1月份".
QString nextMonthLabel(const QDate &start) { return start.isValid() ? monthLabel(start.addMonths(1)) : QString(); }

QString closingDoneText(const QString &word) { return word + QStringLiteral("->>操作完成!"); }

QString closingFailedText(const QString &word) { return word + QStringLiteral("->>操作失败!"); }

// Ordered by warehouse and then item, which is the order the grid lists the rows.
QString balanceCheckSql() { return QStringLiteral("select *  from V_CHECKKC order by ck_id,wl_id"); }

QString balancedText() { return QStringLiteral("商品进出存数量帐目平衡!"); }

} // namespace tovix::stock
