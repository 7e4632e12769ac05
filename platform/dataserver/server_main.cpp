// tovix-dataserver: the data server of the networked edition.
#include "platform/core/c_numbers.h"
#include "platform/core/clock.h"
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

using namespace tovix::dataserver;

namespace {

// The --help text: each option with the settings-file section and key it overrides, plus the
// settings that exist only in the file and the signals the main loop handles.
const char kUsage[] =
    "用法: tovix-dataserver [--config FILE] [--db FILE] [--port N] [--bind ADDR]\n"
    "                       [--log FILE] [--lock-dir DIR] [--max-clients N]\n"
    "                       [--login-timeout SECONDS] [--max-per-address N]\n"
    "                       [--frame-memory MIB] [--backup-dirs DIR;DIR] [--verbose]\n"
    "网络版的数据服务器: 在数据端口上为收银机和后台提供数据库。\n"
    "  --config FILE            设置文件 (INI), 默认为程序文件夹中的 tovix-dataserver.ini\n"
    "  --db FILE                数据库文件 ([Server] DATABASE); 新数据库用 tovix-sql --db FILE --init 建立\n"
    "  --port N                 数据端口 ([Login] DATAPORT, 默认 8601)\n"
    "  --bind ADDR              只在这个地址上监听 ([Server] BIND, 默认所有地址)\n"
    "  --log FILE               日志文件 ([Server] LOG, 默认为数据库文件夹中的 tovix-dataserver.log)\n"
    "  --lock-dir DIR           单实例锁文件所在的文件夹 ([Server] LOCKDIR)\n"
    "  --max-clients N          最多连接数 ([Server] MAXCLIENTS)\n"
    "  --login-timeout SECONDS  连接后须在几秒内登录 ([Server] LOGINTIMEOUT)\n"
    "  --max-per-address N      一个地址最多有几个连接等待登录 ([Server] MAXPERADDRESS, 0 为不限)\n"
    "  --frame-memory MIB       收到的数据最多占用的内存, 单位 MiB ([Server] FRAMEMEMORY)\n"
    "  --backup-dirs DIR;DIR    BACKUP DATABASE 可以写入的文件夹 ([Server] BACKUPDIRS;\n"
    "                           默认为数据库所在的文件夹和 sys_co.BACKPATH 所指的文件夹)\n"
    "  --verbose                把失败的调用也记入日志\n"
    "  --help                   显示本说明\n"
    "设置文件中另有 [Server] LOGINDELAY, LOGINDELAYMAX (登录失败后的等待, 毫秒) 和 USERCHECK (秒)。\n"
    "命令行参数优先于设置文件。SIGTERM 或 SIGINT 停止服务; SIGUSR1 把连接列表写入日志。\n";

// A wrong start: what is wrong, and where the usage is; exit code 2.
int refuseStart(const QString &what)
{
    // Exit code 2 marks a wrong command line or setting, apart from 1 for a failure at run time.
    std::fprintf(stderr, "tovix-dataserver: %s\n用法见 tovix-dataserver --help\n", qPrintable(what));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by sigwait() below; every thread inherits the mask.
    sigset_t waitSet;
    // SIGTERM, SIGINT, SIGHUP and SIGUSR1 are blocked before QCoreApplication and any server
    // thread exist. Every thread inherits the mask, so these signals stay pending until the
    // sigwait loop below takes them, instead of interrupting whatever thread they hit.
    sigemptyset(&waitSet);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&waitSet, s);
    pthread_sigmask(SIG_BLOCK, &waitSet, nullptr);
    // A write to a peer that has closed its end then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    tovix::useCNumbers();
    tovix::installClock(std::make_shared<tovix::SystemClock>()); // every time read goes through it
    QStringList args = app.arguments();
    args.removeFirst();
    QString configPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tovix-dataserver.ini"));
    QMap<QString, QString> opt;
    // Every option but --verbose and --help takes the next argument as its value. A repeated
    // option keeps its last value; unknown names are only refused after all settings have been
    // read.
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--verbose")) {
            opt[a] = QStringLiteral("1");
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!a.startsWith(QLatin1String("--")))
            return refuseStart(QStringLiteral("未知的参数: %1").arg(a));
        if (i + 1 >= args.size())
            return refuseStart(QStringLiteral("参数 %1 后面缺少值").arg(a));
        opt[a] = args[++i];
    }
    // The settings file must be known before any other setting, since each one falls back to it.
    if (opt.contains(QStringLiteral("--config")))
        configPath = opt.value(QStringLiteral("--config"));
    const tovix::text::IniFile ini(configPath);
    // The options the settings below ask for: any other is refused.
    QStringList asked = {QStringLiteral("--config"), QStringLiteral("--verbose")};
    // Records the option as known and prefers its command-line value. An empty command-line value
    // falls through to the INI key and then to def.
    auto setting = [&](const char *option, const char *section, const char *key, const QString &def) {
        asked << QString::fromLatin1(option);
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
        // Out-of-range values fall back rather than fail: --max-clients 0 gives
        // defaults.maxClients, because 0 is below the low bound of 1.
        return ok && v >= low && v <= high ? v : def;
    };
    const TcpServerOptions defaults;
    const int maxClients = number("--max-clients", "MAXCLIENTS", defaults.maxClients, 1, 100000);
    // The default is kept in milliseconds in TcpServerOptions, so it is converted to seconds here
    // and multiplied back by 1000 below.
    const int loginTimeout = number("--login-timeout", "LOGINTIMEOUT", defaults.loginTimeoutMs / 1000, 1, 3600);
    const int maxPerAddress = number("--max-per-address", "MAXPERADDRESS", defaults.maxPendingPerAddress, 0, 100000);
    // Given in MiB: the allowed range of 64 to 1<<20 MiB becomes bytes with the shift by 20
    // further down.
    const int frameMemory = number("--frame-memory", "FRAMEMEMORY", int(defaults.frameMemoryBytes >> 20), 64, 1 << 20);
    const QString backupDirs = setting("--backup-dirs", "Server", "BACKUPDIRS", QString());
    // The default log sits in the database's folder; with an empty dbPath the start is refused
    // below before the log is opened.
    const QString logPath = setting("--log", "Server", "LOG",
                                    QFileInfo(dbPath).absoluteDir().filePath(QStringLiteral("tovix-dataserver.log")));
    // Only after every setting has registered its option can unknown ones be found, e.g. a
    // misspelled --prot 8601 is refused here.
    for (auto it = opt.cbegin(); it != opt.cend(); ++it)
        if (!asked.contains(it.key()))
            return refuseStart(QStringLiteral("未知的参数: %1").arg(it.key()));
    if (dbPath.isEmpty())
        return refuseStart(QStringLiteral("没有给出数据库文件: 用 --db FILE, 或在设置文件 %1 的 [Server] 中写 DATABASE=FILE")
                               .arg(configPath));
    // Port 0 passes the check; the port printed and announced below is read back from the server,
    // not taken from this value.
    if (!portOk || port < 0 || port > 65535)
        return refuseStart(QStringLiteral("端口“%1”无效: 应为 0 到 65535 的数").arg(setting("--port", "Login", "DATAPORT", {})));

    // The database is never created here: a missing file ends the start with the text
    // missingDatabaseText gives.
    if (!QFileInfo::exists(dbPath)) {
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(missingDatabaseText(dbPath)));
        return 1;
    }
    InstanceLock lock;
    QString error;
    // The single-instance lock is taken before the log opens, so a second server ends without
    // writing into the first one's log.
    if (!lock.acquire(kServerLockName, lockDir, &error)) {
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(error));
        return 1;
    }
    auto log = std::make_shared<ServerLog>(logPath);
    if (!log->isOpen()) {
        std::fprintf(stderr, "tovix-dataserver: 无法写入日志文件 %s (文件夹是否存在, 运行服务的用户是否有写权限?)\n",
                     qPrintable(logPath));
        return 1;
    }
    // Taken before the engine opens the file; held until the engine has closed it.
    DatabaseLock databaseLock;
    // DatabaseLock is taken before openDatabase and is declared ahead of database, so it is
    // destroyed after the engine has closed the file.
    if (QFileInfo::exists(dbPath) && !databaseLock.acquire(dbPath, &error)) {
        log->write(error);
        std::fprintf(stderr, "tovix-dataserver: %s\n", qPrintable(error));
        return 1;
    }
    // Where BACKUP DATABASE may write: the setting, else the engine's default
    // (the database's folder and sys_co.BACKPATH).
    tovix::sql::OpenOptions openOptions;
    // A list such as "/a; /b;" gives the folders "/a" and "/b": empty pieces are skipped and each
    // one is trimmed.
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
    // These INI values are taken without a range check; only MAXPERUSER below is bounded, and an
    // out-of-range value keeps the default.
    serviceOptions.loginDelayMs = ini.readInteger(QStringLiteral("Server"), QStringLiteral("LOGINDELAY"), serviceOptions.loginDelayMs);
    serviceOptions.loginDelayMaxMs =
        ini.readInteger(QStringLiteral("Server"), QStringLiteral("LOGINDELAYMAX"), serviceOptions.loginDelayMaxMs);
    serviceOptions.userCheckSeconds = ini.readInteger(QStringLiteral("Server"), QStringLiteral("USERCHECK"), serviceOptions.userCheckSeconds);
    const int maxPerUser = ini.readInteger(QStringLiteral("Server"), QStringLiteral("MAXPERUSER"), serviceOptions.maxPerUser);
    if (maxPerUser >= 0 && maxPerUser <= 100000)
        serviceOptions.maxPerUser = maxPerUser;
    tovix::sql::Database *db = database.get();
    // The factory holds a raw pointer: database is declared before service, so it is destroyed
    // after it and outlives every session the pool opens.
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
        std::fprintf(stderr, "tovix-dataserver: 无法在端口 %d 上开始服务 (端口是否已被占用?): %s\n", port, qPrintable(error));
        return 1;
    }
    // The port is announced only after the listener is up, so whatever reads the lock's
    // announcement finds a port that accepts connections.
    databaseLock.announce(server.port());
    std::fprintf(stdout, "tovix-dataserver 已在端口 %u 上开始服务\n", unsigned(server.port()));
    // Flushed so that a process reading stdout through a pipe sees the line at once.
    std::fflush(stdout);

    for (;;) {
        int sig = 0;
        // A failed sigwait is retried rather than taken as a stop.
        if (sigwait(&waitSet, &sig) != 0)
            continue;
        // SIGUSR1 writes a snapshot of the connection list to the log and the server goes on
        // serving.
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
        // SIGHUP is in the waited set only so that it is consumed and ignored.
        if (sig == SIGHUP)
            continue;
        // Only SIGTERM or SIGINT can reach this line; they end the loop.
        log->write(QStringLiteral("signal %1: shutting down").arg(sig));
        break;
    }
    // The stop ends within a few seconds whatever runs (calls are
    // interrupted); should one not heed it, the process ends anyway: every
    // call is one transaction, so the database stays whole.
    std::thread([log] {
        // A detached watchdog: if stop() has not returned within 15 seconds, _Exit ends the
        // process without running destructors or flushing.
        std::this_thread::sleep_for(std::chrono::seconds(15));
        log->write(QStringLiteral("stop took too long: exiting"));
        std::_Exit(1);
    }).detach();
    // After stop returns, main's locals are destroyed in reverse order: server, service, database,
    // database lock, log, instance lock.
    server.stop();
    return 0;
}
