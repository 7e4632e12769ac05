// tovix-dataserver: the data server of the networked edition.
#include "platform/core/c_numbers.h"
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/instance_lock.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/text/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace tovix::data;

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: tovix-dataserver [--config FILE] [--db FILE] [--port N] [--bind ADDR]\n"
                 "                        [--log FILE] [--lock-dir DIR] [--max-clients N]\n"
                 "                        [--login-timeout SECONDS] [--max-per-address N]\n"
                 "                        [--frame-memory MIB] [--verbose]\n"
                 "Settings file (INI): [Login] DATAPORT; [Server] DATABASE, BIND, LOG, LOCKDIR, MAXCLIENTS,\n"
                 "LOGINTIMEOUT, MAXPERADDRESS, FRAMEMEMORY,\n"
                 "LOGINDELAY, LOGINDELAYMAX (ms), USERCHECK (s).\n"
                 "Options override the settings. SIGTERM or SIGINT stops the server; SIGUSR1 writes the\n"
                 "client list to the log.\n"
                 "--backup-dirs DIR;DIR ([Server] BACKUPDIRS): the folders BACKUP DATABASE may write under\n"
                 "(default: the database's folder and the one sys_co.BACKPATH names).\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by sigwait() below; every thread inherits the mask.
    sigset_t waitSet;
    sigemptyset(&waitSet);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&waitSet, s);
    pthread_sigmask(SIG_BLOCK, &waitSet, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    tovix::useCNumbers();
    QStringList args = app.arguments();
    args.removeFirst();
    QString configPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tovix-dataserver.ini"));
    QMap<QString, QString> opt;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--verbose")) {
            opt[a] = QStringLiteral("1");
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage();
            return 0;
        }
        if (!a.startsWith(QLatin1String("--")) || i + 1 >= args.size()) {
            usage();
            return 2;
        }
        opt[a] = args[++i];
    }
    if (opt.contains(QStringLiteral("--config")))
        configPath = opt.value(QStringLiteral("--config"));
    const tovix::text::IniFile ini(configPath);
    auto setting = [&](const char *option, const char *section, const char *key, const QString &def) {
        const QString o = opt.value(QString::fromLatin1(option));
        return o.isEmpty() ? ini.readString(QString::fromLatin1(section), QString::fromLatin1(key), def) : o;
    };
    const QString dbPath = setting("--db", "Server", "DATABASE", QString());
    bool portOk = false;
    const int port = setting("--port", "Login", "DATAPORT", QStringLiteral("8601")).toInt(&portOk);
    const QString bind = setting("--bind", "Server", "BIND", QString());
    const QString lockDir = setting("--lock-dir", "Server", "LOCKDIR", QString());
    // A number setting; a value that is not a number or out of range is the default.
    auto number = [&](const char *option, const char *key, int def, int low, int high) {
        bool ok = false;
        const int v = setting(option, "Server", key, QString::number(def)).trimmed().toInt(&ok);
        return ok && v >= low && v <= high ? v : def;
    };
    const TcpServerOptions defaults;
    const int maxClients = number("--max-clients", "MAXCLIENTS", defaults.maxClients, 1, 100000);
    const int loginTimeout = number("--login-timeout", "LOGINTIMEOUT", defaults.loginTimeoutMs / 1000, 1, 3600);
    const int maxPerAddress = number("--max-per-address", "MAXPERADDRESS", defaults.maxPendingPerAddress, 0, 100000);
    const int frameMemory = number("--frame-memory", "FRAMEMEMORY", int(defaults.frameMemoryBytes >> 20), 64, 1 << 20);
    if (dbPath.isEmpty() || !portOk || port < 0 || port > 65535) {
        usage();
        return 2;
    }
    const QString logPath = setting("--log", "Server", "LOG",
                                    QFileInfo(dbPath).absoluteDir().filePath(QStringLiteral("tovix-dataserver.log")));

    InstanceLock lock;
    QString error;
    if (!lock.acquire(kServerLockName, lockDir, &error)) {
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(error));
        return 1;
    }
    auto log = std::make_shared<ServerLog>(logPath);
    if (!log->isOpen()) {
        std::fprintf(stderr, "tovix-dataserver: cannot write the log file %s\n", qPrintable(logPath));
        return 1;
    }
    // Taken before the engine opens the file; held until the engine has closed it.
    DatabaseLock databaseLock;
    if (QFileInfo::exists(dbPath) && !databaseLock.acquire(dbPath, &error)) {
        log->write(error);
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(error));
        return 1;
    }
    // Where BACKUP DATABASE may write: the setting, else the engine's default
    // (the database's folder and sys_co.BACKPATH).
    tovix::sql::OpenOptions openOptions;
    const QString backupDirs = setting("--backup-dirs", "Server", "BACKUPDIRS", QString());
    if (!backupDirs.trimmed().isEmpty()) {
        QStringList folders;
        for (const QString &f : backupDirs.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            folders << f.trimmed();
        openOptions.backupFolders = folders;
    }
    auto database = openDatabase(dbPath, &error, openOptions);
    if (!database) {
        log->write(QStringLiteral("cannot open the database: ") + error);
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(error));
        return 1;
    }
    ServiceOptions serviceOptions;
    serviceOptions.log = log;
    serviceOptions.logRequests = opt.contains(QStringLiteral("--verbose"));
    serviceOptions.readySessions = defaultReadySessions();
    serviceOptions.loginDelayMs = ini.readInteger(QStringLiteral("Server"), QStringLiteral("LOGINDELAY"), serviceOptions.loginDelayMs);
    serviceOptions.loginDelayMaxMs =
        ini.readInteger(QStringLiteral("Server"), QStringLiteral("LOGINDELAYMAX"), serviceOptions.loginDelayMaxMs);
    serviceOptions.userCheckSeconds = ini.readInteger(QStringLiteral("Server"), QStringLiteral("USERCHECK"), serviceOptions.userCheckSeconds);
    tovix::sql::Database *db = database.get();
    DataService service([db] { return db->newSession(); }, serviceOptions);
    TcpServerOptions tcpOptions;
    tcpOptions.bindAddress = bind;
    tcpOptions.port = quint16(port);
    tcpOptions.maxClients = maxClients;
    tcpOptions.loginTimeoutMs = loginTimeout * 1000;
    tcpOptions.maxPendingPerAddress = maxPerAddress;
    tcpOptions.frameMemoryBytes = qint64(frameMemory) << 20;
    TcpServer server(service, tcpOptions);
    log->write(QStringLiteral("tovix-dataserver starting, database %1, pid %2").arg(dbPath, QString::number(QCoreApplication::applicationPid())));
    if (!server.start(&error)) {
        log->write(error);
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(error));
        return 1;
    }
    databaseLock.announce(server.port());
    std::fprintf(stdout, "tovix-dataserver listening on port %u\n", unsigned(server.port()));
    std::fflush(stdout);

    for (;;) {
        int sig = 0;
        if (sigwait(&waitSet, &sig) != 0)
            continue;
        if (sig == SIGUSR1) {
            const auto list = service.clients();
            log->write(QStringLiteral("%1 clients").arg(list.size()));
            for (const ClientInfo &c : list)
                log->write(QStringLiteral("  client %1 %2 user %3 computer %4 %5 last activity %6 requests %7 heartbeats %8")
                               .arg(QString::number(c.id), c.peer, c.user, c.computer, c.announcedUser,
                                    c.lastActivity.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                    QString::number(c.requests), QString::number(c.heartbeats)));
            continue;
        }
        if (sig == SIGHUP)
            continue;
        log->write(QStringLiteral("signal %1: shutting down").arg(sig));
        break;
    }
    // The stop ends within a few seconds whatever runs (calls are
    // interrupted); should one not heed it, the process ends anyway: every
    // call is one transaction, so the database stays whole.
    std::thread([log] {
        std::this_thread::sleep_for(std::chrono::seconds(15));
        log->write(QStringLiteral("stop took too long: exiting"));
        std::_Exit(1);
    }).detach();
    server.stop();
    return 0;
}
