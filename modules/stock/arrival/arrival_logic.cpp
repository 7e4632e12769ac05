/*
 * The arrival check's rules, apart from any window. They cover the whole-number difference between
 * sent and received, the full-receipt quantity, the mark a quit leaves, the give-back refusal, and
 * the SQL batch that stores a check. The editor calls the small functions as the user works and
 * runs arrivalBatch once per save. That batch first refuses a deleted or changed transfer, then
 * writes the lines and the head.
 */
#include "modules/stock/arrival/arrival_logic.h"

#include "modules/documents/document_steps.h"
#include "platform/basekit/sql_literal.h"
#include "platform/sqltext/statements.h"

#include <QStringList>
#include <cmath>

namespace tovix::stock {

using namespace tovix::basekit;
using tovix::sqltext::updateStatement;

// Examples: sent 15 and received 12 give 3; 10 and 6.5 give 3.5, cut to 3; 5 and 7.5 give -2.5,
// cut to -2, since trunc cuts toward zero.
long long arrivalDifference(double sent, double received)
{
    // The footers' sums are rounded to the quantities' four decimals first, so
    // 0.1 + 0.2 against 0.3 is no difference.
    const double d = std::round((sent - received) * 10000) / 10000;
    // Cut toward zero, matching CONVERT(int, …) in the batch's own y_wc.
    return static_cast<long long>(std::trunc(d));
}

QString arrivalDifferenceText(double sent, double received)
{
    return QString::number(arrivalDifference(sent, received));
}

// Rounds to four decimals, the precision @SENT stores, so a filled line compares equal to what was
// sent.
double fullyReceived(double sent) { return std::round(sent * 10000) / 10000; }

// Any nonzero total, negative included, counts as received.
int quitMark(double received) { return received != 0 ? 1 : 0; }

// Only an exact zero total may be given back; a line typed as 0.0001 still refuses.
std::optional<QString> giveBackRefusal(double received)
{
    if (received != 0)
        return QStringLiteral("放弃前请先将收货数量清0");
    return std::nullopt;
}

QString transferChangedText() { return QStringLiteral("该调拨单的明细已被修改,请重新打开后再点收!"); }

// The statements are joined with ';' into one string that ExecSql runs as a single batch.
QString arrivalBatch(const ArrivalSave &s)
{
    using tovix::sqltext::raiseErrorStatement;
    // Quoted once and reused in every statement that filters on the transfer's number.
    const QString number = QuotedStr(s.number);
    // The deletion check comes first, so a transfer removed by another user is reported as
    // deleted, not as changed.
    QString sql = QStringLiteral("IF NOT EXISTS (SELECT 1 FROM D8303 WHERE NOID=%1) ").arg(number) +
                  raiseErrorStatement(QuotedStr(tovix::documents::deletedDocumentText())) + u';';
    // The lines as loaded, against the stored ones both ways.
    sql += QStringLiteral("DECLARE @SENT TABLE (WL_ID varchar(20), ADW int, SL decimal(18,4));");
    // With no lines the INSERT is left out, since it would have no VALUES. @SENT then stays empty,
    // and any stored line makes the batch refuse.
    if (!s.lines.empty()) {
        QStringList rows;
        for (const ArrivalLine &l : s.lines)
            rows << u'(' + QuotedStr(l.item) + u',' + sqlInt(l.unit) + u',' + sqlFixed(l.sent, 4) + u')';
        sql += QStringLiteral("INSERT INTO @SENT (WL_ID, ADW, SL) VALUES ") + rows.join(u',') + u';';
    }
    // A stored null SL counts as 0. A match needs the same item, unit row and quantity.
    const QString same = QStringLiteral("S.WL_ID=A.WL_ID AND S.ADW=A.ADW AND S.SL=ISNULL(A.SL,0)");
    // The test runs both ways. Example: loaded A 10 against stored A 6 and B 5 fails on both
    // sides. A stored line missing from the load refuses, and so does a loaded line no longer
    // stored.
    sql += QStringLiteral("IF EXISTS (SELECT 1 FROM D8303A A WHERE A.NOID=%1 AND NOT EXISTS (SELECT 1 FROM @SENT S "
                          "WHERE %2)) OR EXISTS (SELECT 1 FROM @SENT S WHERE NOT EXISTS (SELECT 1 FROM D8303A A "
                          "WHERE A.NOID=%1 AND %2)) ")
               .arg(number, same) +
           raiseErrorStatement(QuotedStr(transferChangedText())) + u';';
    // Lines are updated by number and item only. An empty received value is written as 0, so null
    // SL_Y cells become 0 on save.
    for (const ArrivalLine &l : s.lines)
        sql += updateStatement("D8303A", {{"SL_Y", sqlQty(l.received.value_or(0))}},
                               {{"noid", number}, {"wl_id", QuotedStr(l.item)}}) +
               u';';
    // What was sent minus what arrived, of the stored lines, cut to a whole
    // number as the shown difference is.
    const QString difference =
        QStringLiteral("(SELECT ISNULL(CONVERT(int, ROUND(SUM(ISNULL(SL,0)) - SUM(ISNULL(SL_Y,0)), 4)), 0) FROM "
                       "D8303A WHERE NOID=%1)")
            .arg(number);
    // y_wc is computed in SQL from the stored lines after the updates above, not taken from the
    // label. Example: SL 6 and 5 with SL_Y 6 and 0 gives 5.
    sql += updateStatement("D8303",
                           {{"y", sqlInt(s.mark)},
                            {"YDATE", "GETDATE()"},
                            {"YNAME", QuotedStr(s.userName)},
                            {"y_note", QuotedStr(s.note)},
                            {"y_wc", difference}},
                           {"NOID", number}) +
           u';';
    // Example: T1 sent 10 of A and 5 of B, then received in full with mark 1. The batch stores
    // SL_Y 10 and 5, y 1 and y_wc 0.
    return sql;
}

} // namespace tovix::stock
