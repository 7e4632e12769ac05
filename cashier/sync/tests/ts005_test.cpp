// The synchronisation dialog driven as a cashier would: the automatic run at
// login with its seconds, a failed run by hand retried with F5, and F3 to go offline.
#include "cashier/sync/tests/sync_fixture.h"
#include "cashier/sync/ts005.h"

#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>

using namespace tovix::cashier;
using namespace tovix::basekit;
using tovix::testing::CutCalls;
using tovix::testing::Rows;

namespace {

// A run that takes seven seconds on the program's clock: the first server
// query moves the pinned clock on.
class SlowCalls : public CutCalls {
public:
    explicit SlowCalls(tovix::FixedClock &clock) : clock_(clock) {}
    bool serverQuery(tovix::ResultSet &rows, const QString &sql) override
    {
        if (!moved_.exchange(true))
            clock_.advanceSecs(7);
        return CutCalls::serverQuery(rows, sql);
    }

private:
    tovix::FixedClock &clock_;
    std::atomic<bool> moved_{false};
};

class TS005Test : public tovix::testing::SyncFixture<tovix::testing::StoreTest> {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        tovix::testing::loadDemoShop(*server);
    }
};

TEST_F(TS005Test, AutomaticRunDownloadsAndClosesByItself)
{
    holder->PosExec({}, {}, {}, "INSERT INTO D703 (ZD_ID, CLASSID, USER_ID, BDATE) VALUES ('201','01','01',"
                    "'2026-12-01 08:00:00')", false, false, false, true);
    SlowCalls calls(server->clock());
    bool buttonsIdle = false;
    int result = -1;
    ScopedModalDriver driver([&](TFrm_Base &form) {
        auto &d = static_cast<TS005 &>(form);
        buttonsIdle = !d.btn_ok->isEnabled() && !d.btn_Cancel->isEnabled() && !d.bsSkinButton1->isEnabled();
        EXPECT_EQ(d.LAB_TIT->text(), QStringLiteral("正在与服务器同步数据....."));
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.ModalResult() != mrNone; }, 30000));
    });
    TS005 dialog;
    dialog.setCalls(&calls);
    dialog.setSettingsFile(settingsFile());
    dialog.setStartDelay(10);
    dialog.StartSync("02", "201", 0);
    result = dialog.SyncResult;
    EXPECT_TRUE(buttonsIdle);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(dialog.gau->value(), 100);
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("7")) << "the seconds the run took";
    EXPECT_EQ(localCount("D703"), 0);
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM D703 WHERE ZD_ID='201' AND T=1"), 1);
    EXPECT_GT(localCount("D1801"), 2);
}

TEST_F(TS005Test, FailedRunByHandStaysOpenForF5AndF3)
{
    ScopedRecordingSink messages;
    CutCalls calls;
    calls.refuseQuery = QStringLiteral("D702");
    int result = -1;
    ScopedModalDriver driver([&](TFrm_Base &form) {
        auto &d = static_cast<TS005 &>(form);
        EXPECT_EQ(d.LAB_TIT->text(), QStringLiteral("准备与服务器进行同步数据....."));
        QTest::keyClick(d.btn_ok, Qt::Key_F5);
        EXPECT_EQ(d.SyncResult, 1000);
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_FALSE(d.Label5->isHidden());
        EXPECT_TRUE(d.btn_ok->isEnabled() && d.btn_Cancel->isEnabled() && d.bsSkinButton1->isEnabled());
        EXPECT_EQ(d.gau->value(), 0);

        // nothing to sell offline with yet
        QTest::keyClick(d.btn_ok, Qt::Key_F3);
        EXPECT_EQ(messages->lastText(),
                  QStringLiteral("系统无离线数据!原因：1、您至少与服务器进行一次同步数据!2、最后一次与服务器同步不成功!"));
        EXPECT_EQ(d.ModalResult(), mrNone);

        calls.refuseQuery.clear();
        QTest::keyClick(d.btn_ok, Qt::Key_F5);
        EXPECT_EQ(d.SyncResult, 0);
        EXPECT_TRUE(d.Label5->isHidden());
    });
    TS005 dialog;
    dialog.setCalls(&calls);
    dialog.setSettingsFile(settingsFile());
    dialog.StartSync("02", "201", 1);
    result = dialog.ShowModal();
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(localCount("SYS_CO"), 1);

    // with offline data F3 switches offline
    ScopedModalDriver offline([](TFrm_Base &form) { QTest::keyClick(&form, Qt::Key_F3); });
    TS005 again;
    again.setCalls(&calls);
    again.StartSync("02", "201", 1);
    EXPECT_EQ(again.ShowModal(), mrIgnore);
}

} // namespace
