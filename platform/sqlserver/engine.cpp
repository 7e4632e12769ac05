// Database and Session: the batch interpreter over SQLite. Opening a database.
#include "platform/sqlserver/engine_internal.h"

#include "platform/sqlserver/engine_testing.h"
#include "platform/sqlserver/runtime/runtime.h"
#include "platform/sqlserver/wal_vfs.h"

#include <QFileInfo>

namespace tovix::sql::detail {

std::function<void()> &afterTranslateHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(const std::string &)> &prepareHook()
{
    static std::function<void(const std::string &)> hook;
    return hook;
}

bool &liftFirstSeen()
{
    static bool on = true;
    return on;
}

// Test hook: runs at a snapshot reader's BEGIN TRAN.
std::function<void()> &snapshotTurnHook()
{
    static std::function<void()> hook;
    return hook;
}

// Test hook: runs between two steps of a backup.
std::function<void()> &backupStepHook()
{
    static std::function<void()> hook;
    return hook;
}

sqlite3 *DatabaseImpl::openConnection(bool readOnly) const
{
    sqlite3 *db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    flags |= SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(pathUtf8_.c_str(), &db, flags, walVfsName());
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::runtime_error("无法打开数据库文件 '" + pathUtf8_ + "': " + msg);
    }
    sqlite3_extended_result_codes(db, 1);
    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, &off);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, &off);
    runtime::install(db, options_.clock);
    // Pages are read through a mapping of the file that every connection
    // shares with the system's cache, rather than copied into each
    // connection's small page cache call after call: a report or a picker
    // over a large database reads its pages up to three times faster.
    sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    if (!readOnly) {
        sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY", nullptr,
                     nullptr, nullptr);
    }
    return db;
}

DatabaseImpl::DatabaseImpl(const QString &path, const OpenOptions &options)
    : path_(path), pathUtf8_(path.toStdString()), options_(options)
{
    configureSqlite();
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);
    if (!options.create && !QFileInfo::exists(path))
        throw std::runtime_error("数据库文件 '" + pathUtf8_ + "' 不存在。");
    int rc = sqlite3_open_v2(pathUtf8_.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::runtime_error("无法打开数据库文件 '" + pathUtf8_ + "': " + msg);
    }
    sqlite3_busy_timeout(db, 10000);
    runtime::install(db, options_.clock);
    char *err = nullptr;
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL;"
                      "CREATE TABLE IF NOT EXISTS tovix_schema (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "kind TEXT NOT NULL, name TEXT NOT NULL, ddl TEXT NOT NULL)",
                      nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        sqlite3_close_v2(db);
        throw std::runtime_error("无法打开数据库文件 '" + pathUtf8_ + "': " + msg);
    }
    try {
        loadCatalog(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

std::unique_ptr<Session> DatabaseImpl::newSession()
{
    return std::make_unique<SessionImpl>(shared_from_this());
}

} // namespace tovix::sql::detail

namespace tovix::sql {

void configureSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Memory statistics serialise every allocation and free of every
        // connection on one process-wide mutex; nothing here reads them.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

CallResult Session::beginTransaction()
{
    CallResult r;
    r.error = QStringLiteral("此连接不支持跨调用的事务。");
    return r;
}

CallResult Session::commitTransaction()
{
    return beginTransaction();
}

CallResult Session::runInParts(const QString &batch, const CallOptions &options, size_t)
{
    return run(batch, options);
}

CallResult Session::nextRows(size_t)
{
    CallResult r;
    r.error = QStringLiteral("没有待取的查询结果");
    return r;
}

using namespace detail;

std::unique_ptr<Database> Database::open(const QString &path, const OpenOptions &options)
{
    // the session holds a shared pointer to the database; the unique_ptr
    // handed out owns a thin wrapper that keeps it alive
    struct Holder : Database {
        std::shared_ptr<DatabaseImpl> impl;
        std::unique_ptr<Session> newSession() override { return impl->newSession(); }
        QString path() const override { return impl->path(); }
        void loadSchema(const QStringList &files) override { impl->loadSchema(files); }
        void loadSchemaText(const QString &text, const QString &origin) override { impl->loadSchemaText(text, origin); }
        void registerProcedure(const QString &name, NativeProcedure procedure) override
        {
            impl->registerProcedure(name, std::move(procedure));
        }
    };
    auto h = std::make_unique<Holder>();
    h->impl = std::make_shared<DatabaseImpl>(path, options);
    return h;
}

void detail::setAfterTranslateHook(std::function<void()> hook)
{
    afterTranslateHook() = std::move(hook);
}

void detail::setSnapshotTurnHook(std::function<void()> hook)
{
    snapshotTurnHook() = std::move(hook);
}

void detail::setBackupStepHook(std::function<void()> hook)
{
    backupStepHook() = std::move(hook);
}

void detail::setPrepareHook(std::function<void(const std::string &)> hook)
{
    prepareHook() = std::move(hook);
}

void detail::setLiftFirstSeen(bool on)
{
    liftFirstSeen() = on;
}

} // namespace tovix::sql
