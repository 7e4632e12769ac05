// The programs as a shop starts them, each in a process of its own: a wrong
// start (bad arguments, a missing database, a display that does not open)
// ends with a Chinese message that says what to do on this system and with
// the exit code the README gives, never with an English text or Qt's abort.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

struct ProgramRun {
    int code = -1;
    bool crashed = false;
    QString out, err;
};

// env: variables set ("NAME=value") or removed ("NAME").
ProgramRun run(const QString &program, const QStringList &args, const QStringList &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : env) {
        if (kv.contains(QLatin1Char('=')))
            e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        else
            e.remove(kv);
    }
    p.setProcessEnvironment(e);
    p.start(QDir(QStringLiteral(TOVIX_PROGRAM_DIR)).filePath(program), args);
    if (!p.waitForStarted(10000))
        return {};
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A display number no X server has taken (neither socket nor lock file).
QString deadDisplay()
{
    int n = 99;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        ++n;
    return QStringLiteral(":%1").arg(n);
}

// English words a message for the shop must not carry (option names and
// paths aside).
const QRegularExpression kEnglish(QStringLiteral("\\b(usage|cannot|error|failed|not|the|could|abort|display)\\b"),
                                  QRegularExpression::CaseInsensitiveOption);

struct Case {
    const char *name;
    const char *program;
    QStringList args;
    QStringList env;
    int code;
    const char *stream; // "out" or "err": where the text goes
    QStringList says;   // pieces of the text
};

class ProgramTexts : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    void check(const Case &c)
    {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(QString::fromLatin1(c.program), c.args, c.env);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        const QString text = QLatin1String(c.stream) == QLatin1String("out") ? r.out : r.err;
        for (const QString &piece : c.says)
            EXPECT_TRUE(text.contains(piece)) << "missing: " << piece.toStdString() << "\n" << text.toStdString();
        // Without paths and option names, no English is left.
        QString words = text;
        words.remove(dir.path());
        words.remove(QRegularExpression(QStringLiteral("--?[a-z][a-z-]*|\\b[A-Z_]{2,}\\b|sys_co\\.BACKPATH|"
                                                       "/[^\\s,;()]*|tovix-[a-z]+|\\b(FILE|MIB|SECONDS|ADDR|DIR|"
                                                       "HOST|PORT|CODE|N|SIGTERM|SIGINT|SIGUSR1|INI|MiB)\\b")));
        EXPECT_FALSE(kEnglish.match(words).hasMatch()) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("C:\\"))) << text.toStdString();
    }
};

TEST_F(ProgramTexts, DataServerExplainsAWrongStart)
{
    const QString config = path("none.ini"); // a settings file that is not there
    const QString missing = path("shop.db");
    const Case cases[] = {
        {"help", "tovix-dataserver", {"--help"}, {}, 0, "out",
         {"用法: tovix-dataserver", "--db FILE", "tovix-sql --db FILE --init", "--backup-dirs"}},
        {"no database", "tovix-dataserver", {"--config", config}, {}, 2, "err",
         {"没有给出数据库文件", "--db FILE", "tovix-dataserver --help"}},
        {"unknown option", "tovix-dataserver", {"--config", config, "--databse", missing}, {}, 2, "err",
         {"未知的参数: --databse"}},
        {"a word that is no option", "tovix-dataserver", {"shop.db"}, {}, 2, "err", {"未知的参数: shop.db"}},
        {"option without its value", "tovix-dataserver", {"--config", config, "--db"}, {}, 2, "err",
         {"参数 --db 后面缺少值"}},
        {"bad port", "tovix-dataserver", {"--config", config, "--db", missing, "--port", "80x"}, {}, 2, "err",
         {"端口“80x”无效"}},
        {"missing database file", "tovix-dataserver",
         {"--config", config, "--db", missing, "--port", "0", "--lock-dir", dir.path()}, {}, 1, "err",
         {"数据库文件 " + missing + " 不存在", "tovix-sql --db " + missing + " --init"}},
    };
    for (const Case &c : cases)
        check(c);
}

// --log names the log file, as --help says: a file it cannot write stops the
// start with its name.
TEST_F(ProgramTexts, DataServerWritesTheLogItIsGiven)
{
    QFile db(path("shop.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    const QString log = path("none/server.log");
    check({"log in a missing folder", "tovix-dataserver",
           {"--config", path("none.ini"), "--db", db.fileName(), "--port", "0", "--lock-dir", dir.path(), "--log", log},
           {}, 1, "err", {"无法写入日志文件 " + log}});
}

TEST_F(ProgramTexts, ToolsExplainAMissingDatabase)
{
    const QString missing = path("shop.db");
    const Case cases[] = {
        {"query", "tovix-sql", {"--db", missing, "-Q", "select 1"}, {}, 2, "err",
         {"数据库文件 " + missing + " 不存在", "tovix-sql --db " + missing + " --init", "--init-local"}},
        {"check", "tovix-sql", {"--db", missing, "--check"}, {}, 2, "err",
         {"数据库文件 " + missing + " 不存在", "tovix-sql --db " + missing + " --init", "--init-local"}},
        {"demo data help", "tovix-demo-data", {"--help"}, {}, 0, "out", {"用法: tovix-demo-data", "--password"}},
        {"demo data without password", "tovix-demo-data", {}, {"TOVIX_DEMO_PASSWORD"}, 2, "err",
         {"--password", "TOVIX_DEMO_PASSWORD"}},
        {"demo data, bad size", "tovix-demo-data", {"--size", "huge", "--password", "x"}, {}, 2, "err",
         {"--size", "small", "large"}},
    };
    for (const Case &c : cases)
        check(c);
}

// Window programs without a display that opens: the README's message and
// exit code 2, whatever the variables say.
TEST_F(ProgramTexts, WindowProgramsWithoutADisplaySaySoAndExitWith2)
{
    const QString display = deadDisplay();
    const QStringList clean{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    for (const char *program : {"tovix-cashier", "tovix-backoffice", "tovix-update"}) {
        const QString name = QString::fromLatin1(program);
        const Case cases[] = {
            {"no display set", program, {}, clean + QStringList{"DISPLAY"}, 2, "err",
             {name + " 是图形界面程序", "没有设置 DISPLAY 或 WAYLAND_DISPLAY"}},
            {"a display that does not exist", program, {}, clean + QStringList{"DISPLAY=" + display}, 2, "err",
             {name + " 是图形界面程序", "无法连接 X11 显示“" + display + "”"}},
            {"xcb asked for, no server", program, {}, clean + QStringList{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"},
             2, "err", {name + " 是图形界面程序", "无法连接 X11 显示“" + display + "”"}},
            {"xcb asked for, no DISPLAY", program, {}, clean + QStringList{"DISPLAY", "QT_QPA_PLATFORM=xcb"}, 2, "err",
             {name + " 是图形界面程序", "没有设置 DISPLAY"}},
        };
        for (const Case &c : cases)
            check(c);
    }
}

TEST_F(ProgramTexts, WindowProgramsExplainTheirArguments)
{
    // A session's own runtime folder, as a desktop gives one.
    const QStringList offscreen{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path()};
    const Case cases[] = {
        {"till help", "tovix-cashier", {"--help"}, {}, 0, "out", {"用法: tovix-cashier", "--db FILE"}},
        {"till, unknown option", "tovix-cashier", {"--bogus"}, offscreen, 2, "err", {"未知的参数: --bogus"}},
        {"back office help", "tovix-backoffice", {"--help"}, {}, 0, "out", {"用法: tovix-backoffice", "--user CODE"}},
        {"back office, unknown option", "tovix-backoffice", {"--bogus"}, offscreen, 2, "err", {"未知的参数: --bogus"}},
    };
    for (const Case &c : cases)
        check(c);
}

} // namespace
