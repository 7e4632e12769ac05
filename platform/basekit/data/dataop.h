#pragma once
// Basekit's data-access calls. Each call goes to the in-process data server
// (stand-alone edition, g_net = 1) or over the data connection G_DBTCP to
// tovix-dataserver (networked edition, g_net = 0).
//
// Until the client dataset exists the calls fill a plain typed result set;
// the dataset's adapter converts from it.
#include "platform/core/result_set.h"
#include "platform/core/sql_status.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace tovix::dataserver {
class Channel;
struct Response;
class InProcessServer;
struct ServiceOptions;
} // namespace tovix::dataserver

namespace tovix::basekit {

using tovix::sql::ExecOutcome;
using tovix::ResultSet;

// --- the server connection ---------------------------------------------------

// Creates the in-process data server (TDmServer) on a database file, unless
// one exists. It never throws: a server that cannot start answers the login
// with the ERRID/ERRMSG row.
dataserver::InProcessServer &createTDmServer(const QString &databasePath);
// Installs a ready server (tests); null removes it.
void setTDmServer(std::unique_ptr<dataserver::InProcessServer> server);
dataserver::InProcessServer *TDmServer();
// The database file the in-process server serves (the stand-alone edition's
// database); empty without a started one.
QString standAloneDatabasePath();
// Drops the connections of this process (log-out, tests).
void resetDataConnections();
// Counts the moves of this process's connection (another in-process server,
// the connections dropped): what was learnt of the database's tables before
// a move is not trusted after it.
quint64 dataConnectionEpoch();
// The last failure text of a call that answers only 0 or an empty text, made
// on this thread.
QString lastDataError();

// A data connection of its own for long work on a worker thread, logged in
// as this process last logged in. While a WorkerConnection::Use lives on a
// thread, the calls that thread makes go through it. cancel() may come from
// any thread: the call in progress stops (the engine's session is
// interrupted, in-process or on the server) and every later call fails with
// the cancel text.
class WorkerConnection {
public:
    WorkerConnection();
    ~WorkerConnection();
    WorkerConnection(const WorkerConnection &) = delete;
    WorkerConnection &operator=(const WorkerConnection &) = delete;

    void cancel();
    bool cancelled() const;

    class Use {
    public:
        explicit Use(WorkerConnection &connection);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        WorkerConnection *previous_;
    };

    // The channel, opened and logged in on first use; null with the reason
    // in *error when that fails.
    std::shared_ptr<dataserver::Channel> channel(QString *error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// --- calls ---------------------------------------------------------------------

// The calls' answers must be read: every one says whether the call worked.

// Runs a query; non-zero when it ran (dataSet then holds its rows).
[[nodiscard]] int opensql(ResultSet &dataSet, const QString &modId, const QString &sqlText, int = 0, int = 0,
            const QString & = {}, const QString & = {}, bool batchFlag = false);

// A query whose rows come in parts (a report of a million rows): the data
// server answers with the first rows as soon as the engine yields them and
// keeps reading the rest for the connection the query went on (this
// thread's WorkerConnection, else the process's), handing them out part by
// part. Every part is called for on
// that connection; the rows left are dropped by close(), by the destructor
// and by any other call on it. Not for sharing between threads.
class QueryParts {
public:
    QueryParts();
    ~QueryParts();
    QueryParts(const QueryParts &) = delete;
    QueryParts &operator=(const QueryParts &) = delete;

    // Runs the query: non-zero when it ran, the first part (at most
    // firstRows rows) then in part; 0 with the reason in lastDataError().
    [[nodiscard]] int open(const QString &modId, const QString &sqlText, int firstRows, ResultSet &part);
    // Rows are left for next().
    bool more() const { return more_; }
    // Once the last part has come (totalsKnown()): the whole result's rows,
    // and one row of its columns' totals (each column of numbers summed over
    // every row, NULL under the others).
    bool totalsKnown() const { return totalsKnown_; }
    quint64 totalRows() const { return totalRows_; }
    const ResultSet &totals() const { return totals_; }
    // The next part of at most rows rows: non-zero when it came; 0 with the
    // reason in lastDataError().
    [[nodiscard]] int next(int rows, ResultSet &part);
    // The rows left are dropped on the server.
    void close();

private:
    std::shared_ptr<dataserver::Channel> channel_;
    void takeTotals(dataserver::Response &answer);
    bool more_ = false;
    bool totalsKnown_ = false;
    quint64 totalRows_ = 0;
    ResultSet totals_;
};

// Runs a batch as one unit: "Y" or the error text. With an operation word the
// server records it in the operation log; a failure goes to the error log.
// mark and the flags are carried along; flag3 means "no time-out".
[[nodiscard]] QString ExecSql(const QString &modId, const QString &key, const QString &op, const QString &sqlText,
                              quint16 mark = 0, bool flag1 = false, bool flag2 = false, bool flag3 = false,
                              bool flag4 = false);

// The same with a time-out in seconds: a time-out answers an error text and
// leaves nothing of the batch behind.
[[nodiscard]] QString POSExecSql(const QString &modId, const QString &key, const QString &op, const QString &sqlText,
                                 quint16 mark, bool flag1, bool flag2, bool flag3, bool flag4, int timeoutSeconds);
// The same call with its whole outcome: ok, failed on the server (SQL
// Server's error number and text) or not carried (transport). A time-out of
// 0 is the database's default.
[[nodiscard]] ExecOutcome execSqlOutcome(const QString &modId, const QString &key, const QString &op,
                                         const QString &sqlText, quint16 mark = 0, bool flag1 = false,
                                         bool flag2 = false, bool flag3 = false, bool flag4 = false,
                                         int timeoutSeconds = 0);
[[nodiscard]] int POSOpenSql(ResultSet &dataSet, const QString &modId, const QString &sqlText, int, int, const QString &,
               const QString &, bool batchFlag, int timeoutSeconds);

// Logs this process in: non-zero when the call went through; dataSet holds the
// login row (none when user or password is wrong). Stand-alone with a server
// that did not start: one row ERRID, ERRMSG.
[[nodiscard]] int ThrGetLogin(ResultSet &dataSet, const QString &userCode, const QString &md5, const QString &dbName,
                const QString &adapter);

// A user's password was changed to digest (upper-case MD5 hex). When that
// user is the one logged in, G_Pwd and the kept login take the new digest,
// so a reconnect and the worker connections log in with it.
void passwordChanged(const QString &userCode, const QString &digest);

// The host of a server text ("host", "host,port", "host,1"); also kept in G_Server.
QString getserver(const QString &serverText);

// The next document number of the module's numbering scheme; empty on failure.
[[nodiscard]] QString GetNOID(const QString &modId, const QString &group, int digits);

// GetNOID and ExecSql in one call and one transaction: the batch reads the
// number drawn as @NOID, the operation log keeps it as the key. "Y" with
// *number set, or the error text; a batch that fails uses no number.
[[nodiscard]] QString ExecSqlNumbered(const QString &modId, const QString &group, int digits, const QString &op,
                                      const QString &sqlText, QString *number, quint16 mark = 0,
                                      bool flag1 = false, bool flag2 = false, bool flag3 = false,
                                      bool flag4 = false);

// The query limited to page `page` of pageSize rows, ordered by keyField.
QString TOPageSql(const QString &keyField, const QString &sqlText, int pageSize, int page);

// --- checks over dataset rows ---------------------------------------------------

// Read access to the rows of a dataset (the client dataset adapts to it).
class RowAccess {
public:
    virtual ~RowAccess() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
};

class ResultSetRows : public RowAccess {
public:
    explicit ResultSetRows(const ResultSet &rs) : rs_(rs) {}
    int rowCount() const override { return int(rs_.rows.size()); }
    QVariant value(int row, const QString &field) const override;

private:
    const ResultSet &rs_;
};

// Stops the save (notice, then tovix::SilentAbort) when two rows hold the same
// value in field; NULL and empty count as values too.
void checkDatamore(const RowAccess &rows, const QString &field, const QString & = {});

// Stops the save when a row drawn from a source line (link value above 0) has
// no item, or when one source line gives the same item to two rows.
void checkCoSeng(const RowAccess &rows, const QString &linkField, const QString &itemField);

// --- writing changes back -------------------------------------------------------

// A dataset's change log in neutral form: the client dataset converts its
// delta to this.
struct ChangeLog {
    enum class Kind { Inserted, Modified, Deleted };
    struct Row {
        Kind kind = Kind::Modified;
        std::vector<QVariant> oldValues; // Modified, Deleted: every field as it was
        std::vector<QVariant> newValues; // Inserted: every field; Modified: the new values
        std::vector<bool> changed;       // Modified: which fields changed
    };
    std::vector<QString> fields;   // field names, one per value
    std::vector<bool> updatable;   // false: a field the table does not have (joined, calculated); empty = all
    std::vector<Row> rows;
};

// The statements that write a change log into a table by its key field. A log
// that cannot be written whole (a name that is no plain identifier, the key
// field missing, a changed or deleted row without its key value) gives a null
// text and the reason in *error.
QString changeLogSql(const QString &table, const QString &keyField, const ChangeLog &log, QString *error = nullptr);
// Writes the change log as one batch: "Y" or the error text (a failure is
// also shown as a failure message).
[[nodiscard]] QString ApplyUpdate(const QString &modId, const QString &table, const QString &keyField,
                                  const ChangeLog &log);
// The same with the batch run by exec ("Y" or the error text) instead of ExecSql.
[[nodiscard]] QString ApplyUpdate(const QString &table, const QString &keyField, const ChangeLog &log,
                                  const std::function<QString(const QString &batch)> &exec);

// Stores a picture into table.field of the row whose keyField is keyValue:
// "Y" or the error text.
[[nodiscard]] QString Applyupdatapict(const QByteArray &picture, const QString &table, const QString &keyField,
                        const QString &keyValue, const QString &field);

} // namespace tovix::basekit
