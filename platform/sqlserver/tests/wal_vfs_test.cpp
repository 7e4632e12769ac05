// The engine writes each WAL frame in one piece: what it committed is in the
// files when the call returns, whole, for other connections and for a copy
// of the files taken while the database is open.
#include "platform/sqlserver/engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace tovix::sql;

namespace {

long long countRows(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

TEST(WalFrames, CommitsAreWholeInTheFilesForReadersAndCopies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("w.db"));
    OpenOptions o;
    o.create = true;
    auto db = Database::open(path, o);
    db->loadSchemaText(QStringLiteral("CREATE TABLE T (ID int NOT NULL PRIMARY KEY, NAME varchar(200) NULL)"));
    auto writer = db->newSession();
    auto reader = db->newSession();
    // Enough commits for the log to pass its checkpoints several times; a
    // reader on another connection sees every one at once.
    const int commits = 1500;
    const QString name(150, QLatin1Char('x'));
    for (int i = 1; i <= commits; ++i) {
        const CallResult w = writer->run(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (%1, '%2')").arg(i).arg(name));
        ASSERT_TRUE(w.ok) << w.error.toStdString();
        if (i % 100 == 0) {
            const CallResult r = reader->run(QStringLiteral("SELECT COUNT(*) FROM T"));
            ASSERT_TRUE(r.ok && r.rows) << r.error.toStdString();
            EXPECT_EQ(r.rows->rows[0][0].toLongLong(), i);
        }
    }
    // A copy of the database and its log, taken with the writer still open,
    // holds every commit (SQLite recovers the log up to its last whole commit).
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(path, copy));
    if (QFile::exists(path + QStringLiteral("-wal"))) {
        ASSERT_TRUE(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    }
    EXPECT_EQ(countRows(copy, "SELECT COUNT(*) FROM T"), commits);
    EXPECT_EQ(countRows(copy, "SELECT COUNT(*) FROM T WHERE length(NAME) = 150"), commits);
    writer.reset();
    reader.reset();
    db.reset();
    EXPECT_EQ(countRows(path, "SELECT COUNT(*) FROM T"), commits);
}

} // namespace
