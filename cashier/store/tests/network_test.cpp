// The networked edition: the routing against a real data server on loopback
// that goes away and comes back, a server that never answers, and the
// heartbeat with its frames on the wire.
#include "cashier/store/tests/networked_fixture.h"
#include "cashier/store/thread_net.h"
#include "platform/core/clock.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/protocol.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/net/frame.h"
#include "platform/net/tcp_client.h"
#include "tests/support/frame_commands.h"
#include "tests/support/local_server.h"
#include "tests/support/qt_printers.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;

namespace {

// A data server that takes the login and then never answers a call.
class SilentAfterLogin {
public:
    SilentAfterLogin()
        : thread_([this] { serve(); })
    {
    }
    ~SilentAfterLogin()
    {
        stop_ = true;
        thread_.join();
    }
    int port() const { return peer_.port(); }
    int execs() const { return execs_; }
    // the time-out and the flags of the last call
    int timeout() const { return timeout_; }
    int flags() const { return flags_; }

private:
    void serve()
    {
        if (!peer_.accept(10000))
            return;
        while (!stop_) {
            const QByteArray header = peer_.read(4, 100);
            if (header.size() < 4)
                continue;
            quint32 length = 0;
            if (!tovix::dataserver::frameLength(header.constData(), &length))
                return;
            const auto frame = tovix::dataserver::classifyFrame(peer_.read(length));
            if (frame.kind != tovix::dataserver::InboundFrame::Message)
                continue;
            const tovix::dataserver::Request q = tovix::dataserver::decodeRequest(frame.payload);
            if (q.type == tovix::dataserver::MessageType::Exec || q.type == tovix::dataserver::MessageType::Query) {
                timeout_ = q.timeoutSeconds;
                flags_ = q.flags;
                ++execs_;
                continue;
            }
            tovix::dataserver::Response a = tovix::dataserver::answerTo(q, tovix::dataserver::Status::Ok,
                                                            q.type == tovix::dataserver::MessageType::Challenge
                                                                ? tovix::dataserver::newNonce()
                                                                : QStringLiteral("Y"));
            if (q.type == tovix::dataserver::MessageType::Login) {
                a.authenticated = true;
                a.rows = tovix::ResultSet{};
            }
            peer_.write(tovix::dataserver::encodeResponse(a));
        }
    }

    tovix::testing::LocalServer peer_;
    std::atomic<bool> stop_{false};
    std::atomic<int> execs_{0};
    std::atomic<int> timeout_{-1};
    std::atomic<int> flags_{-1};
    std::thread thread_;
};

using tovix::testing::NetworkedStoreTest;

const QString kBill = QStringLiteral("INSERT INTO D712 (NOID, ZD_ID) VALUES ('10110000001', '101')");

} // namespace

// What PosExec answers and where the batch lands, by the server's answer.
TEST_F(NetworkedStoreTest, PosExecKeepsBusinessRefusalsAndGoesOfflineOnOtherFailures)
{
    struct Case {
        const char *name;
        QString sql;
        bool serverDown, mustOnline;
        QString answer;   // "Y", a text the answer holds, or "" for the offline refusal
        bool onServer, onLocal, offline;
    };
    const auto refused = [](const char *text) {
        return kBill + QStringLiteral(" RAISERROR('%1', 16, 1)").arg(QString::fromUtf8(text));
    };
    const QString shiftTotals = QStringLiteral(
        "INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BDATE, BMONEY) VALUES ('101', '1', '01', '01', '2026-12-13', 0)");
    const std::vector<Case> cases = {
        {"stored", kBill, false, false, "Y", true, false, false},
        {"period closed", refused("单据日期不在当前进销存期间内"), false, false, "期间", false, false, false},
        {"stock short", refused("库存不足:商品库存不允许为负数!"), false, false, "库存不足", false, false, false},
        {"lock wait", refused("已超过了锁请求超时时段。"), false, false, "锁", false, false, false},
        {"card uses", refused("消费次数不够"), false, false, "消费次数", false, false, false},
        {"number taken", kBill + QStringLiteral(" ") + kBill, false, false, "PK_D712", false, false, false},
        // a table only the local store has: the server refuses, the till goes offline and stores it
        {"other server failure", shiftTotals, false, false, "Y", false, false, true},
        {"server gone", kBill, true, false, "Y", false, true, true},
        {"server gone, must be online", kBill, true, true, "", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!tcp)
            startServer(quint16(client.port()));
        server->run("DELETE FROM D712");
        local("DELETE FROM D712");
        local("DELETE FROM DB_INFO");
        U_glo().ftj = false;
        shown.clear();
        if (c.serverDown)
            stopServer();
        const QString answer = PosExec("719", "", "Add", c.sql, c.mustOnline, false, false, false);
        if (c.answer.isEmpty())
            EXPECT_EQ(answer, offlineRefusalText());
        else if (c.answer == QLatin1String("Y"))
            EXPECT_EQ(answer, QStringLiteral("Y"));
        else
            EXPECT_NE(answer.indexOf(c.answer), -1) << answer.toStdString();
        EXPECT_EQ(remote("select count(*) from D712"), Rows{{c.onServer ? "1" : "0"}});
        EXPECT_EQ(local("select count(*) from D712"), Rows{{c.onLocal ? "1" : "0"}});
        EXPECT_EQ(bool(U_glo().ftj), c.offline);
        EXPECT_EQ(shown, c.offline ? std::vector<bool>{false} : std::vector<bool>{});
    }
    EXPECT_EQ(local("select count(*) from DB_INFO"), Rows{{"0"}});
}

TEST_F(NetworkedStoreTest, PosOpenFallsBackToTheStoreWithItsPreparation)
{
    local("INSERT INTO D1801DW (ADW, T, WL_ID, DW_ID, ABASE, SJ, VIPSJ, CGJ, TM) VALUES (1, 0, '00001', '01', 1, 3, 2.8, 2, '690')");
    U_glo().G_JMPTIME = QDateTime();
    tovix::ResultSet rs;
    EXPECT_EQ(PosOpen(rs, QStringLiteral("select count(*) as N from D712")), 1);
    EXPECT_TRUE(U_glo().G_JMPTIME.load().isValid()); // a call that went through counts as activity
    stopServer();
    EXPECT_EQ(PosOpen(rs, QStringLiteral("exec SYS_POS @TM='690'"), false,
                      QStringLiteral("delete from d1801dwtmp; insert into d1801dwtmp select * from d1801dw"),
                      QStringLiteral("select TM, SJ from d1801dwtmp")),
              1);
    EXPECT_EQ(tovix::testing::rowsOf(rs), (Rows{{"690", "3"}}));
    EXPECT_TRUE(U_glo().ftj);
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_EQ(local("select count(*) from d1801dwtmp"), Rows{{"1"}});
}

// A server that takes the login and never answers the call is given up
// after the call's time-out plus 10 s, without sending the bill twice; the
// bill is then stored locally.
TEST_F(NetworkedStoreTest, ServerThatNeverAnswersIsGivenUp)
{
    SilentAfterLogin silent;
    tovix::net::TcpClient other;
    other.setHost(QStringLiteral("127.0.0.1"));
    other.setPort(silent.port());
    U_glo().G_DBTCP = &other;
    tovix::basekit::resetDataConnections();
    tovix::ResultSet login;
    ASSERT_EQ(tovix::basekit::ThrGetLogin(login, QStringLiteral("TEST"), tovix::basekit::GetMD5(QStringLiteral("test")),
                                          QStringLiteral("TEST"), QStringLiteral("TEST")),
              1);
    holder->setPosTimeoutSeconds(1);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(PosExec("719", "", "Add", kBill, false, false, false, false), QStringLiteral("Y"));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(11));
    EXPECT_EQ(silent.execs(), 1);
    EXPECT_EQ(silent.timeout(), 1);
    EXPECT_EQ(silent.flags() & tovix::dataserver::FlagNoTimeout, 0);
    EXPECT_TRUE(U_glo().ftj);
    EXPECT_EQ(local("select count(*) from D712"), Rows{{"1"}});
    tovix::basekit::resetDataConnections();
    U_glo().G_DBTCP = &client;
}

// One pass of the heartbeat, by the login, the quiet time and the server.
TEST_F(NetworkedStoreTest, HeartbeatSwitchesWithTheServer)
{
    const QDateTime now = tovix::now();
    tovix::ScopedClock pinned(std::make_shared<tovix::FixedClock>(now));
    TThread_Net beat({}, [this](bool online) { holder->showConnectionState(online); });
    using Pass = TThread_Net::Pass;
    auto &g = U_glo();
    ASSERT_TRUE(client.connected());

    g.G_JMPTIME = now.addSecs(-30);
    EXPECT_EQ(beat.runPass(), Pass::Skipped); // used within 30 s
    g.G_JMPTIME = now.addSecs(-31);
    EXPECT_EQ(beat.runPass(), Pass::Online);
    EXPECT_EQ(g.G_JMPTIME.load(), now);

    g.ftjlogin = false; // offline login or gone offline by hand
    g.G_JMPTIME = now.addSecs(-60);
    EXPECT_EQ(beat.runPass(), Pass::Skipped);
    g.ftjlogin = true;
    g.floginflag = false;
    EXPECT_EQ(beat.runPass(), Pass::Skipped);
    g.floginflag = true;

    shown.clear();
    stopServer();
    EXPECT_EQ(beat.runPass(), Pass::Offline);
    EXPECT_TRUE(g.ftj);
    EXPECT_EQ(shown.back(), false);
    EXPECT_EQ(PosExec("719", "", "Add", kBill, false, false, false, false), QStringLiteral("Y"));
    EXPECT_EQ(local("select count(*) from D712"), Rows{{"1"}});

    startServer(quint16(client.port()));
    EXPECT_EQ(beat.runPass(), Pass::Online);
    EXPECT_FALSE(g.ftj);
    EXPECT_EQ(shown.back(), true);
    // the next call logs in again on the heartbeat's connection by itself
    EXPECT_EQ(PosExec("719", "", "Add", kBill, false, false, false, false), QStringLiteral("Y"));
    EXPECT_EQ(remote("select count(*) from D712"), Rows{{"1"}});
}

// A pass that throws leaves a line in the log and the heartbeat beats on.
TEST_F(NetworkedStoreTest, HeartbeatLogsAFailedPassAndGoesOn)
{
    std::mutex m;
    QStringList logged;
    HeartbeatOptions o;
    o.interval = std::chrono::milliseconds(10);
    o.quietSeconds = -1; // every pass sends, however recent the last
    U_glo().G_JMPTIME = QDateTime();
    TThread_Net beat(
        o, [](bool) { throw std::runtime_error("display gone"); },
        [&](const QString &why) {
            std::lock_guard lock(m);
            logged << why;
        });
    beat.start();
    const auto count = [&] {
        std::lock_guard lock(m);
        return logged.size();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return count() >= 2; }, 10000)); // the second pass came after the first failed
    EXPECT_TRUE(beat.running());
    beat.Terminate();
    beat.waitFor();
    std::lock_guard lock(m);
    EXPECT_EQ(logged.value(0), QStringLiteral("heartbeat pass failed: display gone"));
}

// The frames the heartbeat sends, seen by a peer that only listens.
TEST_F(NetworkedStoreTest, HeartbeatFramesOnTheWire)
{
    tovix::testing::LocalServer peer;
    tovix::net::TcpClient other;
    other.setHost(QStringLiteral("127.0.0.1"));
    other.setPort(peer.port());
    U_glo().G_DBTCP = &other;
    TThread_Net beat({}, [](bool) {});

    U_glo().ftjlogin = false;
    EXPECT_EQ(beat.runPass(), TThread_Net::Pass::Skipped);
    EXPECT_FALSE(peer.accept(200)); // nothing, even though the server is there

    U_glo().ftjlogin = true;
    U_glo().ftj = true;
    EXPECT_EQ(beat.runPass(), TThread_Net::Pass::Online);
    ASSERT_TRUE(peer.accept());
    EXPECT_EQ(tovix::testing::frameCommands(peer.readAll()), (QStringList{"Connect", "0"}));
    EXPECT_FALSE(U_glo().ftj);
    other.disconnect();
    U_glo().G_DBTCP = &client;
}

// The connected callback starts one heartbeat for the run; it tells the
// display on the user-interface thread; a stop request ends it.
TEST_F(NetworkedStoreTest, HeartbeatStartsOnceAndReportsOnTheUserInterfaceThread)
{
    std::vector<QThread *> threads;
    holder->setConnectionDisplay([&](bool online) {
        shown.push_back(online);
        threads.push_back(QThread::currentThread());
    });
    HeartbeatOptions o;
    o.interval = std::chrono::milliseconds(20);
    holder->setHeartbeatOptions(o);
    holder->watchConnection(client);
    EXPECT_EQ(holder->ThreadNet(), nullptr);
    U_glo().G_JMPTIME = QDateTime(); // never used: the first pass sends

    const auto online = [&] { return std::find(shown.begin(), shown.end(), true) != shown.end(); };
    {
        std::lock_guard lock(client.lock());
        ASSERT_TRUE(client.connectWithTimeout(2000)); // drops the login's connection first: shows offline
    }
    TThread_Net *first = holder->ThreadNet();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(online, 10000));

    shown.clear();
    {
        std::lock_guard lock(client.lock());
        client.disconnect();
    }
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_FALSE(U_glo().ftj); // the disconnect alone changes only the display
    EXPECT_TRUE(QTest::qWaitFor(online, 10000)); // the heartbeat connected it again
    EXPECT_EQ(holder->ThreadNet(), first);
    for (QThread *t : threads)
        EXPECT_EQ(t, QThread::currentThread());

    holder->stopHeartbeat();
    EXPECT_FALSE(first->running());
}

TEST_F(NetworkedStoreTest, StopRequestEndsTheHeartbeatWithoutWaitingOutItsSleep)
{
    HeartbeatOptions o;
    o.interval = std::chrono::hours(1);
    holder->setHeartbeatOptions(o);
    holder->IdTCPClient2Connected();
    ASSERT_NE(holder->ThreadNet(), nullptr);
    EXPECT_TRUE(holder->ThreadNet()->running());
    holder->stopHeartbeat(); // returns: the sleep is cut short
    EXPECT_FALSE(holder->ThreadNet()->running());
}

// Going offline by hand drops the connection and silences the heartbeat
// until the next online login, even though the server is there.
TEST_F(NetworkedStoreTest, OfflineByHandSilencesTheHeartbeat)
{
    TThread_Net beat({}, [](bool) {});
    holder->goOfflineByHand();
    EXPECT_TRUE(U_glo().ftj);
    EXPECT_FALSE(U_glo().ftjlogin);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_EQ(beat.runPass(), TThread_Net::Pass::Skipped);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(PosExec("719", "", "Add", kBill, false, false, false, false), QStringLiteral("Y"));
    EXPECT_EQ(local("select count(*) from D712"), Rows{{"1"}});
    EXPECT_EQ(remote("select count(*) from D712"), Rows{{"0"}});
}
