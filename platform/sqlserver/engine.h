#pragma once
// The database as the rest of the system sees it: SQL Server dialect text in,
// "Y" or an error text out, plus the first row-returning statement's rows.
//
// One Database per database file; one Session per client connection. Every
// call on a Session is one batch and one transaction: all or nothing.
#include "platform/core/clock.h"
#include "platform/core/result_set.h"
#include "platform/core/sql_status.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tovix::sql {

// A change a statement makes to the database's own (not temporary) objects,
// the statements of the triggers it fires included, or a procedure it runs.
struct WriteAccess {
    enum class Kind { Insert, Update, Delete, Schema, Execute };
    Kind kind = Kind::Insert;
    QString table;  // the table as the database names it; Schema: the object changed; Execute: the procedure
    QString column; // Update: one column the statement sets
    bool whole = false; // Update, Delete: the statement's own target, every row (no WHERE, TRUNCATE)
};
// Whether the call may make a change; unset: every change is allowed.
using WriteCheck = std::function<bool(const WriteAccess &)>;

// One row a statement (or a trigger it fires) inserts, updates or deletes.
struct RowChange {
    WriteAccess::Kind kind = WriteAccess::Kind::Insert; // Insert, Update or Delete
    QString table;
    int triggerDepth = 0; // 0: the statement's own row; 1 and more: a trigger's
    // A column's value before (Update, Delete) and after (Insert, Update) the
    // change; NULL for a column the table lacks or a side the change has not.
    std::function<QVariant(const QString &column)> before, after;
};
// Whether the call may make this change of a row; asked only for the tables
// of CallOptions::rowTables.
using RowCheck = std::function<bool(const RowChange &)>;

// SQL Server's permission error (msg 229): a statement the call may not run.
inline constexpr int kPermissionDenied = 229;
// Its text: "INSERT", "UPDATE", "DELETE", "ALTER" for a schema change,
// "EXECUTE" for a procedure.
QString permissionDeniedText(const WriteAccess &access);

struct CallOptions {
    int timeoutSeconds = 0; // 0: the database's default time-out
    bool noTimeout = false; // backups and bulk clearing run unbounded
    bool mayBackup = true;  // false: BACKUP DATABASE is refused (the caller lacks the backup right)
    // Asked before every statement of the call (procedures, EXEC(text) and
    // triggers included) for each change it makes; a refused change fails
    // the call with msg 229 and nothing of it stays.
    WriteCheck mayWrite;
    // Asked for every row a change of one of these tables makes (triggers'
    // changes included); a refused row fails the call with msg 229 and
    // nothing of it stays.
    QStringList rowTables;
    RowCheck mayWriteRow;
};

struct CallResult {
    bool ok = false;
    QString error;                  // the error text when !ok
    int errorNumber = 0;            // SQL Server's number of the error (platform/core/sql_status.h)
    std::optional<tovix::ResultSet> rows;  // first row-returning statement, if any
    long long rowsAffected = 0;
    // runInParts, nextRows: more rows are left in the session for nextRows().
    bool moreRows = false;

    // The result text of an execute call: "Y" or the error text.
    QString resultText() const { return ok ? QStringLiteral("Y") : error; }
};

class Session {
public:
    virtual ~Session() = default;
    // Runs one batch as one transaction. Temporary tables and table variables
    // of the batch are gone when it returns.
    virtual CallResult run(const QString &batch, const CallOptions &options = {}) = 0;
    // Asks a running call to stop; safe from another thread.
    virtual void interrupt() = 0;

    // Runs one batch as run() does, its result rows handed out as SQLite
    // yields them. When the statement that gives the result is the last one
    // the batch runs and the batch has changed none of the database's own
    // tables, the call commits with the statement still reading: the answer
    // holds its first firstRows rows and moreRows, and the session keeps the
    // statement on the snapshot the call read (its temporary tables with it;
    // no write turn or write lock) for nextRows(). Otherwise the result is
    // made whole, as run() makes it. Rows kept are dropped by dropRows() and
    // by any other call on the session.
    virtual CallResult runInParts(const QString &batch, const CallOptions &options, size_t firstRows);
    // The next rows kept (at most maxRows), moreRows while some are left; a
    // failure (the statement's error, a time-out of the call's length, an
    // interrupt) drops them, and so does the last part.
    virtual CallResult nextRows(size_t maxRows);
    virtual void dropRows() {}
    virtual bool holdsRows() const { return false; }

    // One transaction over several calls. After beginTransaction() each run()
    // neither begins nor commits: a failing run() undoes only its own changes
    // and the transaction stays open, for the caller to commit or roll back.
    // Schema changes are refused inside it. The session keeps this
    // database's write turn until commitTransaction() or rollbackTransaction().
    // A transaction that SQLite rolled back by itself (an interrupted call, a
    // full disk) has ended: inTransaction() turns false and committing fails.
    virtual CallResult beginTransaction();
    virtual CallResult commitTransaction();
    virtual void rollbackTransaction() {}
    virtual bool inTransaction() const { return false; }
};

// A failure with the text the caller sees and SQL Server's number for it
// (0: taken from the text, when it is one of the engine's own); native
// procedures throw it to fail the whole call (the call is rolled back).
class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &text, int number = 0)
        : std::runtime_error(text.toStdString()), text_(text), number_(number)
    {
    }
    const QString &text() const { return text_; }
    int number() const { return number_; }

private:
    QString text_;
    int number_;
};

// What a native procedure sees of the call that runs it.
class ProcedureContext {
public:
    virtual ~ProcedureContext() = default;
    // Runs a batch inside the current call: same transaction, same temporary
    // tables. Returns the rows of its first row-returning statement (no
    // columns when there is none). Throws SqlError.
    virtual tovix::ResultSet query(const QString &batch) = 0;
    // Runs a batch inside the current call; returns the rows it changed.
    virtual long long execute(const QString &batch) = 0;
    // The procedure's result rows (the call's result when it is the first).
    virtual void setResult(tovix::ResultSet rows) = 0;
    // GETDATE() of this database.
    virtual QDateTime now() const = 0;
};

// Arguments of EXEC proc @name = value, ... (names lower case, without '@').
struct ProcedureArgs {
    std::vector<std::pair<QString, QVariant>> named;
    std::vector<QVariant> positional;

    bool has(const QString &name) const
    {
        for (const auto &a : named)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // The value of a named argument; a null QVariant when missing or NULL.
    QVariant value(const QString &name) const
    {
        for (const auto &a : named)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0)
                return a.second;
        return {};
    }
};

using NativeProcedure = std::function<void(ProcedureContext &, const ProcedureArgs &)>;

// Registers a native procedure for every database of the process (name is
// case-insensitive). A procedure registered on a Database takes precedence;
// stored procedures (CREATE PROCEDURE in the schema) come after both.
void registerProcedure(const QString &name, NativeProcedure procedure);

// SQLite's process-wide settings (memory statistics off), once per process.
// Database::open calls it; a program that uses SQLite before the engine
// calls it first, since SQLite takes them only before its first use.
void configureSqlite();

// Splits a script on lines that hold only GO (any case, blanks allowed).
QStringList splitBatches(const QString &script);

// The variables a batch gives a value (DECLARE, SET, SELECT @v = ..., UPDATE
// ... SET @v = ..., EXEC ... @v OUTPUT, EXEC @v = proc), lower case with their '@', each once;
// none when the batch does not parse (it cannot run either).
QStringList assignedVariables(const QString &batch);

// The schema files under root: every *.sql in a folder named "schema" at any
// depth (or "schema/local" for the cashier's local store), ordered by file
// name and then path, so all "10_…" files run before all "50_…" files.
// Hidden folders, folders named "tests" and build trees at the top ("build…")
// are not searched. Files named "*.sqlite.sql" hold SQLite's own dialect and
// are run as written. The one rule for every caller: the tests, the tools and
// tovix-sql's compiled-in copy (a resource root such as ":/schema-files").
QStringList findSchemaFiles(const QString &root, bool localStore = false);

struct OpenOptions {
    bool create = false;                 // create the file when missing
    int defaultTimeoutSeconds = 30;
    std::shared_ptr<const Clock> clock;  // source of GETDATE(); null: the program's clock
    // Folders BACKUP DATABASE may write under. Unset: the database's folder
    // and the folder sys_co.BACKPATH names, read at each backup.
    std::optional<QStringList> backupFolders;
};

class Database {
public:
    virtual ~Database() = default;
    // Opens (or creates) a database file; throws std::runtime_error with a clear text on failure.
    static std::unique_ptr<Database> open(const QString &path, const OpenOptions &options = {});
    virtual std::unique_ptr<Session> newSession() = 0;
    virtual QString path() const = 0;

    // Runs schema files (T-SQL DDL: CREATE TABLE / VIEW / INDEX / PROCEDURE,
    // SQLite CREATE TRIGGER, seed INSERTs), each split on GO lines, all in one
    // transaction. Throws std::runtime_error naming the file and the error.
    virtual void loadSchema(const QStringList &files) = 0;
    virtual void loadSchemaText(const QString &text, const QString &origin = QString()) = 0;

    // A native procedure of this database only.
    virtual void registerProcedure(const QString &name, NativeProcedure procedure) = 0;
};

} // namespace tovix::sql
