#pragma once
// How the base forms reach the data calls (opensql, ExecSql, GetNOID,
// ApplyUpdate): one exchangeable object, so forms run against the data server
// in the program and against a fixture database in tests.
#include "platform/basekit/data/dataop.h"
#include "platform/core/result_set.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>

namespace tovix::basekit {

// The mark and the four flags an ExecSql carries; the third means "no
// time-out". The defaults are the ones every form's batch goes with.
struct ExecFlags {
    quint16 mark = 0xFFFF;
    bool flag1 = false, flag2 = true, flag3 = false, flag4 = true;
    friend bool operator==(const ExecFlags &, const ExecFlags &) = default;
};

// The stored lengths of a table's columns by upper-case name: a text's bytes
// in code page 936, as the column declares them (0: no text, or no length).
using ColumnLengths = std::map<QString, int>;

class DataAccess {
public:
    virtual ~DataAccess() = default;
    // opensql: runs a query into out; false when it did not run (quietly:
    // lastError() says why; the form-level calls below show it).
    [[nodiscard]] virtual bool openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out) = 0;
    // ExecSql: runs a batch as one unit, logged under module id, key and
    // operation word: ok, failed (SQL Server's number and text) or not
    // carried (transport).
    [[nodiscard]] virtual ExecOutcome execOutcome(const QString &moduleId, const QString &key,
                                                  const QString &operation, const QString &sql) = 0;
    // The same with a mark and flags of the call's own (a backup runs
    // without a time-out). By default execOutcome: an object that does not
    // reach a server (a fake) has nothing to carry them to.
    [[nodiscard]] virtual ExecOutcome execFlagged(const QString &moduleId, const QString &key,
                                                  const QString &operation, const QString &sql,
                                                  const ExecFlags &flags);
    // The same as "Y" or the failure text.
    [[nodiscard]] QString execSql(const QString &moduleId, const QString &key, const QString &operation,
                                  const QString &sql)
    {
        return execOutcome(moduleId, key, operation, sql).text;
    }
    // GetNOID: the next document number of the module; empty on failure
    // (lastError() says why).
    [[nodiscard]] virtual QString getNoid(const QString &moduleId, const QString &group, int digits) = 0;
    // GetNOID and ExecSql as one unit: the batch reads the number drawn as
    // @NOID and is logged under it. "Y" with *number set, or the failure
    // text; a failed batch writes nothing. By default a getNoid and an
    // execSql of the batch with the number declared in front.
    [[nodiscard]] virtual QString execNumbered(const QString &moduleId, const QString &group, int digits,
                                 const QString &operation, const QString &sql, QString *number);
    // A query in parts (a report's grid): the statement runs whole, its first
    // part (at most firstRows rows) comes in first, the rest through the
    // object returned (QueryParts); null when it did not run (lastError()
    // says why). By default Basekit's QueryParts.
    [[nodiscard]] virtual std::unique_ptr<QueryParts> openInParts(const QString &moduleId, const QString &sql,
                                                                  int firstRows, tovix::ResultSet &first);
    // Why the last openSql or getNoid that failed did not go through.
    virtual QString lastError() const { return {}; }
    // ApplyUpdate: writes a change log into table by its key field as one
    // unit; "Y" or the failure text, which has been shown (failure kind).
    // By default the batch runs through execSql.
    [[nodiscard]] virtual QString applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                                const ChangeLog &log);
    // The stored lengths of table's columns: one openSql that returns
    // no row when a table is first asked for, kept until the connection
    // moves (dataConnectionEpoch). False when that query fails (lastError()
    // says why; a failure is not kept) or table is no plain name.
    [[nodiscard]] bool columnLengths(const QString &moduleId, const QString &table, ColumnLengths &out);

private:
    std::mutex lengthsMutex_;
    quint64 lengthsEpoch_ = 0;
    std::map<QString, ColumnLengths> lengths_;
};

// The form-level calls: a query that does not run, or a document number that
// does not come (empty), shows the error text as a failure (kind 4) and stops
// the action with tovix::SilentAbort. The raw calls above stay quiet.
void openSqlOrStop(DataAccess &da, const QString &moduleId, const QString &sql, tovix::ResultSet &out);
// The stored lengths of table, and of table.column (0: a column of no text,
// or none such); lengths that cannot be read stop the action in the same way.
ColumnLengths columnLengthsOrStop(DataAccess &da, const QString &moduleId, const QString &table);
int storedLengthOrStop(DataAccess &da, const QString &moduleId, const QString &table, const QString &column);
QString getNoidOrStop(DataAccess &da, const QString &moduleId, const QString &group, int digits);

// The data object the forms use: the one installed (tests), else Basekit's
// data calls (opensql, ExecSql, GetNOID). Installing null goes back to them.
std::shared_ptr<DataAccess> setDataAccess(std::shared_ptr<DataAccess> access);
DataAccess *dataAccess();
DataAccess &requireDataAccess();

// Basekit's data calls behind the interface; ExecSql runs with the mark
// $FFFF and the flags False, True, False, True unless the call gives its own;
// ApplyUpdate is Basekit's own.
class BasekitDataAccess : public DataAccess {
public:
    bool openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out) override;
    ExecOutcome execOutcome(const QString &moduleId, const QString &key, const QString &operation,
                            const QString &sql) override;
    ExecOutcome execFlagged(const QString &moduleId, const QString &key, const QString &operation,
                            const QString &sql, const ExecFlags &flags) override;
    QString getNoid(const QString &moduleId, const QString &group, int digits) override;
    QString execNumbered(const QString &moduleId, const QString &group, int digits, const QString &operation,
                         const QString &sql, QString *number) override; // one call: ExecSqlNumbered
    QString applyUpdate(const QString &moduleId, const QString &table, const QString &keyField,
                        const ChangeLog &log) override;
    QString lastError() const override; // lastDataError()
};

} // namespace tovix::basekit
