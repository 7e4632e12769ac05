// The synchronisation over a real data server on loopback that stops in the
// middle of a run, or loses an answer: the local copies stay as they were,
// nothing recorded offline is lost, and once the server is back every row
// lands once.
#include "platform/core/clock.h"
#include "cashier/store/tests/networked_fixture.h"
#include "cashier/sync/tests/sync_fixture.h"

#include "platform/basekit/u_glo.h"
#include "tests/support/dropping_hop.h"
#include "tests/support/qt_printers.h"

using namespace tovix::cashier;
using tovix::testing::Rows;

namespace {

const QString kTerminal = QStringLiteral("201");
const QString kWarehouse = QStringLiteral("02");

// The real calls; the data server is stopped just before server call number stopAt.
class StopServerAt : public SyncCalls {
public:
    StopServerAt(int at, std::function<void()> stopper) : stopAt(at), stop(std::move(stopper)) {}

    QString serverExec(const QString &sql) override
    {
        before();
        return SyncCalls::serverExec(sql);
    }
    QString serverBill(const QString &noid, const QString &sql) override
    {
        before();
        return SyncCalls::serverBill(noid, sql);
    }
    bool serverQuery(tovix::ResultSet &rows, const QString &sql) override
    {
        before();
        return SyncCalls::serverQuery(rows, sql);
    }

private:
    void before()
    {
        if (calls++ == stopAt)
            stop();
    }
    int stopAt;
    std::function<void()> stop;
    int calls = 0;
};

class ServerStopTest : public tovix::testing::SyncFixture<tovix::testing::NetworkedStoreTest> {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        if (HasFatalFailure())
            return;
        tovix::testing::loadDemoShop(*server);
        server->run("DELETE FROM D712 WHERE ZD_ID='201'"); // the offline bills take their numbers
    }
    // What the till sells offline with.
    Rows localCopies()
    {
        Rows out;
        for (const char *sql : {"SELECT COUNT(*), MIN(VIPID), MAX(VIPNAME) FROM D702",
                                "SELECT COUNT(*), SUM(SJ), SUM(VIPSJ) FROM D1801DW", "SELECT COUNT(*) FROM D1801",
                                "SELECT PARAM FROM SYS_CO", "SELECT ZD_ID FROM D701"})
            for (auto &row : local(QString::fromLatin1(sql)))
                out.push_back(row);
        return out;
    }
    int run(SyncCalls &calls)
    {
        SyncEngine engine(calls, kWarehouse, kTerminal);
        return engine.run(settingsFile(), tovix::now());
    }
};

TEST_F(ServerStopTest, ServerStoppedMidwayLosesNothing)
{
    SyncCalls real;
    ASSERT_EQ(run(real), 0);

    // server calls with the day's offline rows: hand-overs 0-1, logins 2-3,
    // bills 4-5, their close 6; then the queries 7-20 and the server's time
    struct Case {
        int stopAt;
        int result;
    };
    for (const Case c : {Case{1, 2000}, Case{3, 2000}, Case{5, 2000}, Case{6, 2000}, Case{9, 1000},
                         Case{20, 1000}}) {
        SCOPED_TRACE(c.stopAt);
        recordOffline();
        const QString renamed = QStringLiteral("会员%1").arg(c.stopAt);
        server->run("UPDATE D702 SET VIPNAME='" + renamed + "' WHERE T=0");
        const Rows before = localCopies();

        StopServerAt stopping(c.stopAt, [this] { stopServer(); });
        EXPECT_EQ(run(stopping), c.result);
        EXPECT_EQ(localCopies(), before);
        EXPECT_EQ(localCount("D703") + server->count("SELECT COUNT(*) FROM D703 WHERE ZD_ID='201' AND T=1"), 150);

        startServer(quint16(client.port()));
        SyncCalls again;
        ASSERT_EQ(run(again), 0);
        expectUploadedOnce();
        EXPECT_EQ(local("SELECT DISTINCT VIPNAME FROM D702"), (Rows{{renamed}}));
        server->run("DELETE FROM D703 WHERE ZD_ID='201'; DELETE FROM D712 WHERE ZD_ID='201';"
                    "DELETE FROM sys_log_login WHERE computer LIKE '<离线>%'");
    }
}

// The server stored a chunk of login rows and its answer was lost: the
// next run sends the chunk again and every row is on the server once, as
// the hand-overs and bills are.
TEST_F(ServerStopTest, LoginsWhoseAnswerWasLostLandOnce)
{
    recordOffline();
    tovix::testing::DroppingHop hop(tcp->port(), QStringLiteral("INSERT INTO SYS_LOG_LOGIN"));
    tovix::net::TcpClient hopClient;
    connectClient(hopClient, hop.port());
    SyncCalls calls;
    SyncEngine first(calls, kWarehouse, kTerminal);
    EXPECT_FALSE(first.upload());
    EXPECT_TRUE(hop.dropped());
    // The first chunk: 100 rows, one without a begin date.
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM sys_log_login WHERE computer LIKE '<离线>%'"), 99);
    EXPECT_EQ(localCount("SYS_LOG_LOGIN"), 120);

    tovix::basekit::resetDataConnections();
    hopClient.disconnect();
    connectClient(client);
    tovix::basekit::U_glo().ftj = false; // the lost connection took the till offline
    SyncEngine again(calls, kWarehouse, kTerminal);
    ASSERT_TRUE(again.upload()) << again.error().toStdString();
    expectUploadedOnce();
}

} // namespace
