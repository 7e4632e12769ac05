#pragma once
// Starting other programs from the till (the calculator, the machine's
// shutdown) and asking whether one of them already runs.
//
// The commands come from the settings file: a program and its arguments
// split at blanks, double quotes keeping blanks inside a word; no shell runs
// them. Typed input never becomes a command.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace tovix::text {
class IniFile;
}

namespace tovix::os {

struct Command {
    QString program;
    QStringList arguments;
    bool isEmpty() const { return program.isEmpty(); }
    friend bool operator==(const Command &, const Command &) = default;
};

// "prog -a \"two words\"" -> {"prog", {"-a", "two words"}}; "" gives an empty command.
Command parseCommand(const QString &text);

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program detached from the till (it outlives the till); false
    // when it could not be started or the command is empty.
    virtual bool startDetached(const Command &command) = 0;
    // Why the last start that failed did not start (the system's text).
    virtual QString errorString() const = 0;
    // True when a process of this user runs a program of that file name
    // ("/usr/bin/gnome-calculator" and "gnome-calculator" are one kind).
    virtual bool isRunning(const QString &program) const = 0;
};

// The real one: QProcess, and the processes listed under a /proc tree.
class SystemProcessLauncher : public ProcessLauncher {
public:
    explicit SystemProcessLauncher(const QString &procRoot = QStringLiteral("/proc"));
    bool startDetached(const Command &command) override;
    QString errorString() const override { return error_; }
    bool isRunning(const QString &program) const override;

private:
    QString procRoot_;
    QString error_;
};

// Test fake: records what was started; a started program counts as running.
class RecordingLauncher : public ProcessLauncher {
public:
    bool startDetached(const Command &command) override;
    QString errorString() const override { return startSucceeds ? QString() : failure; }
    bool isRunning(const QString &program) const override;

    QList<Command> started;
    QStringList running;      // file names of programs taken as running
    bool startSucceeds = true;
    QString failure = QStringLiteral("No such file or directory"); // the reason given when a start fails
};

// The launcher the program uses (the system one unless replaced).
ProcessLauncher &processLauncher();
// Replaces it (null puts the system one back); answers the previous one.
std::shared_ptr<ProcessLauncher> setProcessLauncher(std::shared_ptr<ProcessLauncher> launcher);

// The calculator the till opens: [sys] CALC of the settings file,
// kDefaultCalculator when missing or empty.
Command calculatorCommand(const text::IniFile &settings);
// The machine's shutdown: [sys] SHUTDOWN, kDefaultShutdown when missing or empty.
Command shutdownCommand(const text::IniFile &settings);

inline constexpr const char *kDefaultCalculator = "gnome-calculator";
inline constexpr const char *kDefaultShutdown = "systemctl poweroff";

} // namespace tovix::os
