// The stock schema's database objects on rows: the movement view
// V_STOCK_MOVES and the balance view V_CHECKKC.
#include "platform/sqlserver/engine.h"
#include "tests/support/result_rows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::sql;

namespace {

using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

struct StockDb {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    StockDb()
    {
        OpenOptions o;
        o.create = true;
        db = Database::open(dir.filePath(QStringLiteral("t.db")), o);
        db->loadSchema(findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), false));
        session = db->newSession();
    }
    QString exec(const QString &sql) { return session->run(sql).resultText(); }
    void run(const char *sql)
    {
        const QString r = exec(QString::fromUtf8(sql));
        ASSERT_EQ(r, QStringLiteral("Y")) << sql;
    }
    Rows rows(const QString &sql)
    {
        CallResult r = session->run(sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << "\n" << r.error.toStdString();
        return r.rows ? rowsOf(*r.rows) : Rows{};
    }
};

// Warehouses 01 and 02; item A in pieces (unit 1) and boxes of 12 (unit 2),
// items B (unit 3) and M (unit 4), item G in pieces (unit 5) and in packs of
// 6 (unit 6).
const char *const kItems = R"(
update sys_co set CK_END_DATE = '2024-01-01'
insert into D1007 (CK_ID, CK_NAME) values ('01', '总店')
insert into D1007 (CK_ID, CK_NAME) values ('02', '分店')
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1003 (DW_ID, DW_NAME) values ('02', '箱')
insert into D1801 (WL_ID, WL_NAME, WL_GG, DJ) values ('A', '甲', '500g', 2)
insert into D1801 (WL_ID, WL_NAME, WL_GG, DJ) values ('B', '乙', NULL, 4)
insert into D1801 (WL_ID, WL_NAME, WL_GG, DJ) values ('M', '组件', NULL, 0)
insert into D1801 (WL_ID, WL_NAME, WL_GG, DJ) values ('G', '丙', NULL, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '02', 12, 0)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('B', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('M', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('G', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('G', '02', 6, 0)
)";

struct ItemsDb : StockDb {
    ItemsDb() { run(kItems); }
};

// One approved document (number ending in 1) and one unapproved (ending in 0)
// of every kind with an approval, two boxes of A at 50.00 each, in 01.
const char *const kApprovedAndNot = R"(
insert into D8402 (NOID, T, CK_ID, BDATE) values ('IN1-1', 1, '01', '2024-03-05')
insert into D8402 (NOID, T, CK_ID, BDATE) values ('IN1-0', 0, '01', '2024-03-05')
insert into D8402A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8402
insert into D8403 (NOID, T, CK_ID, BDATE) values ('IN2-1', 1, '01', '2024-03-05')
insert into D8403 (NOID, T, CK_ID, BDATE) values ('IN2-0', 0, '01', '2024-03-05')
insert into D8403A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8403
insert into D8103 (NOID, T, CK_ID, BDATE) values ('IN3-1', 1, '01', '2024-03-05')
insert into D8103 (NOID, T, CK_ID, BDATE) values ('IN3-0', 0, '01', '2024-03-05')
insert into D8103A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8103
insert into D8301 (NOID, T, CK_ID, BDATE) values ('IN4-1', 1, '01', '2024-03-05')
insert into D8301 (NOID, T, CK_ID, BDATE) values ('IN4-0', 0, '01', '2024-03-05')
insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8301
insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('IO5-1', 1, '01', '02', '2024-03-05')
insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('IO5-0', 0, '01', '02', '2024-03-05')
insert into D8303A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8303
insert into D8202 (NOID, C, T, CK_ID, BDATE) values ('IN6-1', 0, 1, '01', '2024-03-05')
insert into D8202 (NOID, C, T, CK_ID, BDATE) values ('IN6-C', 1, 1, '01', '2024-03-05')
insert into D8202 (NOID, C, T, CK_ID, BDATE) values ('IN6-0', 0, 0, '01', '2024-03-05')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8202
insert into D8401 (NOID, T, CK_ID, BDATE) values ('OU1-1', 1, '01', '2024-03-05')
insert into D8401 (NOID, T, CK_ID, BDATE) values ('OU1-0', 0, '01', '2024-03-05')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8401
insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('OU2-1', 0, 1, '01', '2024-03-05')
insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('OU2-C', 1, 1, '01', '2024-03-05')
insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('OU2-0', 0, 0, '01', '2024-03-05')
insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8102
insert into D8302 (NOID, T, CK_ID, BDATE) values ('OU3-1', 1, '01', '2024-03-05')
insert into D8302 (NOID, T, CK_ID, BDATE) values ('OU3-0', 0, '01', '2024-03-05')
insert into D8302A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8302
insert into D8203 (NOID, T, CK_ID, BDATE) values ('OU6-1', 1, '01', '2024-03-05')
insert into D8203 (NOID, T, CK_ID, BDATE) values ('OU6-0', 0, '01', '2024-03-05')
insert into D8203A (NOID, WL_ID, ADW, SL, MONEY) select NOID, 'A', 2, 2, 50 from D8203
insert into D8201 (NOID, BDATE) values ('ORD', '2024-03-05')
insert into D8201A (NOID, WL_ID, ADW, SL, MONEY) values ('ORD', 'A', 2, 2, 50)
insert into D8101 (NOID, BDATE) values ('ORD', '2024-03-05')
insert into D8101A (NOID, WL_ID, ADW, SL, MONEY) values ('ORD', 'A', 2, 2, 50)
insert into D8100 (NOID, BDATE) values ('QUO', '2024-03-05')
insert into D8100A (NOID, WL_ID, ADW, SL, MONEY) values ('QUO', 'A', 2, 2, 50)
insert into D8300 (NOID, D8301NOID, T, CK_ID, BDATE) values ('ENT', 'IN4-1', 1, '01', '2024-03-05')
insert into D8300A (NOID, WL_ID, ADW, SL, MONEY) values ('ENT', 'A', 2, 2, 50)
)";

const char *const kMovesQuery =
    "select KIND, TYPE_NAME, NOID, CONVERT(char(10), BDATE, 120), CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, OU_MON "
    "from V_STOCK_MOVES order by KIND, NOID, CK_ID, WL_ID";

} // namespace

TEST(StockMoves, OneRowPerMovementSideOfApprovedDocuments)
{
    ItemsDb db;
    db.run(kApprovedAndNot);
    const Rows expected = {
        {"IN1", "退料", "IN1-1", "2024-03-05", "01", "A", "2", "2", "24", "0", "50", "0"},
        {"IN2", "完工入库", "IN2-1", "2024-03-05", "01", "A", "2", "2", "24", "0", "50", "0"},
        {"IN3", "销售退", "IN3-1", "2024-03-05", "01", "A", "2", "2", "24", "0", "50", "0"},
        {"IN4", "盘盈", "IN4-1", "2024-03-05", "01", "A", "2", "2", "24", "0", "50", "0"},
        {"IN5", "调拔进", "IO5-1", "2024-03-05", "02", "A", "2", "2", "24", "0", "50", "0"},
        {"IN6", "采购入", "IN6-1", "2024-03-05", "01", "A", "2", "2", "24", "0", "50", "0"},
        {"IN6", "采购入", "IN6-C", "2024-03-05", "01", "A", "2", "2", "24", "0", "50", "0"},
        {"OU1", "领料", "OU1-1", "2024-03-05", "01", "A", "2", "2", "0", "24", "0", "50"},
        {"OU2", "销售出", "OU2-1", "2024-03-05", "01", "A", "2", "2", "0", "24", "0", "50"},
        {"OU2", "销售出", "OU2-C", "2024-03-05", "01", "A", "2", "2", "0", "24", "0", "50"},
        {"OU3", "报废", "OU3-1", "2024-03-05", "01", "A", "2", "2", "0", "24", "0", "50"},
        {"OU5", "调拔出", "IO5-1", "2024-03-05", "01", "A", "2", "2", "0", "24", "0", "50"},
        {"OU6", "采购退", "OU6-1", "2024-03-05", "01", "A", "2", "2", "0", "24", "0", "50"},
    };
    const Rows got = db.rows(QString::fromUtf8(kMovesQuery));
    EXPECT_EQ(got, expected) << show(got);
}

// The movements without an approval, the count's two signs, the till lines
// and the vanished unit, each case on a fresh database.
TEST(StockMoves, CountsAssembliesSplitsClosesTillLinesAndVanishedUnits)
{
    struct Case {
        const char *name;
        const char *setup;
        Rows expected;
    } cases[] = {
        {"a count line of -2 is an out of 2, one of +3 an in, one of 0 nothing",
         "insert into D8301 (NOID, T, CK_ID, BDATE) values ('PD', 1, '01', '2024-03-05')\n"
         "insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('PD', 'A', 1, -2, -5)\n"
         "insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('PD', 'B', 3, 3, 12)\n"
         "insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('PD', 'G', 5, 0, 0)\n",
         {{"IN4", "盘盈", "PD", "2024-03-05", "01", "B", "3", "3", "3", "0", "12", "0"},
          {"OU4", "盘亏", "PD", "2024-03-05", "01", "A", "1", "2", "0", "2", "0", "5"}}},
        {"an assembly: its head in, each line out",
         "insert into D8304 (NOID, CK_ID, WL_ID, ADW, SL, MONEY, BDATE) values ('ZZ', '02', 'M', 4, 1, 9, '2024-03-06')\n"
         "insert into D8304A (NOID, WL_ID, ADW, SL, MONEY) values ('ZZ', 'A', 1, 2, 5)\n"
         "insert into D8304A (NOID, WL_ID, ADW, SL, MONEY) values ('ZZ', 'B', 3, 1, 4)\n",
         {{"IN7", "组装增加", "ZZ", "2024-03-06", "02", "M", "4", "1", "1", "0", "9", "0"},
          {"OU7", "组装减少", "ZZ", "2024-03-06", "02", "A", "1", "2", "0", "2", "0", "5"},
          {"OU7", "组装减少", "ZZ", "2024-03-06", "02", "B", "3", "1", "0", "1", "0", "4"}}},
        {"a split: each line in, its head out",
         "insert into D8305 (NOID, CK_ID, WL_ID, ADW, SL, MONEY, BDATE) values ('CF', '01', 'M', 4, 1, 9, '2024-03-06')\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'A', 2, 1, 6.75)\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'B', 3, 1, 2.25)\n",
         {{"IN8", "拆分增加", "CF", "2024-03-06", "01", "A", "2", "1", "12", "0", "6.75", "0"},
          {"IN8", "拆分增加", "CF", "2024-03-06", "01", "B", "3", "1", "1", "0", "2.25", "0"},
          {"OU8", "拆分减少", "CF", "2024-03-06", "01", "M", "4", "1", "0", "1", "0", "9"}}},
        {"a daily close's lines go out of the line's warehouse",
         "insert into D713 (NOID, CK_ID, BDATE) values ('RJ', '01', '2024-03-07')\n"
         "insert into D713A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('RJ', 'A', 1, '02', 3, 7.5)\n",
         {{"OU10", "POS销售", "RJ", "2024-03-07", "02", "A", "1", "3", "0", "3", "0", "7.5"}}},
        {"till lines do not move stock while bills take it at the close",
         "insert into D712 (NOID, CK_ID, BDATE, F) values ('B1', '01', '2024-03-07', 1)\n"
         "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B1', 'A', 2, '01', 1, 40)\n",
         {}},
        {"with 7190 at 1, the lines with a unit of complete bills, a return as a negative out",
         "insert into D1802 (WL_ID, CK_ID, KC, CHECK_KC) values ('A', '02', 100, 1)\n"
         "update d1999 set t = 1 where mtype = 7190\n"
         "insert into D712 (NOID, CK_ID, BDATE, F) values ('B1', '01', '2024-03-07', 1)\n"
         "insert into D712 (NOID, CK_ID, BDATE, F) values ('B0', '01', '2024-03-07', 0)\n"
         "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B1', 'A', 2, '02', 1, 40)\n"
         "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B1', 'A', 1, '02', -1, -3)\n"
         "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B1', NULL, NULL, '02', 1, 50)\n"
         "insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B0', 'A', 1, '02', 5, 15)\n",
         {{"OU10", "POS销售", "B1", "2024-03-07", "02", "A", "1", "-1", "0", "-1", "0", "-2"},
          {"OU10", "POS销售", "B1", "2024-03-07", "02", "A", "2", "1", "0", "12", "0", "24"}}},
        {"a line whose unit row is gone is no movement",
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('LL', 1, '01', '2024-03-05')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('LL', 'G', 5, 1, 1)\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('LL', 'G', 6, 1, 6)\n"
         "delete from D1801DW where ADW = 6\n",
         {{"OU1", "领料", "LL", "2024-03-05", "01", "G", "5", "1", "0", "1", "0", "1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemsDb db;
        db.run(c.setup);
        const Rows got = db.rows(QString::fromUtf8(kMovesQuery) + QStringLiteral(", ADW"));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

// A's opening stock in 01 is 10; a receipt of two boxes (24) and an issue of
// 4 leave 30, which the stock row holds: balanced.
TEST(StockBalance, ListsThePairsWhoseStockDiffersFromTheMovements)
{
    const char *const balanced = R"(
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '01', 30, 10, 20)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R1', 1, '01', '2024-03-02')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 2, 2, 60)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L1', 1, '01', '2024-03-03')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L1', 'A', 1, 4, 10)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L0', 0, '01', '2024-03-03')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L0', 'A', 1, 7, 10)
)";
    struct Case {
        const char *name;
        const char *change;
        Rows expected;
    } cases[] = {
        {"balanced", "", {}},
        {"a stock row one unit off", "update D1802 set KC = 29 where WL_ID = 'A'",
         {{"01", "A", "总店", "甲", "500g", "个", "30", "29"}}},
        {"a difference below four decimals balances", "update D1802 set KC = 30.00001 where WL_ID = 'A'", {}},
        {"movements into a warehouse without a stock row",
         "insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('T1', 1, '01', '02', '2024-03-04')\n"
         "insert into D8303A (NOID, WL_ID, ADW, SL, MONEY) values ('T1', 'A', 1, 3, 7.5)\n"
         "update D1802 set KC = 27 where WL_ID = 'A' and CK_ID = '01'",
         {{"02", "A", "分店", "甲", "500g", "个", "3", "0"}}},
        {"the opening stock counts",
         "insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '02', 0, 5, 20)",
         {{"02", "B", "分店", "乙", "NULL", "个", "5", "0"}}},
        {"an opening stock the stock row holds balances",
         "insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '02', 5, 5, 20)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemsDb db;
        db.run(balanced);
        db.run(c.change);
        const Rows got = db.rows(QStringLiteral("select * from V_CHECKKC order by ck_id, wl_id"));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}
