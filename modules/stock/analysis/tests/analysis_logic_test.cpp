// The analyses' rules and statements, the statements on rows through the
// engine.
#include "modules/stock/analysis/analysis_logic.h"
#include "modules/stock/analysis/tests/analysis_seed.h"
#include "tests/support/form_testing/test_database.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace tovix::stock;

namespace {

// Business 2010-05-20 gives h = 24126. For 2010 (24120), month k fills while k < 8, giving 7
// months. 2011 starts at 24132, above h, giving 0. 2010-11-03 gives h = 24132, so 2011 fills only
// k = 1. 2010-01-01 gives h = 24122, so 2010 fills 3 months.
TEST(StockAnalysisRules, TheYearStockStopsAtTheBusinessPeriod)
{
    const struct {
        QDate business;
        int year, months;
    } cases[] = {
        {{2010, 5, 20}, 2010, 7},  {{2010, 5, 20}, 2011, 0},  {{2010, 5, 20}, 2009, 12},
        {{2010, 11, 3}, 2011, 1},  {{2010, 12, 31}, 2011, 2}, {{2010, 12, 31}, 2012, 0},
        {{2010, 1, 1}, 2010, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yearStockMonths(c.year, c.business), c.months) << c.business.toString().toStdString() << " " << c.year;
}

TEST(StockAnalysisRules, TheSharesAddUpToAHundredAndAreZeroWithoutAPositiveTotal)
{
    // 12.5 + 87.5 adds to 100. A total of zero or below yields 0 instead of a division.
    EXPECT_DOUBLE_EQ(shareOfFunds(25, 200) + shareOfFunds(175, 200), 100);
    EXPECT_DOUBLE_EQ(shareOfFunds(50, 0), 0);
    EXPECT_DOUBLE_EQ(shareOfFunds(50, -10), 0);
}

TEST(StockAnalysisRules, TheYearSpinsReachTheNextYear)
{
    // Today in 2026 puts the last spin value at 2027, whatever the month.
    const YearRange r = analysisYears(QDate(2026, 12, 15));
    EXPECT_EQ(r.first, 2008);
    EXPECT_EQ(r.last, 2027);
}

// Beside the seed: a transfer of A from 01 to 02, a till bill of B, a line
// of C whose unit row is gone, D with a second base unit, and E that only
// moved (no stock row).
const char *const kMoreMovements =
    "update sys_co set CK_END_DATE = '2023-01-01';"
    "insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('T1', 1, '01', '02', '2024-02-01');"
    "insert into D8303A (NOID, WL_ID, ADW, SL, MONEY) values ('T1', 'A', 2, 1, 75);"
    "insert into D712 (NOID, CK_ID, BDATE, F) values ('B1', '01', '2024-03-01', 1);"
    "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B1', 'B', 3, '01', 2, 60);"
    "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('C', '02', 5, 0);"
    "insert into D8102 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('S9', 1, '01', 'K1', '2024-02-02');"
    "insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S9', 'C', 6, 1, 3, 3, 5);"
    "delete from D1801DW where ADW = 6;"
    "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('D', '02', 1, 1);"
    "insert into D1801 (WL_ID, WL_NAME, KC, MONEY) values ('E', '戊', 0, 0);"
    "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('E', '01', 1, 1);"
    "insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R9', 1, '02', 'G1', '2024-01-05');"
    "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R9', 'E', 8, 3, 2, 6);";

// Each test gets a fresh TestDatabase with the seed loaded, so the extra inserts of one test never
// reach another.
class AnalysisRows : public ::testing::Test {
protected:
    void SetUp() override { db.run(QString::fromUtf8(tovix::stock::testing::kAnalysisSeed)); }
    tovix::testing::TestDatabase db;
};

// Rows read as idd, item, name, spec and unit, then a quantity and money pair per month. A starts
// at 15/75, after January's +10/100 reads 25/175, then 24/165 and 19/115. C's March sale of 2 at 5
// gives -2/-10 from April on.
TEST_F(AnalysisRows, TheYearStockStartsFromTheOpeningStock)
{
    // A: opening 15 (75), +10 (100) in January, -1 in February, -5 in March;
    // B moves only on the last day and goes; C sold below zero stays.
    // Run again, the text is translated by its shape (its literals bound),
    // then found: the same rows.
    for (int run = 1; run <= 3; ++run)
        EXPECT_EQ(db.table(yearStockSql(2024, 12)).toStdString(),
                  "1:A:甲:500g:个:15:75:25:175:24:165:19:115:19:115:19:115:19:115:19:115:19:115:19:115:19:115:19:115 3:C:丙:null:个:0:0:0:0:0:0:-2:-10:-2:-10:-2:-10:-2:-10:-2:-10:-2:-10:-2:-10:-2:-10:-2:-10")
            << "run " << run;
    // Months beyond the period stay empty.
    EXPECT_EQ(db.table(yearStockSql(2024, 2)).toStdString(),
              "1:A:甲:500g:个:15:75:25:175:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null");
}

TEST_F(AnalysisRows, TheYearStockGivesTheRowsOfTheStatementAsFirstWritten)
{
    // The balances as first written: one pass over the movements with a
    // sum per month of those before its first day.
    const auto firstWritten = [](int year, int months) {
        // The temporary table has an identity idd and a quantity and money column for each of the
        // twelve months. Months beyond the run stay NULL.
        QString s = QStringLiteral("CREATE TABLE #tmp281(idd int identity(1,1),wl_id varchar(20),wl_name varchar(80),"
                                   "wl_gg varchar(30),dw_name varchar(6)");
        for (int k = 1; k <= 12; ++k)
            s += QStringLiteral(",s%1 decimal(18,2) NULL,m%1 decimal(18,2) NULL").arg(k);
        // Only items with a stock row and a base unit (d1801dw.t = 1) enter, grouped so that each
        // item appears once per unit name.
        s += QStringLiteral(");insert into #tmp281(wl_id,wl_name,wl_gg,dw_name) SELECT d1801.wl_id, d1801.wl_name, "
                            "d1801.wl_gg, d1003.dw_name FROM d1801 INNER JOIN d1802 ON d1801.wl_id = d1802.wl_id "
                            "INNER JOIN d1801dw ON d1801.wl_id = d1801dw.wl_id INNER JOIN d1003 ON d1801dw.dw_id = "
                            "d1003.dw_id where (d1801dw.t = 1) group by d1801.wl_id, d1801.wl_name, d1801.wl_gg, "
                            "d1003.dw_name;");
        QString set, sums, open;
        for (int k = 1; k <= months; ++k) {
            // The balance at the start of month k counts movements strictly before its first day.
            // For 2024, k = 2 gives bdate < '2024-02-01', so S7 at 23:59:59 on 31 January counts
            // and R7 on 1 February does not.
            const QString before = QStringLiteral("tmp.bdate<'%1'").arg(QDate(year, k, 1).toString(Qt::ISODate));
            set += QStringLiteral("%1s%2=m.s%2,m%2=m.m%2").arg(k > 1 ? QStringLiteral(",") : QString()).arg(k);
            sums += QStringLiteral(",sum(case when %1 then in2 - ou2 else 0 end) AS s%2,sum(case when %1 then "
                                   "in_mon - ou_mon else 0 end) AS m%2")
                        .arg(before)
                        .arg(k);
            // The opening stock is added to every filled month. isnull lets an item with no
            // movements get the opening alone.
            open += QStringLiteral("%1s%2=isnull(s%2,0)+o.sl,m%2=isnull(m%2,0)+o.money").arg(k > 1 ? QStringLiteral(",") : QString()).arg(k);
        }
        // The inner query takes movements before the first day of the last filled month, the
        // widest bound any month needs. Items with no such movements keep NULL here.
        s += QStringLiteral(" update #tmp281 set %1 from (SELECT wl_id as wlid%2 FROM view_bq tmp where "
                            "(tmp.bdate<'%3') group by tmp.wl_id ) m where WL_ID=m.wlid;")
                 .arg(set, sums, QDate(year, months, 1).toString(Qt::ISODate));
        s += QStringLiteral(" update #tmp281 set %1 from (SELECT wl_id as wlid,sum(BEGIN_SL) AS sl,sum(BEGIN_MONEY) "
                            "AS money FROM D1802 group by wl_id) o where WL_ID=o.wlid;")
                 .arg(open);
        // This builds a DELETE with isnull(S1,0)+…+isnull(S12,0) = 0. An item whose quantities
        // over all twelve months add to zero is removed, and unfilled months count as 0.
        for (int k = 1; k <= 12; ++k)
            s += QStringLiteral("%1isnull(S%2,0)").arg(k > 1 ? QStringLiteral("+") : QStringLiteral(" DELETE FROM #tmp281 WHERE (")).arg(k);
        return s + QStringLiteral(")=0; SELECT * FROM #tmp281 ORDER BY WL_ID; drop table #tmp281");
    };
    // Beside those: an unapproved receipt, A moved before 2024 and on both
    // sides of the first of February, and the unit row of a moved line gone.
    db.run(QString::fromUtf8(kMoreMovements));
    // The extra rows cover a receipt from before 2024, one with T = 0, lines one second before and
    // exactly at 1 February, and amounts with more than two decimals.
    db.run(QStringLiteral(
        "insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R0', 1, '01', 'G1', '2023-06-30 12:00');"
        "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R0', 'A', 1, 4, 2.5, 10);"
        "insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R6', 0, '01', 'G1', '2024-04-01');"
        "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R6', 'B', 3, 9, 1, 9);"
        "insert into D8102 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('S7', 1, '02', 'K1', '2024-01-31 23:59:59');"
        "insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S7', 'A', 2, 0.5, 3, 1.5, 2.345);"
        "insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R7', 1, '02', 'G1', '2024-02-01');"
        "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R7', 'A', 1, 0.125, 8, 1.0049);"));
    // Every comparison runs once with the d1999 row of mtype 7190 set to 0 and once set to 1, and
    // both settings must match the reference.
    for (const char *till :
         {"update d1999 set t = 0 where mtype = 7190", "update d1999 set t = 1 where mtype = 7190"}) {
        db.run(QString::fromUtf8(till));
        // The pairs include a single month, the full year, and years before and after the seeded
        // movements.
        for (const auto &[year, months] : std::vector<std::pair<int, int>>{{2023, 12}, {2024, 1}, {2024, 2},
                                                                           {2024, 3}, {2024, 12}, {2025, 1}}) {
            SCOPED_TRACE(std::string(till) + " " + std::to_string(year) + " " + std::to_string(months));
            const QString was = db.table(firstWritten(year, months));
            // A non-empty reference result means it ran and found rows, so the equality cannot
            // pass on two failed or empty results.
            EXPECT_FALSE(was.isEmpty());
            EXPECT_EQ(db.table(yearStockSql(year, months)).toStdString(), was.toStdString());
        }
    }
}

TEST_F(AnalysisRows, TheShareOfFundsTakesTheBaseUnitOnce)
{
    // The statement returns BL as 0 and leaves the share to be computed afterwards. The current
    // stock comes straight from the stock rows: A 40/300, B 5/100.
    EXPECT_EQ(db.table(shareOfFundsSql(false, QDate(2024, 12, 31))).toStdString(),
              "A:甲:500g:个:40:300:0 B:乙:null:个:5:100:0 C:丙:null:个:0:0:0");
    // At the end of the day: the movements up to it and the opening stock.
    EXPECT_EQ(db.table(shareOfFundsSql(true, QDate(2024, 3, 5))).toStdString(),
              "A:甲:500g:个:19:115:0 B:乙:null:个:0:0:0 C:丙:null:个:-2:-10:0");
}

TEST_F(AnalysisRows, TheHistoricalShareGivesTheRowsOfTheStatementAsFirstWritten)
{
    // The statement as first written: the movements grouped per item, the
    // opening rows beside them, both grouped again with the names.
    const auto firstWritten = [](const QDate &day) {
        // The movements are grouped per item, combined with union all with the opening rows, and
        // summed again with the names. Item, name, spec and base unit are the grouping columns.
        return QStringLiteral("SELECT TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1003.DW_NAME,SUM(SL) AS SL,SUM(MON) AS "
                              "MONEY,0.00 AS BL  FROM ( SELECT WL_ID,SUM(IN2 - OU2) AS SL, SUM(IN_MON - OU_MON) AS MON "
                              "FROM VIEW_BQ TMP WHERE (BDATE <'%1') group by tmp.wl_id union all SELECT WL_ID, "
                              "BEGIN_SL, BEGIN_MONEY FROM D1802 ) tmp INNER JOIN D1801 ON TMP.WL_ID = D1801.WL_ID "
                              "INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = "
                              "D1003.DW_ID WHERE (D1801DW.T = 1) GROUP BY TMP.WL_ID, D1801.WL_NAME, D1801.WL_GG, "
                              "D1003.DW_NAME ORDER BY TMP.WL_ID")
            .arg(day.addDays(1).toString(Qt::ISODate));
    };
    // These extra movements include D's second base unit and C's line whose unit row is gone. The
    // rewritten statement must give the reference's rows with these present.
    db.run(QString::fromUtf8(kMoreMovements));
    for (const char *till :
         {"update d1999 set t = 0 where mtype = 7190", "update d1999 set t = 1 where mtype = 7190"}) {
        db.run(QString::fromUtf8(till));
        for (const QDate &day : {QDate(2023, 12, 31), QDate(2024, 2, 1), QDate(2024, 3, 5), QDate(2024, 12, 31)}) {
            SCOPED_TRACE(std::string(till) + " " + day.toString(Qt::ISODate).toStdString());
            const QString was = db.table(firstWritten(day));
            EXPECT_FALSE(was.isEmpty());
            EXPECT_EQ(db.table(shareOfFundsSql(true, day)).toStdString(), was.toStdString());
        }
    }
}

TEST_F(AnalysisRows, ThePricesStandBesideTheLastAndFirstLines)
{
    // The highest price stands beside the date and partner of the item's latest line, and the
    // lowest beside its first. For A this is 12 from 供三 on the last day against 9 from 供一, so WCS
    // is 3.
    EXPECT_EQ(db.table(priceAnalysisSql(PurchasePrices, QDate(2024, 1, 1), QDate(2024, 12, 31))).toStdString(),
              "A:甲:500g:2024-12-31T18:00:00.000Z:12:供三:2024-01-10T00:00:00.000Z:9:供一:3 B:乙:null:2024-12-31T18:00:00.000Z:20:供三:2024-12-31T18:00:00.000Z:20:供三:0 D:丁:null:2024-03-20T00:00:00.000Z:30:供二:2024-03-20T00:00:00.000Z:30:供二:0");
    EXPECT_EQ(db.table(priceAnalysisSql(SalePrices, QDate(2024, 1, 1), QDate(2024, 12, 31))).toStdString(),
              "A:甲:500g:2024-02-20T00:00:00.000Z:20:客一:2024-03-05T00:00:00.000Z:15:客一:5 C:丙:null:2024-03-05T00:00:00.000Z:3:客一:2024-03-05T00:00:00.000Z:3:客一:0");
}

TEST_F(AnalysisRows, ThePricesGiveTheRowsOfTheStatementAsFirstWritten)
{
    // The statement as first written: the highest and the lowest side each
    // grouped on its own, then joined on the item.
    const auto firstWritten = [](bool sales) {
        // Each side substitutes max or min for %1, then puts in the header, line, price column and
        // partner table for purchases or for sales. The price is taken per base unit as price /
        // abase, and the line chosen by max or min id supplies the date and partner.
        const auto side = [sales](const QString &agg) {
            return QStringLiteral("(SELECT t1.wl_id,t1.%1_dj,%H.bdate AS %1_date, %P.kg_name AS %1_kg_name FROM (SELECT "
                                  "%L.wl_id,%1(distinct %L.id) AS id, %1(%L.%R / d1801dw.abase) AS %1_dj FROM %L INNER "
                                  "JOIN d1801dw ON %L.adw = d1801dw.adw inner join %H on %L.noid=%H.noid where "
                                  "(bdate>='2024-01-01') and (bdate<'2025-01-01') group by %L.wl_id) t1 INNER JOIN %L "
                                  "ON t1.id = %L.id INNER JOIN %H ON %L.noid = %H.noid INNER JOIN %P ON %H.kh_gys_id = "
                                  "%P.kh_gys_id)")
                .arg(agg)
                .replace(QStringLiteral("%H"), sales ? QStringLiteral("D8102") : QStringLiteral("d8202"))
                .replace(QStringLiteral("%L"), sales ? QStringLiteral("D8102a") : QStringLiteral("d8202a"))
                .replace(QStringLiteral("%R"), sales ? QStringLiteral("Sj") : QStringLiteral("dj"))
                .replace(QStringLiteral("%P"), sales ? QStringLiteral("D1102") : QStringLiteral("d1103"));
        };
        // Inner joins take both sides and the item together, so an item loses its row when a side
        // or a joined row is missing.
        return QStringLiteral(" SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,b1.max_date,b1.max_dj, b1.max_kg_name,"
                              "b2.min_date,b2.min_dj,b2.min_kg_name,b1.max_dj-b2.min_dj as WCS FROM ")
            + side(QStringLiteral("max")) + QStringLiteral(" b1 INNER JOIN ") + side(QStringLiteral("min"))
            + QStringLiteral(" b2 ON b1.wl_id = b2.wl_id INNER JOIN d1801 ON b1.wl_id = d1801.wl_id");
    };
    // Beside the seed: D's last receipt from a supplier that is gone, C sold
    // once more in boxes of 10 and once in a unit row that is gone.
    db.run(QStringLiteral(
        "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('C', '02', 10, 0);"
        "insert into D8202 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('R8', 1, '01', 'GX', '2024-06-01');"
        "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R8', 'D', 5, 1, 33, 33);"
        "insert into D8102 (NOID, T, CK_ID, KH_GYS_ID, BDATE) values ('S8', 1, '01', 'K1', '2024-07-01');"
        "insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S8', 'C', 6, 1, 40, 40, 30);"
        "insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY, MONEY) values ('S8', 'C', 9, 1, 1, 1, 1);"));
    for (const bool sales : {false, true}) {
        SCOPED_TRACE(sales ? "sales" : "purchases");
        const QString was = db.table(firstWritten(sales));
        EXPECT_FALSE(was.isEmpty());
        const int tag = sales ? SalePrices : PurchasePrices;
        EXPECT_EQ(db.table(priceAnalysisSql(tag, QDate(2024, 1, 1), QDate(2024, 12, 31))).toStdString(),
                  was.toStdString());
    }
}

TEST_F(AnalysisRows, TheMonthsCountTheLastDayOfDecemberAndNotTheNextYear)
{
    // Each month has a quantity and money pair, and a total pair closes the row. A's purchases are
    // 10/100 in January, 10/120 in February and 5/45 at 18:00 on the last day, totalling 25/265.
    EXPECT_EQ(db.table(monthsAnalysisSql(PurchaseMonths, 2024)).toStdString(),
              "1:A:甲:500g:个:10:100:10:120:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:5:45:25:265 2:B:乙:null:个:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:5:100:5:100");
    EXPECT_EQ(db.table(monthsAnalysisSql(SaleMonths, 2024)).toStdString(),
              "1:A:甲:500g:个:null:null:1:20:5:75:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:6:95 3:C:丙:null:个:null:null:null:null:2:6:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:2:6");
    // C's profit in March is -4: 2 sold below their cost. A's 10 and 25 add to 35.
    EXPECT_EQ(db.table(monthsAnalysisSql(ProfitMonths, 2024)).toStdString(),
              "1:A:甲:500g:个:null:null:1:10:5:25:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:6:35 3:C:丙:null:个:null:null:null:null:2:-4:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:2:-4");
}

TEST_F(AnalysisRows, TheComparisonKeepsOnlyMonthsWithSalesAndPurchases)
{
    // Only February and March have both purchases and sales. March reads 30 purchased, 75 + 6 = 81
    // sold and 25 - 4 = 21 profit, while January and December stay null.
    EXPECT_EQ(db.table(comparisonSql(2024)).toStdString(),
              "0:采购额:null:120:30:null:null:null:null:null:null:null:null:null:null:-0.75:null:null:null:null:null:null:null:null:null 1:销售额:null:20:81:null:null:null:null:null:null:null:null:null:null:3.05:null:null:null:null:null:null:null:null:null 2:利  润:null:10:21:null:null:null:null:null:null:null:null:null:null:1.1:null:null:null:null:null:null:null:null:null");
}

} // namespace
