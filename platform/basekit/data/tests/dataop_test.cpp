/*
 * Tests the basekit data calls against a working data server. The fixture builds a fresh test
 * database in a temporary directory and installs an in-process server over it, and most tests log
 * in through ThrGetLogin before driving queries, batches, document numbers, paging and change
 * logs. Each test checks both the answers and what landed in the tables. Several tests also start
 * a TCP data server on a free loopback port and set g_net to 0 with G_DBTCP pointing at a client,
 * so the same calls travel over the network. The plain TEST cases check the row checks and
 * change-log statements without a server: they catch SilentAbort and count the messages on a
 * recording sink.
 */
#include "platform/basekit/data/dataop.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/dataserver/tests/server_database.h"
#include "platform/net/tcp_client.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace tovix::basekit;
using namespace tovix::dataserver::testing;
using tovix::ColumnType;

namespace {

// A fixed moment late in the day. The server's document numbers carry the pinned clock's date, so
// the expected numbers below depend on it.
const QDateTime kToday(QDate(2024, 3, 5), QTime(23, 59, 59));

class DataCallsTest : public ::testing::Test {
protected:
    // Declared before the other members, so the clock is pinned before SetUp runs and released
    // only after the rest of the fixture is gone.
    tovix::ScopedClock pinned{std::make_shared<tovix::FixedClock>(kToday)}; // document numbers carry the server's date
    // The order matters. The database file is built before the engine opens it, and g_net is set
    // to stand-alone before the server is installed. The engine's raw pointer is taken before
    // ownership moves into the server, so tests can still set its delay and read its call count.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.db"));
        makeServerDatabase(path);
        U_glo().g_net = 1;
        auto db = std::make_unique<ProbedDatabase>(path);
        engine = db.get();
        tovix::dataserver::ServiceOptions options;
        // From here on, engine stays valid only while this server owns the database.
        setTDmServer(std::make_unique<tovix::dataserver::InProcessServer>(std::move(db), options));
        sink = std::make_shared<RecordingSink>();
        // Messages go to the recording sink during the test; the previous sink is kept so it can
        // be restored.
        oldSink = setMessageSink(sink);
    }
    void TearDown() override
    {
        // Connections are dropped before the server is removed, and g_net goes back to stand-alone
        // so a networked test leaves nothing behind.
        resetDataConnections();
        setTDmServer(nullptr);
        setMessageSink(oldSink);
        U_glo().g_net = 1;
    }
    void login()
    {
        ResultSet row;
        // Logs in as user 001 with the right digest. Exactly one row means accepted, since a wrong
        // password also answers 1 but with no row.
        ASSERT_EQ(ThrGetLogin(row, QStringLiteral("001"), digestOf(QStringLiteral("abc")), QStringLiteral("RV"), QStringLiteral("AA-BB")), 1);
        ASSERT_EQ(row.rows.size(), 1u);
    }
    int count(const QString &table)
    {
        ResultSet rs;
        EXPECT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT COUNT(*) AS N FROM ") + table), 1);
        // Answers -1 when the count query gave no row, so a failed query shows as a mismatch
        // rather than an out-of-range read.
        return rs.rows.empty() ? -1 : rs.rows[0][0].toInt();
    }

    QTemporaryDir dir;
    QString path;
    ProbedDatabase *engine = nullptr;
    std::shared_ptr<RecordingSink> sink;
    std::shared_ptr<MessageSink> oldSink;
};

TEST_F(DataCallsTest, LoginThenQueryAndExecute)
{
    // The installed server serves the fixture's database, so that path is the stand-alone database
    // path.
    EXPECT_EQ(standAloneDatabasePath(), path);
    ResultSet rs;
    EXPECT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT * FROM D1007")), 0); // not logged in
    EXPECT_FALSE(lastDataError().isEmpty());
    ResultSet row;
    // A wrong password: the call itself goes through and answers 1, but no login row comes back.
    EXPECT_EQ(ThrGetLogin(row, QStringLiteral("001"), digestOf(QStringLiteral("x")), QStringLiteral("RV"), QStringLiteral("AA-BB")), 1);
    EXPECT_TRUE(row.rows.empty());
    login();
    ASSERT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007")), 1);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("总仓"));
    // A batch with mark 0xFFFF, flag2 and flag4 set and the operation word Edit. It succeeds and
    // leaves its record in the operation log.
    EXPECT_EQ(ExecSql(QStringLiteral("201"), QStringLiteral("XS9"), QStringLiteral("Edit"), QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('XS9')"), 0xFFFF,
                      false, true, false, true),
              QStringLiteral("Y"));
    // Inserting the same key again fails on the server. The answer is the non-empty error text,
    // and the failure is written to the error log.
    const QString failed = ExecSql(QStringLiteral("201"), QStringLiteral("XS9"), QStringLiteral("Add"), QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('XS9')"));
    EXPECT_NE(failed, QStringLiteral("Y"));
    EXPECT_FALSE(failed.isEmpty());
    // One operation-log row from the first batch and one error-log row from the second.
    EXPECT_EQ(count(QStringLiteral("sys_LOG_IUD")), 1);
    EXPECT_EQ(count(QStringLiteral("sys_LOG_ERR")), 1);
}

// The reason of a failed call belongs to the thread that made it: a failure
// of the heartbeat's thread never replaces what a form is about to show.
TEST_F(DataCallsTest, TheLastErrorIsKeptPerThread)
{
    login();
    ResultSet rs;
    // A query on a table that does not exist fails, and its reason names that table.
    ASSERT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT * FROM FORM_TABLE")), 0);
    const QString mine = lastDataError();
    ASSERT_TRUE(mine.contains(QStringLiteral("FORM_TABLE"))) << mine.toStdString();
    QString theirs;
    // A second thread fails its own query; its reason must stay on that thread.
    std::thread other([&] {
        ResultSet r;
        const int ran = opensql(r, QStringLiteral("100"), QStringLiteral("SELECT * FROM BEAT_TABLE"));
        theirs = ran ? QString() : lastDataError();
    });
    other.join();
    EXPECT_TRUE(theirs.contains(QStringLiteral("BEAT_TABLE"))) << theirs.toStdString();
    // This thread still reads its own reason after the other thread's failure.
    EXPECT_EQ(lastDataError(), mine);
}

TEST_F(DataCallsTest, PosCallsHonourTheirTimeOut)
{
    login();
    // Every engine call now sleeps 3000 ms, well past the 1 s time-out passed below.
    engine->sleepMsPerCall = 3000;
    const QString r = POSExecSql(QStringLiteral("719"), QString(), QStringLiteral("Add"), QStringLiteral("/*slow*/ INSERT INTO D712 (NOID, S1) VALUES ('1', 2)"),
                                 0xFFFF, false, false, false, false, 1);
    engine->sleepMsPerCall = 0;
    EXPECT_NE(r, QStringLiteral("Y"));
    // The timed-out batch left no row in D712.
    EXPECT_EQ(count(QStringLiteral("D712")), 0);
    ResultSet rs;
    // With the delay back at 0 and a 3 s time-out, the query runs and finds the table empty.
    EXPECT_EQ(POSOpenSql(rs, QStringLiteral("719"), QStringLiteral("SELECT NOID FROM D712"), 0, 0, {}, {}, true, 3), 1);
    EXPECT_TRUE(rs.rows.empty());
}

TEST_F(DataCallsTest, ResetOnAnotherThreadLeavesACallItsChannel)
{
    login();
    // Slows the engine so the query is still running when the connections are dropped.
    engine->sleepMsPerCall = 400;
    const int before = engine->calls;
    int result = -1;
    ResultSet rs;
    std::thread caller([&] {
        result = opensql(rs, QStringLiteral("100"), QStringLiteral("/*slow*/ SELECT CK_NAME FROM D1007"));
    });
    while (engine->calls == before) // the call is running in the engine
        std::this_thread::yield();
    resetDataConnections(); // log-out on the other thread
    setTDmServer(nullptr);
    caller.join();
    // The call already under way finishes on the channel it holds, even though the server has been
    // removed meanwhile.
    EXPECT_EQ(result, 1) << lastDataError().toStdString();
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("总仓"));
    EXPECT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT 1")), 0); // no server any more
}

TEST_F(DataCallsTest, StandAloneServerThatDidNotStartAnswersErrorRow)
{
    // A server on a path that cannot be opened: it is installed but did not start, so no database
    // path is reported.
    setTDmServer(std::make_unique<tovix::dataserver::InProcessServer>(QStringLiteral("/nonexistent/x.db")));
    EXPECT_TRUE(standAloneDatabasePath().isEmpty());
    ResultSet row;
    // The login call still answers 1. Its single row has the two columns ERRID and ERRMSG, and
    // ERRMSG holds a reason.
    ASSERT_EQ(ThrGetLogin(row, QStringLiteral("001"), digestOf(QStringLiteral("abc")), QStringLiteral("RV"), QStringLiteral("AA")), 1);
    ASSERT_EQ(row.columns.size(), 2u);
    EXPECT_EQ(row.columns[0].name, QStringLiteral("ERRID"));
    EXPECT_EQ(row.columns[1].name, QStringLiteral("ERRMSG"));
    EXPECT_FALSE(row.rows[0][1].toString().isEmpty());
}

TEST_F(DataCallsTest, NetworkedEditionGoesOverTcp)
{
    // A TCP data server whose sessions come from the same engine. It is bound to loopback with
    // port 0, so the system picks a free port, read back through server.port().
    tovix::dataserver::DataService service([this] { return engine->newSession(); });
    tovix::dataserver::TcpServerOptions o;
    o.bindAddress = QStringLiteral("127.0.0.1");
    o.port = 0;
    tovix::dataserver::TcpServer server(service, o);
    QString error;
    ASSERT_TRUE(server.start(&error));
    tovix::net::TcpClient client; // the cashier's data connection
    // getserver keeps only the host part of "host,1" and also stores it in G_Server, which is
    // checked below.
    client.setHost(getserver(QStringLiteral("127.0.0.1,1")));
    client.setPort(server.port());
    // Switches the data calls to the networked edition over this client.
    U_glo().g_net = 0;
    U_glo().G_DBTCP = &client;
    EXPECT_EQ(U_glo().G_Server, QStringLiteral("127.0.0.1"));
    login();
    EXPECT_EQ(GetNOID(QStringLiteral("202"), QString(), 0), QStringLiteral("CG0042"));
    client.disconnect(); // as a failed heartbeat does
    // The batch still answers Y after the disconnect: the connection is made again and the kept
    // login repeated.
    EXPECT_EQ(ExecSql(QStringLiteral("201"), QString(), QString(), QStringLiteral("INSERT INTO D8102 (NOID) VALUES ('N1')")), QStringLiteral("Y"));
    // With G_DBTCP cleared and the connections reset, the login below has to connect through the
    // global port.
    U_glo().G_DBTCP = nullptr;
    resetDataConnections();
    const int stoppedPort = server.port();
    server.stop();
    // The globals now name the stopped server's port: nothing answers there.
    const int oldPort = U_glo().G_SocketConnPort;
    U_glo().G_SocketConnPort = stoppedPort;
    ResultSet row;
    // Nothing listens on the stopped port, so the login call itself fails with 0.
    EXPECT_EQ(ThrGetLogin(row, QStringLiteral("001"), digestOf(QStringLiteral("abc")), QStringLiteral("RV"), QStringLiteral("AA")), 0);
    // Restores the global port for the tests that follow.
    U_glo().G_SocketConnPort = oldPort;
}

// The logged-in user changes its own password: the connection is dropped
// and made again, and the kept login repeats with the new digest.
TEST_F(DataCallsTest, OwnPasswordChangeKeepsTheConnectionGoing)
{
    tovix::dataserver::DataService service([this] { return engine->newSession(); });
    tovix::dataserver::TcpServerOptions o;
    o.bindAddress = QStringLiteral("127.0.0.1");
    o.port = 0;
    tovix::dataserver::TcpServer server(service, o);
    QString error;
    ASSERT_TRUE(server.start(&error));
    tovix::net::TcpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(server.port());
    U_glo().g_net = 0;
    U_glo().G_DBTCP = &client;
    // The kept user and digest are what a reconnect logs in with.
    U_glo().G_UserId = QStringLiteral("001");
    U_glo().G_Pwd = digestOf(QStringLiteral("abc"));
    login();
    // Changes user 001's password in the table through an ordinary batch.
    const auto setPassword = [](const QString &password) {
        return ExecSql(QStringLiteral("911"), QStringLiteral("001"), QStringLiteral("Edit"),
                       QStringLiteral("update sys_user set password='") + digestOf(password) +
                           QStringLiteral("' where user_id='001'"));
    };
    ResultSet rs;

    // Without telling the data calls, the reconnect is refused.
    ASSERT_EQ(setPassword(QStringLiteral("new")), QStringLiteral("Y"));
    client.disconnect();
    // The reconnect repeats the login with the old digest and is refused. The reason is the text
    // asking the user to log in again.
    EXPECT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT 1 AS X")), 0);
    EXPECT_EQ(lastDataError(), QStringLiteral("登录已失效,请重新登录!"));

    // Logged in again with the new password; another user's change leaves the login alone.
    ResultSet row;
    ASSERT_EQ(ThrGetLogin(row, QStringLiteral("001"), digestOf(QStringLiteral("new")), QStringLiteral("RV"), QStringLiteral("AA-BB")), 1);
    ASSERT_EQ(row.rows.size(), 1u);
    // G_Pwd still holds the first digest: neither the re-login nor another user's change touched
    // it.
    passwordChanged(QStringLiteral("002"), digestOf(QStringLiteral("other")));
    EXPECT_EQ(U_glo().G_Pwd, digestOf(QStringLiteral("abc")));
    ASSERT_EQ(setPassword(QStringLiteral("newer")), QStringLiteral("Y"));
    // The user code with a trailing blank still matches the logged-in 001, so G_Pwd and the kept
    // login take the newer digest.
    passwordChanged(QStringLiteral("001 "), digestOf(QStringLiteral("newer")));
    EXPECT_EQ(U_glo().G_Pwd, digestOf(QStringLiteral("newer")));
    client.disconnect(); // as a failed heartbeat does
    // The reconnect now logs in with the newer digest, and the query runs.
    EXPECT_EQ(opensql(rs, QStringLiteral("100"), QStringLiteral("SELECT 1 AS X")), 1) << lastDataError().toStdString();

    // Clears the globals this test set, so later tests start without them.
    U_glo().G_DBTCP = nullptr;
    U_glo().G_UserId.clear();
    U_glo().G_Pwd.clear();
}

TEST_F(DataCallsTest, DocumentNumbersAndPaging)
{
    login();
    // Module 201's number carries the pinned date and a counter. Module 101 with group "05" gives
    // the group followed by its own counter.
    EXPECT_EQ(GetNOID(QStringLiteral("201"), QString(), 0), QStringLiteral("XS2403050001"));
    EXPECT_EQ(GetNOID(QStringLiteral("101"), QStringLiteral("05"), 0), QStringLiteral("05000001"));
    // Page 1 is a TOP query over the wrapped text, ordered by the key field.
    EXPECT_EQ(TOPageSql(QStringLiteral("dw_ID"), QStringLiteral("select dw_id, dw_name from d1003"), 50, 1),
              QStringLiteral("SELECT TOP 50 * FROM (select dw_id, dw_name from d1003) TOPAGE ORDER BY dw_ID"));
    ResultSet rs;
    // The paged query runs, and the one-row warehouse table comes back whole.
    ASSERT_EQ(opensql(rs, QString(), TOPageSql(QStringLiteral("CK_ID"), QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007"), 50, 1)), 1);
    EXPECT_EQ(rs.rows.size(), 1u);
}

// Text that holds "%1".."%9" (a filter typed "1" becomes LIKE '%1%') reaches
// the statement as written, on every page; a numbering group holding "%2"
// keeps its own counter.
TEST_F(DataCallsTest, PercentDigitsInTextAreNotSubstitutedAgain)
{
    login();
    // For each digit d, a filter holding "%d" is paged into pages 1 to 3. Re-substituting %1..%9
    // would change the filter text, so the count check below would fail.
    for (int d = 1; d <= 9; ++d) {
        const QString typed = QString::number(d);
        SCOPED_TRACE(typed.toStdString());
        const QString filtered = QStringLiteral("SELECT CK_ID, CK_NAME FROM D1007 WHERE CK_NAME NOT LIKE '%") + typed +
                                 QStringLiteral("%'");
        for (int page : {1, 2, 3}) {
            const QString sql = TOPageSql(QStringLiteral("CK_ID"), filtered, 50, page);
            // Page 1 holds the filter text once and later pages hold it twice, each time exactly
            // as written.
            EXPECT_EQ(sql.count(filtered), page == 1 ? 1 : 2) << sql.toStdString();
            EXPECT_TRUE(sql.endsWith(QStringLiteral(" ORDER BY CK_ID"))) << sql.toStdString();
            ResultSet rs;
            // Each paged statement must also still run.
            EXPECT_EQ(opensql(rs, QString(), sql), 1) << lastDataError().toStdString();
        }
    }
    // A group text holding "%2" stays as written in the number and keeps its own counter: the
    // first call gives 1 and the next gives 2.
    const QString first = GetNOID(QStringLiteral("101"), QStringLiteral("%2"), 0);
    EXPECT_EQ(first, QStringLiteral("%2000001"));
    EXPECT_EQ(GetNOID(QStringLiteral("101"), QStringLiteral("%2"), 0), QStringLiteral("%2000002")) << lastDataError().toStdString();
}

TEST(DataChecks, DuplicateValuesStopTheSave)
{
    struct Case {
        const char *name;
        std::vector<QVariant> values;
        bool refused;
    };
    // Comparison ignores case and trailing blanks, and two NULLs count as the same value. The
    // distinct negatives -2 and -3 differ, so those rows pass.
    const Case cases[] = {
        {"distinct", {QStringLiteral("001"), QStringLiteral("002")}, false},
        {"same item twice", {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("001")}, true},
        {"case and trailing blanks", {QStringLiteral("a01"), QStringLiteral("A01 ")}, true},
        {"placeholders keep free lines apart", {qlonglong(-2), qlonglong(-3), qlonglong(15)}, false},
        {"two empty links", {QVariant(), QVariant()}, true},
        {"no rows", {}, false},
    };
    auto sink = std::make_shared<RecordingSink>();
    auto old = setMessageSink(sink);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResultSet rs;
        rs.columns = {{QStringLiteral("WL_ID"), ColumnType::Text}};
        for (const QVariant &v : c.values)
            rs.rows.push_back({v});
        sink->clear();
        bool stopped = false;
        try {
            // The field is named in lower case against the column WL_ID, and duplicates are still
            // found, so the lookup ignores case.
            checkDatamore(ResultSetRows(rs), QStringLiteral("wl_id"));
        } catch (const tovix::SilentAbort &) {
            stopped = true;
        }
        EXPECT_EQ(stopped, c.refused);
        // A refusal shows exactly one notice before the SilentAbort; a passing set shows none.
        EXPECT_EQ(sink->messages().size(), c.refused ? 1u : 0u);
    }
    setMessageSink(old);
}

TEST(DataChecks, LinkedLinesNeedTheirItem)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QVariant, QString>> lines; // link, item
        bool refused;
    };
    // Rows with a link of 0 or below are free and need no item. A linked row needs an item, and
    // one link may not give the same item twice, compared without case.
    const Case cases[] = {
        {"free lines", {{qlonglong(-2), QString()}, {qlonglong(-3), QStringLiteral("A")}}, false},
        {"linked lines", {{qlonglong(7), QStringLiteral("A")}, {qlonglong(8), QStringLiteral("A")}}, false},
        {"linked without item", {{qlonglong(7), QString()}}, true},
        {"same link and item twice", {{qlonglong(7), QStringLiteral("A")}, {qlonglong(7), QStringLiteral("a")}}, true},
    };
    auto sink = std::make_shared<RecordingSink>();
    auto old = setMessageSink(sink);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResultSet rs;
        rs.columns = {{QStringLiteral("D8101AID"), ColumnType::Integer}, {QStringLiteral("WL_ID"), ColumnType::Text}};
        for (const auto &[link, item] : c.lines)
            rs.rows.push_back({link, item});
        bool stopped = false;
        try {
            checkCoSeng(ResultSetRows(rs), QStringLiteral("D8101AID"), QStringLiteral("WL_ID"));
        } catch (const tovix::SilentAbort &) {
            stopped = true;
        }
        EXPECT_EQ(stopped, c.refused);
    }
    setMessageSink(old);
}

TEST(ChangeLogStatements, OneStatementPerChangedRow)
{
    ChangeLog log;
    log.fields = {QStringLiteral("KH_GYS_ID"), QStringLiteral("BEGIN_MONEY"), QStringLiteral("KG_NAME")};
    log.updatable = {true, true, false}; // the name comes from a join
    ChangeLog::Row mod;
    mod.kind = ChangeLog::Kind::Modified;
    mod.oldValues = {QStringLiteral("K'1"), 0.0, QStringLiteral("甲")};
    mod.newValues = {QVariant(), 12.5, QVariant()};
    mod.changed = {false, true, false};
    ChangeLog::Row same = mod;
    same.changed = {false, false, false};
    ChangeLog::Row ins;
    ins.kind = ChangeLog::Kind::Inserted;
    ins.newValues = {QStringLiteral("K2"), QVariant(), QStringLiteral("乙")};
    ChangeLog::Row del;
    del.kind = ChangeLog::Kind::Deleted;
    del.oldValues = {QStringLiteral("K3"), 1.0, QStringLiteral("丙")};
    log.rows = {mod, same, ins, del};
    // The unchanged copy yields no statement, and the non-updatable KG_NAME stays out of both the
    // UPDATE and the INSERT. The quote in K'1 is doubled, and the inserted NULL is written as
    // NULL.
    EXPECT_EQ(changeLogSql(QStringLiteral("D1102"), QStringLiteral("KH_GYS_ID"), log),
              QStringLiteral("UPDATE D1102 SET BEGIN_MONEY=12.5 WHERE KH_GYS_ID='K''1';\n"
                             "INSERT INTO D1102 (KH_GYS_ID,BEGIN_MONEY) VALUES ('K2',NULL);\n"
                             "DELETE FROM D1102 WHERE KH_GYS_ID='K3';\n"));
    // A key field that is not among the fields gives a null text.
    EXPECT_TRUE(changeLogSql(QStringLiteral("D1102"), QStringLiteral("NOPE"), log).isNull());
    // A table name that is no plain identifier gives a null text.
    EXPECT_TRUE(changeLogSql(QStringLiteral("D1102; DROP"), QStringLiteral("KH_GYS_ID"), log).isNull());
}

// A change that cannot be written whole is refused with its reason; nothing
// is written and the answer is never "Y".
TEST(ChangeLogStatements, AChangeThatCannotBeWrittenIsRefused)
{
    auto row = [](ChangeLog::Kind kind, std::vector<QVariant> oldValues, std::vector<QVariant> newValues,
                  std::vector<bool> changed) {
        ChangeLog::Row r;
        r.kind = kind;
        r.oldValues = std::move(oldValues);
        r.newValues = std::move(newValues);
        r.changed = std::move(changed);
        return r;
    };
    using K = ChangeLog::Kind;
    struct Case {
        const char *name;
        QString table, key;
        std::vector<QString> fields;
        ChangeLog::Row row;
        QString refusal; // empty: written
    };
    const std::vector<QString> plain = {QStringLiteral("CK_ID"), QStringLiteral("CK_NAME")};
    const std::vector<QString> odd = {QStringLiteral("CK_ID"), QStringLiteral("CK NAME")};
    // A field name that is no plain identifier is refused only when a value would be written under
    // it: a changed field or a non-NULL inserted value. Unchanged fields and inserted NULLs pass.
    // The reasons count rows from 1.
    const Case cases[] = {
        {"changed field with an odd name", "D1007", "CK_ID", odd,
         row(K::Modified, {QStringLiteral("01"), QStringLiteral("a")}, {QVariant(), QStringLiteral("b")}, {false, true}),
         QStringLiteral("无法保存:字段名 CK NAME 无效")},
        {"odd name unchanged", "D1007", "CK_ID", odd,
         row(K::Modified, {QStringLiteral("01"), QStringLiteral("a")}, {QStringLiteral("02"), QVariant()}, {true, false}),
         QString()},
        {"inserted value under an odd name", "D1007", "CK_ID", odd,
         row(K::Inserted, {}, {QStringLiteral("01"), QStringLiteral("b")}, {}), QStringLiteral("无法保存:字段名 CK NAME 无效")},
        {"inserted NULL under an odd name", "D1007", "CK_ID", odd, row(K::Inserted, {}, {QStringLiteral("01"), QVariant()}, {}),
         QString()},
        {"changed row without its key", "D1007", "CK_ID", plain,
         row(K::Modified, {QVariant(), QStringLiteral("a")}, {QVariant(), QStringLiteral("b")}, {false, true}),
         QStringLiteral("无法保存:修改的第1条记录没有关键字段 CK_ID 的值")},
        {"deleted row without its key", "D1007", "CK_ID", plain, row(K::Deleted, {QVariant(), QStringLiteral("a")}, {}, {}),
         QStringLiteral("无法保存:删除的第1条记录没有关键字段 CK_ID 的值")},
        {"key not in the data", "D1007", "NOPE", plain, row(K::Deleted, {QStringLiteral("01"), QString()}, {}, {}),
         QStringLiteral("无法保存:表 D1007 的关键字段 NOPE 不在数据中")},
        {"odd table name", "D1007 x", "CK_ID", plain, row(K::Deleted, {QStringLiteral("01"), QString()}, {}, {}),
         QStringLiteral("无法保存:表名 D1007 x 或关键字段名 CK_ID 无效")},
    };
    ScopedRecordingSink sink;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        ChangeLog log;
        log.fields = c.fields;
        log.rows = {c.row};
        QString error;
        const QString sql = changeLogSql(c.table, c.key, log, &error);
        EXPECT_EQ(sql.isNull(), !c.refusal.isEmpty()) << sql.toStdString();
        EXPECT_EQ(error, c.refusal);
        int runs = 0;
        // The callback counts its runs: a refused log must never reach it.
        const QString answer = ApplyUpdate(c.table, c.key, log, [&](const QString &) {
            ++runs;
            return QStringLiteral("Y");
        });
        EXPECT_EQ(answer, c.refusal.isEmpty() ? QStringLiteral("Y") : c.refusal);
        EXPECT_EQ(runs, c.refusal.isEmpty() ? 1 : 0);
        // A refusal is also shown as exactly one message; a written log shows none.
        EXPECT_EQ(sink->messages().size(), c.refusal.isEmpty() ? 0u : 1u);
    }
}

TEST_F(DataCallsTest, ApplyUpdateAndPicture)
{
    login();
    // W1 exists before the change log runs.
    ASSERT_EQ(ExecSql(QStringLiteral("101"), QString(), QString(), QStringLiteral("INSERT INTO D1801 (WL_ID) VALUES ('W1')")), QStringLiteral("Y"));
    ChangeLog log;
    log.fields = {QStringLiteral("WL_ID")};
    ChangeLog::Row ins;
    ins.kind = ChangeLog::Kind::Inserted;
    ins.newValues = {QStringLiteral("W2")};
    ChangeLog::Row del;
    del.kind = ChangeLog::Kind::Deleted;
    del.oldValues = {QStringLiteral("W1")};
    // One insert of W2 and one delete of W1, written as a single batch.
    log.rows = {ins, del};
    EXPECT_EQ(ApplyUpdate(QStringLiteral("101"), QStringLiteral("D1801"), QStringLiteral("WL_ID"), log), QStringLiteral("Y"));
    // Ten bytes including a zero byte and 0xFF, so the stored picture must round-trip as binary.
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\xff", 10);
    EXPECT_EQ(Applyupdatapict(png, QStringLiteral("D1801"), QStringLiteral("WL_ID"), QStringLiteral("W2"), QStringLiteral("pict")), QStringLiteral("Y"));
    ResultSet rs;
    ASSERT_EQ(opensql(rs, QStringLiteral("101"), QStringLiteral("SELECT WL_ID, PICT FROM D1801 WHERE WL_ID IN ('W1', 'W2')")), 1);
    // Only W2 remains, and it holds the exact picture bytes.
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("W2"));
    EXPECT_EQ(rs.rows[0][1].toByteArray(), png);
    // A failing change log is shown as a failure.
    log.rows = {ins};
    EXPECT_NE(ApplyUpdate(QStringLiteral("101"), QStringLiteral("D1801"), QStringLiteral("WL_ID"), log), QStringLiteral("Y"));
    ASSERT_FALSE(sink->messages().empty());
    EXPECT_EQ(sink->messages().back().kind, int(MsgFailure));
}

} // namespace

namespace {

// A report's query in parts, as the forms make it on a connection of their
// own, in both editions: every row in order, then a load stopped midway
// that leaves the connection to the next call.
TEST_F(DataCallsTest, QueryInPartsBothEditions)
{
    // A ten-row digit table. Four cross-joined copies give N from 1 to 10000, cut below to the
    // first 2500 in order.
    const QString digit = QStringLiteral("(SELECT 0 AS D UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                                         "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                                         "SELECT 8 UNION ALL SELECT 9)");
    const QString sql = QStringLiteral("SELECT N, 'C' + CONVERT(varchar(10), N) AS CODE, N / 2.0 AS SL FROM (SELECT A.D + "
                                       "B.D * 10 + C.D * 100 + E.D * 1000 + 1 AS N FROM %1 A CROSS JOIN %1 B CROSS JOIN %1 C "
                                       "CROSS JOIN %1 E) T WHERE N <= 2500 ORDER BY N")
                            .arg(digit);
    tovix::dataserver::DataService service([this] { return engine->newSession(); });
    tovix::dataserver::TcpServerOptions o;
    o.bindAddress = QStringLiteral("127.0.0.1");
    o.port = 0;
    tovix::dataserver::TcpServer server(service, o);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    tovix::net::TcpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(server.port());
    // Runs the same steps stand-alone (g_net 1) and then networked (g_net 0) against one engine.
    for (const int net : {1, 0}) {
        SCOPED_TRACE(net ? "stand-alone" : "networked");
        U_glo().g_net = net;
        U_glo().G_DBTCP = net ? nullptr : &client;
        login();
        WorkerConnection connection;
        // While this Use lives, this thread's calls, the QueryParts included, go through the
        // worker's own connection.
        WorkerConnection::Use use(connection);
        {
            QueryParts parts;
            ResultSet all;
            // The first part is capped at 100 rows, so more parts must follow.
            ASSERT_EQ(parts.open(QStringLiteral("722"), sql, 100, all), 1) << lastDataError().toStdString();
            EXPECT_EQ(all.rows.size(), 100u);
            EXPECT_FALSE(parts.totalsKnown()); // they come with the last part
            while (parts.more()) {
                ResultSet part;
                // The rest comes in parts of up to 1000 rows until more() turns false.
                ASSERT_EQ(parts.next(1000, part), 1) << lastDataError().toStdString();
                all.rows.append(part.rows, 0, part.rows.size());
            }
            ASSERT_EQ(all.rows.size(), 2500u);
            ASSERT_TRUE(parts.totalsKnown());
            EXPECT_EQ(parts.totalRows(), 2500u);
            // SL is N / 2.0, so its total is (1+…+2500)/2 = 2500·2501/4 = 1563125.
            EXPECT_EQ(parts.totals().number(0, QStringLiteral("SL")), 2500.0 * 2501 / 4);
            // The rows arrive in order: row r holds N = r + 1.
            for (size_t r = 0; r < all.rows.size(); ++r)
                ASSERT_EQ(all.rows[r][0].toLongLong(), qlonglong(r + 1)) << r;
        }
        QueryParts stopped;
        ResultSet first, part;
        ASSERT_EQ(stopped.open(QStringLiteral("722"), sql, 100, first), 1);
        ASSERT_EQ(stopped.next(100, part), 1);
        // Closing midway drops the rows left on the server. Afterwards more() is false and next()
        // answers 0.
        stopped.close();
        EXPECT_FALSE(stopped.more());
        EXPECT_EQ(stopped.next(100, part), 0);
        EXPECT_EQ(count(QStringLiteral("D1007")), 1); // the same connection answers the next call
        // Drops the connections so the next edition logs in afresh.
        resetDataConnections();
    }
    U_glo().G_DBTCP = nullptr;
}

} // namespace
