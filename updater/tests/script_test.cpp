// The package's SQL script: the arguments from the settings, the run through
// the real tovix-sql over the settings' cases, and what each answer means.
#include "platform/dataserver/inprocess.h"
#include "platform/dataserver/instance_lock.h"
#include "platform/dataserver/tcp_server.h"
#include "platform/os/cipher.h"
#include "updater/tests/program_folder.h"
#include "updater/update_script.h"

#include <unistd.h>

using namespace tovix::updater;
using namespace tovix::updater::testing;

namespace {

const QByteArray kUScript = "CREATE TABLE upd_u (v int)\r\nGO\r\nINSERT INTO upd_u VALUES (1)\r\ngo\r\n";
const QByteArray kUpdateScript = "CREATE TABLE upd_x (v int)\nGO\nINSERT INTO upd_x VALUES (2)\n";
const QByteArray kFailingScript = "CREATE TABLE upd_u (v int)\nGO\nINSERT INTO no_such_table VALUES (1)\nGO\n";

bool ran(const QString &db, const char *table)
{
    return rowsOf(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QString::fromLatin1(table)))
        == QStringLiteral("n\n1\n");
}

UpdaterSetup setupFor(const ProgramFolder &folder, std::shared_ptr<ScriptRunner> runner = nullptr)
{
    UpdaterSetup s;
    s.programDir = folder.path();
    s.timings = shortTimings();
    s.runner = std::move(runner);
    return s;
}

// A runner that answers at once with a set outcome and keeps the request.
class FakeRunner : public ScriptRunner {
public:
    void start(const ToolRequest &request, std::function<void(const ToolOutcome &)> done) override
    {
        requests.push_back(request);
        QTimer::singleShot(0, [done, o = outcome] { done(o); });
    }
    ToolOutcome outcome;
    std::vector<ToolRequest> requests;
};

} // namespace

TEST(UpdateScript, ArgumentsFromTheSettings)
{
    const QString script = QStringLiteral("/p/U.sql");
    struct Case {
        const char *what;
        QStringList settings;  // "section/key=value"
        QStringList arguments;
        QString password;
        bool refused = false;
    };
    const Case cases[] = {
        {"stand-alone, DBFILE by default", {}, {"--db", "/p/tovix.db", "-i", script}, ""},
        {"stand-alone, DBFILE set", {"sys/NET=1", "sys/DBFILE=data/shop.db", "sys/connmode=1"},
         {"--db", "/p/data/shop.db", "-i", script}, ""},
        {"networked, the administrator on DATAPORT", {"sys/NET=0"},
         {"-S", "127.0.0.1,8601", "-U", "ADMIN", "-i", script}, "PLOKMIJNU"},
        {"networked, SAPASSWORD and DATAPORT set", {"sys/NET=0", "sys/SAPASSWORD=s3cret", "Login/DATAPORT=9001", "sys/connmode=2"},
         {"-S", "127.0.0.1,9001", "-U", "ADMIN", "-i", script}, "s3cret"},
        {"networked, SAPASSWORD empty", {"sys/NET=0", "sys/SAPASSWORD="},
         {"-S", "127.0.0.1,8601", "-U", "ADMIN", "-i", script}, ""},
        {"connection settings with a login", {"sys/NET=0", "sys/connmode=1", "adoconnstring/Security Info=True",
                                              "adoconnstring/Server Name=srv,8700", "adoconnstring/User ID=u1",
                                              "adoconnstring/Password=<p1>"},
         {"-S", "srv,8700", "-U", "u1", "-i", script}, "p1"},
        {"connection settings, names by default", {"sys/NET=0", "sys/connmode=1", "adoconnstring/Security Info=x"},
         {"-S", "sa", "-U", "sa", "-i", script}, ""},
        {"trusted connection (False)", {"sys/NET=0", "sys/connmode=1", "adoconnstring/Security Info=False"}, {}, "", true},
        {"trusted connection (empty)", {"sys/NET=0", "sys/connmode=1"}, {}, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.set("sys", "CIPHERKEY", QStringLiteral("KEY7"));
        for (const QString &s : c.settings) {
            const QString section = s.section(QLatin1Char('/'), 0, 0);
            const QString key = s.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
            QString value = s.section(QLatin1Char('='), 1);
            if (value.startsWith(QLatin1Char('<')))
                value = tovix::os::EnCryptStr(value.mid(1, value.size() - 2), QStringLiteral("KEY7"));
            EXPECT_TRUE(folder.settings().writeString(section, key, value));
        }
        ScriptSettings settings = readScriptSettings(folder.path());
        settings.databaseFile.replace(folder.path(), QStringLiteral("/p"));
        const ScriptCommand cmd = scriptCommand(settings, script);
        EXPECT_EQ(!cmd.refusal.isEmpty(), c.refused);
        EXPECT_EQ(cmd.arguments, c.arguments);
        EXPECT_EQ(cmd.password, c.password);
        for (const QString &a : cmd.arguments)
            EXPECT_TRUE(cmd.password.isEmpty() || !a.contains(cmd.password)) << a.toStdString();
    }
}

// The settings' cases with the real tovix-sql on a test database.
TEST(UpdateScript, RunsThroughTovixSql)
{
    struct Case {
        const char *what;
        QStringList settings = {};  // sys keys
        QByteArray u = {}, update = {};  // the scripts in the folder (empty: none)
        bool tool = true;
        bool serverHere = false;     // the data server's instance lock, in LOCKDIR
        bool serverHoldsDb = false;  // a data server holds the database file
        bool ranU = false, ranUpdate = false;
        bool scriptsKept = false;
        bool started = true;
        QString message = {};  // a text the failure message holds
    };
    const Case cases[] = {
        {.what = "NET 1 on DBFILE, U.sql wins", .settings = {"NET=1", "DBFILE=data/shop.db"}, .u = kUScript,
         .update = kUpdateScript, .ranU = true},
        {.what = "update.sql alone", .update = kUpdateScript, .ranUpdate = true},
        {.what = "NET 0 without the data server", .settings = {"NET=0"}, .u = kUScript, .update = kUpdateScript},
        {.what = "NET 2", .settings = {"NET=2"}, .u = kUScript},
        {.what = "no tovix-sql", .u = kUScript, .update = kUpdateScript, .tool = false, .scriptsKept = true},
        {.what = "a failing batch", .u = kFailingScript, .started = false, .message = "no_such_table"},
        {.what = "NET 1 while a data server holds the database", .settings = {"NET=1"}, .u = kUScript,
         .serverHoldsDb = true, .scriptsKept = true, .started = false, .message = QString::number(::getpid())},
        {.what = "trusted connection", .settings = {"NET=0", "connmode=1"}, .u = kUScript, .serverHere = true,
         .scriptsKept = true, .started = false, .message = "信任连接"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.set("sys", "DBFILE", QStringLiteral("data/shop.db"));
        for (const QString &s : c.settings)
            folder.set("sys", s.section(QLatin1Char('='), 0, 0).toLatin1().constData(), s.section(QLatin1Char('='), 1));
        const QString db = folder.copyDatabase(QStringLiteral("data/shop.db"));
        if (c.tool)
            folder.installTool();
        if (!c.u.isEmpty())
            folder.write(QStringLiteral("U.sql"), c.u);
        if (!c.update.isEmpty())
            folder.write(QStringLiteral("update.sql"), c.update);
        tovix::text::IniFile(folder.file(QStringLiteral("tovix-dataserver.ini")))
            .writeString(QStringLiteral("Server"), QStringLiteral("LOCKDIR"), QStringLiteral("locks"));
        QDir(folder.path()).mkdir(QStringLiteral("locks"));
        tovix::dataserver::InstanceLock serverLock;
        if (c.serverHere) {
            ASSERT_TRUE(serverLock.acquire(tovix::dataserver::kServerLockName, folder.file(QStringLiteral("locks")), nullptr));
        }
        tovix::dataserver::DatabaseLock databaseLock;
        if (c.serverHoldsDb) {
            ASSERT_TRUE(databaseLock.acquire(db, nullptr));
            databaseLock.announce(8601);
        }

        Watch watch;
        Updater u(setupFor(folder));
        EXPECT_EQ(apply(u), c.started);
        EXPECT_EQ(watch.startedNext(), c.started);
        databaseLock.release();
        EXPECT_EQ(ran(db, "upd_u"), c.ranU);
        EXPECT_EQ(ran(db, "upd_x"), c.ranUpdate);
        EXPECT_EQ(folder.exists(QStringLiteral("U.sql")), c.scriptsKept && !c.u.isEmpty());
        EXPECT_EQ(folder.exists(QStringLiteral("update.sql")), c.scriptsKept && !c.update.isEmpty());
        EXPECT_EQ(folder.exists(QStringLiteral("tovix-sql")), c.tool);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(watch.messages->messages().empty()) << watch.messages->lastText().toStdString();
        } else {
            EXPECT_TRUE(watch.messages->lastText().startsWith(QString::fromUtf8(kApplyFailed)));
            EXPECT_TRUE(watch.messages->lastText().contains(c.message)) << watch.messages->lastText().toStdString();
        }
    }
}

// What the tool is handed: the arguments, the password in its variable
// (never among the arguments), standard input closed, the program folder.
TEST(UpdateScript, PasswordGoesInTheEnvironment)
{
    struct Case {
        const char *what;
        QStringList settings;
        QString arguments;  // one a line
        QString password;
    };
    const Case cases[] = {
        {"the administrator", {"sys/NET=0", "Login/DATAPORT=8777", "sys/SAPASSWORD=top secret"},
         "-S\n127.0.0.1,8777\n-U\nADMIN\n-i\n%1/U.sql\n", "top secret"},
        {"the administrator, password by default", {"sys/NET=0"}, "-S\n127.0.0.1,8601\n-U\nADMIN\n-i\n%1/U.sql\n",
         "PLOKMIJNU"},
        {"a login of the settings", {"sys/NET=0", "sys/connmode=1", "adoconnstring/Security Info=1",
                                     "adoconnstring/Server Name=10.0.0.5,8601", "adoconnstring/User ID=001"},
         "-S\n10.0.0.5,8601\n-U\n001\n-i\n%1/U.sql\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        for (const QString &s : c.settings)
            EXPECT_TRUE(folder.settings().writeString(s.section(QLatin1Char('/'), 0, 0),
                                                      s.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0),
                                                      s.section(QLatin1Char('='), 1)));
        folder.installScript(QStringLiteral("tovix-sql"),
                             "printf '%s\\n' \"$@\" > args.txt\n"
                             "printf '%s' \"${TOVIX_SQL_PASSWORD-unset}\" > password.txt\n"
                             "if read line; then echo open > stdin.txt; else echo closed > stdin.txt; fi");
        folder.write(QStringLiteral("U.sql"), kUScript);
        qputenv("TOVIX_LOCK_DIR", folder.path().toLocal8Bit());
        tovix::dataserver::InstanceLock serverLock;
        ASSERT_TRUE(serverLock.acquire(tovix::dataserver::kServerLockName, folder.path(), nullptr));

        Watch watch;
        Updater u(setupFor(folder));
        EXPECT_TRUE(apply(u));
        qunsetenv("TOVIX_LOCK_DIR");
        const QString root = QFileInfo(folder.path()).canonicalFilePath();
        QString args = QString::fromUtf8(readFile(folder.file(QStringLiteral("args.txt"))));
        args.replace(root, QStringLiteral("%1")).replace(folder.path(), QStringLiteral("%1"));
        EXPECT_EQ(args, c.arguments);
        EXPECT_EQ(QString::fromUtf8(readFile(folder.file(QStringLiteral("password.txt")))), c.password);
        EXPECT_EQ(readFile(folder.file(QStringLiteral("stdin.txt"))), QByteArray("closed\n"));
        EXPECT_FALSE(folder.exists(QStringLiteral("U.sql")));
    }
}

// The networked edition: the script reaches the database through the data
// server on this machine, as ADMIN with [sys] SAPASSWORD.
TEST(UpdateScript, ThroughTheDataServerAsAdministrator)
{
    for (const bool rightPassword : {true, false}) {
        SCOPED_TRACE(rightPassword ? "right password" : "wrong password");
        ProgramFolder folder;
        const QString db = folder.copyDatabase();
        QTemporaryDir locks;
        qputenv("TOVIX_LOCK_DIR", locks.path().toLocal8Bit());
        tovix::dataserver::InstanceLock serverLock;
        ASSERT_TRUE(serverLock.acquire(tovix::dataserver::kServerLockName, {}, nullptr));
        auto server = std::make_unique<tovix::dataserver::InProcessServer>(db);
        ASSERT_TRUE(server->started()) << server->startError().toStdString();
        tovix::dataserver::TcpServerOptions options;
        options.bindAddress = QStringLiteral("127.0.0.1");
        options.port = 0;
        tovix::dataserver::TcpServer tcp(*server->service(), options);
        QString error;
        ASSERT_TRUE(tcp.start(&error)) << error.toStdString();

        folder.set("sys", "NET", QStringLiteral("0"));
        folder.set("Login", "DATAPORT", QString::number(tcp.port()));
        folder.set("sys", "SAPASSWORD", rightPassword ? QString::fromLatin1(kAdminPassword) : QStringLiteral("wrong"));
        folder.installTool();
        folder.write(QStringLiteral("U.sql"), kUScript);

        Watch watch;
        Updater u(setupFor(folder));
        EXPECT_EQ(apply(u), rightPassword);
        tcp.stop();
        server.reset();
        qunsetenv("TOVIX_LOCK_DIR");
        EXPECT_EQ(ran(db, "upd_u"), rightPassword);
        EXPECT_EQ(folder.exists(QStringLiteral("U.sql")), !rightPassword);
        EXPECT_EQ(watch.messages->messages().empty(), rightPassword);
        if (!rightPassword) {
            EXPECT_TRUE(watch.messages->lastText().contains(QStringLiteral("密码")))
                << watch.messages->lastText().toStdString();
        }
    }
}

// A tool that never ends is stopped at the bound; the scripts stay.
TEST(UpdateScript, ToolThatNeverEndsIsStopped)
{
    ProgramFolder folder;
    folder.installScript(QStringLiteral("tovix-sql"), "exec sleep 60");
    folder.write(QStringLiteral("U.sql"), kUScript);
    Watch watch;
    UpdaterSetup setup = setupFor(folder);
    setup.timings.scriptTimeoutMs = 300;
    Updater u(setup);
    EXPECT_FALSE(apply(u));
    EXPECT_FALSE(watch.startedNext());
    EXPECT_TRUE(folder.exists(QStringLiteral("U.sql")));
    EXPECT_TRUE(watch.messages->lastText().contains(QStringLiteral("中途停止")));
}

// What each end of the tool means, through a fake runner.
TEST(UpdateScript, ToolOutcomes)
{
    struct Case {
        const char *what;
        ToolOutcome outcome;
        bool scriptsGone;
        bool started;
    };
    const Case cases[] = {
        {"success", {.kind = ToolOutcome::Finished, .exitCode = 0, .errorText = {}}, true, true},
        {"a batch failed", {.kind = ToolOutcome::Finished, .exitCode = 1, .errorText = "批 2 失败"}, true, false},
        {"refused login", {.kind = ToolOutcome::Finished, .exitCode = 2, .errorText = "登录失败"}, false, false},
        {"crashed", {.kind = ToolOutcome::Finished, .exitCode = -1, .errorText = "crash"}, false, false},
        {"not started", {.kind = ToolOutcome::NotStarted, .exitCode = -1, .errorText = "no such file"}, false, false},
        {"stopped at the bound", {.kind = ToolOutcome::TimedOut, .exitCode = -1, .errorText = {}}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.installScript(QStringLiteral("tovix-sql"), "exit 0");
        folder.write(QStringLiteral("U.sql"), kUScript);
        folder.write(QStringLiteral("update.sql"), kUpdateScript);
        auto runner = std::make_shared<FakeRunner>();
        runner->outcome = c.outcome;
        Watch watch;
        Updater u(setupFor(folder, runner));
        EXPECT_EQ(apply(u), c.started);
        EXPECT_EQ(watch.startedNext(), c.started);
        ASSERT_EQ(runner->requests.size(), 1u);
        EXPECT_EQ(runner->requests[0].program, folder.file(QStringLiteral("tovix-sql")));
        EXPECT_EQ(runner->requests[0].workingDir, folder.path());
        EXPECT_EQ(folder.exists(QStringLiteral("U.sql")), !c.scriptsGone);
        EXPECT_EQ(folder.exists(QStringLiteral("update.sql")), !c.scriptsGone);
        EXPECT_TRUE(folder.exists(QStringLiteral("tovix-sql")));
        if (!c.started) {
            EXPECT_TRUE(watch.messages->lastText().startsWith(QString::fromUtf8(kApplyFailed)));
            EXPECT_TRUE(watch.messages->lastText().contains(c.outcome.errorText));
        }
    }
}
