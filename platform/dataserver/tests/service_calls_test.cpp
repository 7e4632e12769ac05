// The server's calls: logins, queries and executes with their logs, time-outs, document numbers.
#include "platform/dataserver/tests/server_fixture.h"

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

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
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('XS1')"), QStringLiteral("CopyAdd"), QStringLiteral("XS1"))).text,
              QStringLiteral("Y"));
    // Without an operation word: not in the operation log.
    EXPECT_EQ(c->call(execRequest(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('XS2')"))).text, QStringLiteral("Y"));
    auto iud = rows(QStringLiteral("SELECT eid, modid, noid, user_id, computerid, wdatetime FROM sys_LOG_IUD"));
    ASSERT_EQ(iud.rows.size(), 1u);
    EXPECT_EQ(iud.rows[0][0].toString(), QStringLiteral("Copy"));
    EXPECT_EQ(iud.rows[0][1].toInt(), 201);
    EXPECT_EQ(iud.rows[0][2].toString(), QStringLiteral("XS1"));
    EXPECT_EQ(iud.rows[0][3].toString(), QStringLiteral("001"));
    EXPECT_EQ(iud.rows[0][4].toString(), QStringLiteral("POS:TILL1"));
    EXPECT_FALSE(iud.rows[0][5].isNull());

    // A failing batch: nothing of it stays, the error log has the statement and the message.
    Request bad = execRequest(QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('XS3'); INSERT INTO D8102 (NOID) VALUES ('XS1')"), QStringLiteral("Add"),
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
    EXPECT_EQ(err.rows[0][0].toString(), QStringLiteral("Add ")); // char(4)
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
    Request q = execRequest(QStringLiteral("/*slow*/ INSERT INTO D712 (NOID, S1) VALUES ('10110000001', 5)"), QStringLiteral("Add"), QStringLiteral("10110000001"),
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
