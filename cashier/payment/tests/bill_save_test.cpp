// The bill save on the real engine: the batch row by row on the server and in
// the local store, the renumbering of a taken number, a lost answer, three
// failures, and the sale close around it.
#include "platform/core/clock.h"
#include "cashier/payment/bill_save.h"
#include "cashier/payment/till_output.h"
#include "cashier/store/tests/store_fixture.h"

#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

// The screen around the sale close: answers the payment and records the steps.
class RecordingHooks : public SaleCloseHooks {
public:
    void Hint(const QString &text) override { steps << QStringLiteral("hint ") + text; }
    bool Pay(const QString &due, const QString &, PaymentRows r, bool redemption, Payment &p,
             std::array<bool, 6> &shown) override
    {
        steps << QStringLiteral("pay");
        this->due = due;
        rows = r;
        this->redemption = redemption;
        if (!ok)
            return false;
        p = pay;
        shown = {true, r.writeOff, r.coupon, r.storedValue, r.bankCard, true};
        return true;
    }
    void ShowTotals(const QString &caption, const Payment &, const std::array<bool, 6> &) override
    {
        steps << QStringLiteral("totals ") + caption;
    }
    void ShowChangeAsTotal(const QString &change) override { steps << QStringLiteral("change ") + change; }
    void OpenCashDrawer() override { steps << QStringLiteral("drawer"); }
    void ShowOnDisplay(const QString &lamp, const QString &text) override
    {
        steps << QStringLiteral("display %1 %2").arg(lamp, text);
    }
    void PrintTicket(const SaleBill &bill, double memberPoints, double billPoints, int delayMs) override
    {
        steps << QStringLiteral("print %1 %2 %3 after %4").arg(bill.billNumber).arg(memberPoints).arg(billPoints).arg(delayMs);
    }

    bool ok = true;
    Payment pay;
    QStringList steps;
    QString due;
    PaymentRows rows;
    bool redemption = false;
};

class BillSaveTest : public tovix::testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        U_glo().G_UserId = QStringLiteral("01");
        U_glo().GPOSPARAM19 = 2;
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        const QString member =
            QStringLiteral("INSERT INTO D702 (VIPID, VIPNAME, VIPF, VIPM, VIPC) VALUES ('V1', 'O''Neil', 100, 50, 5)");
        server->run(member);
        local(member);
        calls = SaveCalls::standard();
        calls.exec = [this](const QString &modId, const QString &key, const QString &op, const QString &sql,
                            bool mustOnline, bool forceLocal) {
            execs.push_back({sql, mustOnline, forceLocal});
            return PosExec(modId, key, op, sql, mustOnline, false, false, forceLocal);
        };
    }

    // Two lines, the second of the item without barcode; total 95.
    SaleBill bill(const QString &card = QStringLiteral("V1"))
    {
        SaleBill b;
        b.billNumber = till.BillPrefix + QString::number(till.BillCounter);
        b.warehouseId = till.WarehouseId;
        b.terminalId = till.TerminalId;
        b.userId = U_glo().G_UserId;
        b.memberCard = card;
        b.billDate = tovix::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        b.lines = {{QStringLiteral("1001"), QStringLiteral("6901"), 1, 2, 30, 32.5, 60, 0.9231, 3},
                   {QStringLiteral("00"), QStringLiteral("00"), -1, 1, 35, 35, 35, 1, 0}};
        b.total = 95;
        b.pay = {.due = 95, .storedValue = 20, .cash = 80, .change = 5};
        return b;
    }
    SaleContext context(bool online = true)
    {
        SaleContext c;
        c.online = online;
        c.pointsRate = 10;
        c.countA = QStringLiteral("JC+");
        c.countB = QStringLiteral("JC-");
        return c;
    }

    struct Exec {
        QString sql;
        bool mustOnline, forceLocal;
    };
    TillState till;
    SaveCalls calls;
    std::vector<Exec> execs;
};

const QString kHead = QStringLiteral("select NOID,CK_ID,ZD_ID,CLASSID,VIPID,VIPF,YW_ID,USER_ID,S1,S2,S3,S4,S5,S6,S7,NOTE,"
                                     "M,CI,CU,T,F,TJ from D712");
const QString kLines = QStringLiteral("select NOID,WL_ID,XH,ADW,CK_ID,SL,DJ,ODJ,I,MONEY,ZK,NOTE from D712A order by WL_ID desc");
const QString kMember = QStringLiteral("select VIPF,VIPM,VIPC from D702");

} // namespace

TEST_F(BillSaveTest, AnOnlineMemberBillIsStoredWithPointsAndStoredValue)
{
    SaleBill b = bill();
    const SaveOutcome out = saveSale(till, b, context(), calls);
    ASSERT_EQ(out.answer, QStringLiteral("Y")) << out.stop.toStdString();
    ASSERT_EQ(execs.size(), 1u);
    EXPECT_TRUE(execs[0].mustOnline);
    EXPECT_FALSE(execs[0].forceLocal);
    EXPECT_FALSE(till.Busy);
    EXPECT_EQ(remote(kHead), (Rows{{"00110000001", "01", "001", "1", "V1", "9", "NULL", "01", "95", "0", "0", "20",
                                    "0", "80", "5", "NULL", "0", "0", "0", "0", "1", "0"}}));
    EXPECT_EQ(remote(kLines), (Rows{{"00110000001", "1001", "1", "1", "01", "2", "30", "32.5", "3", "60", "0.9231", " "},
                                    {"00110000001", "00", "1", "NULL", "NULL", "1", "35", "35", "0", "35", "1", " "}}));
    EXPECT_EQ(remote(kMember), (Rows{{"109", "30", "5"}}));
    EXPECT_EQ(local(kHead), Rows{});
}

TEST_F(BillSaveTest, TheBatchFollowsMemberConnectionCountCardAndRedemption)
{
    const auto balance = [](double v) { return [v](const QString &) { return std::optional<double>(v); }; };
    struct Case {
        const char *name;
        SaleContext ctx;
        QString card;
        double pay4;
        QString currentTm;
        double total;
        double balance;
        const char *stop;
        QStringList holds, lacks;
    };
    SaleContext offline = context(false);
    const std::vector<Case> cases = {
        {"offline member: no points", offline, "V1", 0, "6901", 95, 0, "",
         {"'V1',0,NULL"}, {"vipf=vipf"}},
        {"no member", context(), "", 0, "6901", 95, 0, "", {"NULL,0,NULL"}, {"d702"}},
        {"stored value offline", offline, "V1", 20, "6901", 95, 50, "系统离线不可使用储值卡进行消费!", {}, {}},
        {"balance short", context(), "V1", 20, "6901", 95, 10, "会员储值卡余额不足：10", {}, {}},
        {"count card use", context(), "V1", 0, "JC-", 95, 0, "",
         {"update d702 set vipc=vipc-2.0000 where vipid='V1';", "UPDATE D712 SET CU=1 WHERE NOID='00110000001';"},
         {"CI=1"}},
        {"count card top-up", context(), "V1", 0, "JC+", 95, 0, "",
         {"update d702 set vipc=vipc+2.0000 where vipid='V1';", "UPDATE D712 SET CI=1"}, {"CU=1"}},
        {"a quote in the card", context(), "V'1", 0, "6901", 95, 0, "", {"'V''1',9"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaleBill b = bill(c.card);
        b.lines[0].tm = c.currentTm;
        b.pay.storedValue = c.pay4;
        b.total = c.total;
        const SaleBatch batch = BuildSaleSql(b, c.ctx, balance(c.balance));
        EXPECT_EQ(batch.stop, QString::fromUtf8(c.stop));
        for (const QString &h : c.holds)
            EXPECT_TRUE(batch.sql.contains(h)) << h.toStdString() << "\n" << batch.sql.toStdString();
        for (const QString &l : c.lacks)
            EXPECT_FALSE(batch.sql.contains(l)) << l.toStdString() << "\n" << batch.sql.toStdString();
    }
}

TEST_F(BillSaveTest, ARedemptionBillRaisesItsZLineAndTakesTheRedeemedPoints)
{
    SaleBill b = bill();
    b.lines = {{QStringLiteral("1001"), QStringLiteral("6901"), 1, 1, 5, 5, 5, 1, 0},
               {QStringLiteral("Z"), QStringLiteral("-100"), 1, 0, 10, 10, -10, 1, 0}};
    b.total = -5;
    b.pay = {.due = -5, .change = 5};
    ASSERT_EQ(saveSale(till, b, context(), calls).answer, QStringLiteral("Y"));
    EXPECT_EQ(remote(QStringLiteral("select VIPF from D712")), (Rows{{"-100"}}));
    EXPECT_EQ(remote(QStringLiteral("select WL_ID,ADW,CK_ID,DJ,ODJ,MONEY from D712A where WL_ID='Z'")),
              (Rows{{"Z", "NULL", "NULL", "15", "15", "-5"}}));
    EXPECT_EQ(remote(kMember), (Rows{{"0", "50", "5"}}));
}

TEST_F(BillSaveTest, OfflineTheBillGoesToTheLocalStore)
{
    U_glo().ftj = true;
    SaleBill b = bill();
    b.pay.storedValue = 0;
    b.pay.cash = 100;
    const SaveOutcome out = saveSale(till, b, context(false), calls);
    ASSERT_EQ(out.answer, QStringLiteral("Y"));
    EXPECT_TRUE(execs.at(0).forceLocal);
    EXPECT_EQ(local(QStringLiteral("select NOID,VIPID,VIPF,S6,T,F,TJ from D712")),
              (Rows{{"00110000001", "V1", "0", "100", "0", "1", "0"}}));
    EXPECT_EQ(local(QStringLiteral("select count(*) from D712A")), (Rows{{"2"}}));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"0"}}));
}

TEST_F(BillSaveTest, ATakenNumberIsRenumberedAfterTheHighestOfTheTerminal)
{
    struct Case {
        const char *name;
        QStringList stored; // numbers already on the server
        qint32 counter;     // the number the bill starts with
        const char *savedAs;
    } cases[] = {
        {"after the highest", {"00110000001", "00110000041", "00210000099"}, 10000001, "00110000042"},
        {"the terminal's first", {"00110000001"}, 10000001, "00110000002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->run(QStringLiteral("DELETE FROM D712; DELETE FROM D712A"));
        for (const QString &n : c.stored)
            server->run(QStringLiteral("INSERT INTO D712 (NOID, ZD_ID, USER_ID) VALUES ('%1', '%2', '02')")
                            .arg(n, n.left(3)));
        till.BillCounter = c.counter;
        SaleBill b = bill(QString());
        b.pay.storedValue = 0;
        execs.clear();
        ASSERT_EQ(saveSale(till, b, context(), calls).answer, QStringLiteral("Y"));
        EXPECT_EQ(execs.size(), 2u);
        EXPECT_EQ(b.billNumber, QString::fromLatin1(c.savedAs));
        EXPECT_EQ(till.BillPrefix + QString::number(till.BillCounter), QString::fromLatin1(c.savedAs));
        EXPECT_EQ(remote(QStringLiteral("select count(*) from D712A where NOID='%1'").arg(b.billNumber)),
                  (Rows{{"2"}}));
    }
    EXPECT_EQ(counterAfter(QVariant(), QStringLiteral("001")), 10000001);
    EXPECT_EQ(counterAfter(QStringLiteral("00110000041"), QStringLiteral("001")), 10000042);
}

TEST_F(BillSaveTest, ASaleWhoseAnswerWasLostIsNotStoredTwice)
{
    int calls_ = 0;
    auto standard = calls.exec;
    calls.exec = [&](const QString &modId, const QString &key, const QString &op, const QString &sql, bool mustOnline,
                     bool forceLocal) {
        const QString answer = standard(modId, key, op, sql, mustOnline, forceLocal);
        return ++calls_ == 1 ? QStringLiteral("连接超时") : answer; // stored, but the answer never came
    };
    SaleBill b = bill();
    ASSERT_EQ(saveSale(till, b, context(), calls).answer, QStringLiteral("Y"));
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(b.billNumber, QStringLiteral("00110000001"));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"1"}}));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712A")), (Rows{{"2"}}));
    EXPECT_EQ(remote(kMember), (Rows{{"109", "30", "5"}}));
}

TEST_F(BillSaveTest, ThreeFailuresKeepTheBillAndShowTheLastAnswer)
{
    int n = 0;
    calls.exec = [&](const QString &, const QString &, const QString &, const QString &, bool, bool) {
        return QStringLiteral("失败%1").arg(++n);
    };
    tovix::basekit::ScopedRecordingSink sink;
    RecordingHooks hooks;
    SaleCloseInput in;
    in.bill = bill(QString());
    till.PrintSwitch = true;
    hooks.pay = in.bill.pay;
    hooks.pay.storedValue = 0;
    EXPECT_FALSE(closeSale(till, in, context(), hooks, calls));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(sink->messages(), (std::vector<tovix::basekit::RecordingSink::Message>{{QStringLiteral("失败3"), 5}}));
    EXPECT_EQ(hooks.steps, QStringList{QStringLiteral("pay")});
    EXPECT_EQ(in.bill.lines.size(), 2u);
    EXPECT_EQ(in.bill.pay.cash, 80);
}

TEST_F(BillSaveTest, AStoredSaleIsFollowedByTotalsDrawerDisplayReceiptAndShiftTotals)
{
    local("INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BMONEY) VALUES ('001', '00110000001', '1', '01', 100)");
    till.ShiftMode = till.OnShift = true;
    till.PrintSwitch = true;
    till.TotalAsChange = true;
    till.RightRoundOff = false; // the write-off row needs the right as well as the switch
    RecordingHooks hooks;
    SaleCloseInput in;
    in.bill = bill();
    in.displayOn = true;
    in.printDelay = 0.3;
    hooks.pay = in.bill.pay;
    ASSERT_TRUE(closeSale(till, in, context(), hooks, calls));
    EXPECT_FALSE(hooks.rows.writeOff);
    EXPECT_TRUE(hooks.rows.storedValue);
    EXPECT_EQ(hooks.steps, (QStringList{"pay", "totals 应  收", "change 5.00", "drawer", "display 4 5.00",
                                        "print 00110000001 109 9 after 600"}));
    EXPECT_EQ(local(QStringLiteral("select NUM,SL,S1,S2,S3,S4,S5,S6,S7,EMONEY from DB_INFO")),
              (Rows{{"1", "3", "95", "0", "0", "20", "0", "80", "5", "95"}}));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"1"}}));
}

// Seven different amounts: a step that takes one for another shows in a column
// of the bill, of the shift row or on the receipt.
TEST_F(BillSaveTest, EachAmountReachesItsOwnColumnAndReceiptLine)
{
    local("INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BMONEY) VALUES ('001', '00110000001', '1', '01', 100)");
    till.ShiftMode = till.OnShift = true;
    RecordingHooks hooks;
    SaleCloseInput in;
    in.bill = bill();
    hooks.pay = {.due = 95, .writeOff = 1, .coupon = 2, .storedValue = 20, .bankCard = 3, .cash = 75, .change = 6};
    ASSERT_TRUE(closeSale(till, in, context(), hooks, calls));
    EXPECT_EQ(in.bill.pay, hooks.pay);
    EXPECT_EQ(remote(QStringLiteral("select S1,S2,S3,S4,S5,S6,S7 from D712")),
              (Rows{{"95", "1", "2", "20", "3", "75", "6"}}));
    EXPECT_EQ(local(QStringLiteral("select S1,S2,S3,S4,S5,S6,S7,EMONEY from DB_INFO")),
              (Rows{{"95", "1", "2", "20", "3", "75", "6", "95"}}));
    EXPECT_EQ(remote(kMember), (Rows{{"109", "30", "5"}})) << "the stored value is taken from the card";

    tovix::ResultSet stored;
    ASSERT_TRUE(calls.open(stored, storedBillSql(in.bill.billNumber), false));
    EXPECT_TRUE(isSameSale(stored, in.bill));
    for (const PaymentColumn &c : kPaymentColumns) {
        SCOPED_TRACE(c.name);
        SaleBill other = in.bill;
        other.pay.*c.amount += 0.01;
        EXPECT_FALSE(isSameSale(stored, other));
    }

    const tovix::data::ClientDataSet lines;
    const TicketPrint t = billTicket(saleTicketRequest(in.bill, lines, 0, 0));
    EXPECT_EQ((QStringList{t.due, t.writeOff, t.coupon, t.storedValue, t.bankCard, t.cash, t.change}),
              (QStringList{"95", "1", "2", "20", "3", "75", "6"}));
}

TEST_F(BillSaveTest, PracticeStoresNothingButRunsTheRest)
{
    local("INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BMONEY) VALUES ('001', '00110000001', '1', '01', 100)");
    till.ShiftMode = till.OnShift = true;
    RecordingHooks hooks;
    SaleCloseInput in;
    in.bill = bill();
    in.practice = true;
    hooks.pay = in.bill.pay;
    ASSERT_TRUE(closeSale(till, in, context(), hooks, calls));
    EXPECT_EQ(hooks.steps, (QStringList{"pay", "totals 应  收", "drawer", "display 4 5.00"}));
    EXPECT_TRUE(execs.empty());
    EXPECT_EQ(till.BillCounter, 10000001);
    EXPECT_EQ(local(QStringLiteral("select NUM from DB_INFO")), (Rows{{"0"}}));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"0"}}));
}

TEST_F(BillSaveTest, TheSaleCloseStopsBeforeThePaymentWhenItMay)
{
    struct Case {
        const char *name;
        bool lines, shiftMode, onShift, rightReturn;
        double total;
        QString card, currentTm;
        bool cancel;
        QStringList steps;
    };
    const std::vector<Case> cases = {
        {"no lines", false, false, false, false, 95, "V1", "6901", false, {}},
        {"not on shift", true, true, false, false, 95, "V1", "6901", false, {"hint 不是当班用户不可进行收银功能"}},
        {"on shift", true, true, true, false, 95, "V1", "6901", true, {"pay"}},
        {"return without the right", true, false, false, false, -5, "V1", "6901", false, {}},
        {"return with the right", true, false, false, true, -5, "V1", "6901", true, {"pay"}},
        {"count card without member", true, false, false, false, 95, "", "JC-", false,
         {"hint 会员计次卡储值或消费，必须要录入会员，请录入会员!"}},
        {"cancelled", true, false, false, false, 95, "V1", "6901", true, {"pay"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        till.ShiftMode = c.shiftMode;
        till.OnShift = c.onShift;
        till.RightReturn = c.rightReturn;
        RecordingHooks hooks;
        hooks.ok = !c.cancel;
        SaleCloseInput in;
        in.bill = bill(c.card);
        in.bill.total = c.total;
        in.bill.lines[0].tm = c.currentTm;
        if (!c.lines)
            in.bill.lines.clear();
        EXPECT_FALSE(closeSale(till, in, context(), hooks, calls));
        EXPECT_EQ(hooks.steps, c.steps);
    }
    EXPECT_TRUE(execs.empty());
}
