// tovix-bench-update: the updater's steps on a package of about 10 MB.
//
//   tovix-bench-update [--runs N] [--db FILE] [--batches N]
//
// A package of about 200 files (a few of several MB, some in sub-folders) is
// built in a temporary folder. Timed, each over N runs (median, p99, max):
// - unpacking it: the check, the inflation into temporary files, the move,
//   into a new folder and over the files already there, and the whole apply
//   from "开始更新" to every file in place (no script);
// - downloading it on loopback from a local HTTP responder and from a local
//   TCP update host (without the fixed pause after a TCP download);
// - a script of --batches batches (default 1000) through the updater and
//   through tovix-sql -i run by hand, on a copy of FILE (default: a database
//   made by tovix-sql --init). tovix-sql is the one beside this program.
#include "bench/common/bench_support.h"
#include "platform/os/process_launcher.h"
#include "platform/text/ini_file.h"
#include "tests/support/local_server.h"
#include "updater/tests/http_responder.h"
#include "updater/tests/package_builder.h"
#include "updater/update_package.h"
#include "updater/updater.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <thread>

using namespace tovix::updater;
using namespace tovix::updater::testing;
using tovix::bench::msSince;
using tovix::bench::Timings;
using Steady = std::chrono::steady_clock;

namespace {

// A quarter text, the rest noise: the package is about three quarters of
// the files' size.
QByteArray content(qsizetype size, quint32 seed)
{
    // A generator seeded per file makes the bytes identical on every run. Bytes go in 4096-byte
    // blocks: block 0 of every four is letters and blocks 1 to 3 are noise, so i = 5000 (block 1)
    // is random and i = 16384 (block 4) is text again.
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = (i / 4096) % 4 ? char(gen.bounded(256)) : char('a' + (i * 7 + seed) % 26);
    return b;
}

// Three files of 3 MiB and 197 of 25 KiB give 200 entries, the count printed and passed to the
// unpack rows. When i is a multiple of 3 the file sits at the top level (66 files); otherwise it
// goes in sub<i%7>, so i = 1 gives sub1\dir\f1.dat.
QList<PackageEntry> entries()
{
    QList<PackageEntry> out;
    for (int i = 0; i < 3; ++i)
        out << PackageEntry{QStringLiteral("lib\\big%1.so").arg(i), content(3 * 1024 * 1024, 100 + i)};
    for (int i = 0; i < 197; ++i) {
        const QString name = i % 3 == 0 ? QStringLiteral("f%1.dat").arg(i)
                                        : QStringLiteral("sub%1\\dir\\f%2.dat").arg(i % 7).arg(i);
        out << PackageEntry{name, content(25 * 1024, quint32(i))};
    }
    return out;
}

// The updateurl is written into the folder's settings before the Updater is built from this setup.
// Both pauses are zeroed so the timings hold only the updater's own work.
UpdaterSetup setupFor(const QString &dir, const QString &base = {})
{
    if (!base.isEmpty())
        tovix::text::IniFile(settingsPath(dir)).writeString(QStringLiteral("sys"), QStringLiteral("updateurl"), base);
    UpdaterSetup s;
    s.programDir = dir;
    s.timings.afterTcpPauseMs = 0;
    s.timings.afterScriptStartMs = 0;
    return s;
}

bool applyOnce(Updater &u)
{
    // The spy exists before the click, so a signal emitted inside Button2Click is already recorded
    // and the wait is skipped. A timeout after 600000 ms (ten minutes) counts as failure.
    // Otherwise the result is the first argument of the first emission.
    QSignalSpy done(&u, &Updater::applyFinished);
    u.Button2Click();
    if (done.isEmpty() && !done.wait(600000))
        return false;
    return done.first().first().toBool();
}

bool downloadOnce(Updater &u)
{
    // This follows the same pattern as applyOnce, with a 60 s limit for one download.
    QSignalSpy done(&u, &Updater::downloadFinished);
    u.BitBtn1Click();
    if (done.isEmpty() && !done.wait(60000))
        return false;
    return done.first().first().toBool();
}

int runTool(const QString &tool, const QStringList &args)
{
    // Input and output go to the null device, so the tool never waits on stdin and no output pipe
    // fills up. The wait has no time limit. A crash returns -1 rather than an exit code.
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(tool, args);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication is built, so the updater's widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each flag needs a following value. An unknown flag, or one left without a value, prints the
    // usage and exits with 2. A value that is not a number becomes 0, and --runs 0 times nothing.
    int runs = 5, batches = 1000;
    QString db;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            db = args[++i];
        else if (args[i] == QLatin1String("--batches") && i + 1 < args.size())
            batches = args[++i].toInt();
        else {
            std::fprintf(stderr, "用法: tovix-bench-update [--runs N] [--db FILE] [--batches N]\n");
            return 2;
        }
    }
    auto launcher = std::make_shared<tovix::os::RecordingLauncher>();
    tovix::os::setProcessLauncher(launcher);
    // The package is built once and reused by every unpack run and both download loops.
    const QByteArray pkg = package(entries());
    std::printf("package: %d files, %.1f MB\n", 200, pkg.size() / 1e6);

    Timings check, inflate, move, checkAgain, inflateAgain, moveAgain, whole;
    for (int r = 0; r < runs; ++r) {
        // Each run gets a fresh folder, which is removed at the end of the iteration.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("update")), pkg);
        const UnpackResult u = UnpackUpdatePackage(dir.path(), dir.filePath(QStringLiteral("update")));
        // Only a result of 200 that is not damaged counts as success. Anything else stops the
        // whole benchmark with exit code 1.
        if (u.result != 200 || u.damaged) {
            std::fprintf(stderr, "unpacking failed: %s\n", qPrintable(u.reason));
            return 1;
        }
        check.add(u.checkMs);
        inflate.add(u.inflateMs);
        move.add(u.moveMs);
        // again over the files now there: each rename replaces a file
        const UnpackResult again = UnpackUpdatePackage(dir.path(), dir.filePath(QStringLiteral("update")));
        checkAgain.add(again.checkMs);
        inflateAgain.add(again.inflateMs);
        moveAgain.add(again.moveMs);
        // and once more as the apply step
        Updater updater(setupFor(dir.path()));
        const auto t0 = Steady::now();
        if (!applyOnce(updater)) {
            std::fprintf(stderr, "apply failed\n");
            return 1;
        }
        whole.add(msSince(t0));
    }
    check.print(QStringLiteral("unpack, new files: check"), 200);
    inflate.print(QStringLiteral("unpack, new files: inflate"), 200);
    move.print(QStringLiteral("unpack, new files: move"), 200);
    checkAgain.print(QStringLiteral("unpack, replacing: check"), 200);
    inflateAgain.print(QStringLiteral("unpack, replacing: inflate"), 200);
    moveAgain.print(QStringLiteral("unpack, replacing: move"), 200);
    whole.print(QStringLiteral("apply (开始更新 to files in place)"), 200);

    {
        Timings http;
        HttpResponder responder;
        responder.body = pkg;
        for (int r = 0; r < runs; ++r) {
            QTemporaryDir dir;
            Updater u(setupFor(dir.path(), responder.base()));
            const auto t0 = Steady::now();
            // A download counts only if it signals success and leaves an update file of exactly
            // the package's size.
            if (!downloadOnce(u) || QFileInfo(dir.filePath(QStringLiteral("update"))).size() != pkg.size()) {
                std::fprintf(stderr, "HTTP download failed\n");
                return 1;
            }
            http.add(msSince(t0));
        }
        http.print(QStringLiteral("download: HTTP"), 1);
    }
    {
        Timings tcp;
        for (int r = 0; r < runs; ++r) {
            QTemporaryDir dir;
            // A new host is made each run, and its address and port are written into TOVIX.DLL in
            // the run's folder.
            tovix::testing::LocalServer host;
            tovix::text::IniFile ini(dir.filePath(QStringLiteral("TOVIX.DLL")));
            ini.writeString(QStringLiteral("sys"), QStringLiteral("updatehost"), QStringLiteral("127.0.0.1"));
            ini.writeInteger(QStringLiteral("sys"), QStringLiteral("updateport"), host.port());
            // The server accepts one connection and reads a 4-byte big-endian length plus that
            // many request bytes. It then sends the whole package and closes, so the end of the
            // stream ends the download. If accept fails, the thread returns and the size check
            // catches the failed download.
            std::thread server([&] {
                if (!host.accept())
                    return;
                const QByteArray n = host.read(4);
                if (n.size() == 4)
                    host.read(qFromBigEndian<qint32>(n.constData()));
                host.write(pkg);
                host.closePeer();
            });
            Updater u(setupFor(dir.path()));
            const auto t0 = Steady::now();
            const bool ok = downloadOnce(u);
            // The time is taken before the join, so the thread's shutdown is not counted.
            const double ms = msSince(t0);
            // The join must happen before the thread object leaves scope, since destroying a
            // joinable std::thread terminates the program. It also ensures the host is not
            // destroyed while the thread still uses it.
            server.join();
            if (!ok || QFileInfo(dir.filePath(QStringLiteral("update"))).size() != pkg.size()) {
                std::fprintf(stderr, "TCP download failed\n");
                return 1;
            }
            tcp.add(ms);
        }
        tcp.print(QStringLiteral("download: TCP"), 1);
    }

    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tovix-sql"));
    QTemporaryDir work;
    // Without --db, a database is made with tovix-sql --init in work. That folder lives until main
    // returns, so made.db stays for every run.
    if (db.isEmpty()) {
        db = work.filePath(QStringLiteral("made.db"));
        if (runTool(tool, {"--db", db, "--init", "--admin-password", "bench"}) != 0) {
            std::fprintf(stderr, "tovix-sql --init failed\n");
            return 1;
        }
    }
    // Each statement is followed by a GO line ending in CRLF, so --batches 2 gives three batches:
    // the CREATE, then the inserts of rows 0 and 1 with names 第0行 and 第1行.
    QByteArray script = "CREATE TABLE bench_update (id int, name varchar(40))\r\nGO\r\n";
    for (int i = 0; i < batches; ++i)
        script += "INSERT INTO bench_update VALUES (" + QByteArray::number(i) + ", '第" + QByteArray::number(i)
                  + "行')\r\nGO\r\n";
    Timings byUpdater, byHand;
    for (int r = 0; r < runs; ++r) {
        QTemporaryDir dir;
        // Each run starts from its own copy of the same database. The results of the copy and the
        // link are not checked.
        QFile::copy(db, dir.filePath(QStringLiteral("tovix.db")));
        QFile::link(tool, dir.filePath(QStringLiteral("tovix-sql")));
        writeFile(dir.filePath(QStringLiteral("U.sql")), script);
        Updater u(setupFor(dir.path()));
        auto t0 = Steady::now();
        // The folder holds U.sql and no update package, so this apply runs only the script. It is
        // timed from the click to applyFinished.
        if (!applyOnce(u)) {
            std::fprintf(stderr, "the script through the updater failed\n");
            return 1;
        }
        byUpdater.add(msSince(t0));

        // A separate folder holds a fresh copy. The updater's copy already has bench_update, so
        // its CREATE TABLE would not start from the same state.
        QTemporaryDir other;
        QFile::copy(db, other.filePath(QStringLiteral("tovix.db")));
        writeFile(other.filePath(QStringLiteral("U.sql")), script);
        t0 = Steady::now();
        if (runTool(tool, {"--db", other.filePath(QStringLiteral("tovix.db")), "-i", other.filePath(QStringLiteral("U.sql"))}) != 0) {
            std::fprintf(stderr, "tovix-sql -i failed\n");
            return 1;
        }
        byHand.add(msSince(t0));
    }
    byUpdater.print(QStringLiteral("script through the updater"), batches);
    byHand.print(QStringLiteral("script by tovix-sql -i"), batches);
    return 0;
}
