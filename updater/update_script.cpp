#include "updater/update_script.h"

#include "platform/dataserver/instance_lock.h"
#include "platform/os/cipher.h"
#include "platform/text/ini_file.h"
#include "updater/update_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace tovix::updater {

ScriptSettings readScriptSettings(const QString &programDir)
{
    const text::IniFile ini(settingsPath(programDir));
    const QString sys = QStringLiteral("sys"), conn = QStringLiteral("adoconnstring");
    ScriptSettings s;
    s.net = ini.readInteger(sys, QStringLiteral("NET"), 1);
    s.connmode = ini.readInteger(sys, QStringLiteral("connmode"), 0);
    s.securityInfo = ini.readString(conn, QStringLiteral("Security Info"));
    s.serverName = ini.readString(conn, QStringLiteral("Server Name"), QStringLiteral("sa"));
    s.userId = ini.readString(conn, QStringLiteral("User ID"), QStringLiteral("sa"));
    const QString stored = ini.readString(conn, QStringLiteral("Password"));
    s.password = stored.isEmpty() ? QString() : os::DeCryptStr(stored, os::cipherKeyText(ini));
    s.administratorPassword = ini.readString(sys, QStringLiteral("SAPASSWORD"),
                                             QString::fromLatin1(kDefaultAdministratorPassword));
    s.dataPort = ini.readInteger(QStringLiteral("Login"), QStringLiteral("DATAPORT"), 8601);
    s.databaseFile = QDir(programDir).absoluteFilePath(
        ini.readString(sys, QStringLiteral("DBFILE"), QStringLiteral("tovix.db")));
    return s;
}

ScriptCommand scriptCommand(const ScriptSettings &s, const QString &script)
{
    ScriptCommand c;
    if (s.net == 1) {
        c.arguments = {QStringLiteral("--db"), s.databaseFile, QStringLiteral("-i"), script};
        return c;
    }
    if (s.connmode == 1) {
        if (s.securityInfo.isEmpty() || s.securityInfo == QLatin1String("False")) {
            c.refusal = QString::fromUtf8(kTrustedConnectionRefusal);
            return c;
        }
        c.arguments = {QStringLiteral("-S"), s.serverName, QStringLiteral("-U"), s.userId, QStringLiteral("-i"), script};
        c.password = s.password;
        return c;
    }
    c.arguments = {QStringLiteral("-S"), QStringLiteral("127.0.0.1,%1").arg(s.dataPort), QStringLiteral("-U"),
                   QStringLiteral("ADMIN"), QStringLiteral("-i"), script};
    c.password = s.administratorPassword;
    return c;
}

bool dataServerRunsHere(const QString &programDir)
{
    const text::IniFile ini(QDir(programDir).filePath(QStringLiteral("tovix-dataserver.ini")));
    const QString dir = ini.readString(QStringLiteral("Server"), QStringLiteral("LOCKDIR"));
    return dataserver::InstanceLock::isHeld(dataserver::kServerLockName,
                                      dir.isEmpty() ? QString() : QDir(programDir).absoluteFilePath(dir));
}

ScriptPlan planUpdateScript(const QString &programDir, bool serverHere)
{
    const QDir dir(programDir);
    ScriptPlan plan;
    const QString chosen = dir.filePath(QFile::exists(dir.filePath(QStringLiteral("U.sql"))) ? QStringLiteral("U.sql")
                                                                                           : QStringLiteral("update.sql"));
    plan.tool = dir.filePath(QString::fromLatin1(kSqlToolName));
    plan.scripts = {chosen};
    if (const QString other = dir.filePath(QStringLiteral("update.sql")); other != chosen)
        plan.scripts << other;
    if (!QFile::exists(chosen) || !QFile::exists(plan.tool))
        return plan;
    const ScriptSettings settings = readScriptSettings(programDir);
    if (!(settings.net == 1 || (settings.net == 0 && serverHere))) {
        plan.action = ScriptPlan::DeleteUnrun;
        return plan;
    }
    plan.command = scriptCommand(settings, chosen);
    plan.action = plan.command.refusal.isEmpty() ? ScriptPlan::Run : ScriptPlan::Refuse;
    return plan;
}

void deleteScripts(const QStringList &scripts)
{
    for (const QString &s : scripts)
        QFile::remove(s);
}

QString finishUpdateScript(const ScriptPlan &plan, const ToolOutcome &outcome)
{
    switch (outcome.kind) {
    case ToolOutcome::NotStarted:
        return QStringLiteral("tovix-sql 不能启动: %1").arg(outcome.errorText);
    case ToolOutcome::TimedOut:
        return QStringLiteral("SQL 脚本执行时间过长, 已在中途停止 (正在执行的批已回滚), 脚本保留: %1\n%2")
            .arg(plan.scripts.value(0), outcome.errorText);
    case ToolOutcome::Finished:
        break;
    }
    if (outcome.exitCode == 0 || outcome.exitCode == 1)
        deleteScripts(plan.scripts);
    if (outcome.exitCode == 0)
        return {};
    if (outcome.exitCode == 1)
        return QStringLiteral("SQL 脚本中有批执行失败:\n%1").arg(outcome.errorText);
    return QStringLiteral("tovix-sql 没有执行脚本 (退出码 %1), 脚本保留:\n%2").arg(outcome.exitCode).arg(outcome.errorText);
}

struct ProcessScriptRunner::Run {
    QProcess process;
    QTimer bound;
    bool timedOut = false;
    bool reported = false;
    std::function<void(const ToolOutcome &)> done;
    QObject *context = nullptr;

    void report(const ToolOutcome &o)
    {
        if (reported)
            return;
        reported = true;
        bound.stop();
        // the callback may start the next run, which replaces this one; a
        // runner gone meanwhile reports nothing
        QTimer::singleShot(0, context, [d = std::move(done), o] { d(o); });
    }
};

ProcessScriptRunner::ProcessScriptRunner() = default;

ProcessScriptRunner::~ProcessScriptRunner()
{
    if (run_ && run_->process.state() != QProcess::NotRunning) {
        run_->process.kill();
        run_->process.waitForFinished(5000);
    }
}

void ProcessScriptRunner::start(const ToolRequest &request, std::function<void(const ToolOutcome &)> done)
{
    if (run_ && run_->process.state() != QProcess::NotRunning) {
        run_->process.kill();
        run_->process.waitForFinished(5000);
    }
    run_ = std::make_unique<Run>();
    Run *r = run_.get();
    r->done = std::move(done);
    r->context = &context_;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVIX_SQL_PASSWORD"), request.password);
    r->process.setProcessEnvironment(env);
    r->process.setWorkingDirectory(request.workingDir);
    r->process.setStandardInputFile(QProcess::nullDevice());
    r->process.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&r->process, &QProcess::errorOccurred, [r](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            r->report({.kind = ToolOutcome::NotStarted, .errorText = r->process.errorString()});
    });
    QObject::connect(&r->process, &QProcess::finished, [r](int code, QProcess::ExitStatus status) {
        const QString err = QString::fromUtf8(r->process.readAllStandardError()).trimmed();
        if (r->timedOut)
            r->report({.kind = ToolOutcome::TimedOut, .errorText = err});
        else
            r->report({.kind = ToolOutcome::Finished,
                       .exitCode = status == QProcess::CrashExit ? -1 : code,
                       .errorText = err});
    });
    r->bound.setSingleShot(true);
    QObject::connect(&r->bound, &QTimer::timeout, [r] {
        r->timedOut = true;
        r->process.kill();
    });
    r->bound.start(request.timeoutMs);
    r->process.start(request.program, request.arguments);
}

} // namespace tovix::updater
