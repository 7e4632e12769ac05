// tovix-bench-backup: how long a bill save takes while BACKUP DATABASE copies
// the database, against saves with no backup running.
//
//   tovix-bench-backup --db FILE [--work DIR] [--pause-ms 5]
//                      [--server [--user 01] [--backup-user 05] [--password bench]]
//
// FILE is copied into DIR (default: a temporary folder) first and only the
// copy is used: bills are written into it. Saves (a bill head, five lines and
// the member's points, one call each) run one after another with a pause
// between them, first for a while with no backup, then for as long as one
// backup into DIR takes. Prints the backup's time and size and the saves'
// median, 99th percentile and maximum in both phases. With --server the
// calls go through a data server on loopback (a till logged in as --user
// saves, --backup-user, who needs the backup module's right, backs up).
#include "platform/dataserver/client.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/sqlserver/engine.h"
#include "platform/sqltext/sql_literal.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace tovix::sql;
using tovix::dataserver::MessageType;
using tovix::dataserver::Request;
using tovix::sqltext::QuotedStr;
using Steady = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "tovix-bench-backup: %s\n", qPrintable(text));
    std::exit(1);
}

double msSince(Steady::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

struct Figures {
    std::vector<double> ms;
    double pct(double p)
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(p / 100.0 * double(ms.size())))];
    }
};

std::vector<QString> column(Session &s, const QString &sql)
{
    const CallResult r = s.run(sql);
    if (!r.ok)
        die(r.error);
    std::vector<QString> out;
    if (r.rows)
        for (const auto &row : r.rows->rows)
            out.push_back(row[0].toString().trimmed());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString source, work;
    int pauseMs = 5;
    bool viaServer = false;
    QString user = QStringLiteral("01"), backupUser = QStringLiteral("05"), password = QStringLiteral("bench");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--db") && i + 1 < args.size())
            source = args[++i];
        else if (a == QLatin1String("--work") && i + 1 < args.size())
            work = args[++i];
        else if (a == QLatin1String("--pause-ms") && i + 1 < args.size())
            pauseMs = args[++i].toInt();
        else if (a == QLatin1String("--server"))
            viaServer = true;
        else if (a == QLatin1String("--user") && i + 1 < args.size())
            user = args[++i];
        else if (a == QLatin1String("--backup-user") && i + 1 < args.size())
            backupUser = args[++i];
        else if (a == QLatin1String("--password") && i + 1 < args.size())
            password = args[++i];
        else {
            std::fprintf(stderr, "usage: tovix-bench-backup --db FILE [--work DIR] [--pause-ms 5]\n"
                                 "                          [--server [--user 01] [--backup-user 05] [--password bench]]\n");
            return a == QLatin1String("--help") ? 0 : 2;
        }
    }
    if (source.isEmpty())
        die(QStringLiteral("--db FILE is required"));
    QTemporaryDir temp;
    if (work.isEmpty())
        work = temp.path();
    const QString path = QDir(work).filePath(QStringLiteral("bench.db"));
    const QString backupPath = QDir(work).filePath(QStringLiteral("bench-backup.db"));
    for (const QString &f : {path, path + "-wal", path + "-shm", backupPath})
        QFile::remove(f);
    auto t0 = Steady::now();
    if (!QFile::copy(source, path))
        die(QStringLiteral("cannot copy %1 to %2").arg(source, path));
    std::printf("copied %s (%.0f MB) in %.1f s\n", qPrintable(source), double(QFileInfo(path).size()) / 1e6, msSince(t0) / 1000);

    auto db = Database::open(path);
    auto setup = db->newSession();
    const auto items = column(*setup, QStringLiteral("SELECT TOP 200 WL_ID FROM D1801DW WHERE T = 1 ORDER BY ADW"));
    const auto adws = column(*setup, QStringLiteral("SELECT TOP 200 ADW FROM D1801DW WHERE T = 1 ORDER BY ADW"));
    const auto members = column(*setup, QStringLiteral("SELECT TOP 200 VIPID FROM D702"));
    const auto terminals = column(*setup, QStringLiteral("SELECT TOP 1 ZD_ID FROM D701 ORDER BY ZD_ID"));
    if (items.empty() || terminals.empty())
        die(QStringLiteral("the database has no items or terminals"));
    const QString terminal = terminals.front();

    // The calls: on engine sessions, or through a data server on loopback.
    std::unique_ptr<tovix::dataserver::DataService> service;
    std::unique_ptr<tovix::dataserver::TcpServer> server;
    if (viaServer) {
        tovix::dataserver::ServiceOptions so;
        so.log = std::make_shared<tovix::dataserver::ServerLog>(QDir(work).filePath(QStringLiteral("server.log")));
        so.readySessions = tovix::dataserver::defaultReadySessions();
        Database *raw = db.get();
        service = std::make_unique<tovix::dataserver::DataService>([raw] { return raw->newSession(); }, so);
        tovix::dataserver::TcpServerOptions to;
        to.bindAddress = QStringLiteral("127.0.0.1");
        to.port = 0;
        server = std::make_unique<tovix::dataserver::TcpServer>(*service, to);
        QString error;
        if (!server->start(&error))
            die(error);
    }
    auto channel = [&](const QString &who) {
        auto c = std::make_unique<tovix::dataserver::TcpChannel>();
        c->setEndpoint(QStringLiteral("127.0.0.1"), server->port());
        Request q;
        q.type = MessageType::Login;
        q.user = who;
        q.digest = QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
        q.database = QStringLiteral("RV");
        q.adapter = QStringLiteral("BENCH");
        q.computer = QStringLiteral("bench");
        if (!c->call(q).authenticated)
            die(QStringLiteral("login of %1 refused").arg(who));
        return c;
    };
    // One call: ok or the error text.
    auto runner = [&](const QString &who) -> std::function<QString(const QString &, const CallOptions &)> {
        if (viaServer) {
            std::shared_ptr<tovix::dataserver::TcpChannel> c = channel(who);
            return [c](const QString &sql, const CallOptions &o) {
                Request q;
                q.type = MessageType::Exec;
                q.moduleId = QStringLiteral("719");
                q.sql = sql;
                q.timeoutSeconds = o.timeoutSeconds;
                q.flags = o.noTimeout ? tovix::dataserver::FlagNoTimeout : 0;
                const auto a = c->call(q);
                return a.ok() ? QString() : a.text;
            };
        }
        std::shared_ptr<Session> s = db->newSession();
        return [s](const QString &sql, const CallOptions &o) {
            const CallResult r = s->run(sql, o);
            return r.ok ? QString() : r.error;
        };
    };
    auto till = runner(user);
    int serial = 0;
    auto saveBill = [&] {
        ++serial;
        const QString noid = QuotedStr(QStringLiteral("9%1%2").arg(terminal.right(3)).arg(95000000 + serial));
        const QString vip = members.empty() ? QString() : members[size_t(serial) % members.size()];
        QString sql = QStringLiteral("INSERT INTO D712 (NOID, CK_ID, ZD_ID, CLASSID, VIPID, VIPF, BDATE, USER_ID, S1, S2, S3, S4, "
                                     "S5, S6, S7) VALUES (") +
                      noid + ",'01'," + QuotedStr(terminal) + ",'1'," + (vip.isEmpty() ? QStringLiteral("NULL") : QuotedStr(vip)) +
                      ",5,GETDATE(),'01',25.5,0,0,0,0,25.5,0);";
        for (int l = 0; l < 5; ++l) {
            const size_t k = size_t(serial * 5 + l) % items.size();
            sql += QStringLiteral("INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ, ODJ, i, MONEY, ZK, NOTE) VALUES (") + noid +
                   "," + QuotedStr(items[k]) + "," + QuotedStr(QString::number(l + 1)) + "," + adws[k] +
                   ",'01','1','5.10','5.10','0','5.10','1',' ');";
        }
        if (!vip.isEmpty())
            sql += QStringLiteral("UPDATE D702 SET VIPF = VIPF + 5 WHERE VIPID = ") + QuotedStr(vip) + ";";
        CallOptions o;
        o.timeoutSeconds = 30;
        const auto s0 = Steady::now();
        const QString error = till(sql, o);
        if (!error.isEmpty())
            die(QStringLiteral("bill save failed: ") + error);
        return msSince(s0);
    };
    auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs)); };

    // Saves alone, as many as fit in two seconds (at least 100).
    Figures alone;
    t0 = Steady::now();
    while (alone.ms.size() < 100 || msSince(t0) < 2000) {
        alone.ms.push_back(saveBill());
        pause();
    }

    // Saves while one backup runs.
    Figures during;
    std::atomic<bool> running{true};
    QString backupError;
    double backupMs = 0;
    auto backupCall = runner(backupUser);
    std::thread backup([&] {
        CallOptions o;
        o.noTimeout = true;
        const auto b0 = Steady::now();
        backupError = backupCall(QStringLiteral("BACKUP DATABASE RV TO DISK = ") + QuotedStr(backupPath), o);
        backupMs = msSince(b0);
        running = false;
    });
    while (running) {
        during.ms.push_back(saveBill()); // begun while the backup runs
        pause();
    }
    backup.join();
    if (!backupError.isEmpty())
        die(QStringLiteral("backup failed: ") + backupError);

    std::printf("backup: %.2f s, %.0f MB\n", backupMs / 1000, double(QFileInfo(backupPath).size()) / 1e6);
    std::printf("saves without backup: %zu, median %.2f ms, p99 %.2f ms, max %.2f ms\n", alone.ms.size(), alone.pct(50),
                alone.pct(99), alone.pct(100));
    std::printf("saves during backup:  %zu, median %.2f ms, p99 %.2f ms, max %.2f ms\n", during.ms.size(), during.pct(50),
                during.pct(99), during.pct(100));
    return 0;
}
