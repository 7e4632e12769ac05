// The stock posting (SYS_STOCK_POST) and the approval step (SYS_APPROVE) on
// the real schema: after every save, edit, delete, approval and take-back the
// stored stock equals the opening stock plus V_STOCK_MOVES, the balance check
// lists nothing, and a cost recompute from the start moves no quantity and no
// average beyond rounding.
#include "modules/stock/tests/stock_test_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

using namespace tovix::sql;

namespace {

using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

// Warehouses 01 and 02; item A in pieces (unit 1) and boxes of 12 (unit 2)
// with 100 pieces worth 200.00 in 01; item B (unit 3) with 10 worth 40.00 in
// 01. The open period starts on 2024-03-01.
const char *const kOpening = R"(
update sys_co set CK_END_DATE = '2024-03-01'
insert into D1007 (CK_ID, CK_NAME) values ('01', '总店')
insert into D1007 (CK_ID, CK_NAME) values ('02', '分店')
insert into D1003 (DW_ID, DW_NAME) values ('01', '个')
insert into D1003 (DW_ID, DW_NAME) values ('02', '箱')
insert into D1801 (WL_ID, WL_NAME, DJ, KC, MONEY) values ('A', '甲', 2, 100, 200)
insert into D1801 (WL_ID, WL_NAME, DJ, KC, MONEY) values ('B', '乙', 4, 10, 40)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '02', 12, 0)
insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('B', '01', 1, 1)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) values ('A', '01', 100, 100, 200, 0)
insert into D1802 (WL_ID, CK_ID, KC, BEGIN_SL, BEGIN_MONEY, CHECK_KC) values ('B', '01', 10, 10, 40, 0)
)";

struct PostingDb : tovix::stock::testing::StockTestDb {
    PostingDb() : StockTestDb(kOpening) {}
    QString one(const QString &sql)
    {
        const Rows r = rows(sql);
        return r.empty() || r[0].empty() ? QStringLiteral("NULL") : r[0][0];
    }
    double stock(const char *item, const char *warehouse)
    {
        return one(QStringLiteral("select ISNULL(SUM(KC), 0) from D1802 where WL_ID = '%1' and CK_ID = '%2'")
                       .arg(QLatin1String(item), QLatin1String(warehouse)))
            .toDouble();
    }

    // The stored stock agrees with the opening stock plus the movements, and
    // every item's total with its warehouses.
    void expectBalanced()
    {
        EXPECT_EQ(rows(QStringLiteral("select ck_id, wl_id, TOTKC, KC from V_CHECKKC")), Rows{});
        EXPECT_EQ(rows(QStringLiteral("select i.WL_ID, i.KC, s.KC from D1801 i INNER JOIN (select WL_ID, SUM(KC) AS KC "
                                      "from D1802 group by WL_ID) s ON s.WL_ID = i.WL_ID where ROUND(i.KC - s.KC, 4) <> 0")),
                  Rows{});
    }

    // A recompute from the start changes no quantity and no average beyond
    // rounding.
    void expectRecomputeKeeps()
    {
        const Rows before = rows(QStringLiteral("select WL_ID, KC, DJ from D1801 order by WL_ID"));
        const Rows stockBefore = rows(QStringLiteral("select WL_ID, CK_ID, KC from D1802 order by WL_ID, CK_ID"));
        run(QStringLiteral("exec SYS_CBKS"));
        const Rows after = rows(QStringLiteral("select WL_ID, KC, DJ from D1801 order by WL_ID"));
        EXPECT_EQ(rows(QStringLiteral("select WL_ID, CK_ID, KC from D1802 order by WL_ID, CK_ID")), stockBefore);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i][1], before[i][1]) << before[i][0].toStdString();
            EXPECT_NEAR(after[i][2].toDouble(), before[i][2].toDouble(), 0.0001) << before[i][0].toStdString();
        }
    }
};

// One kind of approvable document: its head and line tables, the head's
// extra columns and values, and what one line of two boxes of A (24 pieces,
// 50.00) does to A's stock in 01 and 02.
struct Kind {
    const char *head;
    const char *lines;
    const char *headColumns;
    const char *headValues;
    double in01;
    double in02;
};

const Kind kKinds[] = {
    {"D8402", "D8402A", "", "", 24, 0},               // material returned
    {"D8403", "D8403A", "", "", 24, 0},               // goods into stock
    {"D8103", "D8103A", "", "", 24, 0},               // sales return
    {"D8301", "D8301A", "", "", 24, 0},               // count surplus
    {"D8303", "D8303A", ", CK_ID_IN", ", '02'", -24, 24}, // transfer 01 -> 02
    {"D8202", "D8202A", ", C", ", 0", 24, 0},         // goods receipt
    {"D8202", "D8202A", ", C", ", 1", 24, 0},         // cash purchase
    {"D8401", "D8401A", "", "", -24, 0},              // material issue
    {"D8102", "D8102A", ", C", ", 0", -24, 0},        // delivery
    {"D8102", "D8102A", ", C", ", 1", -24, 0},        // cash sale
    {"D8302", "D8302A", "", "", -24, 0},              // scrap
    {"D8203", "D8203A", "", "", -24, 0},              // purchase return
};

QString headInsert(const Kind &k, const char *noid, int t, const char *date = "2024-03-05")
{
    return QStringLiteral("insert into %1 (NOID, T, CK_ID, BDATE%2) values ('%3', %4, '01', '%5'%6);")
        .arg(QLatin1String(k.head), QLatin1String(k.headColumns), QLatin1String(noid), QString::number(t),
             QLatin1String(date), QLatin1String(k.headValues));
}

QString lineInsert(const Kind &k, const char *noid, double boxes)
{
    return QStringLiteral("insert into %1 (NOID, WL_ID, ADW, SL, MONEY) values ('%2', 'A', 2, %3, %4);")
        .arg(QLatin1String(k.lines), QLatin1String(noid), QString::number(boxes), QString::number(boxes * 25));
}

QString post(const Kind &k, const char *noid, int sign)
{
    return QStringLiteral("exec SYS_STOCK_POST '%1', '%2', %3;").arg(QLatin1String(k.head), QLatin1String(noid)).arg(sign);
}

QString approve(const Kind &k, const char *noid, int on, const char *user = "U1")
{
    return QStringLiteral("exec SYS_APPROVE '%1', '%2', '%3', %4;")
        .arg(QLatin1String(k.head), QLatin1String(noid), QLatin1String(user))
        .arg(on);
}

} // namespace

// Each kind through save approved, edit, take back, approve, a second
// approval, delete, and an approval in a closed month.
TEST(StockPosting, EveryKindFollowsItsDocumentThroughItsLife)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(std::string(k.head) + k.headValues);
        PostingDb db;
        const double a01 = db.stock("A", "01"), a02 = db.stock("A", "02");

        // Saved approved: the save's batch posts it.
        db.run(headInsert(k, "X1", 1) + lineInsert(k, "X1", 2) + post(k, "X1", 1));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01 + k.in01);
        EXPECT_DOUBLE_EQ(db.stock("A", "02"), a02 + k.in02);
        db.expectBalanced();

        // Edited: the old lines reversed, the new ones posted.
        db.run(post(k, "X1", -1) +
               QStringLiteral("update %1 set SL = 1, MONEY = 25 where NOID = 'X1';").arg(QLatin1String(k.lines)) +
               post(k, "X1", 1));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01 + k.in01 / 2);
        EXPECT_DOUBLE_EQ(db.stock("A", "02"), a02 + k.in02 / 2);
        db.expectBalanced();

        // Taken back: nothing of it stays.
        db.run(approve(k, "X1", 0));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01);
        EXPECT_DOUBLE_EQ(db.stock("A", "02"), a02);
        EXPECT_EQ(db.rows(QStringLiteral("select T, SK, SDATE from %1 where NOID = 'X1'").arg(QLatin1String(k.head))),
                  (Rows{{"0", "NULL", "NULL"}}));
        db.expectBalanced();

        // Approved: posted again, the approver and the time kept.
        db.run(approve(k, "X1", 1, "U2"));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01 + k.in01 / 2);
        EXPECT_EQ(db.rows(QStringLiteral("select T, SK, CASE WHEN SDATE IS NULL THEN 0 ELSE 1 END from %1 where NOID = "
                                         "'X1'")
                              .arg(QLatin1String(k.head))),
                  (Rows{{"1", "U2", "1"}}));
        db.expectBalanced();
        db.expectRecomputeKeeps();

        // A second approval is refused and posts nothing.
        EXPECT_NE(db.exec(approve(k, "X1", 1)).indexOf(QStringLiteral("已审批")), -1);
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01 + k.in01 / 2);

        // Deleted: reversed with it.
        db.run(post(k, "X1", -1) + QStringLiteral("delete from %1 where NOID = 'X1';").arg(QLatin1String(k.head)));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01);
        EXPECT_DOUBLE_EQ(db.stock("A", "02"), a02);
        db.expectBalanced();
        db.expectRecomputeKeeps();

        // A document awaiting approval posts nothing; approving it in a
        // closed month is refused as its period rule refuses, and so is
        // taking back one approved there.
        db.run(headInsert(k, "X2", 0) + lineInsert(k, "X2", 1) + post(k, "X2", 1));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01);
        db.run(approve(k, "X2", 1));
        db.run(QStringLiteral("update sys_co set CK_END_DATE = '2024-04-01'"));
        EXPECT_NE(db.exec(approve(k, "X2", 0)).indexOf(QStringLiteral("期间")), -1);
        EXPECT_NE(db.exec(post(k, "X2", -1) + QStringLiteral("delete from %1 where NOID = 'X2';").arg(QLatin1String(k.head)))
                      .indexOf(QStringLiteral("期间")),
                  -1);
        EXPECT_EQ(db.one(QStringLiteral("select T from %1 where NOID = 'X2'").arg(QLatin1String(k.head))), "1");
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), a01 + k.in01 / 2);
        db.expectBalanced();
    }
}

// The item's average: a receipt at its own price, a receipt into nothing at
// its price, other movements at the current average.
TEST(StockPosting, AverageCostFollowsTheRecomputeRule)
{
    struct Case {
        const char *name;
        const char *batch;
        double kc, dj, money;
    } cases[] = {
        {"a receipt of 24 at 74.00 onto 100 at 2.00",
         "insert into D8202 (NOID, C, T, CK_ID, BDATE) values ('R1', 0, 1, '01', '2024-03-05');"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 2, 2, 74);"
         "exec SYS_STOCK_POST 'D8202', 'R1', 1",
         124, 2.209677, 274},
        {"a delivery at the current average, whatever its stored amount",
         "insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('S1', 0, 1, '01', '2024-03-05');"
         "insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('S1', 'A', 1, 10, 99);"
         "exec SYS_STOCK_POST 'D8102', 'S1', 1",
         90, 2, 180},
        {"a receipt into a shortage sets the average to its price",
         "update D1802 set CHECK_KC = 1;"
         "insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('S1', 0, 1, '01', '2024-03-05');"
         "insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('S1', 'A', 1, 110, 220);"
         "exec SYS_STOCK_POST 'D8102', 'S1', 1;"
         "insert into D8202 (NOID, C, T, CK_ID, BDATE) values ('R1', 0, 1, '01', '2024-03-06');"
         "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 1, 20, 60);"
         "exec SYS_STOCK_POST 'D8202', 'R1', 1",
         10, 3, 30},
        {"a transfer leaves the item's total and value",
         "insert into D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE) values ('T1', 1, '01', '02', '2024-03-05');"
         "insert into D8303A (NOID, WL_ID, ADW, SL, MONEY) values ('T1', 'A', 1, 30, 1);"
         "exec SYS_STOCK_POST 'D8303', 'T1', 1",
         100, 2, 200},
        {"a count shortage and a surplus at the current average",
         "insert into D8301 (NOID, T, CK_ID, BDATE) values ('P1', 1, '01', '2024-03-05');"
         "insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('P1', 'A', 1, -5, 0);"
         "insert into D8301A (NOID, WL_ID, ADW, SL, MONEY) values ('P1', 'A', 2, 1, 0);"
         "exec SYS_STOCK_POST 'D8301', 'P1', 1",
         107, 2, 214},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostingDb db;
        db.run(QString::fromUtf8(c.batch));
        const Rows got = db.rows(QStringLiteral("select KC, DJ, MONEY from D1801 where WL_ID = 'A'"));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0][0].toDouble(), c.kc, 1e-9);
        EXPECT_NEAR(got[0][1].toDouble(), c.dj, 1e-6);
        EXPECT_NEAR(got[0][2].toDouble(), c.money, 1e-4);
        db.expectBalanced();
        db.expectRecomputeKeeps();
    }
}

// A shortage the item forbids refuses the posting and the save with it.
TEST(StockPosting, AShortageRefusesTheWholeBatch)
{
    PostingDb db;
    db.run(QStringLiteral("update D1802 set CHECK_KC = 0"));
    const QString r = db.exec(QStringLiteral(
        "insert into D8102 (NOID, C, T, CK_ID, BDATE) values ('S1', 0, 1, '01', '2024-03-05');"
        "insert into D8102A (NOID, WL_ID, ADW, SL, MONEY) values ('S1', 'A', 2, 9, 0);"
        "exec SYS_STOCK_POST 'D8102', 'S1', 1"));
    EXPECT_NE(r.indexOf(QStringLiteral("库存不足")), -1) << r.toStdString();
    EXPECT_EQ(db.one(QStringLiteral("select COUNT(*) from D8102")), "0");
    EXPECT_DOUBLE_EQ(db.stock("A", "01"), 100);
}

// A return's approval raises its source lines' returned quantity and amount,
// never past what they hold; taking it back lowers them.
TEST(StockPosting, ReturnsMoveTheirSourceLines)
{
    struct Side {
        const char *name, *source, *sourceLines, *ret, *retLines, *link, *sourceLineExtra;
    } sides[] = {
        {"sales", "D8102", "D8102A", "D8103", "D8103A", "D8102AID", ", 30"},
        {"purchases", "D8202", "D8202A", "D8203", "D8203A", "D8202AID", ""},
    };
    for (const Side &s : sides) {
        SCOPED_TRACE(s.name);
        PostingDb db;
        const bool sales = QLatin1String(s.ret) == QLatin1String("D8103");
        db.run(QStringLiteral("insert into %1 (NOID, C, T, CK_ID, BDATE) values ('SRC', 0, 1, '01', '2024-03-05');"
                              "insert into %2 (NOID, WL_ID, ADW, SL, MONEY%3) values ('SRC', 'A', 1, 5, 10%4);"
                              "exec SYS_STOCK_POST '%1', 'SRC', 1")
                   .arg(QLatin1String(s.source), QLatin1String(s.sourceLines),
                        sales ? QStringLiteral(", SMONEY") : QString(), QLatin1String(s.sourceLineExtra)));
        const QString id = db.one(QStringLiteral("select ID from %1").arg(QLatin1String(s.sourceLines)));
        auto returned = [&] {
            return db.rows(QStringLiteral("select SL_RETURN, sl_return_money from %1").arg(QLatin1String(s.sourceLines)));
        };
        db.run(QStringLiteral("insert into %1 (NOID, T, CK_ID, BDATE) values ('RT', 0, '01', '2024-03-06');"
                              "insert into %2 (NOID, %3, WL_ID, ADW, SL, MONEY, SMONEY) values ('RT', %4, 'A', 1, 6, 12, 36)")
                   .arg(QLatin1String(s.ret), QLatin1String(s.retLines), QLatin1String(s.link), id));
        const double before = db.stock("A", "01");

        // Six back of five: refused, nothing moved.
        const QString over = db.exec(QStringLiteral("exec SYS_APPROVE '%1', 'RT', 'U1', 1").arg(QLatin1String(s.ret)));
        EXPECT_NE(over.indexOf(QStringLiteral("可退数量")), -1) << over.toStdString();
        EXPECT_EQ(returned(), (Rows{{"0", "0"}}));
        EXPECT_EQ(db.one(QStringLiteral("select T from %1").arg(QLatin1String(s.ret))), "0");
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), before);

        // Three back: approved, raised by its quantity and amount.
        db.run(QStringLiteral("update %1 set SL = 3, MONEY = 6, SMONEY = 18").arg(QLatin1String(s.retLines)));
        db.run(QStringLiteral("exec SYS_APPROVE '%1', 'RT', 'U1', 1").arg(QLatin1String(s.ret)));
        EXPECT_EQ(returned(), (Rows{{"3", sales ? QStringLiteral("18") : QStringLiteral("6")}}));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), before + (sales ? 3 : -3));
        db.expectBalanced();

        // Taken back: lowered again.
        db.run(QStringLiteral("exec SYS_APPROVE '%1', 'RT', 'U1', 0").arg(QLatin1String(s.ret)));
        EXPECT_EQ(returned(), (Rows{{"0", "0"}}));
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), before);
        db.expectBalanced();
    }
}

// Two clerks approving (or taking back) one document at once: it is posted
// once, and the later call is refused.
TEST(StockPosting, TwoClerksAtOncePostOnce)
{
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "approve" : "take back");
        PostingDb db;
        db.run(QStringLiteral("insert into D8401 (NOID, T, CK_ID, BDATE) values ('X', %1, '01', '2024-03-05');"
                              "insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('X', 'A', 1, 7, 14);"
                              "exec SYS_STOCK_POST 'D8401', 'X', 1")
                   .arg(on ? 0 : 1));
        const double before = db.stock("A", "01");
        auto other = db.db->newSession();
        const QString call = QStringLiteral("exec SYS_APPROVE 'D8401', 'X', 'U1', %1").arg(on);
        QString r1, r2;
        std::thread t1([&] { r1 = db.session->run(call).resultText(); });
        std::thread t2([&] { r2 = other->run(call).resultText(); });
        t1.join();
        t2.join();
        EXPECT_EQ(int(r1 == QLatin1String("Y")) + int(r2 == QLatin1String("Y")), 1) << r1.toStdString() << " / "
                                                                                     << r2.toStdString();
        EXPECT_DOUBLE_EQ(db.stock("A", "01"), before + (on ? -7 : 7));
        db.expectBalanced();
    }
}

// Nothing else posts: an unknown table is refused.
TEST(StockPosting, OnlyApprovableKindsPost)
{
    PostingDb db;
    const QString r0 = db.exec(QStringLiteral("exec SYS_STOCK_POST 'D8304', 'Z', 1"));
    EXPECT_NE(r0.indexOf(QStringLiteral("不能过账")), -1) << r0.toStdString();
    EXPECT_NE(db.exec(QStringLiteral("exec SYS_APPROVE 'sys_user', 'Z', 'U1', 1")).indexOf(QStringLiteral("不能审批")), -1);
}
