#include "backoffice/host_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovix::host;

TEST(HostSettings, FileFirstThenCommandLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath("TOVIX.DLL"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[sys]\r\nNET=0\r\nDBFILE=data/shop.db\r\nYWGJ=4\r\nSK=1\r\nDEBUG=517\r\n"
                "[POS]\r\nPOSDB=SHOP\r\nserver=10.0.0.5,9000\r\n[Login]\r\nDATAPORT=8700\r\n");
    }
    struct Case {
        QStringList args;
        int net;
        QString db;      // relative to the program folder or the current folder
        QString server;
        QString user;
        QString error;
    } cases[] = {
        {{"prog"}, 0, dir.filePath("data/shop.db"), "10.0.0.5,9000", "", ""},
        {{"prog", "--db", "/tmp/x.db", "--user", "05"}, 1, "/tmp/x.db", "10.0.0.5,9000", "05", ""},
        {{"prog", "--server", "host,8601"}, 0, dir.filePath("data/shop.db"), "host,8601", "", ""},
        {{"prog", "--bogus"}, 0, dir.filePath("data/shop.db"), "10.0.0.5,9000", "", "--bogus"},
        {{"prog", "--db"}, 0, dir.filePath("data/shop.db"), "10.0.0.5,9000", "", "--db"},
    };
    for (const Case &c : cases) {
        CommandLine cmd;
        const HostSettings s = readHostSettings(dir.path(), c.args, &cmd);
        EXPECT_EQ(s.net, c.net) << c.args.join(' ').toStdString();
        EXPECT_EQ(QDir::cleanPath(s.databasePath), QDir::cleanPath(c.db));
        EXPECT_EQ(s.server, c.server);
        EXPECT_EQ(cmd.user, c.user);
        EXPECT_EQ(cmd.error, c.error);
        EXPECT_EQ(s.port, 8700);
        EXPECT_EQ(s.dbName, "SHOP");
        EXPECT_EQ(s.businessLevel, "4");
        EXPECT_TRUE(s.approval);
        EXPECT_TRUE(s.debug);
    }
}

TEST(HostSettings, DefaultsWithoutAFile)
{
    QTemporaryDir dir;
    const HostSettings s = readHostSettings(dir.path(), {"prog"}, nullptr);
    EXPECT_EQ(s.net, 1);
    EXPECT_EQ(s.databasePath, QDir(dir.path()).absoluteFilePath("tovix.db"));
    EXPECT_EQ(s.businessLevel, "2");
    EXPECT_FALSE(s.approval);
    EXPECT_FALSE(s.debug);
    EXPECT_EQ(s.dbName, "RV");
    EXPECT_EQ(s.port, 8601);
}
