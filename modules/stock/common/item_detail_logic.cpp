/*
 * Computes, without any widget, the pieces the movement detail needs: the warehouse range for a
 * caller, where the current stock is read from, and the SYS_ZM call text for one item.
 */
#include "modules/stock/common/item_detail_logic.h"

#include "modules/documents/reports/report_statement.h"
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"

namespace tovix::stock {

using tovix::basekit::QuotedStr;

WarehouseRange detailWarehouses(const QString &caller, const QString &rowWarehouse, const WarehouseRange &kept)
{
    // For "256" and "242" the range collapses to the row's warehouse, e.g. "01" gives "01" to
    // "01"; every other caller gets kept unchanged.
    if (caller == QLatin1String("256") || caller == QLatin1String("242"))
        return {rowWarehouse, rowWarehouse};
    return kept;
}

bool stockFromKc(const QString &caller) { return caller == QLatin1String("242"); }

QString itemDetailQuery(const QDate &from, const QDate &to, const WarehouseRange &ck, const QString &item,
                        bool checkCk, const QString &userId)
{
    const tovix::reports::ReportDates dates = tovix::reports::reportDates(QStringLiteral("BDATE"), from, to);
    // The one item fills both ends of the item range, and the date bounds come from reportDates
    // with the upper one exclusive; the CheckCk and userid arguments are appended only when
    // checkCk is set.
    QString sql = QStringLiteral("EXEC SYS_ZM @param=1,@BDATE=") + dates.from + QStringLiteral(",@EDATE=") +
                  dates.toExclusive + QStringLiteral(",@ck_id1=") + QuotedStr(ck.from) + QStringLiteral(",@ck_id2=") + QuotedStr(ck.to) +
                  QStringLiteral(",@wl_id1=") + QuotedStr(item) + QStringLiteral(",@wl_id2=") + QuotedStr(item);
    if (checkCk)
        sql += QStringLiteral(",@CheckCk=1,@userid=") + QuotedStr(userId);
    return sql;
}

QString dayCountText(const QDate &from, const QDate &to) { return tovix::basekit::dayCountText(from, to); }

} // namespace tovix::stock
