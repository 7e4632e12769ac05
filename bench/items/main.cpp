// tovix-bench-items: how long the item list takes on a large data set, with
// an empty filter and with the filter's terms (the whole result each time),
// and how long drawing the next item number takes.
//
//   tovix-bench-items --db FILE [--runs 20] [--server [--user 01] [--password bench]] [--whole-list]
//                     [--list-runs] [--any-cpu]
//
// --whole-list: only the whole list against plain SQLite (the last table);
// --list-runs: that table's runs one by one as well.
// FILE is copied into a temporary folder and only the copy is used. Prints the
// median, the 99th percentile and the maximum in milliseconds, in-process on
// the engine and, with --server, through a data server on loopback.
//
// Every thread of the program (the loopback server's too) runs on the CPU
// it starts on, so that the paths a table compares meet the same CPU: on a
// shared or virtual machine one CPU may run the same work well over half as
// slow again as another for seconds at a time, which put the loopback path's
// outliers (its work runs on the server's thread) against a plain SQLite run
// on a faster CPU. --any-cpu leaves the threads where the system puts them.
#include "bench/common/bench_support.h"
#include "bench/common/raw_sqlite.h"
#include "modules/base/itemquery/item_query_logic.h"
#include "modules/base/items/item_list_logic.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/data/client_dataset.h"
#include "platform/dataserver/inprocess.h"
#include "platform/sqltext/sql_literal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <cstdio>
#include <malloc.h>
#include <sched.h>

using namespace tovix::base;
using namespace tovix::bench;
using tovix::sqltext::QuotedStr;

namespace {

ItemFilterInput terms(const QString &code, const QString &name = {})
{
    ItemFilterInput in;
    in.code = code;
    in.name = name;
    return in;
}

void measureList(const QString &where, int runs, const Call &call, const QString &item, const QString &barcode,
                 const QString &name)
{
    const struct {
        const char *what;
        bool cost;
        ItemFilterInput in;
    } cases[] = {
        {"list, empty filter (items in use)", true, terms({})},
        {"list, empty filter, no cost right", false, terms({})},
        {"list, name fragment", true, terms({}, name.left(2))},
        {"list, barcode fragment", true, terms(barcode.mid(3, 6))},
        {"list, whole item number", true, terms(item)},
        {"list, whole barcode", true, terms(barcode)},
    };
    for (const auto &c : cases) {
        const QString sql = tovix::basekit::composeListSql(itemListSql(c.cost), {buildItemFilter(c.in).condition});
        measure(where + QString::fromUtf8(c.what), runs, call, [&](int) { return sql; }, {}, Expect::Rows);
    }
    // With the list's paging on: the count, then the first page of 50 rows.
    const QString all = tovix::basekit::composeListSql(itemListSql(true), {buildItemFilter(terms({})).condition});
    Timings paged;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const Answer count = call("SELECT COUNT(*) FROM (" + all + ") TOPAGECOUNT", {});
        const Answer page = call(tovix::basekit::TOPageSql(QStringLiteral("wl_id"), all, 50, 1), {});
        paged.add(msSince(t0));
        if (!count.ok || !page.ok)
            die(count.ok ? page.error : count.error);
        rows = page.rows;
        if (rows == 0)
            die(QStringLiteral("list, paging on: no rows (the data set lacks what this benchmark reads)"));
    }
    paged.print(where + QStringLiteral("list, empty filter, paging on (count + page of 50)"), rows);
}

// The whole path of the list: the query through a channel (in-process or
// TCP) and its rows into the list's dataset.
void measureIntoDataset(const QString &where, int runs, tovix::dataserver::Channel &channel, const QString &item,
                        const QString &barcode, const QString &name)
{
    const struct {
        const char *what;
        ItemFilterInput in;
    } cases[] = {
        {"list, empty filter (items in use)", terms({})},
        {"list, name fragment", terms({}, name.left(2))},
        {"list, barcode fragment", terms(barcode.mid(3, 6))},
        {"list, whole item number", terms(item)},
        {"list, whole barcode", terms(barcode)},
    };
    tovix::data::ClientDataSet ds(QStringLiteral("AdoQry_Main"));
    for (const auto &c : cases) {
        tovix::dataserver::Request q;
        q.type = tovix::dataserver::MessageType::Query;
        q.moduleId = QStringLiteral("101");
        q.sql = tovix::basekit::composeListSql(itemListSql(true), {buildItemFilter(c.in).condition});
        Timings t;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            tovix::dataserver::Response a = channel.call(q);
            if (!a.ok() || !a.rows)
                die(a.text);
            ds.loadFromResultSet(std::move(*a.rows));
            t.add(msSince(t0));
            if (ds.recordCount() == 0)
                die(where + QString::fromUtf8(c.what) + QStringLiteral(": no rows (the data set lacks what this benchmark reads)"));
        }
        t.print(where + QString::fromUtf8(c.what), ds.recordCount());
    }
}

// The heap in use, and the slabs a large result's blocks are carved from.
double heapBytes()
{
    return double(mallinfo2().uordblks) + double(tovix::ResultRows::slabBytes());
}

// The whole list (empty filter) three ways in one run, interleaved so that
// load from elsewhere hits each alike: plain SQLite reading the engine's
// translation of the query column by column through its C API, the engine's
// result into the list's dataset in-process, and the same through a data
// server on loopback. Prints medians and 95th percentiles, each run's ratio
// to plain SQLite, and the heap the result takes.
void compareWholeList(const QString &path, int runs, bool listRuns, tovix::dataserver::Channel &inProcess,
                      tovix::dataserver::Channel *loopback)
{
    const QString tsql = tovix::basekit::composeListSql(itemListSql(true), {buildItemFilter(terms({})).condition});
    const RawSqlite raw(path);
    const std::string sqlite = raw.translate(tsql);
    tovix::dataserver::Request q;
    q.type = tovix::dataserver::MessageType::Query;
    q.moduleId = QStringLiteral("101");
    q.sql = tsql;
    Timings tRaw, tIn, tLoop, rIn, rLoop;
    long long rows = 0;
    auto intoDataset = [&](tovix::dataserver::Channel &channel, tovix::data::ClientDataSet &ds) {
        const auto t0 = std::chrono::steady_clock::now();
        tovix::dataserver::Response a = channel.call(q);
        if (!a.ok() || !a.rows)
            die(a.text);
        ds.loadFromResultSet(std::move(*a.rows));
        const double ms = msSince(t0);
        if (ds.recordCount() != rows)
            die(QStringLiteral("whole list: %1 rows in the dataset, %2 from SQLite").arg(ds.recordCount()).arg(rows));
        return ms;
    };
    for (int i = 0; i < runs + 1; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        rows = raw.readAll(sqlite);
        const double msRaw = msSince(t0);
        if (rows == 0)
            die(QStringLiteral("whole list: no rows (the data set lacks what this benchmark reads)"));
        tovix::data::ClientDataSet inDs(QStringLiteral("AdoQry_Main")), loopDs(QStringLiteral("AdoQry_Main"));
        const double msIn = intoDataset(inProcess, inDs);
        const double msLoop = loopback ? intoDataset(*loopback, loopDs) : 0;
        if (listRuns) {
            std::printf("  run %2d%s: plain SQLite %7.1f ms, in-process %7.1f ms (%.2f ×)", i, i == 0 ? " (warm-up)" : "", msRaw,
                        msIn, msIn / msRaw);
            if (loopback)
                std::printf(", loopback %7.1f ms (%.2f ×)", msLoop, msLoop / msRaw);
            std::printf("\n");
        }
        if (i == 0)
            continue; // warm-up
        tRaw.add(msRaw);
        tIn.add(msIn);
        rIn.add(msIn / msRaw);
        if (loopback) {
            tLoop.add(msLoop);
            rLoop.add(msLoop / msRaw);
        }
    }
    auto line = [&](const char *what, Timings &t, const char *unit) {
        std::printf("  %-44s median %8.2f %s  p95 %8.2f %s\n", what, t.percentile(50), unit, t.percentile(95), unit);
    };
    std::printf("whole item list, %lld rows, %d interleaved runs:\n", rows, runs);
    line("plain SQLite (C API, every column)", tRaw, "ms");
    line("in-process into the dataset", tIn, "ms");
    line("  ratio to plain SQLite", rIn, "× ");
    if (loopback) {
        line("loopback into the dataset", tLoop, "ms");
        line("  ratio to plain SQLite", rLoop, "× ");
    }
    // The heap a result of the list takes while it is held, and with the
    // dataset that took it over.
    const double before = heapBytes();
    tovix::dataserver::Response a = inProcess.call(q);
    const double held = heapBytes() - before;
    tovix::data::ClientDataSet ds(QStringLiteral("AdoQry_Main"));
    ds.loadFromResultSet(std::move(*a.rows));
    const double withDataset = heapBytes() - before;
    std::printf("  memory of the result: %.1f MB (%.0f bytes a row); in its dataset: %.1f MB\n", held / 1e6,
                held / double(std::max(1LL, rows)), withDataset / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setProgram("tovix-bench-items",
               "--db FILE [--runs 20] [--server [--user 01] [--password bench]] [--whole-list] [--list-runs] [--any-cpu]");
    QStringList args = app.arguments();
    const bool wholeListOnly = args.removeAll(QStringLiteral("--whole-list")) > 0;
    const bool listRuns = args.removeAll(QStringLiteral("--list-runs")) > 0;
    const bool anyCpu = args.removeAll(QStringLiteral("--any-cpu")) > 0;
    const Options o = parseOptions(args);
    if (!anyCpu) {
        // Before any thread starts: the threads started later inherit it.
        const int cpu = sched_getcpu();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (cpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0)
            die(QStringLiteral("cannot keep the threads on one CPU (--any-cpu runs them anywhere)"));
        std::printf("every thread on CPU %d\n", cpu);
    }
    QTemporaryDir dir;
    const QString path = copyDatabase(o.db, dir);
    auto db = tovix::sql::Database::open(path);
    auto s = db->newSession();
    std::printf("items %s, units %s, extra barcodes %s\n", qPrintable(firstValue(*s, "SELECT COUNT(*) FROM D1801")),
                qPrintable(firstValue(*s, "SELECT COUNT(*) FROM D1801DW")),
                qPrintable(firstValue(*s, "SELECT COUNT(*) FROM D1801DWTM")));
    // A sample item in the middle, with its main barcode and name.
    const QString item = firstValue(*s, "SELECT MAX(WL_ID) FROM (SELECT TOP 50000 WL_ID FROM D1801 ORDER BY WL_ID) T");
    const QString barcode = firstValue(*s, "SELECT TM FROM D1801DW WHERE T = 1 AND WL_ID = " + QuotedStr(item));
    const QString name = firstValue(*s, "SELECT WL_NAME FROM D1801 WHERE WL_ID = " + QuotedStr(item));
    std::printf("sample item %s, barcode %s, name %s\n", qPrintable(item), qPrintable(barcode), qPrintable(name));

    if (!wholeListOnly)
        measureList(QStringLiteral("engine: "), o.runs, engineCall(*db), item, barcode, name);
    if (o.server && !wholeListOnly) {
        LoopbackServer server(*db, dir.path());
        measureList(QStringLiteral("loopback: "), o.runs, server.login(o.user, o.password, QStringLiteral("101")), item,
                    barcode, name);
        tovix::dataserver::TcpChannel tcp;
        tcp.setEndpoint(QStringLiteral("127.0.0.1"), server.port());
        tovix::dataserver::Request login;
        login.type = tovix::dataserver::MessageType::Login;
        login.user = o.user;
        login.digest = QString::fromLatin1(
            QCryptographicHash::hash(o.password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
        login.database = QStringLiteral("RV");
        login.adapter = QStringLiteral("BENCH");
        login.computer = QStringLiteral("bench");
        if (!tcp.call(login).authenticated)
            die(QStringLiteral("login of %1 refused").arg(o.user));
        measureIntoDataset(QStringLiteral("loopback into a dataset: "), o.runs, tcp, item, barcode, name);
    }

    // Numbering: the scan of the numbers taken in the sample's category, as
    // a range on the key and, for comparison, as a pattern over the table.
    const QString group = item.left(item.size() - 6);
    const Call engine = engineCall(*db);
    if (!wholeListOnly) {
        measure(QStringLiteral("numbers taken: range on the key"), o.runs, engine, [&](int) {
            return "SELECT TOP 1 WL_ID FROM D1801 WHERE WL_ID >= " + QuotedStr(group + "000000") +
                   " AND WL_ID <= " + QuotedStr(group + "999999") + " AND WL_ID LIKE " + QuotedStr(group + "______") +
                   " ORDER BY WL_ID DESC";
        });
        measure(QStringLiteral("numbers taken: pattern over the table"), o.runs, engine, [&](int) {
            return "SELECT MAX(WL_ID) FROM D1801 WHERE WL_ID LIKE " + QuotedStr(group + "______");
        });
    }
    tovix::dataserver::InProcessServer server(std::move(db));
    auto channel = server.connect();
    tovix::dataserver::Request login;
    login.type = tovix::dataserver::MessageType::Login;
    login.user = o.user;
    login.digest = QString::fromLatin1(QCryptographicHash::hash(o.password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    login.adapter = QStringLiteral("BENCH");
    login.computer = QStringLiteral("bench");
    if (!channel || !channel->call(login).authenticated)
        die(QStringLiteral("login of %1 refused").arg(o.user));
    if (!wholeListOnly)
        measureIntoDataset(QStringLiteral("in-process into a dataset: "), o.runs, *channel, item, barcode, name);
    {
        // A second data server on loopback over the same file, for the one-run comparison.
        auto other = tovix::sql::Database::open(path);
        LoopbackServer loop(*other, dir.path());
        tovix::dataserver::TcpChannel tcp;
        tcp.setEndpoint(QStringLiteral("127.0.0.1"), loop.port());
        tovix::dataserver::Request login;
        login.type = tovix::dataserver::MessageType::Login;
        login.user = o.user;
        login.digest = QString::fromLatin1(
            QCryptographicHash::hash(o.password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
        login.database = QStringLiteral("RV");
        login.adapter = QStringLiteral("BENCH");
        login.computer = QStringLiteral("bench");
        if (!tcp.call(login).authenticated)
            die(QStringLiteral("login of %1 refused").arg(o.user));
        compareWholeList(path, o.runs, listRuns, *channel, o.server ? &tcp : nullptr);
    }
    if (wholeListOnly)
        return 0;
    Timings t;
    QString last;
    for (int i = 0; i < o.runs; ++i) {
        tovix::dataserver::Request q;
        q.type = tovix::dataserver::MessageType::NextNumber;
        q.moduleId = QStringLiteral("101");
        q.group = group;
        q.digits = 6;
        const auto t0 = std::chrono::steady_clock::now();
        const tovix::dataserver::Response a = channel->call(q);
        t.add(msSince(t0));
        if (!a.ok())
            die(a.text);
        last = a.text;
    }
    t.print(QStringLiteral("GetNOID 101, category ") + group + QStringLiteral(" (last ") + last + ")", 1);
    return 0;
}
