// The year reports' calls built without a window and run on the real schema:
// one row per year with the twelve months and the total, the sources by
// their boxes, the item (quoted twice) and the range's last day.
#include "modules/stock/yearly/year_report_logic.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/result_rows.h"

#include <QRegularExpression>

namespace {

using namespace tovix::stock;

class YearCalls : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run(R"(
insert into D8202 (NOID, C, T, BDATE) values ('P1', 1, 1, '2023-12-31')
insert into D8202A (NOID, WL_ID, MONEY) values ('P1', 'A', 100)
insert into D8202 (NOID, C, T, BDATE) values ('P2', 1, 1, '2024-02-10')
insert into D8202A (NOID, WL_ID, MONEY) values ('P2', 'A', 40)
insert into D8202A (NOID, WL_ID, MONEY) values ('P2', 'O''K', 7)
insert into D8202 (NOID, C, T, BDATE) values ('P0', 1, 0, '2024-02-11')
insert into D8202A (NOID, WL_ID, MONEY) values ('P0', 'A', 1000)
insert into D8202 (NOID, C, T, BDATE) values ('P3', 1, 1, '2024-04-01')
insert into D8202A (NOID, WL_ID, MONEY) values ('P3', 'A', 9)
insert into D8203 (NOID, T, BDATE) values ('T1', 1, '2024-02-20')
insert into D8203A (NOID, WL_ID, SMONEY) values ('T1', 'A', 15)
insert into D8102 (NOID, T, BDATE) values ('S1', 1, '2024-03-05')
insert into D8102A (NOID, WL_ID, SMONEY) values ('S1', 'A', 30)
insert into D713 (NOID, BDATE) values ('C1', '2024-03-31')
insert into D713A (NOID, WL_ID, SMONEY) values ('C1', 'A', 5)
)");
    }
    // The call's rows: the year, the twelve months and the total, the month list's row included.
    QStringList rows(const YearReportDescriptor &d, std::vector<bool> ticked, const QString &item,
                     const QDate &to = QDate(2024, 3, 31))
    {
        const QString inner = yearInnerSelect(d, ticked, QDate(2023, 1, 1), to, item);
        const tovix::ResultSet rs = db->rows(yearCall(inner));
        QStringList out;
        QStringList head;
        for (const auto &c : rs.columns)
            head << c.name;
        out << head.join('|');
        for (const auto &r : rs.rows) {
            QStringList cells;
            for (const auto &v : r)
                cells << tovix::testing::cellText(v);
            out << cells.join('|');
        }
        return out;
    }
};

const QString kHead = "wl_id|1|2|3|4|5|6|7|8|9|10|11|12|total";
const QString kMonthList = "1920|0|0|0|0|0|0|0|0|0|0|0|0|0";

TEST_F(YearCalls, OneRowPerYearWithTheMonthsAndTheTotal)
{
    const struct {
        const char *name;
        const YearReportDescriptor &d;
        std::vector<bool> ticked;
        QString item;
        QStringList expected;
    } cases[] = {
        {"purchases less returns over two years, unapproved left out", purchaseYearReport(), {true, true}, "",
         {kHead, kMonthList, "2023|0|0|0|0|0|0|0|0|0|0|0|100|100", "2024|0|32|0|0|0|0|0|0|0|0|0|0|32"}},
        {"only returns: negative", purchaseYearReport(), {false, true}, "",
         {kHead, kMonthList, "2024|0|-15|0|0|0|0|0|0|0|0|0|0|-15"}},
        {"an item holding a quote", purchaseYearReport(), {true, false}, "O'K",
         {kHead, kMonthList, "2024|0|7|0|0|0|0|0|0|0|0|0|0|7"}},
        {"sales with the daily close on the range's last day", salesYearReport(), {true, true, true}, "A",
         {kHead, kMonthList, "2024|0|0|35|0|0|0|0|0|0|0|0|0|35"}},
        {"only the daily close", salesYearReport(), {false, false, true}, "",
         {kHead, kMonthList, "2024|0|0|5|0|0|0|0|0|0|0|0|0|5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got = rows(c.d, c.ticked, c.item);
        // Amounts as whole numbers.
        for (QString &line : got)
            line.replace(QRegularExpression("\\.0+(?=\\||$)"), "");
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(YearCalls, NoSourceTickedBuildsNothing)
{
    EXPECT_TRUE(yearInnerSelect(salesYearReport(), {false, false, false}, QDate(2024, 1, 1), QDate(2024, 12, 31), "")
                    .isEmpty());
}

} // namespace
