/*
 * Tests the store file helpers on real files. copyStoreAside must copy the store, and whichever
 * journals exist beside it, under a name stamped with the time. replaceStore must swap in the
 * spare without leaving old journals or partial files behind. The last test builds a SQLite store
 * whose newest row lives only in its -wal. It then checks that the replaced store opens empty like
 * the spare, while the copy aside still holds the row.
 */
#include "cashier/login/store_files.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tovix::cashier;

namespace {

// Returns <missing> when the file cannot be opened, so a missing file is told apart from an empty
// one.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE only leaves this helper, so a failed open still lets the calling test go on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives the stamp 20261213080102 appended to copy names.
const QDateTime kNow(QDate(2026, 12, 13), QTime(8, 1, 2));

} // namespace

TEST(StoreFiles, CopyAsideTakesTheJournalsAlong)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("TOVIXZ");
    write(store, "main");
    write(store + "-wal", "wal");
    // An older copy of the same second with a journal the store no longer has.
    write(store + "20261213080102-shm", "stale");

    // The copy takes the name of the older copy from the same second. The stale -shm is gone
    // afterwards because the store itself has no -shm.
    const StoreFileResult r = copyStoreAside(store, kNow);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, store + "20261213080102");
    EXPECT_EQ(read(r.path), "main");
    EXPECT_EQ(read(r.path + "-wal"), "wal");
    EXPECT_FALSE(QFileInfo::exists(r.path + "-shm"));
    EXPECT_EQ(read(store), "main") << "the store itself stays";

    const StoreFileResult missing = copyStoreAside(dir.filePath("NONE"), kNow);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(StoreFiles, ReplaceWithoutSpareLeavesTheStore)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("TOVIXZ");
    write(store, "main");
    write(store + "-journal", "journal");
    // Without a spare, the replace fails before touching anything: the store and its journal stay
    // as they were and no extra file remains.
    const StoreFileResult r = replaceStore(store, dir.filePath("TOVIXZBACK"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(read(store), "main");
    EXPECT_EQ(read(store + "-journal"), "journal");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "nothing left behind";
}

namespace {

sqlite3 *openDb(const QString &path)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    return db;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

// Returns -1 when the bills table cannot be read, so a broken store is told apart from an empty
// one.
int rowCount(const QString &path)
{
    sqlite3 *db = openDb(path);
    sqlite3_stmt *st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "select count(*) from bills", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

} // namespace

// A store that stopped with its last bill still in the -wal: replaced by the
// spare, it must open as the spare (the old -wal replayed into the spare would
// bring the old rows back or break the file); the copy aside keeps the bill.
TEST(StoreFiles, ReplacedStoreOpensAsTheSpare)
{
    QTemporaryDir dir, running;
    const QString store = dir.filePath("TOVIXZ");
    const QString spare = dir.filePath("TOVIXZBACK");
    // The spare is created in WAL mode with an empty bills table, then copied to serve as the
    // running store.
    sqlite3 *db = openDb(spare);
    exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE bills (noid text)");
    sqlite3_close(db);
    ASSERT_TRUE(QFile::copy(spare, running.filePath("TOVIXZ")));
    db = openDb(running.filePath("TOVIXZ"));
    // Turning off automatic checkpoints keeps the inserted row only in the -wal. The files are
    // copied while the connection is still open, because closing the last connection checkpoints
    // the -wal into the file and deletes it.
    exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO bills VALUES ('10110000001')");
    for (const QString &s : storeFileSuffixes())
        if (QFileInfo::exists(running.filePath("TOVIXZ") + s))
            QFile::copy(running.filePath("TOVIXZ") + s, store + s);
    sqlite3_close(db);
    ASSERT_TRUE(QFileInfo::exists(store + "-wal")) << "the fixture needs a store with its rows in the -wal";

    const StoreFileResult aside = copyStoreAside(store, kNow);
    ASSERT_TRUE(aside.ok);
    const StoreFileResult r = replaceStore(store, spare);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(store + ".part"));
    EXPECT_FALSE(QFileInfo::exists(store + "-wal"));

    // The store reads 0 rows like the spare, while the aside copy, taken with its -wal, reads the
    // one row.
    EXPECT_EQ(rowCount(store), 0);
    EXPECT_EQ(rowCount(aside.path), 1) << "the copy keeps the unsent bill";
}
