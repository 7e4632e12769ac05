// Load test of the data server: round trips over loopback against the same
// call in-process, then many simulated tills at once (heartbeat, barcode
// look-ups, bill saves). Prints medians and 99th percentiles.
//
//   tovix-dataserver-load [--tills 200] [--seconds 60] [--roundtrips 5000]
//                         [--items 100000] [--db FILE] [--engine]
//
// Without --db a database is generated in a temporary folder. --engine runs
// the calls through the SQL engine (the database must then have the
// system's schema); otherwise through plain SQLite, which measures the
// server and the protocol alone.
#include "common/frame.h"
#include "platform/dataserver/client.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/dataserver/tests/fake_engine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace tovix::data;
using Clock = std::chrono::steady_clock;

namespace {

struct Samples {
    std::mutex mutex;
    std::vector<double> ms;
    void add(double v)
    {
        std::lock_guard lock(mutex);
        ms.push_back(v);
    }
    double pct(double p)
    {
        std::lock_guard lock(mutex);
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(p / 100.0 * double(ms.size())))];
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return ms.size();
    }
};

double since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

Request login()
{
    Request q;
    q.type = MessageType::Login;
    q.user = QStringLiteral("001");
    q.digest = testing::digestOf(QStringLiteral("abc"));
    q.database = QStringLiteral("RV");
    q.adapter = QStringLiteral("AA-BB");
    q.computer = QStringLiteral("bench");
    return q;
}

Request lookup(int item)
{
    Request q;
    q.type = MessageType::Query;
    q.moduleId = QStringLiteral("719");
    q.timeoutSeconds = 3;
    q.sql = QStringLiteral("SELECT A.WL_ID, A.WL_NAME, A.SJ, B.TM FROM BENCH_ITEM A INNER JOIN BENCH_TM B ON A.WL_ID = B.WL_ID "
                           "WHERE B.TM = '69%1'")
                .arg(item, 11, 10, QLatin1Char('0'));
    return q;
}

Request billSave(int till, int serial, int items)
{
    const QString noid = QStringLiteral("%1%2").arg(100 + till, 3, 10, QLatin1Char('0')).arg(10000000 + serial);
    QString sql = QStringLiteral("INSERT INTO BENCH_BILL (NOID, ZD_ID, MONEY, BDATE) VALUES ('%1', '%2', 52.5, GETDATE());").arg(noid).arg(100 + till);
    for (int i = 0; i < 8; ++i)
        sql += QStringLiteral("INSERT INTO BENCH_BILLA (NOID, WL_ID, SL, DJ, MONEY) VALUES ('%1', 'W%2', 1, 6.5, 6.5);")
                   .arg(noid)
                   .arg((serial * 7 + i * 131) % items, 6, 10, QLatin1Char('0'));
    Request q;
    q.type = MessageType::Exec;
    q.moduleId = QStringLiteral("719");
    q.key = noid;
    q.operation = QStringLiteral("Add");
    q.sql = sql;
    q.mark = 0xFFFF;
    q.timeoutSeconds = 3;
    return q;
}

void generate(const QString &path, int items)
{
    testing::createFixture(path);
    testing::FakeDatabase db(path);
    auto s = db.newSession();
    QString sql = QStringLiteral(
        "CREATE TABLE BENCH_ITEM (WL_ID varchar(20) PRIMARY KEY, WL_NAME varchar(40), SJ decimal(18,2));"
        "CREATE TABLE BENCH_TM (TM varchar(20) PRIMARY KEY, WL_ID varchar(20));"
        "CREATE TABLE BENCH_BILL (NOID varchar(20) PRIMARY KEY, ZD_ID varchar(6), MONEY decimal(18,2), BDATE datetime);"
        "CREATE TABLE BENCH_BILLA (ID INTEGER PRIMARY KEY, NOID varchar(20), WL_ID varchar(20), SL decimal(18,2), "
        "DJ decimal(18,2), MONEY decimal(18,2));"
        "CREATE INDEX IX_BENCH_BILLA ON BENCH_BILLA (NOID);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ITEMS) "
        "INSERT INTO BENCH_ITEM SELECT printf('W%06d', i), printf('商品%d', i), 1.5 + (i % 100) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ITEMS * 2) "
        "INSERT INTO BENCH_TM SELECT printf('69%011d', i), printf('W%06d', i % ITEMS) FROM n;");
    sql.replace(QStringLiteral("ITEMS"), QString::number(items));
    auto r = s->run(sql);
    if (!r.ok) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(r.error));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int tills = 200, seconds = 60, roundtrips = 5000, items = 100000;
    QString dbPath;
    bool useEngine = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--tills"))
            tills = next().toInt();
        else if (a == QLatin1String("--seconds"))
            seconds = next().toInt();
        else if (a == QLatin1String("--roundtrips"))
            roundtrips = next().toInt();
        else if (a == QLatin1String("--items"))
            items = next().toInt();
        else if (a == QLatin1String("--db"))
            dbPath = next();
        else if (a == QLatin1String("--engine"))
            useEngine = true;
    }
    QTemporaryDir dir;
    if (dbPath.isEmpty()) {
        dbPath = dir.filePath(QStringLiteral("bench.db"));
        std::printf("generating %d items, %d barcodes...\n", items, items * 2);
        std::fflush(stdout);
        generate(dbPath, items);
    }
    std::unique_ptr<tovix::sql::Database> database;
    if (useEngine) {
        QString error;
        database = openDatabase(dbPath, &error);
        if (!database) {
            std::fprintf(stderr, "engine: %s\n", qPrintable(error));
            return 1;
        }
    } else {
        database = std::make_unique<testing::FakeDatabase>(dbPath);
    }
    tovix::sql::Database *db = database.get();
    ServiceOptions so;
    so.log = std::make_shared<ServerLog>(dir.filePath(QStringLiteral("server.log")));
    DataService service([db] { return db->newSession(); }, so);
    TcpServerOptions to;
    to.bindAddress = QStringLiteral("127.0.0.1");
    to.port = 0;
    TcpServer server(service, to);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto tcpChannel = [&] {
        auto c = std::make_unique<TcpChannel>();
        c->setEndpoint(QStringLiteral("127.0.0.1"), server.port());
        return c;
    };

    // 1. Round trips, side by side.
    {
        InProcessChannel local(service);
        auto remote = tcpChannel();
        local.call(login());
        remote->call(login());
        struct Kind {
            const char *name;
            std::function<Request(int)> make;
        };
        const Kind kinds[] = {
            {"SELECT 1", [](int) {
                 Request q;
                 q.type = MessageType::Query;
                 q.moduleId = QStringLiteral("719");
                 q.sql = QStringLiteral("SELECT 1 AS X");
                 return q;
             }},
            {"barcode look-up", [items](int i) { return lookup(int((i * 7919LL) % (items * 2))); }},
        };
        for (const Kind &k : kinds) {
            Samples in, net;
            for (int i = 0; i < roundtrips; ++i) {
                auto t = Clock::now();
                Response a = local.call(k.make(i));
                in.add(since(t));
                t = Clock::now();
                Response b = remote->call(k.make(i));
                net.add(since(t));
                if (!a.ok() || !b.ok()) {
                    std::fprintf(stderr, "round trip failed: %s / %s\n", qPrintable(a.text), qPrintable(b.text));
                    return 1;
                }
            }
            std::printf("round trip %-16s in-process median %.3f ms p99 %.3f ms | TCP loopback median %.3f ms p99 %.3f ms\n",
                        k.name, in.pct(50), in.pct(99), net.pct(50), net.pct(99));
        }
    }

    // 2. Tills.
    if (tills > 0 && seconds > 0) {
        std::printf("%d tills for %d s: heartbeat every 5 s, look-up every 1 s, bill save every 30 s\n", tills, seconds);
        std::fflush(stdout);
        Samples lookups, bills, beats;
        std::atomic<int> errors{0};
        std::atomic<int> savedBills{0};
        const auto start = Clock::now() + std::chrono::milliseconds(500);
        const auto end = start + std::chrono::seconds(seconds);
        QByteArray heartbeat = tovix::common::encodeFrame(QStringLiteral("0"), {});
        std::vector<std::thread> threads;
        for (int t = 0; t < tills; ++t)
            threads.emplace_back([&, t] {
                std::mt19937 rng(unsigned(t) * 7919u + 1);
                auto c = tcpChannel();
                if (!c->call(login()).authenticated) {
                    ++errors;
                    return;
                }
                auto nextLookup = start + std::chrono::milliseconds(rng() % 1000);
                auto nextBeat = start + std::chrono::milliseconds(rng() % 5000);
                auto nextBill = start + std::chrono::milliseconds(rng() % 30000);
                int serial = 0;
                for (;;) {
                    const auto due = std::min({nextLookup, nextBeat, nextBill});
                    if (due >= end)
                        break;
                    std::this_thread::sleep_until(due);
                    const auto t0 = Clock::now();
                    if (due == nextLookup) {
                        Response a = c->call(lookup(int(rng() % unsigned(items * 2))));
                        lookups.add(since(t0));
                        if (!a.ok() || !a.rows || a.rows->rows.size() != 1)
                            ++errors;
                        nextLookup += std::chrono::seconds(1);
                    } else if (due == nextBeat) {
                        QString e;
                        if (!c->sendFrame(heartbeat, &e))
                            ++errors;
                        beats.add(since(t0));
                        nextBeat += std::chrono::seconds(5);
                    } else {
                        Response a = c->call(billSave(t, ++serial, items));
                        bills.add(since(t0));
                        if (a.text != QLatin1String("Y"))
                            ++errors;
                        else
                            ++savedBills;
                        nextBill += std::chrono::seconds(30);
                    }
                }
            });
        for (auto &th : threads)
            th.join();
        std::printf("look-ups %zu: median %.2f ms p99 %.2f ms | bill saves %zu (stored %d): median %.2f ms p99 %.2f ms | "
                    "heartbeats %zu | errors %d\n",
                    lookups.count(), lookups.pct(50), lookups.pct(99), bills.count(), savedBills.load(), bills.pct(50),
                    bills.pct(99), beats.count(), errors.load());
    }
    server.stop();
    return 0;
}
