#pragma once
// The host's data calls as the program makes them (Basekit's, through the
// in-process data server of a test database), with the two faults of a lost
// server that the real engine cannot give: the connection refused and the
// login call not going through.
#include "backoffice/host_session.h"
#include "tests/support/form_testing/test_database.h"

#include <gtest/gtest.h>

namespace tovix::host::testing {

class TestHostData : public HostData {
public:
    explicit TestHostData(tovix::testing::TestDatabase &db) : db_(db) {}

    // Settings that reach the test database.
    HostSettings settings() const
    {
        HostSettings s;
        s.databasePath = db_.path();
        return s;
    }

    bool connect(const HostSettings &s, QString *error) override
    {
        if (!connectOk) {
            if (error)
                *error = QStringLiteral("连接服务器失败!");
            return false;
        }
        return calls_->connect(s, error);
    }
    int login(ResultSet &rows, const QString &user, const QString &digest, const QString &dbName,
              const QString &adapter) override
    {
        if (loginResult == 0)
            return 0;
        return calls_->login(rows, user, digest, dbName, adapter);
    }
    int open(ResultSet &rows, const QString &modId, const QString &sql) override
    {
        return calls_->open(rows, modId, sql);
    }
    QString exec(const QString &modId, const QString &key, const QString &op, const QString &sql) override
    {
        return calls_->exec(modId, key, op, sql);
    }
    void disconnect() override { calls_->disconnect(); }

    bool connectOk = true;
    int loginResult = 1; // 0: the call does not go through

private:
    tovix::testing::TestDatabase &db_;
    std::unique_ptr<HostData> calls_ = makeBasekitData();
};

} // namespace tovix::host::testing
