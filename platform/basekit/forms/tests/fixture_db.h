#pragma once
// A small fixture database for the form tests: SQLite in memory behind the
// forms' data access, with every executed batch recorded and a switch that
// makes the next batches fail.
#include "platform/basekit/forms/data_access.h"

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace tovix::basekit::test {

class FixtureDb : public DataAccess {
public:
    FixtureDb();
    ~FixtureDb() override;

    bool openSql(const QString &moduleId, const QString &sql, tovix::sql::ResultSet &out) override;
    QString execSql(const QString &moduleId, const QString &key, const QString &operation,
                    const QString &sql) override;
    QString getNoid(const QString &moduleId, const QString &group, int digits) override;
    QString lastError() const override { return error_; }

    // Runs setup SQL directly; throws on error.
    void run(const QString &sql);
    // One value of a query ("" for none or NULL).
    QString value(const QString &sql);
    int count(const QString &sql) { return value(sql).toInt(); }

    struct Exec {
        QString moduleId, key, operation, sql;
    };
    QList<Exec> execs;
    QStringList queries;
    // Non-empty: every batch fails with this text and writes nothing.
    QString failWith;
    int nextNoid = 1;

private:
    sqlite3 *db_ = nullptr;
    QString error_;
};

} // namespace tovix::basekit::test
