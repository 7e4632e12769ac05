#include "modules/stock/arrival/arrival_logic.h"

#include "modules/documents/document_steps.h"
#include "platform/basekit/sql_literal.h"
#include "platform/sqltext/statements.h"

#include <cmath>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::sqltext::updateStatement;

long long arrivalDifference(double sent, double received)
{
    // The footers' sums are rounded to the quantities' four decimals first, so
    // 0.1 + 0.2 against 0.3 is no difference.
    const double d = std::round((sent - received) * 10000) / 10000;
    return static_cast<long long>(std::trunc(d));
}

QString arrivalDifferenceText(double sent, double received)
{
    return QString::number(arrivalDifference(sent, received));
}

double fullyReceived(double sent) { return std::round(sent * 10000) / 10000; }

int quitMark(double received) { return received != 0 ? 1 : 0; }

std::optional<QString> giveBackRefusal(double received)
{
    if (received != 0)
        return QStringLiteral("放弃前请先将收货数量清0");
    return std::nullopt;
}

QString arrivalBatch(const ArrivalSave &s)
{
    const QString number = QuotedStr(s.number);
    QString sql = QStringLiteral("IF NOT EXISTS (SELECT 1 FROM D8303 WHERE NOID=%1) ").arg(number) +
                  tovix::sqltext::raiseErrorStatement(QuotedStr(tovix::documents::deletedDocumentText())) + u';';
    sql += updateStatement("D8303",
                           {{"y", sqlInt(s.mark)},
                            {"YDATE", "GETDATE()"},
                            {"YNAME", QuotedStr(s.userName)},
                            {"y_note", QuotedStr(s.note)},
                            {"y_wc", QuotedStr(s.difference)}},
                           {"NOID", number}) +
           u';';
    for (const ArrivalLine &l : s.lines)
        sql += updateStatement("D8303A", {{"SL_Y", sqlQty(l.received.value_or(0))}},
                               {{"noid", number}, {"wl_id", QuotedStr(l.item)}}) +
               u';';
    return sql;
}

} // namespace tovix::stock
