#pragma once
// The steps the sales and the purchase cycle share: a document added through
// its list as a user types it or deleted through it, the source-column
// pickers' offers, what an order line has sent or received as its editor
// shows it, a report answered from its options dialog, and the approval step
// outside the forms. Every document of a cycle is born approved (approval
// off) or awaiting approval (approval on): the fixture's parameter, each
// cycle run both ways (approvalCaseName names them), with the item A1
// (unit "01", cost 2, 100 in stock in warehouse "01", of the class 11 under
// 1); the salesman Y1 is of the department "01", as the reports need.
#include "modules/trade/deliveries/drawn_forms.h"
#include "modules/trade/reports/report_forms.h"
#include "modules/trade/returns/return_forms.h"
#include "modules/trade/tests/trade_form_test.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace tovix::trade::testing {

inline std::string approvalCaseName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "ApprovalOn" : "ApprovalOff";
}

class TradeCycleTest : public TradeFormTest<tovix::documents::DocumentEditor>,
                       public ::testing::WithParamInterface<bool> {
protected:
    // partner: the cycle's customer or supplier; the codes of its lists of
    // orders, of documents drawn from orders, and of returns.
    TradeCycleTest(const char *partner, int orders, int drawn, int returns)
        : Partner(partner), Orders(orders), Drawn(drawn), Returns(returns)
    {
    }

    void SetUp() override
    {
        TradeFormTest::SetUp();
        db->run("INSERT INTO D1012 (FF_ID, FF_NAME) VALUES ('01','现金');"
                "INSERT INTO D1004 (CLASS_ID, CLASS_NAME, OID) VALUES ('1','五金','Z'), ('11','紧固件','1');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS, DJ, CHECK_KC, CLASS_ID) VALUES "
                "('A1','螺丝','LS',1,2,0,'11');"
                "UPDATE D1801 SET KC=100, MONEY=200 WHERE WL_ID='A1';"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (1,'A1','01',1,1,'69001');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100);"
                "INSERT INTO D1008 (BM_ID, BM_NAME) VALUES ('01','业务部');"
                "UPDATE D1101 SET BM_ID='01' WHERE YW_ID='Y1';");
        tovix::basekit::U_glo().GPARAM24 = false;
        setApproval(GetParam());
        driveModals();
    }

    // Approval on or off, as the host pairs the setting with the state a
    // document is born in: on with "0" (awaiting approval), off with "1".
    void setApproval(bool on)
    {
        auto &g = tovix::basekit::U_glo();
        g.G_SK = on;
        g.G_SKSTR = on ? "0" : "1";
    }
    bool approvalOn() const { return tovix::basekit::U_glo().G_SK; }
    // The state T a saved warehouse document is born in.
    QString born() const { return tovix::basekit::U_glo().G_SKSTR; }
    // The database's approval step on a document awaiting it: T becomes 1
    // and its stock is posted (a return's source lines take back its lines).
    // False, nothing done, for an approved document.
    bool approve(const char *head, const QString &number)
    {
        if (db->count(QStringLiteral("select count(*) from %1 where NOID='%2' and T=0").arg(QLatin1String(head), number)) == 0)
            return false;
        db->run(QStringLiteral("exec SYS_APPROVE '%1', '%2', 'ADMIN', 1").arg(QLatin1String(head), number));
        return true;
    }
    void approve(const ReturnSide &side, const QString &number) { approve(side.head, number); }
    // With approval on, an approved document is deleted only once its
    // approval is taken back.
    void takeBackForDelete(const char *head, const QString &number)
    {
        if (approvalOn())
            db->run(QStringLiteral("exec SYS_APPROVE '%1', '%2', 'ADMIN', 0").arg(QLatin1String(head), number));
    }

    // Runs edit on a new document of the module's list, opened through the
    // entry; the number it was given.
    template <class List, class Editor>
    QString add(int code, const std::function<void(Editor &)> &edit)
    {
        QString number;
        onEditor = [&](tovix::documents::DocumentEditor &d) {
            auto *e = qobject_cast<Editor *>(&d);
            ASSERT_TRUE(e);
            number = e->Edit1->text();
            edit(*e);
        };
        auto *list = openHosted<List>(code);
        EXPECT_TRUE(list);
        if (list)
            list->Act_Add->trigger();
        onEditor = {};
        return number;
    }
    // Leaves an editor without saving.
    static void leave(tovix::documents::DocumentEditor &e)
    {
        e.EntryMode = tovix::basekit::kModeReadOnly;
        e.Close();
    }
    // The head of a document as a user types it: the partner, then each
    // named edit (the salesman "Y1", any other "01").
    void head(tovix::documents::DocumentEditor &e, std::initializer_list<const char *> more) const
    {
        tovix::testing::typeText(e.KH_ID, Partner);
        for (const char *name : more)
            tovix::testing::typeText(e.findChild<QLineEdit *>(name), name[0] == 'Y' ? "Y1" : "01");
    }
    // Opens the picker of the source column (column 0) with its button.
    static void openSources(tovix::documents::DocumentEditor &e)
    {
        e.DBGridEh->setFocus();
        e.DBGridEh->setSelectedIndex(0);
        auto *sources = e.DBGridEh->column(0);
        sources->OnEditButtonClick(*sources);
    }
    // The order-line picker's offer of the order line: "sent:open".
    static QString orderOffer(DrawnEditor &e)
    {
        openSources(e);
        OrderLinePicker *p = e.OrderPicker;
        EXPECT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
        if (!p->AdoQry_Main->active() || p->AdoQry_Main->recordCount() != 1)
            return QStringLiteral("rows: %1").arg(p->AdoQry_Main->active() ? p->AdoQry_Main->recordCount() : -1);
        return p->AdoQry_Main->fieldByName("SEND_SL")->asString() + ":" +
               p->AdoQry_Main->fieldByName("NOSEND_SL")->asString();
    }
    // The return picker's rows: "source number|kind|returnable" in order.
    static QStringList returnOffer(ReturnEditor &e)
    {
        openSources(e);
        ReturnLinePicker *p = e.LinePicker;
        EXPECT_TRUE(tovix::widgets::PopupHost::instance().isShowing(p));
        QStringList out;
        auto &rows = *p->AdoQry_Main;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.fieldByName("NOID")->asString() + "|" + rows.fieldByName("T")->asString() + "|" +
                       rows.fieldByName("CAN_RETURN")->asString();
        rows.first();
        return out;
    }
    // What a new document drawn from orders is offered of the order line by
    // its picker.
    QString offeredToADrawnDocument()
    {
        QString offer;
        add<tovix::documents::WarehouseList, DrawnEditor>(Drawn, [&](DrawnEditor &e) {
            head(e, {"SEND_ID", "YW_ID"});
            offer = orderOffer(e);
            QTest::keyClick(e.OrderPicker->wl_name, Qt::Key_Escape);
            leave(e);
        });
        return offer;
    }
    // What a new return is offered by its picker.
    QStringList offeredToAReturn()
    {
        QStringList offer;
        add<tovix::documents::WarehouseList, ReturnEditor>(Returns, [&](ReturnEditor &e) {
            head(e, {"YW_ID"});
            offer = returnOffer(e);
            QTest::keyClick(e.LinePicker->wl_name, Qt::Key_Escape);
            leave(e);
        });
        return offer;
    }
    // The cycle's order: 10 of A1 at 5, typed as a user types it (Enter
    // after the item opens a new line, Up gives it up); its number.
    QString addTheOrder()
    {
        return add<tovix::documents::DocumentList, tovix::documents::DocumentEditor>(
            Orders, [&](tovix::documents::DocumentEditor &e) {
                head(e, {"SEND_ID", "YW_ID", "FF_ID"});
                EXPECT_TRUE(tovix::testing::typeCell(e.DBGridEh, "WL_ID", "A1"));
                QTest::keyClick(e.DBGridEh->view(), Qt::Key_Up);
                EXPECT_EQ(e.AdoQry_Main->recordCount(), 1);
                EXPECT_TRUE(tovix::testing::typeCell(e.DBGridEh, "SL", "10"));
                EXPECT_TRUE(tovix::testing::typeCell(e.DBGridEh, "DJ", "5"));
                QTest::keyClick(e.Edit1, Qt::Key_F2);
            });
    }
    // A document drawn from the order: the picker offers its 10, the line
    // taken comes with the 10 and 6 of them are kept; its number.
    QString drawSixOfTheOrder()
    {
        return add<tovix::documents::WarehouseList, DrawnEditor>(Drawn, [&](DrawnEditor &e) {
            head(e, {"SEND_ID", "YW_ID"});
            EXPECT_EQ(orderOffer(e), "0:10");
            QTest::keyClick(e.OrderPicker->DBGridEh->view(), Qt::Key_Insert);
            QTest::keyClick(e.OrderPicker->wl_name, Qt::Key_Escape);
            EXPECT_FALSE(tovix::widgets::PopupHost::instance().isShowing(e.OrderPicker));
            EXPECT_EQ(e.AdoQry_Main->fieldByName("SL")->asFloat(), 10);
            EXPECT_TRUE(tovix::testing::typeCell(e.DBGridEh, "SL", "6"));
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        });
    }
    // A new return offered offer, taking 5 of the first line offered where
    // 4 are left: the save is refused and the return left unsaved.
    void refuseAReturnOverTheRest(const QStringList &offer)
    {
        add<tovix::documents::WarehouseList, ReturnEditor>(Returns, [&](ReturnEditor &e) {
            head(e, {"YW_ID"});
            EXPECT_EQ(returnOffer(e), offer);
            QTest::keyClick(e.LinePicker->DBGridEh->view(), Qt::Key_Insert);
            QTest::keyClick(e.LinePicker->wl_name, Qt::Key_Escape);
            EXPECT_TRUE(tovix::testing::typeCell(e.DBGridEh, "SL", "5"));
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(sink->lastText(), "第1行退货数量不能大于可退数量4.000!");
            leave(e);
        });
    }
    // Deletes a document through its list, confirmed as a user confirms.
    void remove(int code, const QString &number)
    {
        auto *list = openHosted<tovix::documents::DocumentList>(code);
        ASSERT_TRUE(list);
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", number));
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_FALSE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", number));
    }
    // Opens the report of code, its options dialog (shown at once, on its
    // default options) answered with the button named.
    template <class Report>
    Report *report(int code, const char *button)
    {
        onOther = [button](tovix::basekit::TFrm_Base &f) {
            if (!qobject_cast<ReportDialog *>(&f))
                return false;
            auto *b = f.findChild<QPushButton *>(button);
            EXPECT_TRUE(b) << button;
            if (b)
                QTest::mouseClick(b, Qt::LeftButton);
            return true;
        };
        auto *r = openHosted<Report>(code);
        onOther = {};
        EXPECT_TRUE(r);
        return r;
    }
    // The rows of a report's data, each its fields' texts joined by "|".
    static QStringList rowsOf(tovix::data::ClientDataSet &rows, std::initializer_list<const char *> fields)
    {
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList cells;
            for (const char *f : fields)
                cells << rows.valueAt(r, rows.fieldByName(QString::fromUtf8(f))->index()).toString();
            out << cells.join(u'|');
        }
        return out;
    }
    // What the order line has sent or received, as its editor shows it,
    // followed by the editor's mark of a finished order where it shows.
    QString sentOnTheOrder(const QString &order)
    {
        QString sent;
        onEditor = [&](tovix::documents::DocumentEditor &e) {
            sent = e.AdoQry_Main->fieldByName("SL_SEND")->asString();
            if (e.Lab_over->isVisible())
                sent += u' ' + e.Lab_over->text();
            leave(e);
        };
        auto *orders = openHosted<tovix::documents::DocumentList>(Orders);
        EXPECT_TRUE(orders && tovix::testing::locateRow(*orders->AdoQry_Main, "NOID", order));
        if (orders)
            orders->Act_ReadOnly->trigger();
        onEditor = {};
        return sent;
    }

    const char *const Partner;
    const int Orders, Drawn, Returns;
};

} // namespace tovix::trade::testing
