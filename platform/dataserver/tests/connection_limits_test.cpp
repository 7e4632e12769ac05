// The TCP server's limits: deadlines, frame sizes before login, room for tills, per-address limits, frame memory.
#include "platform/dataserver/tests/server_fixture.h"

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

TEST_F(DataServerTest, PeersNotLoggedInAreDroppedAtTheDeadline)
{
    server.reset();
    startServer(0, [](TcpServerOptions &t) { t.loginTimeoutMs = 600; });
    auto till = loggedIn();
    const quint64 tillId = service->clients().at(0).id;
    int silent = rawSocket(); // connects and never sends
    int beatOnce = rawSocket(); // one heartbeat, then nothing
    int beating = rawSocket(); // a heartbeat every 100 ms, never a login
    QStringList beat{QStringLiteral("0")};
    for (int i = 0; i < 9; ++i)
        beat << QString();
    const QByteArray frame = cashierFrame(beat);
    ASSERT_TRUE(send(beatOnce, frame));
    // A till whose connection its heartbeat opened again: not logged in on it yet.
    tovix::net::TcpClient shared;
    shared.setHost(QStringLiteral("127.0.0.1"));
    shared.setPort(server->port());
    TcpChannel reopened(&shared);
    ASSERT_TRUE(reopened.call(loginRequest()).authenticated);
    ASSERT_EQ(tovix::net::sendHeartbeat(shared), tovix::net::HeartbeatResult::Sent);
    shared.disconnect();
    ASSERT_EQ(tovix::net::sendHeartbeat(shared), tovix::net::HeartbeatResult::Sent);

    bool beatingClosed = false;
    for (int i = 0; i < 30 && !beatingClosed; ++i) {
        beatingClosed = !send(beating, frame) || closedByServer(beating, 100);
    }
    EXPECT_TRUE(beatingClosed); // within 3 s, though never silent for long
    EXPECT_TRUE(closedByServer(silent));
    EXPECT_TRUE(closedByServer(beatOnce));
    ::close(silent);
    ::close(beatOnce);
    ::close(beating);
    // The logged-in till idled just as long and keeps its connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(till->call(queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
    bool tillKept = false;
    for (const ClientInfo &c : service->clients())
        tillKept = tillKept || (c.id == tillId && c.authenticated && c.requests == 3); // challenge, login, query
    EXPECT_TRUE(tillKept);
    // The reopened connection was dropped too; the till's next save logs in again on a new one.
    EXPECT_EQ(reopened.call(execRequest(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('R1')"))).text, QStringLiteral("Y"));
    EXPECT_EQ(serverLog().count(QStringLiteral("not logged in within 0.6 s")), 4);
}

TEST_F(DataServerTest, OneDeadlineForHeaderAndBody)
{
    // Frames may take 2 s: a header that takes 1.5 s leaves the body 0.5 s.
    int fd = rawSocket();
    ASSERT_TRUE(rawLogin(fd));
    const QByteArray frame = encodeRequest(queryRequest(QStringLiteral("SELECT 1 AS X")));
    ASSERT_TRUE(send(fd, frame.left(1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(send(fd, frame.mid(1, 3)));
    const QByteArray body = frame.mid(4);
    for (qsizetype i = 0; i < body.size(); i += 8) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200 * 8 / body.size() + 1));
        if (!send(fd, body.mid(i, 8)))
            break;
    }
    EXPECT_TRUE(closedByServer(fd)); // no answer: the frame was cut at 2 s
    ::close(fd);
    EXPECT_TRUE(serverLog().contains(QStringLiteral("(incomplete frame)")));
}

TEST_F(DataServerTest, FramesBeforeLoginOnlyAsLargeAsALogin)
{
    const QString big(1 << 20, QLatin1Char('a')); // inflates from a few KiB to 1 MiB
    QStringList connect{QStringLiteral("Connect"), big.left(60000)};
    for (int i = 0; i < 8; ++i)
        connect << QString();
    QByteArray randomBytes(6000, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char &b : randomBytes)
        b = char('A' + random() % 26);
    Request padded = loginRequest();
    padded.computer = QString::fromLatin1(randomBytes); // 6 KiB that do not compress
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"32 MiB announced, nothing sent", QByteArray("\x02\0\0\0", 4)},
        {"1 MiB announced, nothing sent", QByteArray("\0\x10\0\0", 4)},
        {"a message that inflates to 1 MiB", encodeRequest(queryRequest(big))},
        {"a Connect of 60 000 characters", cashierFrame(connect)},
        {"a login of 6 KiB", encodeRequest(padded)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        int fd = rawSocket();
        ASSERT_TRUE(send(fd, k.bytes));
        EXPECT_TRUE(closedByServer(fd, 1000)); // at once, not after the frame's 2 s
        ::close(fd);
        EXPECT_EQ(server->frameMemoryInUse(), 0);
    }
    // A till still logs in, and once in may send large messages.
    auto till = loggedIn();
    Response r = till->call(queryRequest(QStringLiteral("SELECT LEN('") + big + QStringLiteral("') AS N")));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.rows->rows[0][0].toInt(), 1 << 20);
}

TEST_F(DataServerTest, LargeCallOnAConnectionTheHeartbeatOpenedLogsInFirst)
{
    tovix::net::TcpClient shared;
    shared.setHost(QStringLiteral("127.0.0.1"));
    shared.setPort(server->port());
    TcpChannel till(&shared);
    ASSERT_TRUE(till.call(loginRequest()).authenticated);
    shared.disconnect();
    ASSERT_EQ(tovix::net::sendHeartbeat(shared), tovix::net::HeartbeatResult::Sent); // opens it again
    // A bill save larger than a login: the server would refuse it before login.
    QString bill;
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i)
        bill += QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('B%1');").arg(random());
    EXPECT_EQ(till.call(execRequest(bill)).text, QStringLiteral("Y"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM D8102")).rows[0][0].toInt(), 400);
}

TEST_F(DataServerTest, FloodedConnectIsCutInTheLog)
{
    const QString forged = QStringLiteral("\n2024-01-01 00:00:00.000 client 9 10.0.0.9:1: login 001 from X accepted");
    QStringList connect{QStringLiteral("Connect"), QString(900, u'u') + forged, QString(900, u'd') + forged};
    connect << QString() << QString() << QString() << QString(900, u'g') + forged << QString() << QString() << QString();
    const QByteArray frame = cashierFrame(connect);
    int fd = rawSocket();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(send(fd, frame));
    ASSERT_TRUE(rawLogin(fd)); // after all 300 were read
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a share for one more line
    ASSERT_TRUE(send(fd, frame));
    ASSERT_TRUE(exchange(fd, queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
    ::close(fd);
    const QString log = serverLog();
    EXPECT_LT(log.size(), 40000);
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int connects = 0;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("2024-01-01"))) << line.toStdString();
        connects += line.contains(QStringLiteral(": Connect ")) ? 1 : 0;
    }
    EXPECT_GE(connects, 2);
    EXPECT_LE(connects, ServerLog::kPeerBurst + 2);
    EXPECT_TRUE(log.contains(QStringLiteral("lines of 127.0.0.1 not logged: too many")));
    EXPECT_TRUE(log.contains(QStringLiteral("uuu...")));
}

TEST_F(DataServerTest, ConnectionsHaveKeepAlive)
{
    // The kernel's table of TCP sockets shows which timer runs on the
    // server's end of an idle connection: 2 is keepalive.
    auto timerOfServerEnd = [&](int clientFd) {
        sockaddr_in own{};
        socklen_t len = sizeof own;
        ::getsockname(clientFd, reinterpret_cast<sockaddr *>(&own), &len);
        const QString local = QStringLiteral(":%1 ").arg(server->port(), 4, 16, QLatin1Char('0')).toUpper();
        const QString remote = QStringLiteral(":%1 ").arg(ntohs(own.sin_port), 4, 16, QLatin1Char('0')).toUpper();
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &raw : table.readAll().split('\n')) {
            const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
            if (f.size() > 5 && (f[1] + u' ').endsWith(local) && (f[2] + u' ').endsWith(remote))
                return f[5].section(QLatin1Char(':'), 0, 0).toInt();
        }
        return -1;
    };
    int fd = rawSocket();
    ASSERT_TRUE(rawLogin(fd));
    // Until the client's delayed ACK of the last answer arrives, the
    // retransmission timer (1) shows instead.
    int timer = timerOfServerEnd(fd);
    for (int i = 0; i < 50 && timer == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        timer = timerOfServerEnd(fd);
    }
    EXPECT_EQ(timer, 2);
    ::close(fd);
}

TEST_F(DataServerTest, IdlePeersMakeRoomForTills)
{
    server.reset();
    startServer(0, [](TcpServerOptions &t) {
        t.maxClients = 4;
        t.maxPendingPerAddress = 0;
    });
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(rawSocket());
    // Every place is taken by a peer that has not logged in: a till still gets in.
    auto till = loggedIn();
    EXPECT_TRUE(closedByServer(idle[0], 1000)); // the one that waited longest
    EXPECT_TRUE(serverLogGets(QStringLiteral("not logged in, closed to make room for a new connection")));
    std::vector<std::unique_ptr<TcpChannel>> tills;
    for (int i = 0; i < 3; ++i)
        tills.push_back(loggedIn());
    // All four places logged in: a fifth connection is refused, the tills keep working.
    int fifth = rawSocket();
    EXPECT_TRUE(closedByServer(fifth, 1000));
    for (const auto &t : tills)
        EXPECT_TRUE(t->call(queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
    for (int fd : idle)
        ::close(fd);
    ::close(fifth);
}

TEST_F(DataServerTest, PeersNotLoggedInLimitedPerAddress)
{
    server.reset();
    startServer(0, [](TcpServerOptions &t) { t.maxPendingPerAddress = 2; });
    int a = rawSocket(), b = rawSocket();
    int c = rawSocket(); // a third from 127.0.0.1 is refused
    EXPECT_TRUE(closedByServer(c, 1000));
    int other = rawSocketFrom("127.0.0.2");
    EXPECT_TRUE(rawLogin(other));
    // Once one logs in it no longer counts against its address.
    EXPECT_TRUE(rawLogin(a));
    int d = rawSocket();
    EXPECT_TRUE(rawLogin(d));
    for (int fd : {a, b, c, d, other})
        ::close(fd);
}

TEST_F(DataServerTest, FrameMemoryBoundsAllConnections)
{
    server.reset();
    startServer(0, [](TcpServerOptions &t) { t.frameMemoryBytes = 256 << 10; });
    auto till = loggedIn();
    const QString big(1 << 20, QLatin1Char('a'));
    Response r = till->call(queryRequest(QStringLiteral("SELECT LEN('") + big + QStringLiteral("') AS N")));
    EXPECT_FALSE(r.ok()); // it would need more than all there is
    EXPECT_EQ(server->frameMemoryInUse(), 0);
    r = till->call(queryRequest(QStringLiteral("SELECT LEN('") + big.left(100000) + QStringLiteral("') AS N")));
    ASSERT_TRUE(r.ok()) << r.text.toStdString() << serverLog().toStdString();
    EXPECT_EQ(r.rows->rows[0][0].toInt(), 100000);
}

TEST(ByteBudgetTest, TakersWaitForWhatOthersGiveBack)
{
    using namespace std::chrono_literals;
    ByteBudget budget(100);
    const auto soon = [] { return ByteBudget::Clock::now() + 50ms; };
    EXPECT_FALSE(budget.take(101, soon()));
    EXPECT_TRUE(budget.take(60, soon()));
    EXPECT_FALSE(budget.take(50, soon())); // time runs out
    std::thread giver([&] {
        std::this_thread::sleep_for(100ms);
        budget.give(60);
    });
    EXPECT_TRUE(budget.take(50, ByteBudget::Clock::now() + 5s));
    giver.join();
    EXPECT_EQ(budget.inUse(), 50);
    std::thread closer([&] {
        std::this_thread::sleep_for(100ms);
        budget.setClosed(true);
    });
    EXPECT_FALSE(budget.take(80, ByteBudget::Clock::now() + 5s)); // closing wakes the waiter
    closer.join();
}

} // namespace
