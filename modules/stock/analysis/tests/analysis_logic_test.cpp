// The analyses' rules and statements, the statements on rows through the
// engine.
#include "modules/stock/analysis/analysis_logic.h"
#include "modules/stock/analysis/tests/analysis_seed.h"
#include "tests/support/form_testing/test_database.h"

#include <gtest/gtest.h>

using namespace tovix::stock;

namespace {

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
    EXPECT_DOUBLE_EQ(shareOfFunds(25, 200) + shareOfFunds(175, 200), 100);
    EXPECT_DOUBLE_EQ(shareOfFunds(50, 0), 0);
    EXPECT_DOUBLE_EQ(shareOfFunds(50, -10), 0);
}

TEST(StockAnalysisRules, TheYearSpinsReachTheNextYear)
{
    const YearRange r = analysisYears(QDate(2026, 12, 15));
    EXPECT_EQ(r.first, 2008);
    EXPECT_EQ(r.last, 2027);
}

class AnalysisRows : public ::testing::Test {
protected:
    void SetUp() override { db.run(QString::fromUtf8(tovix::stock::testing::kAnalysisSeed)); }
    tovix::testing::TestDatabase db;
};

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

TEST_F(AnalysisRows, TheShareOfFundsTakesTheBaseUnitOnce)
{
    EXPECT_EQ(db.table(shareOfFundsSql(false, QDate(2024, 12, 31))).toStdString(),
              "A:甲:500g:个:40:300:0 B:乙:null:个:5:100:0 C:丙:null:个:0:0:0");
    // At the end of the day: the movements up to it and the opening stock.
    EXPECT_EQ(db.table(shareOfFundsSql(true, QDate(2024, 3, 5))).toStdString(),
              "A:甲:500g:个:19:115:0 B:乙:null:个:0:0:0 C:丙:null:个:-2:-10:0");
}

TEST_F(AnalysisRows, ThePricesStandBesideTheLastAndFirstLines)
{
    EXPECT_EQ(db.table(priceAnalysisSql(PurchasePrices, QDate(2024, 1, 1), QDate(2024, 12, 31))).toStdString(),
              "A:甲:500g:2024-12-31T18:00:00.000Z:12:供三:2024-01-10T00:00:00.000Z:9:供一:3 B:乙:null:2024-12-31T18:00:00.000Z:20:供三:2024-12-31T18:00:00.000Z:20:供三:0 D:丁:null:2024-03-20T00:00:00.000Z:30:供二:2024-03-20T00:00:00.000Z:30:供二:0");
    EXPECT_EQ(db.table(priceAnalysisSql(SalePrices, QDate(2024, 1, 1), QDate(2024, 12, 31))).toStdString(),
              "A:甲:500g:2024-02-20T00:00:00.000Z:20:客一:2024-03-05T00:00:00.000Z:15:客一:5 C:丙:null:2024-03-05T00:00:00.000Z:3:客一:2024-03-05T00:00:00.000Z:3:客一:0");
}

TEST_F(AnalysisRows, TheMonthsCountTheLastDayOfDecemberAndNotTheNextYear)
{
    EXPECT_EQ(db.table(monthsAnalysisSql(PurchaseMonths, 2024)).toStdString(),
              "1:A:甲:500g:个:10:100:10:120:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:5:45:25:265 2:B:乙:null:个:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:5:100:5:100");
    EXPECT_EQ(db.table(monthsAnalysisSql(SaleMonths, 2024)).toStdString(),
              "1:A:甲:500g:个:null:null:1:20:5:75:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:6:95 3:C:丙:null:个:null:null:null:null:2:6:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:2:6");
    EXPECT_EQ(db.table(monthsAnalysisSql(ProfitMonths, 2024)).toStdString(),
              "1:A:甲:500g:个:null:null:1:10:5:25:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:6:35 3:C:丙:null:个:null:null:null:null:2:-4:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:null:2:-4");
}

TEST_F(AnalysisRows, TheComparisonKeepsOnlyMonthsWithSalesAndPurchases)
{
    EXPECT_EQ(db.table(comparisonSql(2024)).toStdString(),
              "0:采购额:null:120:30:null:null:null:null:null:null:null:null:null:null:-0.75:null:null:null:null:null:null:null:null:null 1:销售额:null:20:81:null:null:null:null:null:null:null:null:null:null:3.05:null:null:null:null:null:null:null:null:null 2:利  润:null:10:21:null:null:null:null:null:null:null:null:null:null:1.1:null:null:null:null:null:null:null:null:null");
}

} // namespace
