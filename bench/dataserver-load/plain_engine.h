#pragma once
// The load benchmark's baseline beside the engine: plain SQLite with one
// transaction per call, "TOP n " dropped, GETDATE() defined, time-outs and
// interrupts honoured. It runs the few statements the server itself writes.
#include "platform/sqlserver/engine.h"

#include <QString>
#include <atomic>
#include <memory>

namespace tovix::dataserver::plain {

class PlainDatabase : public sql::Database {
public:
    explicit PlainDatabase(const QString &path);
    std::unique_ptr<sql::Session> newSession() override;
    QString path() const override { return path_; }
    // Plain SQLite has no schema loader and no procedures.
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

} // namespace tovix::dataserver::plain
