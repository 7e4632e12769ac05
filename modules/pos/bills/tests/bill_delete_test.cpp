// Deleting POS bills against the engine, as the list's batch runs them
// through the data server: what each kind of bill did to its member comes
// back, top-ups the member no longer holds and closed bills are refused,
// and a batch of several bills deletes all of them or none.
#include "cashier/payment/bill_save.h"
#include "cashier/sale/sale_rules.h"
#include "modules/pos/bills/bill_delete.h"
#include "modules/pos/tests/pos_form_test.h"
#include "platform/core/clock.h"
#include "platform/sqltext/sql_literal.h"

#include <gtest/gtest.h>

#include <vector>

using tovix::pos::billDeleteSql;
using tovix::pos::PosBill;

namespace {

struct Balances {
    double points = 0, stored = 0, uses = 0;
};

class BillDelete : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        tovix::pos::testing::seedPosBasics(*db);
    }

    void setMember(const Balances &b)
    {
        db->run(QString("UPDATE D702 SET VIPF=%1, VIPM=%2, VIPC=%3 WHERE VIPID='V001'")
                    .arg(b.points)
                    .arg(b.stored)
                    .arg(b.uses));
    }
    QString member() { return db->table("SELECT VIPF, VIPM, VIPC FROM D702 WHERE VIPID='V001'"); }

    // A bill as the till stores it, with lines of the given quantities.
    void storeBill(const PosBill &b, const std::vector<double> &lines)
    {
        db->run(QString("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, VIPF, BDATE, USER_ID, S1, S4, M, CI, "
                        "CU, T) VALUES ('%1','10','001','1',%2,%3,'%10 10:00','U1',%4,%5,%6,%7,%8,%9)")
                    .arg(b.number, b.member.isEmpty() ? "NULL" : "'" + b.member + "'")
                    .arg(b.points)
                    .arg(b.due)
                    .arg(b.storedPaid)
                    .arg(int(b.storedTopUp))
                    .arg(int(b.countTopUp))
                    .arg(int(b.countUse))
                    .arg(int(b.closed))
                    .arg(tovix::today().toString("yyyy-MM-dd")));
        for (double sl : lines)
            db->run(QString("INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) VALUES "
                            "('%1','A1',1,'10',%2,3,%3)")
                        .arg(b.number)
                        .arg(sl)
                        .arg(sl * 3));
    }

    // Runs the bills' statements as one batch, as the list sends them.
    QString deleteAll(const std::vector<PosBill> &bills)
    {
        QString batch;
        for (const PosBill &b : bills)
            batch += billDeleteSql(b) + ";\r\n";
        return tovix::testing::OtherSession().exec(batch, "719");
    }
};

TEST_F(BillDelete, EachKindTakesBackWhatTheBillDid)
{
    const QString refused = tovix::pos::topUpRefusalText();
    struct Case {
        const char *name;
        PosBill bill;
        std::vector<double> lines;
        Balances before;
        QString answer;
        QString after; // VIPF:VIPM:VIPC
    } cases[] = {
        {"count-card top-up of two lines", {.number = "B1", .member = "V001", .countTopUp = true}, {2, 1},
         {.uses = 5}, "Y", "0:0:2"},
        {"count-card top-up of two lines, too few uses left", {.number = "B1", .member = "V001", .countTopUp = true},
         {2, 1}, {.uses = 2}, refused, "0:0:2"},
        {"count-card top-up, exactly its uses left", {.number = "B1", .member = "V001", .countTopUp = true}, {3},
         {.uses = 3}, "Y", "0:0:0"},
        {"count-card use of two lines", {.number = "B1", .member = "V001", .countUse = true}, {1, 1}, {.uses = 5},
         "Y", "0:0:7"},
        {"stored-value top-up of 100 at 80",
         {.number = "B1", .member = "V001", .storedTopUp = true, .due = 100}, {}, {.stored = 80}, refused, "0:80:0"},
        {"stored-value top-up of 100 at 100",
         {.number = "B1", .member = "V001", .storedTopUp = true, .due = 100}, {}, {.stored = 100}, "Y", "0:0:0"},
        {"member sale: 12 points, 30 of stored value",
         {.number = "B1", .member = "V001", .due = 30, .storedPaid = 30, .points = 12}, {10}, {100, 50, 0}, "Y",
         "88:80:0"},
        {"redemption of 100 points", {.number = "B1", .member = "V001", .points = -100}, {1}, {.points = 0}, "Y",
         "100:0:0"},
        {"a bill without a member", {.number = "B1", .due = 9}, {3}, {1, 2, 3}, "Y", "1:2:3"},
        {"a closed member sale", {.number = "B1", .member = "V001", .closed = true, .points = 12}, {1},
         {.points = 50}, tovix::pos::closedBillText(), "50:0:0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->run("DELETE FROM D712A; DELETE FROM D712;");
        setMember(c.before);
        storeBill(c.bill, c.lines);
        EXPECT_EQ(deleteAll({c.bill}), c.answer);
        EXPECT_EQ(member(), c.after);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D712"), c.answer == "Y" ? 0 : 1);
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D712A"), c.answer == "Y" ? 0 : int(c.lines.size()));
    }
}

TEST_F(BillDelete, SeveralBillsEachTheirOwnWayAllOrNothing)
{
    const PosBill sale{.number = "B1", .member = "V001", .storedPaid = 20, .points = 7};
    const PosBill topUp{.number = "B2", .member = "V001", .storedTopUp = true, .due = 30};
    const PosBill uses{.number = "B3", .member = "V001", .countTopUp = true};
    const PosBill closed{.number = "B4", .closed = true};
    setMember({.points = 100, .stored = 50, .uses = 5});
    storeBill(sale, {1});
    storeBill(topUp, {});
    storeBill(uses, {2});
    storeBill(closed, {1});

    // One closed bill among them: nothing at all is deleted or given back.
    EXPECT_EQ(deleteAll({sale, topUp, closed, uses}), tovix::pos::closedBillText());
    EXPECT_EQ(member(), "100:50:5");
    EXPECT_EQ(db->table("SELECT NOID FROM D712 ORDER BY NOID"), "B1 B2 B3 B4");

    // Without it, each bill is reversed by its own kind and numbers.
    EXPECT_EQ(deleteAll({sale, topUp, uses}), "Y");
    EXPECT_EQ(member(), "93:40:3");
    EXPECT_EQ(db->table("SELECT NOID FROM D712 ORDER BY NOID"), "B4");
}

// A bill written by the till's own statements and deleted here leaves the
// member as before the bill.
TEST_F(BillDelete, TheTillsBillsRoundTrip)
{
    using namespace tovix::cashier;
    const SaleContext ctx{.online = true, .pointsRate = 1, .countA = "CA", .countB = "CB"};
    const BalanceLookup balance = [](const QString &) { return std::optional<double>(50); };
    auto sale = [](const char *number, std::vector<SaleLine> lines, double total, Payment pay) {
        return SaleBill{.billNumber = number, .warehouseId = "10", .terminalId = "001", .userId = "U1",
                        .memberCard = "V001", .salesman = {}, .billDate = tovix::today().toString("yyyy-MM-dd") + " 10:00:00", .lines = std::move(lines),
                        .currentLine = 0, .total = total, .pay = pay};
    };
    struct Case {
        const char *name;
        QString sql;
    } cases[] = {
        {"member sale paid partly by stored value",
         BuildSaleSql(sale("R1", {{.wlId = "A1", .tm = {}, .adw = 1, .sl = 2, .dj = 15, .odj = 15, .money = 30}}, 30,
                           {.due = 30, .storedValue = 20, .cash = 10}),
                      ctx, balance)
             .sql},
        {"redemption", BuildSaleSql(sale("R2", {{.wlId = "Z", .tm = "-40", .adw = -1, .sl = 1}}, 0, {}), ctx, balance)
                           .sql},
        {"count-card top-up",
         BuildSaleSql(sale("R3", {{.wlId = "A1", .tm = "CA", .adw = 1, .sl = 3, .dj = 10, .odj = 10, .money = 30}},
                           30, {.due = 30, .cash = 30}),
                      ctx, balance)
             .sql},
        {"count-card use",
         BuildSaleSql(sale("R4", {{.wlId = "A1", .tm = "CB", .adw = 1, .sl = 1}}, 0, {}), ctx, balance).sql},
        {"stored-value top-up",
         topUpSql({.billNumber = "R5", .warehouseId = "10", .terminalId = "001", .memberCard = "V001", .userId = "U1",
                   .amount = 100, .payment = {.due = 100, .cash = 100}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->run("DELETE FROM D712A; DELETE FROM D712;");
        setMember({.points = 100, .stored = 50, .uses = 5});
        ASSERT_FALSE(c.sql.isEmpty());
        db->run(c.sql);
        ASSERT_NE(member(), "100:50:5");
        const tovix::ResultSet r = db->rows("SELECT NOID, VIPID, CI, CU, M, T, S1, S4, VIPF FROM D712");
        ASSERT_EQ(r.rows.size(), 1u);
        const PosBill bill{.number = r.text(0, "NOID"),
                           .member = r.text(0, "VIPID"),
                           .countTopUp = r.number(0, "CI") != 0,
                           .countUse = r.number(0, "CU") != 0,
                           .storedTopUp = r.number(0, "M") != 0,
                           .closed = r.number(0, "T") != 0,
                           .due = r.number(0, "S1"),
                           .storedPaid = r.number(0, "S4"),
                           .points = r.number(0, "VIPF")};
        EXPECT_EQ(deleteAll({bill}), "Y");
        EXPECT_EQ(member(), "100:50:5");
    }
}

} // namespace
