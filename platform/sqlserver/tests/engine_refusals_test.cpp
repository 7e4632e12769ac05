// Statements SQL Server refuses: each refused with SQL Server's number and
// text, the number being what travels with the error to the client.
#include "platform/sqlserver/tests/engine_fixture.h"

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

struct Refusal {
    const char *name;
    const char *sql;
    int number;
    const char *text; // the whole error text
    std::vector<const char *> setup = {};
};

std::ostream &operator<<(std::ostream &os, const Refusal &c) { return os << c.name; }

const char *const kSum = "CREATE PROCEDURE P_SUM @a int, @b int = 5, @s int OUTPUT AS SET @s = @a + @b";
const char *const kOpens = "CREATE PROCEDURE P_OPENS AS BEGIN TRAN";
const char *const kCloses = "CREATE PROCEDURE P_CLOSES AS COMMIT";
#define TEMP "CREATE TABLE #t (id int identity(1,1), v varchar(5)) "

const Refusal kRefusals[] = {
    // procedures and their calls
    {"MissingParameter", "EXEC P_SUM @b = 1, @s = 1", 201, "过程或函数 'P_SUM' 需要参数 '@a'，但未提供该参数。", {kSum}},
    {"TooManyArguments", "EXEC P_SUM 1, 2, 3, 4", 8144, "为过程或函数 P_SUM 指定了过多的参数。", {kSum}},
    {"UnknownParameter", "EXEC P_SUM @a = 1, @s = 1, @zz = 2", 8145, "@zz 不是过程 P_SUM 的参数。", {kSum}},
    {"OutputForAnInput", "DECLARE @x int EXEC P_SUM @a = @x OUTPUT, @s = 1", 8162,
     "形参 \"@a\" 未声明为 OUTPUT 参数，但传入的实参请求输出。", {kSum}},
    {"UnknownProcedure", "EXEC P_NONE", 2812, "找不到存储过程 'P_NONE'。"},
    {"ProcedureLeavesATransactionOpen", "EXEC P_OPENS", 266,
     "EXECUTE 后的事务计数指示 BEGIN 和 COMMIT 语句的数目不匹配。上一计数 = 0，当前计数 = 1。", {kOpens}},
    {"ProcedureCommitsTheCallersTransaction", "BEGIN TRAN EXEC P_CLOSES", 266,
     "EXECUTE 后的事务计数指示 BEGIN 和 COMMIT 语句的数目不匹配。上一计数 = 1，当前计数 = 0。", {kCloses}},
    {"TextLeavesATransactionOpen", "EXEC('BEGIN TRAN')", 266,
     "EXECUTE 后的事务计数指示 BEGIN 和 COMMIT 语句的数目不匹配。上一计数 = 0，当前计数 = 1。"},
    {"ReturnWithAValueInABatch", "UPDATE d1007 SET oid = 'r' RETURN 1", 178,
     "不能在此上下文中使用带有返回值的 RETURN 语句。"},
    {"ReturnWithAValueInAText", "EXEC('RETURN 2')", 178, "不能在此上下文中使用带有返回值的 RETURN 语句。"},
    // variables and control flow
    {"UndeclaredVariable", "SET @nope = 1", 137, "必须声明标量变量 \"@nope\"。"},
    {"UndeclaredTableVariable", "SELECT * FROM @nope", 1087, "必须声明表变量 \"@nope\"。"},
    {"BreakOutsideALoop", "IF 1 = 1 BREAK", 135, "当 BREAK 语句不在 WHILE 语句的作用域内时，不能使用该语句。"},
    {"ContinueOutsideALoop", "CONTINUE", 136, "当 CONTINUE 语句不在 WHILE 语句的作用域内时，不能使用该语句。"},
    {"AssignmentMixedWithRetrieval", "DECLARE @v varchar(10) SELECT @v = ck_id, ck_name FROM d1007", 141,
     "向变量赋值的 SELECT 语句不能与数据检索操作结合使用。"},
    // transactions
    {"CommitWithoutBegin", "COMMIT TRAN", 3902, "COMMIT TRANSACTION 请求没有对应的 BEGIN TRANSACTION。"},
    {"RollbackWithoutBegin", "ROLLBACK", 3903, "ROLLBACK TRANSACTION 请求没有对应的 BEGIN TRANSACTION。"},
    {"SaveOutsideATransaction", "SAVE TRAN s1", 628, "当没有活动的事务时，不能发出 SAVE TRANSACTION。"},
    {"RollbackToAnUnknownName", "BEGIN TRAN ROLLBACK TRAN nope", 6401, "无法回滚 nope。找不到该名称的事务或保存点。"},
    // identity columns
    {"IdentityValueWhileOff", "INSERT INTO d1801dw (adw, wl_id) VALUES (9, 'a')", 544,
     "当 IDENTITY_INSERT 设置为 OFF 时，不能为表 'D1801DW' 中的标识列插入显式值。"},
    {"IdentityValueWithoutColumnList", TEMP "SET IDENTITY_INSERT #t ON INSERT INTO #t VALUES (5, 'a')", 8101,
     "仅当使用了列列表并且 IDENTITY_INSERT 为 ON 时，才能为表'#t'中的标识列指定显式值。"},
    {"IdentityLeftOutWhileOn", "SET IDENTITY_INSERT d1801dw ON INSERT INTO d1801dw (wl_id) VALUES ('a')", 545,
     "当 IDENTITY_INSERT 设置为 ON 或某个复制用户向 NOT FOR REPLICATION 标识列中插入内容时，必须为表 'D1801DW' "
     "中的标识列指定显式值。"},
    {"IdentityLeftOutOfAnInsertSelectWhileOn",
     TEMP "SET IDENTITY_INSERT #t ON INSERT INTO #t (v) SELECT ck_id FROM d1007", 545,
     "当 IDENTITY_INSERT 设置为 ON 或某个复制用户向 NOT FOR REPLICATION 标识列中插入内容时，必须为表 '#t' "
     "中的标识列指定显式值。"},
    {"IdentityInsertOnForAnotherTable", TEMP "SET IDENTITY_INSERT d1801dw ON SET IDENTITY_INSERT #t ON", 8107,
     "表 'pos.dbo.d1801dw' 的 IDENTITY_INSERT 已经为 ON。无法对表 '#t' 执行 SET 操作。"},
    {"IdentityInsertOnForAnotherTableOfAnEarlierCall", TEMP "SET IDENTITY_INSERT #t ON", 8107,
     "表 'pos.dbo.D1801DW' 的 IDENTITY_INSERT 已经为 ON。无法对表 '#t' 执行 SET 操作。",
     {"SET IDENTITY_INSERT D1801DW ON"}},
    {"IdentityInsertWithoutIdentity", "SET IDENTITY_INSERT d1007 ON", 8106,
     "表 'd1007' 没有标识属性。无法执行 SET 操作。"},
    // statements
    {"SubqueryOfSeveralRows", "DECLARE @v varchar(10) SET @v = (SELECT ck_id FROM d1007)", 512,
     "子查询返回的值不止一个。当子查询跟随在 =、!=、<、<=、>、>= 之后，或子查询用作表达式时，这种情况是不允许的。"},
    {"AggregateInUpdateSet", "UPDATE d1802 SET kc = SUM(s.kc) FROM d1802 s", 157,
     "聚合不应出现在 UPDATE 语句的集合列表中。"},
    {"MoreValuesThanColumns", "INSERT INTO d1003 (dw_id) VALUES ('a', 'b')", 110,
     "INSERT 语句中列的数目小于 VALUES 子句中指定的值的数目。VALUES 子句中值的数目必须与 INSERT 语句中指定的列的数目匹配。"},
    {"FewerSelectedThanColumns", "INSERT INTO d1003 (dw_id, dw_name) SELECT ck_id FROM d1007", 120,
     "INSERT 语句的选择列表包含的项少于插入列表中的项。SELECT 语句中值的数目必须与 INSERT 语句中列的数目匹配。"},
    {"MoreSelectedThanColumns", "INSERT INTO d1003 (dw_id) SELECT ck_id, ck_name FROM d1007", 121,
     "INSERT 语句的选择列表包含的项多于插入列表中的项。SELECT 语句中值的数目必须与 INSERT 语句中列的数目匹配。"},
    {"DerivedTableWithMoreColumns", "SELECT * FROM (SELECT ck_id, ck_name FROM d1007) s (a)", 8158,
     "'s' 包含的列多于列列表中指定的列。"},
    {"DerivedTableWithFewerColumns", "SELECT * FROM (SELECT ck_id FROM d1007) s (a, b)", 8159,
     "'s' 包含的列少于列列表中指定的列。"},
    {"StarWithoutTable", "SELECT *", 263, "必须指定要从中选择的表。"},
    {"UnknownTable", "SELECT * FROM d9999", 208, "对象名 'd9999' 无效。"},
    {"UnknownColumn", "SELECT nope FROM d1007", 207, "列名 'nope' 无效。"},
    // functions
    {"UnknownFunction", "SELECT NOPE(1)", 195, "'NOPE' 不是可以识别的 内置函数名称。"},
    {"WrongArgumentCount", "SELECT LEFT('a')", 174, "LEFT 函数要求有 2 个参数。"},
    {"UnknownDatePart", "SELECT DATEPART(fortnight, GETDATE())", 155, "'fortnight' 不是可以识别的 datepart 选项。"},
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NumberAndText)
{
    const Refusal &c = GetParam();
    Fixture f;
    for (const char *s : c.setup) {
        CallResult r = f.run(s);
        ASSERT_TRUE(r.ok) << s << " -> " << r.error.toStdString();
    }
    const CallResult r = f.run(c.sql);
    ASSERT_FALSE(r.ok) << "expected failure: " << c.sql;
    EXPECT_EQ(r.error.toStdString(), c.text);
    EXPECT_EQ(r.errorNumber, c.number) << r.error.toStdString();
    EXPECT_EQ(f.rows("select count(*) from d1007 where oid = 'r'"), Rows{{"0"}}) << "the call's work is undone";
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
