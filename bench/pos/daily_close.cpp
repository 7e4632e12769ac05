// The daily close on the large set: the terminal list over every bill line
// open, and the close of about 50 000 open lines.
#include "bench/common/data_calls.h"
#include "bench/pos/pos_bench.h"
#include "modules/pos/close/close_forms.h"
#include "modules/pos/close/close_logic.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/sqlserver/engine.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/module_host.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <chrono>
#include <cstdio>

namespace tovix::bench::pos {

namespace {

using Steady = std::chrono::steady_clock;
using tovix::basekit::QuotedStr;

constexpr int kCloseLines = 50000;
constexpr int kCloseRuns = 5;

// Processes what is pending and paints the widget at once (the rows shown).
void paintNow(QWidget *w)
{
    QApplication::processEvents();
    if (w)
        w->repaint();
}

Options asAdmin(const Options &o)
{
    Options admin = o;
    admin.user = QStringLiteral("ADMIN");
    return admin;
}

int openLines(tovix::sql::Session &s)
{
    return firstValue(s, QStringLiteral("SELECT COUNT(*) FROM D712A INNER JOIN D712 ON D712.NOID = D712A.NOID WHERE "
                                        "D712.T = 0 AND D712.F = 1"))
        .toInt();
}

// Every bill of the set open.
void openEveryBill(tovix::sql::Session &s) { mustRun(s, QStringLiteral("UPDATE D712 SET T = 0 WHERE T = 1")); }

// The bills before the latest hours that hold about lines bill lines marked
// closed; returns the open lines left.
int leaveOpen(tovix::sql::Session &s, int lines)
{
    const auto r = s.run(QStringLiteral("SELECT CONVERT(varchar(13), D712.BDATE, 120), COUNT(*) FROM D712A INNER JOIN "
                                        "D712 ON D712.NOID = D712A.NOID GROUP BY CONVERT(varchar(13), D712.BDATE, 120) "
                                        "ORDER BY 1 DESC"));
    if (!r.ok || !r.rows)
        die(r.error.left(300));
    QString from;
    int sum = 0;
    for (const auto &row : r.rows->rows) {
        from = row[0].toString() + QStringLiteral(":00:00");
        sum += row[1].toInt();
        if (sum >= lines)
            break;
    }
    mustRun(s, QStringLiteral("UPDATE D712 SET T = 1 WHERE BDATE < %1").arg(QuotedStr(from)));
    mustRun(s, QStringLiteral("UPDATE D712 SET T = 0 WHERE BDATE >= %1").arg(QuotedStr(from)));
    return openLines(s);
}

// The set's stock already holds every bill's sales: what the open bills
// take goes back into the warehouses, so that the close finds it there.
void stockBackForOpenBills(tovix::sql::Session &s)
{
    mustRun(s, QStringLiteral("UPDATE D1802 SET KC = D1802.KC + b.sl FROM (SELECT D712A.WL_ID, D712A.CK_ID, "
                              "SUM(D712A.SL * D1801DW.ABASE) AS sl FROM D712A INNER JOIN D712 ON D712.NOID = D712A.NOID "
                              "INNER JOIN D1801DW ON D1801DW.ADW = D712A.ADW WHERE D712.T = 0 AND D712.F = 1 GROUP BY "
                              "D712A.WL_ID, D712A.CK_ID) b WHERE D1802.WL_ID = b.WL_ID AND D1802.CK_ID = b.CK_ID AND "
                              "b.sl > 0"));
}

// The dialog as the entry makes it, with every right.
std::unique_ptr<tovix::pos::TV717> openDialog()
{
    auto d = std::make_unique<tovix::pos::TV717>();
    d->InitForm(tovix::testing::moduleRecord(717, tovix::testing::kAllRights));
    d->show();
    paintNow(d->DBGridEh1->view()->viewport());
    return d;
}

// "刷新" on the dialog until the rows are painted.
void measureListInDialog(const QString &where, int runs, int lines)
{
    auto d = openDialog();
    Timings t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        d->bsSkinButton1->click();
        paintNow(d->DBGridEh1->view()->viewport());
        t.add(msSince(t0));
    }
    if (d->CDS_M->recordCount() == 0)
        die(QStringLiteral("the terminal list showed no terminals"));
    t.print(QStringLiteral("terminal list, \"刷新\" over %1 open lines (%2)").arg(lines).arg(where),
            d->CDS_M->recordCount());
}

// One close from the button to the message with the list reloaded, on a
// copy served in-process (through loopback when asked); ms of the click.
double closeInDialog(const Options &o, const QString &prepared, bool loopback)
{
    PrivateCopy copy(prepared);
    serveInProcess(std::move(copy.db));
    std::unique_ptr<LoopbackDataCalls> net;
    if (loopback)
        net = std::make_unique<LoopbackDataCalls>();
    login(asAdmin(o));
    double ms = 0;
    {
        auto d = openDialog();
        tovix::basekit::ScopedRecordingSink sink;
        tovix::basekit::ScopedModalDriver refuse([](tovix::basekit::TFrm_Base &) {
            die(QStringLiteral("the close opened the shortage list"));
        });
        const auto t0 = Steady::now();
        d->btn_ok->click();
        paintNow(d->DBGridEh1->view()->viewport());
        ms = msSince(t0);
        if (sink->lastText() != tovix::pos::closeDoneText())
            die(QStringLiteral("the close said: ") + sink->lastText());
        if (d->CDS_M->recordCount() != 0)
            die(QStringLiteral("terminals left open after the close"));
    }
    net.reset();
    stopServing();
    return ms;
}

// The batch alone through the engine on a copy of its own.
double closeBare(const QString &prepared)
{
    PrivateCopy copy(prepared);
    auto s = copy.db->newSession();
    const auto r = s->run(tovix::pos::closeTerminalListSql(false, {}));
    if (!r.ok || !r.rows)
        die(r.error.left(300));
    const auto terminals = tovix::pos::closeTerminals(*r.rows);
    const auto selection = tovix::pos::closeSelection(terminals);
    const auto counter = tovix::pos::closeCounter(firstValue(*s, tovix::pos::closeCounterSql()));
    if (counter.counter.isEmpty())
        die(counter.refusal);
    const QString batch = tovix::pos::closeBatchSql(counter.counter, QStringLiteral("ADMIN"), selection.range);
    const auto t0 = Steady::now();
    const auto done = s->run(batch);
    const double ms = msSince(t0);
    if (!done.ok)
        die(QStringLiteral("the close batch: ") + done.error.left(300));
    return ms;
}

} // namespace

void measureDailyClose(const Options &o)
{
    PrivateCopy all(o.db);
    int lines = 0;
    {
        auto s = all.db->newSession();
        openEveryBill(*s);
        lines = openLines(*s);
    }
    const QString allPath = all.path();
    std::printf("daily close: the terminal list with every bill open\n");
    measure(QStringLiteral("terminal list, %1 open lines (engine)").arg(lines), o.runs, engineCall(*all.db),
            [](int) { return tovix::pos::closeTerminalListSql(false, {}); }, {}, Expect::Rows);
    serveInProcess(std::move(all.db));
    login(asAdmin(o));
    measureListInDialog(QStringLiteral("dialog, in-process"), o.runs, lines);
    if (o.server) {
        LoopbackDataCalls loopback;
        login(asAdmin(o));
        measureListInDialog(QStringLiteral("dialog, loopback"), o.runs, lines);
    }
    stopServing();

    // The state every close starts from.
    PrivateCopy prepared(allPath);
    int open = 0;
    {
        auto s = prepared.db->newSession();
        open = leaveOpen(*s, kCloseLines);
        stockBackForOpenBills(*s);
    }
    const QString preparedPath = prepared.path();
    prepared.db.reset();
    const int runs = std::min(o.runs, kCloseRuns);
    std::printf("daily close of %d open lines, each run on a private copy\n", open);
    Timings bare;
    for (int i = 0; i < runs; ++i)
        bare.add(closeBare(preparedPath));
    bare.print(QStringLiteral("close batch, %1 open lines (engine)").arg(open), open);
    Timings inProcess;
    for (int i = 0; i < runs; ++i)
        inProcess.add(closeInDialog(o, preparedPath, false));
    inProcess.print(QStringLiteral("\"日结(F2)\" to \"日结完成!!\", list reloaded (dialog, in-process, ADMIN)"), open);
    if (o.server) {
        Timings net;
        for (int i = 0; i < runs; ++i)
            net.add(closeInDialog(o, preparedPath, true));
        net.print(QStringLiteral("\"日结(F2)\" to \"日结完成!!\", list reloaded (dialog, loopback, ADMIN)"), open);
    }
}

} // namespace tovix::bench::pos
