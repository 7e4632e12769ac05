// The POS sales summary and detail: their statements run against the engine
// over a few till bills (rows and sums checked), every preset of the
// database's set over the sales view, and the reports opened through the
// library's entry and driven as a user would.
#include "modules/pos/reports/report_forms.h"
#include "modules/pos/tests/pos_form_test.h"

#include "modules/documents/reports/grouping.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/sqlserver/engine.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/report_form_test.h"
#include "tests/support/result_rows.h"
#include "tests/support/schema_database/schema_database.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <sstream>

using namespace tovix::basekit;
using namespace tovix::pos;
using namespace tovix::reports;
using tovix::testing::groupSetRows;

namespace {

// Bills of March 2024: an uploaded, closed bill of terminal 001 (a piece and
// a case of 可乐, member V001); an open bill of 002; a closed bill of 003 in
// the other warehouse with a return and a line of quantity 0; a bill still
// being uploaded and a bill of February (the period open since January).
void seedPosSales(tovix::testing::TestDatabase &db)
{
    // Five bills on D712 and their lines on D712A. T marks a closed bill and F an uploaded one,
    // going by the summary cases below. Of the March bills only 001-0001 (39), 002-0001 (10, open)
    // and 003-0001 (-3) count: 001-0002 has F 0, and 001-0000 falls in February. That gives 46 in
    // all, 49 for warehouse 10 and -3 for warehouse 20. The sys_USER_CK row gives U2 warehouse 20
    // only.
    db.run("UPDATE sys_co SET CK_END_DATE = '2024-01-01';"
           "INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, YW_ID, BDATE, USER_ID, T, F) VALUES"
           " ('001-0001','10','001','1','V001','P1','2024-03-05 09:15:00','U1',1,1),"
           " ('002-0001','10','002','1',NULL,NULL,'2024-03-05 14:30:00','U2',0,1),"
           " ('003-0001','20','003','2','V002','P1','2024-03-06 10:00:00','U1',1,1),"
           " ('001-0002','10','001','1',NULL,NULL,'2024-03-06 11:00:00','U1',0,0),"
           " ('001-0000','10','001','1',NULL,NULL,'2024-02-28 11:00:00','U1',1,1);"
           "INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, DJ, MONEY, ZK) VALUES"
           " ('001-0001','A1',1,'10',2,3.2,3,6,0.9375), ('001-0001','A1',2,'10',1,35,33,33,0.9429),"
           " ('002-0001','A2',3,'10',4,2.5,2.5,10,1),"
           " ('003-0001','A1',1,'20',-1,3,3,-3,1), ('003-0001','A3',4,'20',0,1,1,0,1),"
           " ('001-0002','A2',3,'10',5,2.5,2.5,12.5,1), ('001-0000','A2',3,'10',1,2.5,2.5,2.5,1);"
           "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('U2','20',1);");
}

// Each test gets a fresh database from the fixture chain, with the POS forms' setup under the
// report forms' hosting (sink, onDialog, openHosted, click, titles).
class PosReports : public tovix::testing::ReportFormTest<tovix::pos::testing::PosFormTest> {
protected:
    // The base setup must run first, because it creates db; the sales are seeded on top of it.
    void SetUp() override
    {
        // Opens the schema database and the hosting that the report tests rely on.
        ReportFormTest::SetUp();
        // Every test in this fixture starts from the same five bills.
        seedPosSales(*db);
    }

    // The rows of a statement as sorted lines of their cells.
    QString sortedRows(const QString &sql)
    {
        // db->table gives one space-separated entry per row, its cells joined by colons. Splitting
        // and sorting makes the check independent of the order the engine returns rows in.
        QStringList rows = db->table(sql).split(u' ', Qt::SkipEmptyParts);
        // A plain string sort, so "分店:-3" and "总店:49" compare by their code points.
        std::sort(rows.begin(), rows.end());
        // An empty result gives an empty string, which the "a quote in a filter" case expects.
        return rows.join(u' ');
    }
};

// Builds a grouping-set row by hand: name is the result column's title, sql its expression, and
// groupClass the kind ("G" a grouping column, "S" a summed one in the cases below).
GroupRow groupRow(const char *name, const char *sql, const char *cls)
{
    GroupRow r;
    r.name = QString::fromUtf8(name);
    r.sql = QString::fromUtf8(sql);
    r.groupClass = QString::fromUtf8(cls);
    // Marked shown, so that a column name like "group_show" takes the row into the statement.
    r.show = true;
    return r;
}

// Each case starts from March with reportType 4, changes one or two options, and checks the
// warehouse sums that come out.
TEST_F(PosReports, SummaryStatementGroupsAndFiltersTheSales)
{
    // The warehouse and the amount chosen by the user.
    const std::vector<GroupRow> chosen = {groupRow("仓库", "CK_NAME", "G"), groupRow("金额", "MONEY", "S")};
    // choose edits the options and rows holds the sorted expected lines. For example, with closed
    // bills only, 002-0001 (T 0) drops out and warehouse 10 goes from 49 to 39.
    const struct {
        const char *name;
        std::function<void(SummaryOptions &)> choose;
        const char *rows;
    } cases[] = {
        {"no date, open bills too", [](SummaryOptions &) {}, "分店:-3 总店:49"},
        {"closed bills only", [](SummaryOptions &o) { o.kinds[0] = false; }, "分店:-3 总店:39"},
        {"by day", [](SummaryOptions &o) { o.reportType = 1; }, "2024-03-05:星期二:总店:49 2024-03-06:星期三:分店:-3"},
        {"by hour", [](SummaryOptions &o) { o.reportType = 5; },
         "2024-03-05:09:星期二:总店:39 2024-03-05:14:星期二:总店:10 2024-03-06:10:星期三:分店:-3"},
        {"by month", [](SummaryOptions &o) { o.reportType = 2; }, "2024:3:分店:-3 2024:3:总店:49"},
        {"by year", [](SummaryOptions &o) { o.reportType = 3; }, "2024:分店:-3 2024:总店:49"},
        {"from the 6th", [](SummaryOptions &o) { o.from = QDate(2024, 3, 6); }, "分店:-3"},
        {"terminal and cashier", [](SummaryOptions &o) { o.terminal = "002"; o.cashier = "U2"; }, "总店:10"},
        {"cashier and warehouse", [](SummaryOptions &o) { o.cashier = "U1"; o.warehouse = "20"; }, "分店:-3"},
        {"item and salesman", [](SummaryOptions &o) { o.item = "A1"; o.salesman = "P1"; }, "分店:-3 总店:39"},
        {"blank filters", [](SummaryOptions &o) { o.terminal = "  "; o.item = " "; }, "分店:-3 总店:49"},
        {"a quote in a filter", [](SummaryOptions &o) { o.terminal = "0'1"; }, ""},
        {"the user's warehouses", [](SummaryOptions &o) { o.userWarehousesOnly = true; o.userId = "U2"; }, "分店:-3"},
    };
    // Covers date buckets, filters, the open-bills box and the user's warehouses. Each case gets
    // its own trace so a failure names it.
    for (const auto &c : cases) {
        // Names the failing case in the gtest output.
        SCOPED_TRACE(c.name);
        // kinds[0] stays at its default here; the first case shows that the default takes the open
        // bill 002-0001 in.
        SummaryOptions o;
        o.from = QDate(2024, 3, 1);
        o.to = QDate(2024, 3, 31);
        // reportType 4 gives no date columns (the first case has only warehouse and amount). 1, 2,
        // 3 and 5 add day, month, year and hour, going by the expected rows.
        o.reportType = 4;
        // The date range and reportType are set before choose so that a case can override them, as
        // "from the 6th" does.
        c.choose(o);
        // The column "group_show" selects the rows marked shown, here both chosen rows. The last
        // argument is the caption text.
        const ReportStatement s = buildSummary(posSummary(), o, chosen, "group_show", "按 自定义汇总");
        // Any refusal text is printed when a statement is refused.
        ASSERT_TRUE(s.ok()) << s.refusal.toStdString();
        // The statement is printed on failure. "a quote in a filter" expects no rows, with the
        // statement still accepted: the quote ends up inside the filter value, so terminal "0'1"
        // matches nothing.
        EXPECT_EQ(sortedRows(s.sql), QString::fromUtf8(c.rows)) << s.sql.toStdString();
    }
}

// With only a summed column, the options must still give at least one grouping column, or a date
// bucket must supply one.
TEST_F(PosReports, ASummaryWithoutAGroupingColumnIsRefused)
{
    // The same options object is reused; only reportType changes per pass.
    SummaryOptions o;
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 3, 31);
    // Only an "S" row, so the set itself marks no grouping column.
    const std::vector<GroupRow> sums = {groupRow("金额", "MONEY", "S")};
    // Type 4 has no date bucket and type 5 has the hour bucket.
    for (int type : {4, 5}) {
        // Traces the report type.
        SCOPED_TRACE(type);
        // reportType is the only thing that differs between the two passes.
        o.reportType = type;
        // With no bucket and no "G" row, the statement comes back refused with kNoGroupingText,
        // not with SQL.
        const ReportStatement s = buildSummary(posSummary(), o, sums, "group_show", "按 自定义汇总");
        // Only type 4 should be refused.
        if (type == 4) {
            // The refusal carries the dialog's text.
            EXPECT_EQ(s.refusal, QString::fromUtf8(kNoGroupingText));
        } else {
            // the date columns alone
            ASSERT_TRUE(s.ok());
            // By hour, the rows are grouped by date, hour and weekday only: 39 at 09:00 and 10 at
            // 14:00 on the 5th, and -3 at 10:00 on the 6th.
            EXPECT_EQ(sortedRows(s.sql), "2024-03-05:09:星期二:39 2024-03-05:14:星期二:10 2024-03-06:10:星期三:-3");
        }
    }
}

// Runs each column of set 722 with each report type over the seeded sales. Every statement must
// succeed, total 46, and give only known column names.
TEST_F(PosReports, EveryPresetOfTheSetRunsOverTheSalesView)
{
    // The grouping rows of set 722 as stored in the test database.
    const std::vector<GroupRow> rows = groupSetRows(*db, 722);
    // An empty set would make the loop below prove nothing.
    ASSERT_FALSE(rows.empty());
    // A copy, so the stored rows keep their own show flags for the lettered columns.
    std::vector<GroupRow> all = rows;
    // group_show takes the rows marked shown, so marking all of them tests the widest statement.
    for (GroupRow &r : all)
        r.show = true;
    // A to H are the set's columns; each picks its own rows from the set.
    for (const char *column : {"A", "B", "C", "D", "E", "F", "G", "H", "group_show"})
        for (int type : {5, 1, 2, 3, 4}) {
            // Names the column and report type of a failing pass.
            SCOPED_TRACE(std::string(column) + " " + std::to_string(type));
            SummaryOptions o;
            o.from = QDate(2024, 3, 1);
            o.to = QDate(2024, 3, 31);
            // Only reportType changes across the inner loop.
            o.reportType = type;
            // The caption "x" plays no part in the checks.
            const ReportStatement s = buildSummary(posSummary(), o, QLatin1String(column) == "group_show" ? all : rows,
                                                   QString::fromLatin1(column), "x");
            // No preset may be refused, even without a date bucket.
            ASSERT_TRUE(s.ok()) << s.refusal.toStdString();
            // Runs the statement and keeps its column metadata for the name checks.
            const tovix::ResultSet rs = db->rows(s.sql);
            // Each preset must include the amount column titled 金额, or the sum check below could
            // not run.
            const int money = rs.columnIndex("金额");
            // A negative index means that column is missing.
            ASSERT_GE(money, 0);
            // However the rows are grouped, the amounts must add up to the same total.
            double sum = 0;
            // Adds the amount of each result row.
            for (const auto &row : rs.rows)
                sum += row[size_t(money)].toDouble();
            // 39 + 10 - 3 = 46. The default options take the open bill in, and the period leaves
            // out February's 2.5 and the unuploaded 12.5.
            EXPECT_DOUBLE_EQ(sum, 46);
            // the fields the report sorts and formats by are the set's names
            for (const auto &col : rs.columns)
                EXPECT_TRUE(posSummary().sortFields.contains(col.name) || std::any_of(rows.begin(), rows.end(),
                                [&](const GroupRow &r) { return r.name == col.name; }))
                    << col.name.toStdString();
        }
}

// Loaded in parts, the summary's rows come sorted by the statement in the
// order the report sorted them in after a whole load: by its sort fields
// among the result's columns, in the columns' order.
TEST_F(PosReports, TheStatementSortsAsTheLoadedRowsWereSorted)
{
    // The report loads this summary in parts, so its sorting has to come from the statement's
    // ORDER BY.
    ASSERT_TRUE(posSummary().inParts);
    // The stored rows of set 722, used as they are.
    const std::vector<GroupRow> rows = groupSetRows(*db, 722);
    // A subset of the columns, with hour, day and month.
    for (const char *column : {"A", "B", "D", "G"})
        for (int type : {5, 1, 2}) {
            // Traces the column and the report type.
            SCOPED_TRACE(std::string(column) + " " + std::to_string(type));
            SummaryOptions o;
            o.from = QDate(2024, 3, 1);
            o.to = QDate(2024, 3, 31);
            o.reportType = type;
            // Builds the statement for this column and type.
            const ReportStatement s = buildSummary(posSummary(), o, rows, QString::fromLatin1(column), "x");
            ASSERT_TRUE(s.ok()) << s.refusal.toStdString();
            // The data set is named like the report's main query, AdoQry_Main.
            tovix::data::ClientDataSet sorted("AdoQry_Main");
            // Loads the rows in the order the engine sends them.
            sorted.loadFromResultSet(db->rows(s.sql));
            // With a single row any order would pass, so at least two rows are required.
            ASSERT_GT(sorted.recordCount(), 1);
            // The field names in result order; summarySortFields keeps the sort fields in this
            // order.
            QStringList fields;
            for (int i = 0; i < sorted.fieldCount(); ++i)
                fields << sorted.field(i)->fieldName();
            // Gives the sort fields found among the result's fields, separated by ';'.
            const QString by = summarySortFields(posSummary().sortFields, fields);
            // An empty list would leave nothing to compare.
            ASSERT_FALSE(by.isEmpty());
            // Each row's key is its sort fields' texts joined by '|', listed in the data set's
            // current row order.
            auto keys = [&] {
                QStringList out;
                for (int r = 0; r < sorted.recordCount(); ++r) {
                    // Builds one key per row.
                    QStringList key;
                    for (const QString &f : by.split(u';'))
                        key << sorted.textAt(r, sorted.fieldByName(f)->index());
                    // The key of row r.
                    out << key.join(u'|');
                }
                return out;
            };
            // The keys in the order the rows arrived from the statement.
            const QStringList asSent = keys();
            // Sorting by an index over the same fields must keep every key in place if the
            // statement already sorted that way.
            sorted.setIndexFieldNames(by);
            // Equal lists mean the ORDER BY matches the report's client-side sort.
            EXPECT_EQ(asSent, keys());
        }
}

// On the demo set, every preset's rows, hourly and daily, come in the
// order and with the sums of the same statement over the sales view read as
// a derived table, which SQLite groups and sorts itself: the engine's
// grouping of the view, its groups in the ORDER BY's order and given day
// by day, changes nothing the user sees.
TEST(PosSummaryOnTheDemo, EveryPresetGivesTheRowsSQLiteGroupsItself)
{
    // The database file lives in the temporary directory and is removed with it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    // Copies the schema database into the file, with no data yet.
    tovix::testing::copySchemaDatabase(path, QString());
    // A database opened directly, outside the fixture, so the demo data does not mix with the
    // seeded bills.
    const std::unique_ptr<tovix::sql::Database> db = tovix::sql::Database::open(path);
    const std::unique_ptr<tovix::sql::Session> s = db->newSession();
    // A small demo set: 120 items, 20 members, six days, 1500 bill lines, and today fixed at
    // 2024-03-15 so the dates are fixed.
    tovix::demo::DemoOptions o;
    o.items = 120;
    o.members = 20;
    o.days = 6;
    o.billLines = 1500;
    o.password = QStringLiteral("demo");
    o.today = QDate(2024, 3, 15);
    std::ostringstream text;
    // The demo data comes as one SQL script.
    tovix::demo::writeDemoData(text, o);
    // splitBatches cuts the script into batches that run one at a time. The first failing batch is
    // shown up to 300 characters.
    for (const QString &b : tovix::sql::splitBatches(QString::fromStdString(text.str()))) {
        const tovix::sql::CallResult r = s->run(b);
        ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << b.left(300).toStdString();
    }
    // Reads set 722 from the demo database the same way the report does.
    const tovix::sql::CallResult groups = s->run(groupRowsSql(722));
    // rows must be set, because the result is loaded next.
    ASSERT_TRUE(groups.ok && groups.rows);
    tovix::data::ClientDataSet set;
    set.loadFromResultSet(*groups.rows);
    // Turns the loaded set into grouping rows.
    const std::vector<GroupRow> rows = groupRowsFrom(set);
    // Each preset of the descriptor names its set column; each column is checked by hour and by
    // day.
    for (const SummaryPreset &p : posSummary().presets)
        for (int type : {5, 1}) {
            // Traces the preset's column and the report type.
            SCOPED_TRACE(std::string(p.column) + " " + std::to_string(type));
            SummaryOptions so;
            // Ten days back from today covers all six demo days.
            so.from = o.today.addDays(-10);
            so.to = o.today;
            so.reportType = type;
            // Builds the preset's statement for the period.
            const ReportStatement st = buildSummary(posSummary(), so, rows, QString::fromLatin1(p.column), "x");
            ASSERT_TRUE(st.ok()) << st.refusal.toStdString();
            // The statement as the report runs it, straight over the view.
            const tovix::sql::CallResult view = s->run(st.sql);
            // The same statement, with the view wrapped in a derived table under the same alias,
            // so the columns still resolve.
            QString derived = st.sql;
            // The replacement must hit exactly one place. If there were none, the comparison would
            // run the same text twice.
            ASSERT_EQ(derived.count(QStringLiteral("FROM V_D712 ")), 1);
            derived.replace(QStringLiteral("FROM V_D712 "), QStringLiteral("FROM (SELECT * FROM V_D712) V_D712 "));
            // The statement run over the derived table.
            const tovix::sql::CallResult plain = s->run(derived);
            // Both runs must succeed and return rows; the errors are printed otherwise.
            ASSERT_TRUE(view.ok && view.rows && plain.ok && plain.rows)
                << view.error.toStdString() << plain.error.toStdString();
            // More than one row, so the order is really compared.
            EXPECT_GT(view.rows->rows.size(), 1u);
            // Row lists are compared in order, so the groups, their sums and their order must all
            // match.
            EXPECT_EQ(tovix::testing::rowsOf(*view.rows), tovix::testing::rowsOf(*plain.rows));
        }
}

// The sales view as a plain join of every line to its names, item, unit and
// base unit: the rows the view must keep.
const char *const kPlainSalesView = R"(
CREATE VIEW V_D712_PLAIN AS
SELECT D712.NOID, D712.BDATE,
       CASE DATEDIFF(d, 0, D712.BDATE) % 7 WHEN 0 THEN '星期一' WHEN 1 THEN '星期二' WHEN 2 THEN '星期三'
            WHEN 3 THEN '星期四' WHEN 4 THEN '星期五' WHEN 5 THEN '星期六' ELSE '星期日' END AS BWEEK,
       SUBSTRING(CONVERT(char(19), D712.BDATE, 120), 12, 2) AS hh,
       D712.ZD_ID, D701.ZD_NAME, D712.USER_ID, sys_user.USER_NAME, D712.YW_ID, D1101.YW_NAME,
       D712.CK_ID, D1007.CK_NAME, D712.VIPID, D702.VIPNAME, D712.T,
       D712A.WL_ID AS wl_id, D1801.WL_NAME, D1801.WL_GG, D1801.CLASS_ID, D1003.DW_NAME,
       D712A.SL * ISNULL(D1801DW.ABASE, 1) AS SL,
       D712A.MONEY,
       D712A.SL * D712A.ODJ AS OMONEY,
       D712A.SL * ISNULL(D1801DW.ABASE, 1) * D1801.DJ AS CBMONEY
FROM D712 INNER JOIN D712A ON D712A.NOID = D712.NOID
     INNER JOIN D1801 ON D1801.WL_ID = D712A.WL_ID
     LEFT OUTER JOIN D1801DW ON D1801DW.ADW = D712A.ADW
     LEFT OUTER JOIN D1801DW B ON B.WL_ID = D712A.WL_ID AND B.T = 1
     LEFT OUTER JOIN D1003 ON D1003.DW_ID = B.DW_ID
     LEFT OUTER JOIN D701 ON D701.ZD_ID = D712.ZD_ID
     LEFT OUTER JOIN sys_user ON sys_user.USER_ID = D712.USER_ID
     LEFT OUTER JOIN D1101 ON D1101.YW_ID = D712.YW_ID
     LEFT OUTER JOIN D1007 ON D1007.CK_ID = D712.CK_ID
     LEFT OUTER JOIN D702 ON D702.VIPID = D712.VIPID
WHERE D712.F = 1 AND D712.M = 0)";

// The sales view as it read its items before: every item with its base unit
// in a DISTINCT subquery joined per line, the names joined per line.
const char *const kEarlierSalesView = R"(
CREATE VIEW V_D712_EARLIER AS
SELECT D712.NOID, D712.BDATE,
       CASE DATEDIFF(d, 0, D712.BDATE) % 7 WHEN 0 THEN '星期一' WHEN 1 THEN '星期二' WHEN 2 THEN '星期三'
            WHEN 3 THEN '星期四' WHEN 4 THEN '星期五' WHEN 5 THEN '星期六' ELSE '星期日' END AS BWEEK,
       SUBSTRING(CONVERT(char(19), D712.BDATE, 120), 12, 2) AS hh,
       D712.ZD_ID, D701.ZD_NAME, D712.USER_ID, sys_user.USER_NAME, D712.YW_ID, D1101.YW_NAME,
       D712.CK_ID, D1007.CK_NAME, D712.VIPID, D702.VIPNAME, D712.T,
       D712A.WL_ID AS wl_id, I.WL_NAME, I.WL_GG, I.CLASS_ID, I.DW_NAME,
       D712A.SL * ISNULL(D1801DW.ABASE, 1) AS SL,
       D712A.MONEY,
       D712A.SL * D712A.ODJ AS OMONEY,
       D712A.SL * ISNULL(D1801DW.ABASE, 1) * I.DJ AS CBMONEY
FROM D712 INNER JOIN D712A ON D712A.NOID = D712.NOID
     INNER JOIN (SELECT DISTINCT D1801.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801.CLASS_ID, D1801.DJ,
                        B.ADW AS BASE_ADW, D1003.DW_NAME
                 FROM D1801 LEFT OUTER JOIN D1801DW B ON B.WL_ID = D1801.WL_ID AND B.T = 1
                      LEFT OUTER JOIN D1003 ON D1003.DW_ID = B.DW_ID) I ON I.WL_ID = D712A.WL_ID
     LEFT OUTER JOIN D1801DW ON D1801DW.ADW = D712A.ADW
     LEFT OUTER JOIN D701 ON D701.ZD_ID = D712.ZD_ID
     LEFT OUTER JOIN sys_user ON sys_user.USER_ID = D712.USER_ID
     LEFT OUTER JOIN D1101 ON D1101.YW_ID = D712.YW_ID
     LEFT OUTER JOIN D1007 ON D1007.CK_ID = D712.CK_ID
     LEFT OUTER JOIN D702 ON D702.VIPID = D712.VIPID
WHERE D712.F = 1 AND D712.M = 0)";

// Adds one bill with M 1 and one on an unknown terminal, salesman, cashier, member and warehouse.
// Its lines are in a unit that no longer exists, in no unit, of an item not in D1801, and of item
// A5 with two base units.
TEST_F(PosReports, SalesViewKeepsTheRowsOfThePlainJoin)
{
    // Besides the bills above (a member-less bill, a return, a bill still
    // being uploaded): a top-up bill (M 1); an item without a base unit sold
    // in a unit whose row is gone; a line of an item not in the item table;
    // a salesman and a terminal without their rows; an item of two base units,
    // sold in another item's unit and in its own.
    db->run("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, YW_ID, BDATE, USER_ID, T, F, M) VALUES"
            " ('001-0003','10','001','1','V001',NULL,'2024-03-07 08:00:00','U1',1,1,1),"
            " ('009-0001','30','009','1','V404','P9','2024-03-07 23:59:59','U9',0,1,0);"
            "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, DJ) VALUES ('A4','散装糖','500g','02',1.25),"
            " ('A5','双装','',NULL,3);"
            "INSERT INTO D1801DW (WL_ID, DW_ID, ABASE, T, TM) VALUES ('A5','P',1,1,'6905'), ('A5','X',2,1,'6906');"
            "INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, DJ, MONEY, ZK) VALUES"
            " ('001-0003','A1',1,'10',1,3,3,3,1),"
            " ('009-0001','A4',99,'30',3,1.5,1.4,4.2,0.9333), ('009-0001','A4',NULL,'30',-1,1.5,1.5,-1.5,1),"
            " ('009-0001','ZZ',1,'30',1,1,1,1,1), ('009-0001','A5',2,'30',2,4,4,8,1);"
            "INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, DJ, MONEY, ZK)"
            " SELECT '009-0001', 'A5', ADW, '30', 3, 4, 4, 12, 1 FROM D1801DW WHERE WL_ID = 'A5' AND DW_ID = 'X';");
    // Both views are created in the test database, next to the schema's V_D712.
    db->run(QString::fromUtf8(kPlainSalesView));
    // The variant that reads items through the DISTINCT subquery, which must give the same rows.
    db->run(QString::fromUtf8(kEarlierSalesView));
    // The tie breakers include DW_NAME, so the two rows of an A5 line, one per base unit, come in
    // a fixed order in all three views.
    const char *order = " ORDER BY NOID, wl_id, SL, DW_NAME";
    // The reference rows, with their column metadata.
    const tovix::ResultSet plain = db->rows(QStringLiteral("SELECT * FROM V_D712_PLAIN") + order);
    const tovix::ResultSet view = db->rows(QStringLiteral("SELECT * FROM V_D712") + order);
    // The names are compared position by position, so the column count must match first.
    ASSERT_EQ(view.columns.size(), plain.columns.size());
    for (size_t i = 0; i < plain.columns.size(); ++i)
        EXPECT_EQ(view.columns[i].name, plain.columns[i].name);
    // The table text is compared whole, so rows, cells and nulls must match.
    const QString plainRows = db->table(QStringLiteral("SELECT * FROM V_D712_PLAIN") + order);
    // The schema's view against the plain join.
    EXPECT_EQ(db->table(QStringLiteral("SELECT * FROM V_D712") + order), plainRows);
    // The view reading items through the DISTINCT subquery must match as well.
    EXPECT_EQ(db->table(QStringLiteral("SELECT * FROM V_D712_EARLIER") + order), plainRows);
    // the cases are there: the missing unit, the two base units, no member,
    // the return, the names missing
    EXPECT_TRUE(plainRows.contains(QStringLiteral(":A4:散装糖:500g:02:null:3:")));
    // A5's line in unit ADW 2, which has 12 pieces (see the detail test), counts 2 × 12 = 24. It
    // appears once under each base unit name, 瓶 here.
    EXPECT_TRUE(plainRows.contains(QStringLiteral(":A5:双装::null:瓶:24:")));
    // The same line under A5's second base unit.
    EXPECT_TRUE(plainRows.contains(QStringLiteral(":A5:双装::null:箱:24:")));
    // The open bill of 002 has null salesman and member columns and T false.
    EXPECT_TRUE(plainRows.contains(QStringLiteral(":002:前台二号:U2:李收银:null:null:10:总店:null:null:false:A2:")));
    // The return of A4 keeps its -1, as no unit row exists for it.
    EXPECT_TRUE(plainRows.contains(QStringLiteral(":A4:散装糖:500g:02:null:-1:")));
    // Terminal 009 and the others without rows keep their ids, with null names. The item ZZ is
    // dropped by the inner join to D1801.
    EXPECT_TRUE(plainRows.contains(QStringLiteral(":009:null:U9:null:P9:null:30:null:V404:null:")));
    // F 0 (001-0002) and M 1 (001-0003) keep a bill out of the view.
    EXPECT_FALSE(plainRows.contains(QStringLiteral("001-0002")) || plainRows.contains(QStringLiteral("001-0003")));
}

// The March period shared by the detail tests. Other options keep their defaults.
DetailOptions marchOptions()
{
    DetailOptions o;
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 3, 31);
    return o;
}

// Each case gives the expected groupid:OID of every row. Group 0 is a group's head, 1 a line, 2
// the group's subtotal and 4 the grand total, whose amount is checked.
TEST_F(PosReports, DetailCallGroupsTheLinesThroughSysM)
{
    // total is the MONEY of the groupid 4 row.
    const struct {
        const char *name;
        int tag;
        std::function<void(DetailOptions &)> choose;
        const char *groups; // groupid:OID of every row
        double total;
    } cases[] = {
        {"by warehouse", 1, [](DetailOptions &) {}, "0:10 1:10 1:10 1:10 2:10 0:20 1:20 1:20 2:20 4:", 46},
        {"by terminal, closed only", 2, [](DetailOptions &o) { o.kinds[0] = false; },
         "0:001 1:001 1:001 2:001 0:003 1:003 1:003 2:003 4:", 36},
        {"by salesman", 3, [](DetailOptions &) {}, "0:P1 1:P1 1:P1 1:P1 1:P1 2:P1 0:<空> 1:<空> 2:<空> 4:", 46},
        {"by item", 4, [](DetailOptions &o) { o.warehouse = "10"; }, "0:A1 1:A1 1:A1 2:A1 0:A2 1:A2 2:A2 4:", 49},
        {"by cashier", 5, [](DetailOptions &o) { o.cashier = "U2"; }, "0:U2 1:U2 2:U2 4:", 10},
        {"by member", 6, [](DetailOptions &o) { o.terminal = "001"; o.item = "A1"; o.salesman = "P1"; },
         "0:V001 1:V001 1:V001 2:V001 4:", 39},
        {"a quote in a filter", 1, [](DetailOptions &o) { o.terminal = "0'1"; }, "", 0},
    };
    // Covers the six valid tags, some filters and a quote in a filter.
    for (const auto &c : cases) {
        // Traces the case name.
        SCOPED_TRACE(c.name);
        DetailOptions o = marchOptions();
        // The open bills are taken in unless a case clears kinds[0].
        o.kinds[0] = true;
        // Filters are applied after the defaults.
        c.choose(o);
        // The tag picks the grouping column; "x" is the button caption.
        const ReportStatement s = buildDetailCall(posDetail(), o, c.tag, "x");
        // Tags 1 to 6 must all build a statement.
        ASSERT_TRUE(s.ok());
        // The inner query sits inside quotes as @sqltext, so its own quotes are doubled.
        EXPECT_TRUE(s.sql.startsWith("exec SYS_M @PARAM=1,@sqltext=' SELECT 1 as t,D712.bdate,D712.noid,"));
        // SYS_M's result comes back as one result set.
        const tovix::ResultSet rs = db->rows(s.sql);
        QStringList groups;
        double total = 0;
        // Columns are looked up by name, so their order does not matter.
        const int gid = rs.columnIndex("groupid"), oid = rs.columnIndex("OID"), money = rs.columnIndex("MONEY");
        for (const auto &row : rs.rows) {
            // The grand total (groupid 4) has no group, so only "4:" is recorded for it.
            groups << row[size_t(gid)].toString() + u':' +
                          (row[size_t(gid)].toInt() == 4 ? QString() : row[size_t(oid)].toString());
            // Only the grand total carries the total amount checked.
            if (row[size_t(gid)].toInt() == 4)
                total = row[size_t(money)].toDouble();
        }
        // Rows come grouped in SYS_M's order; null salesmen form the group <空>.
        EXPECT_EQ(groups.join(u' '), QString::fromUtf8(c.groups));
        // The amount on the groupid 4 row.
        EXPECT_DOUBLE_EQ(total, c.total);
    }
    // Tag 7 maps to no column, so no statement is built.
    EXPECT_TRUE(buildDetailCall(posDetail(), marchOptions(), 7, "x").sql.isEmpty());
}

// The caption for base units, and the conversion of each line in unit ADW 2 to pieces.
TEST_F(PosReports, DetailBaseUnitsAndTheDescription)
{
    DetailOptions o = marchOptions();
    o.item = "A1";
    o.baseUnits = true;
    // The caption states the 31-day period and the unit choice; the item filter does not appear in
    // it.
    const ReportStatement s = buildDetailCall(posDetail(), o, 4, "x");
    EXPECT_EQ(s.caption, " ●开单日期:03-01 至 03-31 (31天)  ●单位:<主单位>");
    // a case of 12 sold for 33: 12 pieces at 2.75; a line of quantity 0 keeps its price
    const tovix::ResultSet rs = db->rows(buildDetailCall(posDetail(), marchOptions(), 1, "x").sql);
    QStringList lines;
    // Only line rows (groupid 1), so subtotals do not mix in.
    for (const auto &row : rs.rows)
        if (row[size_t(rs.columnIndex("groupid"))].toInt() == 1)
            lines << QStringList{row[size_t(rs.columnIndex("DW_NAME"))].toString(),
                                 QString::number(row[size_t(rs.columnIndex("SL"))].toDouble()),
                                 QString::number(row[size_t(rs.columnIndex("SL_BASE"))].toDouble()),
                                 QString::number(row[size_t(rs.columnIndex("DJ_BASE"))].toDouble()),
                                 row[size_t(rs.columnIndex("DW_BASE"))].toString()}
                                 .join(u':');
    // Sorted, so SYS_M's row order does not matter.
    std::sort(lines.begin(), lines.end());
    // 33 / 12 = 2.75 for the case line. The line of quantity 0 keeps DJ_BASE 1 rather than a
    // quotient over 0.
    EXPECT_EQ(lines.join(u' '), "瓶:-1:-1:3:瓶 瓶:0:0:1:瓶 瓶:2:2:3:瓶 瓶:4:4:2.5:瓶 箱:1:12:2.75:瓶");
}

// For both report codes, refreshing after the dialog was cancelled shows kNoStatementText and
// loads no rows.
TEST_F(PosReports, RefreshBeforeTheFirstChoiceAsksForIt)
{
    // 721 is the detail and 722 the summary.
    for (int code : {721, 722}) {
        SCOPED_TRACE(code);
        // Clears the messages so lastText comes from this pass.
        sink->clear();
        // No onDialog is set, so the first dialog is cancelled.
        auto *report = openHosted<TFrm_Base_Qry>(code); // the dialog cancelled
        ASSERT_TRUE(report);
        // Refresh with no options chosen yet.
        report->Act_Refresh->trigger();
        EXPECT_EQ(sink->lastText(), kNoStatementText);
        // The query may be inactive; either way it must hold no rows.
        EXPECT_EQ(report->AdoQry_Main->active() ? report->AdoQry_Main->recordCount() : 0, 0);
    }
}

TEST_F(PosReports, SummaryByWarehouseAsTheUserPressesIt)
{
    // Fixes today at 2024-03-20 so the dialog's default dates are known.
    db->clock().set(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    QString dates;
    // Runs inside the options dialog as the report opens it.
    onDialog = [&](TFrm_Base &f) {
        auto *d = qobject_cast<TV722GF *>(&f);
        ASSERT_TRUE(d);
        // Records the default period for the check after the report opens.
        dates = d->BDATE->value().toString(Qt::ISODate) + u' ' + d->EDATE->value().toString(Qt::ISODate);
        // By default the dialog opens with RB5 on and the open-bills box ticked.
        EXPECT_TRUE(d->findChild<QRadioButton *>("RB5")->isChecked());
        EXPECT_TRUE(d->CHKF->isChecked());
        // The terminal and cashier fields must be there.
        ASSERT_TRUE(d->ZD_ID && d->USER_ID);
        // Picks RB4, then presses BTN3.
        d->findChild<QRadioButton *>("RB4")->setChecked(true);
        click(*d, "BTN3");
    };
    // Opening 722 shows the dialog, then loads the rows.
    auto *report = openHosted<TV722G>(722);
    ASSERT_TRUE(report);
    // The period runs from the first of the month to today.
    EXPECT_EQ(dates, "2024-03-01 2024-03-20");
    // The warehouse column, then amounts and profit, in this order.
    EXPECT_EQ(titles(*report->DBGridEh), (QStringList{"仓库", "原价金额", "金额", "本金", "盈利"}));
    auto &rows = *report->AdoQry_Main;
    // One row for each warehouse.
    ASSERT_EQ(rows.recordCount(), 2);
    // The first row must be warehouse 分店, by the sort order.
    rows.first();
    // sorted by the warehouse
    EXPECT_EQ(rows.fieldByName("仓库")->asString(), "分店");
    // 49 - 3 = 46, with the open bill included.
    EXPECT_DOUBLE_EQ(rows.sum("金额"), 46);
    // The grouping column is 100 wide.
    EXPECT_EQ(report->DBGridEh->findColumn("仓库")->Width, 100);
    // The condition label starts with the grouping and the period.
    EXPECT_TRUE(report->Lab_Condition->text().startsWith("●按 【仓库】   ●开单日期:03-01 至 03-20"));
}

// For each unit setting, checks the unit column shown, and checks that subtotal and total rows
// leave price and rate blank.
TEST_F(PosReports, DetailShowsTheChosenUnitsAndNoSumsOfPrices)
{
    // Fixes today so the default period is known.
    db->clock().set(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    const struct {
        bool severalUnits, baseUnits;
        QStringList shown; // of 数量, 售价 and the unit columns
    } cases[] = {
        {true, false, {"单据单位", "数量", "售价"}},
        {true, true, {"主单位", "数量", "售价"}},
        {false, false, {"主单位", "数量", "售价"}},
    };
    for (const auto &c : cases) {
        // Traces the two flags as digits.
        SCOPED_TRACE(std::to_string(c.severalUnits) + std::to_string(c.baseUnits));
        // GPARAM4 is the setting read here for several units; RB1 is enabled only when it is set.
        U_glo().GPARAM4 = c.severalUnits;
        // Removes the stored choices so each case starts from the dialog's defaults.
        QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
        // Picks RB1 or RB2 only when they can be chosen, then presses BTN1.
        onDialog = [&](TFrm_Base &f) {
            auto *d = qobject_cast<TV722MF *>(&f);
            ASSERT_TRUE(d);
            // Without several units, RB1 is disabled.
            EXPECT_EQ(d->RB1->isEnabled(), c.severalUnits);
            if (c.severalUnits)
                (c.baseUnits ? d->RB2 : d->RB1)->setChecked(true);
            click(*d, "BTN1");
        };
        // 721 opens the detail report.
        auto *report = openHosted<TV722M>(721);
        ASSERT_TRUE(report);
        QStringList shown;
        // Keeps only the unit, quantity and price titles, in grid order.
        for (const QString &t : titles(*report->DBGridEh))
            if (QStringList{"单据单位", "主单位", "数量", "售价"}.contains(t))
                shown << t;
        EXPECT_EQ(shown, c.shown);
        // the list price and the rate are no sums on the subtotal and total rows
        auto &rows = *report->AdoQry_Main;
        auto *grid = report->DBGridEh;
        // Finds a column by field name, ignoring case; -1 if absent.
        const auto columnOf = [grid](const char *field) {
            for (int i = 0; i < grid->columnCount(); ++i)
                if (grid->column(i)->FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        // The list price field and the discount rate field.
        const int priceCol = columnOf("MONEY_SEND"), rateCol = columnOf("ZK");
        ASSERT_GE(priceCol, 0);
        ASSERT_GE(rateCol, 0);
        // Check every row of the result.
        for (int r = 0; r < rows.recordCount(); ++r) {
            // The row's groupid decides the check.
            const int groupId = rows.valueAt(r, rows.fieldByName("groupid")->index()).toInt();
            // Subtotal and total rows (groupid 2 and 4) show no summed price or rate.
            if (groupId > 1) {
                EXPECT_EQ(grid->cellText(r, priceCol), "") << r;
                EXPECT_EQ(grid->cellText(r, rateCol), "") << r;
            } else if (groupId == 1) {
                // Line rows keep their price.
                EXPECT_NE(grid->cellText(r, priceCol), "") << r;
            }
        }
    }
}

// Dialogs destroyed at the end of the block store their choices; new ones load them in InitForm.
TEST_F(PosReports, TheDialogsKeepTheirChoices)
{
    {
        // The summary dialog clears the box and picks RB2.
        TV722GF summary;
        summary.InitForm();
        // These choices must come back in the new dialog.
        summary.CHKF->setChecked(false);
        summary.RB2->setChecked(true);
        // The detail dialog stores its box under CHKF too.
        TV722MF detail;
        detail.InitForm();
        detail.CHKF->setChecked(false);
    }
    // A new dialog reads the stored choices.
    TV722GF summary;
    summary.InitForm();
    // The box stays cleared.
    EXPECT_FALSE(summary.CHKF->isChecked());
    EXPECT_TRUE(summary.RB2->isChecked());
    // RB2 replaces the default RB5.
    EXPECT_FALSE(summary.findChild<QRadioButton *>("RB5")->isChecked());
    TV722MF detail;
    detail.InitForm();
    // The detail dialog gets its box back cleared as well.
    EXPECT_FALSE(detail.CHKF->isChecked());
}

} // namespace

namespace {

// Saves images of both dialogs and both reports into the folder named by TOVIX_FORM_SHOTS, or
// skips when it is not set.
TEST_F(PosReports, Screenshots)
{
    // The folder comes from the environment.
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    // No folder means no images.
    if (folder.isEmpty())
        GTEST_SKIP();
    // Fixed clock and several units, so the images show the same content each run.
    db->clock().set(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    U_glo().GPARAM4 = true;
    // Shows the widget, lets events settle, and saves it as name.png.
    const auto shot = [&](QWidget &w, const char *name) {
        w.show();
        settle();
        w.grab().save(QString(folder) + u'/' + QLatin1String(name) + ".png");
    };
    // Shoots each dialog, then presses BTN2 on the summary dialog and BTN1 on the detail dialog.
    onDialog = [&](TFrm_Base &f) {
        shot(f, qobject_cast<TV722GF *>(&f) ? "pos_summary_dialog" : "pos_detail_dialog");
        click(f, qobject_cast<TV722GF *>(&f) ? "BTN2" : "BTN1");
    };
    // The summary is opened, resized and shot.
    auto *summary = openHosted<TV722G>(722);
    summary->resize(900, 500);
    shot(*summary, "pos_summary");
    // The detail gets a wider window.
    auto *detail = openHosted<TV722M>(721);
    detail->resize(1000, 500);
    shot(*detail, "pos_detail");
}

} // namespace
