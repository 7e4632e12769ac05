// The month-end dialog opened through the library's entry and driven by its
// buttons and F2 on the real schema: the labels read again after each move,
// a month not yet ended kept open, two clerks at once, the recomputes'
// calls, a refused statement, the balance check and the balance dialog's
// grid, bands and item detail.
#include "modules/stock/closing/closing_forms.h"
#include "modules/stock/common/item_detail.h"
#include "modules/stock/closing/closing_logic.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/delphi_color.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

// The module's entry point, which the host calls; the fixture is built on it.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::TCK342;
using tovix::stock::TCK342_1;

namespace {

// Differs from kPlain only in flag3, which matches what closingFlags gives the recomputes.
const ExecFlags kNoTimeOut{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = true, .flag4 = true};
const ExecFlags kPlain{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = false, .flag4 = true};

class MonthEnd : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    // Every test starts with March 2024 as the open period.
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        setPeriod("2024-03-01");
    }
    // Writes the period directly, so no guard is involved.
    void setPeriod(const QString &d) { db->run("UPDATE sys_co SET CK_END_DATE = '" + d + "'"); }
    // Style 120 gives yyyy-mm-dd hh:mi:ss; varchar(10) keeps only the date.
    QString period() { return db->value("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co"); }

    // Opens 242 as the host does; drive works the dialog while it shows,
    // balance the balance dialog when one opens.
    void open(const std::function<void(TCK342 &)> &drive, const std::function<void(TCK342_1 &)> &balance = {},
              const QString &rights = tovix::testing::kAllRights)
    {
        shown = 0;
        // The callback receives each modal form as it shows. qobject_cast tells the balance dialog
        // apart from the main dialog.
        openHosted<TCK342>(242, rights, [&](TFrm_Base &f) {
            if (auto *check = qobject_cast<TCK342_1 *>(&f)) {
                ++balanceShown;
                activate(check);
                if (balance)
                    balance(*check);
                return;
            }
            auto *d = qobject_cast<TCK342 *>(&f);
            ASSERT_TRUE(d);
            ++shown;
            activate(d);
            drive(*d);
        });
        // Each open must show exactly one main dialog.
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(host->redraws, 1);
    }
    static void press(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Where a key the user presses goes.
    static QWidget *focused(QWidget &d) { return d.focusWidget() ? d.focusWidget() : &d; }

    int shown = 0, balanceShown = 0;
};

TEST_F(MonthEnd, F2ClosesTheShownMonthOnceAndTheLabelsFollow)
{
    open([&](TCK342 &d) {
        EXPECT_EQ(d.windowTitle(), "库存期间月结");
        EXPECT_EQ(d.BDATE->text(), "3月份");
        EXPECT_EQ(d.EDATE->text(), "4月份");
        EXPECT_EQ(d.startText(), "2024-03-01");
        EXPECT_TRUE(d.btn_ok->isEnabled());
        // F2 is Tag 4, the close without a recompute.
        QTest::keyClick(focused(d), Qt::Key_F2);
        EXPECT_EQ(period(), "2024-04-01");
        // Read again: the next F2 closes April, not March a second time.
        EXPECT_EQ(d.BDATE->text(), "4月份");
        EXPECT_EQ(d.EDATE->text(), "5月份");
        EXPECT_EQ(d.startText(), "2024-04-01");
        QTest::keyClick(focused(d), Qt::Key_F2);
        EXPECT_EQ(period(), "2024-05-01");
        EXPECT_EQ(d.BDATE->text(), "5月份");
        // The reopen button moves the period back from May to April.
        press(d.btn_c);
        EXPECT_EQ(period(), "2024-04-01");
        EXPECT_EQ(d.BDATE->text(), "4月份");
        EXPECT_EQ(d.EDATE->text(), "5月份");
        // The dialog stays open after each action; none of them sets a modal result.
        EXPECT_EQ(d.ModalResult(), mrNone);
    });
    const std::vector<RecordingSink::Message> answers = {
        {"月结->>操作完成!", MsgNotice}, {"月结->>操作完成!", MsgNotice}, {"反月结->>操作完成!", MsgNotice}};
    EXPECT_EQ(sink->messages(), answers);
    // One call per action, each with the plain flags, since none of them recomputes.
    ASSERT_EQ(calls->execs.size(), 3);
    for (const auto &e : calls->execs) {
        EXPECT_EQ(e.moduleId, "242");
        EXPECT_EQ(e.key, "l");
        EXPECT_EQ(e.operation, "Edit");
        EXPECT_EQ(e.flags, kPlain);
    }
}

// Today is 15 December 2026 and November is open: F2 closes November, then
// December has not ended and is not closed, however often F2 is pressed;
// neither is it by the recompute and close.
TEST_F(MonthEnd, AMonthThatHasNotEndedIsNotClosed)
{
    db->clock().set(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    setPeriod("2026-11-01");
    open([&](TCK342 &d) {
        EXPECT_EQ(d.BDATE->text(), "11月份");
        EXPECT_EQ(d.EDATE->text(), "12月份");
        QTest::keyClick(focused(d), Qt::Key_F2);
        // November's last day is before 15 December, so this close goes ahead.
        EXPECT_EQ(period(), "2026-12-01");
        EXPECT_EQ(d.BDATE->text(), "12月份");
        EXPECT_EQ(d.EDATE->text(), "1月份");
        QTest::keyClick(focused(d), Qt::Key_F2);
        QTest::keyClick(focused(d), Qt::Key_F2);
        // The recompute-and-close is refused by the same month check, before anything is sent.
        press(d.bsSkinButton2);
        EXPECT_EQ(period(), "2026-12-01");
        EXPECT_EQ(d.BDATE->text(), "12月份");
    });
    const std::vector<RecordingSink::Message> answers = {{"月结->>操作完成!", MsgNotice},
                                                         {"12月份尚未结束,不能月结!", MsgNotice},
                                                         {"12月份尚未结束,不能月结!", MsgNotice},
                                                         {"12月份尚未结束,不能月结!", MsgNotice}};
    EXPECT_EQ(sink->messages(), answers);
    EXPECT_EQ(calls->execs.size(), 1); // nothing sent for December
}

// Two clerks open the dialog on October; the first presses, then the
// second: the second is refused inside its batch, the period moved once,
// and the second dialog then shows the months as they stand.
TEST_F(MonthEnd, TwoClerksPressingAtOnceMoveThePeriodOnce)
{
    // The fixed date puts both October and November in the past, so the closes are not refused
    // before the guard is reached.
    db->clock().set(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    const struct {
        const char *button;
        const char *word, *after, *shown;
    } cases[] = {
        {"btn_ok", "月结", "2026-11-01", "11月份"},
        {"bsSkinButton2", "成本重算并月结", "2026-11-01", "11月份"},
        {"btn_c", "反月结", "2026-09-01", "9月份"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts again from October, with no earlier notices.
        setPeriod("2026-10-01");
        sink->clear();
        open([&](TCK342 &first) {
            tovix::testing::RecordingHost otherHost;
            // The second dialog opens on its own host while the first is still showing; both work
            // on the same database.
            tovix::testing::openHosted<TCK342>(&ProcDLL2, otherHost, 242, tovix::testing::kAllRights,
                                               [&](TFrm_Base &f) {
                                                   auto *second = qobject_cast<TCK342 *>(&f);
                                                   ASSERT_TRUE(second);
                                                   activate(second);
                                                   EXPECT_EQ(second->BDATE->text(), "10月份");
                                                   // the first clerk presses
                                                   activate(&first);
                                                   auto *b = first.findChild<QPushButton *>(c.button);
                                                   // btn_ok is pressed through F2, the key path a clerk
                                                   // would use.
                                                   if (b == first.btn_ok)
                                                       QTest::keyClick(focused(first), Qt::Key_F2);
                                                   else
                                                       press(b);
                                                   // The first clerk's press moves the period: one
                                                   // month on for a close, one month back for a reopen.
                                                   EXPECT_EQ(period(), c.after);
                                                   // then the second
                                                   activate(second);
                                                   b = second->findChild<QPushButton *>(c.button);
                                                   if (b == second->btn_ok)
                                                       QTest::keyClick(focused(*second), Qt::Key_F2);
                                                   else
                                                       press(b);
                                                   // The second clerk's guard finds the stored start is
                                                   // no longer October, so the batch is refused and the
                                                   // period does not move again.
                                                   EXPECT_EQ(period(), c.after);
                                                   // The second dialog rereads the period after its
                                                   // failed move, so it shows the month the first clerk
                                                   // left.
                                                   EXPECT_EQ(second->BDATE->text(), c.shown);
                                               });
        });
        const QString word = QString::fromUtf8(c.word);
        // The second answer carries the guard's raised text on a new line after the failed suffix.
        const std::vector<RecordingSink::Message> answers = {
            {word + "->>操作完成!", MsgNotice},
            {word + "->>操作失败!\n" + tovix::stock::periodMovedText(), MsgNotice}};
        EXPECT_EQ(sink->messages(), answers);
    }
}

TEST_F(MonthEnd, DecemberShowsJanuaryNextAndClosesIntoTheNewYear)
{
    // December tests the year rollover in both the label and the stored date.
    setPeriod("2024-12-01");
    open([&](TCK342 &d) {
        EXPECT_EQ(d.BDATE->text(), "12月份");
        EXPECT_EQ(d.EDATE->text(), "1月份");
        press(d.btn_ok);
    });
    EXPECT_EQ(period(), "2025-01-01");
}

TEST_F(MonthEnd, TheCloseButtonIsEnabledWhateverTheModifyRight)
{
    // Kept as given: the switch is applied, then the button enabled again.
    open([&](TCK342 &d) { EXPECT_TRUE(d.btn_ok->isEnabled()); }, {}, QStringLiteral("11110111111"));
}

TEST_F(MonthEnd, TheRecomputesGoWithoutATimeOutFromTheKeptStart)
{
    // A start in the middle of the month shows that the recompute starts from the stored day, not
    // from the first of the month.
    setPeriod("2024-03-15");
    open([&](TCK342 &d) {
        press(d.bsSkinButton1);
        press(d.bsSkinButton3);
        press(d.bsSkinButton2);
    });
    ASSERT_EQ(calls->execs.size(), 3);
    // The third batch starts with the period guard, so the recompute is searched for inside it
    // rather than at its start.
    const QString sent[] = {"EXEC SYS_CBKS", "EXEC SYS_CBKS @BDATE='2024-03-15'",
                            "EXEC SYS_CBKS @BDATE='2024-03-15';UPDATE sys_CO SET"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // the close behind its guard of the shown period
        EXPECT_TRUE(i < 2 ? calls->execs[i].sql.startsWith(sent[i]) : calls->execs[i].sql.contains(sent[i]))
            << calls->execs[i].sql.toStdString();
        EXPECT_EQ(calls->execs[i].operation, "Edit");
        // All three recomputes run without a time-out.
        EXPECT_EQ(calls->execs[i].flags, kNoTimeOut);
    }
}

TEST_F(MonthEnd, ARefusedStatementSaysSoAndThePeriodStays)
{
    const struct {
        const char *button;
        const char *answer;
    } cases[] = {
        {"bsSkinButton1", "全部成本重算->>操作失败!"}, {"bsSkinButton3", "仅本期成本重算->>操作失败!"},
        {"bsSkinButton2", "成本重算并月结->>操作失败!"}, {"btn_ok", "月结->>操作失败!"},
        {"btn_c", "反月结->>操作失败!"},
    };
    // Every call fails with this text. No second line is expected in the answer, because only a
    // raised database error adds its text.
    calls->failWith = QStringLiteral("连接已断开");
    open([&](TCK342 &d) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.button);
            sink->clear();
            press(d.findChild<QPushButton *>(QString::fromLatin1(c.button)));
            const std::vector<RecordingSink::Message> failed = {{QString::fromUtf8(c.answer), MsgNotice}};
            EXPECT_EQ(sink->messages(), failed);
            // A failed move leaves the stored period and the reread labels on March.
            EXPECT_EQ(period(), "2024-03-01");
            EXPECT_EQ(d.BDATE->text(), "3月份");
            // A failure does not close the dialog.
            EXPECT_EQ(d.ModalResult(), mrNone);
        }
    });
}

// Two items in stock: A balances, B's stored stock is 3 with no movement.
const char *kStock =
    "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','瓶');"
    "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总仓');"
    "INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG) VALUES ('A','可乐','330ml'), ('B','雪碧','500ml');"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T) VALUES (1,'A','01',1,1), (2,'B','01',1,1);"
    "SET IDENTITY_INSERT D1801DW OFF;"
    "INSERT INTO D1802 (WL_ID, CK_ID, KC, BEGIN_SL) VALUES ('A','01',10,10), ('B','01',3,0);";

TEST_F(MonthEnd, TheUserClosesTheMonthAndChecksTheBalance)
{
    // Seeds item A, which balances, and item B, which does not.
    db->run(kStock);
    QStringList listed;
    open(
        [&](TCK342 &d) {
            // The close runs first, so the balance check follows a completed month-end.
            QTest::keyClick(focused(d), Qt::Key_F2);
            EXPECT_EQ(period(), "2024-04-01");
            press(d.bsSkinButton4);
        },
        [&](TCK342_1 &check) {
            auto &rows = *check.AdoQry_Tmp;
            // Dataset rows are numbered from 1 and grid rows from 0, hence i - 1.
            for (int i = 1; i <= rows.recordCount(); ++i) {
                rows.setRecNo(i);
                listed << rows.fieldByName("wl_id")->asString() + ":" + check.DBGridEh->cellText(i - 1, 5) + ":"
                              + check.DBGridEh->cellText(i - 1, 6);
            }
            EXPECT_EQ(check.DBGridEh->cellText(0, 2), "雪碧");
            // Escape closes the balance dialog, so the main dialog can go on.
            QTest::keyClick(focused(check), Qt::Key_Escape);
        });
    EXPECT_EQ(balanceShown, 1);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].startsWith("B::3")) << listed[0].toStdString(); // the recomputed 0 drawn empty
    const std::vector<RecordingSink::Message> closed = {{"月结->>操作完成!", MsgNotice}};
    EXPECT_EQ(sink->messages(), closed);

    // Balanced: the notice, no dialog.
    db->run("UPDATE D1802 SET BEGIN_SL = 3 WHERE WL_ID = 'B'");
    sink->clear();
    balanceShown = 0;
    // Once B's opening quantity matches its stock, the check shows the notice and opens no dialog.
    open([&](TCK342 &d) { press(d.bsSkinButton4); });
    EXPECT_EQ(balanceShown, 0);
    const std::vector<RecordingSink::Message> balanced = {{"商品进出存数量帐目平衡!", MsgNotice}};
    EXPECT_EQ(sink->messages(), balanced);
}

TEST_F(MonthEnd, TheRecomputesRewriteTheCostsAndTheLastClosesToo)
{
    // A's opening stock 10 for 20.00, then an issue of 4 in March priced at 9.
    db->run(kStock);
    // A's opening stock is 10 units worth 20.00, so its average cost is 2.
    db->run("UPDATE D1802 SET BEGIN_MONEY = 20 WHERE WL_ID = 'A';"
            "INSERT INTO D8401 (NOID, T, CK_ID, BDATE) VALUES ('L1', 1, '01', '2024-03-05');"
            "INSERT INTO D8401A (NOID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('L1', 'A', 1, 4, 9, 36);");
    const auto issued = [&] { return db->table("SELECT DJ, MONEY FROM D8401A WHERE NOID = 'L1'"); };
    open([&](TCK342 &d) {
        press(d.bsSkinButton3);
        EXPECT_EQ(sink->lastText(), "仅本期成本重算->>操作完成!");
        // The recompute rewrites the issue at the average: 4 units at 2 gives a price of 2 and an
        // amount of 8, in place of 9 and 36.
        EXPECT_EQ(issued(), "2:8");
        // The wrong cost is put back before each press, so each recompute has something to
        // rewrite.
        db->run("UPDATE D8401A SET DJ = 9, MONEY = 36");
        press(d.bsSkinButton1);
        EXPECT_EQ(sink->lastText(), "全部成本重算->>操作完成!");
        EXPECT_EQ(issued(), "2:8");
        db->run("UPDATE D8401A SET DJ = 9, MONEY = 36");
        press(d.bsSkinButton2);
        EXPECT_EQ(sink->lastText(), "成本重算并月结->>操作完成!");
        EXPECT_EQ(issued(), "2:8");
        // Tag 3 recomputes and also closes March.
        EXPECT_EQ(period(), "2024-04-01");
    });
}

// The balance dialog on rows as the view gives them.
class BalanceDialog : public tovix::testing::DbFormTest {};

TEST_F(BalanceDialog, ZeroCellsEmptyOkHiddenBandsToggleMaximisedAndTheDetailHook)
{
    tovix::data::ClientDataSet rows;
    rows.loadFromResultSet(db->rows(
        "SELECT '01' AS ck_id, 'A' AS wl_id, '总仓' AS CK_NAME, '可乐' AS WL_NAME, '330ml' AS WL_GG, '瓶' AS DW_NAME, "
        "CONVERT(decimal(18,4), 5) AS TOTKC, CONVERT(decimal(18,4), 0) AS KC "
        "UNION ALL SELECT '02', 'B', '门店', '雪碧', '', '瓶', CONVERT(decimal(18,4), 0), CONVERT(decimal(18,4), 3)"));
    TCK342_1 d;
    // The same six parameters that a parent dialog would pass on.
    d.SetUserParam("242", "0", "", "", "", "1");
    // InitForm copies the rows, which the emptying below relies on.
    d.InitForm(rows);
    activate(&d);
    EXPECT_EQ(d.windowTitle(), "库存数量帐目平衡检查");
    EXPECT_FALSE(d.btn_ok->isVisible());
    EXPECT_EQ(d.btn_ok->text(), "月结(F2)");
    EXPECT_TRUE(d.DBGridEh->ReadOnly());
    ASSERT_EQ(d.AdoQry_Tmp->recordCount(), 2);
    // The dialog keeps its own copy.
    rows.emptyDataSet();
    // Emptying the source does not touch the dialog's copy.
    ASSERT_EQ(d.AdoQry_Tmp->recordCount(), 2);
    const int totkc = d.DBGridEh->findColumn("TOTKC")->Index();
    const int kc = d.DBGridEh->findColumn("KC")->Index();
    // Zero cells are drawn empty in both stock columns, while a non-zero value still shows.
    EXPECT_EQ(d.DBGridEh->cellText(0, kc), "");
    EXPECT_EQ(d.DBGridEh->cellText(1, totkc), "");
    EXPECT_NE(d.DBGridEh->cellText(0, totkc), "");
    EXPECT_EQ(d.DBGridEh->cellText(1, d.DBGridEh->findColumn("CK_NAME")->Index()), "门店");
    // A selected cell on $E2D0C9.
    EXPECT_EQ(d.DBGridEh->cellParams(0, kc, true, true).background, tovix::widgets::delphiColor(0xE2D0C9));
    EXPECT_NE(d.DBGridEh->cellParams(0, kc, false, false).background, tovix::widgets::delphiColor(0xE2D0C9));

    // Double clicks on either band toggle maximised and normal.
    for (QLabel *band : {d.LAB_TOP, d.LAB_BTM}) {
        // Each band toggles to maximised, and a second double-click toggles back.
        QTest::mouseDClick(band, Qt::LeftButton);
        EXPECT_TRUE(d.isMaximized());
        QTest::mouseDClick(band, Qt::LeftButton);
        EXPECT_FALSE(d.isMaximized());
    }

    // A double click opens the item's detail on the clicked row: the module
    // id 242 and the user's parameters.
    d.AdoQry_Tmp->setRecNo(2);
    QString item;
    std::array<QString, 6> params;
    // Catches the item detail as it opens and cancels it, so the test goes on.
    ScopedModalDriver detail([&](TFrm_Base &f) {
        auto *opened = qobject_cast<tovix::stock::TCK255_1 *>(&f);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->parentWidget(), &d);
        params = {opened->UserParam1, opened->UserParam2, opened->UserParam3,
                  opened->UserParam4, opened->UserParam5, opened->UserParam6};
        // Records which row was current when the detail opened.
        item = d.AdoQry_Tmp->fieldByName("wl_id")->asString() + "@" + d.AdoQry_Tmp->fieldByName("ck_id")->asString();
        f.setModalResult(mrCancel);
    });
    // The double-click goes to the cell's centre in the viewport, as a mouse would send it.
    QRect cell = d.DBGridEh->view()->visualRect(d.DBGridEh->view()->model()->index(1, kc));
    QTest::mouseDClick(d.DBGridEh->view()->viewport(), Qt::LeftButton, {}, cell.center());
    // The clicked second row picks item B in warehouse 02.
    EXPECT_EQ(item, "B@02");
    EXPECT_EQ(params, (std::array<QString, 6>{"242", "0", "", "", "", "1"}));
    // The detail opens with no notice shown.
    EXPECT_TRUE(sink->messages().empty());
}

} // namespace
