// The return lists 204 and 214 opened through ProcDLL2 and driven as a user
// does: returns awaiting approval (how they are listed, what they take from
// their sources), a delete of several selected returns and one whose batch
// fails, and the filter's fields.
#include "modules/trade/returns/return_forms.h"
#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/popup_host.h"
#include "modules/trade/tests/trade_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::locateRow;
using tovix::testing::typeCell;
using tovix::testing::typeText;
using tovix::widgets::PopupHost;

namespace {

struct Side {
    int code;
    const char *sources, *sourceLines, *returns, *returnLines, *link, *partner, *otherPartner;
    const char *amount; // what sl_return_money moves by
    const char *kind;   // the kind text of a delivery (receipt) line
};

const Side kSides[] = {
    {204, "D8102", "D8102A", "D8103", "D8103A", "D8102AID", "K1", "K2", "SMONEY", "销售出货"},
    {214, "D8202", "D8202A", "D8203", "D8203A", "D8202AID", "G1", "G2", "MONEY", " 采购收货 "},
};

class ReturnLists : public tovix::trade::testing::TradeFormTest<ReturnEditor> {
protected:
    void SetUp() override
    {
        TradeFormTest::SetUp();
        db->clock().set(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        db->run("INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K2','丙公司');"
                "INSERT INTO D1103 (KH_GYS_ID, KG_NAME) VALUES ('G2','丁工厂');"
                "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','分仓');"
                "INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS, DJ, CHECK_KC) VALUES ('A1','螺丝','LS',1,2,0);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (1,'A1','01',1,1,'69001');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100), ('A1','02',100);");
        auto &g = U_glo();
        // Approval off, as the host pairs it: documents are born approved.
        g.G_SK = false;
        g.G_SKSTR = "1";
        driveModals();
    }

    // An approved delivery (receipt) F1 of the side dated today with lines
    // of 10 and 6 at a price of 5 (cost 2); the lines' IDs.
    std::pair<QString, QString> sources(const Side &s)
    {
        db->run(QString("INSERT INTO %1 (NOID, C, T, KH_GYS_ID, CK_ID, YW_ID, USER_ID, BDATE) VALUES"
                        " ('F1',0,1,'%2','01','Y1','TEST','%3');"
                        "INSERT INTO %4 (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY%5) VALUES"
                        " ('F1','A1',1,'01',10,%6), ('F1','A1',1,'01',6,%7)")
                    .arg(s.sources, s.partner, tovix::today().toString("yyyy-MM-dd"), s.sourceLines,
                         s.code == 204 ? ",SJ,SMONEY" : "", s.code == 204 ? "2,20,5,50" : "5,50",
                         s.code == 204 ? "2,12,5,30" : "5,30"));
        const auto rs = db->rows(QString("select ID from %1 order by ID").arg(s.sourceLines));
        return {rs.rows[0][0].toString(), rs.rows[1][0].toString()};
    }
    // A return of the side with lines (source line, quantity), each at 5
    // with a cost of 2.
    void returned(const Side &s, const QString &no, int state, const QString &partner, const QString &warehouse,
                  const QDate &day, std::vector<std::pair<QString, double>> lines = {})
    {
        db->run(QString("INSERT INTO %1 (NOID, T, KH_GYS_ID, CK_ID, YW_ID, JY_ID, USER_ID, BDATE) VALUES"
                        " ('%2',%3,'%4','%5','Y1','1','TEST','%6')")
                    .arg(s.returns, no)
                    .arg(state)
                    .arg(partner, warehouse, day.toString("yyyy-MM-dd")));
        for (const auto &[line, qty] : lines)
            db->run(QString("INSERT INTO %1 (NOID, %2, WL_ID, ADW, CK_ID, SL, SJ, SMONEY, DJ, MONEY) VALUES"
                            " ('%3',%4,'A1',1,'%5',%6,5,%7,2,%8)")
                        .arg(s.returnLines, s.link, no, line, warehouse)
                        .arg(qty)
                        .arg(qty * 5)
                        .arg(qty * 2));
    }
    // The returned quantity and money of a source line, "SL_RETURN:money".
    QString returnedOf(const Side &s, const QString &line)
    {
        return db->table(QString("select SL_RETURN, sl_return_money from %1 where ID=%2").arg(s.sourceLines, line));
    }
    static QString listed(WarehouseList &list)
    {
        QStringList out;
        auto &rows = *list.AdoQry_Main;
        for (int i = 1; i <= rows.recordCount(); ++i) {
            rows.setRecNo(i);
            out << rows.fieldByName("NOID")->asString();
        }
        out.sort();
        return out.join(u' ');
    }
    static bool columnShown(WarehouseList &list, const char *title)
    {
        for (int i = 0; i < list.DBGridEh->columnCount(); ++i)
            if (list.DBGridEh->column(i)->Title == QString::fromUtf8(title))
                return list.DBGridEh->column(i)->Visible;
        return false;
    }
    // The background the list draws the row of a return in.
    static QColor rowColour(WarehouseList &list, const QString &no)
    {
        if (!locateRow(*list.AdoQry_Main, "NOID", no))
            return {};
        return list.DBGridEh->cellParams(list.AdoQry_Main->recNo() - 1, 0, false, false).background;
    }
    // Opens the picker from the source column's button and takes its first
    // row with the Insert key.
    static void takeFirstSource(ReturnEditor &e, double offered)
    {
        e.DBGridEh->setFocus();
        e.DBGridEh->setSelectedIndex(0);
        auto *sources = e.DBGridEh->column(0);
        sources->OnEditButtonClick(*sources);
        ReturnLinePicker *p = e.LinePicker;
        ASSERT_TRUE(PopupHost::instance().isShowing(p));
        ASSERT_GE(p->AdoQry_Main->recordCount(), 1);
        p->AdoQry_Main->first();
        EXPECT_EQ(p->AdoQry_Main->fieldByName("CAN_RETURN")->asFloat(), offered);
        QTest::keyClick(p->DBGridEh->view(), Qt::Key_Insert);
        QTest::keyClick(p->wl_name, Qt::Key_Escape);
    }

};

// With approval in use a return is born awaiting approval: the list shows
// the approval columns and tints its row; it takes nothing from its source
// line, neither saved nor edited nor deleted, so the picker goes on offering
// everything; once approved from the list, it counts against a second return
// and is deleted only after its approval is taken back.
TEST_F(ReturnLists, AReturnAwaitingApproval)
{
    auto &g = U_glo();
    g.G_SK = true;
    g.G_SKSTR = "0";
    const QColor tint(0x80, 0xFF, 0xFF);
    for (const Side &s : kSides) {
        SCOPED_TRACE(s.code);
        const auto [line, other] = sources(s);
        (void)other;
        auto *list = openHosted<WarehouseList>(s.code);
        ASSERT_TRUE(list);
        EXPECT_TRUE(columnShown(*list, "审批"));
        EXPECT_TRUE(columnShown(*list, "审批日期"));

        // Two returns of the line, 6 and the whole 10: neither counts.
        QStringList numbers;
        for (const char *quantity : {"6", "10"}) {
            onEditor = [&](ReturnEditor &e) {
                numbers << e.Edit1->text();
                typeText(e.KH_ID, s.partner);
                typeText(e.findChild<QLineEdit *>("YW_ID"), "Y1");
                takeFirstSource(e, 10);
                EXPECT_TRUE(typeCell(e.DBGridEh, "SL", quantity));
                QTest::keyClick(e.Edit1, Qt::Key_F2);
            };
            list->Act_Add->trigger();
        }
        ASSERT_EQ(numbers.size(), 2);
        EXPECT_EQ(db->table(QString("select NOID, T from %1 order by NOID").arg(s.returns)),
                  QString("%1:0 %2:0").arg(numbers[0], numbers[1]));
        EXPECT_EQ(returnedOf(s, line), "0:0");
        EXPECT_EQ(rowColour(*list, numbers[0]), tint);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("T")->asString(), "0");

        // Its editor shows the line and keeps number, partner and warehouse;
        // an edit moves nothing either.
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[0]));
        onEditor = [&](ReturnEditor &e) {
            ASSERT_EQ(e.AdoQry_Main->recordCount(), 1);
            EXPECT_EQ(e.AdoQry_Main->fieldByName("NOID")->asString(), "F1");
            EXPECT_EQ(e.AdoQry_Main->fieldByName("T")->asString(), QString::fromUtf8(s.kind));
            EXPECT_EQ(e.AdoQry_Main->fieldByName("SL")->asFloat(), 6);
            for (QWidget *w : {static_cast<QWidget *>(e.Edit1), static_cast<QWidget *>(e.KH_ID),
                               static_cast<QWidget *>(e.CK_ID)})
                EXPECT_TRUE(!w->isEnabled() || static_cast<QLineEdit *>(w)->isReadOnly()) << w->objectName().toStdString();
            EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "8"));
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(db->value(QString("select SL from %1 where NOID='%2'").arg(s.returnLines, numbers[0])), "8");
        EXPECT_EQ(returnedOf(s, line), "0:0");

        // Approved from the list: its 8 count, the row loses its tint.
        ASSERT_TRUE(list->Act_Approve->isVisible());
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[0]));
        sink->answer("y");
        list->Act_Approve->trigger();
        EXPECT_EQ(returnedOf(s, line), s.code == 204 ? "8:40" : "8:16");
        list->Act_Refresh->trigger();
        EXPECT_FALSE(rowColour(*list, numbers[0]).isValid() && rowColour(*list, numbers[0]) == tint);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("SK")->asString(), "TEST");
        EXPECT_EQ(rowColour(*list, numbers[1]), tint);

        // The second, still awaiting, may now take 2 only.
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[1]));
        onEditor = [&](ReturnEditor &e) {
            EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "3"));
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(sink->lastText(), "第1行退货数量不能大于可退数量2.000!");
            EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "2"));
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(db->value(QString("select SL from %1 where NOID='%2'").arg(s.returnLines, numbers[1])), "2");
        EXPECT_EQ(returnedOf(s, line).section(u':', 0, 0), "8");

        // Deleting it gives nothing back; the approved one is kept until its
        // approval is taken back, which gives its 8 back.
        sink->answer("y");
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[1]));
        list->Act_Delete->trigger();
        EXPECT_EQ(returnedOf(s, line).section(u':', 0, 0), "8");
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[0]));
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_EQ(sink->lastText(), "该单据已审批,请先取消审批再修改或删除!");
        EXPECT_EQ(returnedOf(s, line).section(u':', 0, 0), "8");
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[0]));
        sink->answer("y");
        list->Act_Unapprove->trigger();
        EXPECT_EQ(returnedOf(s, line), "0:0");
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", numbers[0]));
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_EQ(returnedOf(s, line), "0:0");
        EXPECT_EQ(listed(*list), "");
        onEditor = {};
        db->run(QString("delete from %1; delete from %2").arg(s.sources, s.sourceLines));
    }
}

// Three returns selected with Ctrl and a click each, deleted in one batch:
// every approved one gives its lines back. When the server refuses a
// statement of the batch, nothing changes and the refusal shows.
TEST_F(ReturnLists, ADeleteOfSelectedReturnsIsAllOrNothing)
{
    struct Case {
        const char *name;
        bool fails;
    };
    const Case cases[] = {{"the batch fails", true}, {"all three go", false}};
    for (const Side &s : kSides) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(s.code).arg(c.name).toStdString());
            const auto [first, second] = sources(s);
            const QDate today = tovix::today();
            // R1 and R2 approved, R3 awaiting approval.
            returned(s, "R1", 1, s.partner, "01", today, {{first, 3}});
            returned(s, "R2", 1, s.partner, "01", today, {{first, 2}, {second, 2}});
            returned(s, "R3", 0, s.partner, "01", today, {{first, 4}});
            const double per = s.code == 204 ? 5 : 2; // SMONEY or MONEY per unit
            db->run(QString("update %1 set SL_RETURN=5, sl_return_money=%2 where ID=%3;"
                            "update %1 set SL_RETURN=2, sl_return_money=%4 where ID=%5")
                        .arg(s.sourceLines)
                        .arg(5 * per)
                        .arg(first)
                        .arg(2 * per)
                        .arg(second));
            if (c.fails)
                db->run(QString("CREATE TRIGGER locked_return BEFORE DELETE ON %1 WHEN OLD.NOID='R3' "
                                "BEGIN SELECT RAISE(ABORT, '单据已被锁定'); END;")
                            .arg(s.returns));
            const QString before = returnedOf(s, first) + " " + returnedOf(s, second);

            auto *list = openHosted<WarehouseList>(s.code);
            ASSERT_TRUE(list);
            activate(list);
            ASSERT_EQ(listed(*list), "R1 R2 R3");
            QTableView *view = list->DBGridEh->view();
            for (const char *no : {"R1", "R2", "R3"}) {
                ASSERT_TRUE(locateRow(*list->AdoQry_Main, "NOID", no));
                const QModelIndex at = view->model()->index(list->AdoQry_Main->recNo() - 1, 0);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  view->visualRect(at).center());
            }
            ASSERT_EQ(list->DBGridEh->selectedRecNos().size(), 3u);
            sink->clear();
            sink->answer("y");
            list->Act_Delete->trigger();
            EXPECT_EQ(sink->messages().front().text, "是否删除选定的3条记录?");
            if (c.fails) {
                EXPECT_EQ(sink->messages().back(), (RecordingSink::Message{"单据已被锁定", MsgFailure}));
                EXPECT_EQ(listed(*list), "R1 R2 R3");
                EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returns)), 3);
                EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returnLines)), 4);
                EXPECT_EQ(returnedOf(s, first) + " " + returnedOf(s, second), before);
            } else {
                EXPECT_EQ(listed(*list), "");
                EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returns)), 0);
                EXPECT_EQ(db->count(QString("select count(*) from %1").arg(s.returnLines)), 0);
                EXPECT_EQ(returnedOf(s, first) + " " + returnedOf(s, second), "0:0 0:0");
            }
            db->run(QString("DROP TRIGGER IF EXISTS locked_return; delete from %1; delete from %2; delete from %3;"
                            " delete from %4")
                        .arg(s.returns, s.returnLines, s.sources, s.sourceLines));
        }
    }
}

// Each field of the filter narrows the list; the warehouse only while the
// warehouse choice is not fixed for reading (G_CKCOUNT_R).
TEST_F(ReturnLists, EachFilterFieldNarrowsTheList)
{
    // Today is 2024-03-20: the last 30 days start on 02-20, last month is February.
    struct Case {
        const char *name;
        bool warehouseFixed;
        std::function<void(DocumentFilter &, const Side &)> fill;
        const char *listed;
    };
    const Case cases[] = {
        {"the last 30 days", false, [](DocumentFilter &, const Side &) {}, "R1 R2 R4"},
        {"dates typed", false,
         [](DocumentFilter &f, const Side &) {
             typeText(f.BDATE, "2024-01-01");
             typeText(f.EDATE, "2024-01-31");
         },
         "R3"},
        {"last month from the period menu", false,
         [](DocumentFilter &f, const Side &) {
             ASSERT_TRUE(tovix::testing::chooseMenuEntry(f.btn_dateset, QStringLiteral("上月")));
         },
         "R5"},
        {"partner", false, [](DocumentFilter &f, const Side &s) { typeText(f.KH_ID, s.otherPartner); }, "R2"},
        {"warehouse", false, [](DocumentFilter &f, const Side &) { typeText(f.CK_ID, "02"); }, "R4"},
        {"number range", false,
         [](DocumentFilter &f, const Side &) {
             typeText(f.Edit1, "R2");
             typeText(f.Edit2, "R3");
         },
         "R2"},
        {"warehouse fixed for reading", true,
         [](DocumentFilter &f, const Side &) {
             EXPECT_FALSE(f.CK_ID->isEnabled());
             EXPECT_FALSE(f.CK_ID->OnButtonClick);
         },
         "R1 R2 R4"},
    };
    for (const Side &s : kSides) {
        returned(s, "R1", 1, s.partner, "01", QDate(2024, 3, 20));
        returned(s, "R2", 1, s.otherPartner, "01", QDate(2024, 3, 17));
        returned(s, "R3", 1, s.partner, "01", QDate(2024, 1, 10));
        returned(s, "R4", 0, s.partner, "02", QDate(2024, 3, 19));
        returned(s, "R5", 1, s.partner, "01", QDate(2024, 2, 10));
        for (const Case &c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(s.code).arg(c.name).toStdString());
            U_glo().G_CKCOUNT_R = c.warehouseFixed;
            onFilter = [&](DocumentFilter &f) {
                EXPECT_EQ(f.CK_ID->isEnabled(), !c.warehouseFixed);
                c.fill(f, s);
                QTest::keyClick(f.Edit1, Qt::Key_F2);
            };
            auto *list = openHosted<WarehouseList>(s.code);
            ASSERT_TRUE(list);
            EXPECT_EQ(listed(*list), c.listed);
        }
        U_glo().G_CKCOUNT_R = false;
        db->run(QString("delete from %1; delete from %2").arg(s.returns, s.returnLines));
    }
}

} // namespace
