// Logins against a hostile peer: failed logins slowed down, answers to a
// challenge that cannot be replayed, users disabled while connected.
#include "platform/dataserver/client.h"
#include "platform/dataserver/service.h"
#include "platform/dataserver/tests/server_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

Request loginRequest(const QString &user, const QString &password)
{
    Request q;
    q.type = MessageType::Login;
    q.user = user;
    q.digest = digestOf(password);
    q.adapter = QStringLiteral("AA-BB");
    q.computer = QStringLiteral("POS:TILL1");
    return q;
}

Request queryRequest()
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = QStringLiteral("719");
    q.sql = QStringLiteral("SELECT CK_NAME FROM D1007");
    return q;
}

// The time of the login waits without waiting: sleeping to a deadline moves
// the time on to it at once. Counts the sleeps of each thread.
class SteppingClock : public LoginClock {
public:
    TimePoint now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &woken, TimePoint deadline) override
    {
        {
            std::lock_guard own(mutex_);
            ++sleeps_[std::this_thread::get_id()];
        }
        if (deadline == TimePoint::max()) {
            woken.wait(lock); // a check in progress ends
            return;
        }
        std::lock_guard own(mutex_);
        now_ = std::max(now_, deadline);
    }
    void advance(std::chrono::milliseconds by)
    {
        std::lock_guard lock(mutex_);
        now_ += by;
    }
    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now() - kStart);
    }
    int sleepsOfThisThread() const
    {
        std::lock_guard lock(mutex_);
        const auto it = sleeps_.find(std::this_thread::get_id());
        return it == sleeps_.end() ? 0 : it->second;
    }

private:
    static constexpr TimePoint kStart = TimePoint(std::chrono::hours(1));
    mutable std::mutex mutex_;
    TimePoint now_ = kStart;
    std::map<std::thread::id, int> sleeps_;
};

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        openDatabase(QStringLiteral("t.db"));
    }
    void openDatabase(const QString &name)
    {
        service.reset();
        db.reset();
        path = dir.filePath(name);
        makeServerDatabase(path);
        db = std::make_unique<ProbedDatabase>(path);
    }
    void startService(ServiceOptions o)
    {
        o.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("server.log")));
        service = std::make_unique<DataService>([this] { return db->newSession(); }, o);
    }
    static Response login(ClientSession &s, const QString &user, const QString &password)
    {
        return loginByChallenge(loginRequest(user, password), [&](const Request &q) { return s.handle(q); });
    }
    QString lastLogLine() const
    {
        QFile f(dir.filePath(QStringLiteral("server.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
    void run(const QString &sql)
    {
        auto s = db->newSession();
        const auto r = s->run(sql);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ProbedDatabase> db;
    std::unique_ptr<DataService> service;
};

// Each failure of a user, and from a peer address, doubles the wait of their
// next login (up to the limit); a success clears both; the right password
// logs in after the wait.
TEST_F(LoginTest, FailedLoginsSlowTheNextOnesOfUserAndAddress)
{
    ServiceOptions o;
    o.loginDelayMs = 20;
    o.loginDelayMaxMs = 80;
    startService(o);
    struct Step {
        const char *peer, *user, *password;
        const char *logged; // what the log line says
    };
    const Step steps[] = {
        {"10.0.0.1:5000", "001", "x", "1 failed in a row, the next waits 20 ms"},
        {"10.0.0.1:5001", "001", "y", "2 failed in a row, the next waits 40 ms"},
        {"10.0.0.2:6000", "001", "z", "3 failed in a row, the next waits 80 ms"},      // the user's count
        {"10.0.0.2:6000", "001", "w", "4 failed in a row, the next waits 80 ms"},      // at the limit
        {"10.0.0.1:5002", "009", "x", "3 failed in a row, the next waits 80 ms"},      // the address's count
        {"10.0.0.3:7000", "001", "abc", "accepted"},                                    // after the wait
        {"10.0.0.3:7000", "001", "bad", "1 failed in a row, the next waits 20 ms"},    // both cleared
        {"10.0.0.1:5003", "005", "x", "4 failed in a row, the next waits 80 ms"},      // this one was not
        {"[::1]:7001", "002", "abc", "1 failed in a row, the next waits 20 ms"},       // a disabled user fails
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.peer) + " " + s.user + " " + s.password);
        auto session = service->open(QString::fromLatin1(s.peer));
        const auto started = std::chrono::steady_clock::now();
        const Response r = login(*session, QString::fromLatin1(s.user), QString::fromLatin1(s.password));
        if (QByteArray(s.logged) == "accepted") { // it waited for the last failure's delay (a lower bound only)
            EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(60));
        }
        ASSERT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_EQ(r.authenticated, QByteArray(s.logged) == "accepted");
        const QString line = lastLogLine();
        EXPECT_TRUE(line.contains(QString::fromLatin1(s.peer))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromLatin1(s.logged)) || line.endsWith(QString::fromLatin1(s.logged) + QLatin1Char(')')))
            << line.toStdString();
    }
}

// Parallel connections guess no faster than one: once a user, or an address,
// has failed, each check waits for the one before it and that one's delay. A
// till of another user at another address logs in meanwhile without waiting.
TEST_F(LoginTest, ParallelGuessesWaitForEachOther)
{
    struct Case {
        const char *name;
        bool sameUser; // else: the same address
    };
    const Case cases[] = {{"one user from many addresses", true}, {"many users from one address", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openDatabase(QString::fromLatin1(c.name).left(8) + QStringLiteral(".db"));
        run(QStringLiteral("INSERT INTO SYS_USER (USER_ID, USER_NAME, POS_QS, T, PASSWORD) VALUES ('003', '王五', '111111111111111111', 1, '%1')").arg(digestOf(QStringLiteral("till"))));
        const auto clock = std::make_shared<SteppingClock>();
        ServiceOptions o;
        o.loginDelayMs = 1000;
        o.loginDelayMaxMs = 4000;
        o.loginClock = clock;
        startService(o);
        // A first failure, then twelve guesses at once.
        {
            auto first = service->open(c.sameUser ? QStringLiteral("10.0.3.1:5000") : QStringLiteral("10.0.2.1:4999"));
            ASSERT_FALSE(login(*first, c.sameUser ? QStringLiteral("001") : QStringLiteral("U0"), QStringLiteral("wrong")).authenticated);
        }
        constexpr int kGuessers = 12;
        std::vector<Response> answers(kGuessers);
        std::vector<std::thread> guessers;
        for (int i = 0; i < kGuessers; ++i) {
            guessers.emplace_back([&, i] {
                const QString n = QString::number(i + 1);
                auto session = service->open(c.sameUser ? QStringLiteral("10.0.1.%1:5000").arg(n) : QStringLiteral("10.0.2.1:%1").arg(5000 + i));
                answers[size_t(i)] = login(*session, c.sameUser ? QStringLiteral("001") : QStringLiteral("U") + n, QStringLiteral("wrong"));
            });
        }
        bool tillIn = false;
        int tillSleeps = -1;
        std::thread till([&] {
            auto session = service->open(QStringLiteral("10.0.9.9:6000"));
            const int before = clock->sleepsOfThisThread();
            tillIn = login(*session, QStringLiteral("003"), QStringLiteral("till")).authenticated;
            tillSleeps = clock->sleepsOfThisThread() - before;
        });
        for (std::thread &t : guessers)
            t.join();
        till.join();
        EXPECT_TRUE(tillIn);
        EXPECT_EQ(tillSleeps, 0);

        // Checked guesses were refused; the others gave up waiting for their turn.
        int checked = 0;
        for (const Response &r : answers) {
            EXPECT_FALSE(r.authenticated);
            if (r.ok())
                ++checked;
            else
                EXPECT_EQ(r.text, QStringLiteral("登录尝试过多,请稍后再试"));
        }
        EXPECT_GE(checked, 2);
        // Each check waited for the delay of the failures before it.
        std::chrono::milliseconds waited{0};
        for (int k = 1; k <= checked; ++k)
            waited += std::chrono::milliseconds(std::min(1000 << (k - 1), 4000));
        EXPECT_GE(clock->elapsed(), waited) << checked << " checked";
    }
}

// The failures remembered are bounded: beyond the bound the key that failed
// longest ago is forgotten, and the latest ones still wait.
TEST(LoginThrottleTest, RemembersABoundedNumberOfKeys)
{
    const auto clock = std::make_shared<SteppingClock>();
    LoginThrottle throttle({.delayMs = 1000, .delayMaxMs = 4000, .maxRecords = 8, .clock = clock});
    for (int i = 0; i < 50; ++i) {
        const QStringList keys{QStringLiteral("P10.0.0.%1").arg(i)};
        ASSERT_EQ(throttle.take(keys, {}), LoginThrottle::Turn::Granted);
        throttle.finish(keys, LoginThrottle::Outcome::Failed);
        EXPECT_LE(throttle.records(), 8);
        clock->advance(std::chrono::milliseconds(10));
    }
    const auto before = clock->elapsed();
    const QStringList forgotten{QStringLiteral("P10.0.0.0")}, latest{QStringLiteral("P10.0.0.49")};
    ASSERT_EQ(throttle.take(forgotten, {}), LoginThrottle::Turn::Granted);
    EXPECT_EQ(clock->elapsed(), before);
    throttle.finish(forgotten, LoginThrottle::Outcome::Succeeded);
    ASSERT_EQ(throttle.take(latest, {}), LoginThrottle::Turn::Granted);
    EXPECT_GT(clock->elapsed(), before);
    throttle.finish(latest, LoginThrottle::Outcome::Succeeded);
    EXPECT_LE(throttle.records(), 8);
}

// A stored digest that is empty once trimmed never logs in, whatever is
// answered; a real digest with trailing blanks does.
TEST_F(LoginTest, ABlankDigestNeverLogsIn)
{
    ServiceOptions o;
    o.loginDelayMs = 0;
    startService(o);
    struct Case {
        const char *name;
        QString stored;
        bool logsIn; // with the answer made from the stored digest
    };
    const Case cases[] = {
        {"empty", QString(), false},
        {"blanks", QStringLiteral("    "), false},
        {"tabs", QStringLiteral("\t\t"), false},
        {"blanks and tabs", QStringLiteral(" \t "), false},
        {"a real digest with trailing blanks", digestOf(QStringLiteral("abc")) + QStringLiteral("   "), true},
        {"a real digest in lower case", digestOf(QStringLiteral("abc")).toLower(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("UPDATE SYS_USER SET PASSWORD = '%1' WHERE USER_ID = '001'").arg(c.stored));
        for (const QString &digest : {c.stored, QString(), QStringLiteral(" "), digestOf(QString())}) {
            auto session = service->open(QStringLiteral("10.0.0.1:5000"));
            Request q = loginRequest(QStringLiteral("001"), QString());
            q.digest = digest;
            const bool in = loginByChallenge(q, [&](const Request &r) { return session->handle(r); }).authenticated;
            EXPECT_EQ(in, c.logsIn && digest == c.stored) << "answered from \"" << digest.toStdString() << '"';
            EXPECT_EQ(session->handle(queryRequest()).status, in ? Status::Ok : Status::NotLoggedIn);
        }
    }
}

// One user holds at most maxPerUser connections logged in; a further login
// is refused with the reason, other users are not, and a place given back
// serves the user again.
TEST_F(LoginTest, OneUserHoldsALimitedNumberOfConnections)
{
    run(QStringLiteral("INSERT INTO SYS_USER (USER_ID, USER_NAME, POS_QS, T, PASSWORD) VALUES ('003', '王五', '111111111111111111', 1, '%1')").arg(digestOf(QStringLiteral("till"))));
    ServiceOptions o;
    o.maxPerUser = 2;
    startService(o);
    std::vector<std::unique_ptr<ClientSession>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(service->open(QStringLiteral("10.0.0.%1:5000").arg(i + 1)));
        ASSERT_TRUE(login(*held.back(), QStringLiteral("001"), QStringLiteral("abc")).authenticated);
    }
    auto third = service->open(QStringLiteral("10.0.0.3:5000"));
    const Response refused = login(*third, QStringLiteral("001"), QStringLiteral("abc"));
    EXPECT_FALSE(refused.authenticated);
    EXPECT_EQ(refused.status, Status::Failed);
    EXPECT_EQ(refused.text, QStringLiteral("用户001的连接已达上限(2个),请先退出不用的程序再登录"));
    EXPECT_TRUE(lastLogLine().endsWith(QStringLiteral("refused: the user holds 2 connections"))) << lastLogLine().toStdString();
    EXPECT_EQ(third->handle(queryRequest()).status, Status::NotLoggedIn);

    // Logging in again on a connection keeps its own place.
    EXPECT_TRUE(login(*held[0], QStringLiteral("001"), QStringLiteral("abc")).authenticated);
    auto other = service->open(QStringLiteral("10.0.0.3:5001"));
    EXPECT_TRUE(login(*other, QStringLiteral("003"), QStringLiteral("till")).authenticated);
    held.pop_back();
    EXPECT_TRUE(login(*third, QStringLiteral("001"), QStringLiteral("abc")).authenticated);
    EXPECT_TRUE(third->handle(queryRequest()).ok());
}

// An answer belongs to one challenge of one connection: sent again it is
// refused, and a digest sent in its place is refused too.
TEST_F(LoginTest, AReplayedAnswerIsRefused)
{
    ServiceOptions o;
    o.loginDelayMs = 1; // the refusals below slow the last login a little only
    o.loginDelayMaxMs = 10;
    startService(o);
    auto first = service->open(QStringLiteral("10.0.0.1:5000"));
    Request heard;
    const Response ok = loginByChallenge(loginRequest(QStringLiteral("001"), QStringLiteral("abc")), [&](const Request &q) {
        if (q.type == MessageType::Login)
            heard = q;
        return first->handle(q);
    });
    ASSERT_TRUE(ok.authenticated);
    EXPECT_TRUE(heard.digest.isEmpty());
    EXPECT_FALSE(heard.answer.isEmpty());
    EXPECT_NE(heard.answer.toUpper(), digestOf(QStringLiteral("abc")).toUpper());

    Request digestAsAnswer = heard;
    digestAsAnswer.answer = digestOf(QStringLiteral("abc"));
    Request challenge;
    challenge.type = MessageType::Challenge;
    struct Case {
        const char *name;
        bool challengeFirst;
        Request login;
    };
    const Case cases[] = {
        {"the same answer again, no challenge", false, heard},
        {"the same answer to a new challenge", true, heard},
        {"the digest without a challenge", false, digestAsAnswer},
        {"the digest as the answer to a challenge", true, digestAsAnswer},
    };
    for (const Case &c : cases) {
        for (const bool sameConnection : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (sameConnection ? ", same connection" : ", another connection"));
            std::unique_ptr<ClientSession> other = sameConnection ? nullptr : service->open(QStringLiteral("10.0.0.9:5000"));
            ClientSession &s = sameConnection ? *first : *other;
            if (c.challengeFirst) {
                EXPECT_TRUE(s.handle(challenge).ok());
            }
            EXPECT_FALSE(s.handle(c.login).authenticated);
            EXPECT_EQ(s.handle(queryRequest()).status, Status::NotLoggedIn);
        }
    }
    // A NUL in the answer is refused before any SQL runs.
    Request spoiled = heard;
    spoiled.answer[8] = QChar(0);
    const int before = db->calls;
    EXPECT_TRUE(first->handle(challenge).ok());
    const Response r = first->handle(spoiled);
    EXPECT_EQ(r.status, Status::BadRequest);
    EXPECT_EQ(r.text, QStringLiteral("登录信息无效"));
    EXPECT_EQ(db->calls, before);
    // A fresh challenge still lets the right client in.
    EXPECT_TRUE(login(*first, QStringLiteral("001"), QStringLiteral("abc")).authenticated);
}

// A user disabled or deleted while logged in is refused on the next call;
// SYS_USER is not read on every call.
TEST_F(LoginTest, AUserDisabledWhileConnectedIsRefused)
{
    const char *changes[] = {"UPDATE SYS_USER SET T = 0 WHERE USER_ID = '001'", "DELETE FROM SYS_USER WHERE USER_ID = '001'"};
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        openDatabase(QString::fromLatin1(change).left(6) + QStringLiteral(".db"));
        ServiceOptions o;
        o.userCheckSeconds = 0;
        startService(o);
        auto session = service->open(QStringLiteral("10.0.0.1:5000"));
        ASSERT_TRUE(login(*session, QStringLiteral("001"), QStringLiteral("abc")).authenticated);
        EXPECT_TRUE(session->handle(queryRequest()).ok());
        run(QString::fromLatin1(change));
        Response r = session->handle(queryRequest());
        EXPECT_EQ(r.status, Status::NotLoggedIn);
        EXPECT_TRUE(lastLogLine().contains(QStringLiteral("disabled or deleted"))) << lastLogLine().toStdString();
        EXPECT_EQ(session->handle(queryRequest()).status, Status::NotLoggedIn);
        EXPECT_FALSE(login(*session, QStringLiteral("001"), QStringLiteral("abc")).authenticated);
    }
    // Checked at most every userCheckSeconds: calls in between run no extra query.
    openDatabase(QStringLiteral("seldom.db"));
    ServiceOptions o;
    o.userCheckSeconds = 3600;
    startService(o);
    auto session = service->open(QStringLiteral("10.0.0.1:5000"));
    ASSERT_TRUE(login(*session, QStringLiteral("001"), QStringLiteral("abc")).authenticated);
    const int before = db->calls;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(session->handle(queryRequest()).ok());
    EXPECT_EQ(db->calls - before, 5);
}

} // namespace
