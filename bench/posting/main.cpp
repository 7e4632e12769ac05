// tovix-bench-posting: what the stock posting adds to a save. A 200-line
// delivery saved approved (approval off) as the editor's batch, once without
// its posting and once with it, the two interleaved run by run on one CPU;
// and the approval of a 200-line delivery awaiting it (SYS_APPROVE), with its
// take-back. Each document is removed again after its run (not timed).
//
//   tovix-bench-posting --db FILE [--runs 30]
//
// FILE is a database with the large data set (tovix-demo-data --size large);
// only a copy is used. Prints the median and the 95th percentile in
// milliseconds and the ratio of the medians and of the 95th percentiles.
#include "bench/common/bench_support.h"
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

    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    auto s = db->newSession();
    const std::vector<Item> items = readItems(*s);
    mustRun(*s, QStringLiteral("UPDATE sys_co SET CK_END_DATE = '2000-01-01'"));

    DocumentDescriptor plain = tovix::trade::delivery(), posted = tovix::trade::delivery();
    plain.stockPosting = false;
    posted.stockPosting = true;
    const QString plainDelete = withQuotedKey(linkGuardedDelete(plain, plain.body), QStringLiteral("BP"));
    const QString postedDelete = withQuotedKey(linkGuardedDelete(posted, posted.body), QStringLiteral("BP"));

    Series alone, withPosting, approve, takeBack;
    for (int run = -2; run < o.runs; ++run) { // two warm-up runs
        const bool plainFirst = run % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isPlain = (k == 0) == plainFirst;
            const double ms = timed(*s, saveOf(isPlain ? plain : posted, QStringLiteral("BP"), QStringLiteral("1"), items));
            if (run >= 0)
                (isPlain ? alone : withPosting).ms.push_back(ms);
            mustRun(*s, isPlain ? plainDelete : postedDelete);
        }
        mustRun(*s, saveOf(posted, QStringLiteral("BP"), QStringLiteral("0"), items));
        const double on = timed(*s, approvalStatement(posted, QStringLiteral("BP"), QStringLiteral("ADMIN"), true));
        const double off = timed(*s, approvalStatement(posted, QStringLiteral("BP"), QStringLiteral("ADMIN"), false));
        mustRun(*s, postedDelete);
        if (run >= 0) {
            approve.ms.push_back(on);
            takeBack.ms.push_back(off);
        }
    }
    std::printf("%d runs, %d lines, engine in-process\n", o.runs, kLines);
    print("save of a delivery, no posting", alone);
    print("save of a delivery with its posting", withPosting);
    std::printf("%-44s median %8.2f       p95 %8.2f\n", "ratio (with / without)", withPosting.at(0.5) / alone.at(0.5),
                withPosting.at(0.95) / alone.at(0.95));
    print("approval (SYS_APPROVE 1)", approve);
    print("take-back (SYS_APPROVE 0)", takeBack);
    return 0;
}
