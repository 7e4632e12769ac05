#pragma once
// The database as the rest of the system sees it: SQL Server dialect text in,
// "Y" or an error text out, plus the first row-returning statement's rows.
//
// One Database per database file; one Session per client connection. Every
// call on a Session is one batch and one transaction: all or nothing.
#include "platform/sqlserver/result_set.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovix::sql {

// Source of GETDATE(); tests inject a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

struct CallOptions {
    int timeoutSeconds = 0; // 0: the database's default time-out
    bool noTimeout = false; // backups and bulk clearing run unbounded
};

struct CallResult {
    bool ok = false;
    QString error;                  // the error text when !ok
    std::optional<ResultSet> rows;  // first row-returning statement, if any
    long long rowsAffected = 0;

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
};

struct OpenOptions {
    bool create = false;                 // create the file when missing
    int defaultTimeoutSeconds = 30;
    std::shared_ptr<const Clock> clock;  // null: the system clock
};

class Database {
public:
    virtual ~Database() = default;
    // Opens (or creates) a database file; throws std::runtime_error with a clear text on failure.
    static std::unique_ptr<Database> open(const QString &path, const OpenOptions &options = {});
    virtual std::unique_ptr<Session> newSession() = 0;
    virtual QString path() const = 0;
};

} // namespace tovix::sql
