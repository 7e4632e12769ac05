// Procedural T-SQL: loops, transactions inside a call, the globals, results
// of EXEC into tables and dynamic SQL, each with SQL Server's answer.
#include "platform/sqlserver/tests/engine_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

const Case kLoops[] = {
    {"CounterWithBreakAndContinue",
     "DECLARE @i int, @s int SELECT @i = 0, @s = 0 WHILE @i < 10 BEGIN SET @i = @i + 1 IF @i % 2 = 0 CONTINUE "
     "IF @i > 7 BREAK SET @s = @s + @i END SELECT @i, @s",
     Rows{{"9", "16"}}},
    {"BreakLeavesTheInnerLoopOnly",
     "DECLARE @i int, @j int, @n int SELECT @i = 0, @n = 0 WHILE @i < 3 BEGIN SET @i = @i + 1 SET @j = 0 "
     "WHILE 1 = 1 BEGIN SET @j = @j + 1 IF @j > @i BREAK SET @n = @n + 1 END END SELECT @i, @n",
     Rows{{"3", "6"}}},
    {"ConditionIsAQuery",
     "DECLARE @n int SET @n = 0 WHILE EXISTS (SELECT * FROM d1007 WHERE ck_name <> 'x') BEGIN UPDATE d1007 SET "
     "ck_name = 'x' WHERE ck_id = (SELECT MIN(ck_id) FROM d1007 WHERE ck_name <> 'x') SET @n = @n + 1 END SELECT @n",
     Rows{{"2"}}},
    {"SingleStatementBody",
     "DECLARE @i int SET @i = 1 WHILE @i < 100 SET @i = @i * 2 SELECT @i", Rows{{"128"}}},
    {"BodyWritesRows",
     "DECLARE @i int SET @i = 0 WHILE @i < 5 BEGIN SET @i = @i + 1 INSERT INTO d1003 (dw_id, dw_name) VALUES ('L' + "
     "CONVERT(varchar(2), @i), 'x') END",
     std::nullopt, nullptr, "select count(*) from d1003 where dw_id like 'L%'", Rows{{"5"}}},
    {"FailingBodyEndsTheBatch",
     "DECLARE @i int SET @i = 0 WHILE @i < 5 BEGIN SET @i = @i + 1 INSERT INTO d1003 (dw_id, dw_name) VALUES ('L' + "
     "CONVERT(varchar(2), @i), 'x') IF @i = 3 SELECT 1/0 END",
     std::nullopt, "遇到以零作除数错误。", "select count(*) from d1003 where dw_id like 'L%'", Rows{{"0"}}},
    {"ReturnLeavesTheLoop",
     "DECLARE @i int SET @i = 0 WHILE 1 = 1 BEGIN SET @i = @i + 1 IF @i = 3 BEGIN UPDATE d1007 SET oid = 'r' RETURN "
     "END END",
     std::nullopt, nullptr, "select count(*) from d1007 where oid = 'r'", Rows{{"2"}}},
    {"BreakOutsideALoopRefused", "IF 1 = 1 BREAK", std::nullopt,
     "当 BREAK 语句不在 WHILE 语句的作用域内时，不能使用该语句。"},
    {"ContinueOutsideALoopRefused", "CONTINUE", std::nullopt,
     "当 CONTINUE 语句不在 WHILE 语句的作用域内时，不能使用该语句。"},
};
INSTANTIATE_TEST_SUITE_P(Loops, EngineCases, ::testing::ValuesIn(kLoops), caseName);

// @@TRANCOUNT as SQL Server counts it; work before the outermost BEGIN TRAN
// stays when it is rolled back.
const char *const kMarks = "select sum(case when ck_name = 'a' then 1 else 0 end), sum(case when pym = 'b' then 1 "
                           "else 0 end), sum(case when oid = 'k' then 1 else 0 end) from d1007";

const Case kTransactions[] = {
    {"NestedBeginAndCommitCount",
     "DECLARE @s varchar(20) SET @s = CONVERT(varchar(2), @@TRANCOUNT) BEGIN TRAN SET @s = @s + CONVERT(varchar(2), "
     "@@TRANCOUNT) BEGIN TRANSACTION t2 SET @s = @s + CONVERT(varchar(2), @@TRANCOUNT) COMMIT TRAN SET @s = @s + "
     "CONVERT(varchar(2), @@TRANCOUNT) COMMIT SET @s = @s + CONVERT(varchar(2), @@TRANCOUNT) SELECT @s",
     Rows{{"01210"}}},
    {"CommitKeepsTheWork", "BEGIN TRAN UPDATE d1007 SET ck_name = 'a' BEGIN TRAN UPDATE d1007 SET pym = 'b' COMMIT "
     "COMMIT", std::nullopt, nullptr, kMarks, Rows{{"2", "2", "0"}}},
    {"RollbackUndoesEveryLevelAndZeroes",
     "UPDATE d1007 SET oid = 'k' BEGIN TRAN UPDATE d1007 SET ck_name = 'a' BEGIN TRAN UPDATE d1007 SET pym = 'b' "
     "ROLLBACK SELECT @@TRANCOUNT",
     Rows{{"0"}}, nullptr, kMarks, Rows{{"0", "0", "2"}}},
    {"RollbackByTheOuterName", "BEGIN TRAN outer1 UPDATE d1007 SET ck_name = 'a' ROLLBACK TRAN OUTER1 "
     "SELECT @@TRANCOUNT", Rows{{"0"}}, nullptr, kMarks, Rows{{"0", "0", "0"}}},
    {"SaveTranAndRollBackToIt",
     "BEGIN TRAN UPDATE d1007 SET ck_name = 'a' SAVE TRAN s1 UPDATE d1007 SET pym = 'b' ROLLBACK TRAN s1 "
     "SELECT @@TRANCOUNT COMMIT",
     Rows{{"1"}}, nullptr, kMarks, Rows{{"2", "0", "0"}}},
    {"WorkAfterARollbackCommits", "BEGIN TRAN UPDATE d1007 SET ck_name = 'a' ROLLBACK UPDATE d1007 SET pym = 'b'",
     std::nullopt, nullptr, kMarks, Rows{{"0", "2", "0"}}},
    {"FailureAfterCommitUndoesTheWholeCall",
     "BEGIN TRAN UPDATE d1007 SET ck_name = 'a' COMMIT SELECT 1/0", std::nullopt, "以零作除数", kMarks,
     Rows{{"0", "0", "0"}}},
    {"TransactionsInAProcedure",
     "DECLARE @n int BEGIN TRAN EXEC P_TC @n OUTPUT COMMIT SELECT @n, @@TRANCOUNT", Rows{{"2", "0"}}, nullptr,
     nullptr, {}, {"CREATE PROCEDURE P_TC @n int OUTPUT AS BEGIN TRAN SET @n = @@TRANCOUNT COMMIT TRAN"}},
    {"LoopOfTransactions",
     "DECLARE @i int SET @i = 0 WHILE @i < 4 BEGIN SET @i = @i + 1 BEGIN TRAN INSERT INTO d1003 (dw_id, dw_name) "
     "VALUES ('T' + CONVERT(varchar(2), @i), 'x') IF @i % 2 = 0 ROLLBACK ELSE COMMIT END",
     std::nullopt, nullptr, "select dw_id from d1003 where dw_id like 'T%' order by dw_id", Rows{{"T1"}, {"T3"}}},
    {"CommitWithoutBeginRefused", "COMMIT TRAN", std::nullopt,
     "COMMIT TRANSACTION 请求没有对应的 BEGIN TRANSACTION。"},
    {"RollbackWithoutBeginRefused", "ROLLBACK", std::nullopt,
     "ROLLBACK TRANSACTION 请求没有对应的 BEGIN TRANSACTION。"},
    {"SaveWithoutTransactionRefused", "SAVE TRAN s1", std::nullopt, "当没有活动的事务时，不能发出 SAVE TRANSACTION。"},
    {"RollbackToAnUnknownNameRefused", "BEGIN TRAN ROLLBACK TRAN nope", std::nullopt,
     "无法回滚 nope。找不到该名称的事务或保存点。"},
};
INSTANTIATE_TEST_SUITE_P(Transactions, EngineCases, ::testing::ValuesIn(kTransactions), caseName);

const char *const kInsertRow = "CREATE PROCEDURE P_INS AS INSERT INTO #t (v) VALUES ('p')";
const char *const kList = "CREATE PROCEDURE P_LIST @n int = 0 AS SELECT ck_id, ck_name FROM d1007 "
                          "SELECT 'X' + CONVERT(varchar(5), @n), 'x'";

const Case kGlobals[] = {
    {"RowcountAfterEachStatementKind",
     "DECLARE @s varchar(40), @v varchar(10) DECLARE @t TABLE (k varchar(10)) UPDATE d1007 SET oid = 'x' "
     "SET @s = CONVERT(varchar(5), @@ROWCOUNT) DELETE FROM d1802 WHERE 1 = 0 "
     "SET @s = @s + ',' + CONVERT(varchar(5), @@ROWCOUNT) INSERT INTO @t SELECT wl_id FROM d1801 "
     "SET @s = @s + ',' + CONVERT(varchar(5), @@ROWCOUNT) SET @s = @s + ',' + CONVERT(varchar(5), @@ROWCOUNT) "
     "SELECT @v = k FROM @t SET @s = @s + ',' + CONVERT(varchar(5), @@ROWCOUNT) SELECT @s, @@ROWCOUNT",
     Rows{{"2,0,3,1,3", "1"}}},
    {"RowcountAfterSelectInto", "SELECT ck_id INTO #c FROM d1007 SELECT @@ROWCOUNT", Rows{{"2"}}},
    {"ErrorAndTrancountOutsideTransactions", "SELECT @@ERROR, @@TRANCOUNT", Rows{{"0", "0"}}},
    {"IdentityOfTheLastInsert",
     "CREATE TABLE #t (id int identity(1,1), v varchar(5)) INSERT INTO #t (v) VALUES ('a') INSERT INTO #t (v) "
     "SELECT ck_id FROM d1007 SELECT @@IDENTITY, SCOPE_IDENTITY(), @@ROWCOUNT",
     Rows{{"3", "3", "2"}}},
    {"ScopeIdentityKeepsToItsScope",
     "CREATE TABLE #t (id int identity(1,1), v varchar(5)) INSERT INTO #t (v) VALUES ('a') EXEC P_INS "
     "SELECT @@IDENTITY, SCOPE_IDENTITY()",
     Rows{{"2", "1"}}, nullptr, nullptr, {}, {kInsertRow}},
    {"IdentityOfAColumnBesideTheKey",
     "CREATE TABLE #t (id int identity(5,1), k varchar(5) PRIMARY KEY) INSERT INTO #t (k) VALUES ('a') "
     "INSERT INTO #t (k) VALUES ('b') SELECT @@IDENTITY, id FROM #t WHERE k = 'b'",
     Rows{{"6", "6"}}},
    {"TableVariableWithIdentity",
     "DECLARE @t TABLE (id int identity(1,1), v varchar(5)) INSERT INTO @t (v) SELECT ck_id FROM d1007 "
     "SELECT id, v FROM @t ORDER BY id",
     Rows{{"1", "01"}, {"2", "02"}}},
    {"IdentityWithoutInsertIsNull", "SELECT @@IDENTITY, SCOPE_IDENTITY()", Rows{{"NULL", "NULL"}}},
    {"InsertExecTakesEveryResult",
     "CREATE TABLE #r (k varchar(10), n varchar(20)) INSERT INTO #r EXEC P_LIST 7 "
     "SELECT k, n, @@ROWCOUNT FROM #r ORDER BY k",
     Rows{{"01", "总店", "3"}, {"02", "分店", "3"}, {"X7", "x", "3"}}, nullptr, nullptr, {}, {kList}},
    {"InsertExecOfText",
     "DECLARE @sql varchar(100) SET @sql = 'SELECT ck_id FROM d1007' DECLARE @t TABLE (id int identity(1,1), "
     "k varchar(10)) INSERT INTO @t (k) EXEC(@sql) SELECT id, k FROM @t ORDER BY k",
     Rows{{"1", "01"}, {"2", "02"}}},
    {"InsertExecWrongColumnCount", "DECLARE @t TABLE (k varchar(10)) INSERT INTO @t EXEC P_LIST", std::nullopt,
     "列名或所提供值的数目与表定义不匹配。", nullptr, {}, {kList}},
    {"ExecTextSeesTheCallersTempTables",
     "CREATE TABLE #x (a int) INSERT INTO #x VALUES (5) EXEC('UPDATE #x SET a = a + 1') SELECT a FROM #x",
     Rows{{"6"}}},
    {"ExecutesqlWithParameters",
     "CREATE TABLE #x (a int) INSERT INTO #x VALUES (5) DECLARE @n int EXEC sp_executesql N'SELECT @m = a + @k "
     "FROM #x', N'@k int, @m int OUTPUT', @k = 2, @m = @n OUTPUT SELECT @n",
     Rows{{"7"}}},
    {"ExecutesqlWithoutParameters", "EXEC sp_executesql N'SELECT COUNT(*) FROM d1007'", Rows{{"2"}}},
    {"ExecutesqlMissingParameter", "EXEC sp_executesql N'SELECT @k', N'@k int'", std::nullopt,
     "需要参数 '@k'，但未提供该参数。"},
};
INSTANTIATE_TEST_SUITE_P(Globals, EngineCases, ::testing::ValuesIn(kGlobals), caseName);

// Functions of the reports and month-end work: every date part with its
// short forms (Sunday the first day of the week, a Chinese server's names).
#define AT "DECLARE @d datetime SET @d = '2024-03-15 10:30:45.123' "

const Case kDateParts[] = {
    {"TimeParts",
     AT "SELECT DATEPART(hour, @d), DATEPART(hh, @d), DATEPART(minute, @d), DATEPART(mi, @d), DATEPART(n, @d), "
     "DATEPART(second, @d), DATEPART(ss, @d), DATEPART(s, @d), DATEPART(millisecond, @d), DATEPART(ms, @d)",
     Rows{{"10", "10", "30", "30", "30", "45", "45", "45", "123", "123"}}},
    {"CalendarParts",
     AT "SELECT DATEPART(quarter, @d), DATEPART(qq, @d), DATEPART(q, @d), DATEPART(week, @d), DATEPART(wk, @d), "
     "DATEPART(ww, @d), DATEPART(weekday, @d), DATEPART(dw, @d), DATEPART(w, @d), DATEPART(dayofyear, @d), "
     "DATEPART(dy, @d), DATEPART(y, @d)",
     Rows{{"1", "1", "1", "11", "11", "11", "6", "6", "6", "75", "75", "75"}}},
    {"YearMonthDayParts",
     AT "SELECT DATEPART(year, @d), DATEPART(yy, @d), DATEPART(yyyy, @d), DATEPART(month, @d), DATEPART(mm, @d), "
     "DATEPART(m, @d), DATEPART(day, @d), DATEPART(dd, @d), DATEPART(d, @d), DATEPART(week, '2024-01-06'), "
     "DATEPART(week, '2024-01-07'), DATEPART(dw, '2024-03-17')",
     Rows{{"2024", "2024", "2024", "3", "3", "3", "15", "15", "15", "1", "2", "1"}}},
    {"Names",
     AT "SELECT DATENAME(month, @d), DATENAME(weekday, @d), DATENAME(dw, @d), DATENAME(year, @d), "
     "DATENAME(quarter, @d), DATENAME(day, @d), DATENAME(hh, @d), DATENAME(month, '2024-11-01'), "
     "DATENAME(dw, '2024-03-17')",
     Rows{{"03", "星期五", "星期五", "2024", "1", "15", "10", "11", "星期日"}}},
    {"AddEveryPart",
     AT "SELECT DATEADD(hour, 2, @d), DATEADD(mi, -31, @d), DATEADD(ss, 15, @d), DATEADD(q, 1, @d), "
     "DATEADD(wk, 1, @d), DATEADD(dw, 1, @d), DATEADD(dy, 1, @d), DATEADD(yy, -1, @d)",
     Rows{{"2024-03-15 12:30:45", "2024-03-15 09:59:45", "2024-03-15 10:31:00", "2024-06-15 10:30:45",
           "2024-03-22 10:30:45", "2024-03-16 10:30:45", "2024-03-16 10:30:45", "2023-03-15 10:30:45"}}},
    {"DiffEveryPart",
     "SELECT DATEDIFF(hh, '2024-03-15 10:59', '2024-03-15 11:00'), DATEDIFF(mi, '2024-03-15 10:59:59', "
     "'2024-03-15 11:00'), DATEDIFF(ss, '2024-03-15 10:59:59.990', '2024-03-15 11:00'), DATEDIFF(q, '2024-03-31', "
     "'2024-04-01'), DATEDIFF(wk, '2024-03-16', '2024-03-17'), DATEDIFF(dw, '2024-03-15', '2024-03-17'), "
     "DATEDIFF(dy, '2024-03-15', '2024-03-17'), DATEDIFF(ms, '2024-03-15 10:00:00', '2024-03-15 10:00:01')",
     Rows{{"1", "1", "1", "1", "1", "2", "2", "1000"}}},
    {"UnknownPartRefused", "SELECT DATEPART(fortnight, GETDATE())", std::nullopt,
     "'fortnight' 不是可以识别的 datepart 选项。"},
};
INSTANTIATE_TEST_SUITE_P(DateParts, EngineCases, ::testing::ValuesIn(kDateParts), caseName);

const Case kTextFunctions[] = {
    {"Datalength",
     "SELECT DATALENGTH('abc'), DATALENGTH('中文'), DATALENGTH(12), DATALENGTH(NULL), DATALENGTH(ck_name), "
     "DATALENGTH(CONVERT(datetime, '2024-03-01')), DATALENGTH(CONVERT(decimal(18,2), 1)) FROM d1007 WHERE ck_id = '01'",
     Rows{{"3", "4", "4", "NULL", "4", "8", "9"}}},
    {"ReplicateAndSpace",
     "SELECT REPLICATE('ab', 3), REPLICATE('x', 0), REPLICATE('x', -1), SPACE(3) + '|', SPACE(-1), "
     "REPLICATE('0', 4 - LEN('7')) + '7'",
     Rows{{"ababab", "", "NULL", "   |", "NULL", "0007"}}},
    {"Quotename",
     "SELECT QUOTENAME('ab]c'), QUOTENAME('x', ''''), QUOTENAME('x\"', '\"'), QUOTENAME('x', '('), QUOTENAME('x', "
     "']'), QUOTENAME('x', 'a')",
     Rows{{"[ab]]c]", "'x'", "\"x\"\"\"", "(x)", "[x]", "NULL"}}},
    {"QuotesInNamesAndTexts",
     "SELECT x.[a\"b] + '|' + x.[\"], LEN(x.[\"\"]) FROM (SELECT 'it''s' AS [a\"b], '''' AS [\"], '\"''\"' AS [\"\"]) AS x",
     Rows{{"it's|'", "3"}}},
    {"DerivedTableColumnList",
     "SELECT s.a, s.b FROM (SELECT ck_id, ck_name FROM d1007) AS s (a, b) WHERE s.a = '01 '",
     Rows{{"01", "总店"}}},
    {"DerivedTableColumnListCounted", "SELECT * FROM (SELECT ck_id, ck_name FROM d1007) s (a)", std::nullopt,
     "'s' 包含的列多于列列表中指定的列。"},
};
INSTANTIATE_TEST_SUITE_P(TextFunctions, EngineCases, ::testing::ValuesIn(kTextFunctions), caseName);

// A loop of short statements stops at the call's time-out and at an
// interrupt from another thread, and its work is undone.
TEST(Engine, LoopStopsAtTimeoutAndInterrupt)
{
    struct StopCase {
        const char *name;
        bool interrupt;
        const char *error;
    };
    for (const StopCase &c : {StopCase{"time-out", false, "查询超时已过期。"}, StopCase{"interrupt", true, "操作已被取消。"}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        CallOptions o;
        o.timeoutSeconds = 1;
        o.noTimeout = c.interrupt;
        std::atomic<bool> done{false};
        std::thread stopper;
        if (c.interrupt)
            stopper = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                while (!done) {
                    f.session->interrupt();
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
        const CallResult r = f.session->run(
            "DECLARE @i int SET @i = 0 UPDATE d1007 SET oid = 'w' WHILE 1 = 1 BEGIN SET @i = @i + 1 IF @i < 0 BREAK END",
            o);
        done = true;
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(r.resultText(), QString::fromUtf8(c.error));
        EXPECT_EQ(f.rows("select count(*) from d1007 where oid = 'w'"), Rows{{"0"}});
    }
}

} // namespace
