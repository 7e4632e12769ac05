#pragma once
// What the backup dialog decides, without a window: the backup file's name,
// the two calls of a backup (the copy alone, then its history row), the
// settings and history statements, and the second copy of the stand-alone
// edition with the check of its target.
#include "platform/basekit/forms/data_access.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace tovix::sys {

// The date stamp of the backup files: the server's date as "yyyyMMdd".
QString backupStamp(const QDateTime &serverNow);

// Whether a folder text names an existing folder where the backup is
// written (none: no folder is known to exist).
using FolderTest = std::function<bool(const QString &folder)>;
// The stand-alone edition's: a relative folder is taken in the database's
// folder.
FolderTest localFolderTest(const QString &liveDatabase);
// The edition's (net 1 stand-alone, else networked). The networked server's
// folders are not seen from the client: the path names a folder on the
// server's computer, as the server's backup rule takes it, and the server's
// BACKUP refuses a folder that is not there.
FolderTest editionFolderTest(int net, const QString &liveDatabase);

// A folder text and the stamp: the file named by the stamp inside the folder
// when the text ends in "/" or names an existing folder; else the text
// followed directly by the stamp.
QString stampedFile(const QString &folder, const QString &stamp, const FolderTest &isFolder = {});

// The first folder of the path text ("A;B": A) and the stamp (stampedFile);
// empty when there is no first folder.
QString backupFileName(const QString &pathText, const QString &stamp, const FolderTest &isFolder = {});

// The backup alone: no write may share its call, or the database's write
// turn would be held for the whole copy.
QString backupStatement(const QString &databaseName, const QString &file);
// The history row of a backup that went through.
QString backupHistorySql(const QString &file);
// The flags both calls go with: the third, no time-out.
tovix::basekit::ExecFlags backupFlags();

// The folder and the reminder interval (0 to 365 days).
QString backupSettingsSql(const QString &pathText, int days);
// One history row; the file stays.
QString deleteHistorySql(const QString &noid);
// The flags of the settings and history statements.
tovix::basekit::ExecFlags settingsFlags();

// The second copy: where it goes, and the folder it must stay under.
struct SecondCopy {
    QString folder; // the second folder as typed
    QString target; // that folder and the stamp (stampedFile)
};
// Only in the stand-alone edition (net 1), when the path text names a
// second folder that differs from the first.
std::optional<SecondCopy> secondCopyOf(int net, const QString &pathText, const QString &stamp,
                                       const FolderTest &isFolder = {});

// Copies the backup source to target, a name under folder (a relative one is
// taken in the database's folder). The target is checked by the engine's
// rule with liveDatabase as the live file and folder as the one allowed: never
// the database or its journals, only over an earlier backup. The copy is
// written under a name of its own beside the target and moved into place.
// Empty when written, else why not.
QString copyBackup(const QString &source, const QString &target, const QString &folder,
                   const QString &liveDatabase);

} // namespace tovix::sys
