/*
 * Starts other programs detached and tells whether one already runs, through one launcher that can
 * be swapped. Command text from the settings becomes a program plus arguments through
 * parseCommand. calculatorCommand and shutdownCommand fall back to built-in defaults when their
 * [sys] value is blank. SystemProcessLauncher starts programs with QProcess and answers isRunning
 * by scanning the numbered folders of a proc tree for this user's processes whose first argument
 * has the wanted file name, while RecordingLauncher only keeps lists. processLauncher and
 * setProcessLauncher share one pointer that begins as a system launcher.
 */
#include "platform/os/process_launcher.h"

#include "platform/text/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace tovix::os {

namespace {

// Programs are compared by file name only, so "/usr/bin/gnome-calculator" and "gnome-calculator"
// both give "gnome-calculator"; an empty text gives an empty name.
QString programFileName(const QString &program)
{
    return QFileInfo(program).fileName();
}

Command commandSetting(const text::IniFile &settings, const char *key, const char *def)
{
    // Trimmed, so a value of blanks only counts as missing: SHUTDOWN = "  " gives the default
    // "systemctl poweroff".
    const QString text = settings.readString(QStringLiteral("sys"), QString::fromLatin1(key)).trimmed();
    return parseCommand(text.isEmpty() ? QString::fromLatin1(def) : text);
}

std::shared_ptr<ProcessLauncher> &currentLauncher()
{
    // Created on the first call; the reference is handed out so that setProcessLauncher overwrites
    // this same pointer.
    static std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SystemProcessLauncher>();
    return launcher;
}

} // namespace

Command parseCommand(const QString &text)
{
    // Blank text splits into no words, which gives a Command with an empty program.
    QStringList words = QProcess::splitCommand(text);
    if (words.isEmpty())
        return {};
    Command c;
    c.program = words.takeFirst();
    c.arguments = words;
    return c;
}

SystemProcessLauncher::SystemProcessLauncher(const QString &procRoot) : procRoot_(procRoot) {}

bool SystemProcessLauncher::startDetached(const Command &command)
{
    // Cleared first, so errorString is empty after a success and names only the latest failure.
    error_.clear();
    if (command.isEmpty()) {
        error_ = QStringLiteral("没有指定程序");
        return false;
    }
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    if (process.startDetached())
        return true;
    error_ = process.errorString();
    return false;
}

bool SystemProcessLauncher::isRunning(const QString &program) const
{
    const QString wanted = programFileName(program);
    // An empty name matches nothing, so no scan is made.
    if (wanted.isEmpty())
        return false;
    const uint me = ::getuid();
    const QDir proc(procRoot_);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Only all-digit folders are processes; entries such as "self" are skipped.
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // Only this user's processes count.
        if (QFileInfo(proc.filePath(entry)).ownerId() != me)
            continue;
        QFile cmdline(proc.filePath(entry + QStringLiteral("/cmdline")));
        // A process that ended during the scan, or whose cmdline cannot be read, is passed over.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // argv[0], up to its terminating zero byte; a zombie's is empty.
        const QByteArray args = cmdline.read(4096);
        // For "/usr/bin/gnome-calculator\0--gapplication-service\0" the first zero byte is at 25,
        // giving "/usr/bin/gnome-calculator"; with no zero byte, all bytes read are taken.
        const QByteArray argv0 = args.left(args.indexOf('\0') < 0 ? args.size() : args.indexOf('\0'));
        if (!argv0.isEmpty() && programFileName(QString::fromLocal8Bit(argv0)) == wanted)
            return true;
    }
    return false;
}

bool RecordingLauncher::startDetached(const Command &command)
{
    started.append(command);
    // Every call is kept in started, even one that fails; a failed or empty start adds nothing to
    // running.
    if (!startSucceeds || command.isEmpty())
        return false;
    running.append(programFileName(command.program));
    return true;
}

bool RecordingLauncher::isRunning(const QString &program) const
{
    return running.contains(programFileName(program));
}

ProcessLauncher &processLauncher()
{
    return *currentLauncher();
}

std::shared_ptr<ProcessLauncher> setProcessLauncher(std::shared_ptr<ProcessLauncher> launcher)
{
    std::shared_ptr<ProcessLauncher> previous = currentLauncher();
    // Null installs a fresh SystemProcessLauncher on /proc; the old one is returned so the caller
    // can put it back.
    currentLauncher() = launcher ? std::move(launcher) : std::make_shared<SystemProcessLauncher>();
    return previous;
}

Command calculatorCommand(const text::IniFile &settings)
{
    return commandSetting(settings, "CALC", kDefaultCalculator);
}

Command shutdownCommand(const text::IniFile &settings)
{
    return commandSetting(settings, "SHUTDOWN", kDefaultShutdown);
}

} // namespace tovix::os
