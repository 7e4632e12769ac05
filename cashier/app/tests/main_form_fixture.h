#pragma once
// The main form on a shop seeded on the real schema (in-process server and a
// local store), logged in as the test user with every till right, shown
// offscreen at 1024x768 with an empty bill; keys go to its input line.
#include "cashier/app/main_form.h"
#include "cashier/payment/ts001.h"
#include "cashier/sale/sale_screen.h"
#include "cashier/sale/tests/sale_fixture.h"
#include "platform/basekit/forms/base_form.h"
#include "tests/support/form_testing/typing.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace tovix::testing {

class MainFormFixture : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        seedShop(*server, [this](const QString &sql) {
            ASSERT_EQ(cashier::LocalExec(sql, false), QStringLiteral("Y")) << holder->lastLocalError().toStdString();
            ASSERT_EQ(cashier::LocalExec(QString(), true), QStringLiteral("Y"));
        });
        auto &g = basekit::U_glo();
        g.G_UserId = QString::fromLatin1(TestDatabase::kUser);
        g.G_UserName = QStringLiteral("测试");
        g.GPARAM20 = 1;
        g.GPOSPARAM19 = 2;
        g.G_VIPF = 1;
        form = std::make_unique<cashier::TMainForm>(dir.path(), cashier::StartOptions{},
                                                    cashier::TMainForm::Services{});
        cashier::TillState &till = form->Till();
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        for (bool *r : {&till.RightDrawer, &till.RightReprint, &till.RightCancelItem, &till.RightHold,
                        &till.RightDiscount, &till.RightLookup, &till.RightRoundOff, &till.RightPassword,
                        &till.RightPractice, &till.RightRedeem, &till.RightChangeAmount, &till.RightSettings,
                        &till.RightMembers, &till.RightOffline, &till.RightReturn, &till.RightChangeDate})
            *r = true;
        till.PrintSwitch = false;
        beforeShow();
        if (HasFatalFailure())
            return;
        form->resize(1024, 768);
        form->show();
        activate(form.get());
        afterActivation();
        form->saleScreen->logic().ResetBill(0, true);
        input()->setFocus();
    }
    void TearDown() override
    {
        form.reset();
        StoreTest::TearDown();
    }
    // The till as the login left it, before the first activation.
    virtual void beforeShow() {}
    // The screen as the first activation left it, before the fixture's empty bill.
    virtual void afterActivation() {}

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
    // Answers the payment dialog with cash typed and Enter (Esc when cash is empty).
    std::unique_ptr<basekit::ScopedModalDriver> payWith(const QString &cash)
    {
        return std::make_unique<basekit::ScopedModalDriver>([this, cash](basekit::TFrm_Base &f) {
            auto *d = dynamic_cast<cashier::TS001 *>(&f);
            ASSERT_NE(d, nullptr) << f.metaObject()->className();
            ++payments;
            activate(d);
            due = d->LABZ01->text().trimmed();
            if (cash.isEmpty()) {
                QTest::keyClick(d->LABZ06, Qt::Key_Escape);
                return;
            }
            tovix::testing::typeText(d->LABZ06, cash);
            QTest::keyClick(d->LABZ06, Qt::Key_Return);
        });
    }
    int lines() const { return form->Adoqry_Main.recordCount(); }
    bool totalsShown() const { return form->saleScreen->Panel4->isVisible(); }

    std::unique_ptr<cashier::TMainForm> form;
    int payments = 0;
    QString due;
};

} // namespace tovix::testing
