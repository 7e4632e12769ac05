// The main form's payment side as a cashier meets it: the stored-value
// top-up "**", F11's password change, and on a terminal that works in shifts
// the shift started at the first activation, sales adding to it and the
// hand-over on F4 with its logout.
#include "cashier/app/tests/main_form_fixture.h"
#include "cashier/login/tset_password.h"
#include "cashier/payment/ts010.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/utils.h"
#include "tests/support/qt_printers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace tovix::cashier;
using tovix::basekit::ScopedModalDriver;
using tovix::basekit::TFrm_Base;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

using MainFormPaymentTest = tovix::testing::MainFormFixture;

// The till in shift mode: the shift dialog and the login answered as the
// cashier would, each showing recorded.
class MainFormShiftTest : public tovix::testing::MainFormFixture {
protected:
    void beforeShow() override
    {
        form->Till().ShiftMode = true;
        form->services().login = [this](TMainForm &) {
            shown << QStringLiteral("login");
            return true;
        };
        driver = std::make_unique<ScopedModalDriver>([this](TFrm_Base &f) { answer(f); });
    }
    void TearDown() override
    {
        driver.reset();
        MainFormFixture::TearDown();
    }
    void answer(TFrm_Base &f)
    {
        if (auto *pay = dynamic_cast<TS001 *>(&f)) {
            shown << QStringLiteral("pay");
            activate(pay);
            tovix::testing::typeText(pay->LABZ06, cash);
            QTest::keyClick(pay->LABZ06, Qt::Key_Return);
            return;
        }
        auto *d = dynamic_cast<TS010 *>(&f);
        ASSERT_NE(d, nullptr) << f.metaObject()->className();
        activate(d);
        shown << d->Caption() + u' ' + d->A1->text();
        if (d->Caption() == QStringLiteral("【当班】")) {
            if (!startShift) {
                QTest::keyClick(d->A4, Qt::Key_Escape);
                return;
            }
            QTest::keyClick(d->CB, Qt::Key_Down); // 中班
            tovix::testing::typeText(d->A4, QStringLiteral("100"));
            QTest::keyClick(d->A4, Qt::Key_F2);
            return;
        }
        handOver = {d->NUM->text(), d->S[0]->text(), d->S[5]->text(), d->S[6]->text(), d->emoney->text()};
        QTest::mouseClick(d->btn_ok, Qt::LeftButton);
    }
    // Scans a code and pays the bill with cash, then dismisses the totals.
    void sell(const QString &code, const QString &paid)
    {
        cash = paid;
        type(code);
        type(QString());
        ASSERT_TRUE(totalsShown());
        QTest::keyClick(input(), Qt::Key_Space);
    }

    std::unique_ptr<ScopedModalDriver> driver;
    QStringList shown;
    bool startShift = true;
    QString cash;
    QStringList handOver; // bills, S1, S6, S7 and the cash to hand over as TS010 showed them
};

// Another cashier's shift is still open when the test user logs in.
class MainFormHeldShiftTest : public MainFormShiftTest {
protected:
    void beforeShow() override
    {
        local("INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BDATE, BMONEY) VALUES "
              "('001', '00110000001', '1', 'A', '2026-12-13 08:00:00', 100)");
        MainFormShiftTest::beforeShow();
    }
    void afterActivation() override { firstHint = form->saleScreen->HintLabel->text(); }

    QString firstHint;
};

} // namespace

TEST_F(MainFormPaymentTest, StarStarTopsUpTheMembersStoredValue)
{
    type(QStringLiteral("*V1001"));
    ASSERT_EQ(form->saleScreen->logic().labels.MemberCard, QStringLiteral("V1001"));
    {
        auto pay = payWith(QStringLiteral("50"));
        type(QStringLiteral("**50"));
    }
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(due, QStringLiteral("50.00"));
    EXPECT_EQ(remote(QStringLiteral("select NOID,VIPID,M,S1,S6,S7 from D712")),
              (Rows{{"00110000001", "V1001", "1", "50", "50", "0"}}));
    EXPECT_EQ(remote(QStringLiteral("select WL_ID,SL,MONEY from D712A")), (Rows{{"000", "1", "50"}}));
    EXPECT_EQ(remote(QStringLiteral("select VIPM from D702 where VIPID='V1001'")), (Rows{{"70"}}));

    SaleScreen &s = *form->saleScreen;
    ASSERT_TRUE(totalsShown());
    EXPECT_EQ(s.LABZ[0]->text(), QStringLiteral("充  值  50.00"));
    EXPECT_EQ(s.LABZ[5]->text(), QStringLiteral("现  金  50.00"));
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000002"));
    EXPECT_EQ(s.logic().labels.MemberCard, QStringLiteral("V1001")); // the member stays

    // A cancelled payment stores nothing and keeps the number.
    {
        auto pay = payWith(QString());
        QTest::keyClick(input(), Qt::Key_Space);
        type(QStringLiteral("**30"));
    }
    EXPECT_EQ(payments, 2);
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"1"}}));
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000002"));
}

TEST_F(MainFormPaymentTest, F11ChangesTheCashiersOwnPassword)
{
    tovix::basekit::ScopedRecordingSink sink;
    QString user;
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *d = dynamic_cast<tset_password *>(&f);
            ASSERT_NE(d, nullptr) << f.metaObject()->className();
            activate(d);
            user = d->user_id->text();
            tovix::testing::typeText(d->old, QStringLiteral("test"));
            tovix::testing::typeText(d->new_, QStringLiteral("fresh1"));
            tovix::testing::typeText(d->new1, QStringLiteral("fresh1"));
            QTest::mouseClick(d->btn_ok, Qt::LeftButton);
        });
        QTest::keyClick(input(), Qt::Key_F11);
    }
    EXPECT_EQ(user, QStringLiteral("TEST"));
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].text, QStringLiteral("密码更改成功，请记住新密码!"));
    EXPECT_EQ(remote(QStringLiteral("select PASSWORD from SYS_USER where USER_ID='TEST'")),
              (Rows{{tovix::basekit::GetMD5(QStringLiteral("fresh1"))}}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainFormShiftTest, TheFirstActivationStartsTheShift)
{
    EXPECT_EQ(shown, QStringList{QStringLiteral("【当班】 TEST")});
    EXPECT_TRUE(form->Till().OnShift);
    EXPECT_EQ(form->saleScreen->bsLabZ05->text(), QStringLiteral("中班"));
    EXPECT_EQ(local(QStringLiteral("select ZD_ID,BNOID,CLASSID,USER_ID,BMONEY,EMONEY,SL,NUM from DB_INFO")),
              (Rows{{"001", "00110000001", "2", "TEST", "100", "0", "0", "0"}}));
}

TEST_F(MainFormHeldShiftTest, AnotherCashiersOpenShiftRefusesTheSale)
{
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(form->Till().OnShift);
    EXPECT_EQ(firstHint, QStringLiteral("现在当班为收银员:A,且还未交班,您将不可以进行收银!"));
    type(QStringLiteral("6901"));
    type(QString());
    EXPECT_EQ(form->saleScreen->HintLabel->text(), QStringLiteral("不是当班用户不可进行收银功能"));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"0"}}));
}

TEST_F(MainFormShiftTest, F4HandsTheShiftOverAndLogsOut)
{
    sell(QStringLiteral("6901"), QStringLiteral("50"));   // 10.00, change 40
    sell(QStringLiteral("690103"), QStringLiteral("20")); // 5.00, change 15
    EXPECT_EQ(local(QStringLiteral("select NUM,SL,S1,S6,S7,EMONEY from DB_INFO")),
              (Rows{{"2", "2", "15", "70", "55", "15"}}));

    // F4 with a line on the bill is refused.
    type(QStringLiteral("6901"));
    QTest::keyClick(input(), Qt::Key_F4);
    EXPECT_EQ(form->saleScreen->HintLabel->text(), QStringLiteral("当前还有未处理的销售业务!请处理后再进行交班!"));
    form->saleScreen->logic().ResetBill(0, false);

    shown.clear();
    startShift = false; // the next cashier does not start a shift yet
    QTest::keyClick(input(), Qt::Key_F4);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("【交班】 TEST"), QStringLiteral("login"),
                                  QStringLiteral("【当班】 TEST")}));
    EXPECT_EQ(handOver, (QStringList{"2", "15.00", "70.00", "55.00", "115"}));
    EXPECT_EQ(remote(QStringLiteral("select ZD_ID,BNOID,ENOID,CLASSID,USER_ID,BMONEY,EMONEY,SL,NUM,S1,S6,S7,T "
                                    "from D703")),
              (Rows{{"001", "00110000001", "00110000003", "2", "TEST", "100", "115", "2", "2", "15", "70", "55",
                     "1"}}));
    EXPECT_EQ(local(QStringLiteral("select count(*) from DB_INFO")), (Rows{{"0"}}));
    const Rows voucher = local(QStringLiteral("select t from DB_PAO"));
    ASSERT_EQ(voucher.size(), 1u);
    EXPECT_TRUE(voucher[0][0].contains(QStringLiteral("\r交班现金:115\r"))) << voucher[0][0].toStdString();
    EXPECT_TRUE(voucher[0][0].contains(QStringLiteral("\r收银员:测试\r"))) << voucher[0][0].toStdString();
    EXPECT_FALSE(form->Till().OnShift);

    // Off shift: no sale until a shift is started.
    type(QStringLiteral("6901"));
    type(QString());
    EXPECT_EQ(form->saleScreen->HintLabel->text(), QStringLiteral("不是当班用户不可进行收银功能"));
}
