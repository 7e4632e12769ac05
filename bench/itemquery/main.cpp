// tovix-bench-itemquery: how long the price-tag kinds, the item filter's
// terms and the picture browser's load take on a large data set.
//
//   tovix-bench-itemquery --db FILE [--runs 20] [--list SQLFILE]
//
// FILE is copied into a temporary folder and only the copy is used: two
// warehouses, warehouse prices for 1 000 units, an extra barcode the sample
// item shares with another item and pictures for 300 items are added to it
// first. --list names a file holding the item list's query; the
// filter's terms are measured on it (without it, on the items in their main
// unit). Prints the median and the maximum in milliseconds, in-process on the
// engine; last, the picture browser as a user opens it (offscreen, through the
// in-process data server, logged in as user 01 with the password "bench").
#include "modules/base/itemquery/item_query_logic.h"
#include "modules/base/itemquery/picture_forms.h"
#include "platform/basekit/data/dataop.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/dataserver/inprocess.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqltext/sql_literal.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tovix::sql;
using namespace tovix::base;
using Steady = std::chrono::steady_clock;

namespace {

// Prints the message after the program's name on stderr and ends the process with status 1. Every
// failed step of the benchmark, from bad arguments to a refused login, ends here.
[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "tovix-bench-itemquery: %s\n", qPrintable(text));
    std::exit(1);
}

// The call runs with no timeout, so long setup statements finish however slow they are, such as
// the 1 000-row price insert or the batch of 300 picture updates. Any error ends the program,
// showing only its first 300 characters.
CallResult mustRun(Session &s, const QString &sql)
{
    CallOptions unbounded;
    unbounded.noTimeout = true;
    CallResult r = s.run(sql, unbounded);
    if (!r.ok)
        die(r.error.left(300));
    return r;
}

// Returns the first column of the first row as text. With no result set, no row or no column it
// returns an empty QString, and the warehouse check below relies on that.
QString firstValue(Session &s, const QString &sql)
{
    const CallResult r = mustRun(s, sql);
    return r.rows && !r.rows->rows.empty() && !r.rows->rows[0].empty() ? r.rows->rows[0][0].toString() : QString();
}

// Takes the timings by value and sorts that copy. The median is the element at size/2, so for an
// even count it is the upper middle value: with 20 runs it is index 10, the 11th smallest. The
// list is never empty, because --runs is at least 1.
void report(const char *name, int rows, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s %7d rows  median %8.2f ms  max %8.2f ms\n", name, rows, ms[ms.size() / 2], ms.back());
}

// Runs the query runs times and prints the median and the maximum.
void measure(Session &s, const QString &name, const QString &sql, int runs)
{
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        CallOptions unbounded;
        unbounded.noTimeout = true;
        const CallResult r = s.run(sql, unbounded);
        // The time covers the whole run call, including building the result rows. It is recorded
        // before the error check.
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
        if (!r.ok)
            die(name + ": " + r.error.left(300));
        // Only the last run's row count is kept for the report.
        rows = r.rows ? int(r.rows->rows.size()) : 0;
    }
    report(name.toUtf8().constData(), rows, std::move(ms));
}

// Builds a 320×240 JPEG whose fill hue steps by 37 degrees per index, modulo 360, with the index
// drawn in the middle. For example, i = 10 gives hue 10. Each picture is real, decodable image
// data, which the load loop later insists on.
QByteArray picture(int i)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(i * 37 % 360, 160, 220));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // This must come before QApplication is constructed, because the platform plugin is chosen at
    // construction. The widgets of the form run then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source, listFile;
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Each option needs a value after it. An option given last, or an unknown argument, prints
        // the usage. A --runs value that is not a number gives 0 from atoi and is raised to 1.
        if (a == QLatin1String("--db") && i + 1 < argc)
            source = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == QLatin1String("--list") && i + 1 < argc)
            listFile = QString::fromLocal8Bit(argv[++i]);
        else
            die(QStringLiteral("usage: tovix-bench-itemquery --db FILE [--runs 20] [--list SQLFILE]"));
    }
    if (source.isEmpty() || !QFile::exists(source))
        die(QStringLiteral("usage: tovix-bench-itemquery --db FILE [--runs 20] [--list SQLFILE]"));
    // Only the copy inside the temporary folder is written to, so FILE keeps none of the warehouse
    // prices, barcodes or pictures added below.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!QFile::copy(source, path))
        die(QStringLiteral("cannot copy %1").arg(source));

    auto db = Database::open(path);
    auto session = db->newSession();
    std::printf("items %s, units %s, extra barcodes %s, warehouses %s\n",
                qPrintable(firstValue(*session, "SELECT COUNT(*) FROM D1801")),
                qPrintable(firstValue(*session, "SELECT COUNT(*) FROM D1801DW")),
                qPrintable(firstValue(*session, "SELECT COUNT(*) FROM D1801DWTM")),
                qPrintable(firstValue(*session, "SELECT COUNT(*) FROM D1007")));

    // Warehouse prices for 1 000 units in the first warehouse.
    const QString store = firstValue(*session, "SELECT MIN(CK_ID) FROM D1007");
    // MIN over an empty D1007 yields no value, which firstValue turns into an empty string.
    if (store.isEmpty())
        die(QStringLiteral("the database has no warehouse"));
    // Clearing the table first leaves exactly the first 1 000 units by ADW. Each is priced one
    // above its own SJ and VIPSJ in the chosen warehouse.
    mustRun(*session, "DELETE FROM D1801DWSJ; INSERT INTO D1801DWSJ (ADW, CK_ID, SJ, VIPSJ) SELECT TOP 1000 ADW, " +
                          tovix::sqltext::QuotedStr(store) + ", SJ + 1, VIPSJ + 1 FROM D1801DW ORDER BY ADW");

    // A sample item: one in the middle, with its main barcode.
    const QString item = firstValue(*session, "SELECT MAX(WL_ID) FROM (SELECT TOP 50000 D1801.WL_ID FROM D1801 "
                                              "INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID AND D1801DW.T = 1 "
                                              "WHERE D1801.WL_YS = 1 ORDER BY D1801.WL_ID) T");
    // T = 1 picks the main unit's barcode, the same condition the sample item's own query joined
    // on.
    const QString barcode = firstValue(*session, "SELECT TM FROM D1801DW WHERE T = 1 AND WL_ID = " +
                                                     tovix::sqltext::QuotedStr(item));
    std::printf("sample item %s, barcode %s, warehouse %s\n", qPrintable(item), qPrintable(barcode), qPrintable(store));
    // The sample item's main unit also carries the first item's barcode, so
    // the shared-barcode kind has rows.
    mustRun(*session, "INSERT INTO D1801DWTM (ADW, TM) SELECT U.ADW, F.TM FROM D1801DW U, (SELECT TOP 1 TM FROM D1801DW "
                      "WHERE T = 1 ORDER BY WL_ID) F WHERE U.T = 1 AND U.WL_ID = " +
                          tovix::sqltext::QuotedStr(item) + " AND NOT EXISTS (SELECT 1 FROM D1801DWTM X WHERE X.ADW = U.ADW AND X.TM = F.TM)");

    // Every tag kind is timed with no item, by item number and by barcode. Only kinds that take a
    // warehouse are also timed with the warehouse alone and with item and warehouse together. An
    // empty {} means the term is left out.
    for (const TagKindInfo &k : tagKinds()) {
        const QString name = QString::fromLatin1(k.button);
        measure(*session, name + " tags, no item", tagQuery(k.kind, {}, {}), runs);
        measure(*session, name + " tags, item number", tagQuery(k.kind, item, {}), runs);
        measure(*session, name + " tags, barcode", tagQuery(k.kind, barcode, {}), runs);
        if (k.takesWarehouse) {
            measure(*session, name + " tags, warehouse", tagQuery(k.kind, {}, store), runs);
            measure(*session, name + " tags, item and warehouse", tagQuery(k.kind, item, store), runs);
        }
    }

    // The filter's terms on the item list.
    QString list = QStringLiteral("SELECT D1801.WL_ID, D1801.WL_NAME, D1801DW.TM FROM D1801 INNER JOIN D1801DW ON "
                                  "D1801.WL_ID = D1801DW.WL_ID AND (D1801DW.T = 1)");
    // A given file replaces the default list query completely. It is read whole as UTF-8.
    if (!listFile.isEmpty()) {
        QFile f(listFile);
        if (!f.open(QIODevice::ReadOnly))
            die(QStringLiteral("cannot read %1").arg(listFile));
        list = QString::fromUtf8(f.readAll());
    }
    const QString someName = firstValue(*session, "SELECT WL_NAME FROM D1801 WHERE WL_ID = " +
                                                      tovix::sqltext::QuotedStr(item));
    // Name and class default to empty, so each entry below sets only the terms it tests.
    auto terms = [](const QString &code, const QString &name = {}, const QString &classId = {}) {
        ItemFilterInput in;
        in.code = code;
        in.name = name;
        in.classId = classId;
        return in;
    };
    // barcode.mid(3, 6) takes up to six characters from the fourth on, and the name fragment is
    // its first two characters. A short barcode or name yields a shorter or empty term.
    const struct {
        const char *name;
        ItemFilterInput in;
    } filters[] = {
        {"filter: none (valid)", terms({})},
        {"filter: whole item number", terms(item)},
        {"filter: whole barcode", terms(barcode)},
        {"filter: barcode fragment", terms(barcode.mid(3, 6))},
        {"filter: name fragment", terms({}, someName.left(2))},
        {"filter: category", terms({}, {}, firstValue(*session, "SELECT MIN(CLASS_ID) FROM D1004"))},
    };
    // The filter's condition is the only extra condition composed into the list query. The timing
    // therefore shows what each term adds.
    for (const auto &f : filters) {
        const ItemFilterResult r = buildItemFilter(f.in);
        measure(*session, QString::fromLatin1(f.name),
                tovix::basekit::composeListSql(list, {r.condition}), runs);
    }

    // The picture browser: 300 items with pictures, loaded and drawn small.
    {
        // Takes the 300 highest item numbers. Their rows come back in descending order.
        const CallResult ids = mustRun(*session, "SELECT TOP 300 WL_ID FROM D1801 ORDER BY WL_ID DESC");
        QString batch;
        int i = 0;
        // All 300 updates are joined into one batch and run as a single call. Because i counts up
        // from 0, each item gets a different picture.
        for (const auto &row : ids.rows->rows)
            batch += "UPDATE D1801 SET PICT = " + tovix::sqltext::sqlValue(picture(i++)) +
                     " WHERE WL_ID = " + tovix::sqltext::QuotedStr(row[0].toString()) + ";\r\n";
        mustRun(*session, batch);
        // The rows are descending, so back() is the smallest of the 300 numbers. WL_ID >= that
        // value selects the same items in the same key order.
        const QString first = ids.rows->rows.back()[0].toString();
        const QString query = "SELECT D1801.WL_ID, D1801.WL_NAME, D1801.PICT FROM D1801 WHERE D1801.WL_ID >= " +
                              tovix::sqltext::QuotedStr(first);
        std::vector<double> ms;
        int rows = 0;
        // The number of runs here is a quarter of --runs but at least 3: 20 gives 5, and 8 gives
        // 3.
        for (int r = 0; r < std::max(3, runs / 4); ++r) {
            const auto t0 = Steady::now();
            const CallResult res = mustRun(*session, query);
            rows = int(res.rows->rows.size());
            int drawn = 0;
            for (const auto &row : res.rows->rows) {
                const QByteArray bytes = row[2].toByteArray();
                // Every one of the 300 items was given a real picture. A placeholder is skipped,
                // so it leaves drawn below rows and ends the program.
                if (isPlaceholderPicture(bytes))
                    continue;
                const QImage img = QImage::fromData(bytes);
                // Scales to fit a 121×121 box with its aspect kept. A 320×240 picture comes out
                // 121 wide. A null result is not counted as drawn.
                drawn += !img.scaled(121, 121, Qt::KeepAspectRatio, Qt::SmoothTransformation).isNull();
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
            if (drawn != rows)
                die(QStringLiteral("pictures did not decode"));
        }
        report("picture browser: load and draw 300 pictures", rows, std::move(ms));

        // The browser itself: made, loaded and on the screen.
        session.reset();
        auto server = std::make_unique<tovix::dataserver::InProcessServer>(std::move(db));
        if (!server->started())
            die(server->startError());
        // Sets the global network flag, drops any earlier data connections and hands the
        // in-process server to basekit. After this the form's data calls go through that server.
        tovix::basekit::U_glo().g_net = 1;
        tovix::basekit::resetDataConnections();
        tovix::basekit::setTDmServer(std::move(server));
        tovix::ResultSet login;
        // The password goes as its MD5 digest. Login counts as successful only when exactly one
        // row comes back.
        if (!tovix::basekit::ThrGetLogin(login, QStringLiteral("01"), tovix::basekit::GetMD5(QStringLiteral("bench")),
                                         QStringLiteral("RV"), QStringLiteral("BENCH")) ||
            login.rows.size() != 1)
            die(QStringLiteral("login of 01 refused"));
        tovix::basekit::U_glo().G_UserId = QStringLiteral("01");
        ms.clear();
        int cells = 0;
        for (int r = 0; r < std::max(3, runs / 4); ++r) {
            const auto t0 = Steady::now();
            // The browser is built inside the timed span, so each run includes construction,
            // InitForm, show, one event pass and a repaint. It is destroyed only after its time is
            // recorded.
            tB001_4 browser;
            browser.SetUserParam(QStringLiteral("101"), {}, {}, {}, {}, QStringLiteral("1"));
            browser.InitForm(query, 0, 1);
            browser.show();
            QApplication::processEvents();
            browser.repaint();
            ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
            cells = int(browser.rows().size());
            // The grid must hold the pictures in rows of kColumns, so its row count must equal
            // cells divided by kColumns, rounded up.
            if (browser.Grid->rowCount() != (cells + tB001_4::kColumns - 1) / tB001_4::kColumns)
                die(QStringLiteral("the browser did not lay out its pictures"));
        }
        report("picture browser opens with 300 pictures (form)", cells, std::move(ms));
        // Drops the connections and releases the server, and the database with it, before main
        // returns, while the QApplication still exists.
        tovix::basekit::resetDataConnections();
        tovix::basekit::setTDmServer(nullptr);
    }
    return 0;
}
