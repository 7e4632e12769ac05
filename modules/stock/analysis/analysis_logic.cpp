/*
 * Builds the T-SQL batches of the stock and business analyses, and the small rules they depend on:
 * the years the year box offers, how many months a year's stock covers, an item's share in
 * percent, and which grid layout an analysis uses. The month analyses share one pattern: create a
 * temporary table with twelve pairs of quantity and amount columns, insert each stocked item,
 * update it month by month, delete items whose twelve quantities sum to zero, then select and drop
 * the table. Dates enter the SQL through sqlDate and the basekit condition helpers, not by
 * formatting here.
 */
#include "modules/stock/analysis/analysis_logic.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"

#include <QStringList>

namespace tovix::stock {

using tovix::basekit::sqlDate;

// A business date in 2024 gives 2008 to 2025.
YearRange analysisYears(const QDate &today) { return {2008, today.year() + 1}; }

int yearStockMonths(int year, const QDate &businessDate)
{
    // h counts months since year 0, plus one. With a business date in March 2024 and year 2024, h
    // is 12·2024 + 4; the loop goes on while 4 > k - 2, so it ends at k = 6 with 5 months. For
    // 2023 every k passes, giving 12, and for 2025 the first test returns 0.
    const qint64 h = 12LL * businessDate.year() + businessDate.month() + 1;
    if (12LL * year > h)
        return 0;
    int months = 1;
    for (int k = 2; k <= 12 && h > 12LL * year + k - 2; ++k)
        months = k;
    return months;
}

// A zero or negative total gives 0 rather than a division.
double shareOfFunds(double money, double total) { return total > 0 ? money / total * 100 : 0; }

QString shareOfFundsSql(bool historical, const QDate &day)
{
    // The current stock joins D1802, so an item with no stock row, such as one never stocked,
    // drops out; the grouping folds the repeats from several stock rows into one row per item.
    if (!historical)
        return QStringLiteral(
            "SELECT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME, D1801.KC AS SL, D1801.money,0.00 as bl "
            "FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
            "D1003.DW_ID INNER JOIN D1802 ON D1801.WL_ID = D1802.WL_ID WHERE (D1801DW.T = 1) GROUP BY D1801.WL_ID, "
            "D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,D1801.KC, D1801.money ORDER BY D1801.WL_ID");
    // The movements and the opening rows summed per item in one grouping
    // before the names are joined: the names' grouping then sorts one row
    // per item instead of one per stock row.
    return QStringLiteral("SELECT TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,SUM(TMP.SL) AS SL,SUM(TMP.MON) "
                          "AS MONEY,0.00 AS BL FROM (SELECT s.WL_ID, SUM(s.SL) AS SL, SUM(s.MON) AS MON FROM (SELECT "
                          "WL_ID, IN2 - OU2 AS SL, IN_MON - OU_MON AS MON FROM VIEW_BQ WHERE (")
        + tovix::basekit::upToDayCondition(QStringLiteral("BDATE"), day)
        + QStringLiteral(") union all SELECT WL_ID, BEGIN_SL, BEGIN_MONEY FROM D1802) s GROUP BY s.WL_ID) tmp "
                         "INNER JOIN D1801 ON TMP.WL_ID = D1801.WL_ID INNER JOIN D1801DW ON D1801.WL_ID = "
                         "D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID WHERE (D1801DW.T = 1) "
                         "GROUP BY TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME ORDER BY TMP.WL_ID");
}

namespace {

// An identity column idd, the item columns, then s1 to s12 and m1 to m12 as decimal(18,2), all
// NULL at first.
QString monthTableSql(const QString &table)
{
    QString s = QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral("(idd int identity(1,1),wl_id varchar(20),wl_name varchar(80),wl_gg varchar(30),"
                         "dw_name varchar(6)");
    for (int k = 1; k <= 12; ++k)
        s += QStringLiteral(",s%1 decimal(18,2) NULL,m%1 decimal(18,2) NULL").arg(k);
    return s + QStringLiteral(");");
}

// Only items with at least one D1802 row and a base-unit row (t = 1) get a row, one per item after
// the grouping.
QString stockedItems(const QString &table)
{
    return QStringLiteral(" insert into ") + table
        + QStringLiteral("(wl_id,wl_name,wl_gg,dw_name) SELECT d1801.wl_id, d1801.wl_name, d1801.wl_gg, "
                         "d1003.dw_name FROM d1801 INNER JOIN d1802 ON d1801.wl_id = d1802.wl_id INNER JOIN "
                         "d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = d1003.dw_id "
                         "where (d1801dw.t = 1) group by d1801.wl_id, d1801.wl_name, d1801.wl_gg, d1003.dw_name;");
}

// NULL counts as 0, and only quantities are summed: an item with amounts but zero quantity in
// every month is still deleted.
QString dropZeroYears(const QString &table)
{
    return QStringLiteral(" DELETE FROM ") + table
        + QStringLiteral(" WHERE (isnull(S1,0)+isnull(S2,0)+isnull(S3,0)+isnull(S4,0)+isnull(S5,0)+isnull(S6,0)+"
                         "isnull(S7,0)+isnull(S8,0)+isnull(S9,0)+isnull(S10,0)+isnull(S11,0)+isnull(S12,0))=0;");
}

// sumOf('S') gives "ISNULL(S1, 0) + ISNULL(S2, 0) + ... + ISNULL(S12, 0)".
QString sumOf(QChar c)
{
    QStringList parts;
    for (int k = 1; k <= 12; ++k)
        parts << QStringLiteral("ISNULL(%1%2, 0)").arg(c).arg(k);
    return parts.join(QStringLiteral(" + "));
}

} // namespace

QString yearStockSql(int year, int months)
{
    QString s = monthTableSql(QStringLiteral("#tmp281")) + stockedItems(QStringLiteral("#tmp281"));
    // With no months nothing is updated, so every quantity stays NULL and the delete removes every
    // row.
    if (months < 1)
        return s + dropZeroYears(QStringLiteral("#tmp281"))
            + QStringLiteral(" SELECT * FROM #tmp281 ORDER BY WL_ID; drop table #tmp281");
    // Each month's balance as it starts: the movements before its first day,
    // summed per item as the ledger's item index gives them (nothing sorted).
    QString set, sums;
    // For months = 3 in 2024, s1 to s3 sum the movements before 2024-01-01, 2024-02-01 and
    // 2024-03-01, and the outer filter keeps only movements before 2024-03-01.
    for (int k = 1; k <= months; ++k) {
        const QString first = sqlDate(QDate(year, k, 1));
        set += QStringLiteral("%1s%2=m.s%2,m%2=m.m%2").arg(k > 1 ? QStringLiteral(",") : QString()).arg(k);
        sums += QStringLiteral(",sum(case when tmp.bdate<%1 then tmp.in2 - tmp.ou2 else 0 end) AS s%2,sum(case when "
                               "tmp.bdate<%1 then tmp.in_mon - tmp.ou_mon else 0 end) AS m%2")
                    .arg(first)
                    .arg(k);
    }
    s += QStringLiteral(" update #tmp281 set ") + set + QStringLiteral(" from (SELECT tmp.wl_id AS wlid") + sums
        + QStringLiteral(" FROM view_bq tmp where (tmp.bdate<") + sqlDate(QDate(year, months, 1))
        + QStringLiteral(") group by tmp.wl_id) m where WL_ID=m.wlid;");
    // The balance a month starts with holds the opening stock too.
    QString open;
    // isnull lets an item with no movement matched above start each month from its opening stock
    // alone.
    for (int k = 1; k <= months; ++k)
        open += QStringLiteral("%1s%2=isnull(s%2,0)+o.sl,m%2=isnull(m%2,0)+o.money")
                    .arg(k > 1 ? QStringLiteral(",") : QString())
                    .arg(k);
    s += QStringLiteral(" update #tmp281 set ") + open
        + QStringLiteral(" from (SELECT wl_id as wlid,sum(BEGIN_SL) AS sl,sum(BEGIN_MONEY) AS money FROM D1802 group by "
                         "wl_id) o where WL_ID=o.wlid;");
    return s + dropZeroYears(QStringLiteral("#tmp281"))
        + QStringLiteral(" SELECT * FROM #tmp281 ORDER BY WL_ID; drop table #tmp281");
}

QString priceAnalysisSql(int tag, const QDate &from, const QDate &to)
{
    // Sale prices read D8102 and its lines with the price Sj and partners in D1102; any other tag
    // reads d8202 with dj and d1103.
    const bool sales = tag == SalePrices;
    const QString head = sales ? QStringLiteral("D8102") : QStringLiteral("d8202");
    const QString line = head + QLatin1Char('a');
    const QString price = sales ? QStringLiteral("Sj") : QStringLiteral("dj");
    const QString partner = sales ? QStringLiteral("D1102") : QStringLiteral("d1103");
    const QString when = tovix::basekit::dateRangeCondition(QStringLiteral("bdate"), from, to, QStringLiteral("and"));
    // The highest and the lowest price per item and the last and the first
    // line of the period in one grouping; each price stands beside the
    // date and partner of its line (the last line for the highest, the
    // first for the lowest).
    const auto side = [&](const QString &n) {
        // The %L, %H and %P placeholders left in this text are replaced together with the rest of
        // the query at the end.
        return QStringLiteral(" INNER JOIN %L l%1 ON t.%1_id = l%1.id INNER JOIN %H h%1 ON l%1.noid = h%1.noid INNER "
                              "JOIN %P p%1 ON h%1.kh_gys_id = p%1.kh_gys_id")
            .arg(n);
    };
    // Prices are divided by the unit's base factor, so a case of 12 priced 33 counts as 2.75 a
    // piece.
    QString sql = QStringLiteral(" SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,hmax.bdate AS max_date,t.max_dj,"
                                 "pmax.kg_name AS max_kg_name,hmin.bdate AS min_date,t.min_dj,pmin.kg_name AS "
                                 "min_kg_name,t.max_dj-t.min_dj as WCS FROM (SELECT %L.wl_id,max(%L.id) AS max_id,"
                                 "min(%L.id) AS min_id,max(%L.%R / d1801dw.abase) AS max_dj,min(%L.%R / "
                                 "d1801dw.abase) AS min_dj FROM %L INNER JOIN d1801dw ON %L.adw = d1801dw.adw inner "
                                 "join %H on %L.noid=%H.noid where %W group by %L.wl_id) t")
        + side(QStringLiteral("max")) + side(QStringLiteral("min"))
        + QStringLiteral(" INNER JOIN d1801 ON t.wl_id = d1801.wl_id");
    return sql.replace(QStringLiteral("%H"), head)
        .replace(QStringLiteral("%L"), line)
        .replace(QStringLiteral("%R"), price)
        .replace(QStringLiteral("%P"), partner)
        .replace(QStringLiteral("%W"), when);
}

QString monthsAnalysisSql(int tag, int year)
{
    // Purchase months read D8202 and sum MONEY; sale months read d8102 and sum smoney; any other
    // tag sums smoney minus MONEY, the profit.
    const bool purchases = tag == PurchaseMonths;
    const QString head = purchases ? QStringLiteral("D8202") : QStringLiteral("d8102");
    const QString line = head + QLatin1Char('A');
    const QString amount = tag == PurchaseMonths ? QStringLiteral("SUM(D8202A.MONEY)")
        : tag == SaleMonths                      ? QStringLiteral("SUM(d8102a.smoney)")
                                                 : QStringLiteral("SUM(D8102A.SMONEY-D8102A.MONEY)");
    QString s = monthTableSql(QStringLiteral("#tmp")) + stockedItems(QStringLiteral("#tmp"));
    // Month k takes the lines dated on or after its first day and before the next month's: k = 12
    // in 2024 runs from 2024-12-01 to 2025-01-01. Quantities are multiplied by ABASE into base
    // units.
    for (int k = 1; k <= 12; ++k) {
        const QDate first(year, k, 1);
        s += QStringLiteral(" update #tmp set s%1=m.sl,m%1=money from (SELECT %2.WL_ID, SUM(%2.SL * D1801DW.ABASE) "
                            "AS SL, %3 as MONEY FROM %2 INNER JOIN %4 on %4.NOID = %2.NOID INNER JOIN D1801DW on "
                            "%2.ADW = D1801DW.ADW  where (%4.BDATE >= %5) and (%4.BDATE < %6) group by %2.wl_id ) m "
                            "where #tmp.wl_id=m.wl_id;")
                 .arg(k)
                 .arg(line, amount, head, sqlDate(first), sqlDate(first.addMonths(1)));
    }
    // The yearly totals are summed in the final select over whichever months are not NULL.
    return s + dropZeroYears(QStringLiteral("#TMP")) + QStringLiteral(" SELECT *, ") + sumOf(QLatin1Char('S'))
        + QStringLiteral(" as ST, ") + sumOf(QLatin1Char('M')) + QStringLiteral(" as MT FROM #tmp;drop table #tmp");
}

QString comparisonSql(int year)
{
    const QString from = sqlDate(QDate(year, 1, 1));
    const QString to = sqlDate(QDate(year + 1, 1, 1));
    QString s = QStringLiteral("CREATE TABLE #TMP(I INT,N VARCHAR (30)");
    for (int k = 1; k <= 12; ++k)
        s += QStringLiteral(",L%1 [DECIMAL](18,2) NULL").arg(k);
    s += QStringLiteral(");");
    // The inner join keeps a month only when it has both sales and purchases; S is the sales
    // amount, C the purchase amount, LY the profit.
    s += QStringLiteral("SELECT M.MON,M.MONEY AS S,B.MONEY AS C,LY INTO #AA FROM (SELECT month(D8102.bdate) as MON, "
                        "SUM(D8102A.SMONEY) AS MONEY,SUM(D8102A.SMONEY-D8102A.MONEY) AS LY FROM D8102A INNER JOIN "
                        "D8102 ON D8102.NOID = D8102A.NOID WHERE (D8102.BDATE >= %1) AND (D8102.BDATE < %2) group by "
                        "month(D8102.bdate))M INNER JOIN (SELECT month(D8202.bdate) as MON,SUM(D8202A.MONEY) AS "
                        "MONEY FROM D8202A INNER JOIN D8202 ON D8202.NOID = D8202A.NOID WHERE (D8202.BDATE >= %1) "
                        "AND (D8202.BDATE < %2) group by month(D8202.bdate)) B ON M.MON=B.MON ;")
             .arg(from, to);
    // Row 0 holds purchases, row 1 sales and row 2 profit, the order the final select sorts by.
    s += QStringLiteral("INSERT INTO #TMP(I,N) VALUES (0,'采购额');INSERT INTO #TMP(I,N) VALUES (1,'销售额');"
                        "INSERT INTO #TMP(I,N) VALUES (2,'利  润');");
    for (int k = 1; k <= 12; ++k)
        s += QStringLiteral("UPDATE #TMP SET L%1=S FROM #AA WHERE #AA.MON=%1 and #tmp.i=1 ;"
                            "UPDATE #TMP SET L%1=C FROM #AA WHERE #AA.MON=%1 and #tmp.i=0 ;"
                            "UPDATE #TMP SET L%1=LY FROM #AA WHERE #AA.MON=%1 and #tmp.i=2 ;")
                 .arg(k);
    // Zeros become NULL so a change over a zero month yields NULL rather than a division by zero.
    for (int k = 1; k <= 12; ++k)
        s += QStringLiteral("UPDATE #tmp set l%1=null where l%1=0; ").arg(k);
    QStringList changes;
    // A k compares month k + 1 with month k: an L1 of 100 and an L2 of 120 give A1 = 0.20.
    for (int k = 1; k <= 11; ++k)
        changes << QStringLiteral("convert([DECIMAL](18,2),(l%2-L%1)/l%1) AS A%1").arg(k).arg(k + 1);
    return s + QStringLiteral("SELECT *,") + changes.join(QLatin1Char(','))
        + QStringLiteral(" FROM #TMP ORDER BY I; DROP TABLE #TMP;DROP TABLE #AA ");
}

int businessLayout(int tag)
{
    // Tags from PurchaseMonths on use the month layout, the comparison its own, and the price tags
    // layout 0.
    if (tag == MonthComparison)
        return 2;
    return tag >= PurchaseMonths ? 1 : 0;
}

} // namespace tovix::stock
