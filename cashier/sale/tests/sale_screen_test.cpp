// The sale screen driven as a cashier would: keys into the input line, Enter,
// dialogs answered; on the real schema through the in-process server.
#include "cashier/sale/sale_dialogs.h"
#include "cashier/sale/sale_screen.h"
#include "cashier/sale/tests/sale_fixture.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/typing.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QTest>

using namespace tovix::cashier;
using tovix::basekit::mrNo;
using tovix::basekit::mrOk;
using tovix::basekit::ScopedModalDriver;
using tovix::basekit::TFrm_Base;
using tovix::basekit::U_glo;
using tovix::widgets::CellParams;

namespace {

class SaleScreenTest : public tovix::testing::SaleTest {
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        logic.reset();
        screen = std::make_unique<SaleScreen>(till, bill, &hooks);
        screen->resize(1024, 700);
        screen->show();
        screen->logic().ResetBill(0, true);
        screen->InputEdit->setFocus();
    }
    void TearDown() override
    {
        screen.reset();
        SaleTest::TearDown();
    }
    void type(const QString &text, bool enter = true)
    {
        QTest::keyClicks(screen->InputEdit, text);
        if (enter)
            QTest::keyClick(screen->InputEdit, Qt::Key_Return);
    }
    std::unique_ptr<SaleScreen> screen;
};

TEST_F(SaleScreenTest, ScanningABarcodeShowsTheLineAndTheTotal)
{
    type(QStringLiteral("6901"));
    TDBGridEh *grid = screen->DBGridEh;
    ASSERT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(grid->cellText(0, 3), "可乐");
    EXPECT_EQ(grid->cellText(0, 10), "10.00");
    EXPECT_EQ(grid->footerText(10), "10.00");
    EXPECT_EQ(screen->LAB_TOL02->text(), "10");
    EXPECT_TRUE(screen->InputEdit->text().isEmpty());

    // blanks and quotes never reach the line; the hint follows the typing
    type(QStringLiteral("+'2"), false);
    EXPECT_EQ(screen->InputEdit->text(), "+2");
    QTest::keyClick(screen->InputEdit, Qt::Key_Return);
    EXPECT_EQ(screen->LAB_TOL02->text(), "20");
    type(QStringLiteral(".."), false);
    EXPECT_EQ(screen->HintLabel->text(), "整单打折，后面输入折扣，折扣格式 8 折-> .80");
    QTest::keyClick(screen->InputEdit, Qt::Key_Space);
    EXPECT_TRUE(screen->InputEdit->text().isEmpty());
}

TEST_F(SaleScreenTest, ChooserPicksAnItem)
{
    ScopedModalDriver driver([](TFrm_Base &form) {
        auto &chooser = dynamic_cast<RowChooser &>(form);
        EXPECT_EQ(chooser.Data.recordCount(), 20);
        QTest::keyClick(chooser.DBGridEh1->view(), Qt::Key_Down);
        QTest::keyClick(chooser.DBGridEh1->view(), Qt::Key_Return);
    });
    type(QStringLiteral("901")); // no such barcode: the first 20 that contain it
    ASSERT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(f("TM"), "690100"); // "6901" sorts first
}

TEST_F(SaleScreenTest, LockNeedsTheUsersOwnPassword)
{
    int shown = 0;
    ScopedModalDriver driver([&](TFrm_Base &form) {
        ++shown;
        auto &lock = dynamic_cast<TS002 &>(form);
        lock.close(); // the close button is refused
        EXPECT_TRUE(lock.isVisible());
        QTest::keyClick(lock.PASSWORD, Qt::Key_Escape);
        EXPECT_EQ(lock.ModalResult(), 0);
        QTest::keyClicks(lock.PASSWORD, QStringLiteral("wrong"));
        QTest::keyClick(lock.PASSWORD, Qt::Key_Return);
        EXPECT_TRUE(lock.Label2->isVisibleTo(&lock));
        EXPECT_EQ(lock.PASSWORD->selectedText(), "wrong");
        QTest::keyClicks(lock.PASSWORD, QStringLiteral("te'st"));
        EXPECT_FALSE(lock.Label2->isVisibleTo(&lock));
        QTest::keyClick(lock.PASSWORD, Qt::Key_Return);
        EXPECT_EQ(lock.ModalResult(), mrOk);
    });
    QTest::keyClick(screen->InputEdit, Qt::Key_Home);
    EXPECT_EQ(shown, 1);
}

TEST_F(SaleScreenTest, CloseDialogKeys)
{
    struct Case {
        int key;
        int result;
        bool powerOff;
        bool mayPowerOff;
    } cases[] = {
        {Qt::Key_Escape, mrOk, false, true}, {Qt::Key_1, mrOk, false, true}, {Qt::Key_X, mrNo, false, true},
        {Qt::Key_2, mrNo, false, true},      {Qt::Key_C, mrNo, true, true},  {Qt::Key_3, mrNo, true, true},
        {Qt::Key_C, 0, false, false},
    };
    for (const Case &c : cases) {
        tovix::basekit::ScopedRecordingSink messages;
        Ts011 dialog;
        dialog.mayPowerOff = [&] { return c.mayPowerOff; };
        dialog.show();
        QTest::keyClick(&dialog, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(dialog.ModalResult(), c.result) << c.key;
        EXPECT_EQ(dialog.PowerOff, c.powerOff) << c.key;
        EXPECT_EQ(messages->messages().empty(), c.mayPowerOff) << c.key;
    }
}

TEST_F(SaleScreenTest, BillDateDialog)
{
    ScopedModalDriver driver([](TFrm_Base &form) {
        auto &d = dynamic_cast<TS012 &>(form);
        EXPECT_TRUE(d.rb2->isChecked());
        d.rb1->setChecked(true);
        d.BDATE->setDate(QDate(2026, 12, 1));
        QTest::keyClick(&form, Qt::Key_F2);
    });
    QTest::keyClick(screen->InputEdit, Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(till.AutoBillDate);
    EXPECT_EQ(screen->BDATE->text(), "2026-12-01");
}

TEST_F(SaleScreenTest, RedemptionRules)
{
    server->run(QStringLiteral("INSERT INTO D705 (ID, VIPF, VIPFM, NOTE) VALUES ('1', -500, 5, '五百分换五元'),"
                               " ('2', -100, 1, '一百分换一元')"));
    tovix::basekit::ScopedRecordingSink messages;
    EXPECT_EQ(redemptionRefusal(true, 499, -500), "该会员 积分不足选定本项!");
    EXPECT_EQ(redemptionRefusal(true, 500, -500), "");
    EXPECT_EQ(redemptionRefusal(false, 900, -500), "积分换购 功能 必须先选定会员 且有权限才可以进行!");

    TS013 dialog;
    dialog.ShowRedemption(QStringLiteral("V1001"), QStringLiteral("张三"), QStringLiteral("499"), true, true);
    EXPECT_EQ(dialog.Heading->text(), "会员卡：V1001 张三  可用积分：499");
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Up); // wraps to the last rule, -500
    EXPECT_EQ(dialog.Rules.recNo(), 2);
    dialog.btn_okClick();
    EXPECT_EQ(messages->lastText(), "该会员 积分不足选定本项!");
    EXPECT_EQ(dialog.ModalResult(), 0);
    QTest::keyClick(&dialog, Qt::Key_Down); // wraps to the first, -100
    EXPECT_EQ(dialog.Rules.recNo(), 1);
    dialog.btn_okClick();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(dialog.chosen()->VIPF, -100);

    dialog.ShowRedemption({}, {}, QStringLiteral("0"), false, true);
    EXPECT_EQ(dialog.Heading->text(), "没有权限 或 没有录入会员!当前为查看状态,不可选定!");
}

TEST_F(SaleScreenTest, BlackLayoutSwapsTheInputLine)
{
    type(QStringLiteral("12"), false);
    QTest::keyClick(screen->InputEdit, Qt::Key_ScrollLock);
    EXPECT_EQ(screen->InputEdit, screen->TMBLACK);
    EXPECT_TRUE(screen->Pnl_bom_B->isVisible());
    EXPECT_FALSE(screen->Pnl_top->isVisible());
    EXPECT_EQ(screen->InputEdit->text(), "12");
    QTest::keyClick(screen->InputEdit, Qt::Key_F12);
    EXPECT_EQ(screen->HELP_BLACK->text(), "黑白风格不能进行主题切换!请先切换成彩色方式");
    QTest::keyClick(screen->InputEdit, Qt::Key_ScrollLock);
    EXPECT_EQ(screen->InputEdit, screen->TMCOLOR);
}

// The count-card balance shows only when count cards are set up.
TEST_F(SaleScreenTest, CountCardBalanceOnlyWithCountCards)
{
    for (bool counted : {false, true}) {
        till.CountCardsShown = counted;
        screen->refresh();
        EXPECT_EQ(screen->VIPCM->isVisible(), counted);
        EXPECT_EQ(screen->VIPC->isVisible(), counted);
    }
    EXPECT_EQ(screen->VIPCM->text(), QStringLiteral("计次卡："));
}

// The colour layout draws lines and the current row bold on the selection
// colour; the black layout draws no lines and its current row white on black
// turned round.
TEST_F(SaleScreenTest, TheGridDrawsAsItsLayoutSays)
{
    till.TextColor = QColor(0x12, 0x34, 0x56);
    type(QStringLiteral("6901"));
    type(QStringLiteral("6901"));
    ASSERT_EQ(bill.recordCount(), 2);
    TDBGridEh &grid = *screen->DBGridEh;
    struct Cell {
        bool selected, focused;
        QColor background, font;
        bool bold;
    };
    struct Case {
        bool black;
        bool lines;
        Cell cells[3];
    };
    const QColor selection(0x12, 0x34, 0x56);
    const Case cases[] = {
        {false, true,
         {{false, false, Qt::white, Qt::black, false},
          {true, false, selection, Qt::white, true},
          {true, true, selection, Qt::white, false}}},
        {true, false,
         {{false, false, Qt::black, Qt::white, false},
          {true, false, Qt::white, Qt::black, false},
          {true, true, Qt::white, Qt::black, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.black ? "black" : "colour");
        if (screen->blackLayout() != c.black)
            QTest::keyClick(screen->InputEdit, Qt::Key_ScrollLock);
        ASSERT_EQ(screen->blackLayout(), c.black);
        EXPECT_EQ(grid.GridLines(), c.lines);
        for (const Cell &cell : c.cells) {
            for (int row : {0, 1}) {
                const CellParams p = grid.cellParams(row, 3, cell.selected, cell.focused);
                EXPECT_EQ(p.background, cell.background) << row << cell.selected << cell.focused;
                EXPECT_EQ(p.fontColor, cell.font) << row << cell.selected << cell.focused;
                EXPECT_EQ(p.font.bold(), cell.bold) << row << cell.selected << cell.focused;
            }
        }
    }
}

// Panel1 lies on the information strip's top edge as wide as the screen, in
// the panel colour (black in the black layout), over the grid.
TEST_F(SaleScreenTest, Panel1SpansTheScreenOverTheGridsFoot)
{
    QApplication::processEvents();
    for (int width : {1024, 800, 1280}) {
        SCOPED_TRACE(width);
        screen->resize(width, 700);
        QApplication::processEvents();
        const QRect g = screen->Panel1->geometry();
        EXPECT_EQ(g, QRect(0, screen->Panel2->y() - 2, width, 2));
        EXPECT_TRUE(screen->Panel1->isVisible());
        const QRect grid(screen->DBGridEh->mapTo(screen.get(), QPoint(0, 0)), screen->DBGridEh->size());
        EXPECT_TRUE(grid.intersects(g)) << "the grid's foot lies under it";
        EXPECT_EQ(screen->childAt(g.center()), screen->Panel1);
    }
    EXPECT_EQ(screen->Panel1->palette().color(QPalette::Window), till.PanelColor.isValid() ? till.PanelColor : QColor(0x80, 0x80, 0xC0));
    QTest::keyClick(screen->InputEdit, Qt::Key_ScrollLock);
    EXPECT_EQ(screen->Panel1->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(screen->childAt(screen->Panel1->geometry().center()), screen->Panel1);
}

TEST_F(SaleScreenTest, NewMemberFromTheTillIsTakenAtTheNextEnter)
{
    ScopedModalDriver driver([](TFrm_Base &form) {
        form.activateWindow();
        auto *number = form.findChild<QLineEdit *>("Edit1");
        auto *person = form.findChild<QLineEdit *>("Edit2");
        ASSERT_TRUE(number && person);
        tovix::testing::typeText(number, "K9");
        tovix::testing::typeText(person, QStringLiteral("王五"));
        QTest::keyClick(person, Qt::Key_F2);
    });
    type(QStringLiteral("*+"));
    EXPECT_EQ(screen->InputEdit->text(), "*K9");
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM D702 WHERE VIPID='K9'"), 1);
    QTest::keyClick(screen->InputEdit, Qt::Key_Return);
    EXPECT_EQ(screen->bsLabZ04->text(), "K9");
    EXPECT_EQ(screen->lab_vipname->text(), "王五");
}

} // namespace

