/*
 * Decides whether BACKUP DATABASE may write a given path. It rejects Windows-style paths and
 * resolves the rest against the live database's folder. The folder must lie under an allowed
 * folder. Any name reaching the live database or its -wal, -shm or -journal file is refused, and
 * an existing file may be replaced only when isEarlierBackup finds the backup mark in its SQLite
 * header. Each refusal returns at once with error set.
 */
#include "platform/sqlserver/backup_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovix::sql {
namespace {

// With follow false, lstat describes a symbolic link itself rather than its target.
bool statOf(const QString &path, struct stat *st, bool follow = true)
{
    const QByteArray p = QFile::encodeName(path);
    return (follow ? ::stat(p.constData(), st) : ::lstat(p.constData(), st)) == 0;
}

// Two paths are the same file when device and inode match, however they are spelled.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The empty suffix stands for the database file itself.
const char *const kLiveSuffixes[] = {"", "-wal", "-shm", "-journal"};

} // namespace

bool isEarlierBackup(const QString &path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link is never taken for a backup.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    unsigned char header[100] = {};
    // A failed fstat, a non-regular file or fewer than 100 bytes all count as not a backup.
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, header, sizeof header) == ssize_t(sizeof header);
    ::close(fd);
    // The 16 bytes compared include the string's terminating NUL, as the SQLite header stores it.
    if (!read || std::memcmp(header, "SQLite format 3", 16) != 0)
        return false;
    // Bytes 68 to 71 of the SQLite header hold the application id, big-endian.
    const std::uint32_t id = std::uint32_t(header[68]) << 24 | std::uint32_t(header[69]) << 16 |
                             std::uint32_t(header[70]) << 8 | std::uint32_t(header[71]);
    return id == kBackupMark;
}

BackupTarget checkBackupTarget(const QString &target, const QString &database, const QStringList &folders)
{
    BackupTarget t;
    const QString given = target.trimmed();
    const QString device = QStringLiteral("无法打开备份设备 '%1'。").arg(target);
    // A leading drive letter or any backslash marks a Windows path, which gets the path-not-found
    // error.
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:|\\\\"));
    if (given.isEmpty() || windowsPath.match(given).hasMatch()) {
        t.error = device + QStringLiteral("出现操作系统错误 3(系统找不到指定的路径。)。");
        return t;
    }
    const QFileInfo live(database);
    // A relative target is resolved against the live database's folder, while an absolute one
    // stands as given.
    const QFileInfo info(QDir(live.absolutePath()).absoluteFilePath(given));
    const QString name = info.fileName();
    // canonicalFilePath is empty when the folder does not exist, which leads to the path-not-found
    // error below.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || given.endsWith(QLatin1Char('/'))) {
        t.error = device + QStringLiteral("出现操作系统错误 5(拒绝访问。)。");
        return t;
    }
    if (folder.isEmpty()) {
        t.error = device + QStringLiteral("出现操作系统错误 3(系统找不到指定的路径。)。");
        return t;
    }
    t.path = QDir(folder).filePath(name);

    bool inside = false;
    QStringList allowed;
    for (const QString &f : folders) {
        const QString c = QFileInfo(f).canonicalFilePath();
        if (c.isEmpty())
            continue;
        allowed << c;
        // The slash is added before the prefix test, so an allowed /backups does not admit
        // /backups2/x.
        if (folder == c || folder.startsWith(c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/')))
            inside = true;
    }
    if (!inside) {
        t.error = device + QStringLiteral("备份只能写到允许的备份文件夹下: %1。")
                               .arg(allowed.isEmpty() ? QStringLiteral("(无)") : allowed.join(QStringLiteral(", ")));
        return t;
    }

    // The live files by device and inode: a link, a second mount or another
    // spelling of the path names the same file.
    const QString liveText = QStringLiteral("不能备份到正在使用的数据库文件 '%1'。").arg(target);
    struct stat st {}, link {}, dir {}, liveDir {};
    // exists uses lstat, so a dangling link still counts as present; reaches follows the link to
    // its target.
    const bool exists = statOf(t.path, &link, false);
    const bool reaches = statOf(t.path, &st);
    for (const char *suffix : kLiveSuffixes) {
        struct stat l {};
        if (reaches && statOf(live.absoluteFilePath() + QLatin1String(suffix), &l) && sameFile(st, l)) {
            t.error = liveText;
            return t;
        }
    }
    // The live database's own journal names, before they exist.
    if (statOf(folder, &dir) && statOf(live.absolutePath(), &liveDir) && sameFile(dir, liveDir)) {
        for (const char *suffix : kLiveSuffixes) {
            if (name == live.fileName() + QLatin1String(suffix)) {
                t.error = liveText;
                return t;
            }
        }
    }
    if (exists) {
        // A directory at the path, even one reached through a link, is refused.
        if (reaches && S_ISDIR(st.st_mode)) {
            t.error = device + QStringLiteral("出现操作系统错误 5(拒绝访问。)。");
            return t;
        }
        if (!isEarlierBackup(t.path)) {
            t.error = device + QStringLiteral("该文件已存在且不是以前的备份,不会覆盖它。");
            return t;
        }
        t.replaces = true;
    }
    return t;
}

} // namespace tovix::sql
