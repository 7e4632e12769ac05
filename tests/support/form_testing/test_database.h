#pragma once
// A database made from the real schema files for one test, served by the
// in-process data server that Basekit's data calls (opensql, ExecSql,
// GetNOID) reach, with a fixture user logged in. The schema is loaded once
// into a template file kept in the build tree; each test gets a copy.
#include "platform/core/clock.h"
#include "platform/core/result_set.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tovix::sql {
class Database;
}
namespace tovix::dataserver {
class Channel;
}

namespace tovix::testing {

class TestDatabase {
public:
    // The user the data calls are logged in as (password "test").
    static constexpr const char *kUser = "TEST";

    // The program's clock and the engine's stand still at one instant while
    // the database lives: the moment it was made (to the second) unless given.
    explicit TestDatabase(const QDateTime &pinnedAt = {});
    // Drops the data connections and the server.
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Runs T-SQL directly on the engine (seeds, checks). A failure fails the
    // test loudly: it throws with the error and the text.
    void run(const QString &sql);
    // The rows of a query; throws like run().
    tovix::ResultSet rows(const QString &sql);
    // The first value of a query as text ("" for no row or NULL).
    QString value(const QString &sql);
    int count(const QString &sql) { return value(sql).toInt(); }
    // The rows of a query as one text to compare: cells joined by ':' (NULL
    // as "null"), rows by ' '.
    QString table(const QString &sql);

    QString path() const { return path_; }
    // The pinned clock; a test moves it with set() or advanceSecs().
    tovix::FixedClock &clock() { return *clock_; }
    tovix::sql::Database &database() { return *database_; }

    // The schema files every test database is made from.
    static QStringList schemaFiles();

private:
    std::shared_ptr<tovix::FixedClock> clock_;
    tovix::ScopedClock pinned_;
    QTemporaryDir dir_;
    QString path_;
    tovix::sql::Database *database_ = nullptr; // owned by the in-process server
};

// Another user on the same database: a session of its own on the data
// server the forms' data calls reach, logged in as the fixture user.
class OtherSession {
public:
    OtherSession();
    ~OtherSession();
    OtherSession(const OtherSession &) = delete;
    OtherSession &operator=(const OtherSession &) = delete;

    // Runs a batch as a form's ExecSql does: "Y" or the error text.
    QString exec(const QString &sql, const QString &moduleId = QStringLiteral("201"));
    // The rows of a query; throws with the error when it fails.
    tovix::ResultSet rows(const QString &sql);

private:
    std::unique_ptr<tovix::dataserver::Channel> channel_;
};

} // namespace tovix::testing
