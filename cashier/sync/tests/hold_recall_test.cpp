// PgDn on the sale screen's logic: hold a bill with a member, recall it
// through the list, member read from the server, total recomputed.
#include "cashier/sale/sale_logic.h"
#include "cashier/store/tests/store_fixture.h"
#include "cashier/sync/hold_recall.h"
#include "cashier/sync/ts003.h"

#include "platform/basekit/forms/base_form.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTest>

using namespace tovix::cashier;
using namespace tovix::basekit;

namespace {

// The fixture provides dir, the till's folder where held bills go under R, and server, where
// member rows are stored.
class HoldRecallTest : public tovix::testing::StoreTest {
protected:
    // Appends one bill line per name and amount, each with quantity 1.
    void addLines(tovix::data::ClientDataSet &bill, const std::vector<std::pair<QString, double>> &lines)
    {
        for (const auto &[name, money] : lines) {
            bill.append();
            bill.fieldByName("WL_NAME")->setAsString(name);
            bill.fieldByName("MONEY")->setValue(money);
            bill.fieldByName("SL")->setValue(1.0);
            bill.post();
        }
    }
    // Collects columns 0 and 1 of each list row, the hold number and the description, in list
    // order.
    static std::vector<std::pair<QString, QString>> listed(TS003 &list)
    {
        std::vector<std::pair<QString, QString>> out;
        for (int r = 0; r < list.cds->recordCount(); ++r)
            out.emplace_back(list.cds->textAt(r, 0), list.cds->textAt(r, 1));
        return out;
    }
    // A missing file gives an empty array, so a non-empty result shows the file exists.
    QByteArray heldFile(int number) const
    {
        QFile f(dir.path() + "/R/" + QString::number(number));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(HoldRecallTest, HoldThenRecallRestoresLinesMemberAndTotal)
{
    // The server's member V88 carries 120 in VIPF; recalling the bill must read it back as the
    // member's points.
    server->run("INSERT INTO D702 (VIPID, VIPNAME, VIPF, VIPM, VIPC, VIP_SJ, T) VALUES ('V88','王五',120,35.5,2,1,0)");
    TillState till;
    tovix::data::ClientDataSet bill("Adoqry_Main");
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
    // The first call below finds lines in the bill and holds them; it also clears the member, the
    // member price and the total.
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

    // With the bill now empty, the same call opens the list, and the driver presses Enter on its
    // single entry.
    ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
    pgdn.HoldOrRecall();
    ASSERT_EQ(bill.recordCount(), 3);
    EXPECT_EQ(bill.fieldByName("WL_NAME")->asString().isEmpty(), false);
    EXPECT_EQ(sale.labels.MemberCard, "V88");
    EXPECT_EQ(sale.labels.MemberName, QStringLiteral("王五"));
    EXPECT_EQ(sale.labels.Points, "120");
    EXPECT_EQ(sale.MemberPoints, 120);
    EXPECT_TRUE(till.MemberPrice);
    // The total is recomputed from the recalled lines: 1 + 2 + 3 = 6.
    EXPECT_EQ(sale.labels.Total, "6");
    EXPECT_EQ(sale.labels.Hint, QStringLiteral("已从挂起的销售单中取出一张单!"));
    // The recalled entry is taken off the list.
    EXPECT_EQ(list.cds->recordCount(), 0);
}

} // namespace

namespace {

// Bills held before a restart are listed again and never overwritten; one
// taken off the list leaves the folder, one that cannot be read stays listed.
TEST_F(HoldRecallTest, HeldBillsOutliveARestart)
{
    // One sale serves three HoldRecall objects built on the same folder, so each new one stands
    // for the program starting again.
    TillState till;
    tovix::data::ClientDataSet bill("Adoqry_Main");
    createBillDataSet(bill);
    SaleHooks hooks;
    SaleLogic sale(till, bill, hooks);
    {
        TS003 list;
        HoldRecall pgdn(sale, list, dir.path());
        addLines(bill, {{"A", 1}, {"B", 2}});
        sale.labels.MemberCard = "V88";
        pgdn.HoldOrRecall();
        addLines(bill, {{"C", 3}});
        // Holding emptied the bill, so line C is a second bill with number 1, and the counter
        // reaches 2.
        pgdn.HoldOrRecall();
        ASSERT_EQ(pgdn.holdCounter(), 2);
    }
    // The files' bytes are saved so later holds can be shown not to overwrite them.
    const QByteArray first = heldFile(0), second = heldFile(1);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    {
        // the program again, on the same folder
        TS003 list;
        HoldRecall pgdn(sale, list, dir.path());
        // The rebuilt list reads numbers and descriptions back from the files.
        EXPECT_EQ(listed(list), (std::vector<std::pair<QString, QString>>{{"0", "B / A / "}, {"1", "C / "}}));
        EXPECT_EQ(list.cds->fieldByName("K")->asString(), QString()); // the card is not in the file
        addLines(bill, {{"D", 4}});
        // The new hold continues from the highest number on disk and gets 2, not 0.
        pgdn.HoldOrRecall();
        EXPECT_EQ(list.cds->recordCount(), 3);
        EXPECT_EQ(list.cds->fieldByName("A")->asString(), "2");
        EXPECT_EQ(heldFile(0), first);
        EXPECT_EQ(heldFile(1), second);

        // Enter on bill 0: its lines come back and its file goes
        list.cds->first();
        {
            ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
            pgdn.HoldOrRecall();
        }
        // Bill 0 had lines A and B, so two lines come back, with a total of 1 + 2 = 3.
        EXPECT_EQ(bill.recordCount(), 2);
        EXPECT_EQ(sale.labels.Total, "3");
        EXPECT_FALSE(QFile::exists(dir.path() + "/R/0"));
        // Emptying the bill makes the next call a recall rather than a hold.
        bill.emptyDataSet();

        // a file that no longer reads: the bill stays listed and the screen empty
        {
            // File 1 is overwritten with bytes that are not a bill.
            QFile broken(dir.path() + "/R/1");
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write("not a bill");
        }
        list.cds->first();
        ASSERT_EQ(list.cds->fieldByName("A")->asString(), "1");
        {
            ScopedModalDriver driver([](TFrm_Base &f) { QTest::keyClick(&f, Qt::Key_Return); });
            pgdn.HoldOrRecall();
        }
        // The unreadable recall puts nothing on the screen and keeps entry 1 on the list.
        EXPECT_TRUE(bill.isEmpty());
        EXPECT_EQ(listed(list), (std::vector<std::pair<QString, QString>>{{"2", "D / "}, {"1", "C / "}}));
    }

    // unreadable files are not listed, but their numbers are not used again
    TS003 list;
    HoldRecall pgdn(sale, list, dir.path());
    EXPECT_EQ(listed(list), (std::vector<std::pair<QString, QString>>{{"2", "D / "}}));
    // Number 0 is gone, 1 is unreadable and 2 is held, yet the counter continues from 3.
    EXPECT_EQ(pgdn.holdCounter(), 3);
}

} // namespace
