// Sessions: time-outs, interrupts, the write turn, transactions held over calls.
#include "platform/sqlserver/engine_testing.h"
#include "platform/sqlserver/tests/engine_fixture.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// SQLite's memory statistics take one process-wide mutex on every allocation
// and free: the engine turns them off before SQLite is first used.
TEST(Engine, SqliteMemoryStatisticsAreOff)
{
    QTemporaryDir dir;
    OpenOptions o;
    o.create = true;
    auto db = Database::open(dir.filePath(QStringLiteral("m.db")), o);
    ASSERT_TRUE(db->newSession()->run(QStringLiteral("CREATE TABLE T (A int) INSERT INTO T VALUES (1)")).ok);
    sqlite3_int64 used = -1, highest = -1;
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0), SQLITE_OK);
    EXPECT_EQ(used, 0);
}

TEST(Engine, TimeoutInterruptsAndRollsBack)
{
    Fixture f;
    CallOptions o;
    o.timeoutSeconds = 1;
    CallResult r = f.session->run(
        "delete from d1007; select count(*) from d1801 a, d1801 b, d1801 c, d1801 d, d1801 e, d1801 f, d1801 g, "
        "d1801 h, d1801 i, d1801 j, d1801 k, d1801 l, d1801 m, d1801 n, d1801 o2, d1801 p, d1801 q, d1801 r, d1801 s, "
        "d1801 t, d1801 u, d1801 v, d1801 w, d1801 x, d1801 y, d1801 z where a.kc + b.kc + c.kc > 0 or 1=1",
        o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.indexOf("超时"), -1) << r.error.toStdString();
    EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
}

// Writers of one database take turns: one waiting for its turn still stops
// at its time-out (the lock time-out text) or when it is interrupted, and
// gets its turn once the writer before it has committed.
TEST(Engine, WriterWaitingForItsTurnStopsAtTimeoutOrInterrupt)
{
    Fixture f;
    std::atomic<bool> holding{false}, release{false};
    f.db->registerProcedure("SYS_HOLD", [&](ProcedureContext &, const ProcedureArgs &) {
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    std::thread first([&] { EXPECT_TRUE(f.session->run("update d1007 set ck_name = ck_name; exec SYS_HOLD").ok); });
    while (!holding)
        std::this_thread::yield();
    struct Case {
        const char *name;
        bool interrupt;
        const char *error;
    };
    for (const Case &c : {Case{"time-out", false, "已超过了锁请求超时时段。"}, Case{"interrupted", true, "操作已被取消。"}}) {
        SCOPED_TRACE(c.name);
        auto second = f.db->newSession();
        CallOptions o;
        o.timeoutSeconds = 1;
        o.noTimeout = c.interrupt;
        std::thread stopper;
        if (c.interrupt)
            stopper = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                second->interrupt();
            });
        const auto t0 = std::chrono::steady_clock::now();
        CallResult r = second->run("delete from d1007", o);
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(r.resultText(), c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    }
    auto third = f.db->newSession();
    CallResult after;
    std::thread waiting([&] { after = third->run("update d1007 set ck_name = 'x' where ck_id = '01'"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release = true;
    first.join();
    waiting.join();
    EXPECT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
}

// A transaction held over several calls: the calls see each other's
// changes, other sessions see nothing until the commit, a failing call
// undoes only itself, and a rollback undoes every call since the begin.
TEST(Engine, TransactionHeldOverCalls)
{
    struct Case {
        const char *name;
        bool commit;
        Rows after;
    };
    const char *mine = "select ZD_ID from D701 where ZD_ID like 'H%' order by ZD_ID";
    for (const Case &c : {Case{"commit", true, {{"H1"}, {"H2"}}}, Case{"rollback", false, {}}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto other = f.db->newSession();
        ASSERT_TRUE(f.session->beginTransaction().ok);
        EXPECT_TRUE(f.session->inTransaction());
        EXPECT_FALSE(f.session->beginTransaction().ok);
        EXPECT_TRUE(f.run("insert into D701 (ZD_ID) values ('H1')").ok);
        const CallResult bad = f.run("insert into D701 (ZD_ID) values ('H2'); insert into D701 (ZD_ID) values ('H1')");
        EXPECT_FALSE(bad.ok);
        EXPECT_NE(bad.error.indexOf("PRIMARY KEY"), -1) << bad.error.toStdString();
        EXPECT_TRUE(f.session->inTransaction());
        EXPECT_TRUE(f.run("insert into D701 (ZD_ID) values ('H2')").ok);
        EXPECT_EQ(f.rows(mine), (Rows{{"H1"}, {"H2"}}));
        EXPECT_EQ(rowsOf(*other->run(mine).rows), Rows{});
        const CallResult ddl = f.run("create table HELD_X (A int)");
        EXPECT_EQ(ddl.error, QStringLiteral("事务中不能修改表结构。"));
        if (c.commit)
            EXPECT_TRUE(f.session->commitTransaction().ok);
        else
            f.session->rollbackTransaction();
        EXPECT_FALSE(f.session->inTransaction());
        EXPECT_FALSE(f.session->commitTransaction().ok);
        EXPECT_EQ(rowsOf(*other->run(mine).rows), c.after);
        // the write turn is free again
        EXPECT_TRUE(other->run("insert into D701 (ZD_ID) values ('H3')").ok);
    }
}

// Writers of other sessions wait for a held transaction and stop at their
// time-out. A call stopped at its own time-out undoes only itself.
TEST(Engine, HeldTransactionKeepsTheWriteTurnUntilItEnds)
{
    const char *product = " from d1801 a, d1801 b, d1801 c, d1801 d, d1801 e, d1801 f, d1801 g, d1801 h, d1801 i, "
                          "d1801 j, d1801 k, d1801 l, d1801 m, d1801 n, d1801 o2, d1801 p, d1801 q, d1801 r, d1801 s, "
                          "d1801 t, d1801 u, d1801 v, d1801 w, d1801 x, d1801 y, d1801 z where a.kc + b.kc + c.kc > 0 or 1=1";
    struct Case {
        const char *name;
        QString slow;
    };
    for (const Case &c : {Case{"query stopped", "delete from d1007; select count(*)" + QString::fromLatin1(product)},
                          Case{"write stopped", "insert into D1003 (DW_ID) select 'X' + a.wl_id" + QString::fromLatin1(product)}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.session->beginTransaction().ok);
        EXPECT_TRUE(f.run("insert into D701 (ZD_ID) values ('H1')").ok);
        auto other = f.db->newSession();
        CallOptions o;
        o.timeoutSeconds = 1;
        EXPECT_EQ(other->run("insert into D701 (ZD_ID) values ('H9')", o).resultText(), QStringLiteral("已超过了锁请求超时时段。"));
        EXPECT_FALSE(f.session->run(c.slow, o).ok);
        EXPECT_TRUE(f.session->inTransaction());
        EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
        EXPECT_EQ(f.rows("select count(*) from D1003 where DW_ID like 'X%'"), Rows{{"0"}});
        EXPECT_TRUE(f.session->commitTransaction().ok);
        EXPECT_EQ(f.rows("select count(*) from D701 where ZD_ID = 'H1'"), Rows{{"1"}});
        EXPECT_TRUE(other->run("insert into D701 (ZD_ID) values ('H9')", o).ok);
    }
}

// A procedure that sets SNAPSHOT reads one snapshot without the write turn:
// another session writes and commits meanwhile; its BEGIN TRAN takes the turn
// and sees that write; what it writes stays in the call's transaction (a
// later failure undoes it). A call that changed something first keeps its
// transaction and the turn throughout. A permanent table changed outside
// BEGIN TRAN fails the call; the caller's statements after the procedure
// write with the turn again.
TEST(Engine, SnapshotProcedureReadsWithoutTheWriteTurn)
{
    const char *proc = "CREATE PROCEDURE P_SNAP @bad int = 0 AS\n"
                       "BEGIN\n"
                       "    SET TRANSACTION ISOLATION LEVEL SNAPSHOT\n"
                       "    CREATE TABLE #n (N int)\n"
                       "    INSERT INTO #n SELECT COUNT(*) FROM D701 WHERE ZD_ID LIKE 'S%'\n"
                       "    IF @bad = 1 INSERT INTO D701 (ZD_ID) VALUES ('SBAD')\n"
                       "    BEGIN TRAN\n"
                       "    INSERT INTO D701 (ZD_ID) SELECT 'SR' + CONVERT(varchar(5), N) FROM #n\n"
                       "    INSERT INTO D701 (ZD_ID) SELECT 'SN' + CONVERT(varchar(5), COUNT(*)) FROM D701 WHERE ZD_ID LIKE 'SO%'\n"
                       "    COMMIT TRAN\n"
                       "END";
    struct Case {
        const char *name;
        const char *batch;
        bool otherCommits; // the other session's write while the procedure reads
        bool ok;
        Rows after;
    };
    const std::vector<Case> cases = {
        {"snapshot", "exec P_SNAP", true, true, {{"SN1"}, {"SO1"}, {"SR0"}}},
        {"caller writes after it", "exec P_SNAP; insert into D701 (ZD_ID) values ('SZ')", true, true,
         {{"SN1"}, {"SO1"}, {"SR0"}, {"SZ"}}},
        {"caller changed something before", "update D701 set ZD_ID = ZD_ID where 1 = 0; insert into D701 (ZD_ID) values ('SA'); exec P_SNAP",
         false, true, {{"SA"}, {"SN0"}, {"SR1"}}},
        {"write outside BEGIN TRAN", "exec P_SNAP @bad = 1", true, false, {{"SO1"}}},
        {"caller fails after it", "exec P_SNAP; RAISERROR('no', 16, 1)", true, false, {{"SO1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.run(proc).ok);
        auto other = f.db->newSession();
        int calls = 0;
        CallResult otherResult;
        tovix::sql::detail::setSnapshotTurnHook([&] {
            ++calls;
            CallOptions o;
            o.timeoutSeconds = 1;
            otherResult = other->run("insert into D701 (ZD_ID) values ('SO1')", o);
        });
        CallResult r = f.run(c.batch);
        tovix::sql::detail::setSnapshotTurnHook({});
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        const bool refusedWrite = QString::fromUtf8(c.batch).contains(QStringLiteral("@bad"));
        if (refusedWrite) {
            EXPECT_EQ(r.error, QStringLiteral("快照隔离级别下只能在 BEGIN TRANSACTION 之内修改永久表。"));
        }
        if (c.otherCommits) {
            EXPECT_EQ(calls, refusedWrite ? 0 : 1);
            if (refusedWrite) // the hook never ran: the other session writes now
                ASSERT_TRUE(other->run("insert into D701 (ZD_ID) values ('SO1')").ok);
            else
                EXPECT_TRUE(otherResult.ok) << otherResult.error.toStdString();
        } else {
            EXPECT_EQ(calls, 0);
        }
        EXPECT_EQ(f.rows("select ZD_ID from D701 where ZD_ID like 'S%' order by ZD_ID"), c.after);
        // the turn is free again
        EXPECT_TRUE(other->run("insert into D701 (ZD_ID) values ('T9')").ok);
    }
}

} // namespace
