// The sales orders, purchase orders and quotations opened through ProcDLL2
// as the host opens them: each code's list with its filter, the editor's
// add, edit and copy against the real tables, a failing save, the suspend
// action and its right.
#include "lookup/dialogs/sys_link_bj.h"
#include "modules/trade/orders/order_forms.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/pickers.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "modules/trade/tests/trade_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::testing::typeText;

namespace {

struct Doc {
    int code;
    const char *head, *lines;
    const char *partner;
    const char *price, *amount;
    bool orders;
};

const Doc kDocs[] = {
    {201, "D8101", "D8101A", "K1", "DJ", "MONEY", true},
    {211, "D8201", "D8201A", "G1", "DJ", "MONEY", true},
    {197, "D8100", "D8100A", "K1", "SJ", "SMONEY", false},
};

class OrderForms : public tovix::trade::testing::TradeFormTest<DocumentEditor> {
protected:
    void SetUp() override
    {
        TradeFormTest::SetUp();
        db->run("INSERT INTO D1012 (FF_ID, FF_NAME) VALUES ('01','现金');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS) VALUES ('A1','螺丝',1), ('A2','螺母',1), ('B9','垫片',1);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, TM) VALUES (1,'A1','01',1,'69001'), (2,'A2','01',1,'69002'),"
                " (3,'B9','01',1,'69003');"
                "SET IDENTITY_INSERT D1801DW OFF;");
        driveModals();
    }

    DocumentList *open(const Doc &d, const QString &rights = tovix::testing::kAllRights)
    {
        return openHosted<DocumentList>(d.code, rights);
    }

    // Fills the head and types the lines (item, quantity, price), then saves.
    static void fill(DocumentEditor &e, const Doc &d, std::vector<std::tuple<QString, QString, QString>> lines)
    {
        typeText(e.KH_ID, d.partner);
        for (const char *name : {"SEND_ID", "YW_ID", "FF_ID"})
            typeText(e.findChild<QLineEdit *>(name), name[0] == 'Y' ? "Y1" : "01");
        for (const auto &[item, qty, price] : lines) {
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("WL_ID")->setText(item);
            e.AdoQry_Main->fieldByName("SL")->setText(qty);
            e.AdoQry_Main->fieldByName(d.price)->setText(price);
            e.AdoQry_Main->post();
        }
    }


};

TEST_F(OrderForms, AddEditAndCopyThroughTheEditor)
{
    for (const Doc &d : kDocs) {
        SCOPED_TRACE(d.code);
        DocumentList *list = open(d);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Tag, d.code);
        const QString lines = QString("select WL_ID, ADW, SL, DJ, MONEY from %1 order by WL_ID").arg(d.lines);

        // Add: the head with EDATE NULL (and T 0), the lines with their amounts.
        QString number;
        onEditor = [&](DocumentEditor &e) {
            // The sales order's editor is tinted ($F0FFFF).
            EXPECT_EQ(e.autoFillBackground(), d.code == 201);
            if (d.code == 201) {
                EXPECT_EQ(e.palette().color(e.backgroundRole()), QColor(0xFF, 0xFF, 0xF0));
            }
            number = e.Edit1->text();
            fill(e, d, {{"A1", "2.5", "4"}, {"A2", "1", "3"}});
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(db->table(QString("select KH_GYS_ID, YW_ID, EDATE from %1").arg(d.head)), QString(d.partner) + ":Y1:null");
        if (d.orders) {
            EXPECT_EQ(db->value(QString("select T from %1").arg(d.head)), "0");
        }
        EXPECT_EQ(db->table(lines), "A1:1:2.5:4:10 A2:2:1:3:3");
        EXPECT_EQ(list->AdoQry_Main->recordCount(), 1);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("NOID")->asString(), number);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("USER_ID")->asString(), tovix::testing::TestDatabase::kUser);

        // Edit: the first line's quantity changes, the amount follows; the
        // order lines keep their IDs.
        const QString ids = d.orders ? db->table(QString("select ID from %1 order by ID").arg(d.lines)) : QString();
        onEditor = [&](DocumentEditor &e) {
            EXPECT_TRUE(e.Edit1->isReadOnly() || !e.Edit1->isEnabled());
            e.AdoQry_Main->first();
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("5");
            e.AdoQry_Main->post();
            typeText(e.NOTE, "O'N");
            QTest::keyClick(e.NOTE, Qt::Key_F2);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(db->table(lines), "A1:1:5:4:20 A2:2:1:3:3");
        EXPECT_EQ(db->value(QString("select NOTE from %1").arg(d.head)), "O'N");
        EXPECT_FALSE(db->value(QString("select EDATE from %1").arg(d.head)).isEmpty());
        if (d.orders) {
            EXPECT_EQ(db->table(QString("select ID from %1 order by ID").arg(d.lines)), ids);
        }

        // A failing batch: the error shows, the editor stays, nothing changes.
        calls->failWith = "连接已断开";
        bool stayed = false;
        onEditor = [&](DocumentEditor &e) {
            typeText(e.NOTE, "坏");
            QTest::keyClick(e.NOTE, Qt::Key_F2);
            stayed = e.isVisible();
            e.EntryMode = kModeReadOnly; // leave without the question
            e.Close();
        };
        list->Act_Edit->trigger();
        calls->failWith.clear();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(sink->lastText(), "连接已断开");
        EXPECT_EQ(db->value(QString("select NOTE from %1").arg(d.head)), "O'N");
        EXPECT_EQ(list->AdoQry_Main->fieldByName("NOTE")->asString(), "O'N");

        // Copy: a new number, fresh lines.
        onEditor = [&](DocumentEditor &e) {
            EXPECT_NE(e.Edit1->text(), number);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_CopyAdd->trigger();
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(d.head)), 2);
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(d.lines)), 4);
        onEditor = {};
    }
}

TEST_F(OrderForms, AnEditOfADocumentAnotherUserDeletedIsRefusedAndWritesNothing)
{
    tovix::testing::OtherSession other;
    for (const Doc &d : kDocs) {
        SCOPED_TRACE(d.code);
        DocumentList *list = open(d);
        ASSERT_TRUE(list);
        QString number;
        onEditor = [&](DocumentEditor &e) {
            number = e.Edit1->text();
            fill(e, d, {{"A1", "2", "4"}});
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        ASSERT_FALSE(number.isEmpty());

        bool stayed = false;
        onEditor = [&](DocumentEditor &e) {
            // Another user deletes the document while it is open here.
            ASSERT_EQ(other.exec(withQuotedKey(bodyParamsOf(*list).deleteTemplate, number)), "Y");
            fill(e, d, {{"A2", "1", "3"}});
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            stayed = e.isVisible();
            e.EntryMode = kModeReadOnly; // leave without the question
            e.Close();
        };
        list->Act_Edit->trigger();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(sink->lastText(), "该单据已被其他用户删除,不能保存!");
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(d.head)), 0);
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(d.lines)), 0);
        onEditor = {};
    }
}

TEST_F(OrderForms, SuspendIsShownWithTheModifyRightOnTheOrdersOnly)
{
    for (const Doc &d : kDocs) {
        SCOPED_TRACE(d.code);
        DocumentList *list = open(d);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Act_end->isVisible(), d.orders);
        DocumentList *readOnly = open(d, "10000000");
        ASSERT_TRUE(readOnly);
        EXPECT_FALSE(readOnly->Act_end->isVisible());
        EXPECT_FALSE(readOnly->Act_Add->isVisible());
    }
}

// Orders S1..S3 of 201 (S3 suspended) dated today, S1 with lines A1 and A2.
void seedOrders(tovix::testing::TestDatabase &db)
{
    const QString today = tovix::today().toString("yyyy-MM-dd");
    db.run(QString("INSERT INTO D8101 (NOID, KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, JDATE, USER_ID, T) VALUES"
                   " ('S1','K1','Y1','01','01','%1','%1','TEST',0), ('S2','K1','Y1','01','01','%1','%1','TEST',0),"
                   " ('S3','K1','Y1','01','01','%1','%1','TEST',1);"
                   "INSERT INTO D8101A (NOID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('S1','A1',1,4,2,8), ('S1','A2',2,1,3,3)")
               .arg(today));
}

TEST_F(OrderForms, SuspendFlipsTheSelectedOrdersInOneBatch)
{
    seedOrders(*db);
    DocumentList *list = open(kDocs[0]);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->AdoQry_Main->recordCount(), 3);
    // A failing batch flips nothing and shows the error.
    list->DBGridEh->selectAll();
    calls->failWith = "连接已断开";
    sink->answer("y");
    list->Act_end->trigger();
    calls->failWith.clear();
    EXPECT_EQ(sink->messages().back(), (RecordingSink::Message{"连接已断开", MsgFailure}));
    EXPECT_TRUE(list->DBGridEh->selectedRecNos().empty());
    EXPECT_EQ(db->table("select NOID, T from D8101 order by NOID"), "S1:0 S2:0 S3:1");

    list->DBGridEh->selectAll();
    sink->clear();
    sink->answer("y");
    const size_t execs = calls->execs.size();
    list->Act_end->trigger();
    EXPECT_EQ(sink->messages().front().text, "是否 中止/取消中止 选定的3张订单?");
    EXPECT_EQ(calls->execs.size(), execs + 1);
    EXPECT_EQ(db->table("select NOID, T from D8101 order by NOID"), "S1:1 S2:1 S3:0");
    QStringList shown;
    for (int i = 1; i <= 3; ++i) {
        list->AdoQry_Main->setRecNo(i);
        shown << list->AdoQry_Main->fieldByName("NOID")->asString() + "=" +
                     list->AdoQry_Main->fieldByName("T_NAME")->asString();
    }
    shown.sort();
    EXPECT_EQ(shown.join(' '), "S1=中止 S2=中止 S3=有效");

    // One row: the current one.
    ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", "S2"));
    sink->clear();
    sink->answer("y");
    list->Act_end->trigger();
    EXPECT_EQ(sink->messages().front().text, "是否 中止/取消中止 当前订单?");
    EXPECT_EQ(db->value("select T from D8101 where NOID='S2'"), "0");
}

TEST_F(OrderForms, ADeliveredLineKeepsItsLinkAndTheOrderKnowsWhatWasDelivered)
{
    seedOrders(*db);
    const QString a1 = db->value("select ID from D8101A where NOID='S1' and WL_ID='A1'");
    db->run("INSERT INTO D8102A (NOID, D8101AID, WL_ID, ADW, SL) VALUES ('F1', " + a1 + ", 'A1', 1, 4)");
    DocumentList *list = open(kDocs[0]);
    ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", "S1"));

    // A2 is not delivered yet: no "执行完毕". Removing A2 is allowed; then
    // every line is delivered.
    bool overBefore = true, overAfter = false;
    onEditor = [&](DocumentEditor &e) {
        overBefore = e.Lab_over->isVisibleTo(&e);
        ASSERT_TRUE(tovix::testing::locateRow(*e.AdoQry_Main, "WL_ID", "A2"));
        e.AdoQry_Main->deleteRecord();
        QTest::keyClick(e.NOTE, Qt::Key_F2);
    };
    list->Act_Edit->trigger();
    EXPECT_FALSE(overBefore);
    EXPECT_EQ(db->table("select ID, WL_ID from D8101A order by ID"), a1 + ":A1");
    onEditor = [&](DocumentEditor &e) {
        overAfter = e.Lab_over->isVisibleTo(&e);
        e.EntryMode = kModeReadOnly;
        e.Close();
    };
    list->Act_ReadOnly->trigger();
    EXPECT_TRUE(overAfter);

    // The delivered line may not go, nor change its item; the order may not
    // be deleted.
    struct Case {
        const char *what;
        std::function<void(DocumentEditor &)> change;
    };
    const Case cases[] = {
        {"removed", [](DocumentEditor &e) { e.AdoQry_Main->first(); e.AdoQry_Main->deleteRecord(); }},
        {"other item",
         [](DocumentEditor &e) {
             e.AdoQry_Main->first();
             e.AdoQry_Main->edit();
             e.AdoQry_Main->fieldByName("WL_ID")->setText("B9");
             e.AdoQry_Main->post();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sink->clear();
        onEditor = [&](DocumentEditor &e) {
            c.change(e);
            e.AdoQry_Main->append();
            e.AdoQry_Main->fieldByName("WL_ID")->setText("A2");
            e.AdoQry_Main->fieldByName("SL")->setText("1");
            e.AdoQry_Main->post();
            QTest::keyClick(e.NOTE, Qt::Key_F2);
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(sink->lastText(), "商品【A1】已有后续单据引用,不能删除或更改其商品、单位!");
        EXPECT_EQ(db->table("select ID, WL_ID, SL from D8101A order by ID"), a1 + ":A1:4");
    }
    sink->clear();
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(sink->lastText(), "该单据已有后续单据引用,不能删除!");
    EXPECT_EQ(db->count("select count(*) from D8101 where NOID='S1'"), 1);
}

TEST_F(OrderForms, TheSaveRefusesBadLines)
{
    struct Case {
        const char *what;
        std::vector<std::tuple<QString, QString, QString>> lines;
        bool lateDelivery;
        QString refusal;
    };
    const Case cases[] = {
        {"one empty line", {{"", "1", "1"}}, false, "单据明细不可保存空白的商品编号!请将此行删除!"},
        {"quantity 0", {{"A1", "0", "1"}}, false, "数量必须大于0"},
        {"quantity below 0", {{"A1", "-2", "1"}}, false, "数量必须大于0"},
        {"delivery before the order", {{"A1", "1", "1"}}, true, "【交货日期】不能比【开单日期】还早!"},
    };
    DocumentList *list = open(kDocs[0]);
    ASSERT_TRUE(list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sink->clear();
        onEditor = [&](DocumentEditor &e) {
            fill(e, kDocs[0], c.lines);
            if (c.lateDelivery)
                e.JDATE->setValue(tovix::today().addDays(-1));
            QTest::keyClick(e.NOTE, Qt::Key_F2);
            EXPECT_TRUE(e.isVisible());
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        EXPECT_EQ(sink->lastText(), c.refusal);
        EXPECT_EQ(db->count("select count(*) from D8101"), 0);
    }
    // An empty current second line is dropped.
    onEditor = [&](DocumentEditor &e) {
        fill(e, kDocs[0], {{"A1", "1", "2"}});
        e.AdoQry_Main->append();
        QTest::keyClick(e.NOTE, Qt::Key_F2);
    };
    list->Act_Add->trigger();
    EXPECT_EQ(db->table("select WL_ID, SL from D8101A"), "A1:1");
}

TEST_F(OrderForms, TheFilterListsWhatItsCaptionSays)
{
    seedOrders(*db);
    db->run(QString("INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K2','丙公司');"
                    "INSERT INTO D8101 (NOID, KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, USER_ID, T) VALUES"
                    " ('S''4','K2','Y1','01','01','%1','TEST',0)")
                .arg(tovix::today().toString("yyyy-MM-dd")));
    DocumentList *list = open(kDocs[0]);
    ASSERT_TRUE(list);
    struct Case {
        QString partner, from, to, noids;
    };
    const Case cases[] = {
        {"", "", "", "S'4 S1 S2 S3"},
        {"K2", "", "", "S'4"},
        {"", "S2", "", "S2 S3"},
        {"", "S1", "S2", "S1 S2"},
        {"", "S'4", "S'4", "S'4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.partner + "|" + c.from + "|" + c.to).toStdString());
        onFilter = [&](DocumentFilter &f) {
            typeText(f.KH_ID, c.partner);
            typeText(f.Edit1, c.from);
            typeText(f.Edit2, c.to);
            QTest::keyClick(f.Edit2, Qt::Key_F2);
        };
        list->Act_Filter->trigger();
        QStringList shown;
        for (int i = 1; i <= list->AdoQry_Main->recordCount(); ++i) {
            list->AdoQry_Main->setRecNo(i);
            shown << list->AdoQry_Main->fieldByName("NOID")->asString();
        }
        shown.sort();
        EXPECT_EQ(shown.join(' '), c.noids);
        if (!c.partner.isEmpty()) {
            EXPECT_TRUE(list->FilterForm->ConditionCaption.endsWith("  ●客户编号:" + c.partner));
        }
    }
    // A from-date after the to-date is refused and the dialog stays open.
    bool stayed = false;
    sink->clear();
    onFilter = [&](DocumentFilter &f) {
        f.BDATE->setValue(tovix::today());
        f.EDATE->setValue(tovix::today().addDays(-1));
        QTest::keyClick(f.Edit1, Qt::Key_F2);
        stayed = f.isVisible();
        f.setModalResult(mrCancel);
    };
    list->Act_Filter->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(sink->lastText(), "开始日期不能大于结束日期!");
}

} // namespace

namespace {

// The codes a lookup lists, sorted.
QString listed(tovix::widgets::TBase_Link &lookup)
{
    QStringList codes;
    auto &ds = *lookup.AdoQry_Tmp;
    if (ds.active())
        for (ds.first(); !ds.eof(); ds.next())
            codes << ds.field(0)->asString();
    codes.sort();
    return codes.join(' ');
}

TEST_F(OrderForms, TheHeadLookupsListPickAndCloseBeforeTheEditorQuits)
{
    db->run("INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('02','送货');"
            "INSERT INTO D1101 (YW_ID, YW_NAME, T) VALUES ('Y2','李四',0), ('Y9','王五',1)");
    struct Lookup {
        const char *edit;
        const char *all; // what the button lists
        const char *typed, *code, *name;
    };
    for (const Doc &d : kDocs) {
        SCOPED_TRACE(d.code);
        const bool suppliers = d.code == 211;
        const Lookup lookups[] = {
            {"KH_ID", suppliers ? "G1" : "K1", suppliers ? "G" : "K", d.partner, suppliers ? "乙工厂" : "甲公司"},
            {"SEND_ID", "01 02", "02", "02", "送货"},
            {"FF_ID", "01", "0", "01", "现金"},
            {"YW_ID", "Y1 Y2", "Y2", "Y2", "李四"}, // those still employed
        };
        DocumentList *list = open(d);
        ASSERT_TRUE(list);
        bool reached = false;
        onEditor = [&](DocumentEditor &e) {
            for (const Lookup &l : lookups) {
                SCOPED_TRACE(l.edit);
                auto *edit = e.findChild<tovix::widgets::TLinkEdit *>(l.edit);
                ASSERT_TRUE(edit);
                ASSERT_TRUE(edit->MyForm);
                EXPECT_EQ(edit->MyForm->parent(), &e);
                // The button (F3) lists every row; Escape closes the lookup
                // and leaves the editor open without a question.
                typeText(edit, "");
                QTest::keyClick(edit, Qt::Key_F3);
                settle();
                ASSERT_TRUE(edit->MyForm->isVisible());
                EXPECT_EQ(listed(*edit->MyForm), l.all);
                sink->clear();
                QTest::keyClick(edit, Qt::Key_Escape);
                settle();
                EXPECT_FALSE(edit->MyForm->isVisible());
                EXPECT_TRUE(e.isVisible());
                EXPECT_TRUE(sink->messages().empty());
                // Typing narrows the list; Down and Enter pick the row.
                typeText(edit, l.typed);
                settle();
                ASSERT_TRUE(edit->MyForm->isVisible());
                QTest::keyClick(edit, Qt::Key_Down);
                settle();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                settle();
                EXPECT_FALSE(edit->MyForm->isVisible());
                EXPECT_EQ(edit->text(), l.code);
                ASSERT_TRUE(edit->DispLabel);
                EXPECT_EQ(edit->DispLabel->text(), l.name);
            }
            reached = true;
            // With no lookup showing, Escape quits: the question, then the
            // editor closes unsaved.
            sink->clear();
            sink->answer("n");
            QTest::keyClick(e.NOTE, Qt::Key_Escape);
            settle();
            EXPECT_EQ(sink->lastText(), "是否保存所做的修改?");
            EXPECT_NE(e.ModalResult(), mrNone);
        };
        list->Act_Add->trigger();
        EXPECT_TRUE(reached);
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(d.head)), 0);
    }
}

TEST_F(OrderForms, TheFiltersPartnerLookupClosesBeforeTheDialog)
{
    for (const Doc &d : kDocs) {
        SCOPED_TRACE(d.code);
        DocumentList *list = open(d);
        ASSERT_TRUE(list);
        bool stayed = false;
        QString all;
        onFilter = [&](DocumentFilter &f) {
            ASSERT_TRUE(f.KH_ID && f.KH_ID->MyForm);
            typeText(f.KH_ID, "");
            QTest::keyClick(f.KH_ID, Qt::Key_F3);
            settle();
            ASSERT_TRUE(f.KH_ID->MyForm->isVisible());
            all = listed(*f.KH_ID->MyForm);
            QTest::keyClick(f.KH_ID, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(f.KH_ID->MyForm->isVisible());
            stayed = f.isVisible() && f.ModalResult() == mrNone;
            QTest::keyClick(f.KH_ID, Qt::Key_Escape); // now the dialog's cancel
        };
        list->Act_Filter->trigger();
        onFilter = {};
        EXPECT_TRUE(stayed);
        EXPECT_EQ(all, d.code == 211 ? "G1" : "K1");
    }
}

// The line grid driven by its keys: the current line's cell of a column.
void selectCell(DocumentEditor &e, const char *field)
{
    e.DBGridEh->setFocus();
    for (int i = 0; i < e.DBGridEh->columnCount(); ++i)
        if (e.DBGridEh->column(i)->FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            e.DBGridEh->setSelectedIndex(i);
    QApplication::processEvents();
}

// A key as the user presses it: down on the grid, up where the focus went.
void pressKey(DocumentEditor &e, Qt::Key key, char text = 0)
{
    if (text)
        QTest::keyPress(e.DBGridEh->view(), text);
    else
        QTest::keyPress(e.DBGridEh->view(), key);
    QApplication::processEvents();
    QWidget *now = QApplication::focusWidget();
    if (text)
        QTest::keyRelease(now ? now : e.DBGridEh->view(), text);
    else
        QTest::keyRelease(now ? now : e.DBGridEh->view(), key);
    QApplication::processEvents();
}

TEST_F(OrderForms, ASpaceInThePriceColumnLetsThePricePickerFillThePrice)
{
    // The item's standard wholesale price is what the picker offers here.
    db->run("UPDATE D1801DW SET PFJ=6.5 WHERE ADW=1");
    struct Case {
        const Doc &doc;
        bool param24;
        const char *line; // item:quantity:price:amount after the space and Enter
    };
    const Case cases[] = {
        {kDocs[0], true, "A1:2:6.5:13"},
        {kDocs[0], false, "A1:2:0:0"}, // the sales order's picker waits for GPARAM24
        {kDocs[2], false, "A1:2:6.5:13"}, // the quotation's does not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.doc.code) + (c.param24 ? " GPARAM24" : ""));
        U_glo().GPARAM24 = c.param24;
        DocumentList *list = open(c.doc);
        ASSERT_TRUE(list);
        QString cellText, shown;
        onEditor = [&](DocumentEditor &e) {
            ASSERT_TRUE(e.PricePicker);
            fill(e, c.doc, {{"A1", "2", "4"}});
            selectCell(e, c.doc.price);
            pressKey(e, Qt::Key_Space, ' ');
            QWidget *cell = e.DBGridEh->cellEditor();
            ASSERT_TRUE(cell);
            cellText = qobject_cast<QLineEdit *>(cell)->text();
            EXPECT_TRUE(e.PricePicker->isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return e.PricePicker->queryCount() > 0; }));
            EXPECT_EQ(e.PricePicker->AdoQry_Main->recordCount(), 1);
            QTest::keyClick(cell, Qt::Key_Return);
            settle();
            e.AdoQry_Main->checkBrowseMode();
            shown = e.AdoQry_Main->fieldByName("WL_ID")->asString() + ":" +
                    e.AdoQry_Main->fieldByName("SL")->asString() + ":" +
                    e.AdoQry_Main->fieldByName(c.doc.price)->asString() + ":" +
                    e.AdoQry_Main->fieldByName(c.doc.amount)->asString();
            QTest::keyClick(e.NOTE, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        EXPECT_EQ(cellText, "0");
        EXPECT_EQ(shown, c.line);
        EXPECT_EQ(db->table(QString("select WL_ID, SL, DJ, MONEY from %1").arg(c.doc.lines)), c.line);
        db->run(QString("DELETE FROM %1; DELETE FROM %2").arg(c.doc.lines, c.doc.head));
    }
}

TEST_F(OrderForms, TheUnitColumnOffersTheItemsUnitsOnlyWithSeveralUnits)
{
    db->run("IF NOT EXISTS (SELECT 1 FROM D1003 WHERE DW_ID='02') INSERT INTO D1003 (DW_ID, DW_NAME) VALUES "
            "('02','箱');"
            "SET IDENTITY_INSERT D1801DW ON;"
            "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, TM, ABASE) VALUES (4,'A1','02',0,'69004',12);"
            "SET IDENTITY_INSERT D1801DW OFF;");
    for (const bool severalUnits : {true, false}) {
        SCOPED_TRACE(severalUnits);
        U_glo().GPARAM4 = severalUnits;
        DocumentList *list = open(kDocs[1]);
        ASSERT_TRUE(list);
        onEditor = [&](DocumentEditor &e) {
            fill(e, kDocs[1], {{"A1", "2", "4"}});
            selectCell(e, "DW_NAME");
            pressKey(e, Qt::Key_X, 'x');
            if (!severalUnits) { // not typed into, nothing offered
                EXPECT_FALSE(e.UnitPicker);
                EXPECT_FALSE(e.DBGridEh->cellEditor());
            } else {
                ASSERT_TRUE(e.UnitPicker);
                ASSERT_TRUE(e.DBGridEh->cellEditor());
                ASSERT_TRUE(e.UnitPicker->isVisible());
                ASSERT_EQ(e.UnitPicker->List->rowCount(), 2);
                QTest::keyClick(e.DBGridEh->cellEditor(), Qt::Key_Down);
                settle();
                ASSERT_TRUE(e.UnitPicker->isAncestorOf(QApplication::focusWidget()));
                // Down lands in the picker's search edit, Tab in its list.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                settle();
                EXPECT_FALSE(e.UnitPicker->isVisible());
                EXPECT_TRUE(e.DBGridEh->isAncestorOf(QApplication::focusWidget()));
                EXPECT_EQ(e.AdoQry_Main->fieldByName("DW_NAME")->asString(), "箱");
            }
            QTest::keyClick(e.NOTE, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        EXPECT_EQ(db->table("select WL_ID, ADW, SL from D8201A"), severalUnits ? "A1:4:2" : "A1:1:2");
        db->run("DELETE FROM D8201A; DELETE FROM D8201");
    }
}

} // namespace
