#include "modules/stock/documents/transfer_steps.h"

#include "platform/basekit/sql_literal.h"
#include "platform/sqltext/statements.h"

namespace tovix::stock {

using tovix::basekit::QuotedStr;

QString sameWarehousesText() { return QStringLiteral("调出仓和调入仓不能相同!"); }

bool sameWarehouses(const QString &sending, const QString &receiving)
{
    return sending.trimmed().toUpper() == receiving.trimmed().toUpper();
}

QString receivedTransferText() { return QStringLiteral("该调拨单已确认收货,不能修改!"); }

QString transferEditBatch(const QString &number, const QString &batch)
{
    const QString key = QuotedStr(number);
    return QStringLiteral("IF EXISTS (SELECT 1 FROM D8303 WHERE NOID=%1 AND y=1) ").arg(key) +
           tovix::sqltext::raiseErrorStatement(QuotedStr(receivedTransferText())) + u';' +
           QStringLiteral("DECLARE @RECEIVED TABLE (WL_ID varchar(20), SL_Y decimal(18,4));"
                          "INSERT INTO @RECEIVED (WL_ID, SL_Y) SELECT WL_ID, SL_Y FROM D8303A WHERE NOID=%1;")
               .arg(key) +
           batch +
           QStringLiteral("UPDATE D8303A SET SL_Y=R.SL_Y FROM @RECEIVED R WHERE D8303A.WL_ID=R.WL_ID AND "
                          "D8303A.NOID=%1;")
               .arg(key);
}

} // namespace tovix::stock
