// One sales cycle through the editors and pickers opened by ProcDLL2, typed
// as a user types: a sales order, a delivery drawn from it, a cash sale, and
// a return of a delivery line and of a cash-sale line. At each step the
// figures that link the documents: what the order line has sent, what the
// order-line picker still offers, what the source lines have taken back and
// what the return picker still offers, until the return is deleted. The
// sales detail and summary show the cycle. With approval on, the test
// approves each document as the approval step outside these forms does.
#include "modules/trade/cash/cash_forms.h"
#include "modules/trade/tests/trade_cycle.h"

#include <QTest>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::trade;
using tovix::testing::locateRow;
using tovix::testing::typeCell;

namespace {

// Run with approval off (every document born approved) and on (each waits
// for the approval step outside these forms, which the test takes).
class SalesCycle : public tovix::trade::testing::TradeCycleTest {
protected:
    SalesCycle() : TradeCycleTest("K1", 201, 202, 204) {}
};

INSTANTIATE_TEST_SUITE_P(, SalesCycle, ::testing::Bool(), tovix::trade::testing::approvalCaseName);

TEST_P(SalesCycle, OrderDeliveryCashSaleAndReturn)
{
    // 1. The order: 10 of A1 at 5.
    const QString order = addTheOrder();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(db->table("select NOID, WL_ID, SL, DJ, MONEY from D8101A"), order + ":A1:10:5:50");
    const QString orderLine = db->value("select ID from D8101A");
    EXPECT_EQ(sentOnTheOrder(order), "");

    // 2. A delivery drawn from it: the picker offers the 10, 6 of them go.
    const QString delivery = drawSixOfTheOrder();
    ASSERT_FALSE(delivery.isEmpty());
    EXPECT_EQ(db->table("select C, T from D8102"), "0:" + born());
    EXPECT_EQ(db->table("select D8101AID, SL, SJ, SMONEY, DJ, MONEY, SL_RETURN from D8102A"),
              orderLine + ":6:5:30:2:12:0");
    const QString deliveryLine = db->value("select ID from D8102A");
    // The order counts every delivery line; the picker only approved ones,
    // and only approved lines can come back.
    EXPECT_EQ(sentOnTheOrder(order), "6");
    if (approvalOn()) {
        EXPECT_EQ(offeredToADrawnDocument(), "0:10");
        EXPECT_EQ(offeredToAReturn(), QStringList());
        approve("D8102", delivery);
    }
    EXPECT_EQ(offeredToADrawnDocument(), "6:4");

    // 3. A cash sale of 3 at 7, linked to no order.
    const QString cash = add<WarehouseList, CashEditor>(203, [&](CashEditor &e) {
        head(e, {"SEND_ID", "YW_ID"});
        EXPECT_EQ(e.JY_ID->text(), "1");
        EXPECT_TRUE(typeCell(e.DBGridEh, "WL_ID", "A1"));
        // Enter after the item opened a new line: Up gives it up.
        QTest::keyClick(e.DBGridEh->view(), Qt::Key_Up);
        EXPECT_EQ(e.AdoQry_Main->recordCount(), 1);
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "3"));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SJ", "7"));
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    });
    ASSERT_FALSE(cash.isEmpty());
    const QString cashLine = db->value(QString("select ID from D8102A where NOID='%1'").arg(cash));
    EXPECT_EQ(db->table(QString("select C, T from D8102 where NOID='%1'").arg(cash)), "1:" + born());
    EXPECT_EQ(db->table(QString("select D8101AID, SL, SJ, SMONEY, DJ, MONEY from D8102A where ID=%1").arg(cashLine)),
              "null:3:7:21:2:6");
    EXPECT_EQ(sentOnTheOrder(order), "6");
    if (approvalOn()) {
        EXPECT_EQ(offeredToAReturn(), QStringList({delivery + "|销售出货|6"}));
        approve("D8102", cash);
    }

    // 4. The return: the picker offers both lines whole; 2 of the delivery
    //    and 1 of the cash sale come back.
    const QString returned = add<WarehouseList, ReturnEditor>(204, [&](ReturnEditor &e) {
        head(e, {"YW_ID"});
        EXPECT_EQ(returnOffer(e), QStringList({delivery + "|销售出货|6", cash + "|现款销售|3"}));
        QTest::keyClick(e.LinePicker->DBGridEh->view(), Qt::Key_Insert);
        QTest::keyClick(e.LinePicker->DBGridEh->view(), Qt::Key_Insert);
        QTest::keyClick(e.LinePicker->wl_name, Qt::Key_Escape);
        ASSERT_TRUE(locateRow(*e.AdoQry_Main, "NOID", delivery));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "2"));
        ASSERT_TRUE(locateRow(*e.AdoQry_Main, "NOID", cash));
        EXPECT_TRUE(typeCell(e.DBGridEh, "SL", "1"));
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    });
    ASSERT_FALSE(returned.isEmpty());
    EXPECT_EQ(db->table("select T, KH_GYS_ID, CK_ID, JY_ID from D8103"), born() + ":K1:01:1");
    EXPECT_EQ(db->table("select D8102AID, SL, SJ, SMONEY, DJ, MONEY from D8103A order by D8102AID"),
              deliveryLine + ":2:5:10:2:4 " + cashLine + ":1:7:7:2:2");
    if (approvalOn()) {
        // Awaiting approval it takes nothing back yet.
        EXPECT_EQ(db->table("select ID, SL_RETURN, sl_return_money from D8102A order by ID"),
                  deliveryLine + ":0:0 " + cashLine + ":0:0");
        approve(salesReturn(), returned);
    }
    // The source lines know what came back, at the return's amounts.
    EXPECT_EQ(db->table("select ID, SL_RETURN, sl_return_money from D8102A order by ID"),
              deliveryLine + ":2:10 " + cashLine + ":1:7");
    // The order is not reopened by a return.
    EXPECT_EQ(sentOnTheOrder(order), "6");

    // 5. A second return is offered the rest only and refused beyond it.
    refuseAReturnOverTheRest({delivery + "|销售出货|4", cash + "|现款销售|2"});
    EXPECT_EQ(db->count("select count(*) from D8103"), 1);
    EXPECT_EQ(offeredToADrawnDocument(), "6:4");

    // 6. The sales detail by customer lists the cycle's lines, the return
    //    negative; the summary by customer adds them up with their cost.
    auto *detail = report<TCK201M>(272, "BTN1");
    ASSERT_TRUE(detail);
    EXPECT_EQ(rowsOf(*detail->AdoQry_Main, {"groupid", "class", "NOID", "WL_ID", "SL", "MONEY"}),
              QStringList({"0||K1|||", "1|销售出货|" + delivery + "|A1|6|30", "1|现款销售|" + cash + "|A1|3|21",
                           "1|销售退货|" + returned + "|A1|-2|-10", "1|销售退货|" + returned + "|A1|-1|-7",
                           "2||||6|34", "4||||6|34"}));
    auto *summary = report<TCK201G>(271, "BTN1");
    ASSERT_TRUE(summary);
    EXPECT_EQ(rowsOf(*summary->AdoQry_Main, {"客户", "销售额", "本金", "盈利"}), QStringList({"甲公司|34|12|22"}));

    // 7. Deleting the return gives the source lines back what it took.
    takeBackForDelete("D8103", returned);
    remove(204, returned);
    EXPECT_EQ(db->table("select ID, SL_RETURN, sl_return_money from D8102A order by ID"),
              deliveryLine + ":0:0 " + cashLine + ":0:0");
    EXPECT_EQ(offeredToAReturn(), QStringList({delivery + "|销售出货|6", cash + "|现款销售|3"}));
    // The approved delivery and cash sale took their stock; the return gave
    // its back when it went.
    EXPECT_EQ(db->value("select KC from D1802"), "91");
}

} // namespace
