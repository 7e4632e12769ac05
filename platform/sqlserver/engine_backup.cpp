// BACKUP DATABASE: a copy of the last committed state.
#include "platform/sqlserver/engine_internal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <thread>

namespace tovix::sql::detail {

void SessionImpl::backup(const std::string &target)
{
    const std::string abort = "BACKUP DATABASE 正在异常终止。";
    QString file = QString::fromStdString(target).trimmed();
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:|\\\\"));
    if (file.isEmpty() || windowsPath.match(file).hasMatch())
        raise("无法打开备份设备 '" + target + "'。出现操作系统错误 3(系统找不到指定的路径。)。" + abort);
    QFileInfo info(file);
    QString abs = info.absoluteFilePath();
    QString live = QFileInfo(db_->path_).absoluteFilePath();
    QString liveCanon = QFileInfo(db_->path_).canonicalFilePath();
    QString targetCanon = info.exists() ? info.canonicalFilePath() : QString();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (abs == live + suffix || (!targetCanon.isEmpty() && targetCanon == liveCanon + suffix))
            raise("不能备份到正在使用的数据库文件 '" + target + "'。" + abort);
    }
    if (info.isDir())
        raise("无法打开备份设备 '" + target + "'。出现操作系统错误 5(拒绝访问。)。" + abort);
    QString tmp = abs + QStringLiteral(".part");
    QFile::remove(tmp);
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(tmp.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(dest);
        QFile::remove(tmp);
        raise("无法打开备份设备 '" + target + "'。出现操作系统错误 3(系统找不到指定的路径。)。" + abort);
    }
    sqlite3 *src = db_->openConnection(true);
    sqlite3_busy_handler(src, busyHandler, &guard_);
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", src, "main");
    std::string failure;
    if (!b) {
        failure = sqlite3_errmsg(dest);
    } else {
        for (;;) {
            rc = sqlite3_backup_step(b, 256);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (guard_.cancel || (guard_.hasDeadline && std::chrono::steady_clock::now() > guard_.deadline)) {
                    failure = guard_.cancel ? kCancelText : kTimeoutText;
                    break;
                }
                if (rc != SQLITE_OK)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            failure = sqlite3_errstr(rc);
            break;
        }
        sqlite3_backup_finish(b);
    }
    if (failure.empty())
        sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close_v2(src);
    sqlite3_close_v2(dest);
    if (!failure.empty()) {
        QFile::remove(tmp);
        raise("备份数据库失败: " + failure + "。" + abort);
    }
    QFile::remove(abs);
    if (!QFile::rename(tmp, abs)) {
        QFile::remove(tmp);
        raise("无法打开备份设备 '" + target + "'。出现操作系统错误 5(拒绝访问。)。" + abort);
    }
}

} // namespace tovix::sql::detail
