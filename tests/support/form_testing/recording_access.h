#pragma once
// The forms' data calls as the program makes them (Basekit's opensql,
// ExecSql, GetNOID through the data server), with every query and batch
// recorded and a switch that makes the batches fail: a refusal the real
// server gives only on faults a test cannot cause (a lost connection).
#include "platform/basekit/forms/data_access.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

namespace tovix::testing {

class RecordingDataAccess : public tovix::basekit::DataAccess {
public:
    bool openSql(const QString &moduleId, const QString &sql, tovix::ResultSet &out) override;
    // Recorded as a query too (afterQuery runs after its first part).
    std::unique_ptr<tovix::basekit::QueryParts> openInParts(const QString &moduleId, const QString &sql, int firstRows,
                                                            tovix::ResultSet &first) override;
    tovix::sql::ExecOutcome execOutcome(const QString &moduleId, const QString &key, const QString &operation,
                                        const QString &sql) override;
    tovix::sql::ExecOutcome execFlagged(const QString &moduleId, const QString &key, const QString &operation,
                                        const QString &sql, const tovix::basekit::ExecFlags &flags) override;
    QString getNoid(const QString &moduleId, const QString &group, int digits) override;
    // Recorded as an exec under the number drawn (none when it failed).
    QString execNumbered(const QString &moduleId, const QString &group, int digits, const QString &operation,
                         const QString &sql, QString *number) override;
    QString lastError() const override { return calls_.lastError(); }
    // ApplyUpdate runs its batch through execSql, so it is recorded too.

    struct Exec {
        QString moduleId, key, operation, sql;
        tovix::basekit::ExecFlags flags{}; // the mark and flags the batch went with
    };
    QList<Exec> execs;
    QStringList queries;
    // Called after each query has answered: what another user does between
    // a form's read and its save.
    std::function<void(const QString &sql)> afterQuery;
    // Non-empty: every batch fails with this text (no number) and nothing is run.
    QString failWith;

private:
    tovix::basekit::BasekitDataAccess calls_;
};

} // namespace tovix::testing
