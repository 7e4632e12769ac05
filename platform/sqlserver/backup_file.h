#pragma once
// Where BACKUP DATABASE may write, decided before anything is written: only
// under the allowed folders, never over the live database (by device and
// inode, whatever path names it) and never over a file that is not an
// earlier backup.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tovix::sql {

// A finished backup carries this SQLite application id ("TVXB"), so a later
// backup may replace it and nothing else.
constexpr std::uint32_t kBackupMark = 0x54565842;

struct BackupTarget {
    QString path;          // the backup's absolute path, its folder resolved
    QString error;         // why it may not be written; empty when it may
    bool replaces = false; // an earlier backup is there and will be replaced
};

// target: the path as given (relative to the database's folder when not
// absolute); database: the live database file; folders: where backups may go.
BackupTarget checkBackupTarget(const QString &target, const QString &database, const QStringList &folders);

// True when path is a regular file (not a link) holding a finished backup.
bool isEarlierBackup(const QString &path);

} // namespace tovix::sql
