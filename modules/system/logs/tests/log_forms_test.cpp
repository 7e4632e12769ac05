// The three logs opened through ProcSys as the host opens them, on the real
// engine: the filter's rows, the purge, the detail of each list's own row.
#include "modules/system/logs/log_forms.h"
#include "modules/system/tests/sys_form_test.h"
#include "tests/support/form_testing/typing.h"

#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <functional>

using namespace tovix::basekit;
using namespace tovix::sys;
using tovix::sys::testing::SysFormTest;
using tovix::testing::typeText;

namespace {

// Rows from the last day of February to the first of April; "E" is an
// operation word the filter's kinds never show.
const char *const kUsers = "INSERT INTO sys_user (USER_ID, USER_NAME) VALUES ('U1','甲'), ('U2','乙');";
// The seed first empties all three log tables, so running it again restores the same rows. For the
// operation log, N1 and N2 sit on the first and last second of March, N3 and N6 fall just outside
// it, and N4 and N5 are U2's March rows.
const char *const kSeed =
    "DELETE FROM sys_LOG_IUD; DELETE FROM sys_LOG_ERR; DELETE FROM sys_log_login;"
    "INSERT INTO sys_LOG_IUD (eid, modid, noid, user_id, computerid, wdatetime) VALUES"
    " ('Add',201,'N1','U1','PC1','2024-03-01 00:00:00'),"
    " ('Edit',201,'N2','U1','PC1','2024-03-31 23:59:59'),"
    " ('D',201,'N3','U1','PC1','2024-04-01 00:00:00'),"
    " ('Copy',201,'N4','U2','PC2','2024-03-15 12:00:00'),"
    " ('E',201,'N5','U2','PC2','2024-03-15 12:00:00'),"
    " ('Add',201,'N6','U1','PC1','2024-02-29 23:59:59');"
    "INSERT INTO sys_LOG_ERR (errid, modid, user_id, computerid, errdatetime, sqltext, modparam, errormessage)"
    " VALUES ('Add',201,'U1','PC1','2024-03-02 08:00:00','insert x','p','refused'),"
    " ('Edit',201,'U2','PC2','2024-03-03 08:00:00','update y','p','refused'),"
    " ('Add',201,'U1','PC1','2024-04-01 08:00:00','insert z','p','refused');"
    "INSERT INTO sys_log_login (user_id, computer, begindate, enddate) VALUES"
    " ('U1','PC1','2024-03-05 08:00:00','2024-03-05 18:00:00'),"
    " ('U2','PC2','2024-03-06 08:00:00','2024-03-06 18:00:00'),"
    " ('U1','PC1','2024-02-20 08:00:00','2024-02-20 18:00:00');";

// Every test starts from the two users and the seeded logs. logHost collects the forms opened
// through it in order.
class Logs : public SysFormTest {
protected:
    void SetUp() override
    {
        SysFormTest::SetUp();
        db->run(kUsers);
        db->run(kSeed);
    }

    // Answers the filter with March 2024 and the user, then OK.
    static void answerFilter(TFrm_Base &f, const QString &user)
    {
        // All three logs' filters are one filter class, so BDATE, EDATE and USER_ID are reached
        // the same way for each code.
        auto *filter = qobject_cast<TSysLogFilter *>(&f);
        ASSERT_TRUE(filter);
        filter->BDATE->setValue(QDate(2024, 3, 1));
        filter->EDATE->setValue(QDate(2024, 3, 31));
        filter->USER_ID->setText(user);
        filter->btn_ok->click();
    }

    // The filter dialog opens before the list and is answered by answerFilter. The result is the
    // newest form on the host, or nullptr when nothing opened, for example when the filter was
    // cancelled.
    TSysLogList *openLog(tovix::testing::RecordingHost &h, int code, const QString &user = {})
    {
        tovix::testing::openHosted<TSysLogList>(&ProcSys, h, code, tovix::testing::kAllRights,
                                                 [&](TFrm_Base &f) { answerFilter(f, user); });
        // back() is the newest form, so a second openLog on the same host returns the second list,
        // not the first.
        return h.forms.empty() ? nullptr : qobject_cast<TSysLogList *>(h.forms.back().data());
    }

    // The values of a field over the list's rows, sorted (the queries set no order).
    QStringList column(const TSysLogList &list, const char *field)
    {
        QStringList v;
        auto *ds = list.AdoQry_Main;
        // Record numbers run from 1 to recordCount, and setRecNo moves the dataset's current row
        // before each read.
        for (int r = 1; r <= ds->recordCount(); ++r) {
            ds->setRecNo(r);
            v << ds->fieldByName(field)->asString();
        }
        v.sort();
        return v;
    }

    tovix::testing::RecordingHost logHost;
};

TEST_F(Logs, FilterListsTheRangeAndTheKinds)
{
    TSysLogList *list = openLog(logHost, 922);
    ASSERT_TRUE(qobject_cast<Tsys_log_iud *>(list));
    // The to-date's last second is in, the next day and the day before are
    // out; "E" is no ticked kind.
    EXPECT_EQ(column(*list, "noid"), QStringList({"N1", "N2", "N4"}));
    // N4 is listed because its Copy word falls under the Add tick. The description names the
    // ticked kinds only.
    EXPECT_EQ(list->Lab_Condition->text(),
              QStringLiteral(" 记录时间 [2024-03-01至2024-03-31] 操作方式 [-新增-修改-删除]"));

    // The module must be a number; the dialog stays open and the rows stay.
    bool stayed = false;
    {
        // The driver answers the filter dialog that Act_Filter opens. After each click, stayed
        // checks that the refusal left the dialog without mrOk.
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *filter = qobject_cast<Tsys_log_iudF *>(&f);
            ASSERT_TRUE(filter);
            filter->mod_id->setText("9a");
            filter->btn_ok->click();
            stayed = filter->ModalResult() != mrOk;
            // Unticking all three kinds with a valid module gives the second refusal, the one for
            // kinds.
            filter->Chk_Add->setChecked(false);
            filter->Chk_Edit->setChecked(false);
            filter->Chk_DEL->setChecked(false);
            filter->mod_id->setText("201");
            filter->btn_ok->click();
            stayed = stayed && filter->ModalResult() != mrOk;
        });
        list->Act_Filter->trigger();
    }
    EXPECT_TRUE(stayed);
    // Both refusals are shown in the order they happened: the module first, then the kinds.
    EXPECT_EQ(texts(), std::vector<QString>({"模块编号必须是数字!", "您至少选择一种操作方式"}));
    // The refused filter changed nothing, so the list still has its three March rows N1, N2 and
    // N4.
    EXPECT_EQ(list->AdoQry_Main->recordCount(), 3);

    // The error log's filter needs no kind: then every word is listed.
    TSysLogList *errors = nullptr;
    // The error log's filter is accepted with every kind unticked. With no user given, both users'
    // March rows are listed, while "insert z" on the first of April falls outside the range.
    tovix::testing::openHosted<TSysLogList>(&ProcSys, logHost, 921, tovix::testing::kAllRights, [&](TFrm_Base &f) {
        auto *filter = qobject_cast<Tsys_log_errF *>(&f);
        ASSERT_TRUE(filter);
        filter->BDATE->setValue(QDate(2024, 3, 1));
        filter->EDATE->setValue(QDate(2024, 3, 31));
        for (QCheckBox *b : {filter->Chk_Add, filter->Chk_Edit, filter->Chk_DEL})
            b->setChecked(false);
        filter->btn_ok->click();
    });
    // logHost now holds the 922 list and then this 921 list, so back() is the error log.
    errors = qobject_cast<Tsys_log_err *>(logHost.forms.back().data());
    ASSERT_TRUE(errors);
    EXPECT_EQ(column(*errors, "sqltext"), QStringList({"insert x", "update y"}));
}

// A user code typed into a log's filter is checked when the edit is left:
// a user's code shows the user's name, an unknown code is refused and the
// edit keeps the focus.
TEST_F(Logs, FiltersCheckTheTypedUserAndShowItsName)
{
    // Each code gets its own host, and the sink is cleared so that lastText is this code's
    // refusal.
    for (const int code : {921, 922, 923}) {
        SCOPED_TRACE(code);
        sink->clear();
        QString known, unknown;
        bool keptFocus = false;
        tovix::testing::RecordingHost h;
        tovix::testing::openHosted<TSysLogList>(&ProcSys, h, code, tovix::testing::kAllRights, [&](TFrm_Base &f) {
            auto *filter = qobject_cast<TSysLogFilter *>(&f);
            ASSERT_TRUE(filter);
            activate(filter);
            typeText(filter->USER_ID, "U2");
            // Typing into another edit takes the focus from USER_ID, and leaving it runs the
            // check.
            typeText(filter->TextEdit, "");
            known = filter->USER_NAME->text();
            typeText(filter->USER_ID, "U9");
            typeText(filter->TextEdit, "");
            unknown = filter->USER_NAME->text();
            // After the unknown code is refused, the focus is put back on USER_ID.
            keptFocus = QApplication::focusWidget() == filter->USER_ID;
            // Cancelling closes the filter, so no list opens for these codes.
            filter->setModalResult(mrCancel);
        });
        EXPECT_EQ(known, QStringLiteral("乙"));
        EXPECT_EQ(unknown, QString());
        EXPECT_TRUE(keptFocus);
        EXPECT_EQ(sink->lastText(), QStringLiteral("【用户编号】U9不存在!"));
    }
}

TEST_F(Logs, ModuleButtonPicksFromTheModules)
{
    TSysLogList *list = openLog(logHost, 922);
    ASSERT_TRUE(list);
    int offered = 0;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        // The pick dialog is told apart by its QTableWidget named "list". The same driver also
        // answers the filter dialog, whose mod_id button opens the pick.
        if (auto *pick = f.findChild<QTableWidget *>("list")) {
            offered = pick->rowCount();
            for (int r = 0; r < pick->rowCount(); ++r)
                if (pick->item(r, 0)->text() == "201")
                    pick->selectRow(r);
            f.setModalResult(mrOk);
            return;
        }
        auto *filter = qobject_cast<Tsys_log_iudF *>(&f);
        ASSERT_TRUE(filter);
        filter->mod_id->EditButtonClick();
        EXPECT_EQ(filter->mod_id->text(), "201");
        filter->btn_ok->click();
    });
    list->Act_Filter->trigger();
    // The pick offers every row of sys_MODUL.
    EXPECT_EQ(offered, db->count("SELECT COUNT(*) FROM sys_MODUL"));
    EXPECT_TRUE(list->Lab_Condition->text().contains(QStringLiteral(" 模块编号=[201]")));
}

TEST_F(Logs, OperationWordsAreShownByTheirNames)
{
    // The head query is run directly on the database and ordered by id, so the rows follow kSeed's
    // insert order. Each row's last value is the operation display.
    const tovix::ResultSet rs = db->rows(operationLog().headQuery + " ORDER BY SYS_LOG_IUD.id");
    QStringList shown;
    for (const auto &row : rs.rows)
        shown << row.back().toString();
    // N1 Add, N2 Edit, N3 D, N4 Copy, N5 E, N6 Add.
    EXPECT_EQ(shown, QStringList({"增加", "修改", "删除", "复制", "其他", "增加"}));
}

TEST_F(Logs, PurgeDeletesTheRangeWithinTheListCondition)
{
    // Today is the last day of March: the dialog offers March.
    tovix::ScopedClock clock(std::make_shared<tovix::FixedClock>(QDateTime(QDate(2024, 3, 31), QTime(10, 0))));
    struct Case {
        int code;
        const char *remaining; // the rows left of the log, in its key order
        const char *query;
        const char *caption;
    };
    // The list shows U1's March rows; the operation and login purges take
    // only those, the error purge every March row.
    const Case cases[] = {
        {922, "N3,N4,N5,N6", "SELECT noid FROM sys_LOG_IUD WHERE modid<>901 ORDER BY id", "删除操作日记"},
        {921, "insert z", "SELECT sqltext FROM sys_LOG_ERR ORDER BY id", "删除错误日记"},
        {923, "PC2,PC1", "SELECT computer FROM sys_log_login ORDER BY noid", "删除登录日记"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Reseeding restores the rows the previous case purged.
        db->run(kSeed);
        // Only this case's logged call is kept, so exactly one is expected.
        calls->execs.clear();
        tovix::testing::RecordingHost h;
        TSysLogList *list = openLog(h, c.code, "U1");
        ASSERT_TRUE(list);
        const int shown = list->AdoQry_Main->recordCount();
        QDate offeredFrom, offeredTo;
        {
            ScopedModalDriver driver([&](TFrm_Base &f) {
                auto *purge = qobject_cast<TSysLogPurge *>(&f);
                ASSERT_TRUE(purge);
                EXPECT_EQ(purge->Caption(), "删除设定");
                offeredFrom = purge->BDATE->value();
                offeredTo = purge->EDATE->value();
                // F2 on the from-date accepts the dialog with the offered range, which has already
                // been read.
                QTest::keyClick(purge->BDATE, Qt::Key_F2);
            });
            list->Act_Delete->trigger();
        }
        EXPECT_EQ(offeredFrom, QDate(2024, 3, 1));
        EXPECT_EQ(offeredTo, QDate(2024, 3, 31));
        QStringList left;
        for (const auto &row : db->rows(c.query).rows)
            left << row.at(0).toString();
        EXPECT_EQ(left.join(','), c.remaining);
        ASSERT_EQ(calls->execs.size(), 1);
        EXPECT_EQ(calls->execs[0].moduleId, "901");
        EXPECT_EQ(calls->execs[0].key, QString::fromUtf8(c.caption));
        EXPECT_EQ(calls->execs[0].operation, "D");
        // The purge does not reload the list, so its row count stays as it was before the delete.
        EXPECT_EQ(list->AdoQry_Main->recordCount(), shown); // not reloaded
        EXPECT_TRUE(sink->messages().empty());
    }
}

TEST_F(Logs, RefusedPurgeIsShownAndTheDialogStays)
{
    TSysLogList *list = openLog(logHost, 922);
    ASSERT_TRUE(list);
    // Every logged call fails with this text, so the purge is refused.
    calls->failWith = "拒绝了 DELETE 权限";
    bool stayed = false;
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *purge = qobject_cast<Tsys_log_iud_del *>(&f);
            ASSERT_TRUE(purge);
            purge->BDATE->setValue(QDate(2024, 3, 1));
            purge->EDATE->setValue(QDate(2024, 3, 31));
            purge->btn_ok->click();
            // After the refusal the dialog is still open, and Cancel then closes it.
            stayed = purge->ModalResult() != mrOk;
            purge->btn_Cancel->click();
        });
        list->Act_Delete->trigger();
    }
    EXPECT_TRUE(stayed);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages().front().text, "拒绝了 DELETE 权限");
    EXPECT_EQ(sink->messages().front().kind, MsgFailure);
    // All six operation rows remain after the refused purge.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_LOG_IUD"), 6);
}

// Times stored with milliseconds must still fit their columns. Each cell's text width plus 4
// pixels must be under the column's width, measured in the view's font after show() has laid the
// list out.
TEST_F(Logs, EveryCellFitsItsColumn)
{
    // The engine stores the times the server writes with milliseconds.
    db->run("UPDATE sys_LOG_IUD SET wdatetime = '2024-03-15 12:00:00.653' WHERE noid = 'N4';"
            "UPDATE sys_LOG_ERR SET errdatetime = '2024-03-02 08:00:00.125';"
            "UPDATE sys_log_login SET begindate = '2024-03-05 08:00:00.250', enddate = '2024-03-05 18:00:00.750';");
    for (const int code : {921, 922, 923}) {
        SCOPED_TRACE(code);
        TSysLogList *list = openLog(logHost, code);
        ASSERT_TRUE(list);
        list->show();
        QTableView *view = list->DBGridEh->view();
        const QFontMetrics fm(view->font());
        ASSERT_GT(list->AdoQry_Main->recordCount(), 0);
        for (int c = 0; c < view->model()->columnCount(); ++c)
            for (int r = 0; r < list->AdoQry_Main->recordCount(); ++r) {
                const QString text = list->DBGridEh->cellText(r, c);
                EXPECT_GT(view->columnWidth(c), fm.horizontalAdvance(text) + 4) << text.toStdString();
            }
    }
}

// Two lists of the same log are open at once. The detail opened from each one must show that
// list's first row, not the other list's row.
TEST_F(Logs, EachDetailShowsItsOwnListsRow)
{
    TSysLogList *first = openLog(logHost, 922, "U1");
    TSysLogList *second = openLog(logHost, 922, "U2");
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    // The detail's number and kind, beside the list's current row's.
    auto detailOf = [&](TSysLogList *list) {
        QString shown;
        bool okHidden = false;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *detail = qobject_cast<tsys_log_iudd *>(&f);
            ASSERT_TRUE(detail);
            // The detail opens read-only, so its OK button is hidden.
            okHidden = !detail->btn_ok->isVisible();
            shown = qobject_cast<QLineEdit *>(detail->fieldControl("computerid"))->text() + "/" +
                    qobject_cast<QLineEdit *>(detail->fieldControl("op"))->text();
            detail->btn_Cancel->click();
        });
        list->AdoQry_Main->setRecNo(1);
        list->Act_ReadOnly->trigger();
        EXPECT_TRUE(okHidden);
        // "OP" is the computed operation text, which the detail shows in its "op" control.
        const QString row = list->AdoQry_Main->fieldByName("computerid")->asString() + "/" +
                            list->AdoQry_Main->fieldByName("OP")->asString();
        EXPECT_EQ(shown, row);
        return shown;
    };
    EXPECT_TRUE(detailOf(first).startsWith("PC1/"));
    // U2's only March row in this log is N4, a Copy on PC2, since N5's "E" falls under no kind.
    EXPECT_EQ(detailOf(second), "PC2/复制");
    // Opening the first list's detail again after the second's still shows the first list's row.
    EXPECT_TRUE(detailOf(first).startsWith("PC1/"));
}

} // namespace
