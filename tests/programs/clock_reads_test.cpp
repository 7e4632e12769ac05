// One clock: each program installs it first thing, and nothing outside it
// reads the date or the time of day itself (a test pins the clock, so a read
// around it would change what the test sees when a run crosses midnight).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString source(const QString &path)
{
    QFile f(QStringLiteral(TOVIX_SOURCE_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ClockReads, EveryProgramInstallsTheClock)
{
    for (const char *main : {"cashier/main.cpp", "backoffice/main.cpp", "platform/dataserver/server_main.cpp",
                             "tools/tovix-sql/main.cpp", "tools/tovix-demo-data/main.cpp", "updater/main.cpp"}) {
        const QString text = source(QString::fromLatin1(main));
        ASSERT_FALSE(text.isEmpty()) << main;
        EXPECT_TRUE(text.contains(QStringLiteral("installClock("))) << main;
    }
}

TEST(ClockReads, OnlyTheClockReadsTheSystemTime)
{
    const QRegularExpression read(QStringLiteral("QDateTime::currentDateTime\\(\\)|QDate::currentDate\\(|QTime::currentTime\\("));
    QStringList readers;
    for (const char *folder : {"platform", "cashier", "backoffice", "lookup", "modules", "tools", "updater"}) {
        QDirIterator it(QStringLiteral(TOVIX_SOURCE_DIR "/") + QString::fromLatin1(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(int(sizeof(TOVIX_SOURCE_DIR)));
            if (path.contains(QStringLiteral("/tests/")) || path.endsWith(QStringLiteral("_test.cpp"))
                || path == QStringLiteral("platform/core/clock.cpp"))
                continue;
            if (source(path).contains(read))
                readers << path;
        }
    }
    EXPECT_TRUE(readers.isEmpty()) << readers.join(QStringLiteral(", ")).toStdString()
                                   << ": read tovix::now() or tovix::today() instead";
}

} // namespace
