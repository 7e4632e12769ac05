#pragma once
// The engine's test fixture: a real database built by the schema loader from
// the fixture files, and the table of cases every engine test file fills.
#include "platform/sqlserver/engine.h"
#include "tests/support/qt_printers.h"
#include "tests/support/result_rows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace tovix::sql::enginetest {

using tovix::testing::cellText;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::show;

class FixedClock : public tovix::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); }
};

class Fixture {
public:
    Fixture()
    {
        path = dir.filePath(QStringLiteral("pos.db"));
        OpenOptions o;
        o.create = true;
        db = Database::open(path, o);
        const QString base = QStringLiteral(TOVIX_SQL_FIXTURE_DIR);
        db->loadSchema({base + QStringLiteral("/fixture.sql"), base + QStringLiteral("/seed.sql")});
        session = db->newSession();
    }

    CallResult run(const char *sql) { return session->run(QString::fromUtf8(sql)); }

    Rows rows(const char *sql)
    {
        CallResult r = run(sql);
        EXPECT_TRUE(r.ok) << sql << "\n -> " << r.error.toStdString();
        return r.rows ? rowsOf(*r.rows) : Rows{};
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;
};

// Case table: setup batches (each must succeed), the batch under test, its
// expected rows or error, and a check query of the side effect.
struct Case {
    const char *name;
    const char *sql;
    std::optional<Rows> rows;          // expected rows of the call
    const char *error = nullptr;       // expected text inside the error
    const char *check = nullptr;       // check query after the call
    Rows checkRows = {};
    std::vector<const char *> setup = {};
};

inline std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.name; }

class EngineCases : public ::testing::TestWithParam<Case> {};

std::string caseName(const ::testing::TestParamInfo<Case> &info);

} // namespace tovix::sql::enginetest
