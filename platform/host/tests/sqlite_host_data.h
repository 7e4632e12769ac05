#pragma once
// A HostData over an SQLite database for the tests: queries and batches run
// as they are; the login call answers like the data server's (valid users
// with that code and digest).
#include "platform/host/host_session.h"

struct sqlite3;

namespace tovix::host::testing {

class SqliteHostData : public HostData {
public:
    SqliteHostData(); // an in-memory database with the host's tables
    ~SqliteHostData() override;

    bool connect(const HostSettings &, QString *) override { return connectOk; }
    int login(ResultSet &rows, const QString &user, const QString &digest, const QString &dbName,
              const QString &adapter) override;
    int open(ResultSet &rows, const QString &modId, const QString &sql) override;
    QString exec(const QString &modId, const QString &key, const QString &op, const QString &sql) override;

    // Runs SQL for the fixture; fails the test on error.
    void run(const QString &sql);
    ResultSet query(const QString &sql);

    bool connectOk = true;
    int loginResult = 1; // 0: the call does not go through

private:
    QString runInto(const QString &sql, ResultSet *rows);
    sqlite3 *db_ = nullptr;
};

} // namespace tovix::host::testing
