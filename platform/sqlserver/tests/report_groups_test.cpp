// The report procedures SYS_M and SYS_MX: their rows, from a caller's query.
#include "platform/sqlserver/report_groups.h"
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// One goods-movement line as the detail reports select it (quotes doubled
// for the @sqltext literal).
std::string movement(int kind, const char *noid, const char *item, const char *qty, const char *price,
                     const char *money, const char *key, const char *name)
{
    // Builds the 18 columns the SYS_M detail layout reads by position: type, date, number,
    // supplier, department, item, item name, quantity, price, base price, unit, base quantity,
    // base unit, amount, sent amount, discount, key, key name. The quotes are doubled because the
    // result is pasted inside the @sqltext string literal.
    return std::string(" SELECT ") + std::to_string(kind) + " as t,''2024-03-05'' as bdate,''" + noid +
           "'' as noid,convert(varchar(20),null) as GYS_NOID,null as bm_name,''" + item + "'',''可乐''," + qty +
           "," + price + "," + price + ",''瓶''," + qty + ",''瓶''," + money + ",0,0.00 as zk,''" + key +
           "'' as oid,''" + name + "'' as oname";
}

// Reads one named column as cell text for every row; the expectations below show NULL cells as the
// text "NULL".
std::vector<QString> column(const tovix::ResultSet &rs, const char *name)
{
    std::vector<QString> out;
    for (size_t r = 0; r < rs.rows.size(); ++r)
        out.push_back(cellText(rs.value(r, QString::fromLatin1(name))));
    return out;
}

// Runs the whole text as one call on the fixture's session; a call without rows gives an empty
// ResultSet so the column checks fail rather than crash.
tovix::ResultSet call(Fixture &f, const std::string &sql)
{
    CallResult r = f.session->run(QString::fromStdString(sql));
    EXPECT_TRUE(r.ok) << sql << "\n -> " << r.error.toStdString();
    return r.rows ? *r.rows : tovix::ResultSet();
}

using V = std::vector<QString>;

// A single line expands to four rows: a heading for its key (groupid 0), the line itself (1), a
// subtotal (2) and a grand total (4).
TEST(ReportProcedures, OneLineGivesHeadingLineSubtotalAndTotal)
{
    Fixture f;
    const auto rs = call(f, "exec SYS_M @PARAM=1,@sqltext=' SELECT 10 as t,''2024-03-05'' as bdate,''S1'' as noid,"
                            "convert(varchar(20),null) as GYS_NOID,null as bm_name,''A1'',''可乐'',1,0.8,0.8,''瓶'',1,"
                            "''瓶'',0.8,0,0.00 as zk,''K1'' as oid,''客户一'' as oname'");
    // 20 columns: groupid and class come first, followed by the 18 columns of the query in order.
    ASSERT_EQ(rs.columns.size(), 20u);
    const char *names[] = {"groupid", "class",  "T",       "BDATE",   "NOID",   "GYS_NOID",   "BM_NAME",
                           "WL_ID",   "WL_NAME", "SL",     "DJ",      "DJ_BASE", "DW_NAME",   "SL_BASE",
                           "DW_BASE", "MONEY",  "MONEY_SEND", "ZK",  "OID",     "ONAME"};
    for (size_t c = 0; c < 20; ++c)
        EXPECT_EQ(rs.columns[c].name, QString::fromLatin1(names[c]));
    EXPECT_EQ(column(rs, "groupid"), (V{"0", "1", "2", "4"}));
    // In the heading row the key K1 goes into NOID and the key name into WL_NAME; the subtotal and
    // total rows carry the labels 小计 and 合计 in WL_NAME.
    EXPECT_EQ(column(rs, "NOID"), (V{"K1", "S1", "NULL", "NULL"}));
    EXPECT_EQ(column(rs, "WL_NAME"), (V{"客户一", "可乐", "小计", "合计"}));
    EXPECT_EQ(rs.text(1, "WL_ID"), "A1");
    EXPECT_EQ(rs.number(1, "DJ"), 0.8);
    EXPECT_EQ(rs.number(1, "MONEY"), 0.8);
    // class is taken from T: type 10 gives 销售出货; the next test shows 11 giving 现款销售 and 12 giving
    // 销售退货.
    EXPECT_EQ(rs.text(1, "class"), "销售出货");
    EXPECT_EQ(rs.number(1, "T"), 10);
    // Prices appear only on line rows, while amounts are summed into the subtotal and total and
    // are NULL on the heading.
    EXPECT_EQ(column(rs, "DJ"), (V{"NULL", "0.8", "NULL", "NULL"}));
    EXPECT_EQ(column(rs, "MONEY"), (V{"NULL", "0.8", "0.8", "0.8"}));
    // OID is filled on the heading, line and subtotal rows of its group; the grand total belongs
    // to no key.
    EXPECT_EQ(column(rs, "OID"), (V{"K1", "K1", "K1", "NULL"}));
}

TEST(ReportProcedures, GroupsGatherLinesWithSubtotalsAndAGrandTotal)
{
    Fixture f;
    const std::string q = movement(10, "S1", "A1", "2", "1.5", "3", "K1", "客户一") + " UNION ALL" +
                          movement(12, "R1", "A2", "-1", "1.5", "-1.5", "K1", "客户一") + " UNION ALL" +
                          movement(11, "S2", "A1", "4", "2", "8", "K2", "客户二") + " UNION ALL" +
                          movement(10, "S3", "A2", "1", "5", "5", "K2", "客户二");
    // The caller's order by oid,bdate,noid sets line order: within K1, R1 sorts before S1 on the
    // same date.
    const auto rs = call(f, "exec SYS_M @PARAM=1,@sqltext='SELECT * FROM (" + q + ") TMP order by oid,bdate,noid'");
    EXPECT_EQ(column(rs, "groupid"), (V{"0", "1", "1", "2", "0", "1", "1", "2", "4"}));
    EXPECT_EQ(column(rs, "class"), (V{"NULL", "销售退货", "销售出货", "NULL", "NULL", "现款销售", "销售出货", "NULL", "NULL"}));
    // Subtotals: K1 is 2 + (-1) = 1 and K2 is 4 + 1 = 5; the grand total is 1 + 5 = 6.
    EXPECT_EQ(column(rs, "SL"), (V{"NULL", "-1", "2", "1", "NULL", "4", "1", "5", "6"}));
    // Amounts add the same way: 3 - 1.5 = 1.5, 8 + 5 = 13, and 1.5 + 13 = 14.5.
    EXPECT_EQ(column(rs, "MONEY"), (V{"NULL", "-1.5", "3", "1.5", "NULL", "8", "5", "13", "14.5"}));
    EXPECT_EQ(column(rs, "SL_BASE"), (V{"NULL", "-1", "2", "1", "NULL", "4", "1", "5", "6"}));
}

TEST(ReportProcedures, LinesOfOneKeyFormOneGroupInTheOrderOfTheirFirstLine)
{
    // Calls groupReportRows directly on a hand-built 15-column Orders input; the column names here
    // are arbitrary because only positions are read.
    tovix::ResultSet in;
    for (const char *n : {"d", "no", "bm", "w1", "w2", "dw", "base", "sl", "bsl", "m", "ss", "bss", "ms", "oid",
                          "oname"})
        in.columns.push_back({QString::fromLatin1(n), tovix::ColumnType::Text});
    // Each line has quantity sl and base quantity sl, amount sl*2, and the delivered quantity sent
    // with amount sent*2.
    auto line = [](const char *no, double sl, double sent, const char *key) {
        return std::vector<QVariant>{"2024-03-01", no, {}, "A1", "可乐", "瓶", "瓶", sl, sl, sl * 2, sent, sent,
                                     sent * 2, key, QString::fromLatin1(key) + "n"};
    };
    in.rows.push_back(line("O1", 5, 2, "B"));
    in.rows.push_back(line("O2", 3, 3, "a"));
    in.rows.push_back(line("O3", 1, 0, "b ")); // the same key as "B"
    // Keys are compared ignoring case and trailing spaces, so "b " joins group "B"; groups follow
    // the order of their first line, so B comes before a.
    const auto rs = groupReportRows(in, ReportShape::Orders);
    EXPECT_EQ(column(rs, "groupid"), (V{"0", "1", "1", "2", "0", "1", "2", "4"}));
    EXPECT_EQ(column(rs, "NOID"), (V{"B", "O1", "O3", "NULL", "a", "O2", "NULL", "NULL"}));
    // Open quantity is ordered minus delivered: O1 5-2 = 3, O3 1-0 = 1, giving a subtotal of 4; O2
    // 3-3 = 0, and the total is 4.
    EXPECT_EQ(column(rs, "SL_NOSEND"), (V{"NULL", "3", "1", "4", "NULL", "0", "0", "4"}));
    EXPECT_EQ(column(rs, "BASE_SL_NOSEND"), (V{"NULL", "3", "1", "4", "NULL", "0", "0", "4"}));
    // The open amount follows the same rule: (5-2)*2 = 6 and (1-0)*2 = 2, giving 8.
    EXPECT_EQ(column(rs, "MONEY_NOSEND"), (V{"NULL", "6", "2", "8", "NULL", "0", "0", "8"}));
    EXPECT_EQ(column(rs, "SL_SEND"), (V{"NULL", "2", "0", "2", "NULL", "3", "3", "5"}));
}

TEST(ReportProcedures, WithoutTheAmountRightPricesAndAmountsAreZero)
{
    Fixture f;
    const std::string q = movement(10, "S1", "A1", "2", "1.5", "3", "K1", "客户一");
    // With @PARAM1=0, prices and amounts are 0 on every row, the heading and totals included,
    // while quantities keep their values.
    const auto rs = call(f, "exec SYS_M @PARAM1=0,@PARAM=1,@sqltext='" + q + "'");
    for (const char *c : {"DJ", "DJ_BASE", "MONEY", "MONEY_SEND"})
        EXPECT_EQ(column(rs, c), (V{"0", "0", "0", "0"})) << c;
    EXPECT_EQ(column(rs, "SL"), (V{"NULL", "2", "2", "2"}));
    // any other value, or none, shows them
    EXPECT_EQ(call(f, "exec SYS_M @param=1,@param1=1,@sqltext='" + q + "'").number(1, "MONEY"), 3);
    // orders: the order, delivered and open amounts
    const auto orders = call(f, "exec sys_m @PARAM1=0,@sqltext='SELECT ''2024-03-01'',''O1'',null,''A1'',''可乐'',"
                                "''瓶'',''瓶'',5,5,10,2,2,4,''K1'',''客户一'''");
    for (const char *c : {"MONEY", "MONEY_SEND", "MONEY_NOSEND"})
        EXPECT_EQ(column(orders, c), (V{"0", "0", "0", "0"})) << c;
    // The open quantity 5-2 = 3 is still shown when amounts are hidden.
    EXPECT_EQ(column(orders, "SL_NOSEND"), (V{"NULL", "3", "3", "3"}));
}

TEST(ReportProcedures, ColumnsAreReadByPosition)
{
    Fixture f;
    // a returns-only query names its amount SMON
    const auto rs = call(f, "exec SYS_M @PARAM=1,@sqltext=' SELECT * FROM ( SELECT 12 AS t,''2024-03-05'' as bdate,"
                            "''R1'' as noid,convert(varchar(20),null) as GYS_NOID,null as bm_name,''A1'' as wl_id,"
                            "''可乐'' as wl_name,0 - 2 AS sl,1.5 as sj,1.5 as dj_base,''瓶'' as dw_name,0 - 2 as sl_base,"
                            "''瓶'' as dw_base,0 - 3 AS SMON,0 AS money_send,0.00 as zk,''K1'' as oid,''客户一'' as oname"
                            ") TMP order by oid,bdate,noid'");
    // The 14th query column is the amount whatever it is called, here SMON with -3.
    EXPECT_EQ(column(rs, "MONEY"), (V{"NULL", "-3", "-3", "-3"}));
    EXPECT_EQ(column(rs, "DJ"), (V{"NULL", "1.5", "NULL", "NULL"}));
    // SYS_MX: two columns called WL_NAME; groups in key order, lines by date and number
    const auto mx = call(f, "exec SYS_MX @sqltext=' SELECT * FROM (SELECT ''2024-03-02'' AS BDATE,''Q2'' AS NOID,"
                            "''K2'' AS KH_GYS_ID,''客户二'' AS KG_NAME,''01'' AS YW_ID,''张三'' AS YW_NAME,''A1'' AS WL_ID,"
                            "''690001'' AS TM,''可乐'' AS WL_NAME,''330ml'' AS WL_GG,''瓶'' AS DW_NAME,3 AS SJ,"
                            "''K2'' AS KH,''客户二'' AS WL_NAME"
                            " UNION ALL SELECT ''2024-03-01'',''Q3'',''K1'',''客户一'',''01'',''张三'',''A2'',''690003'',"
                            "''雪碧'',''330ml'',''瓶'',5,''K1'',''客户一''"
                            " UNION ALL SELECT ''2024-03-01'',''Q1'',''K2'',''客户二'',''01'',''张三'',''A2'',''690003'',"
                            "''雪碧'',''330ml'',''瓶'',4,''K2'',''客户二'') X'");
    ASSERT_EQ(mx.columns.size(), 15u);
    EXPECT_EQ(mx.columns[12].name, "DJ");
    // No subtotal or total rows here: only headings (0) and lines (1). K1 sorts before K2 although
    // K2's line comes first in the query, and Q1 (03-01) comes before Q2 (03-02).
    EXPECT_EQ(column(mx, "groupid"), (V{"0", "1", "0", "1", "1"}));
    EXPECT_EQ(column(mx, "NOID"), (V{"K1", "Q3", "K2", "Q1", "Q2"}));
    // The heading takes the key name from the last WL_NAME column, while lines take the item name
    // from the first.
    EXPECT_EQ(column(mx, "WL_NAME"), (V{"客户一", "雪碧", "客户二", "雪碧", "可乐"}));
    EXPECT_EQ(column(mx, "DJ"), (V{"NULL", "5", "NULL", "4", "3"}));
    EXPECT_EQ(column(mx, "ONAME"), (V{"客户一", "客户一", "客户二", "客户二", "客户二"}));
}

TEST(ReportProcedures, RunInTheCallersCall)
{
    Fixture f;
    // the batch's #TCK is read and dropped by the query's own statements
    const auto rs = call(f, "SELECT CK_ID INTO #TCK FROM D1007;exec SYS_M @PARAM=1,@sqltext=' SELECT * FROM (" +
                                movement(10, "S1", "A1", "1", "1", "1", "K1", "客户一") +
                                " FROM #TCK) TMP order by oid,bdate,noid;DROP TABLE #TCK '");
    // Every D1007 row gives one line with key K1, so the result is one group: its lines plus
    // heading, subtotal and total, which is the row count + 3.
    EXPECT_EQ(column(rs, "groupid").size(), f.rows("select count(*) from d1007")[0][0].toULongLong() + 3);
    CallResult after = f.run("SELECT CK_ID INTO #TCK FROM D1007;exec SYS_M @PARAM=1,@sqltext=' SELECT 1 FROM d1007;"
                             "DROP TABLE #TCK ';SELECT * FROM #TCK");
    // The DROP inside @sqltext removed the batch's own #TCK, so the SELECT after the exec has no
    // table to read and the call fails.
    EXPECT_FALSE(after.ok);
    // an empty result keeps its columns
    const auto empty = call(f, "exec SYS_M @sqltext='SELECT ''2024-03-01'',''O1'',null,''A1'',''可乐'',''瓶'',''瓶'',"
                               "5,5,10,2,2,4,''K1'',''客户一'' FROM d1007 WHERE 1=0'");
    // 15 orders columns plus 4 added columns, returned even when the query yields no rows.
    EXPECT_EQ(empty.columns.size(), 19u);
    EXPECT_TRUE(empty.rows.empty());
}

TEST(ReportProcedures, FailuresFailTheCall)
{
    Fixture f;
    const struct {
        const char *sql;
        const char *error;
    } cases[] = {
        {"exec SYS_M @PARAM=1,@sqltext='SELECT * FROM NO_SUCH_TABLE'", "NO_SUCH_TABLE"},
        {"exec SYS_M @PARAM=1,@sqltext='SELECT 1,2,3'", "SYS_M: 查询的列数与参数不符"},
        {"exec SYS_M @sqltext='SELECT 1,2,3'", "SYS_M: 查询的列数与参数不符"},
        {"exec SYS_MX @sqltext='SELECT 1,2,3'", "SYS_MX: 查询的列数与参数不符"},
        {"update d1007 set ck_name='x';exec SYS_M @PARAM=1", "@sqltext"},
    };
    // Each case must fail with an error containing the listed text: the missing table's name, a
    // column-count message naming the procedure, or the missing @sqltext.
    for (const auto &c : cases) {
        CallResult r = f.run(c.sql);
        EXPECT_FALSE(r.ok) << c.sql;
        EXPECT_NE(r.error.indexOf(QString::fromUtf8(c.error)), -1) << c.sql << " -> " << r.error.toStdString();
    }
    // The UPDATE before the failing exec in the same call has left no row changed.
    EXPECT_EQ(f.rows("select count(*) from d1007 where ck_name='x'"), Rows{{"0"}});
}

} // namespace
