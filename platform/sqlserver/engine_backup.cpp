// BACKUP DATABASE: a copy of the last committed state.
#include "platform/sqlserver/backup_file.h"
#include "platform/sqlserver/engine_internal.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace tovix::sql::detail {

namespace {

// The part file and the journal SQLite keeps beside it while writing it: a
// copy that fails on a full disk leaves that journal behind.
void removePart(const QString &part)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(suffix));
}

} // namespace

// Folders backups may go to: the server's setting, else the database's
// folder and each absolute folder of sys_co.BACKPATH ("A;B": a backup
// folder and the folder of its second copy).
QStringList SessionImpl::backupFolders()
{
    if (db_->options_.backupFolders)
        return *db_->options_.backupFolders;
    QStringList folders{QFileInfo(db_->path_).absolutePath()};
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(conn_, "SELECT BACKPATH FROM sys_co", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            const QString paths = text ? QString::fromUtf8(text) : QString();
            for (const QString &piece : paths.split(QLatin1Char(';'))) {
                const QString path = piece.trimmed();
                if (path.startsWith(QLatin1Char('/')))
                    folders << path;
            }
        }
    }
    sqlite3_finalize(st);
    return folders;
}

// A copy of the last committed state, read through a connection of its
// own that holds one read snapshot for the whole copy: under WAL writers
// go on meanwhile and the copy never starts over.
void SessionImpl::backup(const std::string &database, const std::string &target)
{
    const std::string abort = "BACKUP DATABASE 正在异常终止。";
    if (!mayBackup_)
        raise("数据库 '" + database + "' 中拒绝了 BACKUP DATABASE 权限。" + abort);
    const BackupTarget t = checkBackupTarget(QString::fromStdString(target), db_->path_, backupFolders());
    if (!t.error.isEmpty())
        raise(t.error.toStdString() + abort);
    const std::string deviceError = "无法打开备份设备 '" + target + "'。出现操作系统错误 5(拒绝访问。)。" + abort;
    // A name of its own beside the target: no file already there is touched.
    QByteArray part = QFile::encodeName(t.path) + ".XXXXXX.part";
    const int fd = ::mkstemps(part.data(), 5);
    if (fd < 0)
        raise(deviceError);
    ::close(fd);
    const QString partPath = QFile::decodeName(part);
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(part.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(dest);
        removePart(partPath);
        raise(deviceError);
    }
    sqlite3 *src = db_->openConnection(true);
    sqlite3_busy_handler(src, busyHandler, &guard_);
    std::string failure;
    rc = sqlite3_exec(src, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_backup *b = rc == SQLITE_OK ? sqlite3_backup_init(dest, "main", src, "main") : nullptr;
    if (rc != SQLITE_OK) {
        failure = sqlite3_errmsg(src);
    } else if (!b) {
        failure = sqlite3_errmsg(dest);
    } else {
        for (;;) {
            rc = sqlite3_backup_step(b, 1024);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (guard_.cancel || (guard_.hasDeadline && std::chrono::steady_clock::now() > guard_.deadline)) {
                    failure = guard_.cancel ? kCancelText : kTimeoutText;
                    break;
                }
                if (rc != SQLITE_OK)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                else if (backupStepHook())
                    backupStepHook()();
                continue;
            }
            failure = sqlite3_errstr(rc);
            break;
        }
        sqlite3_backup_finish(b);
    }
    sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(src);
    if (failure.empty()) {
        const std::string mark = "PRAGMA journal_mode=DELETE; PRAGMA application_id=" + std::to_string(kBackupMark);
        if (sqlite3_exec(dest, mark.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            failure = sqlite3_errmsg(dest);
    }
    sqlite3_close_v2(dest);
    if (!failure.empty()) {
        removePart(partPath);
        raise("备份数据库失败: " + failure + "。" + abort);
    }
    // An earlier backup is replaced; a file that came meanwhile is not.
    const QByteArray final = QFile::encodeName(t.path);
    const int moved = t.replaces ? ::rename(part.constData(), final.constData())
                                 : ::renameat2(AT_FDCWD, part.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE);
    if (moved != 0) {
        removePart(partPath);
        raise(deviceError);
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(t.path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace tovix::sql::detail
