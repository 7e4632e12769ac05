// tovix-bench-pos: the POS back office on the large data set. The daily
// close's terminal list with every bill line of the set open, in the dialog
// (in-process and, with --server, through a data server on loopback) and
// bare through the engine; the close of about 50 000 open lines of all
// terminals (the older bills marked closed first), from "日结(F2)" to
// "日结完成!!" with the terminal list reloaded, beside the bare batch
// through the engine, each run on a private copy. Then the member list and
// its searches on 100 000 members (added to a copy where the set holds
// fewer), whole and by pages, bare and in the list form, and a member's
// purchase history.
// The POS bills (719): the list with its default filter (the last 30
// days), in pages of 50 as it opens and whole, a bill's view and a member bill's delete
// with its reversal, beside their bare statements. The promotions (704) and
// the POS sales reports (722, 721). Then the largest results in parts, 254
// over a month and the POS summary hourly by each preset, to their first
// part and to their last, beside the same statements in plain SQLite.
//
//   tovix-bench-pos --db FILE [--runs 10] [--server [--user 01] [--password bench]]
//                   [--group NAME] [--only TEXT]
//
// --group NAME runs one group: daily_close, members, bills, promotions,
// sales_reports or result_parts. --only TEXT times only the sales reports' and the
// results in parts' cases whose name holds TEXT ("daily", "detail", "按 【会员】").
// FILE is a database with the large data set (tovix-demo-data --size
// large); only copies are used. The forms run as ADMIN (the password is
// ADMIN's). Prints the median, the 95th and 99th percentiles and the maximum
// in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/pos/pos_bench.h"
#include "platform/core/clock.h"
#include "platform/sqlserver/engine.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

#include "bench/common/data_calls.h"

using namespace tovix::bench;

namespace tovix::bench::pos {

QString g_only;

PrivateCopy::PrivateCopy(const QString &source) : db(tovix::sql::Database::open(copyDatabase(source, dir))) {}

QString PrivateCopy::path() const { return db ? db->path() : QString(); }

QDate pinClockToBills(tovix::sql::Session &s)
{
    const QString last = firstValue(s, QStringLiteral("SELECT CONVERT(varchar(10), MAX(BDATE), 120) FROM D712"));
    const QDate day = QDate::fromString(last, QStringLiteral("yyyy-MM-dd")).addDays(1);
    if (!day.isValid())
        die(QStringLiteral("the data set has no till bills (tovix-demo-data --size large)"));
    tovix::installClock(std::make_shared<tovix::FixedClock>(QDateTime(day, QTime(10, 0))));
    return day;
}

} // namespace tovix::bench::pos

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-pos", "tovix-bench-pos --db FILE [--runs 10] [--server [--user 01] [--password bench]] "
                                  "[--group NAME] [--only TEXT]");
    QStringList args = app.arguments();
    const QString group = takeOption(args, QStringLiteral("--group"));
    pos::g_only = takeOption(args, QStringLiteral("--only"));
    const Options o = parseOptions(args, 10);
    {
        auto db = tovix::sql::Database::open(o.db);
        auto s = db->newSession();
        const QDate day = pos::pinClockToBills(*s);
        std::printf("today %s\n", qPrintable(day.toString(Qt::ISODate)));
    }
    const std::pair<const char *, void (*)(const Options &)> groups[] = {
        {"daily_close", &pos::measureDailyClose}, {"members", &pos::measureMembers},
        {"bills", &pos::measureBills},            {"promotions", &pos::measurePromotions},
        {"sales_reports", &pos::measureSalesReports}, {"result_parts", &pos::measureResultParts}};
    bool ran = false;
    for (const auto &[name, measure] : groups)
        if (group.isEmpty() || group == QLatin1String(name)) {
            measure(o);
            ran = true;
        }
    if (!ran)
        die(QStringLiteral("no group %1").arg(group));
    return 0;
}
