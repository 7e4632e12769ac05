// tovix-bench-finance: the receipt and payment reports on the large data set.
// Each report (632 receipt detail, 633 receipt summary, 642 payment detail,
// 643 payment summary) with both sources over the last year, for every
// partner and for one: the receivable (payable) ledger through SYS_YS
// (SYS_YF), the receipts through SYS_M (the details) or grouped by each
// report type (the summaries). Each is timed from OK in the options dialog
// to the report's rows painted; beside the forms, the statement they ran
// goes bare through the engine, and for SYS_M the inner query alone, so that
// the procedures' own share shows.
//
// Then the batch of a receipt's save with 50 lines and its SUMMONEY
// statements, "Add" and "Edit" (10 lines changed, 5 removed, 5 added),
// straight on the engine and through a data server on loopback as the forms
// send a save (the batch as the receipt editor builds it).
//
//   tovix-bench-finance --db FILE [--runs 5] [--server [--user 01] [--password bench]]
//
// FILE is a database with the large data set (tovix-demo-data --size large);
// it is copied into a temporary folder and only the copy is used. The
// program's clock stands at the day after the set's last delivery. Prints the
// median, the 95th and 99th percentiles and the maximum in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "bench/common/form_support.h"
#include "bench/finance/forms.h"
#include "modules/finance/reports/report_forms.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/module_host.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <chrono>
#include <cstdio>

extern "C" void ProcDLL6(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::bench;
using tovix::basekit::TFrm_Base;
using tovix::reports::ProcedureDialog;
using tovix::reports::ProcedureReport;
using Steady = std::chrono::steady_clock;

namespace {

std::shared_ptr<StatementLog> g_log;
std::shared_ptr<tovix::basekit::RecordingSink> g_sink;

// The options set, OK pressed runs times; each time from the press to the
// report's rows painted.
void timeOk(ProcedureReport &report, const QString &name, int runs, const std::function<void(ProcedureDialog &)> &set,
            std::vector<Ran> *ran)
{
    timeReport<ProcedureDialog>(
        report, name, runs,
        [&](ProcedureDialog &d) {
            set(d);
            return ReportPress{d.btn_ok, QStringLiteral("OK")};
        },
        *g_sink, *g_log, ran);
}

void measureReports(const QString &where, int runs, const QString &customer, const QString &supplier,
                    std::vector<Ran> *ran)
{
    struct Report {
        int code;
        const char *name;
        bool summary;
    };
    const Report reports[] = {{632, "receipt detail", false},
                              {633, "receipt summary", true},
                              {642, "payment detail", false},
                              {643, "payment summary", true}};
    for (const Report &r : reports) {
        auto report = openReport<ProcedureReport>(&ProcDLL6, r.code);
        const QString partner = r.code < 640 ? customer : supplier;
        for (const bool ledger : {true, false})
            for (int type = 1; type <= (r.summary && !ledger ? 4 : 1); ++type)
                for (const bool one : {false, true}) {
                    static const char *const types[] = {"by day", "by month", "by year", "no date"};
                    const QString name =
                        QStringLiteral("%1, %2%3, a year, %4 (%5)")
                            .arg(QString::fromLatin1(r.name),
                                 ledger ? QStringLiteral("ledger") : QStringLiteral("receipts"),
                                 r.summary && !ledger ? QStringLiteral(" ") + QLatin1String(types[type - 1]) : QString(),
                                 one ? QStringLiteral("one partner") : QStringLiteral("every partner"), where);
                    timeOk(
                        *report, name, runs,
                        [&](ProcedureDialog &d) {
                            (ledger ? d.BSCHK1 : d.BSCHK2)->setChecked(true);
                            if (d.ReportTypes[0])
                                d.ReportTypes[size_t(type - 1)]->setChecked(true);
                            d.entryEdit(QStringLiteral("KH_ID"))->setText(one ? partner : QString());
                            d.BDATE->setValue(tovix::today().addDays(-364));
                            d.EDATE->setValue(tovix::today());
                        },
                        ran);
                }
    }
}

// The call's inner query, unquoted.
QString innerQuery(const QString &batch)
{
    const int text = batch.indexOf(QStringLiteral("@sqltext="), 0, Qt::CaseInsensitive);
    const int open = batch.indexOf(QLatin1Char('\''), text);
    const int close = batch.lastIndexOf(QLatin1Char('\''));
    QString inner = batch.mid(open + 1, close - open - 1);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

void measureEngine(tovix::sql::Database &db, int runs, const std::vector<Ran> &ran)
{
    const Call call = engineCall(db);
    for (const Ran &r : ran) {
        const QString name = r.name.left(r.name.lastIndexOf(QLatin1String(" (")));
        const bool sysM = r.sql.contains(QStringLiteral("exec SYS_M"), Qt::CaseInsensitive);
        measure(name + QStringLiteral(", the statement (engine)"), runs, call, [&](int) { return r.sql; }, {},
                Expect::Rows);
        if (sysM)
            measure(name + QStringLiteral(", the inner query (engine)"), runs, call,
                    [&](int) { return innerQuery(r.sql); }, {}, Expect::Rows);
    }
}

// The save batch of receipt noid over docs with amount per line; old: the
// edit of a saved one.
QString receiptBatch(const QString &noid, const QString &customer, const QStringList &docs,
                     const std::function<double(int)> &amount, bool old)
{
    double sum = 0;
    QString lines;
    for (int i = 0; i < docs.size(); ++i) {
        sum += amount(i);
        lines += QStringLiteral("insert into D631A (NOID,D8102NOID,KH_GYS_ID,MONEY) values ('%1','%2','%3',%4);")
                     .arg(noid, docs[i], customer, QString::asprintf("%18.2f", amount(i)));
    }
    const QString plus = QStringLiteral("update d8102 set SUMMONEY = SUMMONEY + t.MONEY FROM D631A t where d8102.noid "
                                        "= t.d8102noid and t.noid = '%1';").arg(noid);
    if (!old)
        return QStringLiteral("insert into D631 (T,NOID,KH_GYS_ID,JY_KM,KM_ID,JY_ID,MONEY,BDATE,EDATE,PH,USER_ID) "
                              "values (1,'%1','%2',0,'1001','1',%3,'%4',NULL,'','01');")
                   .arg(noid, customer, QString::number(sum, 'f', 2), tovix::today().toString(Qt::ISODate)) +
               lines + plus;
    QString minus = plus;
    minus.replace(QStringLiteral("SUMMONEY + t.MONEY"), QStringLiteral("SUMMONEY - t.MONEY"));
    return QStringLiteral("update D631 set KH_GYS_ID='%1',JY_KM=0,KM_ID='1001',JY_ID='1',MONEY=%2,EDATE=getdate(),"
                          "PH='' where NOID='%3';")
               .arg(customer, QString::number(sum, 'f', 2), noid) +
           minus + QStringLiteral("delete from  D631A WHERE NOID='%1';").arg(noid) + lines + plus;
}

void measureSaves(tovix::sql::Database &db, const QString &customer, const Options &o, const QTemporaryDir &dir)
{
    // 60 open deliveries of the customer (the set has about 20 a customer)
    QStringList docs;
    auto session = db.newSession();
    QString values;
    for (int i = 1; i <= 60; ++i)
        values += QStringLiteral("%1('BD%2',0,1,'%3','%4',1000,0)")
                      .arg(i > 1 ? QStringLiteral(",") : QString(), QString::number(i).rightJustified(6, QLatin1Char('0')),
                           customer, tovix::today().addDays(-1).toString(Qt::ISODate));
    mustRun(*session, QStringLiteral("INSERT INTO D8102 (NOID,C,T,KH_GYS_ID,BDATE,TOLMONEY,SUMMONEY) VALUES ") + values);
    const tovix::sql::CallResult r = session->run(
        QStringLiteral("SELECT TOP 60 NOID FROM D8102 WHERE NOID LIKE 'BD%' AND KH_GYS_ID='%1' ORDER BY NOID").arg(customer));
    if (r.rows)
        for (const auto &row : r.rows->rows)
            docs << row.at(0).toString();
    if (docs.size() < 60)
        die(QStringLiteral("the deliveries of %1 were not made").arg(customer));
    const QStringList first = docs.mid(0, 50);
    // 5 removed (0-4), 10 changed (5-14), 5 added (50-54)
    const QStringList second = docs.mid(5, 45) + docs.mid(50, 5);
    const auto flat = [](int) { return 12.5; };
    const auto changed = [](int i) { return i < 10 ? 13.75 : 12.5; };
    LoopbackServer server(db, dir.path());
    struct Way {
        const char *name;
        Call call;
    } ways[] = {{"engine", engineCall(db)}, {"loopback", server.login(o.user, o.password, QStringLiteral("631"))}};
    for (Way &w : ways) {
        const QString prefix = QStringLiteral("B%1").arg(QLatin1Char(w.name[0]));
        measure(QStringLiteral("receipt save, 50 lines, Add (%1)").arg(QLatin1String(w.name)), o.runs, w.call,
                [&](int i) { return receiptBatch(prefix + QString::number(i), customer, first, flat, false); },
                QStringLiteral("Add"));
        measure(QStringLiteral("receipt save, 50 lines, Edit 10/5/5 (%1)").arg(QLatin1String(w.name)), o.runs, w.call,
                [&](int i) {
                    return receiptBatch(prefix + QString::number(i), customer, second, changed, true);
                },
                QStringLiteral("Edit"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    setProgram("tovix-bench-finance", "tovix-bench-finance --db FILE [--runs 5] [--server [--user 01] [--password bench]]");
    const Options o = parseOptions(app.arguments(), 5);
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    tovix::sql::Database &raw = *db;
    auto session = raw.newSession();
    const QDate day = pinClockToData(*session);
    if (firstValue(*session, QStringLiteral("SELECT COUNT(*) FROM D631")).toInt() < 1000)
        die(QStringLiteral("the data set has no year of receipts (tovix-demo-data --size large)"));
    // the partners with the most documents
    const QString customer = firstValue(
        *session, QStringLiteral("SELECT TOP 1 KH_GYS_ID FROM D8102 GROUP BY KH_GYS_ID ORDER BY COUNT(*) DESC"));
    const QString supplier = firstValue(
        *session, QStringLiteral("SELECT TOP 1 KH_GYS_ID FROM D8202 GROUP BY KH_GYS_ID ORDER BY COUNT(*) DESC"));

    serveInProcess(std::move(db));
    login(o);
    g_log = std::make_shared<StatementLog>();
    tovix::basekit::setDataAccess(g_log);
    g_sink = std::make_shared<tovix::basekit::RecordingSink>();
    tovix::basekit::setMessageSink(g_sink);
    std::printf("today %s; one partner: customer %s, supplier %s\n", qPrintable(day.toString(Qt::ISODate)),
                qPrintable(customer), qPrintable(supplier));
    std::printf("forms, offscreen, through the in-process data server\n");
    std::vector<Ran> ran;
    measureReports(QStringLiteral("in-process"), o.runs, customer, supplier, &ran);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(o);
        std::printf("forms, offscreen, through a data server on loopback\n");
        measureReports(QStringLiteral("loopback"), o.runs, customer, supplier, nullptr);
    }
    std::printf("the bare statements, in-process on the engine\n");
    measureEngine(raw, o.runs, ran);
    std::printf("a receipt's save batch\n");
    measureSaves(raw, customer, o, dir);
    tovix::bench::finance::measureForms(raw, o.runs, *g_sink);
    tovix::basekit::setDataAccess(nullptr);
    session.reset();
    stopServing();
    return 0;
}
