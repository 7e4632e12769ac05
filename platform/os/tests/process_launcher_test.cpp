/*
 * Tests the process launcher: splitting command text, reading commands from the settings with
 * defaults, finding programs in a fake proc tree and among real processes, starting detached, and
 * swapping the launcher in use. Real processes are copies of system programs under names no other
 * process has, so isRunning cannot be misled by something already running.
 */
#include "platform/os/process_launcher.h"
#include "platform/text/ini_file.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tovix::os;

TEST(ProcessLauncher, SplitsCommandsAtBlanksKeepingQuotedWords)
{
    struct Case { const char *text; Command expected; };
    // Quotes keep blanks inside one word, and a semicolon stays part of an argument because no
    // shell runs the command; blank text gives an empty Command.
    const Case cases[] = {
        {"gnome-calculator", {"gnome-calculator", {}}},
        {"systemctl poweroff", {"systemctl", {"poweroff"}}},
        {"  xcalc   -geometry 200x300 ", {"xcalc", {"-geometry", "200x300"}}},
        {"\"/opt/my calc/calc\" -x", {"/opt/my calc/calc", {"-x"}}},
        {"sh -c \"rm x; y\"", {"sh", {"-c", "rm x; y"}}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseCommand(c.text), c.expected) << c.text;
}

TEST(ProcessLauncher, CommandsComeFromTheSettingsWithDefaults)
{
    QTemporaryDir dir;
    tovix::text::IniFile missing(dir.filePath("none.ini"));
    // A missing settings file gives the defaults.
    EXPECT_EQ(calculatorCommand(missing), parseCommand(kDefaultCalculator));
    EXPECT_EQ(shutdownCommand(missing), (Command{"systemctl", {"poweroff"}}));

    tovix::text::IniFile settings(dir.filePath("TOVIX.DLL"));
    // Written as SYS and calc but read as [sys] CALC, so names match regardless of case.
    ASSERT_TRUE(settings.writeString("SYS", "calc", "galculator --no-menu"));
    // A value of blanks counts as missing.
    ASSERT_TRUE(settings.writeString("sys", "SHUTDOWN", "  "));
    EXPECT_EQ(calculatorCommand(settings), (Command{"galculator", {"--no-menu"}}));
    EXPECT_EQ(shutdownCommand(settings), parseCommand(kDefaultShutdown));
}

TEST(ProcessLauncher, FindsProgramsByFileNameInAProcTree)
{
    QTemporaryDir proc;
    struct Entry { const char *dir; const char *cmdline; }; // "|" stands for the zero byte
    // The tree is a temporary folder this user owns, so the owner check passes. 456 is empty like
    // a zombie, self is not a number, and 789 has no closing zero byte.
    const Entry entries[] = {
        {"123", "/usr/bin/gnome-calculator|--gapplication-service|"},
        {"200", "bash|"},
        {"456", ""},                                  // a zombie
        {"self", "xcalc|"},                           // not a process number
        {"789", "/opt/tools/xcalculator"},
    };
    for (const Entry &e : entries) {
        ASSERT_TRUE(QDir(proc.path()).mkpath(e.dir));
        QFile f(proc.filePath(QString(e.dir) + "/cmdline"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(e.cmdline).replace('|', '\0'));
    }
    SystemProcessLauncher launcher(proc.path());
    struct Case { const char *program; bool running; };
    // xcalc is false because it appears only under self, and gnome is false because whole file
    // names are compared. xcalculator is found although its cmdline has no zero byte.
    const Case cases[] = {
        {"gnome-calculator", true},
        {"/usr/bin/gnome-calculator", true},
        {"/usr/local/bin/gnome-calculator", true},
        {"bash", true},
        {"xcalc", false},
        {"xcalculator", true},
        {"gnome", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(launcher.isRunning(c.program), c.running) << c.program;
}

// A copy of a system program under a name no other process has.
static QString copyProgram(const QTemporaryDir &dir, const char *system, const char *name)
{
    // Returns empty when the copy fails, which the callers assert against.
    const QString path = dir.filePath(name);
    if (!QFile::copy(system, path))
        return {};
    // Owner-only read, write and execute, so the copy can be run.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(ProcessLauncher, SeesARealProcessUntilItEnds)
{
    QTemporaryDir dir;
    const QString sleeper = copyProgram(dir, "/bin/sleep", "tovix-sleeper-under-test");
    ASSERT_FALSE(sleeper.isEmpty());
    SystemProcessLauncher launcher;
    // Before the start, no process has the copy's name.
    EXPECT_FALSE(launcher.isRunning(sleeper));
    QProcess p;
    p.start(sleeper, {"30"});
    ASSERT_TRUE(p.waitForStarted());
    // Asked by bare file name, while the process was started by full path.
    EXPECT_TRUE(launcher.isRunning("tovix-sleeper-under-test"));
    p.kill();
    // waitForFinished reaps the killed process, so its folder leaves the proc tree.
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_FALSE(launcher.isRunning("tovix-sleeper-under-test"));
}

TEST(ProcessLauncher, StartsDetachedAndReportsWhatCannotStart)
{
    QTemporaryDir dir;
    const QString toucher = copyProgram(dir, "/bin/touch", "tovix-toucher");
    ASSERT_FALSE(toucher.isEmpty());
    SystemProcessLauncher launcher;
    const QString made = dir.filePath("made");
    EXPECT_TRUE(launcher.startDetached({toucher, {made}}));
    // The detached process runs on its own, so the test waits up to 100 × 20 ms = 2 s for its
    // file.
    for (int i = 0; i < 100 && !QFile::exists(made); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(made));

    // A successful start leaves no error text.
    EXPECT_TRUE(launcher.errorString().isEmpty());

    // What cannot start says why.
    EXPECT_FALSE(launcher.startDetached({dir.filePath("no-such-program"), {}}));
    EXPECT_FALSE(launcher.errorString().isEmpty());
    // An empty command fails with a text of its own.
    EXPECT_FALSE(launcher.startDetached({}));
    EXPECT_FALSE(launcher.errorString().isEmpty());
}

TEST(ProcessLauncher, TheProgramsLauncherCanBeReplacedAndPutBack)
{
    auto fake = std::make_shared<RecordingLauncher>();
    const auto previous = setProcessLauncher(fake);
    EXPECT_FALSE(processLauncher().isRunning("gnome-calculator"));
    // The fake records the start and counts gnome-calculator as running by file name, although the
    // full path was given.
    EXPECT_TRUE(processLauncher().startDetached(parseCommand("/usr/bin/gnome-calculator")));
    EXPECT_TRUE(processLauncher().isRunning("gnome-calculator"));
    ASSERT_EQ(fake->started.size(), 1);
    // Null installs a system launcher again; the previous one is restored after.
    setProcessLauncher(nullptr);
    EXPECT_NE(dynamic_cast<SystemProcessLauncher *>(&processLauncher()), nullptr);
    setProcessLauncher(previous);
}
