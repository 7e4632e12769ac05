// Procedures: native C++ procedures and stored procedures.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using tovix::ColumnType;
using tovix::ResultSet;
using namespace tovix::sql::enginetest;

namespace {

// A procedure with an input, a defaulted input, an OUTPUT parameter and a
// return status; one that ends without RETURN; one that returns early.
const char *const kSum = "CREATE PROCEDURE P_SUM @a int, @b int = 5, @s int OUTPUT AS SET @s = @a + @b RETURN @a * 2";
const char *const kNoReturn = "CREATE PROCEDURE P_NORET @a int = 1 AS SET @a = @a + 1";
const char *const kEarly = "CREATE PROCEDURE P_EARLY @a int AS IF @a > 0 BEGIN RETURN 1 END SET @a = 5 RETURN @a";
const char *const kOuter = "CREATE PROCEDURE P_OUTER @n int OUTPUT AS EXEC P_SUM @n, 1, @n OUTPUT";

const Case kProcedures[] = {
    {"OutputPositional", "DECLARE @s int EXEC P_SUM 1, 2, @s OUTPUT SELECT @s", Rows{{"3"}}, nullptr, nullptr, {},
     {kSum}},
    {"OutputNamedWithDefault", "DECLARE @r int EXEC P_SUM @a = 1, @s = @r OUT SELECT @r", Rows{{"6"}}, nullptr,
     nullptr, {}, {kSum}},
    {"DefaultKeyword", "DECLARE @s int EXEC P_SUM 1, DEFAULT, @s OUTPUT SELECT @s", Rows{{"6"}}, nullptr, nullptr,
     {}, {kSum}},
    {"WithoutOutputKeywordNothingComesBack", "DECLARE @s int SET @s = 7 EXEC P_SUM 1, 2, @s SELECT @s",
     Rows{{"7"}}, nullptr, nullptr, {}, {kSum}},
    {"ReturnStatus", "DECLARE @rc int, @s int EXEC @rc = P_SUM 4, 1, @s OUTPUT SELECT @rc, @s",
     Rows{{"8", "5"}}, nullptr, nullptr, {}, {kSum}},
    {"NoReturnIsZero", "DECLARE @rc int SET @rc = 9 EXEC @rc = P_NORET SELECT @rc", Rows{{"0"}}, nullptr, nullptr,
     {}, {kNoReturn}},
    {"ReturnLeavesTheProcedure", "DECLARE @rc int EXEC @rc = P_EARLY 1 SELECT @rc", Rows{{"1"}}, nullptr, nullptr,
     {}, {kEarly}},
    {"ReturnAfterTheBlock", "DECLARE @rc int EXEC @rc = P_EARLY 0 SELECT @rc", Rows{{"5"}}, nullptr, nullptr,
     {}, {kEarly}},
    {"OutputThroughNestedCalls", "DECLARE @n int SET @n = 2 EXEC P_OUTER @n OUTPUT SELECT @n", Rows{{"3"}},
     nullptr, nullptr, {}, {kSum, kOuter}},
    {"MissingParameterRefused", "EXEC P_SUM @b = 1, @s = 1", std::nullopt,
     "过程或函数 'P_SUM' 需要参数 '@a'，但未提供该参数。", nullptr, {}, {kSum}},
    {"MissingOutputParameterRefused", "EXEC P_SUM 1", std::nullopt,
     "过程或函数 'P_SUM' 需要参数 '@s'，但未提供该参数。", nullptr, {}, {kSum}},
    {"MissingParameterChangesNothing", "UPDATE d1007 SET ck_name = 'x' EXEC P_SUM", std::nullopt, "需要参数",
     "select count(*) from d1007 where ck_name = 'x'", Rows{{"0"}}, {kSum}},
    {"UnknownParameterRefused", "EXEC P_SUM @a = 1, @s = 1, @zz = 2", std::nullopt,
     "@zz 不是过程 P_SUM 的参数。", nullptr, {}, {kSum}},
    {"TooManyArgumentsRefused", "EXEC P_SUM 1, 2, 3, 4", std::nullopt, "为过程或函数 P_SUM 指定了过多的参数。",
     nullptr, {}, {kSum}},
    {"OutputForAnInputRefused", "DECLARE @x int EXEC P_SUM @a = @x OUTPUT, @s = 1", std::nullopt,
     "形参 \"@a\" 未声明为 OUTPUT 参数", nullptr, {}, {kSum}},
    {"ReturnStatusVariableDeclared", "EXEC @nope = P_NORET", std::nullopt, "必须声明标量变量", nullptr, {},
     {kNoReturn}},
};
INSTANTIATE_TEST_SUITE_P(Procedures, EngineCases, ::testing::ValuesIn(kProcedures), caseName);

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

// A procedure names a table's (or temporary table's) SQLite row number as
// rowid; a view has none.
TEST(Engine, ProcedureFindsRowsByTheirRowNumber)
{
    Fixture f;
    ASSERT_EQ(f.run("CREATE PROCEDURE P_ROW AS\n"
                    "CREATE TABLE #r (K bigint)\n"
                    "INSERT INTO #r SELECT d.rowid FROM d1801dw d WHERE d.adw = 2\n"
                    "UPDATE d SET TM = 'R' FROM d1801dw d INNER JOIN #r r ON r.K = d.rowid\n"
                    "SELECT COUNT(*) FROM #r r WHERE r.rowid > 0")
                  .resultText(),
              "Y");
    EXPECT_EQ(f.rows("exec P_ROW"), Rows{{"1"}});
    EXPECT_EQ(f.rows("select tm from d1801dw where adw = 2"), Rows{{"R"}});
    EXPECT_EQ(f.run("CREATE PROCEDURE P_VROW AS\nSELECT v.rowid FROM VIEW_CK v").resultText(),
              QStringLiteral("列名 'rowid' 无效。"));
}

} // namespace
