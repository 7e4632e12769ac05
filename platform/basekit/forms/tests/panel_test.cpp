// Lists, the document editor's save pipeline, in-grid lists and reports over a
// test database.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/sample_order.h"
#include "tests/support/fake_file_chooser.h"

#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/entry_head_form.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/list_form.h"
#include "platform/basekit/forms/outer_form.h"
#include "platform/basekit/forms/query_form.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/text/gbk.h"
#include "platform/workbook/workbook_reader.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using tovix::testing::OrderEditor;

namespace {

// Sales orders: heads D8101, lines D8101A, of the customers in kCustomers.
const char *kCustomers = "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K01','甲公司'), ('K02','乙公司');";
// Three order heads: SO1 and SO2 with T=0 and SO3 with T=1. SO1 has two lines (A1, A2), SO2 has
// one (B1) and SO3 has none, so a fresh seed holds 3 heads and 3 lines. Each delete or save case
// reruns it after clearing both tables, so every case starts from these counts.
const char *kSeed = "INSERT INTO D8101 (NOID, KH_GYS_ID, NOTE, T) VALUES ('SO1','K01','first',0), "
                    "('SO2','K02','second',0), ('SO3','K01','third',1);"
                    "INSERT INTO D8101A (NOID, WL_ID, SL, DJ, MONEY) VALUES ('SO1','A1',2,3,6), ('SO1','A2',1,5,5), "
                    "('SO2','B1',4,1,4);";

// A list over the D8101 heads whose add and edit open an OrderEditor. The list and its editor are
// given the same body parameters.
class OrderList : public TFrm_Base_Entry_Head {
public:
    using TFrm_Base_Entry_Head::TFrm_Base_Entry_Head;
    // The base InitForm runs first. The body parameters are set on both forms before OpenList, so
    // the first load already uses the overridden head query.
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Entry_Head::InitForm(r);
        setCaption("销售订单");
        // The shared order parameters, with only the head query replaced by one over the four
        // columns the list tests read back.
        BodyParams body = tovix::testing::orderBodyParams();
        body.headQuery = "SELECT NOID, KH_GYS_ID, NOTE, T FROM D8101";
        setBodyParams(*this, body);
        // The editor is parented to the list. refuseEmptyLines makes a save with no lines end in a
        // notice and write nothing, as the "refusal" save case expects.
        editor = new OrderEditor(this);
        editor->refuseEmptyLines = true;
        editor->SetUserParam(r);
        setBodyParams(*editor, body);
        // Assigning EditForm is what lets Act_AddExecute and Act_EditExecute reach this editor.
        EditForm = editor;
        OpenList();
    }
    // Kept so the cases can reach the editor's fields and actions while it runs modally.
    OrderEditor *editor = nullptr;
};

// Module 201: the rights rows written by grant, the export's proposed file name and UserParam1 in
// the key test all carry this code.
Trecord orderRecord()
{
    Trecord r;
    r.modcode = 201;
    r.str[0] = "201";
    r.str[5] = "1";
    return r;
}

// Each test starts with the two customers and the seeded orders, user U1 and the quantity format
// "0.000". The format shows in the save SQL, where 2.5 is written as "2.500".
class Lists : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run(kCustomers);
        db->run(kSeed);
        U_glo().G_UserId = "U1";
        U_glo().G_QtyFormat = "0.000";
    }
    // Writes U1's single rights row for module 201 with 11 flag columns. Missing flags become "0"
    // and flags past the eleventh are ignored; for example "1001" gives '1','0','0','1' followed
    // by seven '0'.
    void grant(const QString &flags)
    {
        QStringList v;
        for (int i = 0; i < 11; ++i)
            v << QuotedStr(i < flags.size() ? QString(flags[i]) : "0");
        db->run("INSERT INTO sys_USER_LIST VALUES ('U1',201," + v.join(',') + ")");
    }
};

TEST_F(Lists, RightsDecideTheActions)
{
    struct Case {
        QString userFlags, roleFlags;
        bool add, edit, del, print, exportIt;
    };
    // A full user row shows all five actions, and a row with only the first flag shows none. The
    // user row "1001…" together with role R1's row "0000101…" shows add, edit and print but not
    // delete or export. With no row at all, nothing is shown.
    const Case cases[] = {
        {"11111111111", "", true, true, true, true, true},
        {"10000000000", "", false, false, false, false, false},
        {"10010000000", "00001010000", true, true, false, true, false},
        {"", "", false, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userFlags.toStdString());
        // Clears user rights, role rights and role membership, so the grants of one case never
        // carry over into the next.
        db->run("DELETE FROM sys_USER_LIST; DELETE FROM sys_USER_SP_LIST; DELETE FROM sys_USER_SPA;");
        if (!c.userFlags.isEmpty())
            grant(c.userFlags);
        // Role flags reach U1 only through membership: R1 is linked to U1 in sys_USER_SPA, and
        // R1's flags for module 201 go into sys_USER_SP_LIST.
        if (!c.roleFlags.isEmpty()) {
            QStringList v;
            for (QChar ch : c.roleFlags)
                v << QuotedStr(QString(ch));
            db->run("INSERT INTO sys_USER_SPA (SP_ID, USER_ID) VALUES ('R1','U1');"
                    "INSERT INTO sys_USER_SP_LIST VALUES ('R1',201," +
                    v.join(',') + ")");
        }
        // A new list for each case, so its action states reflect only this case's rights rows.
        OrderList list;
        list.InitForm(orderRecord());
        EXPECT_EQ(list.Act_Add->isVisible(), c.add);
        EXPECT_EQ(list.Act_Edit->isVisible(), c.edit);
        EXPECT_EQ(list.Act_Delete->isVisible(), c.del);
        EXPECT_EQ(list.Act_Print->isVisible(), c.print);
        EXPECT_EQ(list.Act_Export->isVisible(), c.exportIt);
        // "中止" stays hidden unless the list uses it; then it goes with the
        // modify right.
        EXPECT_FALSE(list.Act_end->isVisible());
        // Before useSuspend, "中止" is hidden for every case. After it, both its visibility and its
        // enabled state equal the edit right.
        list.useSuspend();
        EXPECT_EQ(list.Act_end->isVisible(), c.edit);
        EXPECT_EQ(list.Act_end->isEnabled(), c.edit);
    }
}

TEST_F(Lists, SuspendIsHiddenFromAQueryOnlyUser)
{
    grant("11111111111");
    OrderList list;
    Trecord r = orderRecord();
    // With str[1] set to "1", all 11 rights granted still leave edit and suspend hidden.
    r.str[1] = "1";
    list.InitForm(r);
    list.useSuspend();
    EXPECT_FALSE(list.Act_end->isVisible());
    EXPECT_FALSE(list.Act_Edit->isVisible());
}

TEST_F(Lists, GetDataJoinsSlotsAndTheFilterCondition)
{
    OrderList list;
    list.InitForm(orderRecord());
    // No slot condition and no filter yet, so all three heads load.
    EXPECT_EQ(list.AdoQry_Main->recordCount(), 3);
    // The slot condition (T=0) and the filter's condition are joined with "and" after "where".
    // Only SO1 has T=0 and customer K01, so the load gives 1 row.
    list.setBodyParam(6, "(T=0)");
    auto *filter = new TFrm_Sys_Filter(&list);
    filter->Condition = "(KH_GYS_ID='K01')";
    list.FilterForm = filter;
    EXPECT_EQ(list.ListSql(), "SELECT NOID, KH_GYS_ID, NOTE, T FROM D8101 where (T=0) and (KH_GYS_ID='K01')");
    list.GetData();
    EXPECT_EQ(list.AdoQry_Main->recordCount(), 1);
    // LoadedCondition holds the filter condition of the last successful load, not the condition
    // the filter holds now.
    EXPECT_EQ(list.LoadedCondition(), "(KH_GYS_ID='K01')");
    // A filter changed without a load leaves the loaded condition; a failed
    // load has none.
    filter->Condition = "(KH_GYS_ID='K02')";
    EXPECT_EQ(list.LoadedCondition(), "(KH_GYS_ID='K01')");
    // An unknown column makes the load throw SilentAbort, and the failed load clears
    // LoadedCondition to empty.
    filter->Condition = "(NO_SUCH_COLUMN='1')";
    EXPECT_THROW(list.GetData(), tovix::SilentAbort);
    EXPECT_EQ(list.LoadedCondition(), "");
}

TEST_F(Lists, ChangedBodyParamsKeepTheOtherSlots)
{
    OrderList list;
    list.InitForm(orderRecord());
    // The slot texts before the change; only the condition's slot, index 5, is expected to differ
    // afterwards.
    QStringList expected = bodyParamsOf(list).slotTexts();
    expected[5] = "(T=0)";
    changeBodyParams(list, [](BodyParams &p) { p.condition = "(T=0)"; });
    EXPECT_EQ(bodyParamsOf(list).slotTexts(), expected);
}

TEST_F(Lists, DeleteRunsTheTemplateForEachChosenRow)
{
    grant("11111111111");
    struct Case {
        const char *name;
        // Record numbers are 1-based, so record r is selected through model row r - 1.
        std::vector<int> select; // record numbers; empty: the current row 2
        QString answer;
        QString failWith;
        int listRows, dbHeads, dbLines;
        QString question;
    };
    // Answering "n" touches nothing. A confirmed delete of one row or of several goes to the
    // server as a single exec with operation "D", and the question names the row count. When that
    // exec fails, the error text is shown as a failure and every head and line stays in both the
    // list and the database.
    const Case cases[] = {
        {"current row", {}, "y", "", 2, 2, 1, "是否删除当前记录?"},
        {"answer no", {}, "n", "", 3, 3, 3, "是否删除当前记录?"},
        {"two selected rows, one batch", {1, 2}, "y", "", 1, 1, 0, "是否删除选定的2条记录?"},
        {"failed batch keeps the rows", {1, 2}, "y", "DELETE 语句与 REFERENCE 约束冲突", 3, 3, 3,
         "是否删除选定的2条记录?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        db->run(QStringLiteral("DELETE FROM D8101; DELETE FROM D8101A;") + kSeed);
        // Clearing execs lets each case count only the server calls its own delete makes. failWith
        // makes those calls fail with the given text.
        calls->execs.clear();
        calls->failWith = c.failWith;
        OrderList list;
        list.InitForm(orderRecord());
        // Without multi-select, the grid's selection model would not hold several rows.
        list.DBGridEh->setMultiSelect(true);
        // The current row, used when no rows are selected.
        list.AdoQry_Main->setRecNo(2);
        if (!c.select.empty()) {
            // select rows through the grid's selection model
            auto *sel = list.DBGridEh->view()->selectionModel();
            for (int r : c.select)
                sel->select(list.DBGridEh->view()->model()->index(r - 1, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        sink->answer(c.answer);
        list.Act_Delete->trigger();
        // Cleared right after the delete, so the fixture's later reads and the next case's reseed
        // are not made to fail.
        calls->failWith.clear();
        // The first message is always the confirmation question; later ones, such as the failure
        // text, are checked through lastText and back().
        EXPECT_EQ(sink->messages().front().text, c.question);
        EXPECT_EQ(list.AdoQry_Main->recordCount(), c.listRows);
        EXPECT_EQ(db->count("select count(*) from D8101"), c.dbHeads);
        EXPECT_EQ(db->count("select count(*) from D8101A"), c.dbLines);
        if (c.answer == "y") {
            // A single exec, whether one row or two were chosen.
            ASSERT_EQ(calls->execs.size(), 1);
            EXPECT_EQ(calls->execs[0].operation, "D");
        }
        if (!c.failWith.isEmpty()) {
            EXPECT_EQ(sink->lastText(), c.failWith);
            EXPECT_EQ(sink->messages().back().kind, MsgFailure);
        }
    }
}

// Order lines listed by their order number, which several lines share: each
// row's delete names its order and its item.
class LineList : public TFrm_Base_Outer {
public:
    using TFrm_Base_Outer::TFrm_Base_Outer;
    // The lines are keyed by NOID alone, which SO1's two lines share, so the template by itself
    // would match both of SO1's lines.
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_Outer::InitForm(r);
        setBodyParams(*this, {.headQuery = "SELECT NOID, WL_ID FROM D8101A",
                              .deleteTemplate = "delete from D8101A where NOID=%S",
                              .keyField = "NOID"});
        GetData();
    }
    // Built from the current row, so it gives the right statement only while the row to delete is
    // current. For SO1/A1 it gives "delete from D8101A where (NOID='SO1') and (WL_ID='A1')", which
    // leaves SO1/A2 in place.
    QString RowDeleteSql() const override
    {
        return "delete from D8101A where (NOID=" + QuotedStr(AdoQry_Main->fieldByName("NOID")->asString()) +
               ") and (WL_ID=" + QuotedStr(AdoQry_Main->fieldByName("WL_ID")->asString()) + ")";
    }
};

TEST_F(Lists, AListMayBuildEachRowsDeleteFromTheRow)
{
    grant("11111111111");
    struct Case {
        const char *name;
        std::vector<int> select; // record numbers of D8101A's rows in the list: SO1/A1, SO1/A2, SO2/B1
        bool refuseB1;           // the server refuses deleting B1's line
        const char *left;        // the lines left, NOID:WL_ID
        QString question;
    };
    const Case cases[] = {
        {"one line of an order", {1}, false, "SO1:A2 SO2:B1", "是否删除当前记录?"},
        {"two rows, one question", {1, 3}, false, "SO1:A2", "是否删除选定的2条记录?"},
        {"one refused: none deleted", {1, 3}, true, "SO1:A1 SO1:A2 SO2:B1", "是否删除选定的2条记录?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        db->run(QStringLiteral("DELETE FROM D8101; DELETE FROM D8101A;") + kSeed);
        // The trigger aborts any delete of B1's line. Because rows 1 and 3 go in one exec,
        // refusing B1 also keeps A1, and the list keeps all 3 rows.
        if (c.refuseB1)
            db->run("CREATE TRIGGER KEEP_B1 BEFORE DELETE ON D8101A WHEN OLD.WL_ID='B1' "
                    "BEGIN SELECT RAISE(ABORT, 'B1 stays'); END");
        calls->execs.clear();
        LineList list;
        list.InitForm(orderRecord());
        ASSERT_EQ(list.AdoQry_Main->recordCount(), 3);
        list.DBGridEh->setMultiSelect(true);
        // The first chosen row is made current; the other rows are added through the selection
        // model only when more than one is chosen.
        list.AdoQry_Main->setRecNo(c.select.front());
        if (c.select.size() > 1) {
            auto *sel = list.DBGridEh->view()->selectionModel();
            for (int r : c.select)
                sel->select(list.DBGridEh->view()->model()->index(r - 1, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        sink->answer("y");
        list.Act_Delete->trigger();
        ASSERT_FALSE(sink->messages().empty());
        EXPECT_EQ(sink->messages().front().text, c.question);
        // Both chosen rows, each with its own statement, go in a single server call.
        EXPECT_EQ(calls->execs.size(), 1);
        EXPECT_EQ(db->table("SELECT NOID, WL_ID FROM D8101A ORDER BY NOID, WL_ID"), c.left);
        // After a successful delete, the list shows 3 rows minus those chosen; after a refusal it
        // still shows 3.
        EXPECT_EQ(list.AdoQry_Main->recordCount(), c.refuseB1 ? 3 : 3 - int(c.select.size()));
    }
}

TEST_F(Lists, EditorSavePipeline)
{
    grant("11111111111");
    struct Case {
        const char *name;
        QString mode;
        bool dropLines;
        QString failWith;
        bool saved;
        int listRows;
        QString listNote; // note of the list row afterwards
        QString message;
        int kind;
    };
    // An edit save keeps 3 list rows and an add save makes 4, both showing the typed note
    // "changed". A refused or failed save leaves record 1's note "first" in the list and shows a
    // notice or a failure.
    const Case cases[] = {
        {"edit saves and writes the row", kModeEdit, false, "", true, 3, "changed", "", 0},
        {"add appends a row", kModeAdd, false, "", true, 4, "changed", "", 0},
        {"refusal: nothing written", kModeEdit, true, "", false, 3, "first",
         "单据明细不可保存空白的商品编号!请将此行删除!", MsgNotice},
        {"failed batch: error, row untouched", kModeEdit, false, "违反了 PRIMARY KEY 约束 'PK_D8101'", false, 3,
         "first", "违反了 PRIMARY KEY 约束 'PK_D8101'", MsgFailure},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        db->run(QStringLiteral("DELETE FROM D8101; DELETE FROM D8101A;") + kSeed);
        // Set before the editor opens, so the save's exec is the call that fails; it is cleared
        // once the modal run has returned.
        calls->failWith = c.failWith;
        OrderList list;
        list.InitForm(orderRecord());
        list.AdoQry_Main->setRecNo(1);
        // Both values are captured inside the modal run and checked after Act_*Execute returns.
        bool stillOpen = false;
        QString typed;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *ed = list.editor;
            // Edit1 is read-only when editing and editable when adding.
            EXPECT_EQ(ed->Edit1->isReadOnly(), c.mode == kModeEdit);
            // The add case fills customer K01 and one line Z9 with quantity "2.5", which is stored
            // as 2.5.
            if (c.mode == kModeAdd) {
                ed->KH_ID->setText("K01");
                ed->AdoQry_Main->append();
                ed->AdoQry_Main->fieldByName("WL_ID")->setAsString("Z9");
                ed->AdoQry_Main->fieldByName("SL")->setText("2.5");
                ed->AdoQry_Main->post();
            }
            // Emptying every line makes refuseEmptyLines stop the save with its notice before
            // anything is sent.
            if (c.dropLines)
                while (!ed->AdoQry_Main->isEmpty())
                    ed->AdoQry_Main->deleteRecord();
            ed->NOTE->setText("changed");
            ed->Act_Save->trigger();
            // A ModalResult still at mrNone after Act_Save means the editor stayed open; only the
            // failed and refused saves are expected to stay open.
            stillOpen = f.ModalResult() == mrNone;
            // The typed note must survive a refused or failed save, so "changed" is expected in
            // every case.
            typed = ed->NOTE->text();
        });
        if (c.mode == kModeAdd)
            list.Act_AddExecute();
        else
            list.Act_EditExecute();
        calls->failWith.clear();
        EXPECT_EQ(stillOpen, !c.saved);
        EXPECT_EQ(typed, "changed");
        EXPECT_EQ(list.AdoQry_Main->recordCount(), c.listRows);
        EXPECT_TRUE(list.AdoQry_Main->locate("NOTE", c.listNote));
        EXPECT_EQ(sink->lastText(), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(sink->messages().back().kind, c.kind);
        }
        if (c.saved && c.mode == kModeAdd) {
            EXPECT_EQ(db->value("select SL from D8101A where WL_ID='Z9'"), "2.5");
            // The exec's SQL writes the quantity through "0.000" right-aligned, "         2.500,".
            // The value read back from the database is "2.5".
            EXPECT_TRUE(calls->execs.back().sql.contains("         2.500,")) << calls->execs.back().sql.toStdString();
        }
    }
}

TEST_F(Lists, ExportWritesTheVisibleColumns)
{
    grant("11111111111");
    QTemporaryDir dir;
    const QString file = dir.filePath("out.csv");
    tovix::testing::ScopedFakeFileChooser chooser;
    chooser->answers << file;
    OrderList list;
    list.InitForm(orderRecord());
    // With T hidden and columnsChanged called, the CSV holds only the three visible columns: a
    // title line plus one line for each of the 3 heads, separated by CRLF.
    list.DBGridEh->findColumn("T")->Visible = false;
    list.DBGridEh->columnsChanged();
    list.Act_Export->trigger();
    ASSERT_EQ(chooser->requests.size(), 1u);
    EXPECT_EQ(chooser->requests[0].mode, tovix::widgets::FileDialogMode::Save);
    // The proposed file name starts with the module code 201.
    EXPECT_TRUE(chooser->requests[0].fileName.startsWith("201"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "NOID,KH_GYS_ID,NOTE");
    EXPECT_EQ(lines[1], "SO1,K01,first");
}

// Order lines with their dates, as a report lists them: a code with leading
// zeros, a date, quantities and amounts under one group title, and footer sums.
class DatedLineList : public TFrm_Base_List {
public:
    using TFrm_Base_List::TFrm_Base_List;
    // Titles containing "|" put "销售" as one group over 数量 and 金额. SL and MONEY get footer sums,
    // and MONEY shows its zeros empty.
    void InitForm(const Trecord &r) override
    {
        TFrm_Base_List::InitForm(r);
        setCaption("销售明细");
        BodyParams body;
        body.headQuery = "SELECT a.WL_ID, h.BDATE, a.SL, a.MONEY FROM D8101A a JOIN D8101 h ON h.NOID = a.NOID";
        body.keyField = "WL_ID";
        setBodyParams(*this, body);
        setColumns(*DBGridEh, {{.field = "WL_ID", .title = "商品编号"},
                               {.field = "BDATE", .title = "开单日期", .format = "yyyy-MM-dd"},
                               {.field = "SL", .title = "销售|数量", .format = "0.##", .footerSum = true},
                               {.field = "MONEY", .title = "销售|金额", .format = "0.00", .zeroEmpty = true,
                                .footerSum = true, .footerFormat = "0.00"}});
        OpenList();
    }
};

// "导出" writes a workbook: the title, the titles with the group over its
// columns, codes as texts with their zeros, numbers and dates in the
// column's format, the footer's sums as the last row; CSV stays a choice.
TEST_F(Lists, ExportWritesAWorkbookWithTheTotals)
{
    grant("11111111111");
    // Every head gets the same BDATE. Sums: quantity 2 + 1.5 + 4 = 7.5 and money 6 + 7.25 + 0 =
    // 13.25. Code "0001" checks that leading zeros survive, and the 0 money checks zeroEmpty.
    db->run("DELETE FROM D8101A; UPDATE D8101 SET BDATE = '2024-02-03 10:30'; "
            "INSERT INTO D8101A (NOID, WL_ID, SL, DJ, MONEY) VALUES ('SO1','0101000001',2,3,6), "
            "('SO1','0101000002',1.5,5,7.25), ('SO2','0001',4,0,0);");
    QTemporaryDir dir;
    // The xlsx case has a title row and two header rows, and its rows are read back from the
    // sheet. A name given without an extension is written as lines.xlsx. The CSV keeps one flat
    // title row with "|" in it, money formatted "0.00" and the zero money empty.
    const struct Case {
        const char *answer, *written;
        std::vector<QStringList> rows; // the file's rows read back
    } cases[] = {
        {"lines.xlsx", "lines.xlsx",
         {{"销售明细"},
          {"商品编号", "开单日期", "销售"},
          {"", "", "数量", "金额"},
          {"0101000001", "2024-02-03", "2", "6"},
          {"0101000002", "2024-02-03", "1.5", "7.25"},
          {"0001", "2024-02-03", "4"},
          {"", "", "7.5", "13.25"}}},
        {"lines", "lines.xlsx", {}},
        {"lines.csv", "lines.csv",
         {{"商品编号", "开单日期", "销售|数量", "销售|金额"},
          {"0101000001", "2024-02-03", "2", "6.00"},
          {"0101000002", "2024-02-03", "1.5", "7.25"},
          {"0001", "2024-02-03", "4", ""},
          {"", "", "7.5", "13.25"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        tovix::testing::ScopedFakeFileChooser chooser;
        chooser->answers << dir.filePath(c.answer);
        DatedLineList list;
        list.InitForm(orderRecord());
        ASSERT_EQ(list.AdoQry_Main->recordCount(), 3);
        list.Act_Export->trigger();
        ASSERT_EQ(chooser->requests.size(), 1u);
        // The save dialog offers both the workbook and the CSV filter.
        EXPECT_TRUE(chooser->requests[0].filter.contains("*.xlsx"));
        EXPECT_TRUE(chooser->requests[0].filter.contains("*.csv"));
        const QString file = dir.filePath(c.written);
        // The message names the path actually written, so "lines" shows with ".xlsx" added.
        EXPECT_EQ(sink->lastText(), "已导出到 " + file);
        std::vector<QStringList> rows;
        if (QString(c.written).endsWith(".csv")) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The CSV is read back as GBK text.
            for (const QString &line : tovix::text::fromGbk(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
                rows.push_back(line.split(u','));
        } else {
            EXPECT_EQ(tovix::workbook::detectFormat(file), tovix::workbook::WorkbookFormat::Xlsx);
            const auto read = tovix::workbook::readFirstSheet(file);
            ASSERT_TRUE(read.ok()) << read.detail.toStdString();
            rows = read.sheet.rows();
        }
        // For the extensionless case only the written name and format are checked, not the rows.
        if (!c.rows.empty()) {
            EXPECT_EQ(rows, c.rows);
        }
        // Cleared so that the next case's lastText is its own export message.
        sink->clear();
    }
}

// ------------------------------------------------------------------ report form

TEST_F(Lists, ReportFormLocatesAndStaysReadOnly)
{
    TFrm_Base_Qry rep;
    Trecord r;
    r.modcode = 271;
    r.str[0] = "271";
    rep.InitForm(r);
    // Seventeen parameter slots, of which only slot 0, the query, is filled.
    QStringList body(17);
    body[0] = "SELECT NOID, NOTE FROM D8101";
    rep.SetBodyParam(body);
    rep.GetData();
    // After a load the report is not Busy, and it never shows an add action.
    EXPECT_FALSE(rep.Busy);
    EXPECT_FALSE(rep.Act_Add->isVisible());
    rep.AdoQry_Main->setRecNo(1);
    // The search starts at the current row and wraps past the end: from record 1 "third" is found
    // at 3, then "first" is found back at 1. A text that no row holds returns false.
    EXPECT_TRUE(rep.Locate("third"));
    EXPECT_EQ(rep.AdoQry_Main->recNo(), 3);
    EXPECT_TRUE(rep.Locate("first")); // wraps around
    EXPECT_EQ(rep.AdoQry_Main->recNo(), 1);
    EXPECT_FALSE(rep.Locate("nowhere"));
}

// A report prints each column as its grid shows it: the column's number
// format, zeros shown empty and the form's own cell texts, on paper and in
// the PDF alike.
TEST_F(Lists, ReportPrintsTheCellsAsTheGridShowsThem)
{
    // SO3 gains C1 with quantity 0 and money 60079.9, and C2 with quantity 1 and money 0. Quantity
    // hides zeros and money does not, so C1 prints an empty quantity with "60079.90" and C2 prints
    // "0.00".
    db->run("INSERT INTO D8101A (NOID, WL_ID, SL, DJ, MONEY) VALUES ('SO3','C1',0,0,60079.9), ('SO3','C2',1,0,0);");
    grant("11111111111");
    TFrm_Base_Qry rep;
    rep.InitForm(orderRecord());
    QStringList body(17);
    body[0] = "SELECT NOID, WL_ID, SL, MONEY FROM D8101A ORDER BY NOID, WL_ID";
    rep.SetBodyParam(body);
    auto *grid = rep.DBGridEh;
    grid->addColumn("NOID", "单号", 80);
    // WL_ID is hidden, so it is not printed, but the cell handler can still read it through
    // cell.value.
    grid->addColumn("WL_ID", "编号", 80)->Visible = false;
    auto *qty = grid->addColumn("SL", "数量", 60);
    qty->DisplayFormat = "0.000";
    qty->ZeroDrawnEmpty = true;
    grid->addColumn("MONEY", "金额", 80)->DisplayFormat = "0.00";
    // Only the NOID cell of the C2 row gets a "*", and the printed rows show it as "SO3*".
    grid->OnGetCellParams = [](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                               tovix::widgets::CellParams &p) {
        if (cell.column->FieldName == "NOID" && cell.value("WL_ID").toString() == "C2")
            p.text += "*";
    };
    rep.GetData();
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    // Sends the print to a PDF file; the target is reset after the dialog, so later prints are not
    // redirected.
    TFrm_Sys_Report::setPrintTarget(file);
    {
        ScopedModalDriver driver([](TFrm_Base &f) {
            auto *dialog = qobject_cast<TFrm_Sys_Report *>(&f);
            ASSERT_TRUE(dialog);
            dialog->btn_print->click();
        });
        rep.Act_Print->trigger();
    }
    TFrm_Sys_Report::setPrintTarget({});
    // The report dialog stays on the form after printing, and content() gives the column titles
    // and cell texts as printed.
    ASSERT_TRUE(rep.ReportForm);
    const ReportContent &printed = rep.ReportForm->content();
    QStringList titles;
    for (const ReportColumn &c : printed.columns)
        titles << c.title;
    EXPECT_EQ(titles, QStringList({"单号", "数量", "金额"}));
    const std::vector<QStringList> rows = {{"SO1", "2.000", "6.00"},     {"SO1", "1.000", "5.00"},
                                           {"SO2", "4.000", "4.00"},     {"SO3", "", "60079.90"},
                                           {"SO3*", "1.000", "0.00"}};
    EXPECT_EQ(printed.rows, rows);
    EXPECT_TRUE(QFile::exists(file));
}

// Pictures of a list, an editor and a filter for a look by eye
// (TOVIX_FORM_SHOTS=folder).
TEST_F(Lists, Screenshots)
{
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    // Runs only when the folder variable is set; otherwise the test is skipped.
    if (folder.isEmpty())
        GTEST_SKIP();
    grant("11111111111");
    OrderList list;
    list.InitForm(orderRecord());
    list.Lab_Condition->setText(" ●开单日期:02-01 至 02-29 (29天)");
    list.resize(760, 400);
    list.show();
    settle();
    list.grab().save(QString(folder) + "/list.png");
    // The editor is opened in edit mode on the list's query and shown non-modally, just for the
    // picture.
    list.editor->InitEntry(kModeEdit, list.AdoQry_Main);
    list.editor->setCaption("销售订单");
    list.editor->show();
    settle();
    list.editor->grab().save(QString(folder) + "/editor.png");
    TFrm_Sys_Filter filter;
    filter.setdate04click();
    filter.show();
    settle();
    filter.grab().save(QString(folder) + "/filter.png");
}

} // namespace

// ------------------------------------------------------------------ pickers

#include "platform/basekit/forms/pickers.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

TEST_F(Lists, UnitPickerSetsTheLinesUnit)
{
    // Two units, and three item units with fixed ADW values 7, 8 and 9 written under
    // IDENTITY_INSERT. A1 has the two units 01 and 02 with factors 1 and 12; B1 has only 01.
    db->run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01','个'), ('02','箱');"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, TM) VALUES (7,'A1','01',1,'690001'), (8,'A1','02',12,'690002'),"
            " (9,'B1','01',1,'');"
            "SET IDENTITY_INSERT D1801DW OFF;");
    // A single in-memory line for item A1, into which the picker writes the chosen unit.
    tovix::data::ClientDataSet lines;
    lines.addField("WL_ID", tovix::data::FieldType::String, 20);
    lines.addField("ADW", tovix::data::FieldType::Integer);
    lines.addField("DW_NAME", tovix::data::FieldType::String, 6);
    lines.addField("DW_ZH", tovix::data::FieldType::Float);
    lines.createDataSet();
    lines.append();
    lines.fieldByName("WL_ID")->setAsString("A1");
    lines.fieldByName("DW_ZH")->setAsFloat(24); // units per case: not the unit's factor
    lines.post();
    TFrm_Sys_GETDW picker;
    picker.SetUserParam("201", "", "", "", "", "");
    // The picker is initialised with the lines dataset and module 201 before RefreshList fills its
    // table.
    picker.init(&lines, "201");
    picker.RefreshList();
    // Only A1's two units are listed, since the line's item is A1.
    ASSERT_EQ(picker.List->rowCount(), 2);
    // Index 5 is past the two rows and is refused. Index 1, the second row, is unit 02: ADW 8,
    // "箱".
    EXPECT_FALSE(picker.pick(5));
    ASSERT_TRUE(picker.pick(1));
    lines.post();
    EXPECT_EQ(lines.fieldByName("ADW")->asInteger(), 8);
    EXPECT_EQ(lines.fieldByName("DW_NAME")->asString(), "箱");
    // DW_ZH keeps 24 and is not replaced by the unit's factor 12.
    EXPECT_EQ(lines.fieldByName("DW_ZH")->asFloat(), 24.0);
}

TEST_F(Lists, SortOrderOrdersTheRows)
{
    OrderList list;
    grant("11111111111");
    list.InitForm(orderRecord());
    TFrm_Sys_SortOrder dlg;
    ScopedModalDriver driver([&](TFrm_Base &) {
        // The dialog lists the list grid's four columns.
        ASSERT_EQ(dlg.Columns->count(), 4);
        dlg.Columns->item(1)->setCheckState(Qt::Checked); // KH_GYS_ID, kept descending
        dlg.Columns->item(0)->setCheckState(Qt::Checked);
        dlg.btn_ok->click();
    });
    // The returned order puts NOID, checked after it, first and keeps KH_GYS_ID descending from
    // the order passed in.
    EXPECT_EQ(dlg.InitForm(list.DBGridEh, "-KH_GYS_ID"), "NOID;-KH_GYS_ID");
    list.AdoQry_Main->first();
    EXPECT_EQ(list.AdoQry_Main->fieldByName("NOID")->asString(), "SO1");
    // A leading "-" sorts descending. K02 comes first (SO2), then K01's heads by NOID descending,
    // SO3 before SO1.
    TFrm_Sys_SortOrder::applySort(*list.AdoQry_Main, "-KH_GYS_ID;-NOID");
    list.AdoQry_Main->first();
    EXPECT_EQ(list.AdoQry_Main->fieldByName("NOID")->asString(), "SO2");
    list.AdoQry_Main->next();
    EXPECT_EQ(list.AdoQry_Main->fieldByName("NOID")->asString(), "SO3");
}

TEST_F(Lists, ReportSortsAndSetsItsColumns)
{
    TFrm_Base_Qry rep;
    Trecord r;
    r.modcode = 271;
    r.str[0] = "271";
    rep.InitForm(r);
    QStringList body(17);
    body[0] = "SELECT NOID, NOTE FROM D8101";
    rep.SetBodyParam(body);
    // Nothing is loaded yet, so no sort dialog is made.
    rep.Act_Order->trigger(); // nothing loaded: nothing to sort
    EXPECT_FALSE(rep.SortForm);
    rep.GetData();
    {
        // the sort dialog: NOID descending, kept in slot 9 for the next showing
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *sort = qobject_cast<TFrm_Sys_SortOrder *>(&f);
            ASSERT_TRUE(sort);
            // The item's UserRole + 1 set to true together with its check gives NOID descending:
            // "-NOID" in slot 9 and SO3 first.
            sort->Columns->item(0)->setData(Qt::UserRole + 1, true);
            sort->Columns->item(0)->setCheckState(Qt::Checked);
            sort->btn_ok->click();
        });
        rep.Act_Order->trigger();
    }
    EXPECT_EQ(rep.bodyParam(9), "-NOID");
    rep.AdoQry_Main->first();
    EXPECT_EQ(rep.AdoQry_Main->fieldByName("NOID")->asString(), "SO3");
    {
        // Cancelling the dialog leaves slot 9 and the order as they were.
        ScopedModalDriver driver([&](TFrm_Base &f) { f.setModalResult(mrCancel); });
        rep.Act_Order->trigger(); // cancelled: the order stays
    }
    EXPECT_EQ(rep.bodyParam(9), "-NOID");
    // the column setting hides a column; cancelling it changes nothing
    const auto setColumns = [&](bool ok) {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto *list = f.findChild<QListWidget *>("Columns");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), rep.DBGridEh->columnCount());
            // The dialog lists exactly the grid's columns, so item 1 stands for grid column 1.
            list->item(1)->setCheckState(Qt::Unchecked);
            if (ok)
                f.findChild<QPushButton *>("btn_ok")->click();
            else
                f.setModalResult(mrCancel);
        });
        rep.Act_SetColumn->trigger();
    };
    setColumns(false);
    EXPECT_TRUE(rep.DBGridEh->column(1)->Visible);
    setColumns(true);
    EXPECT_FALSE(rep.DBGridEh->column(1)->Visible);
    EXPECT_TRUE(rep.DBGridEh->column(0)->Visible);
}

// The look action opens the detail form on the current row, read-only and
// modally; without a detail form or rows it does nothing.
class RowDetail : public TFrm_Base_Detail {
public:
    using TFrm_Base_Detail::TFrm_Base_Detail;
    // Records the NOID of the list's current row each time the detail refreshes.
    void RefreshData() override { seen = ListData->fieldByName("NOID")->asString(); }
    QString seen;
};

TEST_F(Lists, ReportLooksAtTheCurrentRowInItsDetailForm)
{
    TFrm_Base_Qry rep;
    rep.InitForm(orderRecord());
    QStringList body(17);
    body[0] = "SELECT NOID, NOTE FROM D8101 ORDER BY NOID";
    rep.SetBodyParam(body);
    // Act_Look stays hidden until a detail form is set.
    EXPECT_FALSE(rep.Act_Look->isVisible());
    auto *detail = new RowDetail(&rep);
    rep.setDetailForm(detail);
    EXPECT_TRUE(rep.Act_Look->isVisible());
    int shown = 0;
    QString mode;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        ++shown;
        EXPECT_EQ(&f, detail);
        mode = detail->EntryMode;
        f.setModalResult(mrCancel);
    });
    // With nothing loaded, looking opens no form.
    rep.Act_Look->trigger(); // nothing loaded yet
    EXPECT_EQ(shown, 0);
    rep.GetData();
    rep.AdoQry_Main->setRecNo(2);
    // With row 2 current, the detail opens once in "ReadOnly" mode and sees SO2, the second NOID
    // in order.
    rep.Act_Look->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(mode, "ReadOnly");
    EXPECT_EQ(detail->seen, "SO2");
}

TEST_F(Lists, ReportSwitchesOffTheInheritedActions)
{
    TFrm_Base_Qry rep;
    rep.InitForm(orderRecord());
    // Filter becomes hidden and disabled; sort and column setting stay visible but disabled.
    rep.SwitchOffInheritedActions();
    EXPECT_FALSE(rep.Act_Filter->isVisible());
    EXPECT_FALSE(rep.Act_Filter->isEnabled());
    EXPECT_FALSE(rep.Act_Order->isEnabled());
    EXPECT_FALSE(rep.Act_SetColumn->isEnabled());
    EXPECT_TRUE(rep.Act_Order->isVisible());
    EXPECT_TRUE(rep.Act_SetColumn->isVisible());
    int shown = 0;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        ++shown;
        f.setModalResult(mrCancel);
    });
    QStringList body(17);
    body[0] = "SELECT NOID, NOTE FROM D8101";
    rep.SetBodyParam(body);
    rep.GetData();
    rep.Act_Order->trigger();
    rep.Act_SetColumn->trigger();
    // Neither disabled action opens a dialog, even after data is loaded.
    EXPECT_EQ(shown, 0);
}

// The form parameters in print: FormParam1 follows the caption in the title,
// FormParam2 replaces the condition label as the condition line.
TEST_F(Lists, ReportPrintsItsFormParameters)
{
    grant("11111111111");
    struct Case {
        QString p1, p2, title, condition;
    } cases[] = {
        {"", "", "报表", "标签"},
        {"分析", "2024年", "报表分析", "2024年"},
    };
    for (const Case &c : cases) {
        TFrm_Base_Qry rep;
        rep.InitForm(orderRecord());
        rep.setCaption("报表");
        rep.Lab_Condition->setText("标签");
        rep.FormParam1 = c.p1;
        rep.FormParam2 = c.p2;
        QStringList body(17);
        body[0] = "SELECT NOID FROM D8101";
        rep.SetBodyParam(body);
        rep.GetData();
        // Cancelling the print dialog still leaves ReportForm with its content built.
        ScopedModalDriver driver([](TFrm_Base &f) { f.setModalResult(mrCancel); });
        rep.Act_Print->trigger();
        ASSERT_TRUE(rep.ReportForm);
        EXPECT_EQ(rep.ReportForm->content().title, c.title);
        EXPECT_EQ(rep.ReportForm->content().condition, c.condition);
    }
}

} // namespace

namespace {

// A report printed under a key of its own: the print dialog keeps its
// layout under that key, and the report's key is its own again afterwards,
// whether the print ends, is stopped or fails.
TEST_F(Lists, APrintUnderAKeyOfItsOwnGivesTheReportsKeyBack)
{
    grant("11111111111");
    struct Case {
        const char *name;
        // Runs inside the print dialog. Throwing SilentAbort or runtime_error stands for a stopped
        // print and a failed one.
        std::function<void()> answer; // inside the print dialog
        bool throws;
    } cases[] = {
        {"printed", [] {}, false},
        {"stopped", [] { throw tovix::SilentAbort(); }, true},
        {"failed", [] { throw std::runtime_error("打印机不可用"); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrm_Base_Qry rep;
        rep.InitForm(orderRecord());
        QStringList body(17);
        body[0] = "SELECT NOID FROM D8101";
        rep.SetBodyParam(body);
        rep.GetData();
        QString seen;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            if (auto *dialog = qobject_cast<TFrm_Sys_Report *>(&f))
                seen = dialog->reportKey();
            c.answer();
            f.setModalResult(mrCancel);
        });
        // The print runs under key "2011". The throwing cases must propagate out of underReportKey
        // and still leave UserParam1 at the report's own "201".
        const auto print = [&] { rep.underReportKey("2011", [&] { rep.Act_PrintExecute(); }); };
        if (c.throws)
            EXPECT_ANY_THROW(print());
        else
            print();
        EXPECT_EQ(seen, "2011");
        EXPECT_EQ(rep.UserParam1, "201");
    }
}

} // namespace
