// tovix-bench-reports: the purchase and sales reports on the large data set.
// Each summary report (271 sales, 261 purchases) on a year of documents,
// every preset button, by day and without a date, on goods movements (the
// sales side with the daily closes) and on orders; each detail report (272
// sales, 262 purchases through SYS_M, on goods movements and on orders; 198
// quotations through SYS_MX) on a month of documents, every grouping button. Each is timed from
// the button to the report's rows shown. Beside the forms, the statement
// they ran goes bare through the engine, and for the details the inner query
// alone, so that SYS_M's own share shows.
//
//   tovix-bench-reports --db FILE [--runs 5] [--server [--user 01] [--password bench]] [--only TEXT]
//
// --only TEXT times only the reports whose name holds TEXT ("sales summary",
// "orders", "loopback").
//
// FILE is a database with the large data set (tovix-demo-data --size
// large); it is copied into a temporary folder and only the copy is used.
// The program's clock stands at the day after the set's last delivery.
// Prints the median, the 95th and 99th percentiles and the maximum in
// milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "modules/trade/reports/report_forms.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <cstdio>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::bench;
using tovix::basekit::TFrm_Base;
using Steady = std::chrono::steady_clock;

namespace {

std::shared_ptr<StatementLog> g_log;
// A report that the server refuses (a time-out) is a figure of its own, not
// the end of the run.
std::shared_ptr<tovix::basekit::RecordingSink> g_sink;
QString g_only;

// Presses button (of the dialog Act_Locate shows) runs times; each time
// from the press to the report's rows painted.
template <class Dialog>
void timeButton(tovix::basekit::TFrm_Base_Qry &report, const QString &name, int runs,
                const std::function<void(Dialog &)> &set, const QString &button, std::vector<Ran> *ran)
{
    if (!name.contains(g_only))
        return;
    timeReport<Dialog>(
        report, name, runs,
        [&](Dialog &d) {
            set(d);
            auto *b = d.template findChild<QPushButton *>(button);
            if (!b)
                die(QStringLiteral("%1: no button %2").arg(name, button));
            return ReportPress{b, QStringLiteral("the button")};
        },
        *g_sink, *g_log, ran);
}

void tick(std::initializer_list<QAbstractButton *> boxes)
{
    for (QAbstractButton *b : boxes)
        if (b)
            b->setChecked(true);
}

void measureSummaries(const QString &where, int runs, std::vector<Ran> *ran)
{
    struct Side {
        int code;
        const char *name;
        const tovix::trade::SummarySide &(*side)();
    };
    const Side sides[] = {{271, "sales summary", &tovix::trade::salesSummary},
                          {261, "purchase summary", &tovix::trade::purchaseSummary}};
    // Goods movements (on the sales side with and without the daily closes)
    // and orders, on a year, by day and without a date; the sales side with
    // the daily closes also on a month by day.
    struct Source {
        bool movements, closes, year, byDay;
        const char *text;
    };
    const Source sources[] = {{true, true, true, true, "movements with the daily closes, a year"},
                              {true, true, true, false, "movements with the daily closes, a year, no date"},
                              {true, false, true, true, "movements without the daily closes, a year"},
                              {true, false, true, false, "movements without the daily closes, a year, no date"},
                              {true, true, false, true, "movements with the daily closes, a month"},
                              {false, false, true, true, "orders, a year"},
                              {false, false, true, false, "orders, a year, no date"}};
    for (const Side &s : sides) {
        auto report = openReport<tovix::trade::SummaryReport>(&ProcDLL2, s.code);
        for (const Source &src : sources) {
            const bool sales = s.side().sales;
            if (!sales && src.movements && (src.closes || !src.year))
                continue; // the purchase side has no daily closes
            if (sales && src.movements && !src.closes && !src.year)
                continue;
            const QString source = sales || !src.movements ? QString::fromLatin1(src.text)
                                   : src.byDay                 ? QStringLiteral("movements, a year")
                                                               : QStringLiteral("movements, a year, no date");
            for (const tovix::trade::SummaryPreset &p : s.side().report.presets) {
                if (!src.movements && s.side().report.firstSourceOnly.contains(QLatin1String(p.button)))
                    continue; // for goods movements only
                const QString name = QStringLiteral("%1, %2, %3 (%4)")
                                         .arg(QString::fromLatin1(s.name), source, QString::fromUtf8(p.description),
                                              where);
                timeButton<tovix::trade::SummaryDialog>(
                    *report, name, runs,
                    [src](tovix::trade::SummaryDialog &d) {
                        (src.movements ? d.BSCHK1 : d.BSCHK2)->setChecked(true);
                        tick({d.BSCHK1_1, d.BSCHK1_2, d.BSCHK1_3, d.BSCHK2_1, d.BSCHK2_2, d.BSCHK2_3, d.BSCHK2_4});
                        if (d.BSCHK1_4)
                            d.BSCHK1_4->setChecked(src.closes);
                        // by day, as the dialog first opens, or without a date
                        (src.byDay ? d.RB1 : d.RB4)->setChecked(true);
                        d.BDATE->setValue(src.year ? tovix::today().addDays(-364) : tovix::today().addMonths(-1));
                        d.EDATE->setValue(tovix::today());
                    },
                    QString::fromLatin1(p.button), ran);
            }
        }
    }
}

void measureDetails(const QString &where, int runs, std::vector<Ran> *ran)
{
    struct Side {
        int code;
        const char *name;
        const tovix::trade::DetailSide &(*side)();
        bool orders; // also on orders
    };
    const Side sides[] = {{272, "sales detail", &tovix::trade::salesDetail, true},
                          {262, "purchase detail", &tovix::trade::purchaseDetail, true},
                          {198, "quotation detail", &tovix::trade::quotationDetail, false}};
    for (const Side &s : sides) {
        auto report = openReport<tovix::trade::DetailReport>(&ProcDLL2, s.code);
        for (const bool movements : {true, false}) {
            if (!movements && !s.orders)
                continue;
            for (const tovix::trade::DetailGrouping &g : s.side().report.groupings) {
                const QString name = QStringLiteral("%1, %2, a month, %3 (%4)")
                                         .arg(QString::fromLatin1(s.name),
                                              !s.orders ? QStringLiteral("quotations")
                                              : movements ? QStringLiteral("movements")
                                                          : QStringLiteral("orders"),
                                              QString::fromUtf8(g.caption).trimmed(), where);
                timeButton<tovix::trade::DetailDialog>(
                    *report, name, runs,
                    [movements](tovix::trade::DetailDialog &d) {
                        if (d.BSCHK1)
                            (movements ? d.BSCHK1 : d.BSCHK2)->setChecked(true);
                        tick({d.BSCHK1_1, d.BSCHK1_2, d.BSCHK1_3, d.BSCHK2_1, d.BSCHK2_2, d.BSCHK2_3, d.BSCHK2_4});
                        d.BDATE->setValue(tovix::today().addMonths(-1));
                        d.EDATE->setValue(tovix::today());
                    },
                    QString::fromLatin1(g.button), ran);
            }
        }
    }
}

// The call's batch without the procedure: what comes before "exec SYS_M"
// (the warehouse table) and the inner query, unquoted.
QString innerQuery(const QString &batch)
{
    const int exec = batch.indexOf(QStringLiteral("exec SYS_M"), 0, Qt::CaseInsensitive);
    const int text = batch.indexOf(QStringLiteral("@sqltext="), exec, Qt::CaseInsensitive);
    if (exec < 0 || text < 0)
        die(QStringLiteral("no SYS_M call in: ") + batch.left(200));
    const int open = batch.indexOf(QLatin1Char('\''), text);
    const int close = batch.lastIndexOf(QLatin1Char('\''));
    QString inner = batch.mid(open + 1, close - open - 1);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return batch.left(exec) + QLatin1Char('\n') + inner;
}

void timeBare(const Call &call, const QString &name, const QString &sql, int runs)
{
    Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        const Answer a = call(sql, {});
        const double ms = msSince(t0);
        if (!a.ok) {
            // a time-out is a figure of its own, as on the forms
            std::printf("%-62s the engine said \"%s\" after %.0f ms\n", name.toUtf8().constData(),
                        a.error.left(300).toUtf8().constData(), ms);
            std::fflush(stdout);
            return;
        }
        t.add(ms);
        rows = a.rows;
    }
    print(name, t, rows);
}

void measureEngine(tovix::sql::Database &db, int runs, const std::vector<Ran> &ran)
{
    const Call call = engineCall(db);
    for (const Ran &r : ran) {
        const QString name = r.name.left(r.name.lastIndexOf(QLatin1String(" (")));
        const bool procedure = r.sql.contains(QStringLiteral("exec SYS_M"), Qt::CaseInsensitive);
        timeBare(call, name + (procedure ? QStringLiteral(", the call (engine)") : QStringLiteral(" (engine)")), r.sql,
                 runs);
        if (procedure)
            timeBare(call, name + QStringLiteral(", the inner query (engine)"), innerQuery(r.sql), runs);
    }
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-reports",
               "tovix-bench-reports --db FILE [--runs 5] [--server [--user 01] [--password bench]] [--only TEXT]");
    QStringList args = app.arguments();
    if (const qsizetype only = args.indexOf(QStringLiteral("--only")); only > 0 && only + 1 < args.size()) {
        g_only = args[only + 1];
        args.remove(only, 2);
    }
    const Options o = parseOptions(args, 5);
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    const QDate day = pinClockToData(*session);
    if (firstValue(*session, QStringLiteral("SELECT COUNT(*) FROM D713A")).toInt() < 1000)
        die(QStringLiteral("the data set has no daily closes (tovix-demo-data --size large)"));

    serveInProcess(std::move(db));
    login(o);
    g_log = std::make_shared<StatementLog>();
    tovix::basekit::setDataAccess(g_log);
    g_sink = std::make_shared<tovix::basekit::RecordingSink>();
    tovix::basekit::setMessageSink(g_sink);
    std::printf("today %s\n", qPrintable(day.toString(Qt::ISODate)));
    std::printf("forms, offscreen, through the in-process data server\n");
    std::vector<Ran> ran;
    measureSummaries(QStringLiteral("in-process"), o.runs, &ran);
    measureDetails(QStringLiteral("in-process"), o.runs, &ran);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        std::printf("forms, offscreen, through a data server on loopback\n");
        measureSummaries(QStringLiteral("loopback"), o.runs, nullptr);
        measureDetails(QStringLiteral("loopback"), o.runs, nullptr);
    }
    std::printf("the bare statements, in-process on the engine\n");
    measureEngine(raw, o.runs, ran);
    tovix::basekit::setDataAccess(nullptr);
    session.reset();
    stopServing();
    return 0;
}
