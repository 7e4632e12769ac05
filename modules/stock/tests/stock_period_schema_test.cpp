// The stock schema's period reports on rows, through the engine: the view
// VIEW_BQ, the period movements SYS_ZM, the pivot SYS_JX and the shelf-life
// list SYS_BZC.
#include "platform/core/clock.h"
#include "platform/sqlserver/engine.h"
#include "tests/support/result_rows.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::sql;

namespace {

using tovix::testing::cellText;
using tovix::testing::Rows;
using tovix::testing::show;

// Runs the stock schema's period procedures and views on a fresh database in a temporary
// directory, whose clock reads 15 March 2024, 10:30. PeriodDb opens the database, loads the schema
// files found under the source tree and runs the seed rows. It then turns each call's result into
// Rows headed by the column names, either every column or a chosen list. Each test walks its Call
// cases on one seeded database and compares whole tables, so any changed cell, order or name
// fails. SYS_ZM is also checked against its own line mode and against SYS_ZM_REF from a reference
// script, and VIEW_BQ against V_STOCK_MOVES.
class MarchClock : public tovix::Clock {
public:
    // The shelf-life days count from this date. A batch due 10 March gives D -5, 14 April gives 30
    // (16 days left in March plus 14), and 14 May gives 60.
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); }
};

// Member order matters here: dir is declared first, so session and db are destroyed before the
// temporary directory holding t.db is removed.
struct PeriodDb {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    explicit PeriodDb(const char *rows)
    {
        OpenOptions o;
        // create lets open make t.db in the empty directory, and the fixed clock goes in with the
        // same options.
        o.create = true;
        o.clock = std::make_shared<MarchClock>();
        db = Database::open(dir.filePath(QStringLiteral("t.db")), o);
        // The schema is loaded before the session is made and before the seed rows run against it.
        db->loadSchema(findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), false));
        session = db->newSession();
        // The whole seed goes to one run call. A failure is recorded with EXPECT rather than
        // ASSERT, so the object is still built and the later comparisons show what is missing.
        const CallResult r = session->run(QString::fromUtf8(rows));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    }
    // The named columns of the call's rows, the column names first.
    Rows columns(const QString &sql, const QStringList &names)
    {
        const CallResult r = session->run(sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << "\n" << r.error.toStdString();
        // A call without a result set gives an empty Rows, which can never equal an expected
        // table, since those always start with a header.
        if (!r.rows)
            return {};
        std::vector<int> at;
        std::vector<QString> head;
        for (const QString &n : names) {
            // Names must match exactly, case included. If a name occurs twice, the last column
            // wins, because k is overwritten.
            int k = -1;
            for (size_t i = 0; i < r.rows->columns.size(); ++i)
                if (r.rows->columns[i].name == n)
                    k = int(i);
            // A missing name is recorded as a failure and its cells come out empty below, so the
            // table keeps its full width.
            EXPECT_GE(k, 0) << "no column " << n.toStdString();
            at.push_back(k);
            head.push_back(n);
        }
        // The header is the requested names rather than the result's, so only the cells and their
        // order are really compared.
        Rows out{head};
        for (const auto &row : r.rows->rows) {
            std::vector<QString> cells;
            for (int k : at)
                cells.push_back(k < 0 ? QString() : cellText(row[size_t(k)]));
            out.push_back(cells);
        }
        return out;
    }
    // Every column of the call's rows, the column names first.
    Rows all(const QString &sql)
    {
        const CallResult r = session->run(sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << "\n" << r.error.toStdString();
        if (!r.rows)
            return {};
        // Here the header is the result's own column names, so their spelling and order become
        // part of the comparison.
        std::vector<QString> head;
        for (const auto &c : r.rows->columns)
            head.push_back(c.name);
        Rows out{head};
        for (const auto &row : r.rows->rows) {
            std::vector<QString> cells;
            for (const auto &v : row)
                cells.push_back(cellText(v));
            out.push_back(cells);
        }
        return out;
    }
};

// Warehouses 01 总店, 02 分店, 03; A in pieces (unit 1) and boxes of 12
// (unit 2), B, C, E and M in pieces. Opening stock: A 10 in 01 and 5 in 02,
// B 3 in 02, C 0 in 01; every piece of A costs 2. Before March: a box of A
// into 01, and 5 of E (no stock row) in December. In March, in 01, an
// approved document of every kind for A, one unapproved, and an issue on
// 1 April; the transfer takes 5 of A from 01 to 02; the assembly makes A of M
// and the split makes A of M.
const char *const kPeriodRows = R"(
insert into D1007 (CK_ID, CK_NAME) values ('01', '总店')
insert into D1007 (CK_ID, CK_NAME) values ('02', '分店')
insert into D1007 (CK_ID, CK_NAME) values ('03', '三店')
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1003 (DW_ID, DW_NAME) values ('02', '箱')
insert into D1801 (WL_ID, WL_NAME, WL_GG) values ('A', '甲', '500g')
insert into D1801 (WL_ID, WL_NAME) values ('B', '乙')
insert into D1801 (WL_ID, WL_NAME) values ('C', '丙')
insert into D1801 (WL_ID, WL_NAME) values ('E', '戊')
insert into D1801 (WL_ID, WL_NAME) values ('M', '组件')
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '02', 12, 0)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('B', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('C', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('E', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('M', '01', 1, 1)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '01', 28, 10, 20)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('A', '02', 10, 5, 10)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('B', '02', 3, 3, 12)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('C', '01', 0, 0, 0)
insert into sys_USER_CK (USER_ID, CK_ID, W) values ('U1', '02', 0)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('E00', 1, '01', '2023-12-20')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('E00', 'E', 5, 5, 30)
insert into D8202 (NOID, T, CK_ID, BDATE) values ('R00', 1, '01', '2024-02-10 09:00')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R00', 'A', 2, 1, 24)
insert into D8402 (NOID, T, CK_ID, BDATE) values ('P01', 1, '01', '2024-03-01')
insert into D8402A (NOID, WL_ID, ADW, SL, MONEY) values ('P01', 'A', 1, 1, 2)
insert into D8403 (NOID, T, CK_ID, BDATE) values ('P02', 1, '01', '2024-03-02')
insert into D8403A (NOID, WL_ID, ADW, SL, MONEY) values ('P02', 'A', 1, 2, 4)
insert into D8103 (NOID, T, CK_ID, BDATE) values ('S03', 1, '01', '2024-03-03')
insert into D8103A (NOID, WL_ID, ADW, SL, MONEY) values ('S03', 'A', 1, 3, 6)
insert into D8301 (NOID, T, CK_ID, BDATE) values ('K14', 1, '01', '2024-03-04')
insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('K14', 'A', 1, -4, -8)
insert into D8301 (NOID, T, CK_ID, BDATE) values ('K04', 1, '01', '2024-03-04')
insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('K04', 'A', 1, 4, 8)
insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('T05', 1, '01', '02', '2024-03-05')
insert into D8303A (NOID, WL_ID, ADW, SL, MONEY) values ('T05', 'A', 1, 5, 10)
insert into D8202 (NOID, C, T, CK_ID, BDATE) values ('R06', 1, 1, '01', '2024-03-06')
insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R06', 'A', 2, 1, 24)
insert into D8304 (NOID, CK_ID, WL_ID, ADW, SL, MONEY, BDATE) values ('Z07', '01', 'A', 1, 7, 14, '2024-03-07')
insert into D8304A (NOID, WL_ID, ADW, SL, MONEY) values ('Z07', 'M', 6, 1, 14)
insert into D8305 (NOID, CK_ID, WL_ID, ADW, SL, MONEY, BDATE) values ('C08', '01', 'M', 6, 1, 16, '2024-03-08')
insert into D8305A (NOID, WL_ID, ADW, SL, MONEY) values ('C08', 'A', 1, 8, 16)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L09', 1, '01', '2024-03-09')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L09', 'A', 1, 1, 2)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('X10', 0, '01', '2024-03-10')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('X10', 'A', 1, 100, 200)
insert into D8102 (NOID, T, CK_ID, BDATE) values ('D10', 1, '01', '2024-03-10')
insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('D10', 'A', 1, 2, 4)
insert into D8302 (NOID, T, CK_ID, BDATE) values ('B11', 1, '01', '2024-03-11')
insert into D8302A (NOID, WL_ID, ADW, SL, MONEY) values ('B11', 'A', 1, 3, 6)
insert into D8203 (NOID, T, CK_ID, BDATE) values ('G12', 1, '01', '2024-03-12')
insert into D8203A (NOID, WL_ID, ADW, SL, MONEY) values ('G12', 'A', 1, 6, 12)
insert into D713 (NOID, CK_ID, BDATE) values ('J13', '01', '2024-03-31 18:00')
insert into D713A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('J13', 'A', 1, '01', 10, 20)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L99', 1, '01', '2024-04-01')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L99', 'A', 1, 50, 100)
)";

// The period runs from 1 March up to 1 April. The expected tables leave out L99, dated 1 April, so
// that day lies outside the period. Each case appends its arguments after this text, starting with
// a comma.
const QString kMarch = QStringLiteral("EXEC SYS_ZM @BDATE='2024-03-01',@EDATE='2024-04-01'");

// name goes to SCOPED_TRACE and args follow kMarch or the procedure name. An empty columns list
// makes the test use all() instead of columns().
struct Call {
    const char *name;
    const char *args;
    QStringList columns; // empty: every column
    Rows expected;       // the column names first
};

const QStringList kSummaryColumns = {
    "wl_id", "wl_name", "wl_gg", "dw_name", "BeginKc", "IN1", "IN2", "IN3", "IN4", "IN5", "IN6", "IN7", "IN8",
    "TOL_IN", "OU1", "OU2", "OU3", "OU4", "OU5", "OU6", "OU7", "OU8", "OU10", "TOL_OUT", "END_KC",
    "BeginKc_mon", "TOL_IN_mon", "TOL_OUT_mon", "END_KC_mon"};

// Copies a QStringList into the vector type that a Rows row takes, for headers built from a column
// list.
std::vector<QString> texts(const QStringList &l) { return {l.begin(), l.end()}; }

} // namespace

TEST(StockPeriodMoves, SummarySumsEachKindPerItem)
{
    // Each March document's quantity matches its number, so the A row shows where every kind
    // lands. P01's 1 goes to IN1 through C08's 8 in IN8, with the box R06 counted as 12 in IN6.
    // L09's 1 goes to OU1 through G12's 6 in OU6, and J13's 10 to OU10. BeginKc 27 is 10 + 5 + the
    // February box of 12, END_KC 38 = 27 + 42 - 31, and the money closes at 76 = 54 + 84 - 62. The
    // unapproved X10 adds nothing.
    const Call calls[] = {
        {"every warehouse: each kind in its column, the opening with the earlier box, in base units",
         ",@ck_id1='',@ck_id2='ZZZZZZ'", {},
         {texts(kSummaryColumns),
          {"A", "甲", "500g", "个", "27", "1", "2", "3", "4", "5", "12", "7", "8", "42",
           "1", "2", "3", "4", "5", "6", "0", "0", "10", "31", "38", "54", "84", "62", "76"},
          {"B", "乙", "NULL", "个", "3", "0", "0", "0", "0", "0", "0", "0", "0", "0",
           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "3", "12", "0", "0", "12"},
          {"C", "丙", "NULL", "个", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
           "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
          {"M", "组件", "NULL", "个", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
           "0", "0", "0", "0", "0", "0", "1", "1", "0", "2", "-2", "0", "0", "30", "-30"}}},
        {"@param2=0 gives every amount as 0", ",@ck_id1='',@ck_id2='ZZZZZZ',@param2=0",
         {"wl_id", "BeginKc", "END_KC", "BeginKc_mon", "TOL_IN_mon", "TOL_OUT_mon", "END_KC_mon"},
         {{"wl_id", "BeginKc", "END_KC", "BeginKc_mon", "TOL_IN_mon", "TOL_OUT_mon", "END_KC_mon"},
          {"A", "27", "38", "0", "0", "0", "0"},
          {"B", "3", "3", "0", "0", "0", "0"},
          {"C", "0", "0", "0", "0", "0", "0"},
          {"M", "0", "-2", "0", "0", "0", "0"}}},
        {"@param1=1: only the items with a movement in the period", ",@ck_id1='',@ck_id2='ZZZZZZ',@PARAM1=1",
         {"wl_id"}, {{"wl_id"}, {"A"}, {"M"}}},
        {"01 alone: the transfer only goes out", ",@ck_id1='01',@ck_id2='01'",
         {"wl_id", "BeginKc", "IN5", "OU5", "TOL_IN", "TOL_OUT", "END_KC"},
         {{"wl_id", "BeginKc", "IN5", "OU5", "TOL_IN", "TOL_OUT", "END_KC"},
          {"A", "22", "0", "5", "37", "31", "28"},
          {"C", "0", "0", "0", "0", "0", "0"},
          {"M", "0", "0", "0", "0", "2", "-2"}}},
        {"02 alone: the transfer only comes in", ",@ck_id1='02',@ck_id2='02'",
         {"wl_id", "BeginKc", "IN5", "OU5", "END_KC", "END_KC_mon"},
         {{"wl_id", "BeginKc", "IN5", "OU5", "END_KC", "END_KC_mon"},
          {"A", "5", "5", "0", "10", "20"},
          {"B", "3", "0", "0", "3", "12"}}},
        {"a user with warehouse 02 only", ",@ck_id1='',@ck_id2='ZZZZZZ',@CheckCk=1,@userid='U1'",
         {"wl_id", "BeginKc", "IN5", "OU5", "END_KC"},
         {{"wl_id", "BeginKc", "IN5", "OU5", "END_KC"}, {"A", "5", "5", "0", "10"}, {"B", "3", "0", "0", "3"}}},
        {"the items B to C, parameters in another order and case", ",@WL_ID2='C',@ck_id2='ZZZZZZ',@WL_ID1='B',@CK_ID1=''",
         {"wl_id", "END_KC"}, {{"wl_id", "END_KC"}, {"B", "3"}, {"C", "0"}}},
        {"the items from C on", ",@ck_id1='',@ck_id2='ZZZZZZ',@wl_id1='C'",
         {"wl_id", "END_KC"}, {{"wl_id", "END_KC"}, {"C", "0"}, {"M", "-2"}}},
        {"the items up to B", ",@ck_id1='',@ck_id2='ZZZZZZ',@wl_id2='B'",
         {"wl_id", "END_KC"}, {{"wl_id", "END_KC"}, {"A", "38"}, {"B", "3"}}},
    };
    // Every case reads this one seeded database. M has no stock row but appears through Z07 and
    // C08, which each use one M: OU7 1, OU8 1, closing -2, and 30 out (14 + 16). E, moved only in
    // December and without a D1802 row, gets no row. With 01 alone, A opens at 22 (10 plus the
    // box) and closes at 28 = 22 + 37 - 31; with 02 alone it ends at 5 + 5 = 10.
    PeriodDb db(kPeriodRows);
    for (const Call &c : calls) {
        SCOPED_TRACE(c.name);
        // Parameter names are matched in any order and case, as the B to C case shows. The item
        // bounds are inclusive: wl_id1='C' keeps C, and wl_id2='B' keeps B.
        const QString sql = kMarch + QString::fromUtf8(c.args);
        const Rows got = c.columns.isEmpty() ? db.all(sql) : db.columns(sql, c.columns);
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

TEST(StockPeriodMoves, LineModeListsTheMovementsWithTheRunningBalance)
{
    const QStringList cols = {"mytype", "TYPE_NAME", "CK_ID", "CK_NAME", "BDATE", "NOID", "wl_id", "dw_name",
                              "yw_dw_name", "in1", "in2", "in_mon", "ou1", "ou2", "ou_mon", "jc", "jc_mon"};
    const QStringList amounts = {"mytype", "in_mon", "ou_mon", "jc", "jc_mon"};
    // mytype 0 is the opening, 1 each movement, 2 the period's sums and 100 the closing. jc runs
    // on from the opening, for example 22 + 1 = 23 after P01, and jc_mon is twice jc because every
    // piece costs 2. K04 precedes K14 on the same day by number. R06 books one box as 12 in the
    // base unit 个, while yw_dw_name keeps the document's 箱.
    const Call calls[] = {
        {"A in 01: opening, each movement by date then number, the sums, the closing",
         ",@param=1,@ck_id1='01',@ck_id2='01',@wl_id1='A',@wl_id2='A'", cols,
         {texts(cols),
          {"0", "期初结存", "NULL", "NULL", "2024-03-01 00:00:00", "NULL", "A", "个", "NULL", "0", "0", "0", "0", "0", "0", "22", "44"},
          {"1", "退料", "01", "总店", "2024-03-01 00:00:00", "P01", "A", "个", "个", "1", "1", "2", "0", "0", "0", "23", "46"},
          {"1", "完工入库", "01", "总店", "2024-03-02 00:00:00", "P02", "A", "个", "个", "2", "2", "4", "0", "0", "0", "25", "50"},
          {"1", "销售退", "01", "总店", "2024-03-03 00:00:00", "S03", "A", "个", "个", "3", "3", "6", "0", "0", "0", "28", "56"},
          {"1", "盘盈", "01", "总店", "2024-03-04 00:00:00", "K04", "A", "个", "个", "4", "4", "8", "0", "0", "0", "32", "64"},
          {"1", "盘亏", "01", "总店", "2024-03-04 00:00:00", "K14", "A", "个", "个", "0", "0", "0", "4", "4", "8", "28", "56"},
          {"1", "调拔出", "01", "总店", "2024-03-05 00:00:00", "T05", "A", "个", "个", "0", "0", "0", "5", "5", "10", "23", "46"},
          {"1", "采购入", "01", "总店", "2024-03-06 00:00:00", "R06", "A", "个", "箱", "12", "12", "24", "0", "0", "0", "35", "70"},
          {"1", "组装增加", "01", "总店", "2024-03-07 00:00:00", "Z07", "A", "个", "个", "7", "7", "14", "0", "0", "0", "42", "84"},
          {"1", "拆分增加", "01", "总店", "2024-03-08 00:00:00", "C08", "A", "个", "个", "8", "8", "16", "0", "0", "0", "50", "100"},
          {"1", "领料", "01", "总店", "2024-03-09 00:00:00", "L09", "A", "个", "个", "0", "0", "0", "1", "1", "2", "49", "98"},
          {"1", "销售出", "01", "总店", "2024-03-10 00:00:00", "D10", "A", "个", "个", "0", "0", "0", "2", "2", "4", "47", "94"},
          {"1", "报废", "01", "总店", "2024-03-11 00:00:00", "B11", "A", "个", "个", "0", "0", "0", "3", "3", "6", "44", "88"},
          {"1", "采购退", "01", "总店", "2024-03-12 00:00:00", "G12", "A", "个", "个", "0", "0", "0", "6", "6", "12", "38", "76"},
          {"1", "POS销售", "01", "总店", "2024-03-31 18:00:00", "J13", "A", "个", "个", "0", "0", "0", "10", "10", "20", "28", "56"},
          {"2", "本期合计", "NULL", "NULL", "2024-03-31 00:00:00", "NULL", "A", "个", "NULL", "37", "37", "74", "31", "31", "62", "28", "56"},
          {"100", "期末结存", "NULL", "NULL", "2024-03-31 00:00:00", "NULL", "A", "个", "NULL", "0", "0", "0", "0", "0", "0", "28", "56"}}},
        {"every item and warehouse with @param1=1: the transfer in both, per item in order",
         ",@param=1,@ck_id1='',@ck_id2='ZZZZZZ',@param1=1", {"mytype", "CK_ID", "NOID", "wl_id", "jc"},
         {{"mytype", "CK_ID", "NOID", "wl_id", "jc"},
          {"0", "NULL", "NULL", "A", "27"}, {"1", "01", "P01", "A", "28"}, {"1", "01", "P02", "A", "30"},
          {"1", "01", "S03", "A", "33"}, {"1", "01", "K04", "A", "37"}, {"1", "01", "K14", "A", "33"},
          {"1", "02", "T05", "A", "38"}, {"1", "01", "T05", "A", "33"}, {"1", "01", "R06", "A", "45"},
          {"1", "01", "Z07", "A", "52"}, {"1", "01", "C08", "A", "60"}, {"1", "01", "L09", "A", "59"},
          {"1", "01", "D10", "A", "57"}, {"1", "01", "B11", "A", "54"}, {"1", "01", "G12", "A", "48"},
          {"1", "01", "J13", "A", "38"}, {"2", "NULL", "NULL", "A", "38"}, {"100", "NULL", "NULL", "A", "38"},
          {"0", "NULL", "NULL", "M", "0"}, {"1", "01", "Z07", "M", "-1"}, {"1", "01", "C08", "M", "-2"},
          {"2", "NULL", "NULL", "M", "-2"}, {"100", "NULL", "NULL", "M", "-2"}}},
        {"an item without movements: opening, sums and closing", ",@param=1,@ck_id1='02',@ck_id2='02',@wl_id1='B',@wl_id2='B'",
         amounts, {texts(amounts), {"0", "0", "0", "3", "12"}, {"2", "0", "0", "3", "12"}, {"100", "0", "0", "3", "12"}}},
        {"@param2=0 gives every amount as 0", ",@param=1,@ck_id1='01',@ck_id2='01',@wl_id1='A',@wl_id2='A',@param2=0",
         {"mytype", "NOID", "in_mon", "ou_mon", "jc", "jc_mon"},
         {{"mytype", "NOID", "in_mon", "ou_mon", "jc", "jc_mon"}, {"0", "NULL", "0", "0", "22", "0"},
          {"1", "P01", "0", "0", "23", "0"}, {"1", "P02", "0", "0", "25", "0"}, {"1", "S03", "0", "0", "28", "0"},
          {"1", "K04", "0", "0", "32", "0"}, {"1", "K14", "0", "0", "28", "0"}, {"1", "T05", "0", "0", "23", "0"},
          {"1", "R06", "0", "0", "35", "0"}, {"1", "Z07", "0", "0", "42", "0"}, {"1", "C08", "0", "0", "50", "0"},
          {"1", "L09", "0", "0", "49", "0"}, {"1", "D10", "0", "0", "47", "0"}, {"1", "B11", "0", "0", "44", "0"},
          {"1", "G12", "0", "0", "38", "0"}, {"1", "J13", "0", "0", "28", "0"}, {"2", "NULL", "0", "0", "28", "0"},
          {"100", "NULL", "0", "0", "28", "0"}}},
    };
    // In the all-warehouse case T05 gives two lines, 02's arrival before 01's issue, so jc goes
    // 33, 38, 33 after the combined opening of 27. With @param1=1, B is dropped for lacking
    // movements. Without it, B in 02 keeps only its opening, sum and closing rows.
    PeriodDb db(kPeriodRows);
    for (const Call &c : calls) {
        SCOPED_TRACE(c.name);
        const Rows got = db.columns(kMarch + QString::fromUtf8(c.args), c.columns);
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

// The line mode finds its items and openings apart from the summary; both
// must agree on every item, its opening, the period's sums and the closing,
// with a till bill (7190 off and on), an unapproved document, a line whose
// unit row is gone and the transfer in and out of the range.
TEST(StockPeriodMoves, LineModeAgreesWithTheSummary)
{
    // B7 is a till bill for B in 02, and X20 is an unapproved issue of E. L21 names ADW 7, and the
    // final delete removes the unit row with ADW 7, leaving that line without its unit row.
    const char *const extra = R"(
insert into D712 (NOID, CK_ID, BDATE, F) values ('B7', '02', '2024-03-07', 1)
insert into D712A (NOID, WL_ID, ADW, CK_ID, SL, MONEY) values ('B7', 'B', 3, '02', 1, 9)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('X20', 0, '01', '2024-03-20')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('X20', 'E', 5, 1, 6)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('C', '02', 6, 0)
insert into D8401 (NOID, T, CK_ID, BDATE) values ('L21', 1, '01', '2024-03-21')
insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('L21', 'C', 7, 1, 6)
delete from D1801DW where ADW = 7
)";
    const QStringList summary = {"wl_id", "BeginKc", "TOL_IN", "TOL_OUT", "END_KC",
                                 "BeginKc_mon", "TOL_IN_mon", "TOL_OUT_mon", "END_KC_mon"};
    const QStringList lines = {"mytype", "wl_id", "in2", "ou2", "in_mon", "ou_mon", "jc", "jc_mon"};
    // The scopes cover every warehouse with and without @param1, each warehouse alone, the user
    // limited to 02, and an item range. This puts the transfer both inside and outside the
    // warehouse range.
    const char *const scopes[] = {
        ",@ck_id1='',@ck_id2='ZZZZZZ'",
        ",@ck_id1='',@ck_id2='ZZZZZZ',@param1=1",
        ",@ck_id1='01',@ck_id2='01'",
        ",@ck_id1='02',@ck_id2='02',@param1=1",
        ",@ck_id1='',@ck_id2='ZZZZZZ',@CheckCk=1,@userid='U1'",
        ",@ck_id1='',@ck_id2='ZZZZZZ',@wl_id1='B',@wl_id2='C'",
    };
    // The extra rows are appended to the base seed and run in the same batch, so their deletes
    // also see the base rows.
    PeriodDb db((std::string(kPeriodRows) + extra).c_str());
    // Each setting of the 7190 row in d1999 is run with all six scopes, 12 comparisons in all, and
    // the update must succeed first.
    for (const char *till : {"update d1999 set t = 0 where mtype = 7190", "update d1999 set t = 1 where mtype = 7190"}) {
        ASSERT_TRUE(db.session->run(QString::fromUtf8(till)).ok);
        for (const char *scope : scopes) {
            SCOPED_TRACE(std::string(till) + scope);
            const Rows sums = db.columns(kMarch + QString::fromUtf8(scope), summary);
            // per item: the opening row, the period's sums, the closing row
            Rows fromLines{texts(summary)};
            // Rebuilds the summary from the line mode. An opening row (0) starts an item with
            // BeginKc from jc and BeginKc_mon from jc_mon. The sum row (2) adds TOL_IN from in2,
            // TOL_OUT from ou2 and their money. The closing row (100) sets END_KC and END_KC_mon,
            // and movement rows are skipped. Each item's rows must come in that order, or a 2 or
            // 100 row would overwrite the previous item or the header.
            for (const auto &r : db.columns(kMarch + QStringLiteral(",@param=1") + QString::fromUtf8(scope), lines)) {
                if (r[0] == QLatin1String("0"))
                    fromLines.push_back({r[1], r[6], {}, {}, {}, r[7], {}, {}, {}});
                else if (r[0] == QLatin1String("2"))
                    fromLines.back() = {r[1], fromLines.back()[1], r[2], r[3], {}, fromLines.back()[5], r[4], r[5], {}};
                else if (r[0] == QLatin1String("100")) {
                    fromLines.back()[4] = r[6];
                    fromLines.back()[8] = r[7];
                }
            }
            // Requires at least one item, so two bare headers cannot pass as agreement.
            ASSERT_GT(sums.size(), 1u);
            EXPECT_EQ(fromLines, sums) << show(fromLines) << "\n" << show(sums);
        }
    }
}

TEST(StockPeriodMoves, GivesTheRowsOfTheProcedureAsFirstWritten)
{
    // Beside the March rows: C in a second warehouse with a part of a piece,
    // a sale of A in 02 whose unit row is gone, an item moved only in the
    // last hours of February, and M with a second base unit.
    PeriodDb db(kPeriodRows);
    // D20 names ADW 7, and the following delete removes the unit row with ADW 7. R29 is dated one
    // second before midnight on 29 February.
    const CallResult more = db.session->run(QStringLiteral(
        "insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY) values ('C', '03', 0.25, 0.125, 0.3333)\n"
        "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '02', 6, 0)\n"
        "insert into D8102 (NOID, T, CK_ID, BDATE) values ('D20', 1, '02', '2024-03-20')\n"
        "insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('D20', 'A', 7, 1, 12)\n"
        "delete from D1801DW where ADW = 7\n"
        "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R29', 1, '03', '2024-02-29 23:59:59')\n"
        "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R29', 'C', 4, 2, 5)\n"
        "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('M', '02', 1, 1)\n"));
    ASSERT_TRUE(more.ok) << more.error.toStdString();
    // TOVIX_SOURCE_DIR is joined to the relative path as a literal, so the script is read from the
    // source tree.
    QFile file(QStringLiteral(TOVIX_SOURCE_DIR "/modules/stock/tests/reference/sys_zm.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString reference = QString::fromUtf8(file.readAll());
    // The pattern is anchored at the end, so only a trailing GO line is stripped, and the rest
    // runs as one batch.
    reference.remove(QRegularExpression(QStringLiteral("\\nGO\\s*$")));
    // Running the script must create SYS_ZM_REF in this database, beside SYS_ZM.
    const CallResult made = db.session->run(reference);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    // R29 falls inside the second and fourth periods but outside the first. The fourth also holds
    // the December receipt E00 and ends exactly where March begins. The third reaches past L99 on
    // 1 April.
    const char *periods[] = {"@BDATE='2024-03-01',@EDATE='2024-04-01'", "@BDATE='2024-02-29',@EDATE='2024-03-05'",
                             "@BDATE='2024-03-05',@EDATE='2024-04-02'", "@BDATE='2023-01-01',@EDATE='2024-03-01'"};
    const char *scopes[] = {",@ck_id1='',@ck_id2='ZZZZZZ'",
                            ",@ck_id1='',@ck_id2='ZZZZZZ',@param1=1",
                            ",@ck_id1='',@ck_id2='ZZZZZZ',@param2=0",
                            ",@ck_id1='02',@ck_id2='03'",
                            ",@ck_id1='',@ck_id2='ZZZZZZ',@CheckCk=1,@userid='U1'",
                            ",@ck_id1='',@ck_id2='ZZZZZZ',@wl_id1='B',@wl_id2='C'",
                            ",@ck_id1='01',@ck_id2='01',@wl_id1='A',@wl_id2='A'"};
    // 2 modes × 4 periods × 7 scopes give 56 whole-table comparisons, column names included.
    for (const char *mode : {"", ",@param=1"})
        for (const char *period : periods)
            for (const char *scope : scopes) {
                const QString args = QString::fromUtf8(period) + QString::fromUtf8(mode) + QString::fromUtf8(scope);
                SCOPED_TRACE(args.toStdString());
                const Rows was = db.all(QStringLiteral("EXEC SYS_ZM_REF ") + args);
                // The reference must return at least one row beyond its header, so two empty
                // results cannot agree.
                EXPECT_GT(was.size(), size_t(1));
                EXPECT_EQ(db.all(QStringLiteral("EXEC SYS_ZM ") + args), was) << show(was);
            }
}

TEST(StockPeriodMoves, ViewBqGivesTheMovementsOfTheMovementView)
{
    PeriodDb db(kPeriodRows);
    // Both sources are read with the same nine columns and the same order by NOID and KIND, so
    // rows must match one for one.
    const char *const cols = "WL_ID, BDATE, IN2, OU2, IN_MON, OU_MON, CK_ID, NOID, KIND";
    const Rows moves = db.all(QStringLiteral("select %1 from V_STOCK_MOVES order by NOID, KIND").arg(cols));
    const Rows bq = db.all(QStringLiteral("select %1 from VIEW_BQ order by NOID, KIND").arg(cols));
    // The movement view must have rows, so an empty VIEW_BQ cannot pass against an empty source.
    ASSERT_GT(moves.size(), 1u) << show(moves);
    EXPECT_EQ(bq, moves) << show(bq);
}

TEST(StockPivot, OneColumnPerKeyInKeyOrder)
{
    // @param1's select yields a row key, a column key and a value, and @param2 names the row key's
    // column. Each distinct column key becomes a column, and total sums the row. @selectstr adds
    // columns after the key, and @innerstr joins on d and orders the rows. The month case puts
    // keys in numeric order, 2 before 10. Its December 2023 cell is E00's 30, and its 2024
    // February and March cells are the 24 of R00 and of R06.
    const Call calls[] = {
        {"the stock per warehouse name, joined to the item, ordered by the item",
         "@param1='SELECT D1802.WL_ID, D1007.CK_NAME, D1802.KC FROM D1802 INNER JOIN D1007 ON D1802.CK_ID = "
         "D1007.CK_ID',@param2='wl_id',@param3='ck_name',@param4='kc',@selectstr=',d1801.wl_name,d1801.wl_gg,"
         "d1003.dw_name',@innerstr='inner join d1801 on d1801.wl_id=d.wl_id inner join D1801DW ON D1801.WL_ID = "
         "D1801DW.WL_ID INNER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID and D1801DW.T=1 order by d1801.wl_id'",
         {},
         {{"wl_id", "wl_name", "wl_gg", "dw_name", "分店", "总店", "total"},
          {"A", "甲", "500g", "个", "10", "28", "38"},
          {"B", "乙", "NULL", "个", "3", "0", "3"},
          {"C", "丙", "NULL", "个", "0", "0", "0"}}},
        {"the years by month, the months in numeric order, the 1920 row from the seed",
         "@param1='SELECT YEAR(BDATE) as YY, MONTH(BDATE) as MM, MONEY FROM D8202A INNER JOIN D8202 ON D8202A.NOID "
         "= D8202.NOID where D8202.t=1 UNION  ALL SELECT 1920 as YY, SHOW_WIDTH, 0 as MONEY FROM SYS_GROUP "
         "where(GROUP_ID = 263)',@param2='wl_id',@param3='ck_name',@param4='kc',@selectstr='',"
         "@innerstr='order by wl_id'",
         {},
         {{"wl_id", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "total"},
          {"1920", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
          {"2023", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "30", "30"},
          {"2024", "0", "24", "24", "0", "0", "0", "0", "0", "0", "0", "0", "0", "48"}}},
        {"keys holding ] and a quote name their columns as they are; values of one cell add up",
         "@param1='SELECT ''A'', ''it''''s'', 2 UNION ALL SELECT ''A'', ''a]b'', 1 UNION ALL SELECT ''B'', "
         "''a]b'', 4 UNION ALL SELECT ''A'', ''it''''s'', 3',@param2='k'",
         {}, {{"k", "a]b", "it's", "total"}, {"A", "1", "5", "6"}, {"B", "4", "0", "4"}}},
        {"@innerstr joins on d and orders by the row key's plain name",
         "@param1='SELECT WL_ID, CK_ID, KC FROM D1802',@param2='wl_id',@selectstr=',d1801.wl_name',"
         "@innerstr='inner join d1801 on d1801.wl_id = d.wl_id order by wl_id desc'",
         {}, {{"wl_id", "wl_name", "01", "02", "total"}, {"C", "丙", "0", "0", "0"}, {"B", "乙", "0", "3", "3"},
              {"A", "甲", "28", "10", "38"}}},
        {"a row whose column key is NULL counts in no column, and its row key stays",
         "@param1='SELECT ''A'', ''x'', 1 UNION ALL SELECT ''A'', NULL, 2 UNION ALL SELECT ''B'', NULL, 4 "
         "UNION ALL SELECT ''C'', ''y'', 5',@param2='k'",
         {}, {{"k", "x", "y", "total"}, {"A", "1", "0", "1"}, {"B", "0", "0", "0"}, {"C", "0", "5", "5"}}},
        {"an empty @param1 gives no rows", "@param1='SELECT WL_ID, CK_ID, KC FROM D1802 WHERE 1 = 0',@param2='wl_id'",
         {}, {{"wl_id", "total"}}},
    };
    // Within one cell the values add up, so it's gives 2 + 3 = 5. A NULL column key drops its
    // value but keeps B as a row of zeros. An empty select still returns the header wl_id and
    // total.
    PeriodDb db(kPeriodRows);
    for (const Call &c : calls) {
        SCOPED_TRACE(c.name);
        const Rows got = db.all(QStringLiteral("EXEC SYS_JX ") + QString::fromUtf8(c.args));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

TEST(StockPivot, FailingSelectFailsTheCall)
{
    PeriodDb db(kPeriodRows);
    // The select names a column D1802 lacks, so the call must fail and its error must mention that
    // name.
    const CallResult r = db.session->run(QStringLiteral("EXEC SYS_JX @param1='SELECT WL_ID, CK_ID, NOSUCH FROM D1802'"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("NOSUCH"))) << r.error.toStdString();
}

// Today is 15 March 2024. Stock: A 28, B 0, E 5.
TEST(StockShelfLife, BatchesWithinTheDaysOfApprovedPurchasesOfStockedItems)
{
    const char *const rows = R"(
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1003 (DW_ID, DW_NAME) values ('02', '箱')
insert into D1801 (WL_ID, WL_NAME, WL_GG, KC) values ('A', '甲', '500g', 28)
insert into D1801 (WL_ID, WL_NAME, KC) values ('B', '乙', 0)
insert into D1801 (WL_ID, WL_NAME, KC) values ('E', '戊', 5)
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('A', '01', 1, 1, '690001')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('A', '02', 12, 0, '690002')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('B', '01', 1, 1, '690003')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('E', '01', 1, 1, '690005')
insert into D8202 (NOID, C, T, BDATE) values ('H1', 1, 1, '2024-03-01')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H1', 'A', 2, 1, '2024-04-14')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H1', 'A', 1, 2, '2024-03-10')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H1', 'A', 1, 3, '2024-06-01')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H1', 'A', 1, 4, NULL)
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H1', 'B', 3, 1, '2024-03-20')
insert into D8202 (NOID, C, T, BDATE) values ('H0', 0, 0, '2024-03-02')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H0', 'E', 4, 1, '2024-03-20')
insert into D8202 (NOID, C, T, BDATE) values ('H2', 0, 1, '2024-02-20')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H2', 'E', 4, 4, '2024-05-14')
insert into D8202 (NOID, C, T, BDATE) values ('H3', 1, 1, '2024-03-05')
insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) values ('H3', 'A', 1, 6, '2024-04-14')
)";
    const Rows head = {{"WL_ID", "TM", "WL_NAME", "WL_GG", "DW_NAME", "KC", "SL", "NOID", "BDATE", "EDATE", "D"}};
    // Builds an expected table with the shared header first, followed by the given rows.
    auto with = [&](std::initializer_list<std::vector<QString>> r) {
        Rows out = head;
        out.insert(out.end(), r);
        return out;
    };
    // H1's box line shows SL 12 in base units, under the base unit's barcode 690001. Its NULL
    // JDATE line and its 1 June line (78 days out) are left out, as are H0 (T 0) and B (KC 0). H2
    // is listed even though its C is 0. The two 14 April batches come in NOID order, H1 before H3,
    // and the expired 10 March batch stays in both cases.
    const Call calls[] = {
        {"60 days: the expired batch, one within (in base units, two on one day by number), one on the 60th day",
         "60", {},
         with({{"A", "690001", "甲", "500g", "个", "28", "2", "H1", "2024-03-01 00:00:00", "2024-03-10 00:00:00", "-5"},
               {"A", "690001", "甲", "500g", "个", "28", "12", "H1", "2024-03-01 00:00:00", "2024-04-14 00:00:00", "30"},
               {"A", "690001", "甲", "500g", "个", "28", "6", "H3", "2024-03-05 00:00:00", "2024-04-14 00:00:00", "30"},
               {"E", "690005", "戊", "NULL", "个", "5", "4", "H2", "2024-02-20 00:00:00", "2024-05-14 00:00:00", "60"}})},
        {"29 days: the expired batch only", "29", {},
         with({{"A", "690001", "甲", "500g", "个", "28", "2", "H1", "2024-03-01 00:00:00", "2024-03-10 00:00:00", "-5"}})},
    };
    PeriodDb db(rows);
    for (const Call &c : calls) {
        SCOPED_TRACE(c.name);
        // @eday bounds D inclusively: the batch at 60 stays with 60, and with 29 the batches at 30
        // are dropped.
        const Rows got = db.all(QStringLiteral("EXEC SYS_BZC @eday=") + QString::fromUtf8(c.args));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}
