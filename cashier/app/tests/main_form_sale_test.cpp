// The main form closing sales as a cashier would: scan, Enter on the empty
// line, the payment dialog answered with keys, then the totals panel and the
// next bill; on the real schema through the in-process server.
#include "cashier/app/tests/main_form_fixture.h"
#include "platform/basekit/messages.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/text/ini_file.h"

#include <QLabel>

using namespace tovix::cashier;
using tovix::testing::Rows;

namespace {

using MainFormSaleTest = tovix::testing::MainFormFixture;

const QString kHead = QStringLiteral("select NOID,CK_ID,ZD_ID,CLASSID,VIPID,VIPF,USER_ID,S1,S2,S3,S4,S5,S6,S7 from D712");
const QString kLines = QStringLiteral("select NOID,WL_ID,ADW,CK_ID,SL,DJ,MONEY from D712A order by WL_ID");

} // namespace

TEST_F(MainFormSaleTest, EnterOnTheEmptyLinePaysStoresAndStartsTheNextBill)
{
    type(QStringLiteral("6901"));
    type(QStringLiteral("690103"));
    ASSERT_EQ(lines(), 2);
    auto driver = payWith(QStringLiteral("20"));
    type(QString());
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(due, QStringLiteral("15.00"));

    EXPECT_EQ(remote(kHead), (Rows{{"00110000001", "01", "001", "1", "NULL", "0", "TEST", "15", "0", "0", "0", "0",
                                    "20", "5"}}));
    EXPECT_EQ(remote(kLines), (Rows{{"00110000001", "A1", "1", "01", "1", "10", "10"},
                                    {"00110000001", "B03", "6", "01", "1", "5", "5"}}));
    EXPECT_EQ(local(kHead), Rows{});

    // The totals panel covers the grid until the next key.
    SaleScreen &s = *form->saleScreen;
    ASSERT_TRUE(totalsShown());
    EXPECT_FALSE(s.DBGridEh->isVisible());
    EXPECT_EQ(s.LABZ[0]->text(), QStringLiteral("应  收  15.00"));
    EXPECT_EQ(s.LABZ[5]->text(), QStringLiteral("现  金  20.00"));
    EXPECT_EQ(s.LABZ[6]->text(), QStringLiteral("找  零   5.00"));
    EXPECT_EQ(lines(), 2);

    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000002"));
    EXPECT_EQ(tovix::text::IniFile(dir.filePath(QStringLiteral("TOVIX.DLL"))).readInteger(QStringLiteral("POS"),
                                                                                         QStringLiteral("POSNOID")),
              10000002);

    // The next sale takes the next number.
    type(QStringLiteral("6901"));
    type(QString());
    EXPECT_EQ(remote(QStringLiteral("select NOID,S1,S6,S7 from D712 order by NOID")),
              (Rows{{"00110000001", "15", "20", "5"}, {"00110000002", "10", "20", "10"}}));
}

// A payment cancelled or a save the server refuses leaves the bill on the screen.
TEST_F(MainFormSaleTest, ABillNotStoredStaysOnTheScreen)
{
    tovix::basekit::ScopedRecordingSink sink;
    type(QStringLiteral("6901"));
    {
        auto driver = payWith(QString());
        type(QString());
    }
    EXPECT_EQ(payments, 1);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 1);
    EXPECT_TRUE(sink->messages().empty());

    server->run(QStringLiteral("DROP TABLE D712A"));
    {
        auto driver = payWith(QStringLiteral("10"));
        type(QString());
    }
    EXPECT_EQ(payments, 2);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].kind, 5);
    EXPECT_FALSE(totalsShown());
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(form->bsLabZ03->text(), QStringLiteral("00110000001"));
    EXPECT_EQ(remote(QStringLiteral("select count(*) from D712")), (Rows{{"0"}}));
    // A key now stays on the bill.
    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_EQ(lines(), 1);
}
