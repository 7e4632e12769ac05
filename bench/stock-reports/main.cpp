// tovix-bench-stock-reports: the stock reports on a year of trade and stock
// documents, counts and daily closes. The statements the reports' options
// send, built as the forms build them, bare through the engine and, with
// --server, through a data server on loopback (as ADMIN):
//   - 252 and 253 on a year, every warehouse, only items with movements and
//     every stocked item;
//   - 254 on a month for every item and on a year for one item; the item
//     detail on 30 days;
//   - 263 and 273 on a year, every source ticked;
//   - 281's share of funds (current, and historical on the year's last day)
//     and its year stock;
//   - 282's six analyses on a year;
//   - 255 over every item and warehouse, 256 with its defaults and a
//     category, 283 with 60 days.
// Then 252, 253 and 254 (as above, only items with movements), 263 and 273
// (a year, every source), 255 and 256 (the options' defaults) and 283,
// opened from their module as the options' user, from the options' OK to
// the rows shown (254, which loads in parts: to its first rows shown, and to
// all of them), offscreen, through the in-process data server and, with
// --server, on loopback; a report that says something (its time-out) is
// printed with the time it took, and the others still run.
//
//   tovix-bench-stock-reports --db FILE [--runs 5] [--server] [--user 01] [--password bench]
//                             [--only TEXT] [--floor]
//
// --only TEXT runs only the statements and reports whose name holds TEXT
// (or one of the texts A|B|C).
// --floor also times 252 and 253 over a year, 254 over a month and 281's
// year stock beside their floor: the SQLite statements the engine runs for
// the call, captured with their values and replayed in plain SQLite (the
// engine's call and the replay in turn), with the floor's slowest
// statements and the engine's time over the floor's.
//
// FILE is a database with the large data set (tovix-demo-data --size
// large); only a copy of it is used. The clock stands at the day after the
// set's last delivery, the year runs back from there. The statements over
// the whole set run at most 3 times, those of one item or category --runs
// times; one the engine refuses (its time-out) is printed with the time it
// took, and the others still run. Prints the median, the 95th and 99th
// percentiles and the maximum in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "bench/common/raw_sqlite.h"
#include "modules/stock/analysis/analysis_logic.h"
#include "modules/stock/holdings/holdings_forms.h"
#include "modules/stock/holdings/holdings_logic.h"
#include "modules/stock/inout/inout_forms.h"
#include "modules/stock/inout/inout_logic.h"
#include "modules/stock/yearly/year_report_forms.h"
#include "modules/stock/yearly/year_report_logic.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "tests/support/form_testing/module_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <chrono>
#include <cstdio>
#include <functional>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::bench;
using namespace tovix::stock;
using tovix::basekit::TFrm_Base;

namespace {

struct Statement {
    QString name, sql;
    int runs; // at most this many runs
};

QStringList g_only; // --only: the names holding one of them

bool chosen(const QString &name)
{
    for (const QString &part : g_only)
        if (name.contains(part))
            return true;
    return g_only.isEmpty();
}

// The statements, as the reports' options build them for day (the clock's).
std::vector<Statement> statements(tovix::sql::Session &s, const QDate &day, int runs)
{
    const QDate yearFrom = day.addYears(-1), yesterday = day.addDays(-1);
    const QString item = firstValue(s, QStringLiteral("SELECT TOP 1 WL_ID FROM D8401A ORDER BY NOID DESC, WL_ID"));
    const QString category =
        firstValue(s, QStringLiteral("SELECT CLASS_ID FROM D1801 WHERE WL_ID=") + tovix::basekit::QuotedStr(item));
    if (item.isEmpty() || category.isEmpty())
        die(QStringLiteral("the data set has no stock documents (tovix-demo-data --size large)"));
    std::vector<Statement> out;
    const int slow = std::min(runs, 3); // the long ones
    auto inOut = [&](const char *name, const InOutDescriptor &d, const QDate &from, bool onlyMoved,
                     const QString &one) {
        InOutOptions o;
        o.from = from;
        o.to = yesterday;
        o.onlyMoved = onlyMoved;
        o.item = one;
        out.push_back({QString::fromUtf8(name), withCostFlag(d, inOutQuery(d, o), true), one.isEmpty() ? slow : runs});
    };
    inOut("252 year, moved items", classesReport(), yearFrom, true, {});
    inOut("252 year, every stocked item", classesReport(), yearFrom, false, {});
    inOut("253 year, moved items", summaryReport(), yearFrom, true, {});
    inOut("253 year, every stocked item", summaryReport(), yearFrom, false, {});
    inOut("254 month, every item", movementReport(), day.addMonths(-1), true, {});
    inOut("254 year, one item", movementReport(), yearFrom, true, item);
    out.push_back({QStringLiteral("TCK255_1 30 days, one item"),
                   itemDetailQuery(day.addDays(-30), yesterday, {QString(), QStringLiteral("ZZZZZZ")}, item, false,
                                   QString()),
                   runs});
    for (const YearReportDescriptor *d : {&purchaseYearReport(), &salesYearReport()})
        out.push_back({QStringLiteral("%1 year, every source").arg(d->code),
                       yearCall(yearInnerSelect(*d, std::vector<bool>(d->sources.size(), true), yearFrom, yesterday,
                                                QString())),
                       slow});
    // 281 on the set's last day, its year stock and 282's months on the
    // calendar year that holds most of the set.
    const int year = yesterday.addMonths(-6).year();
    out.push_back({QStringLiteral("281 share of funds, current"), shareOfFundsSql(false, yesterday), slow});
    out.push_back({QStringLiteral("281 share of funds, historical"), shareOfFundsSql(true, yesterday), slow});
    out.push_back({QStringLiteral("281 year stock %1").arg(year), yearStockSql(year, yearStockMonths(year, day)),
                   slow});
    out.push_back({QStringLiteral("282 purchase prices"), priceAnalysisSql(PurchasePrices, yearFrom, yesterday), slow});
    out.push_back({QStringLiteral("282 sale prices"), priceAnalysisSql(SalePrices, yearFrom, yesterday), slow});
    out.push_back({QStringLiteral("282 purchase months %1").arg(year), monthsAnalysisSql(PurchaseMonths, year), slow});
    out.push_back({QStringLiteral("282 sale months %1").arg(year), monthsAnalysisSql(SaleMonths, year), slow});
    out.push_back({QStringLiteral("282 profit months %1").arg(year), monthsAnalysisSql(ProfitMonths, year), slow});
    out.push_back({QStringLiteral("282 comparison %1").arg(year), comparisonSql(year), slow});
    StockOptions every;
    every.ck1 = QString();
    every.ck2 = QStringLiteral("ZZZZZZ");
    out.push_back({QStringLiteral("255 every item and warehouse"),
                   distributionCall(distributionInner(distributionCondition(every), false, QString())), slow});
    // 256 as its list composes it: the unit condition, the category, the options'.
    const QString units = QStringLiteral(" (D1801DW.T = 1) "), own = stockQueryCondition(StockOptions{});
    out.push_back({QStringLiteral("256 defaults"), tovix::basekit::composeListSql(stockQuerySql(), {units, {}, own}),
                   slow});
    out.push_back({QStringLiteral("256 category %1").arg(category),
                   tovix::basekit::composeListSql(stockQuerySql(), {units, categoryCondition(category), own}), runs});
    out.push_back({QStringLiteral("283 60 days"), shelfLifeCall(60), runs});
    return out;
}

void measureAll(const std::vector<Statement> &all, const Call &call)
{
    for (const Statement &st : all) {
        if (!chosen(st.name))
            continue;
        Timings t;
        int rows = 0;
        bool failed = false;
        for (int i = 0; i < st.runs && !failed; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const Answer a = call(st.sql, QString());
            const double ms = msSince(t0);
            t.add(ms);
            // A refused statement (a time-out) is a figure too; the others still run.
            if (!a.ok) {
                std::printf("%-46s refused after %.0f ms: %s\n", st.name.toUtf8().constData(), ms,
                            a.error.left(200).toUtf8().constData());
                std::fflush(stdout);
                failed = true;
            }
            rows = a.rows;
        }
        if (failed)
            continue;
        if (rows == 0)
            die(QStringLiteral("%1: no rows (the data set lacks what this benchmark reads)").arg(st.name));
        print(st.name, t, rows);
    }
}

// The statements timed beside their floor.
bool floorStatement(const QString &name)
{
    for (const char *prefix : {"252 year, moved items", "253 year, moved items", "254 month, every item", "281 year stock"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The engine's call and its floor in turn (the statements it runs, replayed
// in plain SQLite on the same file), to the result's last row each.
void measureFloors(const std::vector<Statement> &all, tovix::sql::Database &db, const QString &path)
{
    const RawSqlite raw(path);
    tovix::sql::CallOptions unbounded;
    unbounded.noTimeout = true;
    for (const Statement &st : all) {
        if (!floorStatement(st.name) || !chosen(st.name))
            continue;
        const CapturedCall c = captureCall(db, st.sql);
        auto session = db.newSession();
        Timings engine, floor;
        int rows = 0;
        for (int i = 0; i < st.runs; ++i) {
            const RawSqlite::Replay f = raw.replay(c.statements, c.result);
            if (i == 0)
                printSlowest(st.name, c, f);
            floor.add(f.allRowsMs);
            const auto t0 = std::chrono::steady_clock::now();
            const tovix::sql::CallResult r = session->run(st.sql, unbounded);
            engine.add(msSince(t0));
            if (!r.ok || !r.rows || qsizetype(r.rows->rows.size()) != qsizetype(f.rows))
                die(QStringLiteral("%1: the engine's result is not the floor's (%2)").arg(st.name, r.error.left(200)));
            rows = int(f.rows);
        }
        print(st.name + QStringLiteral(", plain SQLite"), floor, rows);
        print(st.name + QStringLiteral(", engine"), engine, rows);
        std::printf("%-46s engine / floor %.2f\n", st.name.toUtf8().constData(),
                    engine.percentile(50) / floor.percentile(50));
        std::fflush(stdout);
    }
}

// A report opened from its module, its options dialog answered by fill and
// OK: from OK to the rows painted.
template <class Report, class Dialog>
void measureForm(const QString &name, int code, int runs, const std::function<void(Dialog &)> &fill)
{
    if (!chosen(name))
        return;
    Timings t, whole;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        std::chrono::steady_clock::time_point t0;
        // A report that says something (its time-out) is a figure too; the
        // others still run.
        tovix::basekit::ScopedRecordingSink said;
        auto report = tovix::testing::openModule<Report>(&ProcDLL2, code, [&](TFrm_Base &f) {
            auto *d = qobject_cast<Dialog *>(&f);
            if (!d)
                die(name + QStringLiteral(": the report showed no options dialog"));
            fill(*d);
            t0 = std::chrono::steady_clock::now();
            d->btn_ok->click();
        });
        if (!report)
            die(name + QStringLiteral(": the report did not open"));
        paintNow(report.get());
        const double ms = msSince(t0);
        if (!said->lastText().isEmpty()) {
            std::printf("%-46s refused after %.0f ms: %s\n", name.toUtf8().constData(), ms,
                        said->lastText().left(200).toUtf8().constData());
            std::fflush(stdout);
            return;
        }
        t.add(ms);
        if (waitForParts(*report))
            whole.add(msSince(t0));
        rows = report->AdoQry_Main->recordCount();
    }
    if (rows == 0)
        die(name + QStringLiteral(": no rows"));
    if (whole.empty()) {
        print(name, t, rows);
    } else {
        print(name + QStringLiteral(", first rows"), t, rows);
        print(name + QStringLiteral(", all rows"), whole, rows);
    }
}

void measureForms(const QDate &day, int runs)
{
    const QDate yesterday = day.addDays(-1);
    const int slow = std::min(runs, 3);
    using tovix::reports::ProcedureDialog;
    auto dates = [yesterday](const QDate &from, bool onlyMoved) {
        return [=](ProcedureDialog &d) {
            d.BDATE->setValue(from);
            d.EDATE->setValue(yesterday);
            d.box(QStringLiteral("YS"))->setChecked(onlyMoved);
        };
    };
    measureForm<TCK252, ProcedureDialog>(QStringLiteral("252 year, moved items"), 252, slow, dates(day.addYears(-1), true));
    measureForm<TCK253, ProcedureDialog>(QStringLiteral("253 year, moved items"), 253, slow, dates(day.addYears(-1), true));
    measureForm<TCK254, ProcedureDialog>(QStringLiteral("254 month, every item"), 254, slow, dates(day.addMonths(-1), true));
    const auto everySource = [yesterday, day](ProcedureDialog &d) {
        d.BDATE->setValue(day.addYears(-1));
        d.EDATE->setValue(yesterday);
        for (QCheckBox *b : d.sourceBoxes())
            b->setChecked(true);
    };
    measureForm<TCK263, ProcedureDialog>(QStringLiteral("263 year, every source"), 263, slow, everySource);
    measureForm<TCK273, ProcedureDialog>(QStringLiteral("273 year, every source"), 273, slow, everySource);
    measureForm<TCK255, ProcedureDialog>(QStringLiteral("255 every item and warehouse"), 255, slow, [](ProcedureDialog &) {});
    measureForm<TCK255A, ProcedureDialog>(QStringLiteral("256 defaults"), 256, slow, [](ProcedureDialog &) {});
    measureForm<TCK283, ProcedureDialog>(QStringLiteral("283 60 days"), 283, runs,
                                         [](ProcedureDialog &d) { d.numberSpin()->setValue(60); });
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-stock-reports",
               "tovix-bench-stock-reports --db FILE [--runs 5] [--server] [--user 01] [--password bench] "
               "[--only TEXT] [--floor]");
    QStringList args = app.arguments();
    g_only = takeOption(args, QStringLiteral("--only")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    const bool floors = takeFlag(args, QStringLiteral("--floor"));
    const Options o = parseOptions(args, 5);
    if (floors)
        installStatementCapture(); // before the copy's connections open
    QTemporaryDir dir;
    const QString copy = copyDatabase(o.db, dir);
    auto db = tovix::sql::Database::open(copy);
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    const QDate day = pinClockToData(*session);
    const std::vector<Statement> all = statements(*session, day, o.runs);
    session.reset();
    std::printf("today %s; the bare statements, in-process on the engine\n", qPrintable(day.toString(Qt::ISODate)));
    measureAll(all, engineCall(raw));
    if (floors) {
        std::printf("beside their floor: the engine's call and its SQLite statements replayed in plain SQLite\n");
        measureFloors(all, raw, copy);
    }
    if (o.server) {
        std::printf("the bare statements through a data server on loopback, as ADMIN\n");
        LoopbackServer server(raw, dir.path());
        measureAll(all, server.login(QStringLiteral("ADMIN"), o.password, QStringLiteral("253")));
    }
    serveInProcess(std::move(db));
    login(o);
    tovix::basekit::setMessageSink(std::make_shared<DyingSink>());
    std::printf("reports from OK to the rows shown, offscreen, through the in-process data server\n");
    measureForms(day, o.runs);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        std::printf("reports from OK to the rows shown, offscreen, through a data server on loopback\n");
        measureForms(day, o.runs);
    }
    stopServing();
    return 0;
}
