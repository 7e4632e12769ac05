// The main form closing sales as a cashier would: scan, Enter on the empty
// line, the payment dialog answered with keys, then the totals panel and the
// next bill; on the real schema through the in-process server.
#include "cashier/app/main_form.h"
#include "cashier/payment/ts001.h"
#include "cashier/sale/sale_screen.h"
#include "cashier/sale/tests/sale_fixture.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/text/ini_file.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tovix::cashier;
using tovix::basekit::ScopedModalDriver;
using tovix::basekit::TFrm_Base;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

class MainFormSaleTest : public tovix::testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        tovix::testing::seedShop(*server, [this](const QString &sql) {
            ASSERT_EQ(LocalExec(sql, false), QStringLiteral("Y")) << holder->lastLocalError().toStdString();
            ASSERT_EQ(LocalExec(QString(), true), QStringLiteral("Y"));
        });
        auto &g = U_glo();
        g.G_UserId = QString::fromLatin1(tovix::testing::TestDatabase::kUser);
        g.G_UserName = QStringLiteral("测试");
        g.GPARAM20 = 1;
        g.GPOSPARAM19 = 2;
        g.G_VIPF = 1;
        form = std::make_unique<TMainForm>(dir.path(), StartOptions{}, TMainForm::Services{});
        TillState &till = form->Till();
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        for (bool *r : {&till.RightDrawer, &till.RightReprint, &till.RightCancelItem, &till.RightHold,
                        &till.RightDiscount, &till.RightLookup, &till.RightRoundOff, &till.RightPassword,
                        &till.RightPractice, &till.RightRedeem, &till.RightChangeAmount, &till.RightSettings,
                        &till.RightMembers, &till.RightOffline, &till.RightReturn, &till.RightChangeDate})
            *r = true;
        till.PrintSwitch = false;
        form->resize(1024, 768);
        form->show();
        activate(form.get());
        form->saleScreen->logic().ResetBill(0, true);
        input()->setFocus();
    }
    void TearDown() override
    {
        form.reset();
        StoreTest::TearDown();
    }
    QLineEdit *input() const { return form->saleScreen->InputEdit; }
    void type(const QString &text, bool enter = true)
    {
        QTest::keyClicks(input(), text);
        if (enter)
            QTest::keyClick(input(), Qt::Key_Return);
    }
    // A modal form as the cashier meets it: active, keys going to it.
    static void activate(QWidget *w)
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Answers the payment dialog with cash typed and Enter (Esc when cash is empty).
    std::unique_ptr<ScopedModalDriver> payWith(const QString &cash)
    {
        return std::make_unique<ScopedModalDriver>([this, cash](TFrm_Base &f) {
            auto *d = dynamic_cast<TS001 *>(&f);
            ASSERT_NE(d, nullptr) << f.metaObject()->className();
            ++payments;
            activate(d);
            due = d->LABZ01->text().trimmed();
            if (cash.isEmpty()) {
                QTest::keyClick(d->LABZ06, Qt::Key_Escape);
                return;
            }
            typeInto(d->LABZ06, cash);
            QTest::keyClick(d->LABZ06, Qt::Key_Return);
        });
    }
    int lines() const { return form->Adoqry_Main.recordCount(); }
    bool totalsShown() const { return form->saleScreen->Panel4->isVisible(); }

    std::unique_ptr<TMainForm> form;
    int payments = 0;
    QString due;
};

const QString kHead = QStringLiteral("select NOID,CK_ID,ZD_ID,CLASSID,VIPID,VIPF,USER_ID,S1,S2,S3,S4,S5,S6,S7 from D712");
const QString kLines = QStringLiteral("select NOID,WL_ID,ADW,CK_ID,SL,DJ,MONEY from D712A order by WL_ID");

} // namespace

TEST_F(MainFormSaleTest, EnterOnTheEmptyLinePaysStoresAndStartsTheNextBill)
{
    type(QStringLiteral("6901"));
    type(QStringLiteral("690103"));
    ASSERT_EQ(lines(), 2);
    auto driver = payWith(QStringLiteral("20"));
    type(QString());
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(due, QStringLiteral("15.00"));

    EXPECT_EQ(remote(kHead), (Rows{{"00110000001", "01", "001", "1", "NULL", "0", "TEST", "15", "0", "0", "0", "0",
                                    "20", "5"}}));
    EXPECT_EQ(remote(kLines), (Rows{{"00110000001", "A1", "1", "01", "1", "10", "10"},
                                    {"00110000001", "B03", "6", "01", "1", "5", "5"}}));
    EXPECT_EQ(local(kHead), Rows{});

    // The totals panel covers the grid until the next key.
    SaleScreen &s = *form->saleScreen;
    ASSERT_TRUE(totalsShown());
    EXPECT_FALSE(s.DBGridEh->isVisible());
    EXPECT_EQ(s.LABZ[0]->text(), QStringLiteral("应  收  15.00"));
    EXPECT_EQ(s.LABZ[5]->text(), QStringLiteral("现  金  20.00"));
    EXPECT_EQ(s.LABZ[6]->text(), QStringLiteral("找  零   5.00"));
    EXPECT_EQ(lines(), 2);

    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000002"));
    EXPECT_EQ(tovix::text::IniFile(dir.filePath(QStringLiteral("TOVIX.DLL"))).readInteger(QStringLiteral("POS"),
                                                                                         QStringLiteral("POSNOID")),
              10000002);

    // The next sale takes the next number.
    type(QStringLiteral("6901"));
    type(QString());
    EXPECT_EQ(remote(QStringLiteral("select NOID,S1,S6,S7 from D712 order by NOID")),
              (Rows{{"00110000001", "15", "20", "5"}, {"00110000002", "10", "20", "10"}}));
}

// A payment cancelled or a save the server refuses leaves the bill on the screen.
TEST_F(MainFormSaleTest, ABillNotStoredStaysOnTheScreen)
{
    tovix::basekit::ScopedRecordingSink sink;
    type(QStringLiteral("6901"));
    {
        auto driver = payWith(QString());
        type(QString());
    }
    EXPECT_EQ(payments, 1);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 1);
    EXPECT_TRUE(sink->messages().empty());

    server->run(QStringLiteral("DROP TABLE D712A"));
    {
        auto driver = payWith(QStringLiteral("10"));
        type(QString());
    }
    EXPECT_EQ(payments, 2);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].kind, 5);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000001"));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"0"}}));
    // A key now stays on the bill.
    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_EQ(lines(), 1);
}
