// The report statements run against the engine on fixture documents: the
// summaries' columns and totals and the detail calls of SYS_M and SYS_MX.
#include "modules/trade/reports/report_statements.h"
#include "modules/trade/tests/trade_documents_seed.h"
#include "platform/data/client_dataset.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/report_form_test.h"
#include "tests/support/result_rows.h"

#include <algorithm>

using namespace tovix::trade;
using tovix::testing::columnNames;
using tovix::testing::groupSetRows;
using tovix::testing::Rows;
using tovix::testing::rowsOf;

namespace {

class ReportStatements : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        tovix::trade::testing::seedReportDocuments(*db);
        tovix::trade::testing::seedSummaryColumns(*db);
    }

    static SummaryOptions march()
    {
        SummaryOptions o;
        o.from = QDate(2024, 3, 1);
        o.to = QDate(2024, 3, 31);
        o.costVisible = true;
        o.userId = QStringLiteral("TEST");
        return o;
    }

    tovix::ResultSet summary(const SummarySide &side, const SummaryOptions &o, const QString &column = "A")
    {
        const int set = o.movements ? side.report.sources[0].groupSet : side.module;
        const ReportStatement s = buildSummary(side, o, groupSetRows(*db, set), column, QStringLiteral("按 [客户]"));
        EXPECT_TRUE(s.ok()) << s.refusal.toStdString();
        return db->rows(s.sql);
    }

    // Rows in order, cells without surrounding blanks (the daily close's blank names).
    static Rows sorted(Rows r)
    {
        for (auto &row : r)
            for (QString &cell : row)
                cell = cell.trimmed();
        std::sort(r.begin(), r.end());
        return r;
    }
};

TEST_F(ReportStatements, SalesByCustomerDailyOverCashSalesAndReturns)
{
    SummaryOptions o = march();
    o.kinds = {true, false, true, false};
    const auto rs = summary(salesSummary(), o);
    EXPECT_EQ(columnNames(rs), (QStringList{"开单日期", "客户", "数量", "销售额", "成本", "毛利"}));
    EXPECT_EQ(sorted(rowsOf(rs)), (Rows{{"2024-03-05", "甲公司", "10", "30", "20", "10"},
                                        {"2024-03-07", "甲公司", "-4", "-12", "-8", "-4"}}));
    // monthly, every kind: the delivery in cases counts in base units, the
    // unapproved delivery and February's sale do not, the daily close does
    o.kinds = {true, true, true, true};
    o.reportType = 2;
    EXPECT_EQ(sorted(rowsOf(summary(salesSummary(), o))),
              (Rows{{"2024", "3", "", "3", "15", "12", "3"}, {"2024", "3", "甲公司", "18", "48", "36", "12"}}));
    // without a date column, by item (preset C): summed columns beside the grouped one
    o.reportType = 4;
    EXPECT_EQ(sorted(rowsOf(summary(salesSummary(), o, "C"))), (Rows{{"A1", "18", "48"}, {"A2", "3", "15"}}));
}

TEST_F(ReportStatements, SummaryChoicesNarrowTheRows)
{
    struct Case {
        const char *name;
        std::function<void(SummaryOptions &)> change;
        Rows rows;
    };
    const Case cases[] = {
        {"NoCostRight", [](SummaryOptions &o) { o.costVisible = false; }, {{"", "3", "15", "0", "0"},
                                                                            {"甲公司", "18", "48", "0", "0"}}},
        {"UsersWarehousesOnly", [](SummaryOptions &o) { o.userWarehousesOnly = true; },
         {{"", "3", "15", "12", "3"}, {"甲公司", "6", "18", "12", "6"}}},
        {"WarehouseFilter", [](SummaryOptions &o) { o.warehouse = "02"; }, {{"甲公司", "12", "30", "24", "6"}}},
        // the daily close ignores the customer and salesman filters, not the item
        {"CustomerAndSalesmanFilters", [](SummaryOptions &o) { o.partner = "K1"; o.salesman = "Y2"; },
         {{"", "3", "15", "12", "3"}}},
        {"ItemFilter", [](SummaryOptions &o) { o.item = "A1"; }, {{"甲公司", "18", "48", "36", "12"}}},
        {"LastDayOfFebruaryWhole", [](SummaryOptions &o) { o.from = QDate(2024, 2, 1); o.to = QDate(2024, 2, 29); },
         {{"乙'公司", "2", "10", "8", "2"}}},
        {"QuoteInAFilterValue", [](SummaryOptions &o) { o.from = QDate(2024, 2, 1); o.partner = "K'2"; },
         {{"", "3", "15", "12", "3"}, {"乙'公司", "2", "10", "8", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SummaryOptions o = march();
        o.reportType = 4;
        c.change(o);
        EXPECT_EQ(sorted(rowsOf(summary(salesSummary(), o))), c.rows);
    }
}

TEST_F(ReportStatements, PurchaseSummaryAndOrders)
{
    SummaryOptions o = march();
    EXPECT_EQ(sorted(rowsOf(summary(purchaseSummary(), o))),
              (Rows{{"2024-03-02", "丙工厂", "20", "40"}, {"2024-03-03", "丙工厂", "10", "40"},
                    {"2024-03-04", "丙工厂", "-5", "-10"}}));
    o.costVisible = false;
    o.reportType = 4;
    EXPECT_EQ(rowsOf(summary(purchaseSummary(), o)), (Rows{{"丙工厂", "25", "0"}}));

    // orders: base quantities against what was delivered
    o = march();
    o.movements = false;
    o.reportType = 4;
    EXPECT_EQ(sorted(rowsOf(summary(salesSummary(), o))), (Rows{{"A1", "34", "22"}}));
    o.states = {false, true, true, true}; // open only
    EXPECT_EQ(rowsOf(summary(salesSummary(), o)), (Rows{{"A1", "24", "12"}}));
    o.states = {true, false, true, true}; // done only
    EXPECT_EQ(rowsOf(summary(salesSummary(), o)), (Rows{{"A1", "10", "10"}}));
}

TEST_F(ReportStatements, SummaryRefusalsAndDescription)
{
    const std::vector<GroupRow> rows = groupSetRows(*db, 270);
    struct Case {
        const SummarySide *side;
        std::function<void(SummaryOptions &)> change;
        const char *refusal;
    };
    const Case cases[] = {
        {&salesSummary(), [](SummaryOptions &o) { o.kinds = {false, false, false, false}; },
         "<现款销售、销售出货、销售退货、POS销售> 至少选择一项以上进行查询"},
        {&purchaseSummary(), [](SummaryOptions &o) { o.kinds = {false, false, false, true}; },
         "<现款采购、采购收货、采购退货> 至少选择一项以上进行查询"},
        {&salesSummary(), [](SummaryOptions &o) { o.movements = false; o.states = {false, false, true, true}; },
         "<已完成、未完成>  至少选择一项以上进行查询"},
        {&salesSummary(), [](SummaryOptions &o) { o.movements = false; o.states = {true, true, false, false}; },
         "<未中止、中止> 至少选择一项以上进行查询"},
        {&salesSummary(), [](SummaryOptions &o) { o.from = QDate(2024, 4, 1); }, "开始日期不能大于结束日期!"},
    };
    for (const Case &c : cases) {
        SummaryOptions o = march();
        c.change(o);
        const ReportStatement s = buildSummary(*c.side, o, rows, "A", "按 [客户]");
        EXPECT_EQ(s.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(s.sql.isEmpty());
    }
    SummaryOptions o = march();
    o.kinds = {true, false, true, true};
    const ReportStatement s = buildSummary(salesSummary(), o, rows, "A", "按 [客户]");
    EXPECT_EQ(s.caption, "●按 [客户]   ●数据来源->实际收退:现款销售/销售退货/ ●开单日期:03-01 至 03-31 (31天)"
                         "   ●单位:以<主单位>进行汇总");
    EXPECT_TRUE(s.sql.startsWith("SELECT CK_ID INTO #TCK  FROM D1007;"));
    EXPECT_TRUE(s.sql.contains(";select convert(char(10),BDATE,20) as 开单日期"));
    EXPECT_TRUE(s.sql.endsWith(";DROP TABLE #TCK "));
    EXPECT_TRUE(s.sql.contains(" and (d8102.C = 1) "));
    o.userWarehousesOnly = true;
    EXPECT_TRUE(buildSummary(salesSummary(), o, rows, "A", "").sql.startsWith(
        "SELECT CK_ID INTO #TCK  FROM sys_USER_CK WHERE (user_id='TEST');"));
    // no grouping column and no date column: the statement ends in "group by "
    // (then the drops of its tables), which the database refuses
    o.reportType = 4;
    const ReportStatement bare = buildSummary(salesSummary(), o, {{.name = "数量", .sql = "sl", .groupClass = "S",
                                                                    .presets = {true}}},
                                              "A", "");
    EXPECT_TRUE(bare.sql.endsWith("group by ;DROP TABLE #TWL;DROP TABLE #TCK "));
    EXPECT_THROW(db->rows(bare.sql), std::exception);
}

// Without a date column the daily closes are summed by warehouse and item
// (or by head, when the report reads nothing of their items but the class)
// before they meet the item tables; as first written, by year (one year
// here), each line meets them. Every grouping gives the same rows both ways:
// closes of both
// warehouses, an item twice in one close, one written in other case, one with
// two base units, one without a class (dropped), prices with many places.
TEST_F(ReportStatements, ClosesSummedFirstGiveTheLineByLineRows)
{
    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS) VALUES ('A3','橙汁','1L','11',1),"
            " ('A4','无类',NULL,'99',1);"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (4,'A3','P',1,1,'694'), (5,'A3','X',6,1,'695'),"
            " (6,'A4','P',1,1,'696');"
            "SET IDENTITY_INSERT D1801DW OFF;"
            "INSERT INTO D713 (NOID, CK_ID, BDATE) VALUES ('P2','02','2024-03-09 22:30'), ('P3','01','2024-03-20'),"
            " ('P4','02','2024-04-01');"
            "INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, SMONEY, MONEY) VALUES"
            " ('P2','A1',1,'02',2,3.3333,6.6,4.4), ('P2','A1',1,'02',1.5,3.3333,4.9,3.1), ('P2','A3',4,'02',7,1.25,8.75,5),"
            " ('P3','a1',1,'01',3.3333,1.1111,3.7,2.9), ('P3','A2',3,'01',1,6,6,4.8), ('P3','A4',6,'01',5,1,5,4),"
            " ('P4','A2',3,'02',9,9,81,60);");
    const QString groups[] = {"KG_NAME", "bm_name", "YW_NAME", "CK_NAME", "CBIG", "CSMA", "WL_ID", "WL_NAME", "WL_GG",
                              "dw_name"};
    for (const QString &g : groups) {
        std::vector<GroupRow> rows{{.name = "组", .sql = g, .groupClass = "G", .presets = {true}}};
        for (const char *sum : {"sl", "Omoney", "ZMONEY", "money", "BJ", "YL"})
            rows.push_back({.name = QString::fromLatin1(sum) + "_", .sql = sum, .groupClass = "S", .presets = {true}});
        for (const bool everyKind : {false, true}) {
            SCOPED_TRACE((g + (everyKind ? " every kind" : " closes only")).toStdString());
            SummaryOptions o = march();
            if (!everyKind)
                o.kinds = {false, false, false, true};
            o.reportType = 3;
            o.itemsPerLine = true;
            const ReportStatement byLine = buildSummary(salesSummary(), o, rows, "A", "");
            o.reportType = 4;
            o.itemsPerLine = false;
            const ReportStatement byItem = buildSummary(salesSummary(), o, rows, "A", "");
            // the items' columns summed by warehouse and item, the others by head (and class)
            const bool itemRead = QStringList{"WL_ID", "WL_NAME", "WL_GG", "dw_name"}.contains(g);
            ASSERT_EQ(byItem.sql.contains("GROUP BY M.CK_ID, L.WL_ID"), itemRead);
            ASSERT_EQ(byItem.sql.contains("GROUP BY M.BDATE"), !itemRead);
            ASSERT_FALSE(byLine.sql.contains("GROUP BY M."));
            Rows lines = rowsOf(db->rows(byLine.sql));
            for (auto &row : lines)
                row.erase(row.begin()); // the year
            const Rows items = rowsOf(db->rows(byItem.sql));
            EXPECT_EQ(sorted(items), sorted(lines));
            EXPECT_FALSE(items.empty());
        }
    }
    // a column that reads the close's number keeps the lines apart
    SummaryOptions o = march();
    o.reportType = 4;
    EXPECT_FALSE(buildSummary(salesSummary(), o, {{.name = "单号", .sql = "noid", .groupClass = "G", .presets = {true}}},
                              "A", "")
                     .sql.contains("GROUP BY M.CK_ID, L.WL_ID"));
}

// The documents and the daily closes meeting the item, unit and class tables
// joined once per report, the closes summed by head (and class code) where
// the report reads nothing of their items but the class, and the documents'
// lines summed by head (and class code) where it reads nothing of their
// items, give the rows of the statement as first written (every line looked
// up itself), for every grouping column and a few together, by day and
// without a date, closes alone and beside the documents: an item with two
// base units of one name (doubled), one without a class (dropped), one
// written in other case, two closes of one day in two warehouses, one not
// the user's; two classes of one name in two big classes of one name, one
// item's class code written in other case, a third class.
TEST_F(ReportStatements, ItemsJoinedOnceGiveTheRowsAsFirstWritten)
{
    db->run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('2','饮料','Z'), ('2X','汽水','2'),"
            " ('3','日化','Z'), ('31','洗衣粉','3');"
            "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, CLASS_ID, WL_YS) VALUES ('A3','橙汁','1L','2x',1),"
            " ('A4','无类',NULL,'99',1), ('A5','洗衣粉','1kg','31',1);"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (4,'A3','P',1,1,'694'),"
            " (5,'A3','P',6,1,'695'), (6,'A4','P',1,1,'696'), (7,'A5','P',1,1,'697');"
            "SET IDENTITY_INSERT D1801DW OFF;"
            "INSERT INTO D8102A (NOID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY, DJ, MONEY) VALUES"
            " ('S1','A3',5,'01',2,7,14,5,10), ('S2','a4',6,'02',3,1.1111,3.33,1,3), ('S2','a1',1,'02',1,3,3,2,2),"
            " ('S2','A5',7,'02',4,2.5,10,1.75,7);"
            "INSERT INTO D8103A (NOID, D8102AID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY, DJ, MONEY) VALUES"
            " ('R1',1,'A3',4,'01',1,7,7,5,5), ('R1',1,'A4',6,'01',1,1,1,1,1);"
            "INSERT INTO D713 (NOID, CK_ID, BDATE) VALUES ('P2','02','2024-03-09 22:30'), ('P3','01','2024-03-09 22:30');"
            "INSERT INTO D713A (NOID, WL_ID, ADW, CK_ID, SL, ODJ, SMONEY, MONEY) VALUES"
            " ('P2','A1',1,'02',2,3.3333,6.6,4.4), ('P2','a3',4,'02',7,1.25,8.75,5), ('P2','A4',6,'02',5,1,5,4),"
            " ('P3','A2',3,'01',1.5,6,9,7.2), ('P3','A3',4,'01',1,1.25,1.25,1), ('P3','A5',7,'01',2,1.5,3,2.2);");
    struct Source {
        const char *name;
        std::array<bool, 4> kinds;
        bool userWarehousesOnly;
    };
    // (the user's warehouses: 01 only)
    const Source sources[] = {{"every kind", {true, true, true, true}, false},
                              {"closes alone", {false, false, false, true}, false},
                              {"the user's warehouses", {true, true, true, true}, true}};
    // each column alone, and a few together (the custom selection)
    const QStringList groups[] = {{"KG_NAME"}, {"bm_name"}, {"YW_NAME"}, {"CK_NAME"}, {"CBIG"},
                                  {"CSMA"},    {"CID_S"},   {"CID_B"},   {"WL_ID"},   {"WL_NAME"},
                                  {"WL_GG"},   {"dw_name"}, {"C"},       {"noid"},    {"CK_NAME", "CBIG"},
                                  {"noid", "CSMA", "CID_B"}, {"KG_NAME", "CK_NAME"}, {"CK_NAME", "WL_ID"}};
    for (const Source &src : sources) {
        for (const QStringList &g : groups) {
            std::vector<GroupRow> rows;
            for (const QString &c : g)
                rows.push_back({.name = "组" + c, .sql = c, .groupClass = "G", .presets = {true}});
            for (const char *sum : {"sl", "Omoney", "ZMONEY", "money", "BJ", "YL"})
                rows.push_back(
                    {.name = QString::fromLatin1(sum) + "_", .sql = sum, .groupClass = "S", .presets = {true}});
            for (const int reportType : {1, 4}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, report type %3")
                                 .arg(QLatin1String(src.name), g.join('+'))
                                 .arg(reportType)
                                 .toStdString());
                SummaryOptions o = march();
                o.kinds = src.kinds;
                o.userWarehousesOnly = src.userWarehousesOnly;
                o.reportType = reportType;
                const ReportStatement faster = buildSummary(salesSummary(), o, rows, "A", "");
                o.itemsPerLine = true;
                const ReportStatement asWritten = buildSummary(salesSummary(), o, rows, "A", "");
                ASSERT_NE(faster.sql, asWritten.sql);
                // summed by head (and class) unless the report reads the closes' items
                bool byHead = true;
                for (const QString &c : g)
                    byHead = byHead && !QStringList{"WL_ID", "WL_NAME", "WL_GG", "dw_name"}.contains(c);
                EXPECT_EQ(faster.sql.contains("GROUP BY M.BDATE"), byHead);
                EXPECT_EQ(faster.sql.contains("GROUP BY M.CK_ID, L.WL_ID"), !byHead && reportType == 4);
                // the documents' lines summed by head unless the report reads their items or classes,
                // by class code when it reads their classes
                bool docsByHead = src.kinds[0], byClass = false;
                for (const QString &c : g) {
                    docsByHead = docsByHead && QStringList{"KG_NAME", "bm_name", "YW_NAME", "CK_NAME", "C", "noid"}
                                                   .contains(c);
                    byClass = byClass || QStringList{"CID_S", "CID_B", "CBIG", "CSMA"}.contains(c);
                }
                EXPECT_EQ(faster.sql.contains("GROUP BY d8102.noid"), docsByHead);
                EXPECT_EQ(faster.sql.contains("GROUP BY d8102.bdate"), src.kinds[0] && byHead && byClass);
                EXPECT_FALSE(faster.sql.contains("GROUP BY M.BDATE, D1801.CBIG"));
                const Rows expected = sorted(rowsOf(db->rows(asWritten.sql)));
                EXPECT_EQ(sorted(rowsOf(db->rows(faster.sql))), expected);
                EXPECT_FALSE(expected.empty());
            }
        }
    }
}

// --- detail reports

DetailOptions detailMarch()
{
    DetailOptions o;
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 3, 31);
    o.costVisible = true;
    o.userId = QStringLiteral("TEST");
    return o;
}

std::vector<QString> column(const tovix::ResultSet &rs, const char *name)
{
    std::vector<QString> out;
    for (size_t r = 0; r < rs.rows.size(); ++r)
        out.push_back(tovix::testing::cellText(rs.value(r, QString::fromLatin1(name))));
    return out;
}

using V = std::vector<QString>;

TEST_F(ReportStatements, SalesDetailCallByCustomerOverCashSales)
{
    DetailOptions o = detailMarch();
    o.kinds = {true, false, false};
    const ReportStatement s = buildDetailCall(salesDetail(), o, 1, "1.按 【客户】");
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(s.sql.startsWith("SELECT CK_ID INTO #TCK  FROM D1007;exec SYS_M @PARAM=1,@sqltext=' SELECT * FROM ("));
    EXPECT_TRUE(s.sql.contains(" and (D8102.C = 1) "));
    EXPECT_TRUE(s.sql.contains("isnull(d1801.wl_gg,'''')"));
    EXPECT_TRUE(s.sql.endsWith("order by oid,bdate,noid;DROP TABLE #TCK '"));
    EXPECT_EQ(s.caption, "●1.按 【客户】   ●数据来源->实际出货:现款销售/ ●开单日期:03-01 至 03-31 (31天)   ●单位:单据单位");
    const auto rs = db->rows(s.sql);
    EXPECT_EQ(column(rs, "groupid"), (V{"0", "1", "2", "4"}));
    EXPECT_EQ(column(rs, "class"), (V{"NULL", "现款销售", "NULL", "NULL"}));
    EXPECT_EQ(column(rs, "WL_NAME"), (V{"甲公司", "可乐330ml", "小计", "合计"}));
    EXPECT_EQ(column(rs, "MONEY"), (V{"NULL", "30", "30", "30"}));

    // every kind: the delivery in cases with its base quantity, the return negative
    o.kinds = {true, true, true};
    const auto all = db->rows(buildDetailCall(salesDetail(), o, 1, "").sql);
    // (the unapproved delivery is left out; returns count whatever their state)
    EXPECT_EQ(column(all, "NOID"), (V{"K1", "S1", "S2", "R1", "NULL", "NULL"}));
    EXPECT_EQ(column(all, "SL"), (V{"NULL", "10", "1", "-4", "7", "7"}));
    EXPECT_EQ(column(all, "SL_BASE"), (V{"NULL", "10", "12", "-4", "18", "18"}));
    EXPECT_EQ(column(all, "MONEY"), (V{"NULL", "30", "30", "-12", "48", "48"}));
    EXPECT_EQ(column(all, "DJ_BASE"), (V{"NULL", "3", "2.5", "3", "NULL", "NULL"}));
}

TEST_F(ReportStatements, DetailCallsOfEachSourceAndGrouping)
{
    struct Case {
        const char *name;
        const DetailSide *side;
        int tag;
        std::function<void(DetailOptions &)> change;
        V noids, money;
    };
    const Case cases[] = {
        // a quote in the filter value passes both quoting levels
        {"QuotedPartner", &salesDetail(), 1, [](DetailOptions &o) { o.from = QDate(2024, 2, 1); o.partner = "K'2"; },
         {"K'2", "S4", "NULL", "NULL"}, {"NULL", "10", "10", "10"}},
        {"ByItemThePartnerInTheLine", &salesDetail(), 2, [](DetailOptions &o) { o.kinds = {false, true, false}; },
         {"A1", "S2", "NULL", "NULL"}, {"NULL", "30", "30", "30"}},
        {"ByWarehouse", &salesDetail(), 4, [](DetailOptions &o) { o.warehouse = "02"; },
         {"02", "S2", "NULL", "NULL"}, {"NULL", "30", "30", "30"}},
        {"UsersWarehouses", &salesDetail(), 3, [](DetailOptions &o) { o.userWarehousesOnly = true; },
         {"Y1", "S1", "R1", "NULL", "NULL"}, {"NULL", "30", "-12", "18", "18"}},
        {"SalesOrders", &salesDetail(), 1, [](DetailOptions &o) { o.movements = false; },
         {"K1", "O1", "O2", "NULL", "NULL"}, {"NULL", "30", "60", "90", "90"}},
        {"PurchasesWithoutCost", &purchaseDetail(), 1, [](DetailOptions &o) { o.costVisible = false; },
         {"G1", "G1", "G2", "H1", "NULL", "NULL"}, {"0", "0", "0", "0", "0", "0"}},
        {"Purchases", &purchaseDetail(), 2, [](DetailOptions &) {},
         {"A1", "G1", "H1", "NULL", "A2", "G2", "NULL", "NULL"},
         {"NULL", "40", "-10", "30", "NULL", "40", "40", "70"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DetailOptions o = detailMarch();
        c.change(o);
        const ReportStatement s = buildDetailCall(*c.side, o, c.tag, "");
        ASSERT_TRUE(s.ok()) << s.refusal.toStdString();
        const auto rs = db->rows(s.sql);
        EXPECT_EQ(column(rs, "NOID"), c.noids);
        EXPECT_EQ(column(rs, "MONEY"), c.money);
    }
    // the purchase detail shows the supplier's note number and the kinds
    const auto rs = db->rows(buildDetailCall(purchaseDetail(), detailMarch(), 1, "").sql);
    EXPECT_EQ(column(rs, "GYS_NOID"), (V{"NULL", "DN9", "NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(column(rs, "class"), (V{"NULL", "采购收货", "现款采购", "采购退货", "NULL", "NULL"}));
    // sales orders: what is still to be delivered
    DetailOptions orders = detailMarch();
    orders.movements = false;
    orders.states = {false, true, true, true};
    const auto open = db->rows(buildDetailCall(salesDetail(), orders, 1, "").sql);
    EXPECT_EQ(column(open, "NOID"), (V{"K1", "O2", "NULL", "NULL"}));
    EXPECT_EQ(column(open, "SL_NOSEND"), (V{"NULL", "1", "1", "1"}));
    EXPECT_EQ(column(open, "BASE_SL_NOSEND"), (V{"NULL", "12", "12", "12"}));
}

TEST_F(ReportStatements, QuotationDetailListsBaseUnitLinesInKeyOrder)
{
    db->run("INSERT INTO D8100 (NOID, KH_GYS_ID, YW_ID, BDATE) VALUES ('Q1','K1','Y1','2024-03-05'),"
            " ('Q2','K''2','Y2','2024-03-04');"
            "INSERT INTO D8100A (NOID, WL_ID, ADW, SL, DJ) VALUES ('Q1','A1',1,1,3), ('Q1','A1',2,1,33),"
            " ('Q2','A2',3,1,5);");
    const ReportStatement s = buildDetailCall(quotationDetail(), detailMarch(), 1, "");
    EXPECT_TRUE(s.sql.startsWith("exec SYS_MX @sqltext=' SELECT D8100.BDATE"));
    EXPECT_EQ(s.caption, " ●开单日期:03-01 至 03-31 (31天)  ●单位:<单据单位>");
    const auto rs = db->rows(s.sql);
    EXPECT_EQ(column(rs, "groupid"), (V{"0", "1", "0", "1"}));
    EXPECT_EQ(column(rs, "NOID"), (V{"K'2", "Q2", "K1", "Q1"}));
    EXPECT_EQ(column(rs, "DJ"), (V{"NULL", "5", "NULL", "3"}));
    EXPECT_EQ(column(rs, "WL_NAME"), (V{"乙'公司", "雪碧", "甲公司", "可乐"}));
}

} // namespace
