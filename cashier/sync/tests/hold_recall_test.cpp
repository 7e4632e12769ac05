// PgDn on the sale screen's logic: hold a bill with a member, recall it
// through the list, member read from the server, total recomputed.
#include "cashier/sale/sale_logic.h"
#include "cashier/store/tests/store_fixture.h"
#include "cashier/sync/hold_recall.h"
#include "cashier/sync/ts003.h"

#include "platform/basekit/forms/base_form.h"
#include "tests/support/qt_printers.h"

#include <QTest>

using namespace tovix::cashier;
using namespace tovix::basekit;

namespace {

class HoldRecallTest : public tovix::testing::StoreTest {};

TEST_F(HoldRecallTest, HoldThenRecallRestoresLinesMemberAndTotal)
{
    server->run("INSERT INTO D702 (VIPID, VIPNAME, VIPF, VIPM, VIPC, VIP_SJ, T) VALUES ('V88','王五',120,35.5,2,1,0)");
    TillState till;
    tovix::widgets::ClientDataSet bill("Adoqry_Main");
    createBillDataSet(bill);
    SaleHooks hooks;
    SaleLogic sale(till, bill, hooks);
    for (const auto &[name, money] : std::vector<std::pair<QString, double>>{{"A", 1}, {"B", 2}, {"C", 3}}) {
        bill.append();
        bill.fieldByName("WL_NAME")->setAsString(name);
        bill.fieldByName("MONEY")->setValue(money);
        bill.fieldByName("SL")->setValue(1.0);
        bill.post();
    }
    sale.labels.MemberCard = "V88";
    sale.labels.MemberName = "王五";
    till.MemberPrice = true;

    TS003 list;
    HoldRecall pgdn(sale, list, dir.path());
    pgdn.HoldOrRecall();
    EXPECT_TRUE(bill.isEmpty());
    EXPECT_EQ(sale.labels.MemberCard, QString());
    EXPECT_EQ(sale.labels.MemberName, QString());
    EXPECT_EQ(sale.labels.Total, "0");
    EXPECT_FALSE(till.MemberPrice);
    EXPECT_EQ(sale.labels.Hint, QStringLiteral("已挂起一张销售单!"));
    ASSERT_EQ(list.cds->recordCount(), 1);
    EXPECT_EQ(list.cds->fieldByName("B")->asString(), "C / B / A / ");
    EXPECT_EQ(list.cds->fieldByName("K")->asString(), "V88");

    ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
    pgdn.HoldOrRecall();
    ASSERT_EQ(bill.recordCount(), 3);
    EXPECT_EQ(bill.fieldByName("WL_NAME")->asString().isEmpty(), false);
    EXPECT_EQ(sale.labels.MemberCard, "V88");
    EXPECT_EQ(sale.labels.MemberName, QStringLiteral("王五"));
    EXPECT_EQ(sale.labels.Points, "120");
    EXPECT_EQ(sale.MemberPoints, 120);
    EXPECT_TRUE(till.MemberPrice);
    EXPECT_EQ(sale.labels.Total, "6");
    EXPECT_EQ(sale.labels.Hint, QStringLiteral("已从挂起的销售单中取出一张单!"));
    EXPECT_EQ(list.cds->recordCount(), 0);
}

} // namespace
