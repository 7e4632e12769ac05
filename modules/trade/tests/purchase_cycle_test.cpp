// One purchase cycle through the editors and pickers opened by ProcDLL2,
// typed as a user types: a purchase order, a goods receipt drawn from it, a
// cash purchase, and a return of a receipt line and of a cash-purchase line.
// At each step the figures that link the documents: what the order line has
// received, what the order-line picker still offers, what the source lines
// have taken back and what the return picker still offers, until the return
// is deleted and the order finished. An item added on the spot through
// "增加商品(F10)" gets its stock row in the one warehouse and can go back with
// nothing in stock; an item the return's warehouse holds no stock row of
// cannot. The purchase detail and summary show the cycle. With approval on,
// the test approves each document as the approval step outside these forms
// does.
#include "modules/trade/cash/cash_forms.h"
#include "modules/trade/tests/trade_cycle.h"

#include <QTableView>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::locateRow;
using tovix::testing::typeCell;
using tovix::testing::typeText;

namespace {

// Run with approval off (every document born approved) and on (each waits
// for the approval step outside these forms, which the test takes).
class PurchaseCycle : public tovix::trade::testing::TradeCycleTest {
protected:
    PurchaseCycle() : TradeCycleTest("G1", 211, 212, 214) {}

    void SetUp() override
    {
        TradeCycleTest::SetUp();
        // One warehouse registered; "增加商品(F10)" opens the quick card of
        // the base data, numbers typed.
        auto &g = U_glo();
        g.G_CKCOUNT_C = true;
        g.GPARAM23 = "0";
        g.GPARAM0 = false;
        // N1 has no stock row in any warehouse.
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, PYM, WL_YS, DJ, CHECK_KC) VALUES ('N1','螺栓','LSS',1,3,0);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, T, ABASE, TM) VALUES (2,'N1','01',1,1,'69002');"
                "SET IDENTITY_INSERT D1801DW OFF;");
    }
    // What the source lines have taken back: "ID:SL_RETURN:sl_return_money"
    // in line order.
    QString returnedOnTheSources() { return db->table("select ID, SL_RETURN, sl_return_money from D8202A order by ID"); }
};

INSTANTIATE_TEST_SUITE_P(, PurchaseCycle, ::testing::Bool(), tovix::trade::testing::approvalCaseName);

TEST_P(PurchaseCycle, OrderReceiptCashPurchaseAndReturn)
{
    // 1. The order: 10 of A1 at 5.
    const QString order = addTheOrder();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(db->table("select KH_GYS_ID, T from D8201"), "G1:0");
    EXPECT_EQ(db->table("select NOID, WL_ID, SL, DJ, MONEY from D8201A"), order + ":A1:10:5:50");
    const QString orderLine = db->value("select ID from D8201A");
    EXPECT_EQ(sentOnTheOrder(order), "");

    // 2. A receipt drawn from it: the picker offers the 10, 6 of them come.
    const QString receipt = drawSixOfTheOrder();
    ASSERT_FALSE(receipt.isEmpty());
    EXPECT_EQ(db->table("select C, T, KH_GYS_ID, CK_ID, TOLMONEY from D8202"), "0:" + born() + ":G1:01:30");
    EXPECT_EQ(db->table("select D8201AID, SL, DJ, MONEY, SL_RETURN, sl_return_money from D8202A"),
              orderLine + ":6:5:30:0:0");
    const QString receiptLine = db->value("select ID from D8202A");
    // The order counts every receipt line; the picker only approved ones,
    // and only approved lines can go back.
    EXPECT_EQ(sentOnTheOrder(order), "6");
    if (approvalOn()) {
        EXPECT_EQ(offeredToADrawnDocument(), "0:10");
        EXPECT_EQ(offeredToAReturn(), QStringList());
        approve("D8202", receipt);
    }
    EXPECT_EQ(offeredToADrawnDocument(), "6:4");

    // 3. A cash purchase of 3 of A1 at 6, 2 of N1 at 4 and 5 of the new
    //    item M1 at 1.5, added on the spot with F10, linked to no order.
    //    With one warehouse, the new item gets its stock row there.
    onOther = [](TFrm_Base &f) {
        if (f.objectName() != "TB00A_1")
            return false;
        auto edit = [&](const char *name) { return f.findChild<QLineEdit *>(name); };
        typeText(edit("Edit1"), "M1");
        typeText(edit("Edit2"), QStringLiteral("垫圈"));
        typeText(edit("CLASS_ID"), "11");
        typeText(edit("dw_id"), "01");
        typeText(edit("SJ"), "2");
        typeText(edit("L"), "5");
        typeText(edit("JJ"), "1.5");
        QTest::keyClick(edit("Edit2"), Qt::Key_F2);
        return true;
    };
    const QString cash = add<WarehouseList, CashEditor>(213, [&](CashEditor &e) {
        head(e, {"SEND_ID", "YW_ID"});
        EXPECT_EQ(e.JY_ID->text(), "1");
        EXPECT_TRUE(typeCell(e.DBGridEh, "WL_ID", "A1"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "WL_ID", "N1"));
        // Enter after the item opened a new line: Up gives it up.
        QTest::keyClick(e.DBGridEh->view(), Qt::Key_Up);
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 2);
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "2"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "DJ", "4"));
        ASSERT_TRUE(locateRow(*e.AdoQry_Main, "WL_ID", "A1"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "3"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "DJ", "6"));
        QTest::keyClick(e.Edit1, Qt::Key_F10);
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 3);
        // The card gone, the editor is the active window again (a window
        // manager's part, which the offscreen platform does not take).
        activate(&e);
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    });
    onOther = {};
    ASSERT_FALSE(cash.isEmpty());
    // Born approved the cash purchase brings its goods in at once (N1 and M1
    // gain their stock rows); awaiting approval only the approved receipt has.
    EXPECT_EQ(db->table("select WL_ID, CK_ID, KC from D1802 order by WL_ID"),
              approvalOn() ? "A1:01:106 M1:01:0" : "A1:01:109 M1:01:5 N1:01:2");
    EXPECT_EQ(db->table(QString("select C, T, KH_GYS_ID, CK_ID, JY_ID from D8202 where NOID='%1'").arg(cash)),
              "1:" + born() + ":G1:01:1");
    EXPECT_EQ(db->table(QString("select WL_ID, D8201AID, SL, DJ, MONEY from D8202A where NOID='%1' order by ID")
                            .arg(cash)),
              "A1:null:3:6:18 N1:null:2:4:8 M1:null:5:1.5:7.5");
    const QString cashLine = db->value(QString("select ID from D8202A where NOID='%1' and WL_ID='A1'").arg(cash));
    const QString unstocked = db->value(QString("select ID from D8202A where NOID='%1' and WL_ID='N1'").arg(cash));
    const QString newLine = db->value(QString("select ID from D8202A where NOID='%1' and WL_ID='M1'").arg(cash));
    EXPECT_EQ(sentOnTheOrder(order), "6");
    if (approvalOn()) {
        EXPECT_EQ(offeredToAReturn(), QStringList({receipt + "|采购收货|6"}));
        approve("D8202", cash);
    }
    // The approved cash purchase brought N1 into the warehouse; its stock row
    // is cleared again (as the initialisation tools clear them), so that N1
    // is an item the warehouse keeps no row of.
    db->run("DELETE FROM D1802 WHERE WL_ID='N1'");

    // 4. The return: the picker offers every line whole; 2 of the receipt,
    //    1 of A1 and 1 of M1 of the cash purchase go back (M1 with the 5 the
    //    cash purchase brought), N1 cannot leave a warehouse without its stock
    //    row. The
    //    return's amount of A1 and price of M1 are typed.
    const QString returned = add<WarehouseList, ReturnEditor>(214, [&](ReturnEditor &e) {
        head(e, {"YW_ID"});
        EXPECT_EQ(e.findChild<QLineEdit *>("JY_ID")->text(), "1");
        EXPECT_EQ(returnOffer(e), QStringList({receipt + "|采购收货|6", cash + "|现款采购|3", cash + "|现款采购|2",
                                               cash + "|现款采购|5"}));
        QTableView *rows = e.LinePicker->DBGridEh->view();
        QTest::keyClick(rows, Qt::Key_Insert);
        QTest::keyClick(rows, Qt::Key_Insert);
        ASSERT_EQ(e.LinePicker->AdoQry_Main->fieldByName("WL_ID")->asString(), "N1");
        QTest::keyClick(rows, Qt::Key_Insert);
        EXPECT_EQ(sink->lastText(), "该商品在此仓库不存在!您应该选择一个存在此商品的仓库!");
        EXPECT_EQ(e.LinePicker->AdoQry_Main->recordCount(), 2);
        QTest::keyClick(rows, Qt::Key_Down);
        ASSERT_EQ(e.LinePicker->AdoQry_Main->fieldByName("WL_ID")->asString(), "M1");
        EXPECT_EQ(e.LinePicker->AdoQry_Main->fieldByName("KC")->asString(), "5");
        QTest::keyClick(rows, Qt::Key_Insert);
        QTest::keyClick(e.LinePicker->wl_name, Qt::Key_Escape);
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 3);
        ASSERT_TRUE(locateRow(*e.AdoQry_Main, "NOID", receipt));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "2"));
        ASSERT_TRUE(locateRow(*e.AdoQry_Main, "D8202AID", cashLine));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "1"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SMONEY", "5"));
        EXPECT_EQ(e.AdoQry_Main->fieldByName("SJ")->asFloat(), 5);
        ASSERT_TRUE(locateRow(*e.AdoQry_Main, "WL_ID", "M1"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "1"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SJ", "1.2"));
        EXPECT_EQ(e.AdoQry_Main->fieldByName("SMONEY")->asFloat(), 1.2);
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    });
    ASSERT_FALSE(returned.isEmpty());
    EXPECT_EQ(db->table("select T, KH_GYS_ID, CK_ID, JY_ID from D8203"), born() + ":G1:01:1");
    // The return price is the source's purchase price unless typed, the
    // cost the item's average: A1's 100 at 2.00 with 6 at 5 and 3 at 6 in,
    // the new item at the price it came in at.
    EXPECT_EQ(db->table("select D8202AID, SL, SJ, SMONEY, DJ, MONEY from D8203A order by D8202AID"),
              receiptLine + ":2:5:10:2.28:4.55 " + cashLine + ":1:5:5:2.28:2.28 " + newLine + ":1:1.2:1.2:1.5:1.5");
    if (approvalOn()) {
        // Awaiting approval it takes nothing back yet.
        EXPECT_EQ(returnedOnTheSources(), receiptLine + ":0:0 " + cashLine + ":0:0 " + unstocked + ":0:0 " + newLine + ":0:0");
        approve(purchaseReturn(), returned);
    }
    // The source lines know what went back, at the return's cost amounts.
    EXPECT_EQ(returnedOnTheSources(),
              receiptLine + ":2:4.55 " + cashLine + ":1:2.28 " + unstocked + ":0:0 " + newLine + ":1:1.5");
    // The order is not reopened by a return.
    EXPECT_EQ(sentOnTheOrder(order), "6");

    // 5. A second return is offered the rest only and refused beyond it.
    refuseAReturnOverTheRest(
        {receipt + "|采购收货|4", cash + "|现款采购|2", cash + "|现款采购|2", cash + "|现款采购|4"});
    EXPECT_EQ(db->count("select count(*) from D8203"), 1);
    EXPECT_EQ(offeredToADrawnDocument(), "6:4");

    // 6. The purchase detail by supplier lists the cycle's lines, the return
    //    negative at its return amounts; the summary by supplier adds them up.
    auto *detail = report<TCK211M>(262, "BTN1");
    ASSERT_TRUE(detail);
    EXPECT_EQ(rowsOf(*detail->AdoQry_Main, {"groupid", "class", "NOID", "WL_ID", "SL", "MONEY"}),
              QStringList({"0||G1|||", "1|采购收货|" + receipt + "|A1|6|30", "1|采购退货|" + returned + "|A1|-2|-10",
                           "1|采购退货|" + returned + "|A1|-1|-5", "1|采购退货|" + returned + "|M1|-1|-1.2",
                           "1|现款采购|" + cash + "|A1|3|18", "1|现款采购|" + cash + "|N1|2|8",
                           "1|现款采购|" + cash + "|M1|5|7.5", "2||||12|47.3", "4||||12|47.3"}));
    auto *summary = report<TCK211G>(261, "BTN1");
    ASSERT_TRUE(summary);
    EXPECT_EQ(rowsOf(*summary->AdoQry_Main, {"供应商", "采购金额"}), QStringList({"乙工厂|47.3"}));

    // 7. Deleting the return gives the source lines back what it took.
    takeBackForDelete("D8203", returned);
    remove(214, returned);
    EXPECT_EQ(returnedOnTheSources(), receiptLine + ":0:0 " + cashLine + ":0:0 " + unstocked + ":0:0 " + newLine + ":0:0");
    EXPECT_EQ(offeredToAReturn(), QStringList({receipt + "|采购收货|6", cash + "|现款采购|3", cash + "|现款采购|2",
                                               cash + "|现款采购|5"}));

    // 8. A second receipt takes the 4 left: the order is finished, counting
    //    every receipt, while its picker, counting approved ones, offers the
    //    line until that receipt is approved.
    const QString rest = add<WarehouseList, DrawnEditor>(212, [&](DrawnEditor &e) {
        head(e, {"SEND_ID", "YW_ID"});
        EXPECT_EQ(orderOffer(e), "6:4");
        QTest::keyClick(e.OrderPicker->DBGridEh->view(), Qt::Key_Insert);
        QTest::keyClick(e.OrderPicker->wl_name, Qt::Key_Escape);
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    });
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_EQ(db->table(QString("select D8201AID, SL, DJ, MONEY from D8202A where NOID='%1'").arg(rest)),
              orderLine + ":4:5:20");
    EXPECT_EQ(sentOnTheOrder(order), "10 执行完毕");
    if (approvalOn()) {
        EXPECT_EQ(offeredToADrawnDocument(), "6:4");
        approve("D8202", rest);
    }
    EXPECT_EQ(offeredToADrawnDocument(), "rows: 0");
    // The approved receipts and the cash purchase brought their goods in;
    // the deleted return took nothing away.
    EXPECT_EQ(db->table("select WL_ID, CK_ID, KC from D1802 order by WL_ID"), "A1:01:113 M1:01:5");
}

} // namespace
