// A call's result in parts: the result statement keeps reading after its call
// has committed, on the snapshot the call read, with the call's temporary
// tables; writers go on meanwhile.
#include "platform/sqlserver/tests/engine_fixture.h"

#include <chrono>
#include <thread>

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// #n: the numbers 1 to 3000, keyed, so that a SELECT over it in key order
// yields its rows as it reads them (no sort before the first row).
const char kNumbers[] =
    "CREATE TABLE #d (D int) "
    "INSERT INTO #d VALUES (0) INSERT INTO #d VALUES (1) INSERT INTO #d VALUES (2) INSERT INTO #d VALUES (3) "
    "INSERT INTO #d VALUES (4) INSERT INTO #d VALUES (5) INSERT INTO #d VALUES (6) INSERT INTO #d VALUES (7) "
    "INSERT INTO #d VALUES (8) INSERT INTO #d VALUES (9) "
    "CREATE TABLE #n (N int PRIMARY KEY, CODE varchar(12)) "
    "INSERT INTO #n (N, CODE) SELECT N, 'C' + CONVERT(varchar(10), N) FROM "
    "(SELECT a.D + b.D * 10 + c.D * 100 + e.D * 1000 + 1 AS N FROM #d a CROSS JOIN #d b CROSS JOIN #d c CROSS JOIN #d e) x "
    "WHERE N <= 3000 ";

QString batch(const char *tail)
{
    return QString::fromUtf8(kNumbers) + QString::fromUtf8(tail);
}

// Every part of a call in parts, appended; fails the test on an error.
struct Parts {
    tovix::ResultSet all;
    size_t count = 0;
    QString error;
};

Parts readRest(Session &s, tovix::ResultSet first, size_t rows)
{
    Parts p;
    p.all = std::move(first);
    p.count = 1;
    while (s.holdsRows()) {
        CallResult r = s.nextRows(rows);
        if (!r.ok) {
            p.error = r.error;
            break;
        }
        EXPECT_TRUE(r.rows);
        if (!r.rows)
            break;
        EXPECT_EQ(r.rows->columns.size(), p.all.columns.size());
        p.all.rows.append(r.rows->rows, 0, r.rows->rows.size());
        ++p.count;
        EXPECT_EQ(r.moreRows, s.holdsRows());
    }
    return p;
}

TEST(EngineParts, TheRestComesPartByPartAsTheWholeWouldHave)
{
    Fixture f;
    const QString sql = batch("SELECT N, CODE, N / 4.0 AS Q FROM #n ORDER BY N");
    const CallResult whole = f.session->run(sql);
    ASSERT_TRUE(whole.ok && whole.rows) << whole.error.toStdString();
    ASSERT_EQ(whole.rows->rows.size(), 3000u);
    EXPECT_FALSE(whole.moreRows);

    CallResult first = f.session->runInParts(sql, {}, 100);
    ASSERT_TRUE(first.ok && first.rows) << first.error.toStdString();
    EXPECT_TRUE(first.moreRows);
    EXPECT_TRUE(f.session->holdsRows());
    EXPECT_EQ(first.rows->rows.size(), 100u);
    const Parts p = readRest(*f.session, std::move(*first.rows), 1000);
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_EQ(p.count, 4u); // 100, 1000, 1000, 900
    for (size_t c = 0; c < whole.rows->columns.size(); ++c) {
        EXPECT_EQ(p.all.columns[c].name, whole.rows->columns[c].name);
        EXPECT_EQ(p.all.columns[c].type, whole.rows->columns[c].type);
    }
    EXPECT_TRUE(p.all.rows == whole.rows->rows);
    // The call's temporary tables went with the last part.
    EXPECT_TRUE(f.session->run(QString::fromUtf8(kNumbers)).ok);
    // Nothing is left: asking again is an error, never an empty part.
    EXPECT_FALSE(f.session->nextRows(10).ok);
}

// The first part comes while the statement has rows still to read: a row
// that fails further on fails a later part, not the call; the whole call
// fails at once.
TEST(EngineParts, AnErrorMidwayFailsThePartThatMeetsIt)
{
    Fixture f;
    const QString fine = batch("SELECT N, CONVERT(int, CASE WHEN N = 2500 THEN 'x' ELSE '1' END) AS BAD FROM #n ORDER BY N");
    const CallResult whole = f.session->run(fine);
    EXPECT_FALSE(whole.ok);
    CallResult first = f.session->runInParts(fine, {}, 100);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_TRUE(first.moreRows);
    const Parts p = readRest(*f.session, std::move(*first.rows), 1000);
    EXPECT_EQ(p.error, whole.error);
    EXPECT_EQ(p.all.rows.size(), 2100u); // the parts before the row that failed
    EXPECT_FALSE(f.session->holdsRows());
    // The session serves the next call.
    EXPECT_TRUE(f.session->run(QString::fromUtf8(kNumbers)).ok);
}

// What ends the rows kept: another call, dropRows, an interrupt.
TEST(EngineParts, AnotherCallDropRowsOrAnInterruptEndsThem)
{
    Fixture f;
    const QString sql = batch("SELECT N FROM #n ORDER BY N");
    const struct {
        const char *name;
        std::function<void(Session &)> stop;
        bool partFails; // the next part is asked for and fails
    } cases[] = {
        {"another call", [](Session &s) { EXPECT_TRUE(s.run(QStringLiteral("SELECT 1 AS A")).ok); }, false},
        {"dropRows", [](Session &s) { s.dropRows(); }, false},
        {"interrupt", [](Session &s) { s.interrupt(); }, true},
    };
    for (const auto &c : cases) {
        CallResult first = f.session->runInParts(sql, {}, 10);
        ASSERT_TRUE(first.ok && first.moreRows) << c.name;
        c.stop(*f.session);
        const CallResult next = f.session->nextRows(10);
        EXPECT_FALSE(next.ok) << c.name;
        if (c.partFails) {
            EXPECT_EQ(next.error, QStringLiteral("操作已被取消。")) << c.name;
        }
        EXPECT_FALSE(f.session->holdsRows()) << c.name;
        const CallResult again = f.session->run(sql);
        EXPECT_TRUE(again.ok && again.rows && again.rows->rows.size() == 3000u) << c.name << again.error.toStdString();
    }
}

// While rows are kept the database's writers go on; the rows are those of
// the snapshot the call read.
TEST(EngineParts, WritersGoOnWhileTheRowsAreReadFromTheCallsSnapshot)
{
    Fixture f;
    auto writer = f.db->newSession();
    const QString sql = batch("SELECT N, (SELECT COUNT(*) FROM D1007 k WHERE k.CK_ID <> CONVERT(varchar(10), n.N)) AS K "
                              "FROM #n n ORDER BY N");
    CallResult first = f.session->runInParts(sql, {}, 10);
    ASSERT_TRUE(first.ok && first.moreRows) << first.error.toStdString();
    CallOptions quick;
    quick.timeoutSeconds = 2;
    const CallResult w = writer->run(QStringLiteral("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('99', '新仓')"), quick);
    EXPECT_TRUE(w.ok) << w.error.toStdString();
    const Parts p = readRest(*f.session, std::move(*first.rows), 1000);
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    ASSERT_EQ(p.all.rows.size(), 3000u);
    for (size_t r = 0; r < p.all.rows.size(); r += 250)
        EXPECT_EQ(p.all.rows.value(r, 1).toInt(), 2) << r;
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM D1007"), Rows{{"3"}});
}

// A result that cannot be read later comes whole: the batch changed the
// database's tables (a failure while reading could not undo it), a
// statement ran after it, or it fits the first part.
TEST(EngineParts, AResultThatCannotWaitComesWhole)
{
    Fixture f;
    const struct {
        const char *name;
        QString sql;
        size_t rows;
    } cases[] = {
        {"a change before it", batch("UPDATE D1007 SET CK_NAME = CK_NAME + '' SELECT N FROM #n ORDER BY N"), 3000},
        {"a statement after it",
         batch("DECLARE @c int SELECT N FROM #n ORDER BY N SET @c = @@ROWCOUNT "
               "IF @c <> 3000 RAISERROR('rows %d', 16, 1, @c)"),
         3000},
        {"a temporary table dropped after it", batch("SELECT N FROM #n ORDER BY N DROP TABLE #n"), 3000},
        {"small", batch("SELECT N FROM #n WHERE N <= 10 ORDER BY N"), 10},
    };
    for (const auto &c : cases) {
        const CallResult r = f.session->runInParts(c.sql, {}, 100);
        ASSERT_TRUE(r.ok && r.rows) << c.name << r.error.toStdString();
        EXPECT_FALSE(r.moreRows) << c.name;
        EXPECT_FALSE(f.session->holdsRows()) << c.name;
        EXPECT_EQ(r.rows->rows.size(), c.rows) << c.name;
    }
}

// A procedure's last SELECT over the temporary tables it filled: its first
// part comes after the procedure's work, the rest later.
TEST(EngineParts, AProceduresFinalSelectComesInParts)
{
    Fixture f;
    ASSERT_TRUE(f.session->run(QStringLiteral("CREATE PROCEDURE P_PARTS @top int AS BEGIN ") + QString::fromUtf8(kNumbers)
                               + QStringLiteral(" SELECT N, CODE FROM #n WHERE N <= @top ORDER BY N END"))
                    .ok);
    CallResult first = f.session->runInParts(QStringLiteral("EXEC P_PARTS @top = 2500"), {}, 100);
    ASSERT_TRUE(first.ok && first.rows) << first.error.toStdString();
    EXPECT_TRUE(first.moreRows);
    const Parts p = readRest(*f.session, std::move(*first.rows), 1000);
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    ASSERT_EQ(p.all.rows.size(), 2500u);
    EXPECT_EQ(p.all.text(2499, QStringLiteral("CODE")), QStringLiteral("C2500"));
    // The procedure's write turn went with its call: another writer is not held.
    auto writer = f.db->newSession();
    CallResult again = f.session->runInParts(QStringLiteral("EXEC P_PARTS @top = 2500"), {}, 100);
    ASSERT_TRUE(again.ok && again.moreRows);
    CallOptions quick;
    quick.timeoutSeconds = 2;
    EXPECT_TRUE(writer->run(QStringLiteral("UPDATE D1007 SET CK_NAME = CK_NAME + ''"), quick).ok);
    f.session->dropRows();
}

} // namespace
