#pragma once
// A database on the real schema for the stock procedure tests, through the
// engine: a seed run after the schema, statements that must go through, and
// rows as text.
#include "platform/sqlserver/engine.h"
#include "tests/support/result_rows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovix::stock::testing {

struct StockTestDb {
    QTemporaryDir dir;
    std::unique_ptr<sql::Database> db;
    std::unique_ptr<sql::Session> session;

    explicit StockTestDb(const char *seed)
    {
        sql::OpenOptions o;
        o.create = true;
        db = sql::Database::open(dir.filePath(QStringLiteral("t.db")), o);
        db->loadSchema(sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), false));
        session = db->newSession();
        run(QString::fromUtf8(seed));
    }
    QString exec(const QString &sql) { return session->run(sql).resultText(); }
    void run(const QString &sql)
    {
        const QString r = exec(sql);
        ASSERT_EQ(r.toStdString(), "Y") << sql.toStdString();
    }
    tovix::testing::Rows rows(const QString &sql)
    {
        sql::CallResult r = session->run(sql);
        EXPECT_TRUE(r.ok) << sql.toStdString() << "\n" << r.error.toStdString();
        return r.rows ? tovix::testing::rowsOf(*r.rows) : tovix::testing::Rows{};
    }
};

} // namespace tovix::stock::testing
