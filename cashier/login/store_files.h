#pragma once
// The local store on disk: the file and SQLite's journal files beside it
// ("-wal", "-shm", "-journal"), which belong to it; a store copied or
// replaced without them is not the same store.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tovix::cashier {

// "", "-wal", "-shm", "-journal".
const QStringList &storeFileSuffixes();

struct StoreFileResult {
    bool ok = false;
    QString path;  // the copy made
    QString error;
};

// Copies the store with its journal files to store + "yyyyMMddhhmmss" (a copy
// of that name is replaced). A store that does not exist is an error.
StoreFileResult copyStoreAside(const QString &storePath, const QDateTime &now);

// Puts the spare store (with its journal files) in the store's place; the
// store's own journal files go, so none is replayed into the spare. Without
// the spare, or when it cannot be copied, the store is left as it was.
StoreFileResult replaceStore(const QString &storePath, const QString &sparePath);

} // namespace tovix::cashier
