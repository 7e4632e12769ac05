// The shift dialog offscreen: the start view, the hand-over view of a shift
// from the local store, and the last voucher's view and reprint.
#include "cashier/payment/ts010.h"
#include "cashier/store/tests/store_fixture.h"

#include "platform/basekit/messages.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tovix::cashier;
using tovix::basekit::U_glo;

namespace {

class TS010Test : public tovix::testing::StoreTest {
protected:
    static void activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

} // namespace

TEST_F(TS010Test, TheStartViewTakesTheShiftAndTheOpeningCash)
{
    TS010 d;
    d.StartShiftView(QStringLiteral("01"), QStringLiteral("001"));
    activate(&d);
    EXPECT_EQ(d.Caption(), QStringLiteral("【当班】"));
    EXPECT_EQ(d.A4->text(), QStringLiteral("0"));
    EXPECT_TRUE(d.CB->isEnabled());
    EXPECT_FALSE(d.tolhh->isVisible());
    d.CB->setCurrentIndex(2);
    d.A4->selectAll();
    QTest::keyClicks(d.A4, QStringLiteral("100"));
    QTest::keyClick(d.A4, Qt::Key_F2);
    EXPECT_EQ(d.ModalResult(), int(tovix::basekit::mrOk));
    EXPECT_EQ(d.A4->text(), QStringLiteral("100"));
    d.close();
}

TEST_F(TS010Test, TheHandOverViewShowsTheShiftRoundedAndTheCashToHandOver)
{
    local("INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BDATE, BMONEY, EMONEY, SL, NUM, S1, S6, S7) VALUES "
          "('001', '00110000001', '2', 'A', '2026-12-13 08:00:00', 100, 55.005, 3, 2, 55.005, 70, 15)");
    tovix::ResultSet row;
    ASSERT_TRUE(SaveCalls::standard().open(row, QStringLiteral("SELECT * FROM DB_INFO"), true));
    TS010 d;
    d.HandOverView(handOverView(row, QDateTime::fromString(QStringLiteral("2026-12-13 10:05:00"),
                                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    activate(&d);
    EXPECT_EQ(d.Caption(), QStringLiteral("【交班】"));
    EXPECT_FALSE(d.CB->isEnabled());
    EXPECT_EQ(d.CB->currentText(), QStringLiteral("中班"));
    EXPECT_EQ(d.NUM->text(), QStringLiteral("2"));
    EXPECT_EQ(d.S[0]->text(), QStringLiteral("55.01"));
    EXPECT_EQ(d.S[5]->text(), QStringLiteral("70.00"));
    EXPECT_EQ(d.emoney->text(), QStringLiteral("155"));
    EXPECT_EQ(d.tolhh->text(), QStringLiteral("02:05"));
    EXPECT_TRUE(d.tolhh->isVisible());
    d.close();
}

TEST_F(TS010Test, TheLastVoucherIsShownOrPrinted)
{
    tovix::basekit::ScopedRecordingSink sink;
    TS010 d;
    QStringList printed;
    d.printVoucher = [&](const QString &v) { printed << v; };
    d.StartShiftView(QStringLiteral("01"), QStringLiteral("001"));
    activate(&d);
    QTest::mouseClick(d.bsSkinButton2, Qt::LeftButton);
    EXPECT_EQ(sink->lastText(), QStringLiteral("无上一班交班信息!"));
    local("INSERT INTO DB_PAO (t) VALUES ('凭证')");
    QTest::mouseClick(d.bsSkinButton2, Qt::LeftButton);
    EXPECT_EQ(sink->lastText(), QStringLiteral("凭证"));
    EXPECT_TRUE(printed.isEmpty());
    QTest::mouseClick(d.bsSkinButton1, Qt::LeftButton);
    EXPECT_EQ(printed, QStringList{QStringLiteral("凭证")});
    d.close();
}
