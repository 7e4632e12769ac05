/*
 * Checks, without any form, how command-line arguments turn into start options, where the
 * stand-alone database file comes from, and the file names and texts the error log writes.
 */
#include "cashier/till/error_log.h"
#include "cashier/app/start_options.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

using namespace tovix::cashier;

TEST(StartOptions, CommandLine)
{
    struct Case {
        QStringList args;
        std::optional<int> net;
        QString db;     // relative to the current folder
        QString server;
        QString error;
        bool help = false;
    };
    // Net stays unset without --db or --server. --db gives 1 and --server 0; with both, --db wins
    // and the server text is dropped. A missing or empty value, or an unknown option, is reported
    // as error by the option's name.
    const Case cases[] = {
        {{"p"}, std::nullopt, "", "", ""},
        {{"p", "--db", "demo.db"}, 1, "demo.db", "", ""},
        {{"p", "--server", "10.0.0.5,9000"}, 0, "", "10.0.0.5,9000", ""},
        {{"p", "--server", "h", "--db", "x.db"}, 1, "x.db", "", ""},
        {{"p", "--db"}, std::nullopt, "", "", "--db"},
        {{"p", "--db", ""}, std::nullopt, "", "", "--db"},
        {{"p", "--user", "01"}, std::nullopt, "", "", "--user"},
        {{"p", "--help"}, std::nullopt, "", "", "", true},
    };
    for (const Case &c : cases) {
        const StartOptions o = parseStartOptions(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(o.net, c.net);
        // A relative --db path is made absolute against the current folder.
        EXPECT_EQ(o.databaseFile, c.db.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.db));
        EXPECT_EQ(o.serverText, c.server);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.help, c.help);
    }
}

TEST(StartOptions, StandAloneDatabaseFromTheSettingsFile)
{
    QTemporaryDir dir;
    // Without a settings file the database is tovix.db in the program folder. A dbfile key under
    // [SYS] is taken relative to that folder, and a database given on the command line overrides
    // both.
    EXPECT_EQ(standAloneDatabase({}, dir.path()), QDir(dir.path()).filePath("tovix.db"));
    QFile f(dir.filePath("TOVIX.DLL"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SYS]\r\ndbfile=data/shop.db\r\n");
    f.close();
    EXPECT_EQ(standAloneDatabase({}, dir.path()), QDir(dir.path()).filePath("data/shop.db"));
    StartOptions o;
    o.databaseFile = "/srv/x.db";
    EXPECT_EQ(standAloneDatabase(o, dir.path()), "/srv/x.db");
}

TEST(ErrorLog, FileNamesAndTexts)
{
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 1));
    EXPECT_EQ(errorLogFile("/till", at.date()), "/till/LOG/POS20260307.TXT");
    EXPECT_EQ(screenShotFile("/till"), "/till/LOG/Err.jpg");
    EXPECT_EQ(errorLogLine(at, "boom"), "2026-03-07 09:05:01\r\nMainform\r\nErrmsg:boom\r\n");
    // The pane entry separates its tag, its rule line and the class with '\r', and puts "\r\n"
    // before the message.
    EXPECT_EQ(errorPaneEntry(100, at, "EDivByZero", "x"),
              "100\r-------------------------------- ERROR --------------------------------2026-03-07 09:05:01\r"
              "EDivByZero\r\nx");
}
