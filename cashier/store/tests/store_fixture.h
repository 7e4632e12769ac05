#pragma once
// A till's folder with a local store made from the local schema, the global
// data holder on it, and a server database from the real schema behind the
// in-process data server (stand-alone edition, logged in).
#include "cashier/store/sys_global.h"
#include "platform/basekit/u_glo.h"
#include "platform/sqlserver/engine.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/result_rows.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tovix::testing {

// Makes TOVIXZ in folder from the local store's schema files.
inline void makeLocalStore(const QString &folder)
{
    tovix::sql::OpenOptions o;
    o.create = true;
    auto db = tovix::sql::Database::open(folder + QStringLiteral("/TOVIXZ"), o);
    db->loadSchema(tovix::sql::findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), true));
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovix::basekit::resetGlobals();
        ASSERT_TRUE(dir.isValid());
        makeLocalStore(dir.path());
        server = std::make_unique<TestDatabase>();
        holder = std::make_unique<tovix::cashier::TFrm_Sys_Global>(dir.path());
        holder->setConnectionDisplay([this](bool online) { shown.push_back(online); });
        ASSERT_TRUE(holder->storeConnected()) << holder->storeError().toStdString();
    }
    void TearDown() override
    {
        holder.reset();
        server.reset();
        tovix::basekit::resetGlobals();
    }

    // Rows of the local store as another connection sees them (committed only).
    Rows local(const QString &sql)
    {
        if (!store)
            store = tovix::sql::Database::open(dir.path() + QStringLiteral("/TOVIXZ"));
        auto r = store->newSession()->run(sql);
        if (!r.ok)
            throw std::runtime_error(("local query failed: " + r.error).toStdString());
        return r.rows ? rowsOf(*r.rows) : Rows{};
    }
    Rows remote(const QString &sql) { return rowsOf(server->rows(sql)); }

    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> server;
    std::unique_ptr<tovix::cashier::TFrm_Sys_Global> holder;
    std::unique_ptr<tovix::sql::Database> store;
    std::vector<bool> shown; // what the connection display was told, in order
};

} // namespace tovix::testing
