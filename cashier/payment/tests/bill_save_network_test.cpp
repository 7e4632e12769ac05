// The bill save in the networked edition when the connection drops after the
// data server stored the bill and before its answer reached the till: the
// sale counts as stored and reaches the server once, also after the next
// upload of what the till stored offline.
#include "platform/core/clock.h"
#include "cashier/payment/bill_save.h"
#include "cashier/store/tests/networked_fixture.h"
#include "cashier/sync/sync_engine.h"

#include "platform/basekit/messages.h"
#include "platform/dataserver/protocol.h"
#include "tests/support/dropping_hop.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

class LostAnswerTest : public tovix::testing::NetworkedStoreTest {
protected:
    void SetUp() override
    {
        NetworkedStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        auto &g = U_glo();
        g.GPOSPARAM19 = 2;
        till.TerminalId = till.BillPrefix = QStringLiteral("001");
        till.WarehouseId = QStringLiteral("01");
        till.BillCounter = 10000001;
        server->run("INSERT INTO D702 (VIPID, VIPNAME, VIPF, VIPM, VIPC) VALUES ('V1', '张三', 100, 50, 5)");
        // The till talks to the data server through the hop.
        hop = std::make_unique<tovix::testing::DroppingHop>(tcp->port(), QStringLiteral("INSERT INTO D712 "));
        client.disconnect();
        connectClient(hopClient, hop->port());
        g.ftj = false;
    }
    void TearDown() override
    {
        tovix::basekit::resetDataConnections();
        U_glo().G_DBTCP = &client;
        hopClient.disconnect();
        hop.reset();
        NetworkedStoreTest::TearDown();
    }

    // Two lines, 95 due, paid with cash and maybe stored value.
    SaleBill bill(double storedValue)
    {
        SaleBill b;
        b.billNumber = till.BillPrefix + QString::number(till.BillCounter);
        b.warehouseId = till.WarehouseId;
        b.terminalId = till.TerminalId;
        b.userId = U_glo().G_UserId;
        b.memberCard = QStringLiteral("V1");
        b.billDate = tovix::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        b.lines = {{QStringLiteral("1001"), QStringLiteral("6901"), 1, 2, 30, 30, 60, 1, 0},
                   {QStringLiteral("1002"), QStringLiteral("6902"), 2, 1, 35, 35, 35, 1, 0}};
        b.total = 95;
        b.pay = {.due = 95, .storedValue = storedValue, .cash = 100 - storedValue, .change = 5};
        return b;
    }
    SaleContext context()
    {
        SaleContext c;
        c.online = true;
        c.pointsRate = 10;
        return c;
    }

    TillState till;
    std::unique_ptr<tovix::testing::DroppingHop> hop;
    tovix::net::TcpClient hopClient;
};

} // namespace

TEST_F(LostAnswerTest, ASaleStoredBeforeTheConnectionDroppedIsStoredOnce)
{
    struct Case {
        const char *name;
        double storedValue;
        Rows head;  // NOID, points, S4, S6
        const char *vipm; // the member's balance after the sale
        const char *keptOffline; // copies in the local store (a stored-value sale needs the server)
    };
    const Case cases[] = {
        {"cash", 0, {{"00110000001", "9", "0", "100"}}, "50", "1"},
        {"stored value", 20, {{"00110000001", "9", "20", "80"}}, "30", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaleBill b = bill(c.storedValue);
        const SaveOutcome out = saveSale(till, b, context(), SaveCalls::standard());
        EXPECT_TRUE(hop->dropped());
        EXPECT_EQ(out.answer, QStringLiteral("Y")) << out.stop.toStdString();
        EXPECT_EQ(b.billNumber, QStringLiteral("00110000001"));
        EXPECT_EQ(remote("select NOID,VIPF,S4,S6 from D712"), c.head);
        EXPECT_EQ(remote("select count(*) from D712A"), (Rows{{"2"}}));
        EXPECT_EQ(remote("select VIPF,VIPM from D702"), (Rows{{"109", QString::fromLatin1(c.vipm)}}));
        EXPECT_TRUE(U_glo().ftj); // the dropped connection took the till offline
        EXPECT_EQ(local("select count(*) from D712"), (Rows{{QString::fromLatin1(c.keptOffline)}}));

        // Back online, the upload of what the till kept offline adds nothing.
        U_glo().ftj = false;
        SyncCalls calls;
        SyncEngine sync(calls, till.WarehouseId, till.TerminalId);
        EXPECT_TRUE(sync.upload()) << sync.error().toStdString();
        EXPECT_EQ(remote("select NOID,F,TJ from D712"), (Rows{{"00110000001", "1", "0"}}));
        EXPECT_EQ(remote("select count(*) from D712A"), (Rows{{"2"}}));
        EXPECT_EQ(local("select count(*) from D712"), (Rows{{"0"}}));

        server->run("DELETE FROM D712; UPDATE D702 SET VIPF=100, VIPM=50");
        hop = std::make_unique<tovix::testing::DroppingHop>(tcp->port(), QStringLiteral("INSERT INTO D712 "));
        hopClient.disconnect();
        connectClient(hopClient, hop->port());
    }
}
