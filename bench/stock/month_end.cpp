// The month-end close and the cost recompute, each run on a private copy of
// the set (they rewrite its costs and move its period).
#include "bench/common/data_calls.h"
#include "bench/common/raw_sqlite.h"
#include "bench/stock/stock_bench.h"
#include "modules/stock/closing/closing_forms.h"
#include "modules/stock/closing/closing_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "tests/support/form_testing/module_host.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::bench::stock {

namespace {

using Steady = std::chrono::steady_clock;
using tovix::basekit::QuotedStr;

// A copy of the set for one destructive run, gone with it.
struct PrivateCopy {
    QTemporaryDir dir;
    std::unique_ptr<tovix::sql::Database> db;
    explicit PrivateCopy(const QString &source) : db(tovix::sql::Database::open(copyDatabase(source, dir))) {}
};

QString isoDay(const QDate &d) { return d.toString(Qt::ISODate); }

// The movement rows from a day on (every one without a day).
int streamLines(tovix::sql::Session &s, const QDate &from = {})
{
    return firstValue(s, QStringLiteral("SELECT COUNT(*) FROM V_STOCK_MOVES") +
                             (from.isValid() ? QStringLiteral(" WHERE BDATE >= ") + QuotedStr(isoDay(from))
                                             : QString()))
        .toInt();
}

// The latest day from which the stream holds at least lines rows.
QDate dayForLines(tovix::sql::Session &s, const QDate &from, int lines)
{
    const auto r = s.run(QStringLiteral("SELECT CONVERT(varchar(10), BDATE, 120), COUNT(*) FROM V_STOCK_MOVES WHERE "
                                        "BDATE >= %1 GROUP BY CONVERT(varchar(10), BDATE, 120) ORDER BY 1 DESC")
                             .arg(QuotedStr(isoDay(from))));
    if (!r.ok || !r.rows)
        die(r.error.left(300));
    int sum = 0;
    for (const auto &row : r.rows->rows) {
        sum += row[1].toInt();
        if (sum >= lines)
            return QDate::fromString(row[0].toString(), Qt::ISODate);
    }
    return from;
}

void setPeriod(tovix::sql::Session &s, const QDate &start)
{
    mustRun(s, QStringLiteral("UPDATE sys_co SET CK_END_DATE = %1").arg(QuotedStr(isoDay(start))));
}

struct Recompute {
    QString name;
    int tag;
    QDate start; // the open period (Tag 3) or @BDATE (Tag 2)
    int lines;   // the stream it recomputes
    int runs;
};

// The bare statement through the engine without a time-out, each run on a
// copy of its own with the period set; the copy's making is not timed.
void measureBare(const Options &o, const Recompute &c)
{
    const tovix::stock::ClosingAction a = tovix::stock::closingAction(c.tag, c.start);
    Timings t;
    for (int i = 0; i < c.runs; ++i) {
        PrivateCopy copy(o.db);
        auto s = copy.db->newSession();
        if (c.start.isValid())
            setPeriod(*s, c.start);
        tovix::sql::CallOptions unbounded;
        unbounded.noTimeout = true;
        const auto t0 = Steady::now();
        const tovix::sql::CallResult r = s->run(a.statement, unbounded);
        t.add(msSince(t0));
        if (!r.ok)
            die(c.name + QStringLiteral(": ") + r.error.left(300));
        if (c.tag == tovix::stock::RecomputeAndClose &&
            firstValue(*s, QStringLiteral("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co")) !=
                isoDay(c.start.addMonths(1)))
            die(c.name + QStringLiteral(": the period did not move"));
    }
    print(c.name + QStringLiteral(" (engine)"), t, c.lines);
}

// Tag 3 pressed on the dialog, served in-process on a copy of its own per
// run, logged in as ADMIN: from the button to the message.
void measureDialog(const Options &o, const Recompute &c)
{
    Options admin = o;
    admin.user = QStringLiteral("ADMIN");
    Timings t;
    for (int i = 0; i < c.runs; ++i) {
        PrivateCopy copy(o.db);
        setPeriod(*copy.db->newSession(), c.start);
        serveInProcess(std::move(copy.db));
        login(admin);
        tovix::testing::RecordingHost host;
        const tovix::basekit::Trecord r = tovix::testing::moduleRecord(242, tovix::testing::kAllRights);
        QString answer;
        {
            tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
                f.setModalResult(tovix::basekit::mrCancel);
                auto *d = qobject_cast<tovix::stock::TCK342 *>(&f);
                if (!d)
                    die(QStringLiteral("242 opened no month-end dialog"));
                tovix::basekit::ScopedRecordingSink sink;
                const auto t0 = Steady::now();
                d->bsSkinButton2->click();
                t.add(msSince(t0));
                answer = sink->lastText();
            });
            ProcDLL2(&r, &host);
        }
        stopServing();
        const QString done = tovix::stock::closingDoneText(tovix::stock::closingAction(c.tag, c.start).word);
        if (answer != done)
            die(c.name + QStringLiteral(": the dialog said ") + answer);
    }
    print(c.name + QStringLiteral(" (dialog, in-process, ADMIN)"), t, c.lines);
}

// A till's bill of five lines: its head and lines as the till saves them.
QString tillBill(const QString &noid, const QStringList &items, const QStringList &units, int serial)
{
    QString sql = QStringLiteral("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, VIPF, yw_id, BDATE, USER_ID, S1, S2, "
                                 "S3, S4, S5, S6, S7, NOTE) VALUES (%1, '01', '999', '1', NULL, 5, NULL, GETDATE(), "
                                 "'ADMIN', 25.5, 0, 0, 0, 0, 25.5, 0, NULL);")
                      .arg(QuotedStr(noid));
    for (int l = 0; l < 5; ++l) {
        const int k = (serial * 5 + l) % int(items.size());
        sql += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ, ODJ, i, MONEY, ZK, NOTE) VALUES "
                              "(%1, %2, '%3', %4, '01', 1, 5.10, 5.10, 0, 5.10, 1, ' ');")
                   .arg(QuotedStr(noid), QuotedStr(items[k]), QString::number(l + 1), units[k]);
    }
    return sql;
}

// The full recompute on a copy of its own while a till saves a bill every
// two seconds with the tills' default time-out: each bill's wait from
// sending to its answer, and the recompute's own time. again: on a copy a
// first recompute (not timed) has brought up to date, as a routine
// recompute finds the costs.
void measureRecomputeWithBills(const Options &o, const Recompute &c, bool again)
{
    const tovix::stock::ClosingAction a = tovix::stock::closingAction(c.tag, c.start);
    Timings recompute, bills;
    int failed = 0;
    QString failure;
    for (int i = 0; i < c.runs; ++i) {
        PrivateCopy copy(o.db);
        auto s = copy.db->newSession();
        auto till = copy.db->newSession();
        const auto units = s->run(QStringLiteral("SELECT TOP 50 WL_ID, ADW FROM D1801DW ORDER BY ADW"));
        if (!units.ok || !units.rows || units.rows->rows.empty())
            die(QStringLiteral("no units for the till's bills"));
        QStringList items, adws;
        for (const auto &row : units.rows->rows) {
            items << row[0].toString();
            adws << row[1].toString();
        }
        tovix::sql::CallOptions unbounded;
        unbounded.noTimeout = true;
        if (again && !s->run(a.statement, unbounded).ok)
            die(c.name + QStringLiteral(": the first recompute failed"));
        std::atomic<bool> done{false};
        tovix::sql::CallResult r;
        const auto t0 = Steady::now();
        std::thread worker([&] {
            r = s->run(a.statement, unbounded);
            done = true;
        });
        for (int serial = 0; !done; ++serial) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            if (done)
                break;
            const QString noid = QStringLiteral("9%1%2").arg(i).arg(serial, 10, 10, QLatin1Char('0'));
            const auto b0 = Steady::now();
            const tovix::sql::CallResult br = till->run(tillBill(noid, items, adws, serial));
            const double waited = msSince(b0);
            bills.add(waited);
            if (waited > 1000) // a slow one: when it came and how it ended
                std::printf("  a bill %.1f s into the recompute waited %.1f s: %s\n", msSince(t0) / 1000 - waited / 1000,
                            waited / 1000, br.ok ? "saved" : qPrintable(br.error.left(100)));
            if (!br.ok) {
                ++failed;
                failure = br.error.left(200);
            }
        }
        worker.join();
        recompute.add(msSince(t0));
        if (!r.ok)
            die(c.name + QStringLiteral(": ") + r.error.left(300));
    }
    print(c.name + (again ? QStringLiteral(" again") : QString()) + QStringLiteral(" with a till's bill every 2 s (engine)"),
          recompute, c.lines);
    print(QStringLiteral("  a bill's wait meanwhile"), bills, 5);
    if (failed)
        std::printf("  %d bills failed: %s\n", failed, qPrintable(failure));
}

// The plans of a replay's three slowest statements, each taken where the
// replay reaches it (over the call's temporary tables as they are then), by
// one more replay that is not timed.
void printSlowestPlans(const RawSqlite &raw, const CapturedCall &call, const RawSqlite::Replay &f,
                       tovix::sql::Session &s, const QDate &start)
{
    std::vector<size_t> order(call.statements.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return f.statementMs[a] > f.statementMs[b]; });
    order.resize(std::min<size_t>(order.size(), 3));
    std::sort(order.begin(), order.end());
    setPeriod(s, start);
    const size_t none = call.statements.size();
    size_t from = 0;
    for (const size_t at : order) {
        raw.replay({call.statements.begin() + long(from), call.statements.begin() + long(at)}, none);
        std::printf("  plan of the %.0f ms statement:\n", f.statementMs[at]);
        for (const std::string &line : raw.plan(call.statements[at]))
            std::printf("    %s\n", line.c_str());
        from = at;
    }
    raw.replay({call.statements.begin() + long(from), call.statements.end()}, none);
    std::fflush(stdout);
}

// The routine close (the costs already current) beside its floor: one
// copy brought up to date by a first close (not timed) and a copy of that
// copy; the close's SQLite statements, captured on the first, replayed in
// plain SQLite on the second, and the engine's call on the first, in turn,
// the period set back before each.
void measureRoutineCloseFloor(const Options &o, const Recompute &c)
{
    const tovix::stock::ClosingAction a = tovix::stock::closingAction(c.tag, c.start);
    tovix::sql::CallOptions unbounded;
    unbounded.noTimeout = true;
    PrivateCopy engineCopy(o.db);
    {
        auto s = engineCopy.db->newSession();
        setPeriod(*s, c.start);
        if (!s->run(a.statement, unbounded).ok)
            die(c.name + QStringLiteral(": the first close failed"));
        setPeriod(*s, c.start);
    }
    const QString enginePath = engineCopy.dir.filePath(QStringLiteral("bench.db"));
    engineCopy.db.reset();
    QTemporaryDir floorDir;
    const QString floorPath = copyDatabase(enginePath, floorDir);
    engineCopy.db = tovix::sql::Database::open(enginePath);
    auto floorDb = tovix::sql::Database::open(floorPath);
    const CapturedCall call = captureCall(*engineCopy.db, a.statement);
    const RawSqlite raw(floorPath);
    auto engine = engineCopy.db->newSession();
    auto floorSession = floorDb->newSession();
    const QString next = isoDay(c.start.addMonths(1));
    const QString periodEnd = QStringLiteral("SELECT CONVERT(varchar(10), CK_END_DATE, 120) FROM sys_co");
    Timings engineTimes, floorTimes;
    for (int i = 0; i < c.runs; ++i) {
        setPeriod(*floorSession, c.start);
        const RawSqlite::Replay f = raw.replay(call.statements, call.result);
        floorTimes.add(std::accumulate(f.statementMs.begin(), f.statementMs.end(), 0.0));
        if (i == 0) {
            printSlowest(c.name + QStringLiteral(", routine"), call, f);
            printSlowestPlans(raw, call, f, *floorSession, c.start);
        }
        if (firstValue(*floorSession, periodEnd) != next)
            die(c.name + QStringLiteral(": the replay did not move the period"));
        setPeriod(*engine, c.start);
        const auto t0 = Steady::now();
        const tovix::sql::CallResult r = engine->run(a.statement, unbounded);
        engineTimes.add(msSince(t0));
        if (!r.ok)
            die(c.name + QStringLiteral(": ") + r.error.left(300));
        if (firstValue(*engine, periodEnd) != next)
            die(c.name + QStringLiteral(": the period did not move"));
    }
    const QString name = c.name + QStringLiteral(", routine");
    print(name + QStringLiteral(", plain SQLite"), floorTimes, c.lines);
    print(name + QStringLiteral(", engine"), engineTimes, c.lines);
    std::printf("%-46s engine / floor %.2f\n", name.toUtf8().constData(),
                engineTimes.percentile(50) / floorTimes.percentile(50));
    std::fflush(stdout);
}

} // namespace

void measureRoutineCloseAtFloor(const Options &o, const QDate &day)
{
    const QDate last = day.addDays(-1), month(last.year(), last.month(), 1);
    Recompute close{};
    {
        auto db = tovix::sql::Database::open(o.db);
        close = {QStringLiteral("month-end close, Tag 3, open period %1").arg(isoDay(month)),
                 tovix::stock::RecomputeAndClose, month, streamLines(*db->newSession(), month), std::min(o.runs, 5)};
    }
    std::printf("the routine month-end close beside its floor: its SQLite statements replayed in plain SQLite\n");
    measureRoutineCloseFloor(o, close);
}

void measureRecomputeAgainWithBills(const Options &o)
{
    auto db = tovix::sql::Database::open(o.db);
    const Recompute full{QStringLiteral("full recompute, Tag 1"), tovix::stock::RecomputeAll, {},
                         streamLines(*db->newSession()), std::min(o.runs, 3)};
    db.reset();
    measureRecomputeWithBills(o, full, true);
}

void measureMonthEnd(const Options &o, const QDate &day)
{
    // The month the set ends in is the one closed; the start state then sums
    // every earlier movement.
    const QDate last = day.addDays(-1), month(last.year(), last.month(), 1);
    Recompute close{}, state{}, lines100k{}, full{};
    {
        auto db = tovix::sql::Database::open(o.db);
        auto s = db->newSession();
        close = {QStringLiteral("month-end close, Tag 3, open period %1").arg(isoDay(month)),
                 tovix::stock::RecomputeAndClose, month, streamLines(*s, month), std::min(o.runs, 5)};
        state = {QStringLiteral("SYS_CBKS from %1: the start state alone").arg(isoDay(day)),
                 tovix::stock::RecomputePeriod, day, 0, std::min(o.runs, 5)};
        const QDate from = dayForLines(*s, month, 100000);
        lines100k = {QStringLiteral("SYS_CBKS from %1").arg(isoDay(from)), tovix::stock::RecomputePeriod, from,
                     streamLines(*s, from), std::min(o.runs, 5)};
        full = {QStringLiteral("full recompute, Tag 1"), tovix::stock::RecomputeAll, {}, streamLines(*s),
                std::min(o.runs, 3)};
    }
    std::printf("month-end close and cost recompute, each run on a private copy (movement rows streamed)\n");
    for (const Recompute &c : {close, state, lines100k, full})
        measureBare(o, c);
    measureRecomputeWithBills(o, full, false);
    measureRecomputeWithBills(o, full, true);
    measureDialog(o, close);
}

} // namespace tovix::bench::stock
