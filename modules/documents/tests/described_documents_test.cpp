// Documents the family was not written for, described and nothing more: a
// warehouse document without partner (a stock issue on D8401/D8401A) and a
// receipt whose lines hold no item (D631/D631A), each added and edited
// through the family's own list, filter and editor on the real schema.
#include "modules/documents/document_forms.h"
#include "modules/documents/warehouse_forms.h"
#include "modules/documents/warehouse_steps.h"
#include "lookup/dialogs/sys_link.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/document_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::testing::typeCell;
using tovix::testing::typeText;

namespace {

// A stock issue: a warehouse, no partner, item lines.
const DocumentDescriptor &stockIssue()
{
    // Built once on first call by an immediately invoked lambda, so every test shares one
    // descriptor and returns a reference to it. Tests that need a variant copy it first.
    static const DocumentDescriptor d = [] {
        // Starts from the family's defaults for module 401, with no partner and the head's
        // warehouse kept. The following lines override only what the stock issue needs.
        DocumentDescriptor d = documentOf(401, "D8401", "D8401A", Partner::None, HeadWarehouse::Kept);
        // The cost columns end in a comma because lineQuery splices them in just before "
        // d8401a.note". The result is "...d8401a.sl,d8401a.DJ, d8401a.MONEY, d8401a.note...".
        d.warehouse = {.on = true, .costColumns = "d8401a.DJ, d8401a.MONEY,"};
        d.list.userWarehouseTable = "d8401";
        // The text passed in stands between "INNER JOIN" and the alias d1007, so it must supply
        // the warehouse source that the join names d1007.
        d.list.headQuery = [](const QString &userWarehouses) {
            return QString("SELECT d8401.noid,d1007.ck_id,d1007.ck_name,d8401.bdate,d8401.edate,sys_user.user_id,"
                           "sys_user.user_name,d8401.note,d8401.t,d8401.sk,d8401.sdate FROM d8401 INNER JOIN sys_user "
                           "ON d8401.user_id = sys_user.user_id INNER JOIN" +
                           userWarehouses + " d1007 ON d8401.ck_id = d1007.ck_id");
        };
        // The %s is left in the returned text for the document's number. Only the cost columns are
        // filled here.
        d.warehouse.lineQuery = [](const QString &costColumns) {
            return QString("SELECT d1801.wl_id,d1801.wl_name,d1801.wl_gg,d1003.dw_id,d1003.dw_name,d8401a.sl," +
                           costColumns +
                           " d8401a.note,d8401a.adw,d1801dw.tm FROM d8401a INNER JOIN d1801 ON d8401a.wl_id = "
                           "d1801.wl_id INNER JOIN d1801dw ON d8401a.adw = d1801dw.adw INNER JOIN d1003 ON "
                           "d1801dw.dw_id = d1003.dw_id WHERE (d8401a.noid =%s)");
        };
        // Names the line columns the item and figure rules work on: WL_ID for the item, and SL, DJ
        // and MONEY for quantity, price and amount. The tests type SL and DJ and read MONEY back,
        // for example 2.5 × 4 = 10.
        d.body = {
            .keyField = "NOID",
            .itemField = "wl_id",
            .quantityFields = "sl",
            .priceFields = "dj",
            .amountFields = "money",
        };
        d.lineColumns = warehouseLineColumns(Figures::Cost, false);
        // The head has no partner field, matching Partner::None. This is why the filter and the
        // editor expose a null KH_ID in the first test.
        d.head = {.table = "D8401",
                  .key = "NOID",
                  .fields = {heads::number("领料单号"), heads::warehouse(), heads::date("BDATE", "开单日期"),
                             heads::note()}};
        d.editor.numberCaption = "领料单号";
        // WL_ID opens the item picker and WL_NAME is not typed. SL and MONEY carry footer sums.
        d.columns = {{.field = "WL_ID", .title = "商品编号", .width = 90, .picker = ColumnPicker::Item},
                     {.field = "WL_NAME", .title = "商品名称", .width = 140, .notTyped = true},
                     {.field = "DW_NAME", .title = "单位", .width = 50, .picker = ColumnPicker::Unit},
                     {.field = "SL", .title = "数量", .width = 70, .footerSum = true},
                     {.field = "DJ", .title = "单价", .width = 70},
                     {.field = "MONEY", .title = "金额", .width = 80, .footerSum = true},
                     {.field = "NOTE", .title = "备注", .width = 120}};
        d.list.columns = warehouseListColumns({.partner = false});
        // %1 and %2 take the from and to numbers the range filter is given.
        filterEntry(d, "Edit1").description = " ●领料单号:%1 至 %2";
        return d;
    }();
    return d;
}

// A receipt: a customer, lines of delivered documents and their amounts.
const DocumentDescriptor &receipt()
{
    // Same build-once pattern as stockIssue.
    static const DocumentDescriptor d = [] {
        // The customer partner gives this document a KH_ID control. No head-warehouse argument is
        // passed.
        DocumentDescriptor d = documentOf(631, "D631", "D631A", Partner::Customer);
        // The lines have no item, quantity or price field. Only MONEY is a figure, so nothing is
        // looked up or recomputed from an item.
        d.body = {
            .headQuery = "SELECT D631.NOID,D631.KH_GYS_ID,D1102.KG_NAME,D631.BDATE,D631.EDATE,D631.JY_ID,"
                         "D1010.JY_NAME,D631.USER_ID,sys_user.USER_NAME FROM D631 INNER JOIN D1102 ON "
                         "D631.KH_GYS_ID = D1102.KH_GYS_ID INNER JOIN sys_user ON D631.USER_ID = sys_user.USER_ID "
                         "LEFT OUTER JOIN D1010 ON D631.JY_ID = D1010.JY_ID",
            .lineQuery = "SELECT D631A.D8102NOID,D631A.KH_GYS_ID,D631A.MONEY FROM D631A WHERE (D631A.NOID =%s)",
            .keyField = "NOID",
            .amountFields = "money",
        };
        // Plain lines carry no item, which the test confirms through a null ItemPicker.
        d.lines = Lines::Plain;
        // Each line column is written as typed: two text columns and one amount.
        d.lineColumns = {{.column = "D8102NOID", .value = LineValue::Text},
                         {.column = "KH_GYS_ID", .value = LineValue::Text},
                         {.column = "MONEY", .value = LineValue::Amount}};
        // The account field is the control the tests reach by the object name JY_ID. The partner
        // field is what the save checks for a value.
        d.head = {.table = "D631",
                  .key = "NOID",
                  .fields = {heads::number("收款单号"), heads::partner(Partner::Customer, "客    户"),
                             heads::date("BDATE", "收款日期"), heads::account("收款帐户")}};
        d.editor.numberCaption = "收款单号";
        d.columns = {{.field = "D8102NOID", .title = "出货单号", .width = 100},
                     {.field = "KH_GYS_ID", .title = "客户", .width = 80},
                     {.field = "MONEY", .title = "金额", .width = 80, .footerSum = true}};
        d.list.columns = {{.field = "NOID", .title = "单号", .width = 100},
                         {.field = "KG_NAME", .title = "客户", .width = 120},
                         {.field = "BDATE", .title = "收款日期", .format = "yyyy-mm-dd", .width = 85}};
        filterEntry(d, "Edit1").description = " ●收款单号:%1 至 %2";
        return d;
    }();
    return d;
}

// Each test sets onEditor before triggering a list action. The editor the action opens is then
// handed to that callback.
class DescribedDocuments : public tovix::testing::DocumentFormTestOn<tovix::testing::DbFormTest, DocumentEditor> {
protected:
    void SetUp() override
    {
        // The base setup runs first so that db exists before the seed below.
        DocumentFormTestOn::SetUp();
        // Seeds two items with unit rows ADW 1 and 2 and their stock in warehouse 01.
        // IDENTITY_INSERT is switched on only so the ADW values can be given explicitly. Saved
        // lines are later checked against these values (A1 → ADW 1, A2 → ADW 2).
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS) VALUES ('A1','螺丝',1), ('A2','螺母',1);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, TM) VALUES (1,'A1','01',1,'69001'), (2,'A2','01',1,'69002');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100), ('A2','01',20);"
                "UPDATE sys_co SET CK_END_DATE='2024-01-01';"); // the open stock period
        driveModals();
    }

    // The module's record as the host passes it, with every right.
    static Trecord recordOf(int code)
    {
        // Every right is granted, so the Add, Edit and Copy actions are not hidden for lack of
        // rights.
        Trecord r = tovix::testing::moduleRecord(code, tovix::testing::kAllRights);
        r.str[5] = "1"; // cost and profit shown
        // Every flag in qsrecord.qs is switched on.
        r.qsrecord.qs.fill(true);
        return r;
    }

    // Adds a document through the list's editor: fill types its head and
    // lines, then F2 saves. Returns the new document's number.
    QString addThrough(DocumentList &list, const std::function<void(DocumentEditor &)> &fill)
    {
        // Read before fill runs, so the result is the number the editor proposed when it opened.
        QString number;
        // Locals are captured by reference. The tests rely on the trigger below running the editor
        // to its end before it returns, so number is set when it is returned.
        onEditor = [&](DocumentEditor &e) {
            number = e.Edit1->text();
            fill(e);
            // F2 on the number edit is the save key.
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list.Act_Add->trigger();
        return number;
    }

    // Edits the list's current document: change alters the loaded lines,
    // then F2 saves. Returns column of the lines as they loaded.
    QString editThrough(DocumentList &list, const char *column, const std::function<void(DocumentEditor &)> &change)
    {
        QString loaded;
        onEditor = [&](DocumentEditor &e) {
            // Walks the lines in their dataset order before change touches them. Each value is
            // followed by a space.
            for (e.AdoQry_Main->first(); !e.AdoQry_Main->eof(); e.AdoQry_Main->next())
                loaded += e.AdoQry_Main->fieldByName(QLatin1String(column))->asString() + u' ';
            change(e);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list.Act_Edit->trigger();
        // Trimming drops the last separator, so "A1 A2 " becomes "A1 A2".
        return loaded.trimmed();
    }
};

TEST_F(DescribedDocuments, AWarehouseDocumentWithoutPartnerIsAddedAndEdited)
{
    WarehouseList list(stockIssue());
    list.InitForm(recordOf(401));
    auto *filter = list.findChild<DocumentFilter *>();
    ASSERT_TRUE(filter);
    // Without a partner the filter builds no partner control.
    EXPECT_EQ(filter->KH_ID, nullptr);

    const QString number = addThrough(list, [](DocumentEditor &e) {
        EXPECT_EQ(e.KH_ID, nullptr);
        // With no partner control, focus starts on the warehouse edit.
        EXPECT_EQ(e.FirstControl, static_cast<QWidget *>(static_cast<WarehouseEditor &>(e).CK_ID));
        typeText(e.NOTE, "领用");
        // Two lines: A1 at 2.5 × 4 and A2 at 1 × 3.
        for (const auto &[item, qty, price] : {std::tuple{"A1", "2.5", "4"}, std::tuple{"A2", "1", "3"}}) {
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("WL_ID")->setText(item);
            e.AdoQry_Main->fieldByName("SL")->setText(qty);
            e.AdoQry_Main->fieldByName("DJ")->setText(price);
            e.AdoQry_Main->post();
        }
    });
    ASSERT_FALSE(number.isEmpty());
    // The warehouse 01 is stored although it was never typed. EDATE stays null on an add and is
    // set only by a later edit.
    EXPECT_EQ(db->table("select NOID, CK_ID, NOTE, USER_ID, EDATE from D8401"),
              number + ":01:领用:" + tovix::testing::TestDatabase::kUser + ":null");
    // Each line takes the head's warehouse and the item's unit row. MONEY is derived from quantity
    // × price: 2.5 × 4 = 10 and 1 × 3 = 3.
    EXPECT_EQ(db->table("select NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY from D8401A order by WL_ID"),
              number + ":01:A1:1:2.5:4:10 " + number + ":01:A2:2:1:3:3");
    // After the save the list's current row is the new document, which is what Act_Edit opens
    // next.
    EXPECT_EQ(list.AdoQry_Main->fieldByName("NOID")->asString(), number);

    // The lines load into the editor and an edit writes them again.
    const QString loaded = editThrough(list, "WL_ID", [](DocumentEditor &e) {
        // Only the first line, A1, changes its quantity, from 2.5 to 5.
        e.AdoQry_Main->first();
        e.AdoQry_Main->edit();
        e.AdoQry_Main->fieldByName("SL")->setText("5");
        e.AdoQry_Main->post();
    });
    EXPECT_EQ(loaded, "A1 A2");
    // The amount follows the new quantity (5 × 4 = 20), and A2 keeps its figures.
    EXPECT_EQ(db->table("select WL_ID, SL, MONEY from D8401A order by WL_ID"), "A1:5:20 A2:1:3");
    // The edit stamps EDATE, which the add left null.
    EXPECT_FALSE(db->value("select EDATE from D8401").isEmpty());
}

// The number check runs only while the number can be changed: in "Edit" a
// check passing through the locked number would find the document's own
// number and replace it. A warehouse code that does not exist is refused at
// save and nothing is written.
TEST_F(DescribedDocuments, ALockedNumberStaysAndAnUnknownWarehouseIsRefused)
{
    // The number-check and warehouse cases share one add. The fill callback itself attempts a
    // first save that must fail.
    WarehouseList list(stockIssue());
    list.InitForm(recordOf(401));
    const QString number = addThrough(list, [this](DocumentEditor &e) {
        auto *ck = static_cast<WarehouseEditor &>(e).CK_ID;
        // "99" names no seeded warehouse.
        typeText(ck, "99");
        e.AdoQry_Main->append();
        e.AdoQry_Main->fieldByName("WL_ID")->setText("A1");
        e.AdoQry_Main->fieldByName("SL")->setText("1");
        e.AdoQry_Main->post();
        // This first save is expected to be refused. The refusal is asserted by checking that no
        // row exists, that the editor is still open and that a message mentioning 99 is shown.
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_EQ(db->value("select count(*) from D8401"), "0");
        EXPECT_TRUE(e.isVisible());
        const std::vector<QString> shown = texts();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &t) { return t.contains("99"); }));
        // The warehouse is corrected before addThrough's own F2 saves again.
        typeText(ck, "01");
    });
    // Exactly one head exists, under the number first proposed, so the refused attempt consumed
    // nothing.
    ASSERT_EQ(db->value("select NOID from D8401"), number);

    editThrough(list, "WL_ID", [&](DocumentEditor &e) {
        // The number check is run directly while in Edit. The locked number must survive it.
        e.Edit1Exit();
        EXPECT_EQ(e.Edit1->text(), number);
        e.AdoQry_Main->first();
        e.AdoQry_Main->edit();
        e.AdoQry_Main->fieldByName("SL")->setText("4");
        e.AdoQry_Main->post();
    });
    // The single line now holds quantity 4 under the unchanged number.
    EXPECT_EQ(db->table("select NOID, SL from D8401A"), number + ":4");
}

// A warehouse document without approval (an assembly's head has no T):
// nothing of it is written, shown or coloured.
TEST_F(DescribedDocuments, AWarehouseDocumentWithoutApprovalWritesAndShowsNone)
{
    // A copy of the stock issue with approval switched off. The shared descriptor stays untouched.
    static const DocumentDescriptor unapproved = [] {
        DocumentDescriptor d = stockIssue();
        d.warehouse.approval = false;
        return d;
    }();
    // Both global approval switches are on, so only the descriptor's flag keeps the SK and SDATE
    // columns out of the grid.
    U_glo().G_SKSTR = "1";
    U_glo().G_SK = true;
    WarehouseList list(unapproved);
    list.InitForm(recordOf(401));
    for (int i = 0; i < list.DBGridEh->columnCount(); ++i)
        EXPECT_FALSE(isColumn(list.DBGridEh->column(i), "SK") || isColumn(list.DBGridEh->column(i), "SDATE"));
    const QString number = addThrough(list, [](DocumentEditor &e) {
        e.AdoQry_Main->append();
        e.AdoQry_Main->fieldByName("WL_ID")->setText("A1");
        e.AdoQry_Main->fieldByName("SL")->setText("1");
        e.AdoQry_Main->post();
    });
    // T reads 0 after the add.
    EXPECT_EQ(db->table("select NOID, T from D8401"), number + ":0");
    // No cell-parameter handler is installed, so no row is coloured by approval.
    EXPECT_FALSE(list.DBGridEh->OnGetCellParams);
}

TEST_F(DescribedDocuments, AReceiptWithoutItemLinesIsAddedAndEdited)
{
    // A plain DocumentList is used, not the warehouse variant, since a receipt has no warehouse.
    DocumentList list(receipt());
    list.InitForm(recordOf(631));

    const QString number = addThrough(list, [](DocumentEditor &e) {
        // Lines without items get no item picker.
        EXPECT_TRUE(e.ItemPicker.isNull());
        typeText(e.KH_ID, "K1");
        typeText(e.findChild<QLineEdit *>("JY_ID"), "1");
        // Two source lines, F1 for 100 and F2 for 25.5, both for customer K1.
        for (const auto &[source, amount] : {std::pair{"F1", "100"}, std::pair{"F2", "25.5"}}) {
            e.AdoQry_Main->append();
            // The grid takes focus so typeCell types into its cells as a user would.
            e.DBGridEh->setFocus();
            EXPECT_TRUE(typeCell(e.DBGridEh, "D8102NOID", source));
            EXPECT_TRUE(typeCell(e.DBGridEh, "KH_GYS_ID", "K1"));
            EXPECT_TRUE(typeCell(e.DBGridEh, "MONEY", amount));
            // Posts the typed row before the next one is appended.
            e.AdoQry_Main->checkBrowseMode();
        }
    });
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(db->table("select NOID, KH_GYS_ID, JY_ID, USER_ID from D631"),
              number + ":K1:1:" + tovix::testing::TestDatabase::kUser);
    EXPECT_EQ(db->table("select NOID, D8102NOID, KH_GYS_ID, MONEY from D631A order by D8102NOID"),
              number + ":F1:K1:100 " + number + ":F2:K1:25.5");

    // The last loaded line, F2, is deleted. F1 is left as it was.
    const QString loaded = editThrough(list, "D8102NOID", [](DocumentEditor &e) {
        e.AdoQry_Main->last();
        e.AdoQry_Main->deleteRecord();
    });
    EXPECT_EQ(loaded, "F1 F2");
    EXPECT_EQ(db->table("select D8102NOID, MONEY from D631A"), "F1:100");
}

// A head is never saved without its partner: a blank partner stays open to
// choose while the lines change, and the save refuses it whatever the state
// of its control; once named, the partner is fixed by the lines.
TEST_F(DescribedDocuments, AHeadWithoutItsPartnerIsNeverSaved)
{
    // linesFixHead makes the partner unchangeable once lines exist. The test checks that this
    // fixing applies only to a named partner.
    static const DocumentDescriptor fixing = [] {
        DocumentDescriptor d = receipt();
        d.editor.linesFixHead = {"KH_GYS_ID"};
        return d;
    }();
    DocumentList list(fixing);
    list.InitForm(recordOf(631));
    bool openWhileBlank = false, fixedOnceNamed = false;
    QString refusal;
    // -1 tells whether the count was ever read.
    int savedWithout = -1;
    onEditor = [&](DocumentEditor &e) {
        // The account is filled and the partner is left blank.
        typeText(e.findChild<QLineEdit *>("JY_ID"), "1");
        const auto addLine = [&](const char *source) {
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("D8102NOID")->setValue(QString::fromLatin1(source));
            e.AdoQry_Main->fieldByName("MONEY")->setValue(10);
            e.AdoQry_Main->post();
        };
        addLine("F1");
        // Read after a line exists: a blank partner must still be open to choose.
        openWhileBlank = e.KH_ID->isEnabled();
        e.KH_ID->setEnabled(false); // as a locked control
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        // The refusal text is taken from the message sink right after the save attempt.
        refusal = sink->lastText();
        savedWithout = db->count("select count(*) from D631");
        e.KH_ID->setEnabled(true);
        typeText(e.KH_ID, "K1");
        addLine("F2");
        // With the partner named and another line added, the partner control locks.
        fixedOnceNamed = !e.KH_ID->isEnabled();
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    };
    // The whole callback, both save attempts included, runs inside this trigger.
    list.Act_Add->trigger();
    EXPECT_TRUE(openWhileBlank);
    // The refusal names the caption with its padding spaces removed ("客    户" → "客户").
    EXPECT_EQ(refusal, QStringLiteral("【客户】不能为空!"));
    EXPECT_EQ(savedWithout, 0);
    EXPECT_TRUE(fixedOnceNamed);
    // One head was stored, with K1, and it carries both lines F1 and F2.
    EXPECT_EQ(db->table("select KH_GYS_ID from D631"), "K1");
    EXPECT_EQ(db->table("select D8102NOID from D631A order by D8102NOID"), "F1 F2");
}

} // namespace

// Every edit over the warehouses opens the warehouse lookup, as its record
// names it: the filter's, the head's and a second warehouse column of the
// head (a transfer's receiving warehouse).
TEST_F(DescribedDocuments, EveryWarehouseEditOpensTheWarehouseLookup)
{
    // A transfer-like variant: a receiving warehouse column is inserted after the number and
    // warehouse fields, with its own lookup and name label.
    static const DocumentDescriptor transfer = [] {
        DocumentDescriptor d = stockIssue();
        d.head.fields.insert(d.head.fields.begin() + 2,
                             FieldDescription{.column = "CK_ID_IN", .object = "CK_ID_IN", .caption = "调入仓库",
                                              .lookup = &tovix::basekit::records::warehouses(),
                                              .nameLabel = "CK_NAME_IN"});
        return d;
    }();
    WarehouseList list(transfer);
    list.InitForm(recordOf(401));
    auto *filter = list.findChild<DocumentFilter *>();
    ASSERT_TRUE(filter && filter->CK_ID);
    // The filter's warehouse edit carries the warehouse lookup form.
    EXPECT_TRUE(qobject_cast<tovix::lookup::TFrm_Sys_LINK_CK *>(filter->CK_ID->MyForm.data()));

    // The editor is built directly from the descriptor, without a list, to reach both head
    // warehouse edits.
    WarehouseEditor editor(transfer);
    editor.show();
    activate(&editor);
    for (const char *column : {"CK_ID", "CK_ID_IN"}) {
        SCOPED_TRACE(column);
        auto *edit = editor.findChild<tovix::widgets::TLinkEdit *>(column);
        ASSERT_TRUE(edit);
        auto *lookup = qobject_cast<tovix::lookup::TFrm_Sys_LINK_CK *>(edit->MyForm.data());
        ASSERT_TRUE(lookup);
        // Each lookup is parented to the editor it serves.
        EXPECT_EQ(lookup->parent(), &editor);
        // The button lists the warehouses; Down and Enter pick one into this edit.
        edit->setFocus();
        edit->clear();
        // F3 opens the lookup. settle lets it show before the assertion.
        QTest::keyClick(edit, Qt::Key_F3);
        settle();
        ASSERT_TRUE(lookup->isVisible());
        QTest::keyClick(edit, Qt::Key_Down);
        settle();
        // Return goes to whatever holds focus after Down, which is where the lookup's selection
        // takes the key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_FALSE(lookup->isVisible());
        // 01 is the warehouse the first Down lands on. It is written into the edit that opened the
        // lookup.
        EXPECT_EQ(edit->text(), "01");
    }
}

namespace {

// A member whose documents open in an editor of another kind.
class OwnEditorList : public WarehouseList {
public:
    using WarehouseList::WarehouseList;

    // Records each open as "mode:number" from the list's current row and returns false.
    struct Opened : tovix::basekit::RecordEditor {
        bool OpenRecord(const QString &mode, tovix::data::ClientDataSet *listData) override
        {
            opened << mode + u':' + listData->fieldByName("NOID")->asString();
            return false;
        }
        // Filled by listEditor from the body parameters, so the test can see which key the list
        // handed over.
        QString keyField;
        QStringList opened;
    } own;

protected:
    // Overriding this replaces the list's own editor. The checks below find EditForm pointing at
    // own and Editor left null.
    tovix::basekit::RecordEditor *listEditor(const Trecord &, const tovix::basekit::BodyParams &body) override
    {
        own.keyField = body.keyField;
        return &own;
    }
};

} // namespace

TEST_F(DescribedDocuments, AMemberOpensItsDocumentsInItsOwnEditor)
{
    // A document is first added through an ordinary list so the second list has a row to open.
    WarehouseList first(stockIssue());
    first.InitForm(recordOf(401));
    const QString number = addThrough(first, [](DocumentEditor &e) {
        e.AdoQry_Main->append();
        e.AdoQry_Main->fieldByName("WL_ID")->setText("A1");
        e.AdoQry_Main->fieldByName("SL")->setText("2");
        e.AdoQry_Main->fieldByName("DJ")->setText("4");
        e.AdoQry_Main->post();
    });
    ASSERT_FALSE(number.isEmpty());
    OwnEditorList list(stockIssue());
    list.InitForm(recordOf(401));
    EXPECT_EQ(list.EditForm, &list.own);
    EXPECT_EQ(list.Editor, nullptr);
    EXPECT_EQ(list.own.keyField, "NOID");
    list.Act_Edit->trigger();
    // Act_Edit passes "Edit" and the current row's number to the member's own editor.
    EXPECT_EQ(list.own.opened, QStringList{"Edit:" + number});
}

namespace {

// Stock issues written elsewhere and only looked at: a plain list (no
// warehouse variant) with the warehouse in its filter, and a view whose
// head is labels from the list row.
const DocumentDescriptor &viewedIssue()
{
    static const DocumentDescriptor d = [] {
        DocumentDescriptor d = documentOf(401, "D8401", "D8401A", Partner::None, HeadWarehouse::Kept);
        // A minimal body: the head query joins the warehouse for its name, and the lines carry
        // only item and quantity.
        d.body = {.headQuery = "SELECT d8401.noid,d8401.ck_id,d1007.ck_name,d8401.bdate,d8401.note FROM d8401 INNER "
                               "JOIN d1007 ON d8401.ck_id = d1007.ck_id",
                  .lineQuery = "SELECT d8401a.wl_id,d8401a.sl FROM d8401a WHERE (d8401a.noid =%s)",
                  .keyField = "NOID"};
        // View-only lists hide and disable Add, Copy and Edit. Their rows open read-only.
        d.list.viewOnly = true;
        // Each label joins its columns with a space. The warehouse label shows "总仓 01", and the
        // null NOTE gives an empty label.
        d.list.viewHeads = {{.caption = "单  号：", .columns = {"NOID"}},
                       {.caption = "日  期：", .columns = {"BDATE"}, .dateFormat = "yyyy-mm-dd"},
                       {.caption = "仓  库：", .columns = {"CK_NAME", "CK_ID"}},
                       {.caption = "备  注：", .columns = {"NOTE"}}};
        // The head names only its table and key, with no editable fields.
        d.head = {.table = "D8401", .key = "NOID"};
        d.columns = {{.field = "WL_ID", .title = "商品编号"}, {.field = "SL", .title = "数量", .footerSum = true}};
        d.list.columns = {{.field = "NOID", .title = "单号"}, {.field = "CK_NAME", .title = "仓库"}};
        // The filter gets a warehouse entry even though this list is not the warehouse variant.
        filterEntry(d, "CK_ID").description = " ●仓库=%1";
        return d;
    }();
    return d;
}

} // namespace

TEST_F(DescribedDocuments, ADocumentOnlyLookedAtOpensInItsView)
{
    const QString today = tovix::today().toString("yyyy-MM-dd");
    // L1 is dated today, the same date the filter is given below. The list is then expected to
    // hold exactly this one row.
    db->run(QString("INSERT INTO D8401 (NOID, CK_ID, BDATE, USER_ID, NOTE, T) VALUES ('L1','01','%1','TEST',NULL,1);"
                    "INSERT INTO D8401A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('L1','01','A1',1,2,4,8),"
                    " ('L1','01','A2',2,1,3,3);")
                .arg(today));
    DocumentList list(viewedIssue());
    list.InitForm(recordOf(401));
    for (QAction *a : {list.Act_Add, list.Act_CopyAdd, list.Act_Edit})
        EXPECT_FALSE(a->isVisible() || a->isEnabled());
    ASSERT_EQ(list.AdoQry_Main->recordCount(), 1);

    // The filter offers the warehouse although the document has no warehouse variant.
    auto *filter = list.findChild<DocumentFilter *>();
    ASSERT_TRUE(filter && filter->CK_ID);
    EXPECT_TRUE(filter->CKLookup);
    // Typing 02 into the warehouse entry yields a condition on d1007.CK_ID.
    const FilterOutcome out = filterCondition(documentFilter(viewedIssue()),
                                              {.from = tovix::today(), .to = tovix::today(), .texts = {{"CK_ID", "02"}}});
    EXPECT_TRUE(out.condition.contains("d1007.CK_ID='02'")) << out.condition.toStdString();

    QStringList heads;
    QString mode, lines;
    onEditor = [&](DocumentEditor &e) {
        mode = e.EntryMode;
        // A view has no number edit and no item picker.
        EXPECT_EQ(e.Edit1, nullptr);
        EXPECT_TRUE(e.ItemPicker.isNull());
        for (QLabel *l : e.ViewHeads)
            heads << l->text();
        for (e.AdoQry_Main->first(); !e.AdoQry_Main->eof(); e.AdoQry_Main->next())
            lines += e.AdoQry_Main->fieldByName("WL_ID")->asString() + u' ';
        // Quit closes the view so the double click returns.
        e.Act_Quit->trigger();
    };
    // A double click opens the view.
    list.DBGridEh->OnDblClick(*list.DBGridEh);
    EXPECT_EQ(mode, "ReadOnly");
    // Labels appear in viewHeads order: number, date in yyyy-mm-dd, warehouse name and code, then
    // an empty note.
    EXPECT_EQ(heads, QStringList({"L1", today, "总仓 01", ""}));
    EXPECT_EQ(lines.trimmed(), "A1 A2");
}
