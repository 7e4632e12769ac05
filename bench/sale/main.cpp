// tovix-bench-sale: how long the till's sale screen takes from Enter on a
// scanned barcode to the new line shown in its grid, next to the bare item
// look-up it makes: online on the in-process data server, online through a
// data server on loopback, and offline on the till's local store.
//
//   tovix-bench-sale --db FILE [--runs 300] [--user 01] [--password bench]
//
// FILE is copied into a temporary folder and only the copy is used; the
// till's local store is made there from the local schema and filled by the
// till's own download of the master data. The barcodes are spread over the
// units (main and extra barcodes) of the items stocked in the terminal's
// warehouse. Prints the median, the 99th percentile and the maximum in
// milliseconds; a mode whose first look-up takes more than 200 ms is measured
// 40 times only.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "cashier/sale/sale_rules.h"
#include "cashier/sale/sale_screen.h"
#include "cashier/store/sys_global.h"
#include "cashier/sync/sync_engine.h"
#include "cashier/till/till_state.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/sqlserver/engine.h"
#include "platform/widgets/grid/db_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <memory>

using namespace tovix;
using namespace tovix::bench;

namespace {

constexpr int kWarmUp = 20;
constexpr int kLinesPerBill = 20;   // the bill is emptied (untimed) after so many lines
constexpr int kSlowRuns = 40;       // runs of a mode whose look-up takes more than kSlowMs
constexpr double kSlowMs = 200;

// The cashier's online login.
void tillLogin(const Options &o)
{
    login(o);
    auto &g = basekit::U_glo();
    g.floginflag = true;
    g.ftjlogin = true;
}

tovix::ResultSet query(const QString &sql)
{
    tovix::ResultSet rs;
    if (basekit::opensql(rs, QString(), sql) == 0)
        die(QStringLiteral("%1: %2").arg(sql.left(80), basekit::lastDataError()));
    return rs;
}

// Barcodes of stocked units, main and extra ones, spread over the whole set.
QStringList sampleBarcodes(const QString &warehouse, int count)
{
    const QString ck = QStringLiteral("'%1'").arg(warehouse);
    const QString units = QStringLiteral("SELECT COUNT(*) FROM D1801DW");
    const int total = query(units).rows.at(0).at(0).toInt();
    const int step = std::max(1, total / std::max(1, count));
    const tovix::ResultSet rs = query(
        QStringLiteral("SELECT TOP %1 TM FROM (SELECT DW.ADW, DW.TM FROM D1801DW DW INNER JOIN D1802 S ON S.WL_ID = DW.WL_ID "
                       "AND S.CK_ID = %2 WHERE DW.ADW % %3 = 1 UNION ALL SELECT X.ADW, X.TM FROM D1801DWTM X "
                       "INNER JOIN D1801DW DW ON DW.ADW = X.ADW INNER JOIN D1802 S ON S.WL_ID = DW.WL_ID AND "
                       "S.CK_ID = %2 WHERE X.ADW % %3 = 2) T ORDER BY ADW")
            .arg(count)
            .arg(ck)
            .arg(step));
    QStringList codes;
    for (const auto &row : rs.rows)
        codes << row.at(0).toString().trimmed();
    if (codes.isEmpty())
        die(QStringLiteral("no stocked barcodes in warehouse %1").arg(warehouse));
    return codes;
}

// The sale screen at 1024 x 768 over its own bill, as the till shows it.
struct Till {
    cashier::TillState state;
    data::ClientDataSet bill{QStringLiteral("Adoqry_Main")};
    std::unique_ptr<cashier::SaleScreen> screen;

    Till(const QString &terminal, const QString &warehouse)
    {
        state.TerminalId = state.BillPrefix = terminal;
        state.WarehouseId = warehouse;
        state.BillCounter = 10000001;
        screen = std::make_unique<cashier::SaleScreen>(state, bill, nullptr);
        screen->resize(1024, 768);
        screen->show();
        QCoreApplication::processEvents();
        screen->logic().ResetBill(0, true);
        screen->InputEdit->setFocus();
    }
};

// Enter on a typed barcode until the grid has painted the new line.
void measureScreen(const QString &name, Till &till, const QStringList &codes, int runs)
{
    Timings t;
    cashier::SaleScreen &s = *till.screen;
    const int warmUp = runs < kSlowRuns + 1 ? 1 : kWarmUp;
    for (int i = 0; i < warmUp + runs; ++i) {
        if (till.bill.recordCount() >= kLinesPerBill) {
            s.logic().ResetBill(0, false);
            QCoreApplication::processEvents();
        }
        const QString code = codes.at(i % codes.size());
        s.InputEdit->setText(code);
        s.logic().InputChanged(code);
        const int before = till.bill.recordCount();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(s.InputEdit, Qt::Key_Return);
        s.DBGridEh->view()->viewport()->repaint();
        const double ms = msSince(t0);
        if (till.bill.recordCount() != before + 1)
            die(QStringLiteral("%1: no line for %2 (%3)").arg(name, code, s.logic().labels.Hint));
        if (i >= warmUp)
            t.add(ms);
    }
    t.print(name, 1);
}

// The look-up alone, as the screen makes it; offline also its two steps.
// Answers the number of runs the screen's measure should make.
int measureLookup(const QString &name, const QStringList &codes, int runs, const QString &terminal, bool offline)
{
    Timings t, prep, local;
    int warmUp = kWarmUp;
    for (int i = 0; i < warmUp + runs; ++i) {
        const QString code = codes.at(i % codes.size());
        tovix::ResultSet rows;
        const auto t0 = std::chrono::steady_clock::now();
        double prepMs = 0;
        if (offline) {
            cashier::PosExec(QStringLiteral("711"), QString(), QString(), cashier::itemPrepSql(code), false, false,
                             false, true);
            prepMs = msSince(t0);
            tovix::ResultSet found;
            std::vector<qint64> units;
            if (cashier::PosOpen(found, cashier::itemUnitsSql(), true))
                for (const auto &r : found.rows)
                    units.push_back(r.at(0).toLongLong());
            cashier::PosOpen(rows, cashier::itemLocalSql(&units), true);
        } else {
            cashier::PosOpen(rows, cashier::itemServerSql(code, terminal), false, cashier::itemPrepSql(code),
                             cashier::itemLocalSql());
        }
        const double ms = msSince(t0);
        if (rows.rows.size() != 1)
            die(QStringLiteral("%1: %2 rows for %3").arg(name).arg(rows.rows.size()).arg(code));
        if (i == 0 && ms > kSlowMs) { // a slow mode: fewer runs
            warmUp = 1;
            runs = std::min(runs, kSlowRuns);
        }
        if (i >= warmUp) {
            t.add(ms);
            prep.add(prepMs);
            local.add(ms - prepMs);
        }
    }
    t.print(name, 1);
    if (offline) {
        prep.print(QStringLiteral("  of which the preparation (d1801dwtmp)"), 1);
        local.print(QStringLiteral("  of which the found units and the local query (V704)"), 1);
    }
    return runs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setProgram("tovix-bench-sale", "tovix-bench-sale --db FILE [--runs 300] [--user 01] [--password bench]");
    const Options o = parseOptions(app.arguments(), 300);

    QTemporaryDir dir;
    const QString path = copyDatabase(o.db, dir);
    makeLocalStore(dir.path());

    auto &g = basekit::U_glo();
    g.g_net = 1;
    g.GPARAM20 = 1;
    g.GPOSPARAM19 = 2;
    basekit::createTDmServer(path);
    cashier::TFrm_Sys_Global holder(dir.path());
    if (!holder.storeConnected())
        die(QStringLiteral("local store: %1").arg(holder.storeError()));
    tillLogin(o);

    const tovix::ResultSet terminal = query(QStringLiteral("SELECT TOP 1 ZD_ID, CK_ID FROM D701 ORDER BY ZD_ID"));
    if (terminal.rows.empty())
        die(QStringLiteral("the database has no terminal"));
    const QString zd = terminal.rows[0][0].toString().trimmed();
    const QString ck = terminal.rows[0][1].toString().trimmed();
    const QStringList codes = sampleBarcodes(ck, 2000);
    std::printf("terminal %s, warehouse %s, %lld sample barcodes, %d runs each (after %d untimed)\n", qPrintable(zd),
                qPrintable(ck), static_cast<long long>(codes.size()), o.runs, kWarmUp);
    // A scan that answers a chooser instead of one line is a wrong sample.
    basekit::ScopedModalDriver noChooser([](basekit::TFrm_Base &f) {
        die(QStringLiteral("a dialog opened: %1").arg(QString::fromLatin1(f.metaObject()->className())));
    });

    Till till(zd, ck);
    int runs = measureLookup(QStringLiteral("online in-process: SYS_POS alone"), codes, o.runs, zd, false);
    measureScreen(QStringLiteral("online in-process: Enter to line shown"), till, codes, runs);

    // Offline: the till's own download of the master data first.
    {
        cashier::SyncCalls calls;
        cashier::SyncEngine sync(calls, ck, zd);
        const auto t0 = std::chrono::steady_clock::now();
        if (!sync.download())
            die(QStringLiteral("download: %1").arg(sync.error()));
        std::printf("local store filled by the download in %.0f ms\n", msSince(t0));
    }
    g.ftj = true;
    till.screen->logic().ResetBill(0, false);
    runs = measureLookup(QStringLiteral("offline: local look-up alone"), codes, o.runs, zd, true);
    measureScreen(QStringLiteral("offline: Enter to line shown"), till, codes, runs);
    g.ftj = false;

    // Networked: a data server on loopback, logged in over TCP.
    LoopbackDataCalls loopback;
    tillLogin(o);
    till.screen->logic().ResetBill(0, false);
    runs = measureLookup(QStringLiteral("online loopback: SYS_POS alone"), codes, o.runs, zd, false);
    measureScreen(QStringLiteral("online loopback: Enter to line shown"), till, codes, runs);

    till.screen.reset();
    return 0;
}
