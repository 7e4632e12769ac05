#include "platform/dataserver/tests/fake_engine.h"
#include "platform/net/frame.h"
#include "platform/net/heartbeat.h"
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/instance_lock.h"
#include "platform/dataserver/socket_io.h"
#include "platform/dataserver/tcp_server.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tovix::data;
using namespace tovix::data::testing;

namespace {

const QDate kToday(2024, 3, 5);

QByteArray cashierFrame(const QStringList &parts)
{
    tovix::net::MessageFields f;
    for (int i = 0; i < 9; ++i)
        f[size_t(i)] = parts.value(i + 1);
    return tovix::net::encodeFrame(parts.value(0), f);
}

Request loginRequest(const QString &user = QStringLiteral("001"), const QString &password = QStringLiteral("abc"),
                     const QString &adapter = QStringLiteral("AA-BB"))
{
    Request q;
    q.type = MessageType::Login;
    q.user = user;
    q.digest = digestOf(password);
    q.database = QStringLiteral("RV");
    q.adapter = adapter;
    q.computer = QStringLiteral("POS:TILL1");
    return q;
}

Request queryRequest(const QString &sql)
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = QStringLiteral("719");
    q.sql = sql;
    return q;
}

Request execRequest(const QString &sql, const QString &op = {}, const QString &key = {}, const QString &mod = QStringLiteral("201"))
{
    Request q;
    q.type = MessageType::Exec;
    q.moduleId = mod;
    q.key = key;
    q.operation = op;
    q.sql = sql;
    return q;
}

Request numberRequest(const QString &mod, const QString &group = {}, int digits = 0)
{
    Request q;
    q.type = MessageType::NextNumber;
    q.moduleId = mod;
    q.group = group;
    q.digits = digits;
    return q;
}

class DataServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.db"));
        createFixture(path);
        db = std::make_unique<FakeDatabase>(path);
        ServiceOptions o;
        o.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("server.log")));
        o.now = [] { return QDateTime(kToday, QTime(23, 59, 59)); };
        o.loginDelayMs = 10; // refused logins below slow the next ones a little only
        o.loginDelayMaxMs = 80;
        service = std::make_unique<DataService>([this] { return db->newSession(); }, o);
        startServer(0);
    }
    void TearDown() override
    {
        server.reset();
        service.reset();
    }
    void startServer(quint16 port, const std::function<void(TcpServerOptions &)> &tune = {})
    {
        TcpServerOptions t;
        t.bindAddress = QStringLiteral("127.0.0.1");
        t.port = port;
        t.frameTimeoutMs = 2000;
        t.loginTimeoutMs = 10000;
        if (tune)
            tune(t);
        server = std::make_unique<TcpServer>(*service, t);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
    }
    std::unique_ptr<TcpChannel> channel()
    {
        TcpChannelOptions o;
        o.connectTimeoutMs = 2000;
        o.defaultWaitSeconds = 20;
        o.graceSeconds = 2;
        auto c = std::make_unique<TcpChannel>(nullptr, o);
        c->setEndpoint(QStringLiteral("127.0.0.1"), server->port());
        return c;
    }
    std::unique_ptr<TcpChannel> loggedIn()
    {
        auto c = channel();
        Response r = c->call(loginRequest());
        EXPECT_TRUE(r.ok() && r.authenticated) << r.text.toStdString();
        return c;
    }
    // Direct look at the database, bypassing the server.
    tovix::sql::ResultSet rows(const QString &sql)
    {
        auto s = db->newSession();
        auto r = s->run(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows ? *r.rows : tovix::sql::ResultSet{};
    }
    int rawSocket()
    {
        QString error;
        int fd = net::connectTo(QStringLiteral("127.0.0.1"), server->port(), 2000, &error);
        EXPECT_GE(fd, 0) << error.toStdString();
        return fd;
    }
    // A connection to the server from another loopback address.
    int rawSocketFrom(const char *source)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &a.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        a.sin_port = htons(server->port());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        return fd;
    }
    static bool send(int fd, const QByteArray &bytes)
    {
        return net::writeAll(fd, bytes.constData(), size_t(bytes.size()), 2000) == net::IoResult::Ok;
    }
    // One request on a raw connection and its answer (status Transport: none came).
    static Response exchange(int fd, const Request &q)
    {
        Response none;
        none.status = Status::Transport;
        if (!send(fd, encodeRequest(q)))
            return none;
        char header[4];
        quint32 n = 0;
        if (net::readExact(fd, header, 4, 3000) != net::IoResult::Ok || !frameLength(header, &n))
            return none;
        QByteArray body(qsizetype(n), '\0');
        if (net::readExact(fd, body.data(), n, 3000) != net::IoResult::Ok)
            return none;
        return decodeResponse(classifyFrame(body).payload);
    }
    // The login a client makes on a raw connection: challenge, then answer.
    static bool rawLogin(int fd)
    {
        return loginByChallenge(loginRequest(), [fd](const Request &q) { return exchange(fd, q); }).authenticated;
    }
    static bool closedByServer(int fd, int withinMs = 3000)
    {
        char c;
        return net::readExact(fd, &c, 1, withinMs) == net::IoResult::Closed;
    }
    QString serverLog()
    {
        QFile log(dir.filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<FakeDatabase> db;
    std::unique_ptr<DataService> service;
    std::unique_ptr<TcpServer> server;
};

TEST_F(DataServerTest, UnauthenticatedPeerGetsNothingRun)
{
    auto c = channel();
    const int before = db->calls;
    for (const Request &q : {queryRequest(QStringLiteral("SELECT * FROM SYS_USER")),
                             execRequest(QStringLiteral("DELETE FROM SYS_USER"), QStringLiteral("D")),
                             numberRequest(QStringLiteral("201"))}) {
        Response r = c->call(q);
        EXPECT_EQ(r.status, Status::NotLoggedIn);
    }
    EXPECT_EQ(db->calls, before);
    // A refused login leaves the connection where it was.
    Response l = c->call(loginRequest(QStringLiteral("001"), QStringLiteral("wrong")));
    EXPECT_TRUE(l.ok());
    EXPECT_FALSE(l.authenticated);
    EXPECT_EQ(c->call(queryRequest(QStringLiteral("SELECT 1"))).status, Status::NotLoggedIn);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SYS_USER")).rows[0][0].toInt(), 2);
}

TEST_F(DataServerTest, LoginRow)
{
    struct Case {
        const char *name;
        Request login;
        bool accepted;
        QString terminal; // expected zd_id, empty = none bound
    };
    const Case cases[] = {
        {"right password, bound adapter", loginRequest(), true, QStringLiteral("101")},
        {"digest compared without case", [] { auto q = loginRequest(); q.digest = q.digest.toLower(); return q; }(), true, QStringLiteral("101")},
        {"unbound adapter", loginRequest(QStringLiteral("001"), QStringLiteral("abc"), QStringLiteral("CC-DD")), true, QString()},
        {"wrong password", loginRequest(QStringLiteral("001"), QStringLiteral("abd")), false, QString()},
        {"invalid user", loginRequest(QStringLiteral("002")), false, QString()},
        {"quote in user code", loginRequest(QStringLiteral("001' OR '1'='1")), false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ch = channel();
        Response r = ch->call(c.login);
        ASSERT_TRUE(r.ok()) << r.text.toStdString();
        ASSERT_TRUE(r.rows);
        EXPECT_EQ(r.authenticated, c.accepted);
        EXPECT_EQ(r.rows->rows.size(), c.accepted ? 1u : 0u);
        if (!c.accepted)
            continue;
        const auto &rs = *r.rows;
        const auto &row = rs.rows[0];
        EXPECT_EQ(row[size_t(rs.columnIndex(QStringLiteral("user_NAME")))].toString(), QStringLiteral("张三"));
        EXPECT_EQ(row[size_t(rs.columnIndex(QStringLiteral("POS_QS")))].toString().size(), 18);
        EXPECT_EQ(row[size_t(rs.columnIndex(QStringLiteral("PARAM")))].toString(), QStringLiteral("1,1,6"));
        EXPECT_GE(rs.columnIndex(QStringLiteral("serverdate")), 0);
        const QVariant zd = row[size_t(rs.columnIndex(QStringLiteral("zd_id")))];
        EXPECT_EQ(zd.isNull() ? QString() : zd.toString(), c.terminal);
        if (!c.terminal.isEmpty()) {
            EXPECT_EQ(row[size_t(rs.columnIndex(QStringLiteral("ck_name")))].toString(), QStringLiteral("总仓"));
        }
    }
}

TEST_F(DataServerTest, ControlCharacterInLoginFieldRefusedBeforeSql)
{
    const QString nul(QChar(0));
    struct Case {
        const char *name;
        std::function<void(Request &)> spoil;
    };
    const Case cases[] = {
        {"NUL in the user code", [&](Request &q) { q.user += nul; }},
        {"NUL in the adapter", [&](Request &q) { q.adapter = nul + q.adapter; }},
        {"NUL in the database", [&](Request &q) { q.database += nul; }},
        {"newline in the computer name", [](Request &q) { q.computer += QStringLiteral("\n2024-01-01 00:00:00.000 forged"); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Request q = loginRequest();
        k.spoil(q);
        auto c = channel();
        const int before = db->calls;
        Response r = c->call(q);
        EXPECT_EQ(db->calls, before); // no SQL ran
        EXPECT_FALSE(r.authenticated);
        EXPECT_EQ(r.status, Status::BadRequest);
        EXPECT_EQ(r.text, QStringLiteral("登录信息无效"));
        EXPECT_EQ(c->call(queryRequest(QStringLiteral("SELECT 1"))).status, Status::NotLoggedIn);
    }
    QFile log(dir.filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(text.contains(digestOf(QStringLiteral("abc")).left(8), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("\n2024-01-01")));
}

TEST_F(DataServerTest, FailedLoginQueryAnswersAFixedText)
{
    // A login whose statement fails (here: the user table is gone) tells the
    // peer nothing of the engine and keeps the digest out of the log.
    ASSERT_TRUE(db->newSession()->run(QStringLiteral("DROP TABLE SYS_USER")).ok);
    auto c = channel();
    Response r = c->call(loginRequest());
    EXPECT_FALSE(r.authenticated);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.text, QStringLiteral("登录失败"));
    QFile log(dir.filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("login query failed")));
    EXPECT_FALSE(text.contains(digestOf(QStringLiteral("abc")), Qt::CaseInsensitive));
}

TEST_F(DataServerTest, ExecWritesOperationAndErrorLogs)
{
    auto c = loggedIn();
    // Successful call with an operation word: logged with the word cut to four characters.
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 VALUES ('XS1')"), QStringLiteral("CopyAdd"), QStringLiteral("XS1"))).text,
              QStringLiteral("Y"));
    // Without an operation word: not in the operation log.
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 VALUES ('XS2')"))).text, QStringLiteral("Y"));
    auto iud = rows(QStringLiteral("SELECT eid, modid, noid, user_id, computerid, wdatetime FROM sys_LOG_IUD"));
    ASSERT_EQ(iud.rows.size(), 1u);
    EXPECT_EQ(iud.rows[0][0].toString(), QStringLiteral("Copy"));
    EXPECT_EQ(iud.rows[0][1].toInt(), 201);
    EXPECT_EQ(iud.rows[0][2].toString(), QStringLiteral("XS1"));
    EXPECT_EQ(iud.rows[0][3].toString(), QStringLiteral("001"));
    EXPECT_EQ(iud.rows[0][4].toString(), QStringLiteral("POS:TILL1"));
    EXPECT_FALSE(iud.rows[0][5].isNull());

    // A failing batch: nothing of it stays, the error log has the statement and the message.
    Request bad = execRequest(QStringLiteral("INSERT INTO D8102 VALUES ('XS3'); INSERT INTO D8102 VALUES ('XS1')"), QStringLiteral("Add"),
                              QStringLiteral("XS3"));
    bad.mark = 0xFFFF;
    bad.flags = Flag2;
    Response r = c->call(bad);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_NE(r.text, QStringLiteral("Y"));
    EXPECT_FALSE(r.text.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM D8102")).rows[0][0].toInt(), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM sys_LOG_IUD")).rows[0][0].toInt(), 1);
    auto err = rows(QStringLiteral("SELECT errid, modid, user_id, computerid, sqltext, modparam, errormessage FROM sys_LOG_ERR"));
    ASSERT_EQ(err.rows.size(), 1u);
    EXPECT_EQ(err.rows[0][0].toString(), QStringLiteral("Add"));
    EXPECT_EQ(err.rows[0][1].toInt(), 201);
    EXPECT_EQ(err.rows[0][4].toString(), bad.sql);
    EXPECT_EQ(err.rows[0][5].toString(), QStringLiteral("key=XS3 mark=65535 flags=0100"));
    EXPECT_EQ(err.rows[0][6].toString(), r.text);
}

TEST_F(DataServerTest, QueryAndItsFailure)
{
    auto c = loggedIn();
    Response r = c->call(queryRequest(QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007")));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.rows->rows.size(), 1u);
    EXPECT_EQ(r.rows->rows[0][1].toString(), QStringLiteral("总仓"));
    Response bad = c->call(queryRequest(QStringLiteral("SELECT nothing FROM nowhere")));
    EXPECT_EQ(bad.status, Status::Failed);
    EXPECT_FALSE(bad.text.isEmpty());
}

TEST_F(DataServerTest, TimeOutAnswersErrorAndLeavesNothing)
{
    auto c = loggedIn();
    db->sleepMsPerCall = 3000;
    Request q = execRequest(QStringLiteral("/*slow*/ INSERT INTO D712 VALUES ('10110000001', 5)"), QStringLiteral("Add"), QStringLiteral("10110000001"),
                            QStringLiteral("719"));
    q.timeoutSeconds = 1;
    Response r = c->call(q);
    db->sleepMsPerCall = 0;
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_NE(r.text, QStringLiteral("Y"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM D712")).rows[0][0].toInt(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM sys_LOG_IUD")).rows[0][0].toInt(), 0);
}

TEST_F(DataServerTest, DocumentNumbersBySchemeOfModule)
{
    auto c = loggedIn();
    const QDate today = kToday; // the service's clock
    struct Case {
        const char *name;
        Request request;
        QString expected;
    };
    const Case cases[] = {
        {"4: prefix, date, serial", numberRequest(QStringLiteral("201")), QStringLiteral("XS") + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("0001")},
        {"4: next one", numberRequest(QStringLiteral("201")), QStringLiteral("XS") + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("0002")},
        {"1: after the highest in the table", numberRequest(QStringLiteral("202")), QStringLiteral("CG0042")},
        {"2: prefix and year", numberRequest(QStringLiteral("203")), QStringLiteral("TH") + today.toString(QStringLiteral("yy")) + QStringLiteral("0001")},
        {"3: prefix, year, month", numberRequest(QStringLiteral("204")), QStringLiteral("RK") + today.toString(QStringLiteral("yyMM")) + QStringLiteral("0001")},
        {"5: length from the prefix column, group in front", numberRequest(QStringLiteral("101"), QStringLiteral("01")), QStringLiteral("01000001")},
        {"5: digits given", numberRequest(QStringLiteral("101"), QStringLiteral("02"), 4), QStringLiteral("020001")},
        {"unknown module", numberRequest(QStringLiteral("999")), QStringLiteral("0001")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Response r = c->call(k.request);
        ASSERT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_EQ(r.text, k.expected);
    }
}

TEST_F(DataServerTest, DocumentNumbersUniqueUnderConcurrency)
{
    constexpr int kClients = 8, kEach = 25;
    std::vector<std::vector<QString>> got(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            auto c = loggedIn();
            for (int k = 0; k < kEach; ++k) {
                Response r = c->call(numberRequest(QStringLiteral("202")));
                if (r.ok())
                    got[size_t(i)].push_back(r.text);
            }
        });
    for (auto &t : threads)
        t.join();
    std::set<QString> all;
    size_t total = 0;
    for (const auto &v : got) {
        total += v.size();
        all.insert(v.begin(), v.end());
    }
    EXPECT_EQ(total, size_t(kClients * kEach));
    EXPECT_EQ(all.size(), total);
}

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
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 VALUES ('A1')"))).text, QStringLiteral("Y"));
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
        Request slow = execRequest(QStringLiteral("/*slow*/ INSERT INTO D712 VALUES ('L1', 1)"));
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
    QByteArray exec = encodeRequest(execRequest(QStringLiteral("/*slow*/ INSERT INTO D712 VALUES ('1', 1); INSERT INTO D712 VALUES ('2', 2)"),
                                                QStringLiteral("Add"), QStringLiteral("1")));
    ASSERT_EQ(net::writeAll(fd, exec.constData(), size_t(exec.size()), 1000), net::IoResult::Ok);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    db->sleepMsPerCall = 0;
    const int count = rows(QStringLiteral("SELECT COUNT(*) FROM D712")).rows[0][0].toInt();
    EXPECT_TRUE(count == 0 || count == 2) << count;
}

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
    EXPECT_EQ(reopened.call(execRequest(QStringLiteral("INSERT INTO D8102 VALUES ('R1')"))).text, QStringLiteral("Y"));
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
    Response r = till->call(queryRequest(QStringLiteral("SELECT LENGTH('") + big + QStringLiteral("') AS N")));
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
        bill += QStringLiteral("INSERT INTO D8102 VALUES ('B%1');").arg(random());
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
    EXPECT_TRUE(serverLog().contains(QStringLiteral("not logged in, closed to make room for a new connection")));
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
    Response r = till->call(queryRequest(QStringLiteral("SELECT LENGTH('") + big + QStringLiteral("') AS N")));
    EXPECT_FALSE(r.ok()); // it would need more than all there is
    EXPECT_EQ(server->frameMemoryInUse(), 0);
    r = till->call(queryRequest(QStringLiteral("SELECT LENGTH('") + big.left(100000) + QStringLiteral("') AS N")));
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

TEST(InProcessServer, SameCallsWithoutSocket)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    createFixture(path);
    InProcessServer server(std::make_unique<FakeDatabase>(path));
    ASSERT_TRUE(server.started());
    auto c = server.connect();
    EXPECT_EQ(c->call(queryRequest(QStringLiteral("SELECT 1"))).status, Status::NotLoggedIn);
    EXPECT_TRUE(c->call(loginRequest()).authenticated);
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 VALUES ('Z1')"), QStringLiteral("Add"), QStringLiteral("Z1"))).text,
              QStringLiteral("Y"));
    Response r = c->call(queryRequest(QStringLiteral("SELECT computerid FROM sys_LOG_IUD")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rows->rows[0][0].toString(), QStringLiteral("POS:TILL1"));
}

TEST(InProcessServer, LoginThatCannotOpenASessionAnswersAFixedText)
{
    DataService service([]() -> std::unique_ptr<tovix::sql::Session> {
        throw std::runtime_error("unable to open database file /srv/shop/secret.db");
    });
    InProcessChannel c(service);
    Response r = c.call(loginRequest());
    EXPECT_FALSE(r.authenticated);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.text, QStringLiteral("登录失败"));
}

TEST(SessionPool, CallsShareEngineSessions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    createFixture(path);
    FakeDatabase db(path);
    auto waitFor = [](const std::function<bool()> &done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    auto tillStarts = [](DataService &service) {
        InProcessChannel till(service);
        EXPECT_TRUE(till.call(loginRequest()).authenticated);
        EXPECT_TRUE(till.call(queryRequest(QStringLiteral("SELECT CK_NAME FROM D1007"))).ok());
    };
    {
        SCOPED_TRACE("sessions opened ahead");
        std::atomic<int> opened{0};
        ServiceOptions o;
        o.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("server.log")));
        o.readySessions = 2;
        DataService service([&] { ++opened; return db.newSession(); }, o);
        ASSERT_TRUE(waitFor([&] { return service.idleSessions() == 2; }));
        for (int i = 0; i < 5; ++i)
            tillStarts(service); // the first calls of five tills open nothing
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(service.sessionsInUse(), 0);
    }
    {
        SCOPED_TRACE("opened when needed, then shared");
        std::atomic<int> opened{0};
        DataService service([&] { ++opened; return db.newSession(); });
        tillStarts(service);
        tillStarts(service);
        EXPECT_EQ(opened, 1);
        // A long call holds the one session: another call opens a second one.
        InProcessChannel report(service), till(service);
        ASSERT_TRUE(report.call(loginRequest()).authenticated);
        ASSERT_TRUE(till.call(loginRequest()).authenticated);
        db.sleepMsPerCall = 1500;
        const int before = db.calls;
        std::thread longCall([&] { EXPECT_TRUE(report.call(queryRequest(QStringLiteral("/*slow*/ SELECT 1"))).ok()); });
        while (db.calls == before)
            std::this_thread::yield();
        EXPECT_TRUE(till.call(queryRequest(QStringLiteral("SELECT 2"))).ok());
        longCall.join();
        db.sleepMsPerCall = 0;
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(service.idleSessions(), 2);
    }
}

TEST(InProcessServer, MissingDatabaseIsAStartError)
{
    InProcessServer server(QStringLiteral("/nonexistent/tovix.db"));
    EXPECT_FALSE(server.started());
    EXPECT_FALSE(server.startError().isEmpty());
    EXPECT_EQ(server.connect(), nullptr);
}

TEST(InstanceLockTest, HeldOncePerName)
{
    QTemporaryDir dir;
    InstanceLock a, b;
    QString error;
    EXPECT_FALSE(InstanceLock::isHeld(kServerLockName, dir.path()));
    ASSERT_TRUE(a.acquire(kServerLockName, dir.path(), &error)) << error.toStdString();
    EXPECT_TRUE(InstanceLock::isHeld(kServerLockName, dir.path()));
    EXPECT_FALSE(b.acquire(kServerLockName, dir.path(), &error));
    a.release();
    EXPECT_FALSE(InstanceLock::isHeld(kServerLockName, dir.path()));
    EXPECT_TRUE(b.acquire(kServerLockName, dir.path(), &error));
}

TEST(NumberSchemes, BaseAndWidth)
{
    const QDate d(2024, 3, 9);
    struct Case {
        int cls;
        const char *prefix;
        const char *group;
        int digits;
        const char *base;
        int width;
    };
    const Case cases[] = {
        {1, "CG", "C01", 0, "CG", 4},   {2, "TH", "", 0, "TH24", 4},  {3, "RK", "", 5, "RK2403", 5},
        {3, "RKD", "", 0, "RKD2403", 4}, {4, "XS ", "", 0, "XS240309", 4},
        // a 3-character prefix with the day: the serial shrinks so the number fits 12 characters
        {4, "XSD", "", 0, "XSD240309", 3}, {5, "006", "01", 0, "01", 6}, {5, "abc", "", 0, "", 4},
        {0, "", "07", 8, "07", 8},     {0, "", "", 99, "", 18},
    };
    for (const Case &c : cases) {
        NumberScheme s{c.cls, QString::fromUtf8(c.prefix)};
        EXPECT_EQ(numberBase(s, QString::fromUtf8(c.group), d), QString::fromUtf8(c.base)) << c.cls << c.prefix;
        const QString base = numberBase(s, QString::fromUtf8(c.group), d);
        EXPECT_EQ(numberWidth(s, c.digits, base.size()), c.width) << c.cls << c.prefix;
    }
}

} // namespace
