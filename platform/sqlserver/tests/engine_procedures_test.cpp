// Procedures: native C++ procedures and stored procedures.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

TEST(Engine, NativeProcedureRunsTextInTheCallersSession)
{
    Fixture f;
    f.db->registerProcedure("SYS_TEST", [](ProcedureContext &ctx, const ProcedureArgs &args) {
        ResultSet rs = ctx.query(args.value("sqltext").toString());
        ResultSet out;
        out.columns.push_back({QStringLiteral("groupid"), ColumnType::Integer});
        out.columns.push_back({QStringLiteral("n"), ColumnType::Integer});
        out.rows.push_back({QVariant(qlonglong(args.value("param").toLongLong())), QVariant(qlonglong(rs.rows.size()))});
        ctx.setResult(std::move(out));
    });
    CallResult r = f.run("SELECT CK_ID INTO #TCK FROM D1007 WHERE (ck_id='01');exec sys_test @PARAM=1,"
                         "@sqltext=' SELECT * FROM d1007 where ck_id in (select ck_id from #TCK) and ck_name<>''x'' "
                         ";DROP TABLE #TCK '");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(rowsOf(*r.rows), (Rows{{"1", "1"}}));
}

TEST(Engine, NativeProcedureFailureRollsBack)
{
    Fixture f;
    f.db->registerProcedure("SYS_FAIL", [](ProcedureContext &ctx, const ProcedureArgs &) {
        ctx.execute("delete from d1007");
        throw SqlError(QStringLiteral("库存不足"));
    });
    CallResult r = f.run("exec SYS_FAIL");
    EXPECT_EQ(r.resultText(), "库存不足");
    EXPECT_EQ(f.rows("select count(*) from d1007"), Rows{{"2"}});
}

TEST(Engine, StoredProcedureWithNamedParametersAndDefaults)
{
    Fixture f;
    f.db->loadSchemaText("CREATE PROCEDURE SYS_DWX @t int = 0, @adw varchar(10), @tm varchar(30) = NULL, "
                         "@status int = 1\nAS\nif @status = 0\n  delete from d1801dw where adw = @adw\nelse\n"
                         "  update d1801dw set T = @t, TM = isnull(@tm, TM) where adw = @adw\n");
    EXPECT_EQ(f.run("exec SYS_DWX @T='1',@ADW='2',@tm='X9';").resultText(), "Y");
    EXPECT_EQ(f.rows("select t, tm from d1801dw where adw=2"), (Rows{{"1", "X9"}}));
    EXPECT_EQ(f.run("EXEC sys_dwx @status=0,@adw='2'").resultText(), "Y");
    EXPECT_EQ(f.rows("select count(*) from d1801dw where adw=2"), Rows{{"0"}});
    EXPECT_NE(f.run("exec SYS_DWX @nope=1").resultText().indexOf("@nope"), -1);
    // table variables belong to the procedure or batch that declares them
    f.db->loadSchemaText("CREATE PROCEDURE SYS_TV @n int AS\nDECLARE @U TABLE (n int)\n"
                         "INSERT INTO @U (n) VALUES (@n)\nSELECT n FROM @U");
    EXPECT_EQ(f.rows("DECLARE @U TABLE (m varchar(5)) INSERT INTO @U VALUES ('x') EXEC SYS_TV @n=1 "
                     "EXEC SYS_TV @n=2 SELECT m FROM @U"),
              Rows{{"1"}});
    EXPECT_EQ(f.rows("EXEC SYS_TV 3"), Rows{{"3"}});
    // the procedure survives reopening the database
    f.session.reset();
    f.db.reset();
    f.db = Database::open(f.path);
    f.session = f.db->newSession();
    EXPECT_EQ(f.run("exec SYS_DWX @t=1, @adw='1'").resultText(), "Y");
}

} // namespace
