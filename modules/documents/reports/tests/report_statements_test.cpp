// The family's statements: a sys_GROUP set read as the dialog shows it, the
// select and group-by lists with their date buckets, a summary built from a
// descriptor over the till's sales view and run on the engine, the detail's
// date check, and the detail grids' colour and Tab decisions.
#include "modules/documents/reports/report_descriptors.h"
#include "modules/documents/reports/tests/till_sales.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/report_form_test.h"
#include "tests/support/result_rows.h"

#include <algorithm>

using namespace tovix::reports;
using tovix::reports::testing::seedTillSales;
using tovix::reports::testing::tillSummary;
using tovix::testing::columnNames;
using tovix::testing::groupSetRows;
using tovix::testing::Rows;
using tovix::testing::rowsOf;

namespace {

// Fixture for statement tests run on the engine: each test starts from a database seeded with the
// till bills B1 to B5 of till_sales.h, which the expected rows and bill lists below count on.
class FamilyStatements : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        // Seeding follows the base setup so the bills go into the database it provides; every case
        // below reads these bills or rows derived from them.
        seedTillSales(*db);
    }

    // Options spanning all of March 2024, 31 days, which the caption "(31天)" below relies on;
    // report type and item keep their defaults, so each case sets its own.
    static SummaryOptions march()
    {
        SummaryOptions o;
        o.from = QDate(2024, 3, 1);
        o.to = QDate(2024, 3, 31);
        return o;
    }

    // Takes the rows by value and sorts the copy, so result rows are compared without depending on
    // the order the engine returns them in.
    static Rows sorted(Rows r)
    {
        std::sort(r.begin(), r.end());
        return r;
    }
};

// Reads set 9001 back through groupSetRows: rows come in orderby order, so the second inserted row
// (orderby 1) is first, and both name and sql lose their surrounding blanks.
TEST_F(FamilyStatements, ASetIsReadAsTheDialogShowsIt)
{
    // The first row has B, P and group_show set to 1 and a lowercase 's' class; the second has
    // them all 0, which makes the marks table below read true only for the first row read back
    // second.
    db->run("INSERT INTO sys_GROUP (group_id, group_name, group_sql, group_class, group_show, SHOW_WIDTH, B, P,"
            " orderby) VALUES (9001, '数量 ', ' SL ', 's', 1, 70, 1, 1, 2), (9001, '终端', 'ZD_ID', 'G', 0, 60, 0, 0, 1)");
    const std::vector<GroupRow> rows = groupSetRows(*db, 9001);
    ASSERT_EQ(rows.size(), 2u);
    // in their order, texts without blanks, "s" summed in either case
    EXPECT_EQ(rows[0].name, "终端");
    EXPECT_FALSE(rows[0].summed());
    EXPECT_EQ(rows[1].name, "数量");
    EXPECT_EQ(rows[1].sql, "SL");
    EXPECT_TRUE(rows[1].summed());
    EXPECT_EQ(rows[1].width, 70);
    // Each column name asks whether a row is marked by it: "b" matches like "B", so the lookup
    // ignores case; names not set here or not columns, and the empty name, give false for both
    // rows.
    const struct {
        const char *column;
        bool first, second;
    } marks[] = {{"A", false, false}, {"B", false, true}, {"b", false, true}, {"P", false, true},
                 {"group_show", false, true}, {"Q", false, false}, {"AB", false, false}, {"", false, false}};
    for (const auto &m : marks) {
        EXPECT_EQ(rows[0].marks(m.column), m.first) << m.column;
        EXPECT_EQ(rows[1].marks(m.column), m.second) << m.column;
    }
    // a set not opened gives no rows
    EXPECT_TRUE(groupRowsFrom(tovix::data::ClientDataSet()).empty());
}

// The date bucket of the type comes first: 1 a day via convert(char(10),date,20), 2 year and
// month, 3 year, 4 none. Column "A" picks rows whose presets[0] is true (终端 and 金额), "group_show"
// picks rows with show set (仓库). Summed rows are wrapped in SUM() and stay out of group by, so
// type 4 groups by ZD_ID alone.
TEST(Grouping, DateBucketsBeforeTheMarkedRows)
{
    const std::vector<GroupRow> rows{{.name = "终端", .sql = "ZD_ID", .groupClass = "G", .presets = {true}},
                                     {.name = "仓库", .sql = "CK_NAME", .groupClass = "G", .show = true},
                                     {.name = "金额", .sql = "MONEY", .groupClass = "S", .presets = {true}}};
    const struct {
        int type;
        const char *column, *select, *groupBy;
    } cases[] = {
        {1, "A", "select convert(char(10),V_D712.BDATE,20) as 开单日期,\r\nZD_ID AS 终端 ,\r\nSUM(MONEY) AS 金额 ",
         "group by convert(char(10),V_D712.BDATE,20),\r\nZD_ID"},
        {2, "A", "select year(V_D712.BDATE) as 年,month(V_D712.BDATE) as 月,\r\nZD_ID AS 终端 ,\r\nSUM(MONEY) AS 金额 ",
         "group by year(V_D712.BDATE),month(V_D712.BDATE) ,\r\nZD_ID"},
        {3, "A", "select year(V_D712.BDATE) as 年,\r\nZD_ID AS 终端 ,\r\nSUM(MONEY) AS 金额 ",
         "group by year(V_D712.BDATE),\r\nZD_ID"},
        {4, "A", "select ZD_ID AS 终端 ,\r\nSUM(MONEY) AS 金额 ", "group by ZD_ID"},
        {4, "group_show", "select CK_NAME AS 仓库 ", "group by CK_NAME"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The date column passed in is the one inserted into every bucket expression, here
        // V_D712.BDATE.
        const GroupedSelect g = groupedSelect(rows, QString::fromLatin1(c.column), c.type, "V_D712.BDATE");
        EXPECT_EQ(g.select, QString::fromUtf8(c.select));
        EXPECT_EQ(g.groupBy, QString::fromUtf8(c.groupBy));
    }
}

// An own bucket whose type number matches replaces the family's bucket for that type, with %1
// replaced by the date column; type 3 has no own entry and falls back to the family's year bucket,
// while type 5 exists only as an own bucket.
TEST(Grouping, AReportsOwnBucketsTakeThePlaceOfTheFamilys)
{
    const std::vector<GroupRow> rows{{.name = "终端", .sql = "ZD_ID", .groupClass = "G", .presets = {true}}};
    const std::vector<OwnBucket> own{{5, "convert(char(10),%1,20) as 开单日期,hh as 时间", "convert(char(10),%1,20),hh"},
                                     {1, "convert(char(10),%1,20) as 开单日期,BWEEK AS 星期", "convert(char(10),%1,20),BWEEK"}};
    const struct {
        int type;
        const char *select, *groupBy;
    } cases[] = {
        {5, "select convert(char(10),D.BDATE,20) as 开单日期,hh as 时间,\r\nZD_ID AS 终端 ",
         "group by convert(char(10),D.BDATE,20),hh,\r\nZD_ID"},
        {1, "select convert(char(10),D.BDATE,20) as 开单日期,BWEEK AS 星期,\r\nZD_ID AS 终端 ",
         "group by convert(char(10),D.BDATE,20),BWEEK,\r\nZD_ID"},
        {3, "select year(D.BDATE) as 年,\r\nZD_ID AS 终端 ", "group by year(D.BDATE),\r\nZD_ID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const GroupedSelect g = groupedSelect(rows, "A", c.type, "D.BDATE", own);
        EXPECT_EQ(g.select, QString::fromUtf8(c.select));
        EXPECT_EQ(g.groupBy, QString::fromUtf8(c.groupBy));
    }
}

// Keeps the names of the second list that are sortable, in the second list's order, joined by ';':
// 金额 is dropped, giving 仓库;开单日期;时间; no match or no sortable names gives an empty string.
TEST(Grouping, SummarySortsByTheNamedFieldsInTheirOrder)
{
    const QStringList sortable{"开单日期", "时间", "仓库", "商品编码"};
    EXPECT_EQ(summarySortFields(sortable, {"仓库", "开单日期", "金额", "时间"}), "仓库;开单日期;时间");
    EXPECT_EQ(summarySortFields(sortable, {"金额"}), "");
    EXPECT_EQ(summarySortFields({}, {"仓库"}), "");
}

// A summary that includes nothing of the plug-ins: the till's sales over
// the set the database comes with, by each kind of date and preset.
TEST_F(FamilyStatements, TillSalesSummaryOverTheShippedSet)
{
    // Uses set 722, the one the database comes with for the till summary, so the columns checked
    // are those of the shipped rows.
    const std::vector<GroupRow> rows = groupSetRows(*db, 722);
    ASSERT_FALSE(rows.empty());
    struct Case {
        const char *name;
        int type;
        const char *column;
        QString item;
        QStringList columns;
        Rows rows;
    };
    // Worked sums: terminal 01 has B1 5.5 and B3 8, giving 13.5, and original price 2×3 + 4×2.5 =
    // 16; the 6th holds B2 3 and B3 8, giving 11; item A2 alone is B3's 8. B4 of February is
    // outside the range, and B5, dated 7 March, is in no result, so the view leaves it out.
    const Case cases[] = {
        {"ByTerminal", 4, "A", {}, {"终端", "终端名称", "原价金额", "金额", "本金", "盈利"},
         {{"01", "一号机", "16", "13.5", "10", "3.5"}, {"02", "二号机", "3", "3", "2", "1"}}},
        {"ByWarehouseDaily", 1, "C", {}, {"开单日期", "仓库", "原价金额", "金额", "本金", "盈利"},
         {{"2024-03-05", "总店", "6", "5.5", "4", "1.5"}, {"2024-03-06", "总店", "13", "11", "8", "3"}}},
        {"OneItemMonthly", 2, "C", "A2", {"年", "月", "仓库", "原价金额", "金额", "本金", "盈利"},
         {{"2024", "3", "总店", "10", "8", "6", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SummaryOptions o = march();
        o.reportType = c.type;
        o.item = c.item;
        // The caption prefix passed here is the one the preset uses; ok() is false only when a
        // refusal is set, whose text is printed if the assertion fails.
        const ReportStatement s = buildSummary(tillSummary(), o, rows, c.column, "按 【终端】  ");
        ASSERT_TRUE(s.ok()) << s.refusal.toStdString();
        const auto rs = db->rows(s.sql);
        EXPECT_EQ(columnNames(rs), c.columns);
        EXPECT_EQ(sorted(rowsOf(rs)), c.rows);
    }
    // The caption joins the prefix, the date span with its day count and a note on the unit the
    // amounts are summed in.
    const ReportStatement s = buildSummary(tillSummary(), march(), rows, "A", "按 【终端】  ");
    EXPECT_EQ(s.caption, "●按 【终端】   ●开单日期:03-01 至 03-31 (31天)   ●单位:以<主单位>进行汇总");
}

// The one date range of the family, run on the till's bills: the from-day
// from its first moment, the to-day to its last, with the span or whole
// dates described; dates out of order refused with nothing built.
TEST_F(FamilyStatements, TheDateRangeTakesTheWholeToDay)
{
    // E1 at the last second of 4 March and E2 at midnight on 8 March probe the edges of a range:
    // each must be found by a range ending or starting on its day.
    db->run("INSERT INTO D712 (NOID, CK_ID, ZD_ID, BDATE, USER_ID, F, M, T) VALUES"
            " ('E1','01','01','2024-03-04 23:59:59',NULL,1,0,1), ('E2','01','01','2024-03-08 00:00:00',NULL,1,0,1)");
    const struct {
        QDate from, to;
        DateTitle title;
        const char *bills;
        const char *caption;
    } cases[] = {
        {{2024, 3, 5}, {2024, 3, 5}, {}, "B1", " ●开单日期:03-05 至 03-05 (1天)"},
        {{2024, 3, 6}, {2024, 3, 7}, {}, "B2 B3 B5", " ●开单日期:03-06 至 03-07 (2天)"},
        {{2024, 3, 4}, {2024, 3, 4}, {}, "E1", " ●开单日期:03-04 至 03-04 (1天)"},
        {{2024, 3, 8}, {2024, 3, 31}, {}, "E2", " ●开单日期:03-08 至 03-31 (24天)"},
        {{2024, 2, 1}, {2024, 3, 3}, {.title = "日期：", .wholeDates = true}, "B4",
         " ●日期：2024-02-01 至 2024-03-03"},
        {{2024, 4, 1}, {2024, 4, 30}, {}, "", " ●开单日期:04-01 至 04-30 (30天)"},
    };
    // The second case includes B5 because this query reads the bills table D712 directly rather
    // than the sales view; the April case finds no bills at all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        const ReportDates dates = reportDates("D712.BDATE", c.from, c.to, c.title);
        ASSERT_TRUE(dates.ok());
        QStringList bills;
        for (const auto &r : rowsOf(db->rows("SELECT NOID FROM D712 WHERE " + dates.condition + " ORDER BY NOID")))
            bills << r.at(0);
        EXPECT_EQ(bills.join(u' '), QString::fromUtf8(c.bills));
        EXPECT_EQ(dates.caption, QString::fromUtf8(c.caption));
        // a call's bounds: the same from-day and the day after the to-day
        const auto bounds = rowsOf(db->rows("SELECT COUNT(*) FROM D712 WHERE BDATE >= " + dates.from +
                                            " AND BDATE < " + dates.toExclusive));
        EXPECT_EQ(bounds.at(0).at(0), QString::number(bills.size()));
    }
    // Dates out of order give the refusal text with no condition, caption or bound built;
    // refusedDates names BDATE as the refused object.
    const ReportDates reversed = reportDates("D712.BDATE", {2024, 3, 2}, {2024, 3, 1});
    EXPECT_EQ(reversed.refusal, "开始日期不能大于结束日期!");
    EXPECT_TRUE(reversed.condition.isEmpty() && reversed.caption.isEmpty() && reversed.toExclusive.isEmpty());
    EXPECT_EQ(refusedDates(reversed).refusedObject, "BDATE");
}

// The filter of a report over its source's columns, run on the till's sales
// view: each value given narrows by the column the source names for its
// entry, blanks and entries the source names no column for narrow nothing,
// and a value is quoted.
TEST_F(FamilyStatements, TheFilterNarrowsBySourcesColumns)
{
    // Maps each filter entry to the view column it narrows by; the till maps item, salesman and
    // warehouse only, so partner and terminal values are ignored.
    const FilterColumns &columns = tillSummary().sources.at(0).filterColumns;
    const struct {
        const char *name;
        ReportFilterValues values;
        const char *bills;
    } cases[] = {
        {"none", {}, "B1 B2 B3 B4"},
        {"item", {.item = "A1"}, "B1 B2 B4"},
        {"item with blanks", {.item = " A2 "}, "B3"},
        {"item and warehouse", {.item = "A2", .warehouse = "01"}, "B3"},
        {"another warehouse", {.warehouse = "02"}, ""},
        {"a quote in the salesman", {.salesman = "P'1"}, ""},
        // neither is in the till's filter
        {"partner and terminal", {.partner = "K1", .terminal = "02"}, "B1 B2 B3 B4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Terms come back each led by " and ", so they append to a where clause that is already
        // open. With no date term here, B4 of February appears, while B5 stays out of every case.
        const QString terms = filterTerms(tillSummary().filter, columns, c.values);
        QStringList bills;
        for (const auto &r : rowsOf(db->rows("SELECT DISTINCT NOID FROM V_D712 WHERE (1>0)" + terms + " ORDER BY NOID")))
            bills << r.at(0);
        EXPECT_EQ(bills.join(u' '), QString::fromUtf8(c.bills)) << terms.toStdString();
    }
    // in the filter's order, each after " and "
    EXPECT_EQ(filterTerms(tillSummary().filter, columns, {.item = "A1", .warehouse = "01", .salesman = "P'1"}),
              " and (V_D712.wl_id='A1') and (V_D712.CK_ID='01') and (V_D712.YW_ID='P''1')");
}

// The dates are checked before the source builder is called, so reversed dates never reach it; a
// builder's refusal comes back unchanged, with no SQL.
TEST(SummaryStatement, TheDatesAndTheSourceMayRefuse)
{
    const std::vector<GroupRow> rows{{.name = "金额", .sql = "MONEY", .groupClass = "S", .presets = {true}}};
    bool asked = false;
    const SourceBuilder refusing = [&asked](const SummaryOptions &, const std::vector<GroupRow> &, const QString &) {
        asked = true;
        return SourceStatement{.refusal = "至少选择一项"};
    };
    SummaryOptions o;
    o.from = QDate(2024, 4, 1);
    o.to = QDate(2024, 3, 31);
    ReportStatement s = buildSummary(o, rows, "A", "", refusing);
    EXPECT_EQ(s.refusal, "开始日期不能大于结束日期!");
    EXPECT_FALSE(asked);
    o.to = o.from;
    s = buildSummary(o, rows, "A", "", refusing);
    EXPECT_EQ(s.refusal, "至少选择一项");
    EXPECT_TRUE(s.sql.isEmpty());
    // the second source's statement when the first is not chosen, around the lists
    SummaryDescriptor d;
    const auto source = [](const char *name) {
        return SummarySource{.statement = [name](const SummaryOptions &, const std::vector<GroupRow> &,
                                                  const QString &) {
            return SourceStatement{.before = "B;", .from = QString(" FROM ") + name, .after = ";A", .caption = "|"};
        }};
    };
    d.sources = {source("T1"), source("T2")};
    o.reportType = 4;
    o.movements = false;
    s = buildSummary(d, o, rows, "A", "按");
    EXPECT_EQ(s.sql, "B;select SUM(MONEY) AS 金额  FROM T2\r\ngroup by ;A");
    // The caption is "●", the prefix, the source's caption "|" and the date part, here one day.
    EXPECT_TRUE(s.caption.startsWith("●按| ●开单日期:04-01 至 04-01"));
}

// The detail call checks dates first and leaves the statement builder uncalled on refusal;
// otherwise the tag and caption pass straight through to it.
TEST(DetailStatement, ReversedDatesAreRefusedBeforeTheCallIsBuilt)
{
    bool asked = false;
    DetailDescriptor d;
    d.statement = [&asked](const DetailOptions &, int tag, const QString &caption) {
        asked = true;
        return ReportStatement{.sql = QString::number(tag), .caption = caption};
    };
    DetailOptions o;
    o.from = QDate(2024, 3, 2);
    o.to = QDate(2024, 3, 1);
    EXPECT_EQ(buildDetailCall(d, o, 2, "x").refusal, "开始日期不能大于结束日期!");
    EXPECT_FALSE(asked);
    o.to = o.from;
    const ReportStatement s = buildDetailCall(d, o, 2, "x");
    EXPECT_EQ(s.sql, "2");
    EXPECT_EQ(s.caption, "x");
}

// Group id 0 is a heading, 1 a line, red for a negative quantity only when the flag is set, 4 the
// grand total, and other ids seen here (2, 3, 7) are subtotals.
TEST(DetailGrid, RowStylesByGroupIdAndQuantity)
{
    const struct {
        int groupId;
        double sl;
        bool negativeInRed;
        DetailRowStyle style;
    } cases[] = {
        {0, 0, true, DetailRowStyle::Heading},     {1, 2, true, DetailRowStyle::Line},
        {1, -2, true, DetailRowStyle::NegativeLine}, {1, -2, false, DetailRowStyle::Line},
        {2, -5, true, DetailRowStyle::Subtotal},   {3, 0, true, DetailRowStyle::Subtotal},
        {4, -1, true, DetailRowStyle::GrandTotal}, {7, 0, true, DetailRowStyle::Subtotal},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detailRowStyle(c.groupId, c.sl, c.negativeInRed), c.style) << c.groupId << " " << c.sl;
    // columns that mean nothing summed are empty on the subtotal and total rows only
    for (const auto &[groupId, empty] : {std::pair{0, false}, {1, false}, {2, true}, {4, true}})
        EXPECT_EQ(emptyOnRow(groupId), empty) << groupId;
}

// Tab moves to the next row with id 0 or 4 after the current one, so rows 4, 5 and 6 go to the
// total at row 7; from the last row it wraps to row 0, and an empty list gives -1.
TEST(DetailGrid, TabGoesToTheNextHeadingAndFromTheEndToTheTop)
{
    const std::vector<int> ids = {0, 1, 1, 2, 0, 1, 2, 4};
    const struct {
        int from, to;
    } cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 7}, {5, 7}, {6, 7}, {7, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(nextHeadingRow(ids, c.from), c.to) << c.from;
    EXPECT_EQ(nextHeadingRow({}, 0), -1);
}

} // namespace
