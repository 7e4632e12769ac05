#pragma once
// A small stand-in for the SQL engine in tests: plain SQLite with one
// transaction per call, "TOP n " dropped, GETDATE() defined, time-outs and
// interrupts honoured. It runs the few statements the server itself writes.
#include "platform/sqlserver/engine.h"

#include <QString>
#include <atomic>
#include <memory>

namespace tovix::dataserver::testing {

class FakeDatabase : public sql::Database {
public:
    explicit FakeDatabase(const QString &path);
    std::unique_ptr<sql::Session> newSession() override;
    QString path() const override { return path_; }
    // The fake has no schema loader and no procedures.
    void loadSchema(const QStringList &) override {}
    void loadSchemaText(const QString &, const QString & = QString()) override {}
    void registerProcedure(const QString &, sql::NativeProcedure) override {}
    std::atomic<int> calls{0};
    std::atomic<int> sleepMsPerCall{0}; // slows calls whose text begins with /*slow*/

private:
    QString path_;
};

// Creates the tables the server touches, with a few rows: user "001" with the
// digest of "abc", terminal "101" bound to adapter "AA-BB", sys_co, sys_MODUL.
void createFixture(const QString &path);
QString digestOf(const QString &password); // upper-case MD5 hex

} // namespace tovix::dataserver::testing
