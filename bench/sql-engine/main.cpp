// tovix-bench-sql: measures the database layer on the benchmark data set
// (100 000 items, 200 000 barcodes, 1 000 000 bill lines by default).
//
//   tovix-bench-sql [--data DIR] [--size large|small] [--rebuild] [--only TEXT]
//
// The data set it makes (DIR/bench-large.db) is the one every benchmark
// runs on (--db FILE): the administrator, the demo users (password
// "bench"), items, barcodes, bills.
// (a) translation time per statement over the statement corpus, cold, from
//     the translation cache by text and by shape, and by shape the first time;
// (b) typical statements through the engine and hand-written in SQLite
//     dialect through the plain SQLite API, side by side.
// The data set is made once with the demo data generator and kept in DIR.
#include "platform/sqlserver/corpus/corpus.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/shape.h"
#include "platform/sqlserver/translator.h"
#include "tools/tovix-demo-data/demo_data.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tovix::sql;
using Steady = std::chrono::steady_clock;

namespace {

// Elapsed time as a double in seconds on the steady clock; the callers multiply by 1e6 when they
// want microseconds per call.
double secondsSince(Steady::time_point t0)
{
    return std::chrono::duration<double>(Steady::now() - t0).count();
}

// Prints the message with the program's name to stderr and ends the process with status 1; being
// noreturn, it can follow a failed check with no value to return.
[[noreturn]] void die(const std::string &text)
{
    std::fprintf(stderr, "tovix-bench-sql: %s\n", text.c_str());
    std::exit(1);
}

// The data set: schema files, then the generator's batches through the engine.
void build(const QString &path, bool large)
{
    // The set is written under a ".building" name and renamed to path only after every batch has
    // run, so a build that stops part-way does not leave a file at path; main treats any file
    // there as finished. Files from an earlier failed build, and their WAL and shared-memory
    // companions, are removed first so the engine starts from an empty file.
    const QString building = path + QStringLiteral(".building");
    for (const char *s : {"", "-wal", "-shm"})
        QFile::remove(building + QLatin1String(s));
    const auto t0 = Steady::now();
    {
        // The inner block lets db and session go out of scope before the finished file is removed
        // and renamed at its end.
        OpenOptions options;
        options.create = true;
        options.defaultTimeoutSeconds = 0;
        auto db = Database::open(building, options);
        db->loadSchema(corpus::schemaFiles(false));
        // The administrator, as tovix-sql --init makes him (the items belong
        // to him, and the item list reads their maker's name): every
        // benchmark then finds rows on this one set.
        QFile admin(QStringLiteral(TOVIX_SOURCE_DIR "/modules/system/schema/admin.sql.in"));
        if (!admin.open(QIODevice::ReadOnly))
            die("cannot read the administrator's template");
        QString adminSql = QString::fromUtf8(admin.readAll());
        // The template's placeholder is replaced by the hex MD5 of "bench", so the administrator
        // signs in with the same password as the demo users.
        adminSql.replace(QStringLiteral("$(ADMIN_MD5)"),
                         QString::fromLatin1(QCryptographicHash::hash("bench", QCryptographicHash::Md5).toHex()));
        // large() gives the big set named in the header, and default options give the small one.
        tovix::demo::DemoOptions demo = large ? tovix::demo::DemoOptions::large() : tovix::demo::DemoOptions();
        demo.password = QStringLiteral("bench");
        // The generator's notion of today is pinned to a fixed day instead of the clock.
        demo.today = QDate(2024, 4, 1);
        std::ostringstream text;
        tovix::demo::writeDemoData(text, demo);
        // The GO line keeps the administrator's template a batch apart from the generated text, so
        // both go through splitBatches as one stream.
        const QStringList batches = splitBatches(adminSql + QStringLiteral("\nGO\n") + QString::fromStdString(text.str()));
        // The size in MB covers only the generated text, counted at 1e6 bytes per MB, not the
        // administrator's template.
        std::printf("data set: %lld batches of generated T-SQL (%.1f MB)\n", (long long)batches.size(),
                    double(text.str().size()) / 1e6);
        auto session = db->newSession();
        CallOptions unbounded;
        // Without a time limit, a large generated batch on the big set runs to the end instead of
        // being cut off.
        unbounded.noTimeout = true;
        int failed = 0;
        for (const QString &b : batches) {
            const CallResult r = session->run(b, unbounded);
            // Every failure is counted but only the first five are printed; with 12 failures, five
            // messages appear and die reports 12.
            if (!r.ok && failed++ < 5)
                std::fprintf(stderr, "batch failed: %s\n", qPrintable(r.error.left(300)));
        }
        if (failed)
            die(std::to_string(failed) + " batches of the data set failed");
    }
    // QFile::rename does not replace an existing file, so an older set at path is removed first;
    // when --rebuild is given, the old set is only gone once the new one is complete.
    QFile::remove(path);
    if (!QFile::rename(building, path))
        die("cannot move the data set into place");
    std::printf("data set built in %.1f s through the engine\n", secondsSince(t0));
}

// A plain SQLite connection with the runtime functions (the schema's columns use TSQL_CI).
struct Plain {
    sqlite3 *db = nullptr;
    explicit Plain(const QString &path)
    {
        // Opened read-write without create, so the file must already exist; main builds it before
        // constructing Plain.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            die("cannot open the data set");
        // The runtime functions are registered on this connection because plain SQL on the set
        // touches columns declared with TSQL_CI and would fail to prepare without them.
        runtime::install(db, nullptr);
        // Waits up to 5000 ms when the engine's connection to the same file holds a lock, instead
        // of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        // The engine's connection settings, so both sides pay the same for a commit.
        sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY", nullptr, nullptr,
                     nullptr);
    }
    ~Plain() { sqlite3_close(db); }
    // Prepares the text, steps through every row, finalizes; returns the rows.
    long long query(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        const char *tail = sql.c_str();
        long long rows = 0;
        // The text may hold several statements; tail advances past each one until it reaches the
        // terminating zero.
        while (tail && *tail) {
            if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK)
                die(std::string("sqlite: ") + sqlite3_errmsg(db) + " in " + sql.substr(0, 200));
            // SQLite returns no statement when the rest of the text is only whitespace or
            // comments, which ends the loop.
            if (!st)
                break;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                // Each column is fetched as text so that both sides pay for turning values into
                // output, as a client reading the rows would; the values are discarded.
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                    (void)sqlite3_column_text(st, c);
                // The count runs over all statements in the text; for a BEGIN...COMMIT batch it is
                // the number of rows returned, usually zero.
                ++rows;
            }
            // Anything but SQLITE_DONE after the last row is an error and ends the run.
            if (rc != SQLITE_DONE)
                die(std::string("sqlite: ") + sqlite3_errmsg(db));
            sqlite3_finalize(st);
            st = nullptr;
        }
        return rows;
    }
    // Collects the first column of each row as a string, with NULL giving an empty string; only
    // the first statement of the text is prepared. main reads element [0] of aggregate queries,
    // which always return one row.
    std::vector<std::string> column(const std::string &sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            die(sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            out.emplace_back(t ? t : "");
        }
        sqlite3_finalize(st);
        return out;
    }
};

// One row of table (b): engineUs and sqliteUs are the mean microseconds per call, and an iteration
// count of 0 marks a figure that --only left out.
struct Figure {
    std::string name;
    int iterations = 0;
    double engineUs = 0, sqliteUs = 0;
};

// Stops the run on any engine error; with needRows it also stops when the result is missing or
// empty, so a look-up that finds nothing on this data set is not timed as a result.
void runEngine(Session &s, const QString &text, bool needRows = false)
{
    const CallResult r = s.run(text);
    if (!r.ok)
        die("engine: " + r.error.toStdString() + " in " + text.left(200).toStdString());
    if (needRows && (!r.rows || r.rows->rows.empty()))
        die("engine: no rows (the data set lacks what this benchmark reads) in " + text.left(200).toStdString());
}

// --only TEXT: just the figures whose name holds TEXT (for instruction counts under callgrind).
std::string onlyFigures;

// Runs the two sides interleaved and keeps each side's best round; the index passed to a side
// picks its sample, and stateful sides such as the bill insert rely on each index being used once.
Figure measure(const std::string &name, int iterations, const std::function<void(int)> &engine,
               const std::function<void(int)> &sqlite)
{
    Figure f{name, iterations};
    // A figure whose name lacks the --only text is neither warmed nor timed, and its zero
    // iteration count keeps it out of the printed table.
    if (!onlyFigures.empty() && name.find(onlyFigures) == std::string::npos) {
        f.iterations = 0;
        return f;
    }
    // The warm-up calls use index 0, while the timed calls pass i + 1. With 400 iterations, the
    // timed bills get 1 to 400 and the warm-up bill gets 0, so no bill number repeats within one
    // run.
    engine(0); // warm both paths (page cache, translation cache)
    sqlite(0);
    // Interleaved rounds, so that load from elsewhere on the machine hits both sides alike;
    // each side's figure is its best round (the machine is shared).
    const int rounds = 4;
    // Starts far above any real mean, so the first round's figure always replaces it.
    f.engineUs = f.sqliteUs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        int calls = 0;
        auto t0 = Steady::now();
        // Round r takes i = r, r + 4, r + 8 and so on; with 12 iterations each round makes 3
        // calls, and the four rounds together pass every value from 1 to 12 once.
        for (int i = r; i < iterations; i += rounds, ++calls)
            engine(i + 1);
        f.engineUs = std::min(f.engineUs, secondsSince(t0) * 1e6 / calls);
        t0 = Steady::now();
        for (int i = r; i < iterations; i += rounds)
            sqlite(i + 1);
        // The call count from the engine loop is reused because the SQLite loop has the same
        // bounds and so makes the same number of calls.
        f.sqliteUs = std::min(f.sqliteUs, secondsSince(t0) * 1e6 / calls);
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line-buffered stdout shows each progress line as it is printed, even when the output goes to
    // a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString dataDir = QStringLiteral("bench-data");
    bool large = true, rebuild = false;
    const QStringList args = app.arguments();
    // Any unknown argument, or an option missing its value, prints the usage and exits; any --size
    // other than "small" means large.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            large = args[++i] != QLatin1String("small");
        else if (args[i] == QLatin1String("--rebuild"))
            rebuild = true;
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            onlyFigures = args[++i].toStdString();
        else
            die("usage: tovix-bench-sql [--data DIR] [--size large|small] [--rebuild] [--only TEXT]");
    }
    QDir().mkpath(dataDir);
    const QString path = QDir(dataDir).filePath(large ? QStringLiteral("bench-large.db") : QStringLiteral("bench-small.db"));
    // The set is built only when --rebuild is given or the file for the chosen size is missing;
    // otherwise the kept one is reused.
    if (rebuild || !QFile::exists(path))
        build(path, large);

    Plain plain(path);
    std::printf("\ndata set %s: %s items, %s unit barcodes + %s extra barcodes, %s bill lines\n", qPrintable(path),
                plain.column("select count(*) from D1801")[0].c_str(), plain.column("select count(*) from D1801DW")[0].c_str(),
                plain.column("select count(*) from D1801DWTM")[0].c_str(), plain.column("select count(*) from D712A")[0].c_str());

    // Bills of earlier runs of this program go first (numbers 998/999...).
    plain.query("BEGIN IMMEDIATE; DELETE FROM D712A WHERE NOID LIKE '998%' OR NOID LIKE '999%'; "
                "DELETE FROM D712 WHERE NOID LIKE '998%' OR NOID LIKE '999%'; COMMIT;");
    // The engine opens the same file as the plain connection, so both sides read the same rows and
    // contend for the same locks.
    auto db = Database::open(path);
    auto session = db->newSession();

    // (a) Translation alone, on the data set's catalogue (read as the engine reads it).
    if (onlyFigures.empty()) {
        namespace d = tovix::sql::detail;
        // The catalogue is rebuilt by translating each stored DDL text in seq order, so a later
        // definition can refer to an earlier one. Texts that do not translate are skipped, and
        // views are kept with the tables.
        auto catalog = std::make_shared<d::Catalog>();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(plain.db, "SELECT name, ddl FROM tovix_schema ORDER BY seq", -1, &st, nullptr) != SQLITE_OK)
            die("no catalogue in the data set");
        while (sqlite3_step(st) == SQLITE_ROW) {
            d::TranslateInput in;
            in.catalog = catalog.get();
            d::TranslateError err;
            auto prog = d::translate(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)), in, err);
            if (!prog)
                continue;
            for (const d::Node &n : prog->nodes) {
                std::string key = n.name;
                // Keys are upper-cased byte by byte with toupper, so mixed-case names in the DDL
                // all end up under one spelling.
                std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::toupper(c)); });
                if ((n.kind == d::Node::CreateTable || n.kind == d::Node::CreateView) && n.table)
                    catalog->tables[key] = n.table;
                else if (n.kind == d::Node::CreateProc && n.proc)
                    catalog->procedures[key] = n.proc;
            }
        }
        sqlite3_finalize(st);

        // Only the corpus entries whose local flag is unset are translated against this catalogue.
        std::vector<QString> texts;
        for (const corpus::Entry &e : corpus::loadDefault())
            if (!e.local)
                texts.push_back(e.sql);
        d::TranslateInput in;
        in.catalog = catalog.get();
        std::vector<double> cold(texts.size(), 1e9);
        std::vector<std::shared_ptr<const d::Program>> programs(texts.size());
        int failed = 0;
        // Each statement keeps its fastest of five translations, which evens out noise from the
        // shared machine.
        for (int round = 0; round < 5; ++round) { // best of five per statement
            for (size_t i = 0; i < texts.size(); ++i) {
                d::TranslateError err;
                const auto t0 = Steady::now();
                // The conversion to UTF-8 is inside the timed span, as it is in the cache-hit and
                // shape-hit loops below, so all three figures include it.
                const std::string utf8 = texts[i].toStdString();
                auto prog = d::translate(utf8, in, err);
                cold[i] = std::min(cold[i], secondsSince(t0) * 1e6);
                // Failures are counted in the first round only, so each statement counts at most
                // once.
                if (round == 0 && !prog)
                    ++failed;
                // The program from the last round is kept, or null when translation failed; the
                // cache maps below hand it out as the hit.
                programs[i] = prog;
            }
        }
        // A cache hit as the engine does it: the text's UTF-8 bytes looked up under a mutex.
        std::mutex mu;
        // Keyed by the exact UTF-8 text; if the corpus repeats a text, only one entry remains.
        std::unordered_map<std::string, std::shared_ptr<const d::Program>> cache;
        for (size_t i = 0; i < texts.size(); ++i)
            cache[texts[i].toStdString()] = programs[i];
        std::vector<double> hit(texts.size(), 1e9);
        size_t found = 0;
        for (int round = 0; round < 5; ++round) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const auto t0 = Steady::now();
                std::shared_ptr<const d::Program> p;
                {
                    const std::string key = texts[i].toStdString();
                    std::lock_guard lock(mu);
                    auto it = cache.find(key);
                    if (it != cache.end())
                        p = it->second;
                }
                hit[i] = std::min(hit[i], secondsSince(t0) * 1e6);
                found += p ? 1 : 0;
            }
        }
        // A hit by shape as the engine finds one: the text scanned for its
        // literals, its shape looked up under a mutex.
        std::unordered_map<std::string, std::shared_ptr<const d::Program>> shapes;
        // Texts that share a shape collapse into one entry holding the program of the last such
        // text.
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string key;
            std::vector<d::Literal> lits;
            d::shapeOf(texts[i].toStdString(), key, lits);
            shapes[key] = programs[i];
        }
        // The shape-hit time includes scanning the text for its literals, which the exact-text hit
        // does not need.
        std::vector<double> shapeHit(texts.size(), 1e9);
        for (int round = 0; round < 5; ++round) {
            for (size_t i = 0; i < texts.size(); ++i) {
                const auto t0 = Steady::now();
                std::shared_ptr<const d::Program> p;
                {
                    const std::string text = texts[i].toStdString();
                    std::string key;
                    std::vector<d::Literal> lits;
                    d::shapeOf(text, key, lits);
                    std::lock_guard lock(mu);
                    auto it = shapes.find(key);
                    if (it != shapes.end())
                        p = it->second;
                }
                shapeHit[i] = std::min(shapeHit[i], secondsSince(t0) * 1e6);
                found += p ? 1 : 0;
            }
        }
        // The second text of a shape: translated with its literals as
        // parameters and again with two other sets of values to compare.
        std::vector<double> lifted;
        for (const QString &q : texts) {
            const std::string text = q.toStdString();
            double best = 1e9;
            for (int round = 0; round < 3; ++round) {
                const auto t0 = Steady::now();
                std::string key;
                std::vector<d::Literal> lits;
                d::shapeOf(text, key, lits);
                // A copy of the input with the literals attached, so that translate can turn them
                // into parameters; the round's time covers the shape scan, the translation and the
                // checks.
                d::TranslateInput li = in;
                li.literals = &lits;
                d::TranslateError err;
                auto prog = d::translate(text, li, err);
                // A text with no literals, or one that does not translate, costs a single
                // translation in this figure.
                if (prog && !lits.empty()) {
                    const std::vector<bool> used = d::usedLifts(*prog);
                    std::vector<bool> replace(lits.size(), false);
                    // Each lift names the index of its literal; only the lifts that usedLifts
                    // marks as used get new values in the probes.
                    for (size_t k = 0; k < prog->lifts.size(); ++k)
                        if (used[k])
                            replace[prog->lifts[k].literal] = true;
                    // Two probe texts with other values are reshaped and translated; the check
                    // stops at the first probe that fails or gives a different program, and the
                    // round's time is recorded either way.
                    for (int variant = 0; variant < 2; ++variant) {
                        const std::string probe = d::probeText(text, lits, replace, variant);
                        std::vector<d::Literal> probeLits;
                        d::shapeOf(probe, key, probeLits);
                        li.literals = &probeLits;
                        auto other = d::translate(probe, li, err);
                        if (!other || !d::sameProgram(*prog, *other))
                            break;
                    }
                }
                best = std::min(best, secondsSince(t0) * 1e6);
            }
            lifted.push_back(best);
        }
        // Takes the vector by value so that sorting leaves the caller's order alone. With 200
        // statements, the median is v[100] and the 95th percentile is v[190].
        auto summary = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            double sum = 0;
            for (double x : v)
                sum += x;
            char buf[160];
            std::snprintf(buf, sizeof buf, "mean %.1f us, median %.1f us, 95th %.1f us, max %.1f us", sum / double(v.size()),
                          v[v.size() / 2], v[v.size() * 95 / 100], v.back());
            return std::string(buf);
        };
        std::printf("\n(a) translation of %zu corpus statements (%d did not translate on this catalogue)\n", texts.size(),
                    failed);
        std::printf("    cold:       %s\n", summary(cold).c_str());
        std::printf("    cache hit:  %s (exact text)\n", summary(hit).c_str());
        std::printf("    shape hit:  %s (literals found, shape looked up)\n", summary(shapeHit).c_str());
        std::printf("    by shape:   %s (second text of a shape: lifted, checked twice)\n", summary(lifted).c_str());
        std::printf("    goals: <= 50 us cold, <= 5 us from the cache\n");
        (void)found;
    }

    // (b) Engine against plain SQLite.
    std::vector<std::string> codes = plain.column("select TM from D1801DW where TM is not null order by random() limit 2000");
    if (codes.empty())
        die("the data set has no barcodes");
    // At most 100 members, items and units are each drawn in random order; the bill and report
    // statements pick among them by index.
    const std::vector<std::string> members = plain.column("select VIPID from D702 order by random() limit 100");
    const std::vector<std::string> items = plain.column("select WL_ID from D1801DW where T=1 order by random() limit 100");
    const std::vector<std::string> adws = plain.column("select ADW from D1801DW where T=1 order by random() limit 100");
    // Days are the first ten characters of the BDATE text, as stored.
    const std::string lastDay = plain.column("select substr(max(BDATE),1,10) from D712")[0];
    const std::string firstDay = plain.column("select substr(min(BDATE),1,10) from D712")[0];
    // weekFrom is six days before the last day, and dayAfter is the day after it, giving a
    // half-open range of seven days for the report.
    const std::string weekFrom = plain.column("select date('" + lastDay + "','-6 days')")[0];
    const std::string dayAfter = plain.column("select date('" + lastDay + "','+1 day')")[0];
    std::printf("bills from %s to %s\n", firstDay.c_str(), lastDay.c_str());

    std::vector<Figure> figures;
    figures.push_back(measure(
        "barcode look-up (point query)", 4000,
        [&](int i) {
            // The same query text goes to both sides; the barcode cycles through the sample by
            // index, and the engine side must return a row.
            runEngine(*session, QString::fromStdString(
                "SELECT D1801DW.ADW, D1801DW.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.SJ, D1801DW.VIPSJ FROM D1801DW "
                "INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID WHERE (D1801DW.TM='" + codes[size_t(i) % codes.size()] + "')"), true);
        },
        [&](int i) {
            plain.query("SELECT D1801DW.ADW, D1801DW.WL_ID, D1801.WL_NAME, D1801.WL_GG, D1801DW.SJ, D1801DW.VIPSJ FROM D1801DW "
                        "INNER JOIN D1801 ON D1801DW.WL_ID = D1801.WL_ID WHERE (D1801DW.TM='" + codes[size_t(i) % codes.size()] + "')");
        }));

    auto billBatch = [&](const std::string &noid, int i, bool engine) {
        // Members are taken in turn by index; with no members, VIPID is NULL and the points update
        // is left out.
        const std::string vip = members.empty() ? std::string() : members[size_t(i) % members.size()];
        // The engine is given the date as T-SQL text without zero padding, while the hand-written
        // side gets the zero-padded text with milliseconds.
        const std::string date = engine ? "2024-3-31 10:11:12" : "2024-03-31 10:11:12.000";
        std::string s = "INSERT INTO D712 (NOID, CK_ID,ZD_ID, CLASSID, VIPID,VIPF, yw_id,BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7, NOTE) VALUES ('" +
                        noid + "','01','999','1'," + (vip.empty() ? "NULL" : "'" + vip + "'") + ",5,NULL,'" + date +
                        "','ADMIN',0,0,0,0,0,25.5,0,NULL);";
        for (int l = 0; l < 5; ++l) {
            // Line l of bill i uses sample (i * 5 + l) modulo the sample size; with 100 items,
            // bill 3 uses samples 15 to 19.
            const size_t k = size_t(i * 5 + l) % items.size();
            s += "INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ,ODJ,i, MONEY, ZK, NOTE) VALUES ('" + noid + "','" +
                 items[k] + "','1'," + adws[k] + ",'01','1','5.10','5.10','0','5.10','1',' ');";
        }
        if (!vip.empty())
            s += "update d702 set vipf=vipf+(5) where vipid='" + vip + "';";
        return s;
    };
    figures.push_back(measure(
        "bill insert batch (head, 5 lines, points)", 400,
        [&](int i) {
            char noid[16];
            // Engine bills are numbered 999 followed by eight digits, and SQLite bills 998
            // followed by eight digits. The two sides never collide, and main's cleanup at startup
            // removes both from earlier runs.
            std::snprintf(noid, sizeof noid, "999%08d", i);
            runEngine(*session, QString::fromStdString(billBatch(noid, i, true)));
        },
        [&](int i) {
            char noid[16];
            std::snprintf(noid, sizeof noid, "998%08d", i);
            // The batch is wrapped in one transaction, so the plain side pays a single commit for
            // the head, its lines and the points update.
            plain.query("BEGIN IMMEDIATE;" + billBatch(noid, i, false) + "COMMIT;");
        }));

    figures.push_back(measure(
        "grouped report (sales per day and warehouse, one week)", 12,
        [&](int) {
            // The engine side groups with T-SQL convert, and the hand-written side uses substr and
            // compares against full timestamp texts.
            runEngine(*session, QString::fromStdString(
                "select convert(char(10),D712.BDATE,20) as 开单日期, D712.CK_ID, sum(D712A.MONEY) as 金额, count(*) as 行数 "
                "from D712A inner join D712 on D712A.NOID = D712.NOID where (D712.BDATE>='" + weekFrom +
                "') and (D712.BDATE<'" + dayAfter + "') group by convert(char(10),D712.BDATE,20), D712.CK_ID order by 1,2"), true);
        },
        [&](int) {
            plain.query("select substr(D712.BDATE,1,10) as 开单日期, D712.CK_ID, sum(D712A.MONEY) as 金额, count(*) as 行数 "
                        "from D712A inner join D712 on D712A.NOID = D712.NOID where (D712.BDATE>='" + weekFrom +
                        " 00:00:00.000') and (D712.BDATE<'" + dayAfter + " 00:00:00.000') group by substr(D712.BDATE,1,10), D712.CK_ID order by 1,2");
        }));

    // Adds the day's sales back, then takes them off again: stock never goes negative.
    auto stockUpdate = [&](int i) {
        // Even calls add one day's sold quantities to stock, and odd calls take them off again;
        // each side keeps its own counter n.
        const char *sign = i % 2 ? "-" : "+";
        return std::string("update d1802 set kc = kc ") + sign + " b.sl from (select d712a.wl_id, d712a.ck_id, sum(d712a.sl) as sl "
               "from d712a inner join d712 on d712a.noid = d712.noid where (d712.bdate>='" + lastDay + "') and (d712.bdate<'" +
               dayAfter + "') group by d712a.wl_id, d712a.ck_id) b where d1802.wl_id = b.wl_id and d1802.ck_id = b.ck_id";
    };
    figures.push_back(measure(
        "UPDATE ... FROM (stock of one day's sales)", 12,
        [&, n = 0](int) mutable { runEngine(*session, QString::fromStdString(stockUpdate(n++))); },
        [&, n = 0](int) mutable {
            // The plain side swaps the two quoted day bounds for full timestamp texts; each bound
            // occurs once in the statement, so find locates it.
            std::string s = stockUpdate(n++);
            const std::string from = "'" + lastDay + "'", to = "'" + dayAfter + "'";
            s.replace(s.find(from), from.size(), "'" + lastDay + " 00:00:00.000'");
            s.replace(s.find(to), to.size(), "'" + dayAfter + " 00:00:00.000'");
            plain.query("BEGIN IMMEDIATE;" + s + ";COMMIT;");
        }));

    std::printf("\n(b) engine against plain SQLite (text in, rows out; mean per call, best of 4 interleaved rounds)\n");
    std::printf("%-52s %8s %12s %12s %10s %8s\n", "statement", "calls", "engine us", "sqlite us", "overhead", "ratio");
    // Overhead is engine minus SQLite in microseconds, and ratio is engine over SQLite; figures
    // skipped by --only are left out.
    for (const Figure &f : figures)
        if (f.iterations > 0)
            std::printf("%-52s %8d %12.1f %12.1f %10.1f %8.2f\n", f.name.c_str(), f.iterations, f.engineUs,
                        f.sqliteUs, f.engineUs - f.sqliteUs, f.engineUs / f.sqliteUs);
    std::printf("goals: overhead <= 20 us on point look-ups; ratio <= 1.2 where a statement takes over 1 ms\n");
    return 0;
}
