// tovix-sql end to end: the program itself, run on a database it creates.
#include "platform/dataserver/instance_lock.h"
#include "platform/sqlserver/runtime/runtime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun tool(const QStringList &args, const QByteArray &input = {}, const QStringList &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("TOVIX_SQL_PASSWORD"));
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(TOVIX_SQL_PROGRAM), args);
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The program on a terminal: each answer is typed once its prompt has shown.
// Returns the exit code and everything the terminal showed.
struct TerminalRun {
    int code = -1;
    QString screen;
};

TerminalRun onTerminal(const QStringList &args, const std::vector<std::pair<QByteArray, QByteArray>> &dialogue)
{
    std::vector<QByteArray> argStore{QByteArray(TOVIX_SQL_PROGRAM)};
    for (const QString &a : args)
        argStore.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        unsetenv("TOVIX_SQL_PASSWORD");
        execv(argv[0], argv.data());
        _exit(127);
    }
    QByteArray screen;
    auto readUntil = [&](const QByteArray &wanted, qsizetype from) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (screen.indexOf(wanted, from) < 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char buf[512];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                return false;
            screen.append(buf, n);
        }
        return screen.indexOf(wanted, from) >= 0;
    };
    for (const auto &[prompt, answer] : dialogue) {
        if (!readUntil(prompt, 0))
            break;
        const QByteArray typed = answer + "\n";
        if (write(master, typed.constData(), size_t(typed.size())) != typed.size())
            break;
        screen.clear(); // what follows is the answer's effect
    }
    readUntil(QByteArray("\x01never"), 0); // the rest until the program ends
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(screen)};
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("pos.db");
        // Under CTest a database made by --init before the tests is copied.
        const QString made = qEnvironmentVariable("TOVIX_SQL_TEMPLATE");
        if (!made.isEmpty()) {
            ASSERT_TRUE(QFile::copy(made, db_)) << made.toStdString();
            return;
        }
        const ToolRun r = tool({"--db", db_, "--init", "--admin-password", "123456"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.out, QStringLiteral("已建立数据库 %1, 管理员帐号 ADMIN\n").arg(db_));
    }
    QTemporaryDir dir_;
    QString db_;
};

TEST_F(ToolTest, InitCreatesTheSchemaAndRefusesToOverwrite)
{
    EXPECT_TRUE(QFile::exists(db_));
    const ToolRun again = tool({"--db", db_, "--init", "--admin-password", "123456"});
    EXPECT_EQ(again.code, 2);
    EXPECT_TRUE(again.err.contains(db_)) << again.err.toStdString();
    const ToolRun forced = tool({"--db", db_, "--init", "--force", "--admin-password", "654321"});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_EQ(forced.out, QStringLiteral("已建立数据库 %1, 管理员帐号 ADMIN\n").arg(db_));
    // The administrator exists with the digest of the given password.
    const ToolRun admin = tool({"--db", db_, "-Q", "select user_id from sys_user where password='c33367701511b4f6020ec61ded352059'"});
    EXPECT_EQ(admin.code, 0) << admin.err.toStdString();
    EXPECT_EQ(admin.out, "user_id\nADMIN\n");
    // An empty password from the prompt is refused and no file is left behind.
    const QString other = dir_.filePath("other.db");
    const ToolRun empty = tool({"--db", other, "--init"}, "\n");
    EXPECT_EQ(empty.code, 2);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("管理员密码不能为空"))) << empty.err.toStdString();
    EXPECT_FALSE(QFile::exists(other));
    // A folder that does not exist is a bad argument.
    const ToolRun noFolder = tool({"--db", dir_.filePath("none/pos.db"), "--init", "--admin-password", "x"});
    EXPECT_EQ(noFolder.code, 2);
    EXPECT_TRUE(noFolder.err.contains(QStringLiteral("文件夹不存在"))) << noFolder.err.toStdString();
}

// While a data server holds the database, the tool writes it by no path: not
// by a second name of the file, not with --force; it says which server.
TEST_F(ToolTest, ServedDatabaseIsWrittenOnlyThroughItsServer)
{
    const QString link = dir_.filePath("link.db");
    ASSERT_TRUE(QFile::link(db_, link));
    ASSERT_EQ(::link(QFile::encodeName(db_).constData(), QFile::encodeName(dir_.filePath("hard.db")).constData()), 0);
    QFile script(dir_.filePath("s.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("insert into sys_co (co) values ('x')\n");
    script.close();
    const QStringList password{"--admin-password", "654321"};
    const std::vector<QStringList> writes = {
        QStringList{"--db", db_, "--init", "--force"} + password,
        QStringList{"--db", link, "--init", "--force"} + password,
        QStringList{"--db", dir_.filePath("hard.db"), "--init", "--force"} + password,
        QStringList{"--db", db_, "--init-local", "--force"},
        QStringList{"--db", db_, "-Q", "delete from sys_user"},
        QStringList{"--db", link, "-i", script.fileName()},
        QStringList{"--db", db_, "--rebuild-ledger"},
    };
    {
        tovix::dataserver::DatabaseLock server;
        QString error;
        ASSERT_TRUE(server.acquire(db_, &error)) << error.toStdString();
        server.announce(8601);
        for (const QStringList &args : writes) {
            const ToolRun r = tool(args);
            EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("正由数据服务器使用"))) << r.err.toStdString();
            // the note lies beside the file's real path: a hard link elsewhere finds the lock only
            if (!args.contains(dir_.filePath("hard.db"))) {
                EXPECT_TRUE(r.err.contains(QStringLiteral("端口 8601")) && r.err.contains(QStringLiteral("进程号 %1").arg(::getpid())))
                    << r.err.toStdString();
            }
        }
        // a second server is refused too, and reading goes on
        tovix::dataserver::DatabaseLock second;
        EXPECT_FALSE(second.acquire(link, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("端口 8601"))) << error.toStdString();
        EXPECT_EQ(tool({"--db", db_, "--check"}).code, 0);
    }
    const ToolRun count = tool({"--db", db_, "-Q", "select count(*) n from sys_user"});
    EXPECT_EQ(count.code, 0) << count.err.toStdString();
    EXPECT_NE(count.out, "n\n0\n");
    EXPECT_FALSE(QFile::exists(db_ + "-server")); // the note goes with the lock
    EXPECT_EQ(tool(writes.front()).code, 0);
}

TEST_F(ToolTest, InitOnATerminalAsksTwiceWithoutEcho)
{
    const QString other = dir_.filePath("typed.db");
    const TerminalRun differ = onTerminal({"--db", other, "--init"},
                                         {{"管理员密码: ", "first-secret"}, {"再输入一次: ", "second-secret"}});
    EXPECT_EQ(differ.code, 2);
    EXPECT_TRUE(differ.screen.contains(QStringLiteral("两次输入的密码不一致"))) << differ.screen.toStdString();
    EXPECT_FALSE(differ.screen.contains(QStringLiteral("second-secret"))); // not echoed
    EXPECT_FALSE(QFile::exists(other));
    const TerminalRun same = onTerminal({"--db", other, "--init"},
                                        {{"管理员密码: ", "pw-1234"}, {"再输入一次: ", "pw-1234"}});
    EXPECT_EQ(same.code, 0) << same.screen.toStdString();
    EXPECT_FALSE(same.screen.contains(QStringLiteral("pw-1234")));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash("pw-1234", QCryptographicHash::Md5).toHex());
    const ToolRun admin = tool({"--db", other, "-Q", QStringLiteral("select user_id from sys_user where password='%1'").arg(digest)});
    EXPECT_EQ(admin.out, "user_id\nADMIN\n") << admin.err.toStdString();
}

TEST(ToolServer, PasswordFromOptionVariableOrTerminalAndWhyTheConnectionFailed)
{
    // Nothing listens on port 1 of this machine.
    const QStringList refused = {"-S", "127.0.0.1,1", "-U", "ADMIN", "-Q", "select 1"};
    const ToolRun withVariable = tool(refused, {}, {"TOVIX_SQL_PASSWORD=x"});
    EXPECT_EQ(withVariable.code, 2);
    EXPECT_TRUE(withVariable.err.contains(QStringLiteral("127.0.0.1:1 拒绝连接"))) << withVariable.err.toStdString();
    const ToolRun colonForm = tool({"-S", "127.0.0.1:1", "-U", "ADMIN", "-P", "x", "-Q", "select 1"});
    EXPECT_TRUE(colonForm.err.contains(QStringLiteral("拒绝连接"))) << colonForm.err.toStdString();
    const ToolRun unknown = tool({"-S", "no-such-host.invalid", "-U", "ADMIN", "-P", "x", "-Q", "select 1"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("找不到主机 no-such-host.invalid"))) << unknown.err.toStdString();
    // No -P, no variable, nothing on standard input: says what is missing.
    const ToolRun none = tool(refused);
    EXPECT_EQ(none.code, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("没有输入密码"))) << none.err.toStdString();
    // On a terminal the password is asked for and not echoed.
    const TerminalRun typed = onTerminal(refused, {{"密码: ", "typed-secret"}});
    EXPECT_EQ(typed.code, 2);
    EXPECT_FALSE(typed.screen.contains(QStringLiteral("typed-secret"))) << typed.screen.toStdString();
    EXPECT_TRUE(typed.screen.contains(QStringLiteral("拒绝连接"))) << typed.screen.toStdString();
    // A missing user is an argument error with the usage.
    const ToolRun noUser = tool({"-S", "127.0.0.1,1", "-Q", "select 1"});
    EXPECT_EQ(noUser.code, 2);
    EXPECT_TRUE(noUser.err.contains(QStringLiteral("-U"))) << noUser.err.toStdString();
    EXPECT_TRUE(noUser.err.contains(QStringLiteral("用法"))) << noUser.err.toStdString();
}

TEST(ToolHelp, HelpPrintsTheUsageAndBlankBatchesAreRefused)
{
    const ToolRun help = tool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("用法"))) << help.out.toStdString();
    for (const char *batch : {"", "   \n\t"}) {
        const ToolRun blank = tool({"--db", "any.db", "-Q", QString::fromUtf8(batch)});
        EXPECT_EQ(blank.code, 2);
        EXPECT_TRUE(blank.out.isEmpty()) << blank.out.toStdString();
        EXPECT_TRUE(blank.err.contains(QStringLiteral("语句是空的"))) << blank.err.toStdString();
    }
}

TEST_F(ToolTest, QueryPrintsHeaderTabSeparatedRowsAndNulls)
{
    const ToolRun w = tool({"--db", db_, "-Q",
                        "insert into D1007 (CK_ID, CK_NAME, CK_GL, OID, PYM) values ('01','总店',NULL,'Z','ZD')"});
    ASSERT_EQ(w.code, 0) << w.err.toStdString();
    EXPECT_EQ(w.out, "Y\n");
    const ToolRun r = tool({"--db", db_, "-Q", "select CK_ID, CK_NAME, CK_GL from D1007 where ck_id='01'"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8("CK_ID\tCK_NAME\tCK_GL\n01\t总店\tNULL\n"));
    const ToolRun d = tool({"--db", db_, "-Q", "select convert(datetime,'2024-3-1 8:05') as D"});
    EXPECT_EQ(d.out, "D\n2024-03-01 08:05:00.000\n") << d.err.toStdString();
}

// A locale with a decimal comma, built for the test in dir (none may be
// installed); empty when localedef or its German source is missing.
QString commaLocale(const QTemporaryDir &dir)
{
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        return {};
    QProcess p;
    p.start(localedef, {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    p.waitForFinished(60000);
    return QFile::exists(dir.filePath("de_DE.UTF-8/LC_NUMERIC")) ? dir.path() : QString();
}

// Qt hands the environment's locale to the C library; the engine's numbers
// must still be read and written with a point.
TEST_F(ToolTest, NumbersKeepTheirPointInALocaleWithADecimalComma)
{
    QTemporaryDir locales;
    const QString path = commaLocale(locales);
    if (path.isEmpty())
        GTEST_SKIP() << "no locale with a decimal comma can be built here";
    const ToolRun r = tool({"--db", db_, "-Q",
                            "select cast('3.50' as float)*2 as A, cast(2.5 as varchar(20)) as B, "
                            "str(3.25,6,2) as C, convert(money,'1.25') as D"},
                           {}, {"LOCPATH=" + path, "LC_ALL=de_DE.UTF-8"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "A\tB\tC\tD\n7\t2.5\t  3.25\t1.2500\n");
}

TEST_F(ToolTest, FailingBatchPrintsTheErrorAndExitsOne)
{
    const ToolRun r = tool({"--db", db_, "-Q", "select 1/0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("遇到以零作除数错误"))) << r.err.toStdString();
    // a missing file is refused, not made, on each path that opens it
    for (const QStringList &how : {QStringList{"-Q", "select 1"}, QStringList{"--rebuild-ledger"}}) {
        const ToolRun missing = tool(QStringList{"--db", dir_.filePath("none.db")} + how);
        EXPECT_EQ(missing.code, 2) << how.join(' ').toStdString();
        EXPECT_TRUE(missing.err.contains(dir_.filePath("none.db"))) << missing.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir_.filePath("none.db")));
    }
}

TEST_F(ToolTest, ScriptRunsEachGoBatchAndReportsFailures)
{
    const QString script = dir_.filePath("update.sql");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('01','总店','Z','ZD')\r\nGO\r\n"
            "insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('01','重复','Z','CF')\n  go  \n"
            "insert into D1007 (CK_ID, CK_NAME, OID, PYM) values ('02','分店','Z','FD')\ngo\n"
            "select count(*) as n from D1007\n");
    f.close();
    const ToolRun r = tool({"--db", db_, "-i", script});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Y\nY\nn\n2\n");
    EXPECT_TRUE(r.err.contains("PK_D1007")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("第 2 批"))) << r.err.toStdString();
}

// Changes a database behind the engine's back, as a careless operator might.
void alter(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(tovix::sql::runtime::install(db, nullptr), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text << " in " << sql.toStdString();
}

// One value read by SQLite itself.
QString scalar(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

TEST_F(ToolTest, CheckFindsSchemaDifferencesAndNamesExtras)
{
    const ToolRun sound = tool({"--db", db_, "--check"});
    EXPECT_EQ(sound.code, 0) << sound.out.toStdString() << sound.err.toStdString();
    EXPECT_TRUE(sound.out.contains(QStringLiteral("数据库完好, 表结构与程序一致"))) << sound.out.toStdString();

    const QString narrowed = scalar(db_, "select sql from sqlite_schema where name = 'D701'").replace(QStringLiteral("\"ZD_ID\" VARCHAR(6)"), QStringLiteral("\"ZD_ID\" VARCHAR(4)"));
    ASSERT_TRUE(narrowed.contains("VARCHAR(4)")) << narrowed.toStdString();
    struct Case {
        QString change;
        int code;
        QString said;
    };
    const Case cases[] = {
        {"ALTER TABLE D701 DROP COLUMN POSTOP", 1, QStringLiteral("表 D701 缺少列 POSTOP")},
        {"DROP VIEW V_D712", 1, QStringLiteral("缺少视图 V_D712")},
        {"DROP TABLE D1007", 1, QStringLiteral("缺少表 D1007")},
        {"DROP TABLE D701; " + narrowed, 1, QStringLiteral("表 D701 的列 ZD_ID 类型为 VARCHAR(4), 应为 VARCHAR(6)")},
        {"DELETE FROM tovix_schema WHERE kind = 'PROCEDURE'", 1, QStringLiteral("缺少存储过程")},
        {"DELETE FROM sys_MODUL WHERE MOD_ID = 712", 1, QStringLiteral("模块表: 缺少模块 712 (终端资料)")},
        // A shop's own additions are named but are no fault.
        {"CREATE TABLE MY_NOTES (ID int); ALTER TABLE D1007 ADD COLUMN MY_FLAG int", 0,
         QStringLiteral("表结构文件之外的对象(不影响程序): 表 D1007 的列 MY_FLAG, 表 MY_NOTES")},
    };
    for (const Case &c : cases) {
        const QString copy = dir_.filePath("altered.db");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(db_, copy));
        alter(copy, c.change);
        const ToolRun r = tool({"--db", copy, "--check"});
        EXPECT_EQ(r.code, c.code) << c.change.toStdString() << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(c.said)) << c.change.toStdString() << "\n" << r.out.toStdString();
    }
    const ToolRun missing = tool({"--db", dir_.filePath("none.db"), "--check"});
    EXPECT_EQ(missing.code, 2);
}

// A database made when the import's staging table held every value as text:
// the check names the columns and the batch that rebuilds the table with
// its rows, after which the database is the program's.
TEST_F(ToolTest, CheckSaysHowToRetypeAnOlderStagingTable)
{
    const QString ddl = scalar(db_, "select ddl from tovix_schema where kind = 'TABLE' and name = 'D1801IMP'");
    ASSERT_TRUE(ddl.contains(QStringLiteral("decimal(18,4)"))) << ddl.toStdString();
    const QString older = QString(ddl).replace(QStringLiteral("decimal(18,4)"), QStringLiteral("varchar(40)"));
    const ToolRun made = tool({"--db", db_, "-Q",
                               "DROP TABLE D1801IMP " + older
                                   + " INSERT INTO D1801IMP (C, X, W) VALUES ('c1', ' 2.5', '3') INSERT INTO D1801IMP (C) VALUES ('c2')"});
    ASSERT_EQ(made.code, 0) << made.out.toStdString() << made.err.toStdString();

    const ToolRun found = tool({"--db", db_, "--check"});
    EXPECT_EQ(found.code, 1) << found.out.toStdString();
    EXPECT_TRUE(found.out.contains(QStringLiteral("表结构: 表 D1801IMP 的列 X 类型为 VARCHAR(40), 应为 DECIMAL REAL(18,4)")))
        << found.out.toStdString();
    const QString prefix = QStringLiteral("请运行: tovix-sql --db %1 -Q \"").arg(db_);
    const qsizetype at = found.out.indexOf(prefix);
    ASSERT_GE(at, 0) << found.out.toStdString();
    const qsizetype from = at + prefix.size();
    const QString batch = found.out.mid(from, found.out.indexOf(QLatin1String("\"\n"), from) - from);

    const ToolRun fixed = tool({"--db", db_, "-Q", batch});
    ASSERT_EQ(fixed.code, 0) << batch.toStdString() << "\n" << fixed.out.toStdString() << fixed.err.toStdString();
    const ToolRun sound = tool({"--db", db_, "--check"});
    EXPECT_EQ(sound.code, 0) << sound.out.toStdString();
    const ToolRun rows = tool({"--db", db_, "-Q", "SELECT C, X * W AS M FROM D1801IMP ORDER BY C"});
    EXPECT_EQ(rows.out, "C\tM\nc1\t7.50000000\nc2\tNULL\n") << rows.err.toStdString();
}

// A database made before the module table held every row the programs open:
// the check names the rows and the batch that writes them as seeded.
TEST_F(ToolTest, CheckSaysHowToAddMissingModuleRows)
{
    const QString seeded = scalar(db_, "select group_concat(MOD_ID || CHS_NAME || XH || ifnull(READER_ALL, '?'), ',') "
                                       "from sys_MODUL where MOD_ID in (199, 216, 220, 712, 750)");
    ASSERT_EQ(seeded, QStringLiteral("199-201 ,216-230 ,220-234 ,712终端资料7121,750系统消息7501"));
    ASSERT_EQ(tool({"--db", db_, "-Q", "DELETE FROM sys_MODUL WHERE MOD_ID IN (199, 712, 750)"}).code, 0);

    const ToolRun found = tool({"--db", db_, "--check"});
    EXPECT_EQ(found.code, 1) << found.out.toStdString();
    for (const char *said : {"缺少模块 199 (-)", "缺少模块 712 (终端资料)", "缺少模块 750 (系统消息)"})
        EXPECT_TRUE(found.out.contains(QString::fromUtf8(said))) << said << "\n" << found.out.toStdString();
    const QString prefix = QStringLiteral("请运行: tovix-sql --db %1 -Q \"").arg(db_);
    const qsizetype at = found.out.indexOf(prefix);
    ASSERT_GE(at, 0) << found.out.toStdString();
    const qsizetype from = at + prefix.size();
    const QString batch = found.out.mid(from, found.out.indexOf(QLatin1String("\"\n"), from) - from);

    const ToolRun fixed = tool({"--db", db_, "-Q", batch});
    ASSERT_EQ(fixed.code, 0) << batch.toStdString() << "\n" << fixed.out.toStdString() << fixed.err.toStdString();
    EXPECT_EQ(tool({"--db", db_, "--check"}).code, 0);
    EXPECT_EQ(scalar(db_, "select group_concat(MOD_ID || CHS_NAME || XH || ifnull(READER_ALL, '?'), ',') "
                          "from sys_MODUL where MOD_ID in (199, 216, 220, 712, 750)"),
              seeded);
}

// The movement ledger against the documents: each kind of difference is a
// line and the check names --rebuild-ledger, which makes the ledger anew,
// also in a database made before the ledger.
TEST_F(ToolTest, CheckComparesTheLedgerWithTheDocumentsAndRebuildMakesItAnew)
{
    const ToolRun made = tool({"--db", db_, "-Q",
                               "update sys_co set CK_END_DATE = '2024-01-01' "
                               "insert into D1801 (WL_ID, WL_NAME) values ('A', 'a') "
                               "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 2, 1) "
                               "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R1', 1, '01', '2024-03-05') "
                               "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 1, 3, 9) "
                               "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 1, 4, 12) "
                               "insert into D8401 (NOID, T, CK_ID, BDATE) values ('I1', 1, '01', '2024-03-06') "
                               "insert into D8401A (NOID, WL_ID, ADW, SL, MONEY) values ('I1', 'A', 1, 1, 3)"});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const ToolRun sound = tool({"--db", db_, "--check"});
    ASSERT_EQ(sound.code, 0) << sound.out.toStdString();
    ASSERT_EQ(tool({"--db", db_, "-Q", "SELECT COUNT(*) AS N FROM STOCK_LEDGER"}).out, "N\n3\n");

    alter(db_, "DELETE FROM STOCK_LEDGER WHERE NOID = 'I1';"
               "UPDATE STOCK_LEDGER SET IN2 = 7 WHERE NOID = 'R1' AND SL = 3;"
               "INSERT INTO STOCK_LEDGER SELECT * FROM STOCK_LEDGER WHERE NOID = 'R1' AND SL = 4;"
               "INSERT INTO STOCK_LEDGER (SRC, LINE, KIND, NOID, CK_ID, WL_ID, IN2, OU2) "
               "VALUES ('D8402A', 99, 'IN1', 'X9', '02', 'A', 5, 0)");
    const ToolRun found = tool({"--db", db_, "--check"});
    EXPECT_EQ(found.code, 1) << found.out.toStdString();
    for (const QString &said : {QStringLiteral("账本: 缺少 OU1 单据 I1 (D8401A 第 1 行) 仓库 01 商品 A 数量 -2"),
                                QStringLiteral("账本: 多出 IN1 单据 X9 (D8402A 第 99 行) 仓库 02 商品 A 数量 5"),
                                QStringLiteral("账本: 不符 IN6 单据 R1 (D8202A 第 1 行) 仓库 01 商品 A 数量 6"),
                                QStringLiteral("账本: 重复 2 次 IN6 单据 R1 (D8202A 第 2 行)"),
                                QStringLiteral("检查发现 4 个问题"),
                                QStringLiteral("请运行: tovix-sql --db %1 --rebuild-ledger").arg(db_)})
        EXPECT_TRUE(found.out.contains(said)) << said.toStdString() << "\n" << found.out.toStdString();

    const ToolRun rebuilt = tool({"--db", db_, "--rebuild-ledger"});
    EXPECT_EQ(rebuilt.code, 0) << rebuilt.err.toStdString();
    EXPECT_EQ(rebuilt.out, QStringLiteral("已由单据重建出入库账 (3 行): %1\n").arg(db_));
    EXPECT_EQ(tool({"--db", db_, "--check"}).code, 0);

    // A ledger made before one of its indexes: the rebuild adds the index,
    // which the in/out reports read by.
    alter(db_, "DROP INDEX IX_STOCK_LEDGER_WL");
    ASSERT_NE(tool({"--db", db_, "-Q", "EXEC SYS_ZM @BDATE='2024-03-01',@EDATE='2024-04-01'"}).code, 0);
    ASSERT_EQ(tool({"--db", db_, "--rebuild-ledger"}).code, 0);
    EXPECT_EQ(scalar(db_, "select count(*) from sqlite_schema where type = 'index' and name = 'IX_STOCK_LEDGER_WL'"),
              "1");
    const ToolRun summary = tool({"--db", db_, "-Q", "EXEC SYS_ZM @BDATE='2024-03-01',@EDATE='2024-04-01'"});
    EXPECT_EQ(summary.code, 0) << summary.err.toStdString();
    EXPECT_TRUE(summary.out.contains(QStringLiteral("\nA\t"))) << summary.out.toStdString();

    // A database made before the ledger: no table, views or triggers of it.
    alter(db_, scalar(db_, "select group_concat('DROP TRIGGER ' || name, ';') from sqlite_schema "
                           "where type = 'trigger' and name like '%\\_LEDGER\\_%' escape '\\'"));
    ASSERT_EQ(tool({"--db", db_, "-Q", "DROP VIEW V_STOCK_MOVES DROP VIEW V_STOCK_DOC_MOVES DROP TABLE STOCK_LEDGER"}).code, 0);
    const ToolRun older = tool({"--db", db_, "--check"});
    EXPECT_EQ(older.code, 1);
    EXPECT_TRUE(older.out.contains(QStringLiteral("缺少表 STOCK_LEDGER"))) << older.out.toStdString();
    EXPECT_TRUE(older.out.contains(QStringLiteral("--rebuild-ledger"))) << older.out.toStdString();
    const ToolRun upgraded = tool({"--db", db_, "--rebuild-ledger"});
    EXPECT_EQ(upgraded.code, 0) << upgraded.err.toStdString();
    const ToolRun after = tool({"--db", db_, "--check"});
    EXPECT_EQ(after.code, 0) << after.out.toStdString();
    // and the ledger is kept from then on
    ASSERT_EQ(tool({"--db", db_, "-Q", "update D8401 set T = 0 where NOID = 'I1'"}).code, 0);
    const ToolRun moves = tool({"--db", db_, "-Q", "SELECT KIND, SUM(IN2 - OU2) FROM V_STOCK_MOVES GROUP BY KIND"});
    EXPECT_EQ(moves.out, "KIND\t\nIN6\t14.00000000\n") << moves.err.toStdString();
}

// The rebuild empties the ledger without a delete per row (any trigger on
// the table, such as the change count's, turns SQLite's emptying of a table
// into one), brings back an index the ledger lost, and counts the change
// once, so a cost recompute computing meanwhile computes again.
TEST_F(ToolTest, RebuildMakesTheLedgerTableAfreshAndCountsTheChange)
{
    const ToolRun made = tool({"--db", db_, "-Q",
                               "insert into D1801 (WL_ID, WL_NAME) values ('A', 'a') "
                               "insert into D1801DW (WL_ID, DW_ID, ABASE, T) values ('A', '01', 1, 1) "
                               "insert into D8202 (NOID, T, CK_ID, BDATE) values ('R1', 1, '01', '2024-03-05') "
                               "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 1, 3, 9) "
                               "insert into D8202A (NOID, WL_ID, ADW, SL, MONEY) values ('R1', 'A', 1, 4, 12)"});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const QString indexes = "select group_concat(name, ',') from (select name from sqlite_schema "
                            "where type = 'index' and tbl_name = 'STOCK_LEDGER' order by name)";
    const QString triggers = "select count(*) from sqlite_schema where type = 'trigger'";
    const QString wholeIndexes = scalar(db_, indexes), wholeTriggers = scalar(db_, triggers);
    ASSERT_TRUE(wholeIndexes.contains("IX_STOCK_LEDGER_WL")) << wholeIndexes.toStdString();
    alter(db_, "CREATE TABLE probe_deleted (n int);"
               "CREATE TRIGGER probe_ledger_delete AFTER DELETE ON STOCK_LEDGER BEGIN INSERT INTO probe_deleted VALUES (1); END;"
               "DROP INDEX IX_STOCK_LEDGER_WL;"
               "UPDATE STOCK_LEDGER SET IN2 = 99");
    const long long before = scalar(db_, "select N from STOCK_LEDGER_SEQ").toLongLong();

    const ToolRun rebuilt = tool({"--db", db_, "--rebuild-ledger"});
    ASSERT_EQ(rebuilt.code, 0) << rebuilt.err.toStdString();
    EXPECT_EQ(rebuilt.out, QStringLiteral("已由单据重建出入库账 (2 行): %1\n").arg(db_));
    EXPECT_EQ(scalar(db_, "select count(*) from probe_deleted"), "0");
    EXPECT_EQ(scalar(db_, indexes), wholeIndexes);
    EXPECT_EQ(scalar(db_, triggers), wholeTriggers);
    EXPECT_EQ(scalar(db_, "select N || ' ' || QUIET from STOCK_LEDGER_SEQ"), QString::number(before + 1) + " 0");
    EXPECT_EQ(tool({"--db", db_, "--check"}).code, 0);
    // the ledger is kept and counted from then on
    ASSERT_EQ(tool({"--db", db_, "-Q", "update D8202A set SL = 5 where SL = 4"}).code, 0);
    EXPECT_EQ(tool({"--db", db_, "-Q", "SELECT SUM(IN2) AS Q FROM STOCK_LEDGER"}).out, "Q\n8.00000000\n");
    EXPECT_GT(scalar(db_, "select N from STOCK_LEDGER_SEQ").toLongLong(), before + 1);
}

TEST_F(ToolTest, CheckFindsADamagedFile)
{
    // Overwrite the first page of the users' table.
    const int page = scalar(db_, "select rootpage from sqlite_schema where name = 'sys_user'").toInt();
    const int size = scalar(db_, "pragma page_size").toInt();
    ASSERT_GT(page, 1);
    ASSERT_GT(size, 0);
    QFile f(db_);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * size));
    f.write(QByteArray(size, '\x5a'));
    f.close();
    const ToolRun r = tool({"--db", db_, "--check"});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("完整性: "))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("检查发现"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("数据库完好"))) << r.out.toStdString();
}

// The stock sqlite3 shell reads a database of the system once it has loaded
// the engine's collation and functions.
TEST_F(ToolTest, SqliteShellChecksTheDatabaseWithTheExtension)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed (Debian package sqlite3; scripts/install-deps.sh installs it)";
    auto runShell = [&](const QByteArray &commands) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
#ifdef TOVIX_SANITIZER_RUNTIMES
        // The shell is not built with the sanitizers the extension's libraries are.
        e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOVIX_SANITIZER_RUNTIMES));
        e.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
#endif
        p.setProcessEnvironment(e);
        p.start(shell, {db_});
        p.write(commands);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    EXPECT_TRUE(runShell("PRAGMA integrity_check;\n").contains("no such collation sequence: TSQL_CI"));
    const QByteArray load = ".load " + QByteArray(TOVIX_SQLITE_EXTENSION) + "\n";
    const QString checked = runShell(load + "PRAGMA integrity_check;\n"
                                            "SELECT count(*) FROM V_D712;\n"
                                            "SELECT tsql_left('abc', 2) || '|' || ('a' = 'A  ' COLLATE TSQL_CI);\n");
    EXPECT_EQ(checked, "ok\n0\nab|1\n");
}

} // namespace
