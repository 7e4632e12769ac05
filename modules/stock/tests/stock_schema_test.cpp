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

// Fixture that gives each test its own database: a new file "t.db" in a temporary directory,
// created with the schema loaded, plus one session that every statement runs through. The members
// are declared in this order so they are built in this order and destroyed in reverse: the session
// goes first, then the database, and the directory and its file are removed last.
struct StockDb {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    // The database is opened with create set, so the file is made fresh. The schema files found
    // under TOVIX_SOURCE_DIR are loaded before the session is opened, so every table and view the
    // tests name exists before the first statement runs.
    StockDb()
    {
        OpenOptions o;
        o.create = true;
        db = Database::open(dir.filePath(QStringLiteral("t.db")), o);
        db->loadSchema(findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), false));
        session = db->newSession();
    }
    // Gives back the engine's result text without judging it. RunsInTheCallersCall needs this
    // because it expects a batch to fail, which run would report as a test failure.
    QString exec(const QString &sql) { return session->run(sql).resultText(); }
    // For setup statements that must succeed: a result other than "Y" fails the test and shows the
    // SQL. ASSERT_EQ only leaves this helper, so the calling test carries on after a failed setup.
    // An empty string must also answer "Y", because the balanced StockBalance case passes one.
    void run(const char *sql)
    {
        const QString r = exec(QString::fromUtf8(sql));
        ASSERT_EQ(r.toStdString(), "Y") << sql;
    }
    // Runs a query and turns its rows into strings for comparison. A failed call is reported with
    // its error, and a result with no rows gives an empty Rows. That matches the {} expectations,
    // so the EXPECT_TRUE on ok is the only thing that catches a failing query in those cases.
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

// Every test and every table-driven case builds a new ItemsDb. Each case therefore starts from the
// same item data and sees nothing that an earlier case inserted.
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

// BDATE is converted with style 120 to 10 characters so dates compare as "yyyy-mm-dd". The order
// by list has no direction, so callers can extend it: the second StockMoves test appends ", ADW"
// to separate two lines of the same item in one document.
const char *const kMovesQuery =
    "select KIND, TYPE_NAME, NOID, CONVERT(char(10), BDATE, 120), CK_ID, WL_ID, ADW, SL, IN2, OU2, IN_MON, OU_MON "
    "from V_STOCK_MOVES order by KIND, NOID, CK_ID, WL_ID";

} // namespace

// Each approving document kind has one approved head (T = 1) and one unapproved head (T = 0). The
// insert ... select adds an A line to every head, so an unapproved head still has a line, yet only
// the approved heads show up. Two boxes of A convert at ABASE 12 to 24 base units in IN2 or OU2.
// The C = 1 heads IN6-C and OU2-C are still listed. The transfer IO5-1 gives two rows: an in to
// CK_ID_IN 02 and an out of 01. The ORD, QUO and ENT documents give no rows.
TEST(StockMoves, OneRowPerMovementSideOfApprovedDocuments)
{
    ItemsDb db;
    // Runs on top of the item data from the fixture constructor, because the lines refer to item A
    // and its box unit 2.
    db.run(kApprovedAndNot);
    // Each row follows kMovesQuery's column order: kind, type name, number, date, warehouse, item,
    // unit, quantity in the document's unit, base quantity in, base quantity out, money in, money
    // out. The list is sorted the same way as the query's order by.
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
    // Compares the whole result, so an extra row from an unapproved or non-moving document fails
    // the test just as a missing row does.
    const Rows got = db.rows(QString::fromUtf8(kMovesQuery));
    EXPECT_EQ(got, expected) << show(got);
}

// The movements without an approval, the count's two signs, the till lines
// and the vanished unit, each case on a fresh database.
TEST(StockMoves, CountsAssembliesSplitsClosesTillLinesAndVanishedUnits)
{
    // A case has a label for SCOPED_TRACE, setup SQL run on top of the items, and the full
    // expected result of the movement query. An empty expectation asserts that the setup makes no
    // movement at all.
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
    // Each case gets a fresh database. The "7190 at 1" case changes a d1999 setting, and it must
    // not leak into the next case.
    for (const Case &c : cases) {
        // Adds the case name to any failure message, because every case checks with the same
        // EXPECT_EQ line.
        SCOPED_TRACE(c.name);
        ItemsDb db;
        db.run(c.setup);
        // ", ADW" breaks the tie in the 7190 case, where bill B1 has two A lines in warehouse 02.
        // Those rows come out unit 1 then unit 2. The out amounts there are 12 × 2 = 24 and -1 × 2
        // = -2, the base quantity times A's DJ of 2, not the lines' MONEY of 40 and -3.
        const Rows got = db.rows(QString::fromUtf8(kMovesQuery) + QStringLiteral(", ADW"));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

// A's opening stock in 01 is 10; a receipt of two boxes (24) and an issue of
// 4 leave 30, which the stock row holds: balanced.
TEST(StockBalance, ListsThePairsWhoseStockDiffersFromTheMovements)
{
    // Stock base for every StockBalance case. A opens at 10 in 01. R1 receives two boxes, 2 × 12 =
    // 24, and L1 issues 4, so 10 + 24 − 4 = 30, which is what KC holds. L0 (T = 0) would issue 7
    // but is not counted.
    const char *const balanced = R"(
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '01', 30, 10, 20)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R1', 1, '01', '2024-03-02')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 2, 2, 60)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L1', 1, '01', '2024-03-03')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L1', 'A', 1, 4, 10)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L0', 0, '01', '2024-03-03')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L0', 'A', 1, 7, 10)
)";
    // change is applied after the balanced base. expected is the full view output ordered by
    // warehouse and item: warehouse, item, warehouse name, item name, spec, unit name, movement
    // balance, stock row KC. An empty list means every pair balances.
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
        {"movements into no warehouse",
         "insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('T2', 1, '01', NULL, '2024-03-04')\n"
         "insert into D8303A (NOID, WL_ID, ADW, SL, MONEY) values ('T2', 'A', 1, 3, 7.5)\n"
         "update D1802 set KC = 27 where WL_ID = 'A' and CK_ID = '01'",
         {{"NULL", "A", "NULL", "甲", "500g", "个", "3", "0"}}},
    };
    // Each case starts from a fresh database. Several changes update KC for every A row, so a
    // leftover row from another case would change the result.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemsDb db;
        db.run(balanced);
        // In the "balanced" case this runs an empty string, which still has to answer "Y".
        db.run(c.change);
        // select * makes the test depend on the view's column order as well as its rows. ck_id
        // sorts the NULL-warehouse row of the last case as the engine orders NULLs.
        const Rows got = db.rows(QStringLiteral("select * from V_CHECKKC order by ck_id, wl_id"));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

namespace {

// A's opening stock in 01: 10 for 20.00 (average 2.0).
const char *const kCostStart = R"(
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '01', 10, 10, 20)
)";

// Receipt R2 of ten A for 30.00 on 2 March: A's average becomes 2.5.
const char *const kReceiptDay2 = R"(
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)
)";

// One recompute case. setup adds documents on top of kCostStart, call is SQL that must answer "Y"
// (it may hold several statements, as in the back-dated case), and query reads back the costs to
// compare.
struct CostCase {
    const char *name;
    const char *setup;
    const char *call;
    const char *query;
    Rows expected;
};

// The order is fixed for every case: fresh items, A's opening stock 10 for 20.00 in 01, the case's
// setup, the call, then the check. A setup may therefore add more opening stock but cannot remove
// A's.
void runCostCases(const CostCase *begin, const CostCase *end)
{
    // Takes a pointer range so any array of CostCase can be passed with std::begin and std::end.
    for (const CostCase *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        ItemsDb db;
        db.run(kCostStart);
        db.run(c->setup);
        db.run(c->call);
        const Rows got = db.rows(QString::fromUtf8(c->query));
        EXPECT_EQ(got, c->expected) << show(got);
    }
}

// Ordered by NOID, item and unit, so L3's unit 1 line sorts before its unit 2 line in the first
// case.
const char *const kIssues = "select NOID, WL_ID, ADW, DJ, MONEY from D8401A order by NOID, WL_ID, ADW";

} // namespace

TEST(CostRecompute, MovingAverageDayByDay)
{
    // The expected figures follow from A's start average 20 / 10 = 2.0. After R2 it is (20 + 30) /
    // (10 + 10) = 2.5, so L3's 4 pieces cost 10 and its one box of 12 costs 30. For B's shortage,
    // L2 issues 5 of the 2 held at 2.0, costing 10 and leaving −3. R3 at price 4 values the −3 at
    // −12, giving 28 for 7. R4 adds 42 for 7, so 70 / 14 = 5. In the remainder case, 10 split
    // 1:1:1 gives 3.3333 to A and B, and G, last by code, takes 3.3334.
    const CostCase cases[] = {
        {"a receipt sets the average, later issues take it per base unit",
         R"(
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L3', 1, '01', '2024-03-03')
insert into D8401A (NOID, WL_ID, ADW, SL) values ('L3', 'A', 1, 4)
insert into D8401A (NOID, WL_ID, ADW, SL) values ('L3', 'A', 2, 1)
)" "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)\n",
         "EXEC SYS_CBKS", kIssues,
         {{"L3", "A", "1", "2.5", "10"}, {"L3", "A", "2", "30", "30"}}},
        {"an issue on a receipt's day takes the average after it, whatever its number",
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('L0', 1, '01', '2024-03-02 08:00')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L0', 'A', 1, 4)\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R9', 1, '01', '2024-03-02 18:00')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R9', 'A', 1, 10, 3, 30)\n",
         "EXEC SYS_CBKS", kIssues, {{"L0", "A", "1", "2.5", "10"}}},
        {"a shortage is valued at the average and revalued by the next receipt",
         "insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '01', 0, 2, 4)\n"
         "update D1801 set KC = 14 where WL_ID = 'B'\n"
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('L2', 1, '01', '2024-03-02')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L2', 'B', 3, 5)\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R3', 1, '01', '2024-03-03')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R3', 'B', 3, 10, 40)\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R4', 1, '01', '2024-03-04')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R4', 'B', 3, 7, 42)\n",
         "EXEC SYS_CBKS",
         "select 'L2', DJ, MONEY from D8401A union all select WL_ID, DJ, MONEY from D1801 where WL_ID = 'B'",
         {{"L2", "2", "10"}, {"B", "5", "70"}}},
        {"an empty item takes a receipt's price, rounded to six decimals, lines to four",
         "update D1801 set KC = 2 where WL_ID = 'B'\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R2', 'B', 3, 3, 10)\n"
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('L3', 1, '01', '2024-03-03')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L3', 'B', 3, 1)\n",
         "EXEC SYS_CBKS",
         "select NOID, DJ, MONEY from D8401A union all select WL_ID, DJ, MONEY from D1801 where WL_ID = 'B'",
         {{"L3", "3.3333", "3.3333"}, {"B", "3.333333", "6.6667"}}},
        {"out of an empty item before its first receipt: that receipt's price",
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('L2', 1, '01', '2024-03-02')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L2', 'B', 3, 2)\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R3', 1, '01', '2024-03-03')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R3', 'B', 3, 4, 12)\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R4', 1, '01', '2024-03-03')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R4', 'B', 3, 1, 100)\n",
         "EXEC SYS_CBKS", kIssues, {{"L2", "B", "3", "3", "6"}}},
        {"without any receipt: the item's stored cost",
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('L2', 1, '01', '2024-03-02')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L2', 'B', 3, 1)\n",
         "EXEC SYS_CBKS", kIssues, {{"L2", "B", "3", "4", "4"}}},
        {"an assembly: lines at their averages, the head their sum, the made item's average",
         R"(
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '02', 5, 5, 20)
update D1801 set KC = 1 where WL_ID = 'M'
insert into D8304 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('ZZ', '01', 'M', 4, 1, '2024-03-03')
insert into D8304A (NOID, WL_ID, ADW, SL) values ('ZZ', 'A', 1, 2)
insert into D8304A (NOID, WL_ID, ADW, SL) values ('ZZ', 'B', 3, 1)
)" "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)\n",
         "EXEC SYS_CBKS",
         "select WL_ID, DJ, MONEY from D8304 union all select WL_ID, DJ, MONEY from D8304A "
         "union all select 'M:' + WL_ID, DJ, MONEY from D1801 where WL_ID = 'M'",
         {{"M", "9", "9"}, {"A", "2.5", "5"}, {"B", "4", "4"}, {"M:M", "9", "9"}}},
        {"a split shares the head's value by the lines' stored amounts",
         "insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('M', '01', 0, 1, 9)\n"
         "insert into D8305 (NOID, CK_ID, WL_ID, ADW, SL, MONEY, BDATE) values ('CF', '01', 'M', 4, 1, 1, '2024-03-02')\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'A', 1, 1, 6)\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'B', 3, 2, 2)\n",
         "EXEC SYS_CBKS",
         "select WL_ID, DJ, MONEY from D8305 union all select WL_ID, DJ, MONEY from D8305A",
         {{"M", "9", "9"}, {"A", "6.75", "6.75"}, {"B", "1.125", "2.25"}}},
        {"the last line by item code takes the remainder; shares by quantity when amounts are 0",
         "insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('M', '01', 0, 1, 10)\n"
         "insert into D8305 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('CF', '01', 'M', 4, 1, '2024-03-02')\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'G', 5, 1, 0)\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'B', 3, 1, 0)\n"
         "insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'A', 1, 1, 0)\n",
         "EXEC SYS_CBKS", "select WL_ID, MONEY from D8305A order by WL_ID",
         {{"A", "3.3333"}, {"B", "3.3333"}, {"G", "3.3334"}}},
        {"a day's assemblies by number, then its splits, each at the averages the one before left",
         R"(
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('M', '01', 0, 1, 9)
insert into D8305 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('C1', '01', 'M', 4, 1, '2024-03-02')
insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('C1', 'A', 1, 1, 1)
insert into D8304 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('Z3', '01', 'B', 3, 1, '2024-03-02')
insert into D8304A (NOID, WL_ID, ADW, SL) values ('Z3', 'M', 4, 1)
insert into D8304 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('Z2', '01', 'M', 4, 1, '2024-03-02')
insert into D8304A (NOID, WL_ID, ADW, SL) values ('Z2', 'A', 1, 2)
)",
         "EXEC SYS_CBKS",
         "select NOID, MONEY from D8304 union all select NOID, MONEY from D8305 "
         "union all select WL_ID, DJ from D1801 where WL_ID in ('A', 'B', 'M') order by 1",
         {{"A", "2.5"}, {"B", "6.5"}, {"C1", "6.5"}, {"M", "6.5"}, {"Z2", "4"}, {"Z3", "6.5"}}},
        {"a transfer costs at the average and moves no quantity; counts are signed",
         R"(
update D1801 set KC = 32 where WL_ID = 'A'
insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('DB', 1, '01', '02', '2024-03-03')
insert into D8303A (NOID, WL_ID, ADW, SL) values ('DB', 'A', 1, 3)
insert into D8301 (NOID, T, CK_ID, BDATE) values ('PD', 1, '01', '2024-03-03')
insert into D8301A (NOID, WL_ID, ADW, SL) values ('PD', 'A', 1, 2)
insert into D8301A (NOID, WL_ID, ADW, SL) values ('PD', 'A', 1, -1)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R4', 1, '01', '2024-03-04')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R4', 'A', 1, 11, 33)
)" "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)\n",
         "EXEC SYS_CBKS",
         "select NOID, SL, DJ, MONEY from D8303A union all select NOID, SL, DJ, MONEY from D8301A "
         "union all select WL_ID, KC, DJ, MONEY from D1801 where WL_ID = 'A'",
         {{"DB", "3", "2.5", "7.5"}, {"PD", "2", "2.5", "5"}, {"PD", "-1", "2.5", "-2.5"},
          {"A", "32", "2.671875", "85.5"}}},
        {"daily-close lines are priced per base unit, sales and returns at the average",
         R"(
insert into D713 (NOID, CK_ID, BDATE) values ('RJ', '01', '2024-03-03')
insert into D713A (NOID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY) values ('RJ', 'A', 1, '01', 3, 4, 12)
insert into D8102 (NOID, T, CK_ID, BDATE) values ('XS', 1, '01', '2024-03-03')
insert into D8102A (NOID, WL_ID, ADW, SL, SJ, SMONEY) values ('XS', 'A', 2, 1, 40, 40)
insert into D8103 (NOID, T, CK_ID, BDATE) values ('XT', 1, '01', '2024-03-03')
insert into D8103A (NOID, WL_ID, ADW, SL, SJ, SMONEY) values ('XT', 'A', 1, 1, 4, 4)
insert into D8203 (NOID, T, CK_ID, BDATE) values ('CT', 1, '01', '2024-03-03')
insert into D8203A (NOID, WL_ID, ADW, SL, SJ, SMONEY) values ('CT', 'A', 1, 2, 3, 6)
)" "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)\n",
         "EXEC SYS_CBKS",
         "select NOID, DJ, MONEY, SJ, SMONEY from D713A union all select NOID, DJ, MONEY, SJ, SMONEY from D8102A "
         "union all select NOID, DJ, MONEY, SJ, SMONEY from D8103A union all select NOID, DJ, MONEY, SJ, SMONEY from D8203A",
         {{"RJ", "2.5", "7.5", "4", "12"}, {"XS", "30", "30", "40", "40"}, {"XT", "2.5", "2.5", "4", "4"},
          {"CT", "2.5", "5", "3", "6"}}},
        {"a back-dated receipt changes the later issues' costs on the next run",
         "insert into D8401 (NOID, T, CK_ID, BDATE) values ('L3', 1, '01', '2024-03-03')\n"
         "insert into D8401A (NOID, WL_ID, ADW, SL) values ('L3', 'A', 1, 4)\n",
         "EXEC SYS_CBKS\n"
         "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R9', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R9', 'A', 1, 10, 3, 30)\n"
         "EXEC SYS_CBKS",
         kIssues, {{"L3", "A", "1", "2.5", "10"}}},
        {"from a start day: the earlier movements at their stored amounts, never rewritten",
         R"(
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L2', 1, '01', '2024-03-02')
insert into D8401A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('L2', 'A', 1, 4, 3, 12)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L3', 1, '01', '2024-03-03')
insert into D8401A (NOID, WL_ID, ADW, SL) values ('L3', 'A', 1, 1)
)" "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')\n"
         "insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)\n",
         "EXEC SYS_CBKS @BDATE='2024-03-03 12:00'", kIssues,
         {{"L2", "A", "1", "3", "12"}, {"L3", "A", "1", "2.375", "2.375"}}},
    };
    // The whole table runs through runCostCases, so every case gets the same kCostStart base and
    // its own database.
    runCostCases(std::begin(cases), std::end(cases));
}

namespace {

// A month of every kind of movement in A and B, with an unapproved issue, a
// till line and a document before the start day.
const char *const kMixedMonth = R"(
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '02', 5, 5, 20)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R2', 1, '01', '2024-03-02')
insert into D8202A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('R2', 'A', 1, 10, 3, 30)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L2', 1, '01', '2024-03-02')
insert into D8401A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('L2', 'A', 1, 4, 3, 12)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L0', 0, '01', '2024-03-04')
insert into D8401A (NOID, WL_ID, ADW, SL, DJ, MONEY) values ('L0', 'A', 1, 1, 9, 9)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L4', 1, '01', '2024-03-04')
insert into D8401A (NOID, WL_ID, ADW, SL) values ('L4', 'A', 1, 1)
insert into D8102 (NOID, T, CK_ID, BDATE) values ('XS', 1, '01', '2024-03-04')
insert into D8102A (NOID, WL_ID, ADW, SL, DJ, MONEY, SJ, SMONEY) values ('XS', 'A', 1, 1, 1, 1, 40, 40)
insert into D8304 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('ZZ', '01', 'M', 4, 1, '2024-03-04')
insert into D8304A (NOID, WL_ID, ADW, SL) values ('ZZ', 'A', 1, 2)
insert into D8304A (NOID, WL_ID, ADW, SL) values ('ZZ', 'B', 3, 1)
insert into D8305 (NOID, CK_ID, WL_ID, ADW, SL, BDATE) values ('CF', '01', 'M', 4, 1, '2024-03-05')
insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'A', 1, 3, 6)
insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('CF', 'B', 3, 1, 1)
insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('DB', 1, '01', '02', '2024-03-05')
insert into D8303A (NOID, WL_ID, ADW, SL) values ('DB', 'A', 1, 3)
insert into D8301 (NOID, T, CK_ID, BDATE) values ('PD', 1, '01', '2024-03-06')
insert into D8301A (NOID, WL_ID, ADW, KC, SL1, SL) values ('PD', 'A', 1, 7, 6, -1)
insert into D713 (NOID, CK_ID, BDATE) values ('RJ', '01', '2024-03-06')
insert into D713A (NOID, WL_ID, ADW, CK_ID, SL, SJ, SMONEY) values ('RJ', 'A', 1, '01', 1, 4, 4)
insert into D1802 (WL_ID, CK_ID, KC, CHECK_KC) values ('A', '02', 10, 1)
update d1999 set t = 1 where mtype = 7190
insert into D712 (NOID, CK_ID, BDATE) values ('B1', '02', '2024-03-06')
insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) values ('B1', 'A', 1, '02', 1, 4, 4)
update D1801 set KC = 13 where WL_ID = 'A'
)";

// Every cost column the recompute may write.
const char *const kCosts =
    "select 'D8401A', NOID, WL_ID, DJ, MONEY from D8401A union all select 'D8102A', NOID, WL_ID, DJ, MONEY from D8102A "
    "union all select 'D8304', NOID, WL_ID, DJ, MONEY from D8304 union all select 'D8304A', NOID, WL_ID, DJ, MONEY from D8304A "
    "union all select 'D8305', NOID, WL_ID, DJ, MONEY from D8305 union all select 'D8305A', NOID, WL_ID, DJ, MONEY from D8305A "
    "union all select 'D8303A', NOID, WL_ID, DJ, MONEY from D8303A union all select 'D8301A', NOID, WL_ID, DJ, MONEY from D8301A "
    "union all select 'D713A', NOID, WL_ID, DJ, MONEY from D713A union all select 'D1801', WL_ID, WL_ID, DJ, MONEY from D1801 "
    "order by 1, 2, 3, 4, 5";

// What the recompute never writes.
const char *const kNeverWritten =
    "select 'D8202A', NOID, SL, DJ, MONEY from D8202A union all select 'D712A', NOID, SL, DJ, MONEY from D712A "
    "union all select 'D8102A', NOID, SL, SJ, SMONEY from D8102A union all select 'D713A', NOID, SL, SJ, SMONEY from D713A "
    "union all select 'L0', NOID, SL, DJ, MONEY from D8401A where NOID = 'L0' "
    "union all select 'D8301A', NOID, KC, SL1, SL from D8301A "
    "union all select 'D1802', WL_ID + CK_ID, KC, BEGIN_SL, BEGIN_MONEY from D1802 "
    "union all select 'D1801', WL_ID, KC, 0, 0 from D1801 order by 1, 2, 3, 4, 5";

} // namespace

// Runs the same month twice, once recomputed in full and once from 2024-03-03. Both runs must
// leave the kNeverWritten columns as they were, must change at least one cost, and must change
// nothing more when repeated.
TEST(CostRecompute, WritesOnlyTheCostsOfCountedMovementsFromTheStart)
{
    // The two calls differ only in @BDATE, and the L2 and L4 checks below pick their expectations
    // by looking for that text.
    for (const char *call : {"EXEC SYS_CBKS", "EXEC SYS_CBKS @BDATE='2024-03-03'"}) {
        SCOPED_TRACE(call);
        ItemsDb db;
        db.run(kCostStart);
        db.run(kMixedMonth);
        // Snapshot of receipts, till lines, sale prices, the unapproved L0, count columns and
        // stock quantities, taken before the recompute.
        const Rows kept = db.rows(QString::fromUtf8(kNeverWritten));
        const Rows before = db.rows(QString::fromUtf8(kCosts));
        db.run(call);
        EXPECT_EQ(db.rows(QString::fromUtf8(kNeverWritten)), kept);
        const Rows after = db.rows(QString::fromUtf8(kCosts));
        EXPECT_NE(after, before);
        // L2 is before the start day: its stored 12.00 stands then, and
        // makes the start average (20 + 30 - 12) / 16.
        const Rows l2 = db.rows(QStringLiteral("select DJ, MONEY from D8401A where NOID = 'L2'"));
        // L4 is dated 2024-03-04, after either start day, so its cost always comes from the
        // recompute. With the start day it takes 2.375. In a full run it takes 2.5, because 10 and
        // L2's recomputed 10 then both come from the 2.5 average.
        const Rows l4 = db.rows(QStringLiteral("select DJ, MONEY from D8401A where NOID = 'L4'"));
        if (QString::fromUtf8(call).contains(QStringLiteral("@BDATE"))) {
            EXPECT_EQ(l2, (Rows{{"3", "12"}}));
            EXPECT_EQ(l4, (Rows{{"2.375", "2.375"}}));
        } else {
            // In a full run L2 falls inside the range, so its stored 3 / 12 is rewritten to 2.5 ×
            // 4 = 10.
            EXPECT_EQ(l2, (Rows{{"2.5", "10"}}));
            EXPECT_EQ(l4, (Rows{{"2.5", "2.5"}}));
        }
        // A second run finds nothing to change.
        db.run(call);
        const Rows again = db.rows(QString::fromUtf8(kCosts));
        // Both result sets are printed so that a value that moves again on the second run can be
        // spotted by comparing them.
        EXPECT_EQ(again, after) << show(again) << "\n" << show(after);
    }
}

// close runs the recompute and then moves CK_END_DATE one month on from the start of its month.
// Here 2024-01-01 gives DATEDIFF(mm, 0, …) months from the base date, DATEADD puts it back at
// 2024-01-01, and one more month gives 2024-02-01. Appending an insert of warehouse '01', which
// kItems already added, must fail the whole batch and leave both costs and date unchanged.
TEST(CostRecompute, RunsInTheCallersCall)
{
    const char *const close =
        "EXEC SYS_CBKS @BDATE='2024-03-01';UPDATE sys_CO SET CK_END_DATE =(SELECT DATEADD(m, 1, DATEADD(mm, "
        "DATEDIFF(mm, 0, (select CK_END_DATE from sys_CO)), 0)))";
    ItemsDb db;
    // The costs and the end date are read as one value, so a single comparison catches a partial
    // rollback where only one of the two survived.
    const auto state = [&db] {
        Rows r = db.rows(QString::fromUtf8(kCosts));
        r.push_back(db.rows(QStringLiteral("select CONVERT(char(10), CK_END_DATE, 120) from sys_co")).at(0));
        return r;
    };
    db.run(kCostStart);
    db.run(kMixedMonth);
    const Rows before = state();
    // Uses exec rather than run, because the batch is expected to answer something other than "Y"
    // and run would fail the test on that.
    const QString failed = db.exec(QString::fromUtf8(close) + QStringLiteral(";INSERT INTO D1007 (CK_ID) VALUES ('01')"));
    EXPECT_NE(failed, QStringLiteral("Y"));
    // Equal to before means that neither the recompute's cost writes nor the date update remain
    // after the failing statement in the same call.
    EXPECT_EQ(state(), before);

    // The same batch without the failing insert must succeed. This shows that the earlier rollback
    // came from the added statement, not from close itself.
    db.run(close);
    const Rows closed = state();
    // The last row of state() is the end date. It must have moved from 2024-01-01 to 2024-02-01,
    // as traced for close above.
    EXPECT_EQ(closed.back(), (std::vector<QString>{"2024-02-01"}));
    // Shows that the successful call also rewrote at least one cost, not only the date.
    EXPECT_NE(closed, before);
}
