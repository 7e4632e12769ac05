// tovix-bench-itemimport: reading an item workbook (.xlsx and .xls) and
// importing its rows as new items, one call per row that draws the item's
// number and runs its batch, as the import does.
//
//   tovix-bench-itemimport --db FILE [--runs 20] [--rows 10000] [--server]
//                          [--user 01] [--password bench] [--xls FILE]
//
// FILE is copied into a temporary folder and only the copy is used. The .xlsx
// is written by tovix_xlsx_writer (libxlsxwriter); the .xls by
// make_rows_xls.pl (perl, libspreadsheet-writeexcel-perl) unless --xls names
// one. Reading: median and maximum of --runs reads. Importing: the whole
// workbook's rows through the data calls in-process (the stand-alone
// edition's server in this process), and with --server also through a data
// server on loopback; each import run takes fresh barcodes, three runs each,
// each with the processor time the process spent on it.
#include "bench/common/data_calls.h"
#include "modules/base/itemimport/import_logic.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/data/client_dataset.h"
#include "platform/sqltext/sql_literal.h"
#include "platform/workbook/workbook_reader.h"
#include "tests/support/xlsx_writer/xlsx_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using namespace tovix;
using Steady = std::chrono::steady_clock;

namespace {

double msSince(Steady::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

// User and system time of the whole process (the server's threads included),
// which the machine's load does not stretch as it does the wall clock.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The forms' data calls (Basekit's, as the import uses them), timed by kind.
class TimedAccess : public basekit::DataAccess {
public:
    bool openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out) override
    {
        return timed(queryMs, [&] { return inner_.openSql(moduleId, sql, out); });
    }
    sql::ExecOutcome execOutcome(const QString &moduleId, const QString &key, const QString &operation,
                                 const QString &sql) override
    {
        return timed(execMs, [&] { return inner_.execOutcome(moduleId, key, operation, sql); });
    }
    QString getNoid(const QString &moduleId, const QString &group, int digits) override
    {
        return inner_.getNoid(moduleId, group, digits);
    }
    QString execNumbered(const QString &moduleId, const QString &group, int digits, const QString &operation,
                         const QString &sql, QString *number) override
    {
        return timed(execMs, [&] { return inner_.execNumbered(moduleId, group, digits, operation, sql, number); });
    }
    QString lastError() const override { return inner_.lastError(); }

    // Time spent in each kind of call.
    double queryMs = 0, execMs = 0;

private:
    template <typename F>
    static auto timed(double &ms, F &&call) -> decltype(call())
    {
        const auto t0 = Steady::now();
        auto result = call();
        ms += msSince(t0);
        return result;
    }
    basekit::BasekitDataAccess inner_;
};

// A sheet of rows items; barcodes from base on.
bool writeXlsx(const QString &path, int rows, qint64 base)
{
    testing::XlsxFixture x;
    x.sheet("items").text(0, 0, "条码").text(0, 1, "品名").text(0, 2, "规格").text(0, 3, "零售价").text(0, 4, "会员价");
    for (int i = 1; i <= rows; ++i)
        x.number(i, 0, double(base + i))
            .text(i, 1, QStringLiteral("导入商品%1").arg(i))
            .text(i, 2, QStringLiteral("%100ml").arg(i % 7))
            .number(i, 3, 1 + (i % 500) / 4.0)
            .number(i, 4, 1 + (i % 500) / 5.0);
    QString error;
    if (!x.write(path, &error))
        bench::die("cannot write the .xlsx: " + error);
    return true;
}

void measureRead(const QString &name, const QString &path, int runs, int expectRows)
{
    bench::Timings t;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        const auto r = workbook::readFirstSheet(path);
        const auto items = base::importRowsOf(r.sheet);
        t.add(msSince(t0));
        if (!r.ok())
            bench::die(name + ": " + r.detail);
        rows = int(items.size());
    }
    if (rows != expectRows)
        bench::die(QStringLiteral("%1: %2 rows read, %3 expected").arg(name).arg(rows).arg(expectRows));
    t.print(name, rows);
}

// Imports every row of the workbook through access; the whole run's time.
double importOnce(basekit::DataAccess &access, const std::vector<base::ImportRow> &rows, const base::ImportDefaults &d,
                  const QString &name)
{
    data::ClientDataSet list;
    for (const char *f : {"WL_ID", "WL_NAME", "WL_GG", "CLASS_ID", "CLASS_NAME", "TM", "DW_ID", "DW_NAME", "USER_ID",
                          "USER_NAME", "NOTE", "cd"})
        list.addField(f, data::FieldType::String);
    for (const char *f : {"SJ", "VIPSJ", "PFJ", "CGJ", "DJ", "dw_zh"})
        list.addField(f, data::FieldType::Float);
    for (const char *f : {"WL_YS", "CHECK_KC"})
        list.addField(f, data::FieldType::Boolean);
    list.createDataSet();
    base::ItemImporter importer(access, d);
    const auto t0 = Steady::now();
    int imported = 0;
    QString firstNote;
    for (const auto &row : rows) {
        const base::ImportOutcome out = importer.importRow(row);
        if (out.imported) {
            base::appendImportedItem(list, row, out.number, d);
            ++imported;
        } else if (firstNote.isEmpty()) {
            firstNote = out.note;
        }
    }
    const double ms = msSince(t0);
    if (imported != int(rows.size()))
        bench::die(QStringLiteral("%1: %2 of %3 rows imported (%4)").arg(name).arg(imported).arg(rows.size()).arg(firstNote));
    return ms;
}

std::vector<base::ImportRow> withBarcodes(std::vector<base::ImportRow> rows, qint64 base)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].barcode = QString::number(base + qint64(i) + 1);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::setProgram("tovix-bench-itemimport",
                      "tovix-bench-itemimport --db FILE [--runs 20] [--rows 10000] [--server] [--user 01] "
                      "[--password bench] [--xls FILE]");
    QStringList args = app.arguments(); // the program's name first, as parseOptions takes them
    int rows = 10000;
    QString xls;
    for (int i = 1; i + 1 < args.size();) {
        if (args[i] == QLatin1String("--rows")) {
            rows = std::max(1, args[i + 1].toInt());
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--xls")) {
            xls = args[i + 1];
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    const bench::Options o = bench::parseOptions(args);
    QTemporaryDir dir;
    const QString path = bench::copyDatabase(o.db, dir);
    auto db = sql::Database::open(path);
    auto session = db->newSession();

    // Reading.
    const qint64 barcodeBase = 6930000000000;
    const QString xlsx = dir.filePath("rows.xlsx");
    writeXlsx(xlsx, rows, barcodeBase);
    measureRead(QStringLiteral("read .xlsx"), xlsx, o.runs, rows);
    if (xls.isEmpty()) {
        xls = dir.filePath("rows.xls");
        const QString script = QStringLiteral(TOVIX_SOURCE_DIR "/bench/itemimport/make_rows_xls.pl");
        if (QProcess::execute("perl", {script, xls, QString::number(rows)}) != 0)
            xls.clear();
    }
    if (xls.isEmpty())
        std::printf("read .xls: skipped (no --xls and perl with Spreadsheet::WriteExcel did not write one)\n");
    else
        measureRead(QStringLiteral("read .xls"), xls, o.runs, rows);

    // Importing: a category and unit of the benchmark's own; the item numbers
    // skip those stored, as the seed's numbering row of module 101 says (a data
    // set made before that row named its table gets it here).
    bench::mustRun(*session, "DELETE FROM D1004 WHERE CLASS_ID='ZB'; INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES "
                             "('ZB', '导入测试'); UPDATE sys_MODUL SET TABLENAME='D1801', FIELDNAME='WL_ID' "
                             "WHERE MOD_ID=101");
    base::ImportDefaults d;
    d.category = QStringLiteral("ZB");
    d.categoryName = QStringLiteral("导入测试");
    d.unit = bench::firstValue(*session, "SELECT MIN(DW_ID) FROM D1003");
    d.unitName = bench::firstValue(*session, "SELECT DW_NAME FROM D1003 WHERE DW_ID=" + sqltext::QuotedStr(d.unit));
    d.digits = 6;
    d.userId = o.user;
    const std::vector<base::ImportRow> sheetRows = base::importRowsOf(workbook::readFirstSheet(xlsx).sheet);
    std::printf("items %s, units %s; importing %d rows per run under category ZB\n",
                qPrintable(bench::firstValue(*session, "SELECT COUNT(*) FROM D1801")),
                qPrintable(bench::firstValue(*session, "SELECT COUNT(*) FROM D1801DW")), int(sheetRows.size()));
    std::fflush(stdout);

    bench::serveInProcess(std::move(db));
    qint64 nextBase = 9700000000000;
    const int importRuns = 3;
    auto run = [&](const QString &name) {
        bench::login(o);
        bench::Timings total;
        for (int i = 0; i < importRuns; ++i) {
            TimedAccess access;
            const double cpu0 = processCpuMs();
            total.add(importOnce(access, withBarcodes(sheetRows, nextBase), d, name));
            std::printf("  run %d: look-ups %.0f ms, numbered batches %.0f ms, processor time %.0f ms\n", i + 1,
                        access.queryMs, access.execMs, processCpuMs() - cpu0);
            nextBase += 100000;
        }
        total.print(name + QStringLiteral(" (whole run)"), int(sheetRows.size()));
    };
    run(QStringLiteral("import in-process"));
    if (o.server) {
        bench::LoopbackDataCalls loopback;
        run(QStringLiteral("import through loopback"));
    }
    session.reset();
    bench::stopServing();
    return 0;
}
