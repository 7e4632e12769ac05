// The statements and titles of the receipt and payment reports as their
// options dialogs hand them over, over both sides: the text where its shape
// matters (the SYS_M call, the ledgers' call), the rows against the engine
// everywhere else (dates, partners, report types).
#include "modules/finance/reports/report_statements.h"
#include "modules/finance/tests/finance_form_test.h"
#include "tests/support/result_rows.h"

#include <algorithm>

using namespace tovix::finance;
using tovix::reports::DetailOptions;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

namespace {

// One side's case: the accessor of its report definitions, its head table, the partner the tests
// narrow to, a second partner, and both partners' names as the summary rows show them.
struct ReportSideCase {
    const char *name;
    const SettlementReportSide &(*side)();
    const char *head, *partner, *other, *partnerName, *otherName;
};

const ReportSideCase kReportSides[] = {
    {"Receipts", &receiptReports, "D631", "K1", "K2", "甲公司", "丙商店"},
    {"Payments", &paymentReports, "D641", "G1", "G2", "乙工厂", "戊批发"},
};

// Options from the 5th to the 31st of January; `ledger` picks the ledger source over the receipts,
// and an empty partner narrows nothing.
DetailOptions options(bool ledger, const QString &partner = {}, int reportType = 1)
{
    DetailOptions o;
    o.movements = ledger;
    o.partner = partner;
    o.from = QDate(2024, 1, 5);
    o.to = QDate(2024, 1, 31);
    o.reportType = reportType;
    return o;
}

class SettlementStatements : public tovix::finance::testing::FinanceFormTest,
                             public ::testing::WithParamInterface<ReportSideCase> {
protected:
    void SetUp() override
    {
        FinanceFormTest::SetUp();
        const ReportSideCase &c = GetParam();
        // the from-day and the to-day count, the days around them not
        const struct {
            const char *noid, *partner, *date;
            int type;
            const char *money;
        } receipts[] = {{"S1", c.partner, "2024-01-05", 0, "100"}, {"S2", c.partner, "2024-01-31 16:00:00", 1, "50"},
                        {"S3", c.partner, "2024-02-01", 2, "7"},   {"S4", c.partner, "2024-01-04", 0, "9"},
                        {"S5", c.other, "2024-01-10", 2, "30"}};
        // The first arg fills the head, NOID and partner, the second the JY_KM type, the third the
        // amount and the date, in that order of placeholders.
        for (const auto &r : receipts)
            db->run(QStringLiteral("INSERT INTO %1 (T, NOID, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, BDATE, USER_ID) "
                                   "VALUES (1,'%2','%3',%4,'1001','1',%5,'%6','TEST')")
                        .arg(QLatin1String(c.head), QLatin1String(r.noid), QLatin1String(r.partner))
                        .arg(r.type)
                        .arg(QLatin1String(r.money), QLatin1String(r.date)));
    }
    // The side is a reference to the accessor's object, so tests can tell the sides apart by
    // address.
    const SettlementReportSide &side() const { return GetParam().side(); }
    QString p() const { return QString::fromLatin1(GetParam().partner); }
    // Numeric cells are rewritten with 15 significant digits, so "150.0000" becomes "150"; cells
    // starting with '0' stay as text, and ids and dates do not parse as numbers. Sorting makes the
    // comparison ignore row order.
    Rows rows(const QString &sql, bool sorted = false)
    {
        Rows r = rowsOf(db->rows(sql));
        for (auto &row : r)
            for (QString &cell : row) {
                bool ok = false;
                const double v = cell.toDouble(&ok);
                if (ok && !cell.startsWith(QLatin1Char('0')))
                    cell = QString::number(v, 'g', 15);
            }
        if (sorted)
            std::sort(r.begin(), r.end());
        return r;
    }
    // Expands the placeholders P1 and P2 to the partner ids and N1 and N2 to their names, so one
    // table of cases serves both sides.
    QString sub(QString text) const
    {
        const ReportSideCase &c = GetParam();
        text.replace(QStringLiteral("P1"), QString::fromLatin1(c.partner));
        text.replace(QStringLiteral("P2"), QString::fromLatin1(c.other));
        text.replace(QStringLiteral("N1"), QString::fromUtf8(c.partnerName));
        text.replace(QStringLiteral("N2"), QString::fromUtf8(c.otherName));
        return text;
    }
};

TEST_P(SettlementStatements, LedgerCallsAndTitles)
{
    const bool receipts = &side() == &receiptReports();
    const QString proc = receipts ? "SYS_YS" : "SYS_YF";
    const QString source = receipts ? "●数据来源->应 收 款 " : "●数据来源->应 付 款 ";
    const QString who = receipts ? " ●客户：" : " ●供应商：";
    struct Case {
        bool detail;
        QString partner, sql, caption;
    } cases[] = {
        {true, "", "exec " + proc + " @PARAM=1,@BDATE='2024-01-05',@EDATE='2024-01-31'",
         source + " ●日期：2024-01-05 至 2024-01-31"},
        {true, " " + p() + " ", "exec " + proc + " @PARAM=1,@BDATE='2024-01-05',@EDATE='2024-01-31',@KH_GYS_ID='" + p() + "'",
         source + " ●日期：2024-01-05 至 2024-01-31" + who + p()},
        {false, "", "exec " + proc + " @PARAM=0,@BDATE='2024-01-05',@EDATE='2024-01-31'",
         source + " ●日期：2024-01-05 至 2024-01-31"},
        {false, "O'K", "exec " + proc + " @PARAM=0,@BDATE='2024-01-05',@EDATE='2024-01-31',@KH_GYS_ID='O''K'",
         source + who + "O'K ●日期：2024-01-05 至 2024-01-31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Every case asks for the ledger source.
        const auto s = c.detail ? settlementDetail(side(), options(true, c.partner))
                                : settlementSummary(side(), options(true, c.partner));
        EXPECT_EQ(s.sql, c.sql);
        EXPECT_EQ(s.caption, c.caption);
        // The call must run on the engine and return columns.
        EXPECT_TRUE(db->rows(s.sql).columns.size() > 0);
    }
}

// The text once; the rows below cover both sides.
TEST(SettlementStatementText, ReceiptDetailCallsSysMWithTheInnerQuotesDoubled)
{
    const auto s = settlementDetail(receiptReports(), options(false, "K'1"));
    // The inner statement is quoted as one string, so its own quotes are doubled and the partner's
    // quote becomes four; the upper bound is the day after the to-day, taken as exclusive.
    EXPECT_EQ(s.sql,
              "exec SYS_M @PARAM=0,@sqltext=' SELECT * FROM ( SELECT  D631.BDATE,D631.NOID,CASE D631.JY_KM WHEN 0 "
              "THEN ''应收帐款'' WHEN 1 THEN ''预收帐款'' ELSE ''月结收款'' END AS BM_NAME,D631.NOID AS D8102ANOID,    "
              "D1010.JY_NAME,NULL AS SL,NULL AS DJ,NULL AS A,NULL AS DW_NAME,D631.MONEY, NULL AS SL_BASE,NULL AS "
              "DW_BASE,  0 AS S_MONEY,D1102.KH_GYS_ID as OID, D1102.KG_NAME AS ONAME FROM D631 INNER JOIN   D1102 ON "
              "D631.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN   D1010 ON D631.JY_ID = D1010.JY_ID  where "
              "(D631.bdate>=''2024-01-05'') and (D631.bdate<''2024-02-01'') and (D1102.KH_GYS_ID=''K''''1'')) TMP "
              "order by oid,bdate,noid'");
    EXPECT_EQ(s.caption, "●数据来源->实际收款 ●日期：2024-01-05 至 2024-01-31 ●客户：K'1");
}

TEST_P(SettlementStatements, ReceiptDetailRowsComeInGroupsWithTheAccount)
{
    // The account's name is read from its table rather than spelled here.
    const QString account = db->rows("SELECT JY_NAME FROM D1010 WHERE JY_ID='1'").rows.at(0).at(0).toString();
    const auto all = db->rows(settlementDetail(side(), options(false)).sql);
    Rows got;
    // Case-insensitive lookup of a result column; a missing column is reported and column 0 is
    // used instead.
    const auto col = [&](const char *name) {
        for (size_t i = 0; i < all.columns.size(); ++i)
            if (all.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        ADD_FAILURE() << name;
        return size_t(0);
    };
    // The account name is compared on line rows (groupid 1) only.
    for (const auto &r : all.rows)
        got.push_back({r[col("groupid")].toString(), r[col("NOID")].toString(),
                       r[col("groupid")].toInt() == 1 ? r[col("WL_NAME")].toString() : QString()});
    // Per partner a heading carrying its id, its lines and a subtotal (2), then one total (4) at
    // the end; S3 and S4 fall outside the dates.
    EXPECT_EQ(show(got), show(Rows{{"0", p(), ""},
                                   {"1", "S1", account},
                                   {"1", "S2", account},
                                   {"2", "", ""},
                                   {"0", GetParam().other, ""},
                                   {"1", "S5", account},
                                   {"2", "", ""},
                                   {"4", "", ""}}));
    // a partner narrows to its receipts
    const auto one = db->rows(settlementDetail(side(), options(false, p())).sql);
    // Heading, S1, S2, the subtotal and the total.
    EXPECT_EQ(one.rows.size(), 5u); // heading, two lines, subtotal, total
}

TEST_P(SettlementStatements, ReceiptSummaryByEachReportType)
{
    struct Case {
        int type;
        QString partner;
        std::vector<QString> rows; // sorted, cells by "|"
        QString title;
    } cases[] = {
        {1, "", {"2024-01-05|P1|N1|100", "2024-01-10|P2|N2|30", "2024-01-31|P1|N1|50"}, "日报表"},
        {2, "", {"2024|1|P1|N1|150", "2024|1|P2|N2|30"}, "月报表"},
        {3, "", {"2024|P1|N1|150", "2024|P2|N2|30"}, "年报表"},
        {4, "", {"P1|N1|150", "P2|N2|30"}, "不计日期"},
        {4, "P1", {"P1|N1|150"}, "不计日期"},
    };
    const bool receipts = &side() == &receiptReports();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // An empty partner stays empty after sub, so it narrows nothing.
        const auto s = settlementSummary(side(), options(false, sub(c.partner), c.type));
        Rows expected;
        for (const QString &r : c.rows) {
            std::vector<QString> cells;
            for (const QString &cell : sub(r).split('|'))
                cells.push_back(cell);
            expected.push_back(cells);
        }
        EXPECT_EQ(show(rows(s.sql, true)), show(expected));
        const QString title = (receipts ? QString("●数据来源->实际收款") : QString("●数据来源->实际付款 ")) +
                              (c.partner.isEmpty() ? QString() : (receipts ? " ●客户：" : " ●供应商：") + sub(c.partner)) +
                              "  ●" + c.title + " ●日期：2024-01-05 至 2024-01-31";
        EXPECT_EQ(s.caption, title);
    }
    // The daily statement's exact text, line breaks included, checked once per side.
    const auto daily = settlementSummary(side(), options(false, {}, 1));
    EXPECT_EQ(daily.sql, sub(receipts ? "select convert(char(10),D631.BDATE,20) as 开单日期,\r\n D1102.KH_GYS_ID AS 客户编号, "
                                        "D1102.KG_NAME as 客户简称, sum(D631.MONEY) as 金额 FROM D631 INNER JOIN D1102 ON "
                                        "D631.KH_GYS_ID = D1102.KH_GYS_ID where (D631.BDATE>='2024-01-05') and "
                                        "(D631.BDATE<'2024-02-01')\r\ngroup by convert(char(10),D631.BDATE,20), "
                                        "D1102.KH_GYS_ID, D1102.KG_NAME"
                                      : "select convert(char(10),D641.BDATE,20) as 开单日期,\r\n D1103.KH_GYS_ID AS 供应商编号, "
                                        "D1103.KG_NAME as 供应商简称, sum(D641.MONEY) as 金额 FROM D641 INNER JOIN D1103 ON "
                                        "D641.KH_GYS_ID = D1103.KH_GYS_ID where (D641.BDATE>='2024-01-05') and "
                                        "(D641.BDATE<'2024-02-01')\r\ngroup by convert(char(10),D641.BDATE,20), "
                                        "D1103.KH_GYS_ID, D1103.KG_NAME"));
}

INSTANTIATE_TEST_SUITE_P(Sides, SettlementStatements, ::testing::ValuesIn(kReportSides),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
