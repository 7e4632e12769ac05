// The daily close as the user runs it: 717 opened through ProcDLL7 on a
// host, terminals unticked in the grid, F2 pressed, and what the dialog and
// the database show afterwards.
#include "modules/pos/close/close_forms.h"
#include "modules/pos/close/tests/close_fixture.h"
#include "modules/pos/tests/pos_form_test.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace tovix::basekit;
using tovix::pos::TV717;
using tovix::pos::TV717_1;
using tovix::pos::testing::closeBill;
using tovix::pos::testing::closeLine;
using tovix::testing::RecordingHost;

namespace {

class CloseDialog : public tovix::pos::testing::PosFormTest {
protected:
    void SetUp() override
    {
        PosFormTest::SetUp();
        tovix::pos::testing::seedDailyClose(*db);
    }

    // Opens 717 with rights; user acts on the dialog; a shortage list shown
    // meanwhile goes to onList. The dialogs shown, in order.
    QStringList run(const std::function<void(TV717 &)> &user, const QString &rights = tovix::testing::kAllRights,
                    const std::function<void(TV717_1 &)> &onList = {})
    {
        QStringList shown;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            shown << f.objectName();
            activate(&f);
            settle();
            if (auto *list = qobject_cast<TV717_1 *>(&f)) {
                if (onList)
                    onList(*list);
            } else if (auto *dialog = qobject_cast<TV717 *>(&f)) {
                user(*dialog);
            }
            f.setModalResult(mrCancel);
        });
        RecordingHost host;
        const Trecord r = tovix::testing::moduleRecord(717, rights);
        ProcDLL7(&r, &host);
        return shown;
    }

    // Unticks a terminal with the space key on its tick, as the user does.
    static void untick(TV717 &d, const QString &terminal)
    {
        ASSERT_TRUE(tovix::testing::locateRow(*d.CDS_M, "ZD_ID", terminal));
        d.DBGridEh1->setSelectedIndex(0);
        d.DBGridEh1->view()->setFocus();
        QTest::keyClick(d.DBGridEh1->view(), Qt::Key_Space);
        settle();
        EXPECT_FALSE(d.CDS_M->fieldByName("T")->asBoolean());
    }

    // F2 where the focus is.
    static void pressF2(TV717 &d)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &d, Qt::Key_F2);
        settle();
    }

    static QString terminals(TV717 &d)
    {
        QStringList out;
        for (int r = 0; r < d.DBGridEh1->view()->model()->rowCount(); ++r)
            out << d.DBGridEh1->cellText(r, 1);
        return out.join(' ');
    }
};

TEST_F(CloseDialog, ClosesTheTickedTerminalsAndReloadsTheList)
{
    const QStringList shown = run([&](TV717 &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("POS销售日结"));
        EXPECT_EQ(d.BDATE->text(), db->clock().now().date().toString("yyyy-MM-dd"));
        EXPECT_EQ(terminals(d), "001 002 003");
        EXPECT_EQ(d.DBGridEh1->footerText(3), "5");
        EXPECT_TRUE(d.btn_ok->isEnabled());
        untick(d, "003");
        pressF2(d);
        settle();
        EXPECT_EQ(sink->lastText(), QStringLiteral("日结完成!!"));
        EXPECT_EQ(sink->messages().back().kind, MsgNotice);
        // Reloaded: only the unticked terminal is left, ticked again.
        EXPECT_EQ(terminals(d), "003");
        EXPECT_TRUE(d.CDS_M->fieldByName("T")->asBoolean());
    });
    EXPECT_EQ(shown, QStringList{"TV717"});
    EXPECT_EQ(db->table("SELECT NOID, CK_ID FROM D713"), "10000-10:10");
    EXPECT_EQ(db->table("SELECT NOID FROM D712 WHERE T = 0 ORDER BY NOID"), "002-0002 003-0001");
}

// By keys alone: the dialog opens in the terminal list on its first
// terminal; the first Down goes to the second, Space unticks it.
TEST_F(CloseDialog, TheFirstDownMovesFromTheFirstTerminal)
{
    run([&](TV717 &d) {
        QTableView *view = d.DBGridEh1->view();
        EXPECT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(d.DBGridEh1->row(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_EQ(d.CDS_M->fieldByName("ZD_ID")->asString(), "002");
        EXPECT_EQ(d.DBGridEh1->row(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_EQ(d.CDS_M->fieldByName("ZD_ID")->asString(), "002");
        EXPECT_FALSE(d.CDS_M->fieldByName("T")->asBoolean());
    });
}

TEST_F(CloseDialog, AShortageShowsTheShortItemsAndWritesNothing)
{
    db->run(closeBill("003-0002", "003", "20"));
    db->run(closeLine("003-0002", "A4", "6", "20", "2", "44"));
    QString heading, rows, copied;
    bool readOnly = false;
    const QStringList shown = run(
        [&](TV717 &d) {
            pressF2(d);
            settle();
            EXPECT_EQ(terminals(d), "001 002 003");
        },
        tovix::testing::kAllRights,
        [&](TV717_1 &list) {
            heading = list.Label1->text();
            readOnly = list.DBGridEh->ReadOnly();
            for (int c = 0; c < 7; ++c)
                rows += list.DBGridEh->cellText(0, c) + '|';
            // The whole list selected and copied.
            QTest::keyClick(list.DBGridEh->view(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(list.DBGridEh->view(), Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
        });
    EXPECT_EQ(shown, (QStringList{"TV717", "TV717_1"}));
    EXPECT_EQ(heading, QStringLiteral("日结错误:库存不足,本次日结不成功!"));
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(rows.startsWith(QStringLiteral("分店|A4|饼干||瓶|12")));
    EXPECT_TRUE(copied.startsWith(QStringLiteral("分店\tA4\t饼干\t\t瓶\t12"))) << copied.toStdString();
    EXPECT_TRUE(sink->messages().empty());
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D713"), 0);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D712 WHERE T = 1"), 0);
}

TEST_F(CloseDialog, AnyOtherFailureIsShownWithoutTheList)
{
    calls->failWith = QStringLiteral("违反了 PRIMARY KEY 约束 'PK_D713'。");
    const QStringList shown = run([&](TV717 &d) {
        pressF2(d);
        settle();
    });
    EXPECT_EQ(shown, QStringList{"TV717"});
    EXPECT_EQ(sink->lastText(), calls->failWith);
    EXPECT_EQ(sink->messages().back().kind, MsgFailure);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D712 WHERE T = 1"), 0);
}

TEST_F(CloseDialog, NothingTickedSendsNothing)
{
    run([&](TV717 &d) {
        for (const char *t : {"001", "002", "003"})
            untick(d, t);
        pressF2(d);
        settle();
    });
    EXPECT_EQ(sink->lastText(), QStringLiteral("终端无单据!"));
    EXPECT_TRUE(calls->execs.isEmpty());
}

TEST_F(CloseDialog, WithoutTheModifyRightTheListIsOnlyShown)
{
    // Every right but Modify.
    run(
        [&](TV717 &d) {
            EXPECT_FALSE(d.btn_ok->isEnabled());
            db->run(closeBill("003-0002", "003", "20"));
            d.bsSkinButton1->click();
            settle();
            EXPECT_EQ(d.CDS_M->recordCount(), 3);
            EXPECT_EQ(d.DBGridEh1->footerText(3), "6");
            pressF2(d);
            settle();
        },
        QStringLiteral("11110111111"));
    EXPECT_TRUE(calls->execs.isEmpty());
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D712 WHERE T = 1"), 0);
}

} // namespace

TEST_F(CloseDialog, EveryColumnOfTheTerminalListShowsWhole)
{
    run([&](TV717 &d) {
        QAbstractItemView *view = d.DBGridEh1->view();
        view->horizontalScrollBar()->setValue(0);
        settle();
        const int last = view->model()->columnCount() - 1;
        const QRect cell = view->visualRect(view->model()->index(0, last));
        EXPECT_LE(cell.right(), view->viewport()->width()) << "结束单号 cut off";
        EXPECT_LE(d.frameGeometry().width(), 1024);
        EXPECT_LE(d.frameGeometry().height(), 768);
    });
}
