#pragma once
// The package's SQL script: which one, whether it runs on this machine, the
// arguments of tovix-sql, and what its answer means.
//
// The script runs with NET 1 (the database file named by [sys] DBFILE) or with
// NET 0 while the data server runs on this machine (through that server);
// otherwise the scripts are deleted unrun. tovix-sql is never deleted.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tovix::updater {

inline constexpr const char *kDefaultAdministratorPassword = "PLOKMIJNU";
inline constexpr const char *kTrustedConnectionRefusal =
    "数据服务器不支持信任连接 (connmode=1 而没有 Security Info): 请在 TOVIX.DLL 的 [adoconnstring] "
    "中设置 Security Info 和用户, 或不用 connmode=1。";

// The settings the script's run depends on, read from TOVIX.DLL.
struct ScriptSettings {
    int net = 1;
    int connmode = 0;
    QString securityInfo;
    QString serverName = QStringLiteral("sa");
    QString userId = QStringLiteral("sa");
    QString password;  // [adoconnstring] Password, deciphered
    QString administratorPassword = QString::fromLatin1(kDefaultAdministratorPassword);  // [sys] SAPASSWORD
    int dataPort = 8601;    // [Login] DATAPORT
    QString databaseFile;   // [sys] DBFILE, absolute
};

ScriptSettings readScriptSettings(const QString &programDir);

// tovix-sql's arguments for the script; the password goes in its variable
// TOVIX_SQL_PASSWORD. A refusal means nothing may run.
struct ScriptCommand {
    QStringList arguments;
    QString password;
    QString refusal;
};

ScriptCommand scriptCommand(const ScriptSettings &settings, const QString &script);

// Whether the data server runs on this machine: its instance lock, probed in
// [Server] LOCKDIR of tovix-dataserver.ini in the program folder, else in the
// lock's default folder.
bool dataServerRunsHere(const QString &programDir);

// What the script step does.
struct ScriptPlan {
    enum Action {
        Nothing,     // no script, or no tovix-sql: the script stays
        DeleteUnrun, // the edition says the script is not for this machine
        Refuse,      // no way to run it (command.refusal)
        Run,
    } action = Nothing;
    QString tool;      // tovix-sql of the program folder
    QStringList scripts;  // the chosen script and update.sql, deleted after a run
    ScriptCommand command;
};

ScriptPlan planUpdateScript(const QString &programDir, bool serverHere);

// How a run of tovix-sql ended.
struct ToolOutcome {
    enum Kind { Finished, NotStarted, TimedOut } kind = NotStarted;
    int exitCode = -1;
    QString errorText;  // standard error, or why it did not start
};

// Deletes the plan's scripts when they ran (exit 0 or 1) and answers the
// failure text for the message, empty when the apply goes on.
QString finishUpdateScript(const ScriptPlan &plan, const ToolOutcome &outcome);

void deleteScripts(const QStringList &scripts);

// Runs tovix-sql: the program folder as working folder, the password in
// TOVIX_SQL_PASSWORD (always set), standard input closed.
struct ToolRequest {
    QString program;
    QStringList arguments;
    QString workingDir;
    QString password;
    int timeoutMs = 30 * 60 * 1000;  // then the tool is stopped
};

class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    // done is called once, later, on the caller's thread.
    virtual void start(const ToolRequest &request, std::function<void(const ToolOutcome &)> done) = 0;
};

// The real runner: QProcess, awaited through the event loop.
class ProcessScriptRunner : public ScriptRunner {
public:
    ProcessScriptRunner();
    ~ProcessScriptRunner() override;
    void start(const ToolRequest &request, std::function<void(const ToolOutcome &)> done) override;

private:
    struct Run;
    QObject context_;
    std::unique_ptr<Run> run_;
};

} // namespace tovix::updater
