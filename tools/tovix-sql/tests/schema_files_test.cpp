// The schema files compiled into tovix-sql are the ones the loader finds in the
// source tree, in the same order; a nested folder goes through the build's
// selection and the compiled-in copy as it does on disk.
#include "platform/sqlserver/engine.h"
#include "tests/support/qt_printers.h"
#include "tools/tovix-sql/schema_files.h"

#include <gtest/gtest.h>

namespace {

using namespace tovix::sql;

QStringList relative(const QStringList &paths, const QString &root)
{
    QStringList out;
    for (const QString &p : paths)
        out << p.mid(root.size() + 1);
    return out;
}

TEST(SchemaFiles, CompiledInAreTheSourceTreesInLoadingOrder)
{
    const QString source = QStringLiteral(TOVIX_SOURCE_DIR);
    for (bool local : {false, true}) {
        QStringList compiled;
        for (const auto &f : schema_files::files(local ? schema_files::Store::Local : schema_files::Store::Server))
            compiled << f.path;
        EXPECT_FALSE(compiled.isEmpty());
        EXPECT_EQ(compiled, relative(findSchemaFiles(source, local), source)) << (local ? "local" : "server");
    }
    EXPECT_TRUE(schema_files::file(QStringLiteral("modules/system/schema/admin.sql.in")).has_value());
}

TEST(SchemaFiles, NestedFolderCompiledInAsOnDisk)
{
    const QString disk = QStringLiteral(TOVIX_SCHEMA_TREE);
    const QString compiled = QStringLiteral(":/schema-tree");
    for (bool local : {false, true}) {
        const QStringList onDisk = relative(findSchemaFiles(disk, local), disk);
        EXPECT_TRUE(onDisk.contains(local ? "cashier/till/schema/local/50_views.sql"
                                          : "modules/pos/till/schema/55_views.sql"));
        EXPECT_EQ(relative(findSchemaFiles(compiled, local), compiled), onDisk) << (local ? "local" : "server");
    }
}

} // namespace
