#pragma once
// A local store made from the till's local schema, for the login's tests.
#include "platform/sqlserver/engine.h"
#include "tests/support/result_rows.h"

#include <QString>
#include <memory>
#include <stdexcept>

namespace tovix::testing {

inline std::unique_ptr<tovix::sql::Database> makeLocalStore(const QString &path)
{
    tovix::sql::OpenOptions o;
    o.create = true;
    auto db = tovix::sql::Database::open(path, o);
    db->loadSchema(tovix::sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), true));
    return db;
}

// Runs a batch on a store; a failure throws with the text.
inline tovix::ResultSet runOn(tovix::sql::Database &db, const QString &sql)
{
    auto r = db.newSession()->run(sql);
    if (!r.ok)
        throw std::runtime_error(("SQL failed: " + r.error + "\n  in: " + sql).toStdString());
    return r.rows ? *r.rows : tovix::ResultSet{};
}

} // namespace tovix::testing
