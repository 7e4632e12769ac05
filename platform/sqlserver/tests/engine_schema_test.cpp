// The schema: loading files, the catalogue kept over a reopen, BACKUP DATABASE
// atomic with its history row.
#include "platform/sqlserver/tests/engine_fixture.h"

#include <sqlite3.h>

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

TEST(Engine, CatalogueSurvivesReopen)
{
    Fixture f;
    f.session.reset();
    f.db.reset();
    f.db = Database::open(f.path);
    f.session = f.db->newSession();
    EXPECT_EQ(f.rows("SELECT MAX(ZD_ID) + 1 AS a FROM D701"), Rows{{"106"}});
    EXPECT_EQ(f.rows("select ck_name from view_ck where user_id='admin'"), Rows{{"总店"}});
}

// Definitions a database kept from before a refusal was built (ORDER BY
// without TOP in a view, a procedure naming a column its table lacks) still
// open; the procedure fails when it runs.
TEST(Engine, DefinitionsKeptFromBeforeStillOpen)
{
    Fixture f;
    f.session.reset();
    f.db.reset();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.toUtf8().constData(), &raw), SQLITE_OK);
    const char *const old =
        "CREATE VIEW V_OLD AS SELECT ck_id FROM D1007 ORDER BY ck_id;"
        "INSERT INTO tovix_schema (kind, name, ddl) VALUES ('VIEW', 'V_OLD', "
        "'CREATE VIEW V_OLD AS SELECT ck_id FROM d1007 ORDER BY ck_id');"
        "INSERT INTO tovix_schema (kind, name, ddl) VALUES ('PROCEDURE', 'P_OLD', "
        "'CREATE PROCEDURE P_OLD AS SELECT nope FROM d1007');";
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, old, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw);
    f.db = Database::open(f.path);
    f.session = f.db->newSession();
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM V_OLD"), Rows{{"2"}});
    const CallResult r = f.run("EXEC P_OLD");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), "列名 'nope' 无效。");
}

TEST(Engine, BackupIsAtomicWithItsHistoryRow)
{
    Fixture f;
    const QString file = f.dir.filePath("b1");
    const QString sql = QStringLiteral("insert into sys_back (bdate, path) values(getdate(),'%1');BACKUP DATABASE  "
                                       "pos To DISK = '%1' with init;");
    CallResult r = f.session->run(sql.arg(file));
    ASSERT_EQ(r.resultText(), "Y");
    {
        // the copy is a database of its own, taken before the call committed
        auto copy = Database::open(file);
        auto cs = copy->newSession();
        CallResult c = cs->run("select (select count(*) from d1007), (select count(*) from sys_back)");
        ASSERT_TRUE(c.ok) << c.error.toStdString();
        EXPECT_EQ(rowsOf(*c.rows), (Rows{{"2", "0"}}));
    }
    EXPECT_EQ(f.rows("select count(*) from sys_back"), Rows{{"1"}});
    r = f.session->run(sql.arg(f.dir.filePath("missing/dir/b2")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(f.rows("select count(*) from sys_back"), Rows{{"1"}});
    r = f.session->run(sql.arg("D:\\BAK\\pos20240301"));
    EXPECT_NE(r.error.indexOf("D:\\BAK"), -1) << r.error.toStdString();
    r = f.session->run(sql.arg(f.path));
    EXPECT_NE(r.error.indexOf("正在使用"), -1) << r.error.toStdString();
    EXPECT_EQ(f.rows("select count(*) from sys_back"), Rows{{"1"}});
}

TEST(Schema, WholeServerAndLocalSchemaLoads)
{
    for (bool local : {false, true}) {
        const QStringList files = findSchemaFiles(QStringLiteral(TOVIX_SOURCE_DIR), local);
        if (files.isEmpty())
            GTEST_SKIP() << "no schema files in the tree";
        QTemporaryDir dir;
        OpenOptions o;
        o.create = true;
        auto db = Database::open(dir.filePath("s.db"), o);
        try {
            db->loadSchema(files);
        } catch (const std::exception &e) {
            FAIL() << (local ? "local: " : "server: ") << e.what();
        }
        auto s = db->newSession();
        CallResult r = s->run(local ? "select count(*) from V704" : "select count(*) from VIEW_CK");
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (!local) {
            // a procedure with table variables, twice in one call
            r = s->run("EXEC SYS_POS @TM='690001',@ZD_ID='105' EXEC SYS_POS @TM='6900',@ZD_ID='105'");
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            // the char(4) operation word of the log held padded, still found by its word
            r = s->run("INSERT INTO sys_LOG_IUD (eid, modid) VALUES ('D', 1) "
                       "SELECT '[' + eid + ']', DATALENGTH(eid), (SELECT COUNT(*) FROM sys_LOG_IUD WHERE eid = 'D'), "
                       "CASE eid WHEN 'D' THEN 1 ELSE 0 END FROM sys_LOG_IUD");
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(rowsOf(*r.rows), (Rows{{"[D   ]", "4", "1", "1"}}));
        }
    }
}

// One rule for every caller (the loader, the tests, tovix-sql's compiled-in
// copy): a folder named schema at any depth, ordered by file name, then path.
const std::vector<std::vector<const char *>> kSchemaTreeOrder = {
    {"base/schema/10_tables.sql", "cashier/schema/10_tables.sql", "modules/pos/schema/10_tables.sql",
     "modules/pos/till/schema/10_tables.sql", "modules/pos/till/schema/55_views.sql",
     "base/schema/90_seed.sql"},
    {"cashier/schema/local/10_tables.sql", "cashier/schema/local/50_views.sql",
     "cashier/till/schema/local/50_views.sql"},
};

TEST(Schema, FilesFoundAtAnyDepthInLoadingOrder)
{
    const QString root = QStringLiteral(TOVIX_SQL_FIXTURE_DIR "/schema_tree");
    for (bool local : {false, true}) {
        QStringList expected;
        for (const char *rel : kSchemaTreeOrder[local])
            expected << root + QLatin1Char('/') + QLatin1String(rel);
        EXPECT_EQ(findSchemaFiles(root, local), expected) << (local ? "local" : "server");
        EXPECT_EQ(findSchemaFiles(root + QLatin1Char('/'), local), expected) << "root with a trailing /";
    }
}

} // namespace
