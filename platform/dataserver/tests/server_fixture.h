// The data server's test fixture: a server on the real engine over a database
// of the schema files with the rows the server reads, channels and raw
// sockets to it, and the requests the tests send.
#pragma once

#include "platform/dataserver/tests/server_database.h"
#include "platform/core/clock.h"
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
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tovix::dataserver::testing {

const QDate kToday(2024, 3, 5);

inline QByteArray cashierFrame(const QStringList &parts)
{
    tovix::net::MessageFields f;
    for (int i = 0; i < 9; ++i)
        f[size_t(i)] = parts.value(i + 1);
    return tovix::net::encodeFrame(parts.value(0), f);
}

inline Request loginRequest(const QString &user = QStringLiteral("001"), const QString &password = QStringLiteral("abc"),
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

// A query of count rows numbered from 1 (N; CODE "C" and the number; NAME
// NULL in every third row), made from digits by the engine.
inline QString numberedRowsSql(int count)
{
    const QString digit = QStringLiteral("(SELECT 0 AS D UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                                         "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                                         "SELECT 8 UNION ALL SELECT 9)");
    return QStringLiteral("SELECT N, 'C' + CONVERT(varchar(10), N) AS CODE, CASE WHEN N % 3 = 0 THEN NULL ELSE '饮料' END AS NAME "
                          "FROM (SELECT A.D + B.D * 10 + C.D * 100 + E.D * 1000 + F.D * 10000 + 1 AS N FROM %1 A "
                          "CROSS JOIN %1 B CROSS JOIN %1 C CROSS JOIN %1 E CROSS JOIN %1 F) T WHERE N <= %2 ORDER BY N")
        .arg(digit)
        .arg(count);
}

inline Request queryRequest(const QString &sql)
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = QStringLiteral("719");
    q.sql = sql;
    return q;
}

inline Request execRequest(const QString &sql, const QString &op = {}, const QString &key = {}, const QString &mod = QStringLiteral("201"))
{
    Request q;
    q.type = MessageType::Exec;
    q.moduleId = mod;
    q.key = key;
    q.operation = op;
    q.sql = sql;
    return q;
}

inline Request numberRequest(const QString &mod, const QString &group = {}, int digits = 0)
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
    tovix::ScopedClock pinned{std::make_shared<tovix::FixedClock>(QDateTime(kToday, QTime(23, 59, 59)))};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.db"));
        makeServerDatabase(path);
        db = std::make_unique<ProbedDatabase>(path);
        ServiceOptions o;
        o.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("server.log")));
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
    tovix::ResultSet rows(const QString &sql)
    {
        auto s = db->newSession();
        auto r = s->run(sql);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.rows ? *r.rows : tovix::ResultSet{};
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
    // Whether the server log comes to hold the text (the server writes it
    // from its own threads, maybe after the client has seen the effect).
    bool serverLogGets(const QString &text)
    {
        for (int i = 0; i < 500; ++i) {
            if (serverLog().contains(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return serverLog().contains(text);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ProbedDatabase> db;
    std::unique_ptr<DataService> service;
    std::unique_ptr<TcpServer> server;
};

} // namespace tovix::dataserver::testing
