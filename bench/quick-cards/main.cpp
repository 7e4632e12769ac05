// tovix-bench-chooser: how long the quick cards' barcode chooser takes to
// answer with a large offline barcode library beside the program, first
// without and then with an index on C_NO2 in the library file.
//
//   tovix-bench-chooser --db FILE [--runs 20] [--library-rows 1000000]
//                       [--user 01] [--password bench]
//
// FILE (a database with the benchmark data set) is copied into a temporary
// folder and only the copy is used; the library file TOVIXZBC is written
// there too. The chooser reaches the copy through the in-process data server,
// logged in as --user. Prints the median, the 99th percentile and the maximum
// in milliseconds.
#include "bench/common/bench_support.h"
#include "bench/common/data_calls.h"
#include "modules/base/quick/barcode_library.h"
#include "modules/base/common/quick_logic.h"
#include "modules/base/quick/quick_cards.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/sqltext/sql_literal.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <memory>
#include <sqlite3.h>

using namespace tovix::base;
using namespace tovix::bench;
using Steady = std::chrono::steady_clock;

namespace {

// A library of rows entries with 13-digit barcodes; returns some of them.
QStringList writeLibrary(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        die(QStringLiteral("cannot write %1").arg(path));
    auto exec = [&](const char *sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(db)));
    };
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    exec("CREATE TABLE C (C_NO2 varchar(13), C_NO varchar(13), C_NAME varchar(40), C_GG varchar(20), "
         "C_DW varchar(6), C_CD varchar(18))");
    exec("BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO C VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &st, nullptr);
    QRandomGenerator rng(20261213);
    QStringList samples;
    for (int i = 0; i < rows; ++i) {
        const QString barcode = QStringLiteral("69%1").arg(rng.bounded(Q_INT64_C(100000000000)), 11, 10, QLatin1Char('0'));
        const QByteArray key = BarcodeLibKey(barcode).toUtf8(), no = barcode.toUtf8();
        const QByteArray name = QStringLiteral("离线商品%1").arg(i).toUtf8();
        const QByteArray spec = QStringLiteral("%1ml").arg(100 + i % 900).toUtf8();
        sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, spec.constData(), int(spec.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, "瓶", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, "广东", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            die(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(st);
        if (i % (rows / 50 + 1) == 0)
            samples << barcode;
    }
    sqlite3_finalize(st);
    exec("COMMIT");
    sqlite3_close(db);
    return samples;
}

void indexLibrary(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    if (sqlite3_exec(db, "CREATE INDEX IX_C_NO2 ON C (C_NO2)", nullptr, nullptr, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close(db);
}

void measureLibrary(const QString &dir, const QStringList &inLibrary, const QString &inDatabase, int runs,
                    const QString &suffix)
{
    Timings open, hit, miss, created, libraryRow, databaseRow, unknownRow, firstLookup;
    int hits = 0, offered = 0, offeredDb = 0;
    const QString unknown = QStringLiteral("2999999999999");
    for (int i = 0; i < runs; ++i) {
        const QString barcode = inLibrary[i % inLibrary.size()];
        auto t0 = Steady::now();
        BarcodeLibrary lib(dir);
        open.add(msSince(t0));
        if (lib.state() != BarcodeLibrary::State::Open)
            die(QStringLiteral("the library did not open"));
        t0 = Steady::now();
        hits = int(lib.lookup(barcode).size());
        hit.add(msSince(t0));
        t0 = Steady::now();
        lib.lookup(unknown);
        miss.add(msSince(t0));
    }
    QWidget owner;
    for (int i = 0; i < runs; ++i) {
        const QString barcode = inLibrary[(i + 7) % inLibrary.size()];
        auto t0 = Steady::now();
        auto chooser = std::make_unique<TB00A_2>(&owner, dir);
        chooser->SetUserParam(QStringLiteral("101"), {}, {}, {}, {}, {});
        created.add(msSince(t0));
        chooser->init(barcode);
        firstLookup.add(msSince(t0));
        offered = chooser->AdoQry_Tmp->recordCount();
        t0 = Steady::now();
        chooser->init(inLibrary[(i + 11) % inLibrary.size()]);
        libraryRow.add(msSince(t0));
        t0 = Steady::now();
        chooser->init(inDatabase);
        databaseRow.add(msSince(t0));
        offeredDb = chooser->AdoQry_Tmp->recordCount();
        t0 = Steady::now();
        chooser->init(unknown);
        unknownRow.add(msSince(t0));
    }
    open.print(QStringLiteral("library opens and counts") + suffix, 1);
    hit.print(QStringLiteral("library look-up, barcode in it") + suffix, hits);
    miss.print(QStringLiteral("library look-up, barcode not in it") + suffix, 0);
    created.print(QStringLiteral("chooser created (library counted)") + suffix, 1);
    firstLookup.print(QStringLiteral("first barcode exit: chooser created and answers") + suffix, offered);
    libraryRow.print(QStringLiteral("chooser answers, barcode in the library") + suffix, offered);
    databaseRow.print(QStringLiteral("chooser answers, barcode in the database") + suffix, offeredDb);
    unknownRow.print(QStringLiteral("chooser answers, barcode nowhere") + suffix, 0);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const char *usage = "tovix-bench-chooser --db FILE [--runs 20] [--library-rows 1000000] [--user 01] "
                        "[--password bench]";
    setProgram("tovix-bench-chooser", usage);
    QStringList args = app.arguments();
    int libraryRows = 1000000;
    if (const int at = int(args.indexOf(QStringLiteral("--library-rows"))); at > 0 && at + 1 < args.size()) {
        libraryRows = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    const Options o = parseOptions(args);
    QTemporaryDir dir;
    auto db = tovix::sql::Database::open(copyDatabase(o.db, dir));
    auto session = db->newSession();
    const QString inDatabase = firstValue(*session, QStringLiteral("SELECT MAX(TM) FROM D1801DW WHERE T = 1"));
    session.reset();

    auto t0 = Steady::now();
    const QString library = dir.filePath(QString::fromLatin1(BarcodeLibrary::kFileName));
    const QStringList samples = writeLibrary(library, libraryRows);
    std::printf("library of %d rows written in %.0f ms (%lld bytes); database barcode %s\n", libraryRows, msSince(t0),
                qlonglong(QFileInfo(library).size()), qPrintable(inDatabase));

    serveInProcess(std::move(db));
    login(o);

    std::printf("without an index on C_NO2, offscreen, through the in-process data server\n");
    measureLibrary(dir.path(), samples, inDatabase, o.runs, QStringLiteral(", no index"));
    t0 = Steady::now();
    indexLibrary(library);
    std::printf("index on C_NO2 made in %.0f ms\n", msSince(t0));
    measureLibrary(dir.path(), samples, inDatabase, o.runs, QStringLiteral(", index"));

    stopServing();
    return 0;
}
