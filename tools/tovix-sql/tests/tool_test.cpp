// tovix-sql end to end: the program itself, run on a database it creates.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST_F(ToolTest, FailingBatchPrintsTheErrorAndExitsOne)
{
    const ToolRun r = tool({"--db", db_, "-Q", "select 1/0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("遇到以零作除数错误"))) << r.err.toStdString();
    const ToolRun missing = tool({"--db", dir_.filePath("none.db"), "-Q", "select 1"});
    EXPECT_EQ(missing.code, 2);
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

} // namespace
