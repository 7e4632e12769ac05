/*
 * Copies the local store aside and puts a spare in its place, always treating the file and its
 * journal files as one set. The main file (empty suffix) is handled first. copyStoreAside copies
 * each existing file of the set to a time-stamped name. replaceStore stages the spare under
 * ".part" names, deletes the store's journals and then renames the staged files in.
 */
#include "cashier/login/store_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tovix::cashier {

namespace {

bool copyOver(const QString &from, const QString &to, QString *error)
{
    // QFile::copy does not overwrite an existing target, so the target is removed first.
    QFile::remove(to);
    QFile src(from);
    if (!src.copy(to)) {
        *error = QStringLiteral("%1 -> %2: %3").arg(from, to, src.errorString());
        return false;
    }
    return true;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    // std::rename is used, and errno gives the error text.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("%1 -> %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

const QStringList &storeFileSuffixes()
{
    static const QStringList s{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return s;
}

StoreFileResult copyStoreAside(const QString &storePath, const QDateTime &now)
{
    StoreFileResult r;
    r.path = storePath + now.toString(QStringLiteral("yyyyMMddhhmmss"));
    if (!QFileInfo::exists(storePath)) {
        r.error = QStringLiteral("%1 不存在").arg(storePath);
        return r;
    }
    for (const QString &s : storeFileSuffixes()) {
        const QString to = r.path + s;
        if (!QFileInfo::exists(storePath + s)) {
            QFile::remove(to); // a journal of an older copy of that name is not this store's
            continue;
        }
        // A failure returns with ok false, and any files already copied stay on disk.
        if (!copyOver(storePath + s, to, &r.error))
            return r;
    }
    r.ok = true;
    return r;
}

StoreFileResult replaceStore(const QString &storePath, const QString &sparePath)
{
    StoreFileResult r;
    r.path = storePath;
    if (!QFileInfo::exists(sparePath)) {
        r.error = QStringLiteral("%1 不存在").arg(sparePath);
        return r;
    }
    // The spare is copied beside the store first: a failed copy changes nothing.
    const QString part = storePath + QStringLiteral(".part");
    QStringList copied;
    for (const QString &s : storeFileSuffixes()) {
        if (!QFileInfo::exists(sparePath + s))
            continue;
        // On failure, every staged file and the partly written one are removed.
        if (!copyOver(sparePath + s, part + s, &r.error)) {
            for (const QString &c : copied)
                QFile::remove(part + c);
            QFile::remove(part + s);
            return r;
        }
        copied << s;
    }
    for (const QString &s : storeFileSuffixes())
        if (!s.isEmpty() && QFileInfo::exists(storePath + s) && !QFile::remove(storePath + s)) {
            r.error = QStringLiteral("%1: 无法删除").arg(storePath + s);
            for (const QString &c : copied)
                QFile::remove(part + c);
            return r;
        }
    // The store's own journals are gone, so nothing is replayed into the spare.
    if (!renameOver(part, storePath, &r.error))
        return r;
    for (const QString &s : copied)
        if (!s.isEmpty() && !renameOver(part + s, storePath + s, &r.error))
            return r;
    r.ok = true;
    return r;
}

} // namespace tovix::cashier
