// The main form's sale screen driven as a cashier would, networked against a
// data server on loopback over the real schema: F5 synchronises by hand and
// its 转成离线 (F3) goes offline, F8 lists the terminal's sold lines, PgDn
// holds a bill and brings it back.
#include "platform/core/clock.h"
#include "cashier/app/main_form.h"
#include "cashier/sale/sale_screen.h"
#include "cashier/sale/tests/sale_fixture.h"
#include "cashier/store/tests/networked_fixture.h"
#include "cashier/sync/bill_list_forms.h"
#include "cashier/sync/ts003.h"
#include "cashier/sync/ts005.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tovix::cashier;
using tovix::basekit::mrOk;
using tovix::basekit::ScopedModalDriver;
using tovix::basekit::TFrm_Base;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

Rows rowsOf(const tovix::data::ClientDataSet &ds, const QStringList &fields)
{
    Rows out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        std::vector<QString> row;
        for (const QString &f : fields)
            row.push_back(ds.valueAt(r, ds.fieldByName(f)->index()).toString());
        out.push_back(row);
    }
    return out;
}

class MainFormSyncTest : public tovix::testing::NetworkedStoreTest {
protected:
    void SetUp() override
    {
        NetworkedStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        tovix::testing::seedShop(*server, [this](const QString &sql) {
            ASSERT_EQ(LocalExec(sql, false), QStringLiteral("Y")) << holder->lastLocalError().toStdString();
            ASSERT_EQ(LocalExec(QString(), true), QStringLiteral("Y"));
        });
        QFile settings(dir.path() + QStringLiteral("/TOVIX.DLL"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[sys]\r\nNET=0\r\n");
        settings.close();

        form = std::make_unique<TMainForm>(dir.path(), StartOptions{}, TMainForm::Services{});
        form->LoadStartupConfig();
        connectClient(form->IdTCPClient2); // the form's data connection, logged in
        if (HasFatalFailure())
            return;
        // wired as the program's start wires them
        holder->setConnectionDisplay([this](bool online) { form->ShowConnection(online); });
        holder->watchConnection(form->IdTCPClient2);
        auto &g = U_glo();
        g.G_UserId = QString::fromLatin1(tovix::testing::TestDatabase::kUser);
        g.GPARAM20 = 1;
        g.GPOSPARAM19 = 2;
        TillState &till = form->Till();
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        till.RightHold = till.RightOffline = till.RightRedeem = true;
        form->saleScreen->logic().ResetBill(0, true);
    }
    void TearDown() override
    {
        if (form) {
            form->IdTCPClient2.setOnConnected({});
            form->IdTCPClient2.setOnDisconnected({});
        }
        if (holder)
            holder->setConnectionDisplay({});
        form.reset();
        NetworkedStoreTest::TearDown();
    }
    void press(Qt::Key key) { QTest::keyClick(form->InputEdit, key); }
    void scan(const QString &barcode)
    {
        QTest::keyClicks(form->InputEdit, barcode);
        press(Qt::Key_Return);
    }
    QString hint() const { return form->HintLabel->text(); }
    tovix::widgets::TDBGridEh *grid() const { return form->saleScreen->DBGridEh; }

    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormSyncTest, F5SynchronisesAndItsF3GoesOffline)
{
    {
        ScopedModalDriver driver([](TFrm_Base &f) {
            auto &sync = dynamic_cast<TS005 &>(f);
            EXPECT_EQ(sync.LAB_TIT->text(), QStringLiteral("准备与服务器进行同步数据....."));
            QTest::keyClick(&sync, Qt::Key_F5);
        });
        press(Qt::Key_F5);
    }
    EXPECT_EQ(hint(), QStringLiteral("成功与服务器同步离线数据!"));
    // warehouse 01's 27 items, the no-barcode and stored-value items
    EXPECT_EQ(local("SELECT COUNT(*) FROM D1801"), (Rows{{"29"}}));
    EXPECT_EQ(local("SELECT COUNT(*) FROM SYS_CO"), (Rows{{"1"}}));
    EXPECT_FALSE(U_glo().ftj);

    {
        ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_F3); });
        press(Qt::Key_F5);
    }
    EXPECT_EQ(hint(), QStringLiteral("系统已切换成离线使用!"));
    EXPECT_TRUE(U_glo().ftj);
    EXPECT_FALSE(U_glo().ftjlogin); // the heartbeat stays silent
    EXPECT_FALSE(form->IdTCPClient2.connected());
    EXPECT_TRUE(form->OfflineLabel->isVisibleTo(form.get()));
    EXPECT_FALSE(form->OnlineLabel->isVisibleTo(form.get()));

    // selling goes on from the local store
    scan(QStringLiteral("6901"));
    EXPECT_EQ(grid()->cellText(0, 3), QStringLiteral("可乐"));
    EXPECT_EQ(form->LAB_TOL02->text(), "10");
}

// A connection error ends the handler at once; the connection is dropped from
// the event loop, and the screen then shows the till offline.
TEST_F(MainFormSyncTest, AConnectionErrorDropsTheConnectionFromTheEventLoop)
{
    ASSERT_TRUE(form->IdTCPClient2.connected());
    form->AppException({QStringLiteral("EIdConnClosedGracefully"), QStringLiteral("closed")});
    EXPECT_TRUE(form->IdTCPClient2.connected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->IdTCPClient2.connected(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->OfflineLabel->isVisibleTo(form.get()); }));
}

TEST_F(MainFormSyncTest, F8ListsTheTerminalsSoldLinesByPeriod)
{
    const QDateTime now = tovix::now();
    const auto bill = [](const QString &noid, const QString &terminal, const QDateTime &when, const QString &item,
                         int sl) {
        return QStringLiteral("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, BDATE, USER_ID, S1) VALUES "
                              "('%1','01','%2','01','%3','TEST',%5);"
                              "INSERT INTO D712A (NOID, XH, WL_ID, SL, ODJ, DJ, MONEY, ZK, VIPF, I) VALUES "
                              "('%1',1,'%4',%5,10,10,%5*10,1,0,0);")
            .arg(noid, terminal, when.toString("yyyy-MM-dd hh:mm:ss"), item)
            .arg(sl);
    };
    server->run(bill("00110000001", "001", now, "A1", 2) + bill("00110000002", "001", now.addDays(-1), "B01", 1) +
                bill("00210000001", "002", now, "B02", 3));
    int shown = 0;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        ++shown;
        auto &list = dynamic_cast<TS007 &>(f);
        EXPECT_EQ(rowsOf(*list.AdoQry_List, {"NOID", "WL_ID", "WL_NAME", "SL"}),
                  (Rows{{"00110000001", "A1", "可乐", "2"}}));
        QTest::mouseClick(list.btn2, Qt::LeftButton); // 昨天
        EXPECT_EQ(rowsOf(*list.AdoQry_List, {"NOID", "WL_ID"}), (Rows{{"00110000002", "B01"}}));
        QTest::keyClick(&list, Qt::Key_Escape);
    });
    press(Qt::Key_F8);
    EXPECT_EQ(shown, 1);
}

TEST_F(MainFormSyncTest, PgDnHoldsTheBillAndBringsItBack)
{
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("690100"));
    ASSERT_EQ(form->Adoqry_Main.recordCount(), 2);
    EXPECT_EQ(form->LAB_TOL02->text(), "15");

    press(Qt::Key_PageDown);
    EXPECT_EQ(hint(), QStringLiteral("已挂起一张销售单!"));
    EXPECT_TRUE(form->Adoqry_Main.isEmpty());
    EXPECT_EQ(form->LAB_TOL02->text(), "0");
    ASSERT_EQ(form->HoldList->cds->recordCount(), 1);
    EXPECT_EQ(form->HoldList->cds->fieldByName("B")->asString(), QStringLiteral("饼干0 / 可乐 / "));

    {
        ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
        press(Qt::Key_PageDown);
    }
    EXPECT_EQ(hint(), QStringLiteral("已从挂起的销售单中取出一张单!"));
    ASSERT_EQ(form->Adoqry_Main.recordCount(), 2);
    EXPECT_EQ(grid()->cellText(0, 3), QStringLiteral("可乐"));
    EXPECT_EQ(grid()->cellText(1, 3), QStringLiteral("饼干0"));
    EXPECT_EQ(form->LAB_TOL02->text(), "15");
    EXPECT_EQ(form->HoldList->cds->recordCount(), 0);
}

} // namespace
