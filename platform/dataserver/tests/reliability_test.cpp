// The server process killed with SIGKILL in the middle of a stream of bill
// saves: after a restart every bill answered "Y" is there, and no bill is
// there in part. The server runs in a child process on the test database.
#include "platform/dataserver/client.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/dataserver/tests/server_database.h"

#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

quint16 freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Starts a server in a child process; returns its pid once it listens.
pid_t startServer(const QString &path, quint16 port)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ProbedDatabase db(path);
        ServiceOptions o;
        o.log = std::make_shared<ServerLog>(path + QStringLiteral(".log"));
        DataService service([&db] { return db.newSession(); }, o);
        TcpServerOptions t;
        t.bindAddress = QStringLiteral("127.0.0.1");
        t.port = port;
        TcpServer server(service, t);
        QString error;
        const char ok = server.start(&error) ? '1' : '0';
        [[maybe_unused]] ssize_t w = ::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    [[maybe_unused]] ssize_t r = ::read(ready[0], &ok, 1);
    ::close(ready[0]);
    return ok == '1' ? pid : -1;
}

Request login()
{
    Request q;
    q.type = MessageType::Login;
    q.user = QStringLiteral("001");
    q.digest = digestOf(QStringLiteral("abc"));
    q.adapter = QStringLiteral("AA-BB");
    q.computer = QStringLiteral("till");
    return q;
}

constexpr int kLines = 6;

Request bill(int n)
{
    const QString noid = QStringLiteral("101%1").arg(10000000 + n);
    QString sql = QStringLiteral("INSERT INTO D712 (NOID, S1) VALUES ('%1', %2);").arg(noid).arg(n);
    for (int i = 0; i < kLines; ++i)
        sql += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, SL) VALUES ('%1', 'W%2', 1);").arg(noid).arg(i);
    Request q;
    q.type = MessageType::Exec;
    q.moduleId = QStringLiteral("719");
    q.key = noid;
    q.operation = QStringLiteral("Add");
    q.sql = sql;
    q.timeoutSeconds = 3;
    return q;
}

} // namespace

TEST(Reliability, KillDuringBillSavesLosesNothingAnsweredAndLeavesNoPartialBill)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.db"));
    makeServerDatabase(path);
    const quint16 port = freePort();
    pid_t pid = startServer(path, port);
    ASSERT_GT(pid, 0);

    std::set<int> answeredY;
    std::atomic<int> sent{0};
    std::thread tills[4];
    std::mutex m;
    for (int t = 0; t < 4; ++t)
        tills[t] = std::thread([&, t] {
            TcpChannel c;
            c.setEndpoint(QStringLiteral("127.0.0.1"), port);
            if (!c.call(login()).authenticated)
                return;
            for (int k = 0; k < 100000; ++k) {
                const int n = t * 100000 + k;
                ++sent;
                Response a = c.call(bill(n));
                if (a.status == Status::Transport)
                    return; // the server is gone
                if (a.text == QLatin1String("Y")) {
                    std::lock_guard lock(m);
                    answeredY.insert(n);
                }
            }
        });
    while (sent < 200)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    for (auto &t : tills)
        t.join();
    ASSERT_GT(answeredY.size(), 0u);

    pid = startServer(path, port);
    ASSERT_GT(pid, 0);
    TcpChannel c;
    c.setEndpoint(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(c.call(login()).authenticated);
    Request q;
    q.type = MessageType::Query;
    q.sql = QStringLiteral("SELECT H.S1, (SELECT COUNT(*) FROM D712A A WHERE A.NOID = H.NOID) AS LINES FROM D712 H");
    Response r = c.call(q);
    Request orphans = q;
    orphans.sql = QStringLiteral("SELECT COUNT(*) FROM D712A A WHERE NOT EXISTS (SELECT 1 FROM D712 H WHERE H.NOID = A.NOID)");
    Response o = c.call(orphans);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    std::set<int> stored;
    for (const auto &row : r.rows->rows) {
        stored.insert(row[0].toInt());
        EXPECT_EQ(row[1].toInt(), kLines) << "bill " << row[0].toInt() << " stored in part";
    }
    for (int n : answeredY)
        EXPECT_TRUE(stored.count(n)) << "bill " << n << " answered Y but missing";
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.rows->rows[0][0].toInt(), 0) << "lines without their bill";
}
