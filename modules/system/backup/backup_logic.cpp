#include "modules/system/backup/backup_logic.h"

#include "platform/basekit/utils.h"
#include "platform/sqlserver/backup_file.h"
#include "platform/sqltext/sql_literal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tovix::sys {

using tovix::basekit::ExecFlags;
using tovix::sqltext::QuotedStr;

QString backupStamp(const QDateTime &serverNow) { return serverNow.toString(QStringLiteral("yyyyMMdd")); }

FolderTest localFolderTest(const QString &liveDatabase)
{
    const QString base = liveDatabase.isEmpty() ? QDir::currentPath() : QFileInfo(liveDatabase).absolutePath();
    return [base](const QString &folder) { return QFileInfo(QDir(base).absoluteFilePath(folder.trimmed())).isDir(); };
}

FolderTest editionFolderTest(int net, const QString &liveDatabase)
{
    if (net == 1)
        return localFolderTest(liveDatabase);
    return [](const QString &) { return true; };
}

QString stampedFile(const QString &folder, const QString &stamp, const FolderTest &isFolder)
{
    if (folder.endsWith(u'/'))
        return folder + stamp;
    if (isFolder && isFolder(folder))
        return folder + u'/' + stamp;
    return folder + stamp;
}

QString backupFileName(const QString &pathText, const QString &stamp, const FolderTest &isFolder)
{
    const QString folder = tovix::basekit::getno(pathText, QStringLiteral(";"), 1);
    return folder.isEmpty() ? QString() : stampedFile(folder, stamp, isFolder);
}

QString backupStatement(const QString &databaseName, const QString &file)
{
    return QStringLiteral("BACKUP DATABASE  ") + databaseName + QStringLiteral(" To DISK = ") + QuotedStr(file) +
           QStringLiteral(" with init;");
}

QString backupHistorySql(const QString &file)
{
    return QStringLiteral("insert into sys_back (bdate, path) values(getdate(),") + QuotedStr(file) +
           QStringLiteral(")");
}

ExecFlags backupFlags() { return ExecFlags{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = true, .flag4 = true}; }

QString backupSettingsSql(const QString &pathText, int days)
{
    return QStringLiteral("update sys_co set backday=") + tovix::sqltext::sqlInt(days) + QStringLiteral(",backpath=") +
           QuotedStr(pathText);
}

QString deleteHistorySql(const QString &noid) { return QStringLiteral("delete sys_back where noid=") + QuotedStr(noid); }

ExecFlags settingsFlags() { return ExecFlags{.mark = 0, .flag1 = false, .flag2 = true, .flag3 = false, .flag4 = true}; }

std::optional<SecondCopy> secondCopyOf(int net, const QString &pathText, const QString &stamp,
                                       const FolderTest &isFolder)
{
    if (net != 1)
        return std::nullopt;
    const QString first = tovix::basekit::getno(pathText, QStringLiteral(";"), 1);
    const QString second = tovix::basekit::getno(pathText, QStringLiteral(";"), 2);
    if (second.isEmpty() || second == first)
        return std::nullopt;
    return SecondCopy{second, stampedFile(second, stamp, isFolder)};
}

QString copyBackup(const QString &source, const QString &target, const QString &folder, const QString &liveDatabase)
{
    if (liveDatabase.isEmpty())
        return QStringLiteral("没有单机版的数据库文件");
    const QDir databaseFolder = QFileInfo(liveDatabase).absoluteDir();
    const tovix::sql::BackupTarget t =
        tovix::sql::checkBackupTarget(target, liveDatabase, {databaseFolder.absoluteFilePath(folder.trimmed())});
    if (!t.error.isEmpty())
        return t.error;
    QFile from(databaseFolder.absoluteFilePath(source));
    if (!from.open(QIODevice::ReadOnly))
        return from.errorString();
    // A name of its own beside the target: no file already there is touched.
    QByteArray part = QFile::encodeName(t.path) + ".XXXXXX.part";
    const int fd = ::mkstemps(part.data(), 5);
    if (fd < 0)
        return QStringLiteral("无法写入 ") + t.path;
    const QString partPath = QFile::decodeName(part);
    QFile to;
    if (!to.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(partPath);
        return QStringLiteral("无法写入 ") + t.path;
    }
    bool written = true;
    while (written && !from.atEnd()) {
        const QByteArray chunk = from.read(1 << 20);
        written = !chunk.isEmpty() && to.write(chunk) == chunk.size();
    }
    written = written && to.flush() && ::fsync(to.handle()) == 0;
    const QString why = to.errorString();
    to.close();
    if (!written || std::rename(part.constData(), QFile::encodeName(t.path).constData()) != 0) {
        QFile::remove(partPath);
        return why.isEmpty() ? QStringLiteral("无法写入 ") + t.path : why;
    }
    return {};
}

} // namespace tovix::sys
