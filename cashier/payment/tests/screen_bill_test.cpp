// The sale screen's bill read for the save: every line in order, the current
// line, the labels.
#include "cashier/payment/screen_bill.h"

#include "platform/basekit/u_glo.h"

#include <gtest/gtest.h>

using namespace tovix::cashier;

TEST(ScreenBill, TheSaveTakesTheScreensLinesAndLabels)
{
    tovix::basekit::resetGlobals();
    tovix::basekit::U_glo().G_UserId = QStringLiteral("01");
    TillState till;
    till.TerminalId = QStringLiteral("001");
    till.WarehouseId = QStringLiteral("01");
    tovix::data::ClientDataSet ds;
    createBillDataSet(ds);
    SaleHooks hooks;
    SaleLogic sale(till, ds, hooks);
    const struct {
        const char *wl, *tm;
        int adw;
        double sl, dj, money;
    } rows[] = {{"1001", "6901", 1, 2, 30, 60}, {"00", "00", -1, 1, 35, 35}};
    for (const auto &r : rows) {
        ds.append();
        ds.fieldByName(QStringLiteral("WL_ID"))->setAsString(QString::fromLatin1(r.wl));
        ds.fieldByName(QStringLiteral("TM"))->setAsString(QString::fromLatin1(r.tm));
        ds.fieldByName(QStringLiteral("ADW"))->setAsInteger(r.adw);
        ds.fieldByName(QStringLiteral("SL"))->setAsFloat(r.sl);
        ds.fieldByName(QStringLiteral("DJ"))->setAsFloat(r.dj);
        ds.fieldByName(QStringLiteral("ODJ"))->setAsFloat(r.dj);
        ds.fieldByName(QStringLiteral("MONEY"))->setAsFloat(r.money);
        ds.fieldByName(QStringLiteral("ZK"))->setAsFloat(1);
        ds.post();
    }
    ds.setRecNo(1);
    sale.labels.BillNumber = QStringLiteral("00110000007");
    sale.labels.MemberCard = QStringLiteral("V1");
    sale.labels.Total = QStringLiteral("95.00");
    const SaleBill b = saleBillOf(sale);
    EXPECT_EQ(b.billNumber, QStringLiteral("00110000007"));
    EXPECT_EQ(b.terminalId, QStringLiteral("001"));
    EXPECT_EQ(b.userId, QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(b.total, 95);
    EXPECT_EQ(b.currentLine, 0);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[1].adw, -1);
    EXPECT_DOUBLE_EQ(b.lines[0].money, 60);
    EXPECT_EQ(b.lines[0].tm, QStringLiteral("6901"));
    EXPECT_EQ(ds.recNo(), 1);
}
