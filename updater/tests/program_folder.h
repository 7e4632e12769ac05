#pragma once
// A temporary program folder for the updater's tests: settings, scripts, the
// real tovix-sql (linked in) and a test database made once per run.
#include "platform/basekit/messages.h"
#include "platform/os/process_launcher.h"
#include "platform/text/ini_file.h"
#include "updater/tests/package_builder.h"
#include "updater/updater.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tovix::updater::testing {

inline constexpr const char *kAdminPassword = "admin-pw";

// tovix-sql run by the test itself.
struct ToolResult {
    int code = -1;
    QString out, err;
};

inline ToolResult runTool(const QStringList &args, const QString &password = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TOVIX_SQL_PASSWORD"), password);
    p.setProcessEnvironment(e);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(TOVIX_SQL_PROGRAM), args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A database made by tovix-sql --init, once; each test copies it.
inline QString templateDatabase()
{
    static QTemporaryDir dir;
    static QString made;
    if (made.isEmpty()) {
        const QString db = dir.filePath(QStringLiteral("template.db"));
        const ToolResult r = runTool({"--db", db, "--init", "--admin-password", QString::fromLatin1(kAdminPassword)});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        made = db;
    }
    return made;
}

// The rows of `select` on a database file, one line each ("" when it failed).
inline QString rowsOf(const QString &database, const QString &select)
{
    const ToolResult r = runTool({"--db", database, "-Q", select});
    return r.code == 0 ? r.out : QString();
}

class ProgramFolder {
public:
    ProgramFolder()
    {
        EXPECT_TRUE(dir_.isValid());
    }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    tovix::text::IniFile settings() const { return tovix::text::IniFile(file(QStringLiteral("TOVIX.DLL"))); }
    void set(const char *section, const char *key, const QString &value)
    {
        EXPECT_TRUE(settings().writeString(QString::fromLatin1(section), QString::fromLatin1(key), value));
    }
    // The real tovix-sql, linked into the folder.
    void installTool() { EXPECT_TRUE(QFile::link(QStringLiteral(TOVIX_SQL_PROGRAM), file(QStringLiteral("tovix-sql")))); }
    // A stand-in program of the folder: a shell script.
    void installScript(const QString &name, const QByteArray &body)
    {
        const QString f = file(name);
        EXPECT_TRUE(writeFile(f, "#!/bin/sh\n" + body + "\n"));
        QFile::setPermissions(f, QFile::permissions(f) | QFile::ExeOwner | QFile::ExeUser);
    }
    // A copy of the test database at name.
    QString copyDatabase(const QString &name = QStringLiteral("tovix.db"))
    {
        const QString db = file(name);
        QDir().mkpath(QFileInfo(db).absolutePath());
        EXPECT_TRUE(QFile::copy(templateDatabase(), db));
        return db;
    }
    void write(const QString &name, const QByteArray &bytes) { EXPECT_TRUE(writeFile(file(name), bytes)); }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }

private:
    QTemporaryDir dir_;
};

// The launcher and message sink an updater test watches.
struct Watch {
    std::shared_ptr<tovix::os::RecordingLauncher> launcher = std::make_shared<tovix::os::RecordingLauncher>();
    std::shared_ptr<tovix::os::ProcessLauncher> previous = tovix::os::setProcessLauncher(launcher);
    tovix::basekit::ScopedRecordingSink messages;
    ~Watch() { tovix::os::setProcessLauncher(previous); }
    bool startedNext() const { return !launcher->started.isEmpty(); }
};

inline UpdaterTimings shortTimings()
{
    UpdaterTimings t;
    t.autoStartPauseMs = 0;
    t.afterTcpPauseMs = 0;
    t.afterScriptStartMs = 0;
    t.connectTimeoutMs = 2000;
    t.tcpIdleTimeoutMs = 300;
    t.httpTransferTimeoutMs = 300;
    t.scriptTimeoutMs = 60000;
    return t;
}

// Runs the apply step to its end; true when the next program started.
inline bool apply(Updater &u)
{
    QSignalSpy done(&u, &Updater::applyFinished);
    u.Button2Click();
    if (done.isEmpty()) {
        EXPECT_TRUE(done.wait(90000));
    }
    return !done.isEmpty() && done.first().first().toBool();
}

// Runs the download to its end; true when it succeeded.
inline bool download(Updater &u)
{
    QSignalSpy done(&u, &Updater::downloadFinished);
    u.BitBtn1Click();
    if (done.isEmpty()) {
        EXPECT_TRUE(done.wait(20000));
    }
    return !done.isEmpty() && done.first().first().toBool();
}

} // namespace tovix::updater::testing
