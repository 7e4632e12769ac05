// Connections over TCP: silent re-login, shared cashier frames, heartbeats, malformed frames, calls cut by a client or a stop.
#include "platform/dataserver/tests/server_fixture.h"

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

TEST_F(DataServerTest, ReconnectRepeatsLoginInvisibly)
{
    auto c = loggedIn();
    const quint16 port = server->port();
    server.reset(); // server restart: the idle connection dies
    startServer(port);
    Response r = c->call(queryRequest(QStringLiteral("SELECT COUNT(*) AS N FROM D1007")));
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    EXPECT_EQ(r.rows->rows[0][0].toInt(), 1);
    // Dropped by the caller (the heartbeat's failure path): the next call logs in again.
    c->disconnect();
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('A1')"))).text, QStringLiteral("Y"));
}

// A plain answer larger than the server's frame goes in several frames and
// arrives whole; before, the call failed as "too large to send".
TEST_F(DataServerTest, APlainAnswerLargerThanAFrameArrivesWhole)
{
    server.reset();
    startServer(0, [](TcpServerOptions &t) { t.plainFrameBytes = 64 << 10; });
    const QString sql = numberedRowsSql(40000);
    const tovix::ResultSet direct = rows(sql);
    auto c = loggedIn();
    const Response r = c->call(queryRequest(sql));
    ASSERT_TRUE(r.ok() && r.rows) << r.text.toStdString();
    EXPECT_TRUE(r.rows->rows == direct.rows);
    // the connection goes on with the next call
    const Response next = c->call(queryRequest(QStringLiteral("SELECT 7 AS N")));
    ASSERT_TRUE(next.ok() && next.rows) << next.text.toStdString();
    EXPECT_EQ(next.rows->rows.size(), 1u);
}

// A large answer goes plain to a client on this host that reads plain
// answers, compressed to one that does not ask (an older client); the
// channel reads either, and every row arrives.
TEST_F(DataServerTest, LargeAnswersGoPlainToLocalClientsThatAskForThem)
{
    const QString sql = numberedRowsSql(15000);
    const tovix::ResultSet direct = rows(sql);
    ASSERT_EQ(direct.rows.size(), 15000u);
    const struct {
        quint8 flags;
        bool plain;
    } cases[] = {{0, false}, {FlagPlainAnswer, true}, {quint8(FlagPlainAnswer | Flag1), true}};
    for (const auto &c : cases) {
        const int fd = rawSocket();
        ASSERT_TRUE(rawLogin(fd));
        Request q = queryRequest(sql);
        q.id = 7;
        q.flags = c.flags;
        ASSERT_TRUE(send(fd, encodeRequest(q)));
        char header[4];
        quint32 n = 0;
        ASSERT_EQ(net::readExact(fd, header, 4, 5000), net::IoResult::Ok);
        ASSERT_TRUE(frameLength(header, &n, kMaxPlainBody));
        QByteArray body(qsizetype(n), Qt::Uninitialized);
        ASSERT_EQ(net::readExact(fd, body.data(), n, 5000), net::IoResult::Ok);
        ::close(fd);
        EXPECT_EQ(body.at(0) == '\0', c.plain) << int(c.flags);
        const Response a = decodeResponseBody(body);
        ASSERT_TRUE(a.ok() && a.rows) << a.text.toStdString();
        EXPECT_EQ(a.id, 7u);
        EXPECT_TRUE(a.rows->rows == direct.rows) << int(c.flags);
    }
    auto c = loggedIn();
    const Response r = c->call(queryRequest(sql));
    ASSERT_TRUE(r.ok() && r.rows) << r.text.toStdString();
    EXPECT_TRUE(r.rows->rows == direct.rows);
}

// A gather write sends its pieces as one stream, whatever their number
// (more than one call may take), their sizes (empty ones among them) and
// however much of them each call takes.
TEST(SocketIo, GatherWriteSendsEveryPieceInOrder)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::mt19937 random(5);
    QByteArray all;
    std::vector<QByteArray> parts;
    for (int i = 0; i < 3000; ++i) {
        const int n = i % 11 == 0 ? 0 : int(random() % (i % 97 == 0 ? 200000 : 300));
        parts.push_back(QByteArray(n, char('a' + i % 26)));
        all += parts.back();
    }
    std::vector<iovec> pieces;
    for (const QByteArray &p : parts)
        pieces.push_back({const_cast<char *>(p.constData()), size_t(p.size())});
    net::IoResult sent = net::IoResult::Error;
    std::thread writer([&] { sent = net::writeAll(fds[0], pieces, 5000); });
    QByteArray got(all.size(), Qt::Uninitialized);
    EXPECT_EQ(net::readExact(fds[1], got.data(), size_t(got.size()), 5000), net::IoResult::Ok);
    writer.join();
    EXPECT_EQ(sent, net::IoResult::Ok);
    EXPECT_TRUE(got == all);
    ::close(fds[1]);
    EXPECT_EQ(net::writeAll(fds[0], pieces, 1000), net::IoResult::Closed);
    ::close(fds[0]);
}

TEST_F(DataServerTest, CashierFramesShareTheConnection)
{
    auto c = loggedIn();
    QString error;
    QStringList connect{QStringLiteral("Connect"), QStringLiteral("001 张三"), QStringLiteral("RV 3.05"), QStringLiteral("0"),
                        QStringLiteral("F4C87DFD97E1253F"), QStringLiteral("*"), QStringLiteral("GUID1"), {}, {}, {}};
    QStringList beat{QStringLiteral("0")};
    for (int i = 0; i < 9; ++i)
        beat << QString();
    ASSERT_TRUE(c->sendFrame(cashierFrame(connect), &error));
    ASSERT_TRUE(c->sendFrame(cashierFrame(beat), &error));
    ASSERT_TRUE(c->sendFrame(cashierFrame(beat), &error));
    EXPECT_TRUE(c->call(queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
    const auto list = service->clients();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].announcedUser, QStringLiteral("001 张三"));
    EXPECT_EQ(list[0].guid, QStringLiteral("GUID1"));
    EXPECT_EQ(list[0].heartbeats, 2u);
    EXPECT_EQ(list[0].user, QStringLiteral("001"));
    EXPECT_TRUE(list[0].authenticated);
}

TEST_F(DataServerTest, HeartbeatsAllowedBeforeLogin)
{
    auto c = channel();
    QString error;
    QStringList beat{QStringLiteral("00")};
    for (int i = 0; i < 9; ++i)
        beat << QString();
    ASSERT_TRUE(c->sendFrame(cashierFrame(beat), &error));
    EXPECT_TRUE(c->call(loginRequest()).authenticated);
}

TEST_F(DataServerTest, MalformedFramesCloseOnlyThatConnection)
{
    auto good = loggedIn();
    const QByteArray valid = encodeRequest(loginRequest());
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray badZlib = valid;
    for (qsizetype i = 10; i < badZlib.size(); ++i)
        badZlib[i] = char(0xA5);
    const Case cases[] = {
        {"zero length", QByteArray("\0\0\0\0", 4)},
        {"oversize", QByteArray("\x7f\0\0\0", 4)},
        {"negative length", QByteArray("\xff\xff\xff\xf0", 4)},
        {"not zlib", QByteArray("\0\0\0\x05hello", 9)},
        {"damaged zlib", badZlib},
        {"wrong length, too short", [&] { QByteArray b = valid; b[3] = char(b[3] - 2); return b; }()},
        {"message that is not one", encodeResponse(Response{})},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        int fd = rawSocket();
        ASSERT_EQ(net::writeAll(fd, k.bytes.constData(), size_t(k.bytes.size()), 1000), net::IoResult::Ok);
        EXPECT_TRUE(closedByServer(fd));
        ::close(fd);
        EXPECT_TRUE(good->call(queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
    }
    // Truncated: the frame never completes.
    int fd = rawSocket();
    ASSERT_EQ(net::writeAll(fd, valid.constData(), size_t(valid.size() - 5), 1000), net::IoResult::Ok);
    EXPECT_TRUE(closedByServer(fd));
    ::close(fd);
    EXPECT_TRUE(good->call(queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
}

// A call without time-out ends soon after its client has gone and when the
// server stops, whatever it runs; the stop itself takes a few seconds at most.
TEST_F(DataServerTest, LongCallEndsWhenItsClientGoesOrTheServerStops)
{
    const struct {
        const char *name;
        bool stopServer; // else the client closes its connection
    } cases[] = {{"client gone", false}, {"server stops", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!server)
            startServer(0);
        int fd = rawSocket();
        ASSERT_TRUE(rawLogin(fd));
        db->sleepMsPerCall = 20000;
        Request slow = execRequest(QStringLiteral("/*slow*/ INSERT INTO D712 (NOID, S1) VALUES ('L1', 1)"));
        slow.flags = FlagNoTimeout;
        const int before = db->calls;
        const QByteArray exec = encodeRequest(slow);
        ASSERT_EQ(net::writeAll(fd, exec.constData(), size_t(exec.size()), 1000), net::IoResult::Ok);
        while (db->calls == before)
            std::this_thread::yield();
        const auto t0 = std::chrono::steady_clock::now();
        if (c.stopServer) {
            server->stop();
            EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8));
            server.reset();
        } else {
            ::close(fd);
            fd = -1;
        }
        while (service->sessionsInUse() > 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(8))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(service->sessionsInUse(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8));
        db->sleepMsPerCall = 0;
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM D712 WHERE NOID = 'L1'")).rows[0][0].toInt(), 0);
    }
}

TEST_F(DataServerTest, ClientDropInTheMiddleOfACall)
{
    int fd = rawSocket();
    ASSERT_TRUE(rawLogin(fd));
    db->sleepMsPerCall = 500;
    QByteArray exec = encodeRequest(execRequest(QStringLiteral("/*slow*/ INSERT INTO D712 (NOID, S1) VALUES ('1', 1); INSERT INTO D712 (NOID, S1) VALUES ('2', 2)"),
                                                QStringLiteral("Add"), QStringLiteral("1")));
    ASSERT_EQ(net::writeAll(fd, exec.constData(), size_t(exec.size()), 1000), net::IoResult::Ok);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    db->sleepMsPerCall = 0;
    const int count = rows(QStringLiteral("SELECT COUNT(*) FROM D712")).rows[0][0].toInt();
    EXPECT_TRUE(count == 0 || count == 2) << count;
}

TEST_F(DataServerTest, HeartbeatKeepsBeatingDuringALongCall)
{
    tovix::net::TcpClient shared; // the till's data connection
    shared.setHost(QStringLiteral("127.0.0.1"));
    shared.setPort(server->port());
    TcpChannel till(&shared);
    ASSERT_TRUE(till.call(loginRequest()).authenticated);
    db->sleepMsPerCall = 3000; // a long report
    const int before = db->calls;
    std::atomic<bool> callDone{false};
    Response report;
    std::thread ui([&] {
        report = till.call(queryRequest(QStringLiteral("/*slow*/ SELECT CK_NAME FROM D1007")));
        callDone = true;
    });
    while (db->calls == before)
        std::this_thread::yield();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tovix::net::sendHeartbeat(shared), tovix::net::HeartbeatResult::SentAside) << i;
        EXPECT_FALSE(callDone) << i;
    }
    ui.join();
    db->sleepMsPerCall = 0;
    ASSERT_TRUE(report.ok()) << report.text.toStdString();
    EXPECT_EQ(report.rows->rows[0][0].toString(), QStringLiteral("总仓"));
    EXPECT_EQ(tovix::net::sendHeartbeat(shared), tovix::net::HeartbeatResult::Sent);
    EXPECT_TRUE(till.call(queryRequest(QStringLiteral("SELECT 1 AS X"))).ok());
}

} // namespace
