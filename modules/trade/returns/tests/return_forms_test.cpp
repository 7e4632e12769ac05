// Sales returns (204) and purchase returns (214) as a user drives them,
// against the real schema: a delivery (receipt) approved, part of it
// returned through the source-line picker, a quantity above the returnable
// one refused, the returned quantity raised, moved by an edit and restored
// by the delete.
#include "modules/trade/returns/return_documents.h"
#include "modules/trade/returns/return_forms.h"
#include "modules/trade/returns/return_statements.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"
#include "modules/trade/tests/trade_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <utility>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::typeText;

namespace {

// returnedAmount is the sl_return_money expected after returning 4: 4 x 5 = 20 on sales (SMONEY at
// the source price), and 4 x 2 = 8 on purchases (MONEY at the item cost).
struct Side {
    int code;
    const char *sources, *sourceLines, *returns, *returnLines, *link, *partner, *returnedAmount, *partnerMissing;
};

const Side kSides[] = {
    {204, "D8102", "D8102A", "D8103", "D8103A", "D8102AID", "K1", "20", "请选择客户!"},
    {214, "D8202", "D8202A", "D8203", "D8203A", "D8202AID", "G1", "8", "请选择供应商!"},
};

class ReturnForms : public tovix::trade::testing::TradeFormTest<ReturnEditor> {
protected:
    // An approved delivery (receipt) F1 of 10 at 5; its line's ID.
    QString seedSource(const Side &s)
    {
        // C=0 and T=1 make the delivery an approved one, so the picker and the move statements see
        // it; sales lines also carry SJ and SMONEY, which the sales picker query reads.
        db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, SEND_ID, USER_ID, BDATE) VALUES"
                        " ('F1',0,1,'%2','01','Y1','01','TEST','%3');"
                        "INSERT INTO %4 (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY%5) VALUES ('F1','A1',1,'01',10,5,50%6)")
                    .arg(s.sources, s.partner, tovix::today().toString("yyyy-MM-dd"), s.sourceLines)
                    .arg(s.code == 204 ? ",SJ,SMONEY" : "", s.code == 204 ? ",5,50" : ""));
        // Only the seeded line exists in that side's source table, so the single ID is its own.
        return db->value(QString("select ID from %1").arg(s.sourceLines));
    }
    // A new return's head typed and the one source line taken through the picker.
    static void takeSource(ReturnEditor &e, const Side &s)
    {
        // The partner has to be set before the picker will open; column 0's edit button opens it,
        // and Insert takes the current row without closing.
        typeText(e.KH_ID, s.partner);
        typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
        e.DBGridEh->setFocus();
        e.DBGridEh->setSelectedIndex(0);
        auto *sources = e.DBGridEh->column(0);
        sources->OnEditButtonClick(*sources);
        ReturnLinePicker *p = e.LinePicker;
        ASSERT_EQ(p->AdoQry_Main->recordCount(), 1);
        QTest::keyClick(p->DBGridEh->view(), Qt::Key_Insert);
        tovix::widgets::PopupHost::instance().close(p);
    }
    static void setQuantity(ReturnEditor &e, const char *quantity)
    {
        e.AdoQry_Main->first();
        e.AdoQry_Main->edit();
        // setText rather than a raw value, so the field's text handlers run and MONEY and SMONEY
        // follow the quantity.
        e.AdoQry_Main->fieldByName("SL")->setText(quantity);
        e.AdoQry_Main->post();
    }

    void SetUp() override
    {
        TradeFormTest::SetUp();
        // Item A1 has cost 2, one unit row fixed at ADW 1 with ABASE 1 (IDENTITY_INSERT allows the
        // fixed key that the source lines use), and stock 100 in warehouse 01; so DJ is 2 and KC
        // is 100.
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS, DJ, CHECK_KC) VALUES ('A1','螺丝','LS',1,2,0);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (1,'A1','01',1,1,'69001');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100);");
        auto &g = U_glo();
        // Approval off: documents are born approved.
        g.G_SK = false;
        g.G_SKSTR = "1";
    }
};

// One pass per side: add a return of 4 through the picker after a refused 10.01, edit it to 10,
// then delete it, checking the source line's returned figures after each step.
TEST_F(ReturnForms, APartReturnedThroughThePickerIsRaisedMovedAndRestored)
{
    const QString today = tovix::today().toString("yyyy-MM-dd");
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        // An approved delivery (receipt) of 10 at 5.
        db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, SEND_ID, USER_ID, BDATE) VALUES"
                        " ('F1',0,1,'%2','01','Y1','01','TEST','%3');"
                        "INSERT INTO %4 (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY%5) VALUES ('F1','A1',1,'01',10,5,50%6)")
                    .arg(s.sources, s.partner, today, s.sourceLines)
                    .arg(s.code == 204 ? ",SJ,SMONEY" : "", s.code == 204 ? ",5,50" : ""));
        const QString source = db->value(QString("select ID from %1").arg(s.sourceLines));
        const QString returned = QString("select SL_RETURN, sl_return_money from %1").arg(s.sourceLines);

        onEditor = nullptr;
        driveModals();
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        QString number;
        onEditor = [&](ReturnEditor &e) {
            number = e.Edit1->text();
            // A new return starts with warehouse 01 and account 1 filled in.
            EXPECT_EQ(e.CK_ID->text(), "01");
            EXPECT_EQ(e.findChild<QLineEdit *>("JY_ID")->text(), "1");
            // Without a partner the picker does not open.
            auto *sources = e.DBGridEh->column(0);
            // Asked for before any partner is typed, the picker is refused with the side's
            // message.
            sources->OnEditButtonClick(*sources);
            EXPECT_EQ(sink->lastText(), s.partnerMissing);
            typeText(e.KH_ID, s.partner);
            typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
            e.DBGridEh->setFocus();
            e.DBGridEh->setSelectedIndex(0);
            sources->OnEditButtonClick(*sources);
            ReturnLinePicker *p = e.LinePicker;
            ASSERT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
            ASSERT_EQ(p->AdoQry_Main->recordCount(), 1);
            // Nothing returned yet: 10 - 0.
            EXPECT_EQ(p->AdoQry_Main->fieldByName("CAN_RETURN")->asFloat(), 10);
            typeText(p->wl_name, "螺");
            // The search text matches the item name, so the one row stays listed.
            EXPECT_EQ(p->AdoQry_Main->recordCount(), 1);
            QTest::keyClick(p->DBGridEh->view(), Qt::Key_Insert);
            // The taken row leaves the picker's list.
            EXPECT_EQ(p->AdoQry_Main->recordCount(), 0);
            tovix::widgets::PopupHost::instance().close(p);
            // The line takes what is returnable at the source's price and the item's cost.
            EXPECT_EQ(e.AdoQry_Main->fieldByName(s.link)->asString(), source);
            EXPECT_EQ(e.AdoQry_Main->fieldByName("SL")->asFloat(), 10);
            EXPECT_EQ(e.AdoQry_Main->fieldByName("SJ")->asFloat(), 5);
            // DJ is the item cost times ABASE (2 x 1), not the source line's 5.
            EXPECT_EQ(e.AdoQry_Main->fieldByName("DJ")->asFloat(), 2);
            // Once a line is taken, the partner can no longer be changed.
            EXPECT_FALSE(e.KH_ID->isEnabled());
            // More than returnable is refused, nothing written.
            e.AdoQry_Main->edit();
            // 10.01 is above the returnable 10, so checkMoreLines refuses it, and the figure shows
            // with three decimals.
            e.AdoQry_Main->fieldByName("SL")->setText("10.01");
            e.AdoQry_Main->post();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(sink->lastText(), "第1行退货数量不能大于可退数量10.000!");
            EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returns)), 0);
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("4");
            e.AdoQry_Main->post();
            // 4 x SJ 5 and 4 x DJ 2, recomputed when the quantity is posted.
            EXPECT_EQ(e.AdoQry_Main->fieldByName("SMONEY")->asFloat(), 20);
            EXPECT_EQ(e.AdoQry_Main->fieldByName("MONEY")->asFloat(), 8);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(db->table(QString("select T, KH_GYS_ID, CK_ID, JY_ID, YW_ID from %1").arg(s.returns)),
                  QString("1:%1:01:1:Y1").arg(s.partner));
        EXPECT_EQ(db->table(QString("select %1, WL_ID, ADW, CK_ID, SL, SJ, SMONEY, DJ, MONEY from %2")
                            .arg(s.link, s.returnLines)),
                  QString("%1:A1:1:01:4:5:20:2:8").arg(source));
        EXPECT_EQ(db->table(returned), QString("4:%1").arg(s.returnedAmount));

        // An edit: the return's own 4 stay returnable to it; 6 more fit.
        onEditor = [&](ReturnEditor &e) {
            EXPECT_EQ(e.AdoQry_Main->recordCount(), 1);
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("10");
            e.AdoQry_Main->post();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(db->value(QString("select SL from %1").arg(s.returnLines)), "10");
        EXPECT_EQ(db->table(returned).section(u':', 0, 0), "10");

        // The delete restores the source line.
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returns)), 0);
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returnLines)), 0);
        // Both the quantity and the money column are back to 0.
        EXPECT_EQ(db->table(returned), "0:0");
        // Removes the seeded delivery so the next side starts from empty tables.
        db->run(QString("delete from %1; delete from %2").arg(s.sources, s.sourceLines));
    }
}

// Another clerk's approved return of quantity on the source line, as that
// clerk's editor saves it.
QString othersReturn(const Side &s, const QString &source, const QString &number, double quantity)
{
    // Builds the batch that another editor would send, through the same returnSaveBatch at three
    // decimals, so the other session's save runs the same move and guard.
    const bool sales = s.code == 204;
    HeadSave head{.mode = SaveMode::Add, .number = number};
    head.columns = {{"KH_GYS_ID", QuotedStr(QString::fromLatin1(s.partner))}, {"CK_ID", "'01'"}, {"YW_ID", "'Y1'"}, {"JY_ID", "'1'"},
                    {"BDATE", sqlDate(tovix::today())}, {"USER_ID", "'TEST'"}};
    head.insertOnly = {{"EDATE", "NULL"}, {"T", "'1'"}};
    const SaveLine line{.item = "A1",
                        .unit = 1,
                        .quantity = quantity,
                        .values = {{s.link, source}, {"CK_ID", "'01'"}, {"SL", sqlQty(quantity)}}};
    return returnSaveBatch(sales ? salesReturnDocument() : purchaseReturnDocument(),
                           sales ? salesReturn() : purchaseReturn(), head, {line}, {{1, source.toLongLong(), quantity}},
                           3);
}

// The other session saves between this editor's returnable query and its own batch, so the client
// check passes on stale figures and only the server guard can refuse.
TEST_F(ReturnForms, AReturnSavedAfterAnotherClerksTakesNoMoreThanTheSourceStillHolds)
{
    tovix::testing::OtherSession other;
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const QString source = seedSource(s);
        const QString returned = QString("select SL_RETURN from %1").arg(s.sourceLines);
        const QString ownLines = QString("select count(*) from %1 where NOID not like 'B%'").arg(s.returnLines);
        // Between this editor's check and its save, the other clerk saves.
        QString othersBatch;
        calls->afterQuery = [&](const QString &sql) {
            // Only checkMoreLines' query contains "AS CAN_RETURN"; std::exchange empties
            // othersBatch so the other save runs once.
            if (!othersBatch.isEmpty() && sql.contains("AS CAN_RETURN")) {
                EXPECT_EQ(other.exec(std::exchange(othersBatch, QString())), "Y");
            }
        };
        onEditor = nullptr;
        driveModals();
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);

        // Add: both saw 10; the other's 10 come first.
        bool stayed = false;
        onEditor = [&](ReturnEditor &e) {
            takeSource(e, s);
            othersBatch = othersReturn(s, source, "B1", 10);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            stayed = e.isVisible();
            // Switching to read-only lets Close skip the unsaved-changes question.
            e.EntryMode = kModeReadOnly; // leave without the question
            e.Close();
        };
        list->Act_Add->trigger();
        // A refused save keeps the editor open.
        EXPECT_TRUE(stayed);
        EXPECT_EQ(sink->lastText(), "第1行退货数量不能大于可退数量0.000!");
        // Only the other's 10 remain on the source line, and none of this editor's lines were
        // written.
        EXPECT_EQ(db->value(returned), "10");
        EXPECT_EQ(db->count(ownLines), 0);
        // Deleting B1 brings SL_RETURN back to 0 for the edit case.
        ASSERT_EQ(other.exec(withQuotedKey(returnDeleteTemplate(s.code == 204 ? salesReturn() : purchaseReturn()), "B1")),
                  "Y");

        // Edit: this return holds 4 and would take 10; the other's 3 come first.
        onEditor = [&](ReturnEditor &e) {
            takeSource(e, s);
            setQuantity(e, "4");
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        // This return now holds 4.
        ASSERT_EQ(db->value(returned), "4");
        onEditor = [&](ReturnEditor &e) {
            setQuantity(e, "10");
            othersBatch = othersReturn(s, source, "B2", 3);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            stayed = e.isVisible();
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        stayed = false;
        list->Act_Edit->trigger();
        EXPECT_TRUE(stayed);
        // 3 from the other plus this return's batch: 7 - 4 + 10 = 13, so CAN = 10 - 13 + 10 = 7,
        // and 10 is refused.
        EXPECT_EQ(sink->lastText(), "第1行退货数量不能大于可退数量7.000!");
        // 4 + 3: the refused edit left this return's 4 in place.
        EXPECT_EQ(db->value(returned), "7");
        EXPECT_EQ(db->value(QString("select SL from %1 where NOID not like 'B%'").arg(s.returnLines)), "4");
        calls->afterQuery = nullptr;
    }
}

TEST_F(ReturnForms, AnEditOfAReturnAnotherUserDeletedIsRefusedAndWritesNothing)
{
    tovix::testing::OtherSession other;
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        seedSource(s);
        onEditor = nullptr;
        driveModals();
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        QString number;
        onEditor = [&](ReturnEditor &e) {
            number = e.Edit1->text();
            takeSource(e, s);
            setQuantity(e, "4");
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        ASSERT_EQ(db->count(QString("select count(*) from %1").arg(s.returns)), 1);

        bool stayed = false;
        onEditor = [&](ReturnEditor &e) {
            // Another user deletes the return while it is open here.
            ASSERT_EQ(other.exec(withQuotedKey(returnDeleteTemplate(s.code == 204 ? salesReturn() : purchaseReturn()),
                                               number)),
                      "Y");
            setQuantity(e, "5");
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            stayed = e.isVisible();
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Edit->trigger();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(sink->lastText(), "该单据已被其他用户删除,不能保存!");
        // The refused save recreated neither the head nor its lines.
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returns)), 0);
        EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returnLines)), 0);
        // The other session's delete restored the source line, and the refused edit moved nothing.
        EXPECT_EQ(db->value(QString("select SL_RETURN from %1").arg(s.sourceLines)), "0");
        db->run(QString("delete from %1; delete from %2").arg(s.sources, s.sourceLines));
    }
}

TEST_F(ReturnForms, ANewReturnNamesItsCashAccountBesideTheAccountsCaption)
{
    const char *captions[] = {"退款帐户", "收款帐户"};
    for (size_t i = 0; i < std::size(kSides); ++i) {
        const Side &s = kSides[i];
        SCOPED_TRACE(s.code);
        QString caption, name, account;
        // Every modal form is handed to the driver: the filter is accepted with F2, and the
        // editor's account edit and its two labels are read before it is left with Escape.
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            if (auto *filter = qobject_cast<DocumentFilter *>(&f)) {
                QTest::keyClick(filter->Edit1, Qt::Key_F2);
            } else if (auto *e = qobject_cast<ReturnEditor *>(&f)) {
                auto *edit = e->findChild<tovix::widgets::TLinkEdit *>("JY_ID");
                ASSERT_TRUE(edit);
                account = edit->text();
                caption = edit->DispLabelForId ? edit->DispLabelForId->text() : QString();
                name = edit->DispLabel ? edit->DispLabel->text() : QString();
                QTest::keyClick(e->Edit1, Qt::Key_Escape);
            }
        });
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        list->Act_Add->trigger();
        EXPECT_EQ(account, "1");
        // The caption differs by side, in kSides order.
        EXPECT_EQ(caption, QString::fromUtf8(captions[i]));
        EXPECT_EQ(name, "现金");
    }
}

} // namespace
