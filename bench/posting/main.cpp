// tovix-bench-posting: what the stock posting adds to a save. A 200-line
// delivery saved approved (approval off) as the editor's batch: on a copy
// whose movement ledger is not kept (its triggers dropped) without the
// posting, and on a copy as shipped without and with it, the three
// interleaved run by run on one CPU;
// and the approval of a 200-line delivery awaiting it (SYS_APPROVE), with its
// take-back. Each document is removed again after its run (not timed).
//
//   tovix-bench-posting --db FILE [--runs 30]
//
// FILE is a database with the large data set (tovix-demo-data --size large);
// only a copy is used. Prints the median and the 95th percentile in
// milliseconds and the ratios of the medians and of the 95th percentiles.
#include "bench/common/bench_support.h"
#include "bench/common/raw_sqlite.h"
#include "modules/documents/document_steps.h"
#include "modules/trade/deliveries/drawn_documents.h"
#include "platform/basekit/sql_literal.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sched.h>

using namespace tovix::bench;
using namespace tovix::documents;
using tovix::basekit::QuotedStr;
using tovix::basekit::withQuotedKey;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kLines = 200;

struct Item {
    QString id, unit;
};

// kLines items with a base unit and stock in warehouse 01; their stock rows
// may go below zero in the copy, so that no run is refused for a shortage.
std::vector<Item> readItems(tovix::sql::Session &s)
{
    const auto r = s.run(QStringLiteral("SELECT TOP %1 r.WL_ID, w.ADW FROM D1802 r INNER JOIN D1801DW w ON w.WL_ID = "
                                        "r.WL_ID AND w.T = 1 WHERE r.CK_ID = '01' AND r.KC > 0 ORDER BY r.WL_ID")
                             .arg(kLines));
    if (!r.ok || !r.rows || int(r.rows->rows.size()) < kLines)
        die(QStringLiteral("the data set has too few stocked items in warehouse 01"));
    std::vector<Item> items;
    for (const auto &row : r.rows->rows)
        items.push_back({row[0].toString(), row[1].toString()});
    mustRun(s, QStringLiteral("UPDATE D1802 SET CHECK_KC = 1 WHERE CK_ID = '01'"));
    return items;
}

QString saveOf(const DocumentDescriptor &d, const QString &number, const QString &state, const std::vector<Item> &items)
{
    HeadSave h;
    h.mode = SaveMode::Add;
    h.number = h.listNumber = number;
    h.columns = {{"KH_GYS_ID", QuotedStr(QStringLiteral("K1"))},
                 {"CK_ID", QuotedStr(QStringLiteral("01"))},
                 {"BDATE", QuotedStr(QStringLiteral("2099-01-01"))},
                 {"USER_ID", QuotedStr(QStringLiteral("ADMIN"))}};
    h.insertOnly = {{"C", QuotedStr(QStringLiteral("0"))}, {"T", QuotedStr(state)}, {"EDATE", "NULL"}};
    std::vector<SaveLine> lines;
    for (const Item &i : items)
        lines.push_back({.item = i.id,
                         .unit = i.unit.toInt(),
                         .quantity = 1,
                         .values = {{"CK_ID", QuotedStr(QStringLiteral("01"))},
                                    {"SL", QuotedStr(QStringLiteral("1.000"))},
                                    {"SJ", QuotedStr(QStringLiteral("5.00"))},
                                    {"SMONEY", QuotedStr(QStringLiteral("5.00"))},
                                    {"DJ", QuotedStr(QStringLiteral("2.00"))},
                                    {"MONEY", QuotedStr(QStringLiteral("2.00"))}}});
    return saveBatch(d, h, lines, {});
}

struct Series {
    std::vector<double> ms;
    double at(double p)
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
    }
};

double timed(tovix::sql::Session &s, const QString &sql)
{
    const auto t0 = Steady::now();
    const auto r = s.run(sql);
    const double ms = msSince(t0);
    if (!r.ok)
        die(r.error.left(300));
    return ms;
}

void print(const char *name, Series &s)
{
    std::printf("%-44s median %8.2f ms  p95 %8.2f ms\n", name, s.at(0.5), s.at(0.95));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setProgram("tovix-bench-posting", "--db FILE [--runs 30]");
    const Options o = parseOptions(app.arguments(), 30);
    // One CPU for both paths: this machine's CPUs differ in speed.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    QTemporaryDir dir, bareDir;
    const QString barePath = copyDatabase(o.db, bareDir);
    {
        const RawSqlite raw(barePath);
        for (const std::string &t :
             raw.column("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%\\_LEDGER\\_%' ESCAPE '\\'"))
            raw.exec("DROP TRIGGER " + t);
    }
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    auto bareDb = tovix::sql::Database::open(barePath);
    auto s = db->newSession();
    auto bare = bareDb->newSession();
    const std::vector<Item> items = readItems(*s);
    readItems(*bare);
    mustRun(*s, QStringLiteral("UPDATE sys_co SET CK_END_DATE = '2000-01-01'"));
    mustRun(*bare, QStringLiteral("UPDATE sys_co SET CK_END_DATE = '2000-01-01'"));

    DocumentDescriptor plain = tovix::trade::delivery(), posted = tovix::trade::delivery();
    plain.stockPosting = false;
    posted.stockPosting = true;
    // A number of its own per save, as in a shop: no statement text comes twice.
    int serial = 0;
    const auto next = [&serial] { return QStringLiteral("BP%1").arg(++serial, 6, 10, QLatin1Char('0')); };
    const auto removal = [&](const DocumentDescriptor &d, const QString &number) {
        return withQuotedKey(linkGuardedDelete(d, d.body), number);
    };

    Series noLedger, alone, withPosting, approve, takeBack;
    for (int run = -2; run < o.runs; ++run) { // two warm-up runs
        for (int k = 0; k < 3; ++k) {
            const int which = (k + run + 3) % 3; // each order in turn
            tovix::sql::Session &on = which == 0 ? *bare : *s;
            const DocumentDescriptor &d = which == 2 ? posted : plain;
            const QString number = next();
            const double ms = timed(on, saveOf(d, number, QStringLiteral("1"), items));
            if (run >= 0)
                (which == 0 ? noLedger : which == 1 ? alone : withPosting).ms.push_back(ms);
            mustRun(on, removal(d, number));
        }
        const QString number = next();
        mustRun(*s, saveOf(posted, number, QStringLiteral("0"), items));
        const double on = timed(*s, approvalStatement(posted, number, QStringLiteral("ADMIN"), true));
        const double off = timed(*s, approvalStatement(posted, number, QStringLiteral("ADMIN"), false));
        mustRun(*s, removal(posted, number));
        if (run >= 0) {
            approve.ms.push_back(on);
            takeBack.ms.push_back(off);
        }
    }
    std::printf("%d runs, %d lines, engine in-process\n", o.runs, kLines);
    print("save, no ledger and no posting", noLedger);
    print("save with its ledger rows, no posting", alone);
    print("save with its ledger rows and posting", withPosting);
    const auto ratio = [](const char *name, Series &a, Series &b) {
        std::printf("%-44s median %8.2f       p95 %8.2f\n", name, a.at(0.5) / b.at(0.5), a.at(0.95) / b.at(0.95));
    };
    ratio("ratio (ledger and posting / neither)", withPosting, noLedger);
    ratio("ratio (posting / ledger alone)", withPosting, alone);
    print("approval (SYS_APPROVE 1)", approve);
    print("take-back (SYS_APPROVE 0)", takeBack);
    return 0;
}
