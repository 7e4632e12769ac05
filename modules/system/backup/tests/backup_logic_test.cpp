// The backup's decisions without a window: the file name, the statements of
// its calls, the second copy's decision and the copy itself, checked by the
// engine's rule.
#include "modules/system/backup/backup_logic.h"

#include "platform/sqlserver/backup_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tovix::sys;

namespace {

const QString kStamp = QStringLiteral("20240131");

TEST(BackupLogic, TheStampIsTheServersDate)
{
    EXPECT_EQ(backupStamp(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59))), kStamp);
    EXPECT_EQ(backupStamp(QDateTime(QDate(2026, 12, 1), QTime(0, 0))), QStringLiteral("20261201"));
}

// A folder that exists gets the file inside it, with or without its closing
// "/"; a text that names no folder is the start of the file's name.
TEST(BackupLogic, TheFileGoesInsideTheFirstFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("db/bak"));
    const QString live = root.filePath("db/RV.db");
    const QString r = root.path();
    const struct {
        QString path, file;
    } cases[] = {
        {r + "/db/bak/", r + "/db/bak/20240131"},
        {r + "/db/bak", r + "/db/bak/20240131"}, // an existing folder without its "/"
        {r + "/db/bak/tovix", r + "/db/bak/tovix20240131"}, // no such folder: a name's start
        {r + "/db/bak;/mnt/copy/", r + "/db/bak/20240131"},
        {"bak", "bak/20240131"},   // in the database's folder
        {"bak/", "bak/20240131"},
        {"old", "old20240131"},
        {"", ""},
        {";/mnt/copy/", ""},
    };
    const FolderTest isFolder = localFolderTest(live);
    for (const auto &c : cases)
        EXPECT_EQ(backupFileName(c.path, kStamp, isFolder), c.file) << c.path.toStdString();
    // Without a folder test: the closing "/" alone.
    EXPECT_EQ(backupFileName(r + "/db/bak", kStamp), r + "/db/bak20240131");
    // The networked edition: the first folder is a folder on the server's
    // computer, whatever this computer holds; the server's BACKUP checks it.
    const FolderTest onServer = editionFolderTest(0, QString());
    for (const QString &typed : {QString("/srv/bak"), QString("/srv/bak/"), r + "/db/bak"})
        EXPECT_EQ(backupFileName(typed, kStamp, onServer), QString(typed).remove(QRegularExpression("/$")) + "/20240131")
            << typed.toStdString();
    EXPECT_EQ(backupFileName(r + "/db/bak/tovix", kStamp, editionFolderTest(1, live)), r + "/db/bak/tovix20240131");
    const auto copy = secondCopyOf(1, r + "/a/;" + r + "/db/bak", kStamp, isFolder);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->target, r + "/db/bak/20240131");
}

TEST(BackupLogic, StatementsQuoteWhatWasTyped)
{
    EXPECT_EQ(backupStatement("RV", "/var/bak/20240131"),
              QStringLiteral("BACKUP DATABASE  RV To DISK = '/var/bak/20240131' with init;"));
    EXPECT_EQ(backupStatement("RV", "/var/o'k/20240131"),
              QStringLiteral("BACKUP DATABASE  RV To DISK = '/var/o''k/20240131' with init;"));
    EXPECT_EQ(backupHistorySql("/var/o'k/20240131"),
              QStringLiteral("insert into sys_back (bdate, path) values(getdate(),'/var/o''k/20240131')"));
    EXPECT_EQ(backupSettingsSql("/var/o'k/;/mnt/b/", 365),
              QStringLiteral("update sys_co set backday=365,backpath='/var/o''k/;/mnt/b/'"));
    EXPECT_EQ(deleteHistorySql("7"), QStringLiteral("delete sys_back where noid='7'"));
    // The backup runs without a time-out; the other statements with one.
    EXPECT_TRUE(backupFlags().flag3);
    EXPECT_FALSE(settingsFlags().flag3);
    EXPECT_EQ(backupFlags().mark, 0);
}

TEST(BackupLogic, ASecondCopyOnlyStandAloneIntoADifferentSecondFolder)
{
    const struct {
        const char *path;
        int net;
        const char *target; // nullptr: no copy
    } cases[] = {
        {"/a/;/b/", 1, "/b/20240131"},
        {"/a/;/a/", 1, nullptr},
        {"/a/", 1, nullptr},
        {"/a/;", 1, nullptr},
        {"/a/;/b/", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const auto copy = secondCopyOf(c.net, QString::fromUtf8(c.path), kStamp);
        ASSERT_EQ(copy.has_value(), c.target != nullptr);
        if (c.target) {
            EXPECT_EQ(copy->target, QString::fromUtf8(c.target));
            EXPECT_EQ(copy->folder, QStringLiteral("/b/"));
        }
    }
}

// A finished backup as the engine marks it, with a body of its own.
QByteArray backupBytes(const QByteArray &body)
{
    QByteArray header(100, '\0');
    header.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    const quint32 id = tovix::sql::kBackupMark;
    header[68] = char(id >> 24);
    header[69] = char(id >> 16);
    header[70] = char(id >> 8);
    header[71] = char(id);
    return header + body;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

TEST(BackupLogic, TheSecondCopyGoesOnlyWhereTheEnginesRuleAllows)
{
    struct Case {
        const char *name;
        const char *folder; // under the fixture's root; "db" is the database's folder
        const char *name2;  // the copy's file name there
        const char *before; // what the target holds first; nullptr: nothing
        bool earlier;       // that is an earlier backup
        bool copied;
    };
    const Case cases[] = {
        {"a new file", "second", "20240131", nullptr, false, true},
        {"an earlier backup is replaced", "second", "20240131", "old", true, true},
        {"a file that is no backup is left alone", "second", "20240131", "notes", false, false},
        {"the live database", "db", "shop.db", nullptr, false, false},
        {"the live database's journal", "db", "shop.db-wal", nullptr, false, false},
        {"a missing folder", "none", "20240131", nullptr, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QDir(root.path()).mkpath("db");
        QDir(root.path()).mkpath("first");
        QDir(root.path()).mkpath("second");
        const QString live = root.filePath("db/shop.db");
        write(live, "live database");
        const QString source = root.filePath("first/20240131");
        const QByteArray backup = backupBytes("the backup");
        write(source, backup);
        const QString folder = root.filePath(c.folder) + "/";
        const QString target = folder + c.name2;
        if (c.before)
            write(target, c.earlier ? backupBytes(c.before) : QByteArray(c.before));
        const QByteArray was = contents(target);

        const QString why = copyBackup(source, target, folder, live);
        EXPECT_EQ(why.isEmpty(), c.copied) << why.toStdString();
        EXPECT_EQ(contents(target), c.copied ? backup : was);
        EXPECT_EQ(contents(live), QByteArray("live database"));
        EXPECT_EQ(contents(source), backup);
        for (const char *sub : {"db", "first", "second"})
            EXPECT_TRUE(QDir(root.filePath(sub)).entryList({"*.part"}, QDir::Files).isEmpty()) << sub;
    }
}

TEST(BackupLogic, TheSecondCopyNeedsTheStandAloneDatabase)
{
    QTemporaryDir root;
    write(root.filePath("b"), backupBytes("x"));
    EXPECT_FALSE(copyBackup(root.filePath("b"), root.filePath("c"), root.path(), QString()).isEmpty());
    EXPECT_FALSE(QFile::exists(root.filePath("c")));
}

} // namespace
