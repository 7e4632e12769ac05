// tovix-bench-init: the initialisation tools on a data set. Reading an item
// sheet of 28 columns (.xlsx and .xls) into the scanned rows; uploading them
// into D1801IMP in chunks of 50 through the data calls (in-process, and with
// --server through a data server on loopback); the five checks; the import
// batch; a customer import with the clearing as one call; clearing all
// documents keeping the opening stock and not. The destructive batches run
// straight on an engine session of a fresh copy of the data set each run.
//
//   tovix-bench-init --db FILE [--runs 5] [--rows 10000] [--server] [--user 01] [--password bench]
#include "bench/common/data_calls.h"
#include "modules/stock/init/init_logic.h"
#include "platform/basekit/forms/data_access.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace tovix;
using Steady = std::chrono::steady_clock;

namespace {

// Item row i as the perl script writes it.
QStringList itemCells(int i)
{
    // i % 40 gives 40 categories. The list holds 27 cells for columns 0..26: the barcode is
    // 6940000000000 + i, and the cells under the three warehouse titles get i % 50, i % 3 and an
    // empty text.
    const QString c = QString::number(i % 40);
    return {"1", QStringLiteral("INIT%1").arg(i), QStringLiteral("初始商品%1").arg(i), QStringLiteral("%100ml").arg(i % 7),
            QStringLiteral("类别") + c, "0", QStringLiteral("本地"), "2", "2.5", QStringLiteral("瓶"), "3", "1.8",
            QString::number(6940000000000LL + i), QStringLiteral("箱"), "12", "30", "20", "", "", "", "", "", "", "1.8",
            QString::number(i % 50), QString::number(i % 3), ""};
}

// Writes rows in ascending order, finishing the title row 0 before any data row. Data rows are
// 1..rows, and empty cells are not written, so they stay blank in the sheet.
void writeItemsXlsx(const QString &path, int rows)
{
    testing::XlsxFixture x;
    x.constantMemory().sheet("items");
    for (int c = 0; c < 28; ++c)
        x.text(0, c, QStringLiteral("列%1").arg(c + 1));
    // Titles for the name column and the three warehouse columns replace the generic ones written
    // just above.
    x.text(0, 2, QStringLiteral("商品名称"))
        .text(0, 24, QStringLiteral("一号仓"))
        .text(0, 25, QStringLiteral("二号仓"))
        .text(0, 26, QStringLiteral("三号仓"));
    for (int i = 1; i <= rows; ++i) {
        const QStringList cells = itemCells(i);
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                x.text(i, c, cells[c]);
    }
    QString error;
    if (!x.write(path, &error))
        bench::die("cannot write the .xlsx: " + error);
}

// "name  rows  median  p95  max" over the runs.
void report(const QString &name, bench::Timings &t, int rows)
{
    // percentile(100) serves as the maximum.
    std::printf("%-52s %6d rows  median %9.1f ms  p95 %9.1f ms  max %9.1f ms\n", name.toUtf8().constData(), rows,
                t.percentile(50), t.percentile(95), t.percentile(100));
    std::fflush(stdout);
}

// Each run reads and scans the whole file, so the timing covers both. Only the last run's rows are
// returned, and a count other than expect ends the program.
stock::ScannedRows readScanned(const QString &path, const QString &name, int runs, int expect)
{
    bench::Timings t;
    stock::ScannedRows s;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        const auto r = workbook::readFirstSheet(path);
        if (!r.ok())
            bench::die(name + ": " + r.detail);
        s = stock::scanSheet(r.sheet, stock::kItemColumns, stock::kItemLastRow);
        t.add(bench::msSince(t0));
    }
    if (s.dataRows() != expect)
        bench::die(QStringLiteral("%1: %2 rows scanned, %3 expected").arg(name).arg(s.dataRows()).arg(expect));
    report(name, t, s.dataRows());
    return s;
}

void mustAnswer(const sql::CallResult &r, const QString &what)
{
    if (!r.ok)
        bench::die(what + ": " + r.error);
}

// A fresh copy of the data set with the staged rows in D1801IMP.
struct Copy {
    // Copies the source data set into this object's own temporary folder and stages every upload
    // chunk on one session. dir is declared before db, so it exists when copyDatabase uses it.
    Copy(const QString &source, const std::vector<stock::UploadChunk> &chunks)
    {
        db = sql::Database::open(bench::copyDatabase(source, dir));
        session = db->newSession();
        for (const auto &c : chunks)
            bench::mustRun(*session, c.sql);
    }
    // Drops the session before the members are destroyed in reverse order (db, then the folder
    // holding its file).
    ~Copy() { session.reset(); }
    // Only session->run is timed. The error check comes after the time is taken, and a failed call
    // ends the program.
    double timed(const QString &sql, const QString &what)
    {
        // As the tools send their batches: without a time-out.
        sql::CallOptions unbounded;
        unbounded.noTimeout = true;
        const auto t0 = Steady::now();
        const sql::CallResult r = session->run(sql, unbounded);
        const double ms = bench::msSince(t0);
        mustAnswer(r, what);
        return ms;
    }
    // Column c of each result row as text; an empty list when the call returns no rows.
    QStringList column(const QString &sql, int c)
    {
        const sql::CallResult r = session->run(sql);
        mustAnswer(r, sql);
        QStringList out;
        for (size_t i = 0; r.rows && i < r.rows->rows.size(); ++i)
            out << r.rows->rows.value(i, size_t(c)).toString();
        return out;
    }
    QTemporaryDir dir;
    std::unique_ptr<sql::Database> db;
    std::shared_ptr<sql::Session> session;
};

// Fills the import grids from the staged rows before the import batch is built. The quantities
// query runs three times; when it returns a single row, q holds its columns 0, 1 and 2 in order,
// and each warehouse counts as used when its value is above zero.
stock::ImportGrids gridsOf(Copy &c, const stock::ScannedRows &s)
{
    stock::ImportGrids g;
    g.categories = stock::numberCategories(c.column(stock::kStagedCategoriesSql, 1));
    g.units = stock::numberUnits(c.column(stock::kStagedUnitsSql, 0));
    const QStringList q = c.column(stock::kStagedQuantitiesSql, 0) + c.column(stock::kStagedQuantitiesSql, 1) +
                          c.column(stock::kStagedQuantitiesSql, 2);
    const bool has[3] = {q.value(0).toInt() > 0, q.value(1).toInt() > 0, q.value(2).toInt() > 0};
    g.warehouses = stock::numberWarehouses(s.names, has);
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::setProgram("tovix-bench-init",
                      "tovix-bench-init --db FILE [--runs 5] [--rows 10000] [--server] [--user 01] [--password bench]");
    QStringList args = app.arguments();
    int rows = 10000;
    // Takes --rows and its value out before parseOptions sees the arguments. A value that is not a
    // number gives 0, which is raised to 1. A trailing --rows with no value is left in place.
    for (int i = 1; i + 1 < args.size();) {
        if (args[i] == QLatin1String("--rows")) {
            rows = std::max(1, args[i + 1].toInt());
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    // The 5 matches the default run count in the usage line.
    const bench::Options o = bench::parseOptions(args, 5);
    QTemporaryDir dir;

    // Reading.
    const QString xlsx = dir.filePath("imp.xlsx");
    writeItemsXlsx(xlsx, rows);
    // The .xlsx scan feeds both the upload plan and the warehouse names used by gridsOf.
    const stock::ScannedRows scanned = readScanned(xlsx, QStringLiteral("read and scan .xlsx"), o.runs, rows);
    const QString xls = dir.filePath("imp.xls");
    // The .xls is timed only when perl exits with 0; its scanned rows are discarded.
    if (QProcess::execute("perl", {QStringLiteral(TOVIX_SOURCE_DIR "/bench/init/make_items_xls.pl"), xls,
                                   QString::number(rows)}) == 0)
        readScanned(xls, QStringLiteral("read and scan .xls"), o.runs, rows);
    else
        std::printf("read .xls: skipped (perl with Spreadsheet::WriteExcel did not write it)\n");
    const stock::UploadPlan uploadPlan = stock::uploadPlan(scanned);
    const std::vector<stock::UploadChunk> &chunks = uploadPlan.chunks;

    // Checks, import, customers and clearing: fresh copies, straight on the engine.
    {
        // The checks share one staged copy across all runs, and every check in stagingChecks runs
        // each time.
        Copy c(o.db, chunks);
        bench::Timings t;
        for (int i = 0; i < o.runs; ++i) {
            const auto t0 = Steady::now();
            for (const stock::StagingCheck &check : stock::stagingChecks())
                mustAnswer(c.session->run(QString::fromUtf8(check.sql)), QStringLiteral("check"));
            t.add(bench::msSince(t0));
        }
        report(QStringLiteral("the five checks"), t, rows);
    }
    {
        bench::Timings t;
        for (int i = 0; i < o.runs; ++i) {
            // Copying, staging and gridsOf's queries happen before timed, so each run's time
            // covers only the import batch.
            Copy c(o.db, chunks);
            const QString batch = stock::importBatchSql(gridsOf(c, scanned), o.user, QDate::currentDate());
            t.add(c.timed(batch, QStringLiteral("import")));
        }
        report(QStringLiteral("import batch (fresh copy each run)"), t, rows);
    }
    {
        stock::ScannedRows customers;
        // A title row comes first, then rows numbered B1..B<rows>, each with five cells.
        customers.rows.push_back({QStringLiteral("编号")});
        for (int i = 1; i <= rows; ++i)
            customers.rows.push_back({QStringLiteral("B%1").arg(i), QStringLiteral("客户%1").arg(i),
                                      QStringLiteral("客户全称%1").arg(i), QStringLiteral("张三"), "12345678"});
        const auto plan = stock::partnerPlan(*stock::partnerSheet(21), customers, true);
        bench::Timings t;
        for (int i = 0; i < o.runs; ++i) {
            Copy c(o.db, {});
            // Only the first send of the plan is timed, as the single call that also clears.
            t.add(c.timed(plan.sends.front().sql, QStringLiteral("customers")));
        }
        report(QStringLiteral("customers with the clearing, one call"), t, rows);
    }
    for (const bool keep : {true, false}) {
        bench::Timings t;
        int documents = 0;
        for (int i = 0; i < o.runs; ++i) {
            Copy c(o.db, {});
            // Counts the documents on the fresh copy before clearing. The count from the last run
            // is reported in the rows column.
            documents = c.column(stock::clearedDocumentsSql(), 0).value(0).toInt();
            t.add(c.timed(stock::clearingSql(keep), QStringLiteral("clearing")));
        }
        report(keep ? QStringLiteral("clearing all documents, opening stock kept")
                    : QStringLiteral("clearing all documents, stock rows removed"),
               t, documents);
    }

    // The upload through the data calls.
    Copy served(o.db, {});
    // The session is released before the database moves to the in-process server. served.dir lives
    // until main returns, so the copied file stays on disk while it is served.
    served.session.reset();
    bench::serveInProcess(std::move(served.db));
    const auto upload = [&](const QString &name) {
        bench::login(o);
        bench::Timings t;
        for (int i = 0; i < o.runs; ++i) {
            basekit::BasekitDataAccess access;
            const auto t0 = Steady::now();
            // Each run builds a new access object and uploads the whole plan. Rows read but not
            // stored end the program, naming the log file.
            const stock::UploadOutcome out = stock::uploadRows(access, QStringLiteral("932"), uploadPlan, dir.filePath("LOG/C.TXT"));
            t.add(bench::msSince(t0));
            if (!out.complete())
                bench::die(QStringLiteral("%1: %2 rows refused (see %3)").arg(name).arg(out.read - out.stored).arg(dir.filePath("LOG/C.TXT")));
        }
        // One call per chunk plus one more, as counted here.
        report(name + QStringLiteral(" (%1 calls)").arg(chunks.size() + 1), t, rows);
    };
    upload(QStringLiteral("upload in-process"));
    if (o.server) {
        // The loopback object lives only for the second upload.
        bench::LoopbackDataCalls loopback;
        upload(QStringLiteral("upload through loopback"));
    }
    bench::stopServing();
    return 0;
}
