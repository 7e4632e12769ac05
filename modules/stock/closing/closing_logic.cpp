#include "modules/stock/closing/closing_logic.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::stock {

using tovix::basekit::ExecFlags;

namespace {

// The first day of the stored period's month, a month on (+1) or back (-1).
QString movePeriodSql(const char *update, int months)
{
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

} // namespace

ClosingAction closingAction(int tag, const QDate &start)
{
    switch (tag) {
    case RecomputeAll:
        return {QStringLiteral("EXEC SYS_CBKS"), QStringLiteral("全部成本重算")};
    case RecomputePeriod:
        return {recomputeFrom(start), QStringLiteral("仅本期成本重算")};
    case RecomputeAndClose: {
        const QString recompute = recomputeFrom(start);
        return {recompute.isEmpty() ? QString() : recompute + QStringLiteral(";") + movePeriodSql("UPDATE sys_CO", 1),
                QStringLiteral("成本重算并月结")};
    }
    case CloseMonth:
        return {movePeriodSql("UPDATE sys_CO ", 1), QStringLiteral("月结")};
    case ReopenMonth:
        return {movePeriodSql("UPDATE sys_CO ", -1), QStringLiteral("反月结")};
    default:
        return {};
    }
}

ExecFlags closingFlags(int tag)
{
    const bool recompute = tag == RecomputeAll || tag == RecomputePeriod || tag == RecomputeAndClose;
    return ExecFlags{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = recompute, .flag4 = true};
}

QString monthLabel(const QDate &d)
{
    return d.isValid() ? QString::number(d.month()) + QStringLiteral("月份") : QString();
}

QString openMonthLabel(const QDate &start) { return monthLabel(start); }

QString nextMonthLabel(const QDate &start) { return start.isValid() ? monthLabel(start.addMonths(1)) : QString(); }

QString closingDoneText(const QString &word) { return word + QStringLiteral("->>操作完成!"); }

QString closingFailedText(const QString &word) { return word + QStringLiteral("->>操作失败!"); }

QString balanceCheckSql() { return QStringLiteral("select *  from V_CHECKKC order by ck_id,wl_id"); }

QString balancedText() { return QStringLiteral("商品进出存数量帐目平衡!"); }

} // namespace tovix::stock
