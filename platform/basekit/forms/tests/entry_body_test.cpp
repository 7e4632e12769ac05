// The document editor's frame, driven as a user would: Enter through the head
// and the lines, the item button, the line change notice, the quit question,
// the head checks of the save, the mode locks and the line actions.
#include "platform/widgets/edits/stored_length.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/sample_order.h"

#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/entry_head_form.h"
#include "platform/basekit/forms/inner_form.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using namespace tovix::testing; // OrderEditor and its columns
using tovix::data::ClientDataSet;
using tovix::data::DataSetState;
using tovix::data::Field;

namespace {

// Orders SO1 and SO2 on the real tables; the lines' names and barcodes come
// from the items.
const char *kSeed =
    "INSERT INTO SYS_USER (USER_ID, USER_NAME) VALUES ('Z3','张三'), ('L4','李四');"
    "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K01','甲公司'), ('K02','乙公司');"
    "INSERT INTO D1801 (WL_ID, WL_NAME) VALUES ('A1','螺丝'), ('A2','螺母'), ('B1','垫片');"
    "SET IDENTITY_INSERT D1801DW ON;"
    "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, TM) VALUES (1,'A1','01',1,'69001'), (2,'A2','01',1,'69002'),"
    " (3,'B1','01',1,'69003');"
    "SET IDENTITY_INSERT D1801DW OFF;"
    "INSERT INTO D8101 (NOID, KH_GYS_ID, BDATE, NOTE, USER_ID) VALUES ('SO1','K01','2024-03-01','first','Z3'),"
    " ('SO2','K02','2024-03-02','second','L4');"
    "INSERT INTO D8101A (NOID, WL_ID, ADW, SL, DJ, MONEY, NOTE) VALUES ('SO1','A1',1,2,3,6,''), ('SO1','A2',2,1,5,5,''),"
    " ('SO2','B1',3,4,1,4,'');";

const QString kListSql = tovix::testing::orderBodyParams().headQuery;

class EntryBody : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run(kSeed);
        U_glo().G_UserId = "U1";
        U_glo().G_UserName = "王五";
        editor = std::make_unique<OrderEditor>();
        editor->opensql(list, kListSql);
        list.setRecNo(1);
    }
    void TearDown() override
    {
        editor.reset();
        DbFormTest::TearDown();
    }
    // Opens the editor on the first list row, shown and active.
    void open(const QString &mode)
    {
        editor->InitEntry(mode, &list);
        activate(editor.get());
    }
    void at(int recNo, int col)
    {
        editor->AdoQry_Main->setRecNo(recNo);
        editor->DBGridEh->setSelectedIndex(col);
        editor->DBGridEh->setFocus();
        settle();
    }
    // Types into the current cell, then Enter.
    void typeAndEnter(const QString &text)
    {
        auto *grid = editor->DBGridEh;
        if (!text.isEmpty()) {
            grid->showEditor();
            ASSERT_NE(grid->cellEditor(), nullptr);
            QTest::keyClicks(grid->cellEditor(), text);
        }
        QWidget *target = grid->cellEditor() ? grid->cellEditor() : grid->view();
        QTest::keyClick(target, Qt::Key_Return);
        settle();
    }
    QString line(int recNo, const char *field)
    {
        const int keep = editor->AdoQry_Main->recNo();
        editor->AdoQry_Main->setRecNo(recNo);
        const QString v = editor->AdoQry_Main->fieldByName(field)->asString();
        editor->AdoQry_Main->setRecNo(keep);
        return v;
    }

    ClientDataSet list{"list"};
    std::unique_ptr<OrderEditor> editor;
};

TEST_F(EntryBody, EnterMovesThroughTheTypedColumnsAndLines)
{
    struct Case {
        const char *name;
        int recNo, col;
        QString typed;
        int wantRecNo, wantCol, wantLines;
    };
    const Case cases[] = {
        {"item to quantity, the name column skipped", 1, cWL_ID, "", 1, cSL, 2},
        {"quantity to amount, the price column skipped", 1, cSL, "", 1, cMONEY, 2},
        {"amount to date, the hidden column skipped", 1, cMONEY, "", 1, cJDATE, 2},
        {"typed quantity goes into the line", 1, cSL, "7", 1, cMONEY, 2},
        {"last typed column to the next line", 1, cNOTE, "", 2, cWL_ID, 2},
        {"typed remark is posted with the line", 1, cNOTE, "rush", 2, cWL_ID, 2},
        {"last column of the last line appends a line", 2, cNOTE, "", 3, cWL_ID, 3},
        {"item of the last line: the editor's append stands", 2, cWL_ID, "", 3, cWL_ID, 3},
        {"refused number keeps the cursor in its cell", 1, cSL, "abc", 1, cSL, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(kModeEdit);
        at(c.recNo, c.col);
        editor->changes.clear();
        typeAndEnter(c.typed);
        EXPECT_EQ(editor->AdoQry_Main->recNo(), c.wantRecNo);
        EXPECT_EQ(editor->DBGridEh->SelectedIndex(), c.wantCol);
        EXPECT_EQ(editor->AdoQry_Main->recordCount(), c.wantLines);
        const bool refused = c.typed == "abc";
        EXPECT_EQ(!sink->messages().empty(), refused);
        if (refused) {
            sink->clear();
            EXPECT_NE(editor->DBGridEh->cellEditor(), nullptr) << "the typed text stays to be mended";
            EXPECT_EQ(line(1, "SL"), "2");
            editor->AdoQry_Main->cancel();
        } else if (!c.typed.isEmpty()) {
            const char *field = c.col == cSL ? "SL" : "NOTE";
            EXPECT_EQ(line(c.recNo, field), c.typed);
            EXPECT_TRUE(editor->changes.contains(field)) << editor->changes.join(',').toStdString();
            EXPECT_TRUE(editor->DocumentChanged());
        }
    }
}

TEST_F(EntryBody, TagOneColumnsAreNotTypedIn)
{
    open(kModeAdd);
    open(kModeEdit);
    EXPECT_TRUE(editor->DBGridEh->column(cWL_NAME)->ReadOnly);
    EXPECT_FALSE(editor->typedColumn(cWL_NAME));
    at(1, cWL_NAME);
    editor->DBGridEh->showEditor();
    EXPECT_EQ(editor->DBGridEh->cellEditor(), nullptr);
    QTest::keyClicks(editor->DBGridEh->view(), "x");
    EXPECT_EQ(line(1, "WL_NAME"), "螺丝");
    // A column whose mark is taken away is typed in again at the next opening.
    editor->DBGridEh->column(cWL_NAME)->Tag = 0;
    open(kModeEdit);
    EXPECT_FALSE(editor->DBGridEh->column(cWL_NAME)->ReadOnly);
    EXPECT_FALSE(editor->DBGridEh->column(cSL)->ReadOnly);
}

TEST_F(EntryBody, LineColours)
{
    open(kModeEdit);
    auto *grid = editor->DBGridEh;
    const QColor plain = grid->cellParams(0, cSL, false, false).background;
    EXPECT_NE(grid->cellParams(0, cWL_NAME, false, false).background, plain) << "not typed in: tinted";
    EXPECT_EQ(grid->cellParams(1, cSL, false, false).background, QColor(Qt::red)) << "the line's own colour";
    open(kModeReadOnly);
    EXPECT_EQ(grid->cellParams(0, cWL_NAME, false, false).background, grid->cellParams(0, cSL, false, false).background);
}

TEST_F(EntryBody, DateFieldsOfTheLinesTakeTypedDates)
{
    open(kModeEdit);
    at(1, cJDATE);
    typeAndEnter("2025-06-30");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    EXPECT_EQ(line(1, "JDATE"), "2025-06-30");
    EXPECT_EQ(editor->AdoQry_Main->fieldByName("JDATE")->onSetText(), nullptr);
}

TEST_F(EntryBody, EnterInTheHeadMovesToTheNextControl)
{
    open(kModeAdd);
    editor->Edit1->setFocus();
    settle();
    QTest::keyClick(editor->Edit1, Qt::Key_Return);
    EXPECT_EQ(editor->focusWidget(), editor->KH_ID);
    QTest::keyClick(editor->NOTE, Qt::Key_Return);
    EXPECT_NE(editor->focusWidget(), editor->NOTE);
}

TEST_F(EntryBody, LoadingReportsNoLineChange)
{
    for (const QString &mode : {kModeAdd, kModeEdit, kModeReadOnly}) {
        SCOPED_TRACE(mode.toStdString());
        editor->changes.clear();
        editor->InitEntry(mode, &list);
        EXPECT_TRUE(editor->changes.isEmpty()) << editor->changes.join(',').toStdString();
        EXPECT_FALSE(editor->DocumentChanged());
        editor->AdoQry_Main->last();
        EXPECT_FALSE(editor->DocumentChanged()) << "moving through the lines changes nothing";
    }
}

TEST_F(EntryBody, ItemButtonRunsColumnClickUnlessReadOnly)
{
    struct Case {
        QString mode;
        int clicks;
    };
    for (const Case &c : {Case{kModeAdd, 1}, Case{kModeEdit, 1}, Case{kModeReadOnly, 0}}) {
        SCOPED_TRACE(c.mode.toStdString());
        editor->columnClicks = 0;
        open(c.mode);
        auto *col = editor->DBGridEh->column(cWL_ID);
        ASSERT_TRUE(col->ShowEditButton);
        col->OnEditButtonClick(*col);
        EXPECT_EQ(editor->columnClicks, c.clicks);
    }
    // The button in the cell editor.
    editor->columnClicks = 0;
    open(kModeEdit);
    at(1, cWL_ID);
    editor->DBGridEh->showEditor();
    ASSERT_NE(editor->DBGridEh->cellEditor(), nullptr);
    auto *button = editor->DBGridEh->cellEditor()->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(editor->columnClicks, 1);
}

// An editor with module actions of its own.
class OtherEditor : public OrderEditor {
public:
    int others = 0, checks = 0, setColumns = 0;
    void Act_OtherExecute() override { ++others; }
    void Act_CheckExecute() override { ++checks; }
    void Act_SetColumnExecute() override { ++setColumns; }
};

TEST_F(EntryBody, TheOtherActionAnswersF10OnlyWhenAnEditorUsesIt)
{
    OtherEditor e;
    e.InitEntry(kModeAdd, &list);
    activate(&e);
    EXPECT_FALSE(e.Act_Other->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(e.others, 0);
    e.useOther(QStringLiteral("增加商品(F10)"));
    EXPECT_TRUE(e.Act_Other->isVisible());
    EXPECT_EQ(e.Act_Other->text(), QStringLiteral("增加商品(F10)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(e.others, 1);
}

// Every action with a key shows the key in its tool button, also after an
// editor names it; a caption that names its key already keeps its own.
TEST_F(EntryBody, TheButtonsShowTheirKeys)
{
    OtherEditor e;
    e.useOther(QStringLiteral("汇总"));
    e.useCheck(QStringLiteral("审批"));
    TFrm_Base_Inner inner;
    TFrm_Base_Qry report;
    report.Act_Locate->setText(QStringLiteral("汇总"));
    struct Case {
        QAction *action;
        QWidget *form;
        const char *text;
    };
    const Case cases[] = {
        {e.Act_Save, &e, "保存(F2)"},
        {e.Act_InsertLine, &e, "插入行(Ctrl+Insert)"},
        {e.Act_DeleteLine, &e, "删除行(Ctrl+Delete)"},
        {e.Act_Other, &e, "汇总(F10)"},
        {e.Act_Check, &e, "审批"}, // no key, nothing shown
        {e.Act_TM, &e, "条码录入(F5)"},
        {e.Act_Quit, &e, "关闭(Esc)"},
        {inner.Act_Save, &inner, "保存(F6)"},
        {inner.Act_Filter, &inner, "查询(F4)"},
        {inner.Act_Refresh, &inner, "刷新(F5)"},
        {inner.Act_Print, &inner, "打印(Ctrl+P)"},
        {report.Act_Locate, &report, "汇总(F3)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.text));
        QToolButton *button = nullptr;
        for (auto *bar : c.form->findChildren<QToolBar *>())
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(c.action)))
                button = b;
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(EntryBody, TheModuleActionsHaveToolButtonsOnlyWhenAnEditorUsesThem)
{
    struct Case {
        const char *name;
        QAction *OtherEditor::*action;
        void (Tfrm_Base_Entry_Body::*use)(const QString &);
        int OtherEditor::*runs;
        const char *caption;
        const char *shown; // with the action's key, where it has one
    };
    const Case cases[] = {
        {"other", &OtherEditor::Act_Other, &Tfrm_Base_Entry_Body::useOther, &OtherEditor::others, "全数收货",
         "全数收货(F10)"},
        {"check", &OtherEditor::Act_Check, &Tfrm_Base_Entry_Body::useCheck, &OtherEditor::checks, "全数清零",
         "全数清零"},
        {"set column", &OtherEditor::Act_SetColumn, &Tfrm_Base_Entry_Body::useSetColumn, &OtherEditor::setColumns,
         "放弃", "放弃"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OtherEditor e;
        e.InitEntry(kModeEdit, &list);
        activate(&e);
        QAction *a = e.*c.action;
        auto *button = qobject_cast<QToolButton *>(e.ToolBar->widgetForAction(a));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(a->isEnabled());
        a->trigger();
        EXPECT_EQ(e.*c.runs, 0);
        (e.*c.use)(QString::fromUtf8(c.caption));
        settle();
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QString::fromUtf8(c.shown));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(e.*c.runs, 1);
        EXPECT_EQ(e.others + e.checks + e.setColumns, 1); // no other action ran
    }
}

TEST_F(EntryBody, QuitOffersToSaveChanges)
{
    struct Case {
        const char *name;
        QString mode;
        std::function<void(OrderEditor &)> change;
        QString answer;
        bool asked;
        int result; // modal result: mrOk saved, mrCancel given up, mrNone still open
    };
    auto none = [](OrderEditor &) {};
    auto head = [](OrderEditor &e) { e.NOTE->setText(e.NOTE->text() + "+"); }; // a change whatever was saved before
    auto lineField = [](OrderEditor &e) {
        e.AdoQry_Main->edit();
        e.AdoQry_Main->fieldByName("SL")->setText("9");
    };
    auto lineDeleted = [](OrderEditor &e) { e.AdoQry_Main->deleteRecord(); };
    auto cellOpened = [](OrderEditor &e) {
        e.AdoQry_Main->setRecNo(1);
        e.DBGridEh->setSelectedIndex(cSL);
        e.DBGridEh->showEditor();
    };
    auto cellTyped = [&](OrderEditor &e) {
        cellOpened(e);
        QTest::keyClicks(e.DBGridEh->cellEditor(), "8");
    };
    auto badCustomer = [](OrderEditor &e) { e.KH_ID->setText("K99"); };
    const Case cases[] = {
        {"nothing changed: closes at once", kModeEdit, none, "", false, mrCancel},
        {"head changed, yes: saved and closed", kModeEdit, head, "y", true, mrOk},
        {"head changed, no: given up", kModeEdit, head, "n", true, mrCancel},
        {"line changed, yes: saved and closed", kModeEdit, lineField, "y", true, mrOk},
        {"line changed, no: the line given up", kModeEdit, lineField, "n", true, mrCancel},
        {"new document left untouched: closes at once", kModeAdd, none, "", false, mrCancel},
        {"line deleted, no: given up", kModeEdit, lineDeleted, "n", true, mrCancel},
        {"read-only: no question", kModeReadOnly, head, "", false, mrCancel},
        {"cell opened, nothing typed: closes at once", kModeEdit, cellOpened, "", false, mrCancel},
        {"typed into a cell, no: given up", kModeEdit, cellTyped, "n", true, mrCancel},
        {"yes, but the save is refused: stays open", kModeAdd, badCustomer, "y", true, mrNone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        sink->answer(c.answer);
        calls->execs.clear();
        int result = -1;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            c.change(*editor);
            editor->Act_Quit->trigger();
            result = f.ModalResult();
            if (result == mrNone)
                f.setModalResult(mrCancel); // let the driven showing end
        });
        editor->OpenRecord(c.mode, &list);
        EXPECT_EQ(!sink->messages().empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(sink->messages().front().text, "是否保存所做的修改?");
            EXPECT_EQ(sink->messages().front().kind, MsgQuestion);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(!calls->execs.isEmpty(), c.result == mrOk);
        if (c.result == mrCancel) {
            EXPECT_EQ(editor->AdoQry_Main->state(), DataSetState::Browse);
        }
    }
}

TEST_F(EntryBody, SavingOpenLeavesTheEditorOpenAndUnchanged)
{
    struct Case {
        const char *name;
        bool check;  // AllCheck runs
        bool failed; // the batch is refused
        bool saved;
    };
    const Case cases[] = {
        {"checked: refused by the empty lines rule", true, false, false},
        {"unchecked, the batch refused", false, true, false},
        {"unchecked: saved without the checks", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        calls->failWith = c.failed ? QStringLiteral("连接中断") : QString();
        list.setRecNo(1);
        open(kModeEdit);
        editor->refuseEmptyLines = true;
        while (!editor->AdoQry_Main->isEmpty())
            editor->AdoQry_Main->deleteRecord();
        editor->NOTE->setText("kept open");
        EXPECT_EQ(editor->SaveOpen(c.check), c.saved);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->ModalResult(), mrNone);
        EXPECT_EQ(db->value("SELECT NOTE FROM D8101 WHERE NOID='SO1'"), c.saved ? "kept open" : "first");
        EXPECT_EQ(list.fieldByName("NOTE")->asString(), c.saved ? "kept open" : "first");
        EXPECT_EQ(editor->DocumentChanged(), !c.saved);
        EXPECT_EQ(sink->messages().empty(), c.saved) << sink->lastText().toStdString();
        editor->hide();
    }
    calls->failWith.clear();
}

TEST_F(EntryBody, CloseButtonAsksToo)
{
    open(kModeAdd);
    editor->KH_ID->setText("K99");
    sink->answer("y"); // the save is refused: the editor stays
    EXPECT_FALSE(editor->close());
    EXPECT_TRUE(editor->isVisible());
    settle(); // the refusal's stop ends with the event that caused it
    sink->answer("n");
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(calls->execs.isEmpty());

    open(kModeEdit);
    editor->NOTE->setText("changed");
    sink->answer("y");
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(calls->execs.isEmpty());
}

TEST_F(EntryBody, SaveChecksTheHeadTypedWithoutLeavingIt)
{
    struct Case {
        const char *name;
        std::function<QWidget *(OrderEditor &)> edit;
        QString typed;
        QString message; // empty: saved
    };
    auto customer = [](OrderEditor &e) -> QWidget * { return e.KH_ID; };
    auto date = [](OrderEditor &e) -> QWidget * { return e.BDATE; };
    const Case cases[] = {
        {"unknown customer", customer, "K99", "【客户】K99不存在!"},
        {"blank customer", customer, "", "【客户】不能为空!"},
        {"known customer", customer, "K02", ""},
        {"no real date", date, "2024-02-30", "【开单日期】不是有效的日期!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        calls->execs.clear();
        list.setRecNo(1);
        int result = -1;
        QWidget *focusAfter = nullptr;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            editor->KH_ID->setText("K01");
            QWidget *w = c.edit(*editor);
            w->setFocus();
            settle();
            auto *le = static_cast<QLineEdit *>(w);
            if (w == editor->BDATE)
                editor->BDATE->setText(c.typed);
            else {
                le->selectAll();
                le->del();
                QTest::keyClicks(le, c.typed);
            }
            editor->Act_Save->trigger();
            settle();
            result = f.ModalResult();
            focusAfter = editor->focusWidget();
        });
        editor->OpenRecord(kModeAdd, &list);
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, mrOk);
            EXPECT_EQ(calls->execs.size(), 1);
        } else {
            EXPECT_EQ(result, mrNone);
            EXPECT_EQ(sink->lastText(), c.message);
            EXPECT_TRUE(calls->execs.isEmpty()) << "nothing written";
            EXPECT_EQ(focusAfter, c.edit(*editor));
        }
    }
}

TEST_F(EntryBody, SavePostsTheCellBeingTyped)
{
    int result = -1;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        activate(&f);
        at(2, cSL);
        editor->DBGridEh->showEditor();
        QTest::keyClicks(editor->DBGridEh->cellEditor(), "6");
        editor->Act_Save->trigger();
        result = f.ModalResult();
    });
    editor->OpenRecord(kModeEdit, &list);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(editor->AdoQry_Main->state(), DataSetState::Browse);
    EXPECT_EQ(line(2, "SL"), "6");
}

TEST_F(EntryBody, EditLockListHoldsInEditOnly)
{
    struct Case {
        QString mode;
        bool numberLocked, customerLocked, noteLocked, gridReadOnly;
    };
    const Case cases[] = {
        {kModeEdit, true, true, false, false},
        {kModeAdd, false, false, false, false},
        {kModeCopyAdd, false, false, false, false},
        {kModeReadOnly, true, true, true, true},
        {kModeEdit, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        editor->InitEntry(c.mode, &list);
        EXPECT_EQ(editor->EditLockList, "EDIT1,kh_id") << "kept from the first edit";
        EXPECT_EQ(editor->Edit1->isReadOnly(), c.numberLocked);
        EXPECT_EQ(editor->KH_ID->isReadOnly(), c.customerLocked);
        EXPECT_EQ(editor->NOTE->isReadOnly(), c.noteLocked);
        EXPECT_EQ(editor->DBGridEh->ReadOnly(), c.gridReadOnly);
        EXPECT_EQ(editor->Act_Save->isEnabled(), !c.gridReadOnly);
    }
}

// The number is locked while editing: clicking into it and tabbing on runs
// no exit check (one that renumbers a taken number would renumber the
// document being edited); a new document's number is checked.
TEST_F(EntryBody, LeavingALockedEditRunsNoExitCheck)
{
    int runs = 0;
    editor->bindExitCheck(editor->Edit1, [&] {
        ++runs;
        editor->Edit1->setText("SO9");
    });
    for (const QString &mode : {kModeEdit, kModeAdd}) {
        SCOPED_TRACE(mode.toStdString());
        runs = 0;
        open(mode);
        editor->KH_ID->setText("K01"); // the customer's own check passes
        const QString number = editor->Edit1->text();
        QTest::mouseClick(editor->Edit1, Qt::LeftButton);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), editor->Edit1);
        QTest::keyClick(editor->Edit1, Qt::Key_Tab);
        settle();
        EXPECT_NE(QApplication::focusWidget(), editor->Edit1);
        EXPECT_EQ(runs, mode == kModeEdit ? 0 : 1);
        EXPECT_EQ(editor->Edit1->text(), mode == kModeEdit ? number : QString("SO9"));
    }
}

TEST_F(EntryBody, OpeningFocusesTheFirstControlAndShowsTheUser)
{
    struct Case {
        QString mode;
        const char *focus;
        QString user;
    };
    const Case cases[] = {
        {kModeAdd, "KH_ID", "王五"},
        {kModeEdit, "BDATE", "张三"},
        {kModeReadOnly, "BDATE", "张三"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        QString focused, user;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            focused = editor->focusWidget() ? editor->focusWidget()->objectName() : QString();
            user = editor->Lab_User->text();
        });
        editor->OpenRecord(c.mode, &list);
        EXPECT_EQ(focused, c.focus);
        EXPECT_EQ(user, c.user);
        // The head's edits take what their D8101 columns hold.
        EXPECT_EQ(tovix::widgets::storedLengthLimit(editor->KH_ID), 10);
        EXPECT_EQ(tovix::widgets::storedLengthLimit(editor->NOTE), 100);
    }
}

TEST_F(EntryBody, FocusMovesOffAControlAboutToBeDisabled)
{
    open(kModeAdd);
    editor->KH_ID->setText("K01");
    editor->KH_ID->setFocus();
    settle();
    editor->moveFocusOff(editor->KH_ID);
    EXPECT_EQ(editor->focusWidget(), editor->DBGridEh->view());
    EXPECT_EQ(editor->DefaultControl(), editor->DBGridEh);
    editor->DBGridEh->setEnabled(false);
    EXPECT_EQ(editor->DefaultControl(), editor->KH_ID) << "the first control when the grid cannot take it";
}

TEST_F(EntryBody, LineActions)
{
    struct Step {
        const char *name;
        QString mode;
        bool insert;
        int wantLines;
    };
    const Step steps[] = {
        {"insert appends a line", kModeEdit, true, 3},
        {"delete removes the current line", kModeEdit, false, 1},
        {"insert in read-only does nothing", kModeReadOnly, true, 2},
        {"delete in read-only does nothing", kModeReadOnly, false, 2},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        open(s.mode);
        at(1, cSL);
        if (s.insert)
            editor->Act_InsertLineExecute();
        else
            editor->Act_DeleteLineExecute();
        EXPECT_EQ(editor->AdoQry_Main->recordCount(), s.wantLines);
        if (s.insert && s.mode == kModeEdit) {
            EXPECT_EQ(editor->AdoQry_Main->recNo(), 3);
            EXPECT_EQ(editor->DBGridEh->SelectedIndex(), cWL_ID);
        }
        if (!s.insert && s.mode == kModeEdit) {
            EXPECT_EQ(line(1, "WL_ID"), "A2");
        }
    }
    // Deleting an untouched new line just drops it.
    open(kModeEdit);
    editor->Act_InsertLineExecute();
    editor->Act_DeleteLineExecute();
    EXPECT_EQ(editor->AdoQry_Main->recordCount(), 2);
    EXPECT_FALSE(editor->DocumentChanged());
}

// The line keys act on the lines wherever the focus is in the editor: in a
// head edit Ctrl+Delete deletes the current line, not a word of the edit, and
// Ctrl+Insert adds one instead of copying; in a cell being typed likewise.
TEST_F(EntryBody, LineKeysActOnTheLinesFromAHeadEditAndACell)
{
    struct Case {
        const char *name;
        bool inCell; // else in the head's note
        Qt::Key key;
        int wantLines;
    };
    const Case cases[] = {
        {"Ctrl+Delete in the head", false, Qt::Key_Delete, 1},
        {"Ctrl+Insert in the head", false, Qt::Key_Insert, 3},
        {"Ctrl+Delete in a cell", true, Qt::Key_Delete, 1},
        {"Ctrl+Insert in a cell", true, Qt::Key_Insert, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(kModeEdit);
        QLineEdit *typedIn = editor->NOTE;
        if (c.inCell) {
            at(1, cNOTE);
            editor->DBGridEh->showEditor();
            typedIn = qobject_cast<QLineEdit *>(editor->DBGridEh->cellEditor());
            ASSERT_TRUE(typedIn);
        } else {
            typedIn->setFocus();
            settle();
        }
        typedIn->setText("two words");
        typedIn->setCursorPosition(0);
        QTest::keyClick(typedIn, c.key, Qt::ControlModifier);
        settle();
        EXPECT_EQ(editor->AdoQry_Main->recordCount(), c.wantLines);
        if (!c.inCell) {
            EXPECT_EQ(editor->NOTE->text(), "two words");
        }
        if (c.key == Qt::Key_Delete) {
            EXPECT_EQ(line(1, "WL_ID"), "A2");
        }
    }
}

TEST_F(EntryBody, TypingAndDownAddLinesUnlessReadOnly)
{
    struct Case {
        const char *name;
        QString mode;
        bool noLines;
        Qt::Key key;
        int wantLines, wantCol;
    };
    const Case cases[] = {
        {"typing into a new document's empty grid", kModeAdd, true, Qt::Key_A, 1, cWL_ID},
        {"typing into an empty read-only grid", kModeReadOnly, true, Qt::Key_A, 0, -1},
        {"down on the last line", kModeEdit, false, Qt::Key_Down, 3, cSL},
        {"down on the last line, read-only", kModeReadOnly, false, Qt::Key_Down, 2, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.mode);
        auto *grid = editor->DBGridEh;
        if (c.noLines) {
            editor->KH_ID->setText("K01"); // the head's check lets the focus go
            editor->AdoQry_Main->emptyDataSet();
        } else {
            at(2, cSL);
        }
        grid->setFocus();
        settle();
        QTest::keyClick(grid->view(), c.key);
        settle();
        EXPECT_EQ(editor->AdoQry_Main->recordCount(), c.wantLines);
        if (c.wantCol < 0) {
            EXPECT_EQ(grid->cellEditor(), nullptr);
            continue;
        }
        EXPECT_EQ(editor->AdoQry_Main->state(), DataSetState::Insert);
        EXPECT_EQ(grid->SelectedIndex(), c.wantCol);
        if (c.key == Qt::Key_A) {
            auto *ed = qobject_cast<QLineEdit *>(grid->cellEditor());
            ASSERT_NE(ed, nullptr);
            EXPECT_EQ(ed->text(), "a");
        }
        editor->AdoQry_Main->cancel();
    }
}

class OrderList : public TFrm_Base_Entry_Head {
public:
    using TFrm_Base_Entry_Head::TFrm_Base_Entry_Head;
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Entry_Head::InitForm(r);
        setBodyParams(*this, tovix::testing::orderBodyParams());
        editor = new OrderEditor(this);
        editor->SetUserParam(r);
        EditForm = editor;
        OpenList();
    }
    OrderEditor *editor = nullptr;
};

TEST_F(EntryBody, PriceChangeRightComesFromTheModuleRights)
{
    struct Case {
        const char *flags;
        bool right;
    };
    for (const Case &c : {Case{"11111111111", true}, Case{"11111111110", false}}) {
        SCOPED_TRACE(c.flags);
        db->run("DELETE FROM sys_USER_LIST");
        QStringList v;
        for (QChar ch : QString(c.flags))
            v << QuotedStr(QString(ch));
        db->run("INSERT INTO sys_USER_LIST VALUES ('U1',201," + v.join(',') + ")");
        Trecord r;
        r.modcode = 201;
        r.str[0] = "201";
        OrderList l;
        l.InitForm(r);
        ScopedModalDriver driver([](TFrm_Base &) {});
        l.Act_EditExecute();
        EXPECT_EQ(l.editor->rightAtLoad, c.right);
        EXPECT_EQ(l.editor->PriceChangeRight, c.right);
    }
}

TEST_F(EntryBody, AnEditorWithoutCaptionIsTitledAsItsList)
{
    Trecord r;
    r.modcode = 201;
    r.str[0] = "201";
    OrderList l;
    l.setCaption(QStringLiteral("销售订单"));
    l.InitForm(r);
    QString title;
    ScopedModalDriver driver([&](TFrm_Base &f) { title = f.Caption(); });
    l.Act_AddExecute();
    EXPECT_EQ(title, "销售订单");
    // A caption of its own stays.
    l.editor->setCaption(QStringLiteral("订单明细"));
    l.Act_AddExecute();
    EXPECT_EQ(title, "订单明细");
}

} // namespace
