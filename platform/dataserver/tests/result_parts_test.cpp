// A query's rows in parts: the first part as soon as the engine has it, the
// rest taken part by part while the engine reads them, the whole result's
// row count and column totals with the last, in-process and over TCP; rows
// left behind never stay pending on the connection.
#include "platform/dataserver/tests/server_fixture.h"

using namespace tovix::dataserver;
using namespace tovix::dataserver::testing;

namespace {

// 12 345 numbered rows with a code, a name NULL in every third row and a
// quantity NULL in every fifth, made from digits by the engine.
QString numbered(const QString &columns, const QString &order)
{
    const QString digit = QStringLiteral("(SELECT 0 AS D UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                                         "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                                         "SELECT 8 UNION ALL SELECT 9)");
    return QStringLiteral("SELECT %2 FROM (SELECT A.D + B.D * 10 + C.D * 100 + E.D * 1000 + F.D * 10000 + 1 AS N FROM %1 A "
                          "CROSS JOIN %1 B CROSS JOIN %1 C CROSS JOIN %1 E CROSS JOIN %1 F) T WHERE N <= 12345%3")
        .arg(digit, columns, order);
}

const QString kQuantity = QStringLiteral("CASE WHEN N % 5 = 0 THEN NULL ELSE N / 4.0 END");
const QString kRows = numbered(QStringLiteral("N, 'C' + CONVERT(varchar(10), N) AS CODE, CASE WHEN N % 3 = 0 THEN NULL "
                                              "ELSE '饮料' END AS NAME, ") + kQuantity + QStringLiteral(" AS SL"),
                               QStringLiteral(" ORDER BY N"));
const QString kSums = numbered(QStringLiteral("SUM(N), SUM(") + kQuantity + QStringLiteral(")"), QString());

Request inParts(const QString &sql, quint32 rows)
{
    Request q = queryRequest(sql);
    q.flags = FlagInParts;
    q.partRows = rows;
    return q;
}

Request fetch(quint32 rows)
{
    Request q;
    q.type = MessageType::FetchPart;
    q.partRows = rows;
    return q;
}

Request closeResult()
{
    Request q;
    q.type = MessageType::CloseResult;
    return q;
}

class ResultParts : public DataServerTest {
protected:
    // Each test runs on an in-process channel and on a TCP one.
    std::vector<std::pair<const char *, std::unique_ptr<Channel>>> channels()
    {
        std::vector<std::pair<const char *, std::unique_ptr<Channel>>> out;
        auto local = std::make_unique<InProcessChannel>(*service);
        EXPECT_TRUE(local->call(loginRequest()).authenticated);
        out.emplace_back("in-process", std::move(local));
        out.emplace_back("tcp", loggedIn());
        return out;
    }
};

TEST_F(ResultParts, ALargeResultArrivesWholeAndInOrder)
{
    const tovix::ResultSet direct = rows(kRows);
    ASSERT_EQ(direct.rows.size(), 12345u);
    const tovix::ResultSet sums = rows(kSums);
    for (auto &[name, c] : channels()) {
        Response a = c->call(inParts(kRows, 1000));
        ASSERT_TRUE(a.ok() && a.rows) << name << a.text.toStdString();
        EXPECT_TRUE(a.moreRows) << name;
        ASSERT_EQ(a.rows->rows.size(), 1000u) << name;
        // The count and totals are known when the last row has been read.
        EXPECT_FALSE(a.totalRows || a.totals) << name;
        EXPECT_EQ(service->sessionsInUse(), 1) << name; // the engine session reading the rest
        tovix::ResultSet got = std::move(*a.rows);
        size_t parts = 1;
        while (a.moreRows) {
            a = c->call(fetch(5000));
            ASSERT_TRUE(a.ok() && a.rows) << name << a.text.toStdString();
            EXPECT_EQ(bool(a.totalRows), !a.moreRows) << name;
            ASSERT_EQ(a.rows->columns.size(), direct.columns.size()) << name;
            got.rows.append(a.rows->rows, 0, a.rows->rows.size());
            ++parts;
        }
        EXPECT_EQ(parts, 4u) << name; // 1000, 5000, 5000, 1345
        EXPECT_EQ(service->sessionsInUse(), 0) << name;
        ASSERT_TRUE(a.totalRows) << name;
        EXPECT_EQ(*a.totalRows, 12345u) << name;
        ASSERT_TRUE(a.totals) << name;
        EXPECT_EQ(a.totals->number(0, QStringLiteral("N")), sums.rows[0][0].toDouble()) << name;
        EXPECT_DOUBLE_EQ(a.totals->number(0, QStringLiteral("SL")), sums.rows[0][1].toDouble()) << name;
        EXPECT_TRUE(a.totals->isNull(0, QStringLiteral("CODE"))) << name;
        ASSERT_EQ(got.columns.size(), direct.columns.size()) << name;
        for (size_t i = 0; i < got.columns.size(); ++i) {
            EXPECT_EQ(got.columns[i].name, direct.columns[i].name) << name;
            EXPECT_EQ(got.columns[i].type, direct.columns[i].type) << name;
        }
        EXPECT_TRUE(got.rows == direct.rows) << name;
        // Nothing is left: a further fetch is refused, never answered empty.
        const Response none = c->call(fetch(10));
        EXPECT_EQ(none.status, Status::Failed) << name;
    }
}

// A result that fits one part comes whole with its count and totals; an
// ordinary query keeps its answer as it was.
TEST_F(ResultParts, ASmallResultComesInOnePart)
{
    for (auto &[name, c] : channels()) {
        const Response a = c->call(inParts(QStringLiteral("SELECT 2 AS N UNION ALL SELECT 3"), 1000));
        ASSERT_TRUE(a.ok() && a.rows) << name;
        EXPECT_FALSE(a.moreRows) << name;
        EXPECT_EQ(a.rows->rows.size(), 2u) << name;
        ASSERT_TRUE(a.totalRows && a.totals) << name;
        EXPECT_EQ(*a.totalRows, 2u) << name;
        EXPECT_EQ(a.totals->number(0, QStringLiteral("N")), 5.0) << name;
        const Response plain = c->call(queryRequest(kRows));
        ASSERT_TRUE(plain.ok() && plain.rows) << name;
        EXPECT_EQ(plain.rows->rows.size(), 12345u) << name;
        EXPECT_FALSE(plain.moreRows || plain.totalRows || plain.totals) << name;
    }
}

// Stopped mid-way (closed, or another statement sent), the rows left go:
// the connection serves the next statement, and no fetch finds old rows.
TEST_F(ResultParts, StoppingMidwayLeavesTheConnectionUsable)
{
    const struct {
        const char *name;
        Request stop;
    } stops[] = {{"closed", closeResult()},
                 {"another statement", queryRequest(QStringLiteral("SELECT COUNT(*) AS N FROM D1007"))},
                 {"a batch", execRequest(QStringLiteral("UPDATE D1007 SET CK_NAME = CK_NAME WHERE CK_ID = 'none'"))}};
    for (auto &[name, c] : channels())
        for (const auto &s : stops) {
            const Response first = c->call(inParts(kRows, 100));
            ASSERT_TRUE(first.ok() && first.moreRows) << name << " " << s.name;
            ASSERT_TRUE(c->call(fetch(100)).moreRows) << name << " " << s.name;
            const Response stopped = c->call(s.stop);
            EXPECT_TRUE(stopped.ok()) << name << " " << s.name << stopped.text.toStdString();
            EXPECT_EQ(service->sessionsInUse(), 0) << name << " " << s.name; // the engine's rows went
            const Response after = c->call(fetch(100));
            EXPECT_EQ(after.status, Status::Failed) << name << " " << s.name;
            EXPECT_FALSE(after.rows) << name << " " << s.name;
            const Response next = c->call(queryRequest(QStringLiteral("SELECT 7 AS N")));
            ASSERT_TRUE(next.ok() && next.rows) << name << " " << s.name;
            EXPECT_EQ(next.rows->rows[0][0].toInt(), 7) << name << " " << s.name;
        }
}

// 12 345 numbered rows in a keyed temporary table, read in key order: the
// engine yields them as it reads them. The row numbered bad fails.
QString keyed(int bad)
{
    return QStringLiteral("CREATE TABLE #d (D int) INSERT INTO #d SELECT 0 UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL "
                          "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                          "SELECT 8 UNION ALL SELECT 9 "
                          "CREATE TABLE #n (N int PRIMARY KEY) INSERT INTO #n (N) SELECT N FROM "
                          "(SELECT A.D + B.D * 10 + C.D * 100 + E.D * 1000 + F.D * 10000 + 1 AS N FROM #d A CROSS JOIN #d B "
                          "CROSS JOIN #d C CROSS JOIN #d E CROSS JOIN #d F) T WHERE N <= 12345 "
                          "SELECT N, CONVERT(int, CASE WHEN N = %1 THEN 'x' ELSE '1' END) AS ONE, "
                          "(SELECT COUNT(*) FROM D1007 k WHERE k.CK_ID <> CONVERT(varchar(10), n.N)) AS K FROM #n n ORDER BY N")
        .arg(bad);
}

// The first part comes before the engine has read the row that fails: the
// part that meets it fails, never a short result that looks whole.
TEST_F(ResultParts, AnErrorMidwayFailsThePartThatMeetsIt)
{
    for (auto &[name, c] : channels()) {
        Response a = c->call(inParts(keyed(9000), 1000));
        ASSERT_TRUE(a.ok() && a.rows) << name << a.text.toStdString();
        EXPECT_TRUE(a.moreRows) << name;
        size_t got = a.rows->rows.size();
        while (a.ok() && a.moreRows) {
            a = c->call(fetch(2000));
            if (a.ok() && a.rows)
                got += a.rows->rows.size();
        }
        EXPECT_EQ(a.status, Status::Failed) << name;
        EXPECT_NE(a.text.indexOf(QStringLiteral("'x'")), -1) << name << a.text.toStdString();
        EXPECT_FALSE(a.totalRows || a.totals) << name;
        EXPECT_EQ(got, 7000u) << name; // the parts before the one holding row 9000
        EXPECT_EQ(service->sessionsInUse(), 0) << name;
        const Response next = c->call(queryRequest(QStringLiteral("SELECT 7 AS N")));
        EXPECT_TRUE(next.ok()) << name;
    }
}

// While the rest waits on the server, a writer goes on; the rows stay those
// of the snapshot the query read.
TEST_F(ResultParts, WritersGoOnWhileTheRestWaits)
{
    auto writer = loggedIn();
    int added = 0;
    for (auto &[name, c] : channels()) {
        Response a = c->call(inParts(keyed(0), 1000));
        ASSERT_TRUE(a.ok() && a.moreRows) << name << a.text.toStdString();
        const double before = a.rows->number(0, QStringLiteral("K"));
        Request w = execRequest(QStringLiteral("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES (%1, '新仓')").arg(90 + ++added));
        w.timeoutSeconds = 2;
        const Response wrote = writer->call(w);
        EXPECT_TRUE(wrote.ok()) << name << wrote.text.toStdString();
        double last = before;
        while (a.ok() && a.moreRows) {
            a = c->call(fetch(5000));
            ASSERT_TRUE(a.ok() && a.rows) << name << a.text.toStdString();
            last = a.rows->number(a.rows->rows.size() - 1, QStringLiteral("K"));
        }
        EXPECT_EQ(last, before) << name;
        ASSERT_TRUE(a.totalRows) << name;
        EXPECT_EQ(*a.totalRows, 12345u) << name;
    }
}

// A cancelled channel's rows go with it, in-process and over TCP.
TEST_F(ResultParts, CancelDropsTheRest)
{
    for (auto &[name, c] : channels()) {
        const Response a = c->call(inParts(keyed(0), 100));
        ASSERT_TRUE(a.ok() && a.moreRows) << name << a.text.toStdString();
        c->cancel();
        EXPECT_FALSE(c->call(fetch(100)).ok()) << name;
        c.reset();
        // The server notices a TCP client gone on its own thread.
        for (int i = 0; i < 500 && service->sessionsInUse() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(service->sessionsInUse(), 0) << name;
    }
}

} // namespace
