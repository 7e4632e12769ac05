// The in-process server, the pool of engine sessions and the single-instance lock.
#include "platform/dataserver/tests/server_fixture.h"

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

TEST(InProcessServer, SameCallsWithoutSocket)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    makeServerDatabase(path);
    InProcessServer server(std::make_unique<ProbedDatabase>(path));
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.databasePath(), path);
    auto c = server.connect();
    EXPECT_EQ(c->call(queryRequest(QStringLiteral("SELECT 1"))).status, Status::NotLoggedIn);
    EXPECT_TRUE(c->call(loginRequest()).authenticated);
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('Z1')"), QStringLiteral("Add"), QStringLiteral("Z1"))).text,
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
    makeServerDatabase(path);
    ProbedDatabase db(path);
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
    EXPECT_TRUE(server.databasePath().isEmpty());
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

} // namespace
