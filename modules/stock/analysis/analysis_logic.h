#pragma once
// The stock analysis and the business analyses without a window: the year
// spins' range, the year stock's period limit, the share of funds, and the
// statements of each analysis, every value through the literal helpers.
#include <QDate>
#include <QString>

namespace tovix::stock {

// The year spins: from 2008 to the year after today's.
struct YearRange {
    int first = 2008;
    int last = 0;
};
YearRange analysisYears(const QDate &today);

// The year stock's months for a year, under the business date's period limit
// h = 12 * year + month + 1: 0 when the year lies beyond it, else how many
// months from January are filled (month k while h > 12 * year + k - 2).
int yearStockMonths(int year, const QDate &businessDate);

// The share of funds: 100 * money / total, 0 when the total is not above 0.
double shareOfFunds(double money, double total);

// The share of funds on the current stock (historical false) or on the stock
// at the end of the day (the movements before the next day and the opening).
QString shareOfFundsSql(bool historical, const QDate &day);

// The year stock: each stocked item's balance at the start of the first
// months of the year (opening stock included), items whose month quantities
// add up to 0 left out.
QString yearStockSql(int year, int months);

// The business analyses by button Tag: 1 purchase and 2 sale prices over the
// days from..to; 3 purchased, 4 sold and 5 profit per item and month of the
// year; 6 the months compared.
enum BusinessTag : int {
    PurchasePrices = 1,
    SalePrices = 2,
    PurchaseMonths = 3,
    SaleMonths = 4,
    ProfitMonths = 5,
    MonthComparison = 6,
};
QString priceAnalysisSql(int tag, const QDate &from, const QDate &to);
QString monthsAnalysisSql(int tag, int year);
QString comparisonSql(int year);

// The layout (and the number the print's module id carries) of a Tag: 0 the
// prices, 1 the months, 2 the comparison.
int businessLayout(int tag);

} // namespace tovix::stock
