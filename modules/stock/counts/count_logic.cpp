/*
 * Holds the count rules as plain strings and numbers with no window: the kind labels, the SQL that
 * sums a count's entries into lines, the difference and value of a line, the re-pricing statement,
 * and the queries and text for binding an entry to an unapproved count. count_forms uses these
 * from the editors.
 */
#include "modules/stock/counts/count_logic.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::stock {

using tovix::basekit::QuotedStr;

// Any kind other than 0 gets the full-count label.
QString countKindItem(int kind)
{
    return kind == 0 ? QStringLiteral("0-部分盘点") : QStringLiteral("1-全部盘点");
}

QString countKindName(int kind) { return kind == 0 ? QStringLiteral("部分盘点") : QStringLiteral("全部盘点"); }

// Both queries add up each item's entry quantities times ABASE, then join the unit row with T = 1.
// A box of 12 entered as 1 therefore counts as 12.
QString countSummarySql(int kind, const QString &number, const QString &warehouse)
{
    const QString no = QuotedStr(number), ck = QuotedStr(warehouse);
    // The full count starts from the warehouse's stock rows and left joins the sums. An item with
    // no entry gets SL1 0, SL -KC and MONEY DJ x -KC; for example KC 5 and DJ 4 give SL -5 and
    // MONEY -20.
    if (kind == 1)
        return QStringLiteral(
                   "SELECT CONVERT(VARCHAR(12),NULL) as NOID, D1801.wl_id, D1801.WL_NAME, D1801.WL_GG, "
                   "D1003.DW_id,D1003.DW_NAME,case when TMP.SL is null then 0.00 else tmp.SL END AS SL1,D1802.KC,"
                   "D1801.DJ,case when TMP.SL is null then 0 - D1802.KC else TMP.SL - D1802.KC END AS SL, 0.00 as "
                   "SL2, 0.00 as SL3,case when TMP.SL is null then D1801.DJ * (0 - D1802.KC) else D1801.DJ * "
                   "(TMP.SL - D1802.KC) END  AS MONEY, CONVERT(VARCHAR(12),NULL) as NOTE, "
                   "D1801DW.ADW,D1801DW.T,D1801DW.TM FROM D1802 INNER JOIN D1801 on D1801.wl_id = D1802.wl_id INNER "
                   "JOIN D1801DW on D1801.wl_id = D1801DW.wl_id and (D1801DW.T = 1)INNER JOIN D1003 on D1801DW.DW_id "
                   "= D1003.DW_id Left JOIN (SELECT D8300A.wl_id, SUM(D8300A.SL * D1801DW.ABASE) as SL FROM D8300A "
                   "INNER JOIN D1801DW on D8300A.ADW = D1801DW.ADW INNER JOIN D8300 on D8300A.NOID = D8300.NOID "
                   "WHERE(D8300.D8301NOID =%1) GROUP BY D8300A.wl_id)TMP on D1801.wl_id = TMP.wl_id  "
                   "WHERE(D1802.CK_ID = %2)")
            .arg(no, ck);
    // Inner joins keep only items that both have entries and have a stock row in the warehouse.
    // Example: entries A 2 and A 5 against KC 30 at DJ 2.5 give SL1 7, SL -23 and MONEY -57.5.
    return QStringLiteral(
               "SELECT CONVERT(VARCHAR(12), null) as NOID, D1801.wl_id, D1801.WL_NAME,D1801.WL_GG, D1003.DW_id, "
               "D1003.DW_NAME, TMP.SL as SL1, D1802.KC,TMP.SL - D1802.KC as SL, 0.00 as SL2, 0.00 as SL3, "
               "D1801.DJ,D1801.DJ * (TMP.SL - D1802.KC) as MONEY, CONVERT(VARCHAR(12), null)as NOTE, D1801DW.ADW, "
               "D1801DW.T, D1801DW.TM FROM D1801 INNER JOIN (SELECT D8300A.wl_id, SUM(D8300A.SL * D1801DW.ABASE) as "
               "sl FROM D8300A INNER JOIN D1801DW on D8300A.ADW = D1801DW.ADW INNER JOIN D8300 on D8300A.NOID = "
               "D8300.NOID WHERE(D8300.D8301NOID = %1) GROUP BY D8300A.WL_ID )TMP on D1801.wl_id = TMP.wl_id INNER "
               "JOIN D1003 INNER JOIN D1801DW on D1801DW.DW_id = D1003.DW_id on D1801.wl_id = D1801DW.wl_id INNER "
               "JOIN D1802 on D1801.wl_id = D1802.wl_id WHERE(D1801DW.T = 1) and (D1802.CK_ID =%2)")
        .arg(no, ck);
}

// Example: SL1 12, KC 10, DJ 2.5 give SL 2 and MONEY 5.
CountLine countLineFor(double sl1, double kc, double dj)
{
    const double sl = sl1 - kc;
    return {sl, sl * dj};
}

// The price becomes the item's DJ times the unit's ABASE; a box of 12 at 2.5 becomes 30, and MONEY
// is recomputed from the stored SL.
QString countRepricing()
{
    return QStringLiteral("UPDATE D8301A SET DJ=M.DJ*D.ABASE,MONEY=D8301A.sl*M.DJ*D.ABASE FROM D1801 M,d1801dw D "
                          "WHERE (D8301A.WL_ID=M.WL_ID) AND D8301A.ADW=D.ADW  AND (NOID=%S);");
}

// T = 0 keeps only unapproved counts, across all warehouses.
QString openCountsSql() { return QStringLiteral("SELECT NOID from d8301 WHERE T=0"); }

// The inner join to D1007 also drops a count whose warehouse has no D1007 row.
QString openCountSql(const QString &number)
{
    return QStringLiteral("SELECT D8301.NOID, D1007.CK_ID, D1007.CK_NAME FROM D8301 INNER JOIN D1007 ON D8301.CK_ID "
                          "= D1007.CK_ID WHERE T=0 AND NOID=") +
           QuotedStr(number);
}

QString unknownCountText() { return QStringLiteral("请录入未审批【盘点的单号】!"); }

} // namespace tovix::stock
