// Statements SQL Server refuses: each refused with SQL Server's number and
// text, the number being what travels with the error to the client; and
// beside the rules, what they still let through.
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
const char *const kDay = "CREATE PROCEDURE P_DAY @d datetime, @n int = 0 AS SELECT @d, @n";
#define TEMP "CREATE TABLE #t (id int identity(1,1), v varchar(5)) "
const char *const kOrderWithoutTop =
    "除非另外还指定了 TOP、OFFSET 或 FOR XML，否则，ORDER BY 子句在视图、内联函数、派生表、子查询和公用表表达式中无效。";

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
    {"PositionalInsertWithTooFewValues", "INSERT INTO d1007 VALUES ('09', 'x')", 213,
     "列名或所提供值的数目与表定义不匹配。"},
    {"PositionalInsertWithTooManyValues", "INSERT INTO d1003 VALUES ('09', 'x', 'y')", 213,
     "列名或所提供值的数目与表定义不匹配。"},
    {"PositionalInsertSelectWithTooFewColumns", "INSERT INTO d1007 SELECT ck_id, ck_name FROM d1007", 213,
     "列名或所提供值的数目与表定义不匹配。"},
    {"PositionalInsertOfStarWithTooFewColumns", "INSERT INTO d1007 SELECT * FROM d1003", 213,
     "列名或所提供值的数目与表定义不匹配。"},
    // grouped queries
    {"UngroupedColumnInSelectList", "SELECT wl_id, wl_name FROM d1801 GROUP BY wl_id", 8120,
     "选择列表中的列 'd1801.WL_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"PlainColumnBesideAnAggregate", "SELECT COUNT(*), x.ck_name FROM d1007 x", 8120,
     "选择列表中的列 'x.CK_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"UngroupedColumnInsideAnExpression", "SELECT class_id, wl_name + '.' FROM d1801 GROUP BY class_id", 8120,
     "选择列表中的列 'd1801.WL_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"ColumnOfAGroupedExpression", "SELECT YEAR(bdate), MONTH(bdate) FROM d712 GROUP BY YEAR(bdate)", 8120,
     "选择列表中的列 'd712.BDATE' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"StarOfAGroupedQuery", "SELECT * FROM d1003 GROUP BY dw_id", 8120,
     "选择列表中的列 'd1003.DW_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"UngroupedColumnInHaving", "SELECT class_id FROM d1801 GROUP BY class_id HAVING wl_name > ''", 8121,
     "HAVING 子句中的列 'd1801.WL_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"UngroupedColumnInOrderBy", "SELECT class_id, COUNT(*) FROM d1801 GROUP BY class_id ORDER BY wl_name", 8127,
     "ORDER BY 子句中的列 \"d1801.WL_NAME\" 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"UngroupedColumnInADerivedTable", "SELECT * FROM (SELECT ck_id, MAX(oid) AS m FROM d1007) s", 8120,
     "选择列表中的列 'd1007.CK_ID' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    // ORDER BY where no TOP picks rows by it
    {"OrderByInADerivedTable", "SELECT * FROM (SELECT ck_id FROM d1007 ORDER BY ck_id) s", 1033,
     kOrderWithoutTop},
    {"OrderByInAnInSubquery", "SELECT ck_id FROM d1007 WHERE ck_id IN (SELECT ck_id FROM d1007 ORDER BY oid)", 1033,
     kOrderWithoutTop},
    {"OrderByInAnExists", "IF EXISTS (SELECT ck_id FROM d1007 ORDER BY ck_id) UPDATE d1007 SET oid = 'r'", 1033,
     kOrderWithoutTop},
    {"OrderByInAScalarSubquery", "SELECT (SELECT MAX(ck_id) FROM d1007 ORDER BY 1)", 1033,
     kOrderWithoutTop},
    {"OrderByInAView", "CREATE VIEW V_ORDERED AS SELECT ck_id FROM d1007 ORDER BY ck_id", 1033,
     kOrderWithoutTop},
    {"OrderByOfAUnionInADerivedTable",
     "SELECT * FROM (SELECT ck_id FROM d1007 UNION SELECT dw_id FROM d1003 ORDER BY 1) s", 1033,
     kOrderWithoutTop},
    // windowed functions
    {"WindowInWhere", "SELECT wl_id FROM d1801 WHERE SUM(kc) OVER () > 0", 4108,
     "开窗函数只能出现在 SELECT 或 ORDER BY 子句中。"},
    {"WindowInGroupBy", "SELECT COUNT(*) FROM d1801 GROUP BY COUNT(*) OVER ()", 4108,
     "开窗函数只能出现在 SELECT 或 ORDER BY 子句中。"},
    {"WindowInHaving", "SELECT class_id FROM d1801 GROUP BY class_id HAVING COUNT(*) OVER () > 1", 4108,
     "开窗函数只能出现在 SELECT 或 ORDER BY 子句中。"},
    {"WindowInAJoinCondition",
     "SELECT a.wl_id FROM d1801 a INNER JOIN d1801dw b ON b.wl_id = a.wl_id AND COUNT(*) OVER () > 0", 4108,
     "开窗函数只能出现在 SELECT 或 ORDER BY 子句中。"},
    {"WindowInUpdateSet", "UPDATE d1801 SET kc = SUM(kc) OVER (PARTITION BY class_id)", 4108,
     "开窗函数只能出现在 SELECT 或 ORDER BY 子句中。"},
    {"WindowInsideAnAggregate", "SELECT SUM(SUM(kc) OVER ()) FROM d1801", 4109,
     "不能在另一个开窗函数或聚合的上下文中使用开窗函数。"},
    {"WindowInsideAWindow", "SELECT SUM(kc) OVER (ORDER BY COUNT(*) OVER ()) FROM d1801", 4109,
     "不能在另一个开窗函数或聚合的上下文中使用开窗函数。"},
    {"OverOnAPlainFunction", "SELECT UPPER(wl_id) OVER () FROM d1801", 4113,
     "函数 'UPPER' 不是有效的开窗函数，不能与 OVER 子句一起使用。"},
    {"DistinctWithOver", "SELECT COUNT(DISTINCT wl_id) OVER () FROM d1801", 10759,
     "不允许将 DISTINCT 与 OVER 子句一起使用。"},
    {"FrameWithoutOrderBy", "SELECT SUM(kc) OVER (PARTITION BY class_id ROWS UNBOUNDED PRECEDING) FROM d1801", 10756,
     "带有 ROWS 或 RANGE 的窗口框架必须具有 ORDER BY 子句。"},
    {"RangeWithAnOffset", "SELECT SUM(kc) OVER (ORDER BY wl_id RANGE 1 PRECEDING) FROM d1801", 4194,
     "RANGE 仅支持 UNBOUNDED 和 CURRENT ROW 窗口框架分隔符。"},
    {"PositionInOverOrderBy", "SELECT SUM(kc) OVER (ORDER BY 1) FROM d1801", 5308,
     "开窗函数、聚合和 NEXT VALUE FOR 函数不支持将整数索引作为 ORDER BY 子句表达式。"},
    {"UngroupedColumnInOver", "SELECT class_id, COUNT(*) OVER (PARTITION BY wl_name) FROM d1801 GROUP BY class_id",
     8120, "选择列表中的列 'd1801.WL_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"FrameStartingAfterTheRow", "SELECT SUM(kc) OVER (ORDER BY wl_id ROWS UNBOUNDED FOLLOWING) FROM d1801", 102,
     "'FOLLOWING' 附近有语法错误。"},
    // a procedure binds the columns of the tables that exist when it is made
    {"ProcedureNamesAColumnATableLacks", "CREATE PROCEDURE P_BAD AS SELECT ck_id FROM d1007 WHERE nope = 1", 207,
     "列名 'nope' 无效。"},
    {"ProcedureNamesAQualifiedColumnATableLacks",
     "CREATE PROCEDURE P_BAD @k varchar(10) AS UPDATE d1007 SET oid = 'r' FROM d1007 x WHERE x.nope = @k", 207,
     "列名 'nope' 无效。"},
    {"ProcedureNamesAColumnInABranch",
     "CREATE PROCEDURE P_BAD @k int AS IF @k = 1 SELECT ck_id FROM d1007 ELSE SELECT nope FROM d1003", 207,
     "列名 'nope' 无效。"},
    {"ProcedureSetsAColumnATableLacks", "CREATE PROCEDURE P_BAD AS UPDATE d1007 SET nope = 1", 207,
     "列名 'nope' 无效。"},
    {"ProcedureWithAnUngroupedColumn",
     "CREATE PROCEDURE P_BAD @k int AS IF @k = 1 SELECT class_id, wl_name FROM d1801 GROUP BY class_id", 8120,
     "选择列表中的列 'd1801.WL_NAME' 无效，因为该列没有包含在聚合函数或 GROUP BY 子句中。"},
    {"ProcedureWithOrderByInASubquery",
     "CREATE PROCEDURE P_BAD AS SELECT * FROM (SELECT ck_id FROM d1007 ORDER BY ck_id) s", 1033, kOrderWithoutTop},
    {"ProcedureNamesAColumnOfItsOwnTempTable",
     "CREATE PROCEDURE P_BAD AS CREATE TABLE #w (a int) INSERT INTO #w VALUES (1) SELECT b FROM #w", 207,
     "列名 'b' 无效。"},
    // values
    {"ModuloByZero", "SELECT 7 % 0", 8134, "遇到以零作除数错误。"},
    {"ModuloByAZeroColumn", "SELECT COUNT(*) FROM d1801 WHERE wl_ys % (wl_ys - 1) = 0", 8134, "遇到以零作除数错误。"},
    {"ModuloOfDecimalsByZero", "SELECT 7.5 % 0", 8134, "遇到以零作除数错误。"},
    {"ImpossibleDateForADatetimeParameter", "EXEC P_DAY '2024-02-30'", 8114,
     "从数据类型 varchar 转换为 datetime 时出错。", {kDay}},
    {"ImpossibleDateForANamedParameter", "DECLARE @t varchar(20) SET @t = '2023-02-29' EXEC P_DAY @d = @t", 8114,
     "从数据类型 varchar 转换为 datetime 时出错。", {kDay}},
    {"ImpossibleDateForAnExecutesqlParameter",
     "EXEC sp_executesql N'SELECT @d', N'@d datetime', @d = '2024-04-31'", 8114,
     "从数据类型 varchar 转换为 datetime 时出错。"},
    {"WordForAnIntParameter", "EXEC P_DAY '2024-02-03', 'x'", 8114, "从数据类型 varchar 转换为 int 时出错。",
     {kDay}},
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

const char *const kFromMissing = "CREATE PROCEDURE P_LATER AS SELECT a, b FROM T_LATER";
const char *const kFromCallers = "CREATE PROCEDURE P_CALLERS AS SELECT nope FROM #callers";

const Case kAccepted[] = {
    // grouped queries name their columns grouped, inside aggregates, or from outside
    {"GroupedByTheSameColumnOtherwiseWritten",
     "SELECT D1801.class_id, COUNT(*) FROM d1801 GROUP BY class_id ORDER BY d1801.CLASS_ID",
     Rows{{"NULL", "1"}, {"01", "1"}, {"02", "1"}}},
    {"GroupedByAnExpression",
     "SELECT CONVERT(char(7), bdate, 120) AS m, SUM(s1) FROM d712 GROUP BY CONVERT(char(7), bdate, 120) "
     "ORDER BY CONVERT(char(7), bdate, 120) DESC",
     Rows{{"2024-04", "6"}, {"2024-03", "8"}}},
    {"AnExpressionOfGroupedColumns",
     "SELECT wl_id + '/' + ISNULL(class_id, '-'), MAX(kc) FROM d1801 GROUP BY wl_id, class_id ORDER BY 1",
     Rows{{"00/-", "0"}, {"A1/01", "10"}, {"A2/02", "0"}}},
    {"OrderByAliasAggregateAndPosition",
     "SELECT ck_id AS k, COUNT(*) AS n FROM d712 GROUP BY ck_id HAVING COUNT(*) > 1 ORDER BY n DESC, k, 2",
     Rows{{"01", "3"}}},
    {"OuterColumnInAGroupedSubquery",
     "SELECT ck_id, (SELECT COUNT(*) FROM d712 WHERE d712.ck_id = d1007.ck_id GROUP BY d712.ck_id) FROM d1007 "
     "ORDER BY ck_id",
     Rows{{"01", "3"}, {"02", "NULL"}}},
    {"AggregatesAndConstants", "DECLARE @v int SET @v = 5 SELECT 'n', COUNT(*) + @v, MAX(ck_id) FROM d1007",
     Rows{{"n", "7", "02"}}},
    // ORDER BY where TOP or LIMIT picks the rows
    {"TopWithOrderByInASubquery",
     "SELECT ck_id FROM d1007 WHERE ck_id IN (SELECT TOP 1 ck_id FROM d1007 ORDER BY ck_id DESC)", Rows{{"02"}}},
    {"TopWithOrderByInAView",
     "CREATE VIEW V_LAST AS SELECT TOP 1 noid FROM d712 ORDER BY noid DESC", std::nullopt, nullptr,
     "SELECT noid FROM V_LAST", Rows{{"10510000003"}}},
    {"OrderByOfAnInsertSelect",
     "CREATE TABLE #o (id int identity(1,1), k varchar(10)) INSERT INTO #o (k) SELECT ck_id FROM d1007 ORDER BY "
     "ck_id DESC SELECT id, k FROM #o ORDER BY id",
     Rows{{"1", "02"}, {"2", "01"}}},
    // a procedure leaves the tables that do not exist yet to run time
    {"ProcedureOfAMissingTableIsMade", "SELECT 1", Rows{{"1"}}, nullptr, nullptr, {}, {kFromMissing}},
    {"ProcedureOfAMissingTableFailsWhenRun", "EXEC P_LATER", std::nullopt, "对象名 'T_LATER' 无效。", nullptr, {},
     {kFromMissing}},
    {"ProcedureOfATableMadeLater", "CREATE TABLE T_LATER (a int, b int) INSERT INTO T_LATER VALUES (1, 2) EXEC P_LATER",
     Rows{{"1", "2"}}, nullptr, nullptr, {}, {kFromMissing}},
    {"ProcedureOfTheCallersTempTable", "CREATE TABLE #callers (nope int) INSERT INTO #callers VALUES (4) EXEC P_CALLERS",
     Rows{{"4"}}, nullptr, nullptr, {}, {kFromCallers}},
    {"ProcedureOfKnownColumns",
     "CREATE PROCEDURE P_FINE @k varchar(10) AS SELECT x.ck_name, (SELECT COUNT(*) FROM d712 WHERE ck_id = x.ck_id) "
     "FROM d1007 x WHERE x.ck_id = @k ORDER BY ck_name",
     std::nullopt, nullptr, "EXEC P_FINE '01'", Rows{{"总店", "3"}}},
    // modulo
    {"ModuloOfIntegers", "SELECT 7 % 3, -7 % 3, 7 % -3, (wl_ys + 6) % 4 FROM d1801 WHERE wl_id = 'A1'",
     Rows{{"1", "-1", "1", "3"}}},
    {"ModuloByAColumn", "SELECT wl_ys % (wl_ys + 1) FROM d1801 WHERE wl_id = 'A1'", Rows{{"1"}}},
    // positional inserts that give every column
    {"PositionalInsertOfEveryColumn", "INSERT INTO d1003 VALUES ('09', 'x')", std::nullopt, nullptr,
     "SELECT dw_name FROM d1003 WHERE dw_id = '09'", Rows{{"x"}}},
    // a parameter takes what converts
    {"DateForADatetimeParameter", "EXEC P_DAY '2024-2-29', ' 7 '", Rows{{"2024-02-29 00:00:00", "7"}}, nullptr,
     nullptr, {}, {kDay}},
};
INSTANTIATE_TEST_SUITE_P(Accepted, EngineCases, ::testing::ValuesIn(kAccepted), caseName);

} // namespace
