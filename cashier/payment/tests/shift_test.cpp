// Shifts on the local store and the server: the shift check, the running
// totals handed over to D703, the voucher and what a refused hand-over keeps.
#include "platform/core/clock.h"
#include "cashier/payment/shift.h"
#include "cashier/store/tests/store_fixture.h"

#include "platform/basekit/messages.h"
#include "tests/support/qt_printers.h"

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

class RecordingShiftHooks : public ShiftHooks {
public:
    void Hint(const QString &text) override { steps << QStringLiteral("hint ") + text; }
    bool StartShift(const QString &userId, const QString &terminal, int &classIndex, QString &openingCash,
                    QString &startTime) override
    {
        steps << QStringLiteral("start %1 %2").arg(userId, terminal);
        classIndex = 1;
        openingCash = QStringLiteral("100");
        startTime = QStringLiteral("2026-12-13 08:00:00");
        return ok;
    }
    bool ConfirmHandOver(const HandOverView &v) override
    {
        steps << QStringLiteral("hand over");
        view = v;
        return ok;
    }
    void ShowShiftName(const QString &name) override { steps << QStringLiteral("shift ") + name; }
    void PrintVoucher(const QString &voucher) override
    {
        steps << QStringLiteral("print");
        printed = voucher;
        if (printFails)
            throw std::runtime_error("printer");
    }
    void Logout() override { steps << QStringLiteral("logout"); }

    bool ok = true, printFails = false;
    QStringList steps;
    HandOverView view;
    QString printed;
};

class ShiftTest : public tovix::testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        U_glo().G_UserId = QStringLiteral("A");
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.BillCounter = 10000003;
        till.ShiftMode = true;
        calls = SaveCalls::standard();
    }
    // A shift of A: opening 100; bills of 35 and 20 paid with cash 50 and 20.
    void openShift()
    {
        local("INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BDATE, BMONEY, EMONEY, SL) VALUES "
              "('001', '00110000001', '2', 'A', '2026-12-13 08:00:00', 100, 0, 0)");
        local(shiftTotalsSql(1, {.due = 35, .cash = 50, .change = 15}));
        local(shiftTotalsSql(2, {.due = 20, .cash = 20}));
    }

    TillState till;
    SaveCalls calls;
};

} // namespace

TEST_F(ShiftTest, CheckShiftStartsAShiftOrTellsWhoHoldsIt)
{
    struct Case {
        const char *name;
        bool shiftMode;
        const char *holder; // "" no open shift
        const char *user;
        bool onShift;
        QStringList steps;
    };
    const std::vector<Case> cases = {
        {"no shift mode", false, "", "A", false, {}},
        {"no open shift", true, "", "A", true, {"start A 001", "shift 中班"}},
        {"the same user", true, "A", "A", true, {"shift 中班"}},
        {"the same user typed otherwise", true, "a ", "A", true, {"shift 中班"}},
        {"another user", true, "A", "B", false, {"hint 现在当班为收银员:A,且还未交班,您将不可以进行收银!"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        local("DELETE FROM DB_INFO");
        if (*c.holder)
            local(QStringLiteral("INSERT INTO DB_INFO (ZD_ID, CLASSID, USER_ID) VALUES ('001', '2', '%1')")
                      .arg(QString::fromLatin1(c.holder)));
        till.ShiftMode = c.shiftMode;
        till.OnShift = false;
        U_glo().G_UserId = QString::fromLatin1(c.user);
        RecordingShiftHooks hooks;
        CheckShift(till, hooks, calls);
        EXPECT_EQ(till.OnShift, c.onShift);
        EXPECT_EQ(hooks.steps, c.steps);
    }
}

TEST_F(ShiftTest, AStartedShiftIsStoredLocally)
{
    RecordingShiftHooks hooks;
    CheckShift(till, hooks, calls);
    EXPECT_EQ(local(QStringLiteral("select ZD_ID,BNOID,CLASSID,USER_ID,BDATE,BMONEY,EMONEY,SL,NUM from DB_INFO")),
              (Rows{{"001", "00110000003", "2", "A", "2026-12-13 08:00:00", "100", "0", "0", "0"}}));
    hooks.ok = false;
    local("DELETE FROM DB_INFO");
    till.OnShift = false;
    CheckShift(till, hooks, calls);
    EXPECT_FALSE(till.OnShift);
    EXPECT_EQ(local(QStringLiteral("select count(*) from DB_INFO")), (Rows{{"0"}}));
}

TEST_F(ShiftTest, TheHandOverStoresTheTotalsKeepsTheVoucherAndLogsOut)
{
    openShift();
    till.OnShift = true;
    RecordingShiftHooks hooks;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-13 17:30:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    HandOver(till, false, QStringLiteral("00110000003"), QStringLiteral("O'Neil"), true, hooks, calls, now);
    EXPECT_EQ(hooks.steps, (QStringList{"hand over", "print", "logout"}));
    EXPECT_FALSE(till.OnShift);
    EXPECT_EQ(hooks.view.bills, 2);
    EXPECT_DOUBLE_EQ(hooks.view.s[0], 55);
    EXPECT_DOUBLE_EQ(hooks.view.s[5], 70);
    EXPECT_DOUBLE_EQ(hooks.view.s[6], 15);
    EXPECT_DOUBLE_EQ(hooks.view.handOverCash, 155);
    EXPECT_EQ(hooks.view.elapsed, QStringLiteral("09:30"));
    EXPECT_EQ(remote(QStringLiteral("select ZD_ID,BNOID,ENOID,CLASSID,USER_ID,BDATE,EDATE,BMONEY,EMONEY,SL,NUM,S1,S6,S7,T "
                                    "from D703")),
              (Rows{{"001", "00110000001", "00110000003", "2", "A", "2026-12-13 08:00:00", "2026-12-13 17:30:00",
                     "100", "155", "3", "2", "55", "70", "15", "1"}}));
    EXPECT_EQ(local(QStringLiteral("select count(*) from DB_INFO")), (Rows{{"0"}}));
    EXPECT_EQ(local(QStringLiteral("select t from DB_PAO")), (Rows{{hooks.printed}}));

    const QString cr = QStringLiteral("\r");
    const QString expected =
        cr + "        前台收银交班凭证         " + cr + cr + "机  号:001" + cr + "收银员:O'Neil" + cr + "班  次:中班" + cr
        + "当班时间:2026-12-13 08:00:00" + cr + "交班时间:2026-12-13 17:30:00" + cr + cr + "当班金额:"
        + hooks.view.storedBmoney + cr + "开票张数:2" + cr + "销售数量:" + hooks.view.storedSl + cr + "应 收 款:"
        + hooks.view.storedS[0] + cr + "抹    零:" + hooks.view.storedS[1] + cr + "现 金 券:" + hooks.view.storedS[2]
        + cr + "储 值 卡:" + hooks.view.storedS[3] + cr + "银    联:" + hooks.view.storedS[4] + cr
        + "现    金:" + hooks.view.storedS[5] + cr + "找    零:" + hooks.view.storedS[6] + cr
        + "-------------------------" + cr + "交班现金:155" + cr + cr + "收银员签名:         财务签名:" + cr + cr + cr + cr;
    EXPECT_EQ(hooks.printed, expected);
    EXPECT_FALSE(hooks.printed.contains(QChar(10)));
    EXPECT_EQ(lastVoucher(calls), expected);
}

TEST_F(ShiftTest, OfflineTheHandOverLandsInTheLocalStore)
{
    openShift();
    till.OnShift = true;
    U_glo().ftj = true;
    RecordingShiftHooks hooks;
    hooks.printFails = true;
    EXPECT_THROW(HandOver(till, false, QStringLiteral("00110000003"), QStringLiteral("A"), true, hooks, calls,
                          tovix::now()),
                 std::runtime_error);
    EXPECT_EQ(hooks.steps, (QStringList{"hand over", "print", "logout"}));
    EXPECT_EQ(local(QStringLiteral("select EMONEY,NUM from D703")), (Rows{{"155", "2"}}));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D703")), (Rows{{"0"}}));
}

TEST_F(ShiftTest, ARefusedHandOverKeepsTheShiftOpen)
{
    openShift();
    till.OnShift = true;
    calls.exec = [](const QString &, const QString &, const QString &, const QString &, bool, bool) {
        return QStringLiteral("单据日期不在当前进销存期间内");
    };
    tovix::basekit::ScopedRecordingSink sink;
    RecordingShiftHooks hooks;
    HandOver(till, false, QStringLiteral("00110000003"), QStringLiteral("A"), true, hooks, calls,
             tovix::now());
    EXPECT_EQ(hooks.steps, QStringList{"hand over"});
    EXPECT_TRUE(till.OnShift);
    EXPECT_EQ(sink->lastText(), QStringLiteral("单据日期不在当前进销存期间内"));
    EXPECT_EQ(local(QStringLiteral("select NUM,S1 from DB_INFO")), (Rows{{"2", "55"}}));
}

TEST_F(ShiftTest, TheHandOverRefusesWhatItMust)
{
    struct Case {
        const char *name;
        bool shiftMode, open, lines, onShift;
        QStringList steps;
    };
    const std::vector<Case> cases = {
        {"no shift mode", false, true, false, true, {"hint 本机未启用当班功能!"}},
        {"lines on the bill", true, true, true, true, {"hint 当前还有未处理的销售业务!请处理后再进行交班!"}},
        {"no open shift", true, false, false, false, {"start A 001", "shift 中班"}},
        {"not on shift", true, true, false, false, {"hint 当前登录用户不是当班状态，请用当班登录再进行交班"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        local("DELETE FROM DB_INFO");
        if (c.open)
            openShift();
        till.ShiftMode = c.shiftMode;
        till.OnShift = c.onShift;
        RecordingShiftHooks hooks;
        HandOver(till, c.lines, QStringLiteral("00110000003"), QStringLiteral("A"), true, hooks, calls,
                 tovix::now());
        EXPECT_EQ(hooks.steps, c.steps);
    }
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D703")), (Rows{{"0"}}));
    tovix::basekit::ScopedRecordingSink sink;
    local("DELETE FROM DB_PAO");
    EXPECT_EQ(lastVoucher(calls), QString());
    EXPECT_EQ(sink->lastText(), QStringLiteral("无上一班交班信息!"));
}
