#pragma once
// The data server's tests run on the real engine over a database made from
// the schema files with the rows the server reads: user "001" with the digest
// of "abc" (and its rights), user "002" disabled, warehouse "01", terminal
// "101" bound to adapter "AA-BB", a sys_co row, and the numbering schemes of
// modules 101 and 201 to 204. ProbedDatabase is the engine with a count of
// its calls and a pause for batches marked /*slow*/, for the tests of long
// calls cut by a time-out, a client or a stop.
#include "platform/sqlserver/engine.h"

#include <QString>
#include <atomic>
#include <memory>

namespace tovix::dataserver::testing {

class ProbedDatabase : public sql::Database {
public:
    // Opens the database file at path (made by makeServerDatabase).
    explicit ProbedDatabase(const QString &path);
    std::unique_ptr<sql::Session> newSession() override;
    QString path() const override { return engine_->path(); }
    void loadSchema(const QStringList &files) override { engine_->loadSchema(files); }
    void loadSchemaText(const QString &text, const QString &origin = QString()) override
    {
        engine_->loadSchemaText(text, origin);
    }
    void registerProcedure(const QString &name, sql::NativeProcedure procedure) override
    {
        engine_->registerProcedure(name, std::move(procedure));
    }

    std::atomic<int> calls{0};
    // A batch beginning with /*slow*/ waits this long before it runs; a
    // time-out or an interrupt in the wait fails it with nothing done.
    std::atomic<int> sleepMsPerCall{0};

private:
    std::unique_ptr<sql::Database> engine_;
};

// Makes the test database at path.
void makeServerDatabase(const QString &path);
QString digestOf(const QString &password); // upper-case MD5 hex

} // namespace tovix::dataserver::testing
