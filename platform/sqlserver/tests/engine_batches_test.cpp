// Batches: control flow, one transaction per call, assignments to variables,
// truncation, temporary tables and table variables.
#include "platform/sqlserver/tests/engine_fixture.h"

#include <atomic>
#include <thread>

using namespace tovix::sql;
using namespace tovix::sql::enginetest;

namespace {

// Tables of engine cases that the shared EngineCases.Runs test runs one by one, each on a fresh
// Fixture, so no case sees another case's changes. A case gives its setup batches, which must all
// succeed, then the batch under test with either its expected rows or a fragment of its expected
// error, and an optional check query with the rows it must return. After a failing batch, the
// check query shows whether the whole call was undone. For example, RaiserrorAbortsAndRollsBack
// expects t of adw=2 to read 0 again after the error, although the batch's first statement set it
// to 1. The two IfElse cases run the same text and differ only in a setup update, so each takes a
// different branch. The TEST functions at the end cover what a table cannot: repeated calls, two
// sessions on threads, affected-row counts, and splitting a script on GO lines.
const Case kBatches[] = {
    {"IfElseReturnsChosenBranch",
     "if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  where "
     "(user_id='admin')  else select ck_id,ck_name from d1007 ",
     Rows{{"01", "总店"}, {"02", "分店"}}},
    {"IfElseOtherBranch",
     "if exists (select top 1 ck_qs from sys_co  where ck_qs=1) select CK_ID, CK_NAME FROM VIEW_CK  where "
     "(user_id='admin')  else select ck_id,ck_name from d1007 ",
     Rows{{"01", "总店"}}, nullptr, nullptr, {}, {"update sys_co set ck_qs=1"}},
    {"RaiserrorAbortsAndRollsBack",
     "update d1801dw set t=1 where adw=2;if EXISTS( select c from ( SELECT COUNT(*) AS c FROM D1801DW WHERE (T "
     "= 1) AND (WL_ID = 'A1')GROUP BY T) t where c>1) RAISERROR ('当您把一个已引用的主单位替换时会出现此错误!请把主"
     "单位还原回更改前的值', 16, 1,NULL ,NULL ); ",
     std::nullopt, "当您把一个已引用的主单位替换时会出现此错误!请把主单位还原回更改前的值",
     "select t from d1801dw where adw=2", Rows{{"0"}}},
    {"PrimaryKeyTextAndWholeBatchRolledBack",
     "INSERT INTO D712A (NOID, WL_ID, XH, ADW, CK_ID, SL, DJ,ODJ,i, MONEY, ZK, NOTE) VALUES "
     "('10510000009','A2','1','3','01','1','5','5','0','5','1',' ');INSERT INTO D712 "
     "(NOID,CK_ID,ZD_ID,CLASSID,VIPID,VIPF,yw_id,BDATE,USER_ID,S1,S2,S3,S4,S5,S6,S7,NOTE) VALUES "
     "('10510000001','01','105','1',NULL,0,NULL,'2024-03-02 10:00:00','ADMIN',5,0,0,0,0,5,0,NULL);",
     std::nullopt, "PK_D712", "select count(*) from d712a where noid='10510000009'", Rows{{"0"}}},
    {"NotNullWorded", "insert into d1007 (ck_name) values ('x')", std::nullopt, "不能将值 NULL 插入列 'CK_ID'"},
    {"StatementsWithoutSeparators",
     "Update D1007 set CK_NAME='东店' where CK_ID='02'insert into D1004 ValueS('03','日用','','Z','RY')",
     std::nullopt, nullptr,
     "select ck_name from d1007 where ck_id='02' union all select class_name from d1004 where class_id='03'",
     Rows{{"东店"}, {"日用"}}},
    {"FirstResultAndTempDropped",
     "SELECT CK_ID INTO #TCK  FROM D1007; select count(*) as n from #TCK;DROP TABLE #TCK ", Rows{{"2"}}},
    {"DefaultsFilled",
     "INSERT INTO D712 (NOID, CK_ID, ZD_ID, BDATE, S1) VALUES ('10510000004','01','105','2024-03-02 10:00:00',1)",
     std::nullopt, nullptr, "select T, F, TJ, case when RDATE is null then 0 else 1 end from d712 where noid='10510000004'",
     Rows{{"0", "1", "0", "1"}}},
    {"PositionalInsertAndDateNormalised",
     "INSERT INTO D704 VALUES(0,'01','1','1','','0','0','0','0','0','2024-03-01','2024-03-31');", std::nullopt,
     nullptr, "select FINDEX, I, T, BDATE from D704", Rows{{"0", "1", "1", "2024-03-01 00:00:00"}}},
    {"PositionalInsertSelect",
     "INSERT INTO D713 SELECT '10001-' + CK_ID AS NOID, CK_ID, GETDATE(), 'user', NULL FROM (SELECT D712A.CK_ID "
     "FROM D712A GROUP BY D712A.CK_ID) TMP ;",
     std::nullopt, nullptr, "select noid, ck_id, user_id from d713", Rows{{"10001-01", "01", "user"}}},
    {"DeleteWithoutFrom",
     "insert into sys_back (bdate, path) values(getdate(),'/tmp/x');delete sys_back where noid='1'", std::nullopt,
     nullptr, "select count(*) from sys_back", Rows{{"0"}}},
    {"UpdateFromWithQualifiedSet",
     "UPDATE D8102A SET DJ=M.DJ*D.ABASE,MONEY=D8102A.SL*M.DJ*D.ABASE FROM D1801 M,d1801dw D WHERE "
     "(D8102A.WL_ID=M.WL_ID) AND D8102A.ADW=D.ADW AND (NOID='S1');update d1801 set d1801.kc = d1801.kc-1 where "
     "d1801.wl_id='A1'",
     std::nullopt, nullptr, "select dj, money from d8102a union all select kc, 0 from d1801 where wl_id='A1'",
     Rows{{"2.5", "2.5"}, {"9", "0"}}},
    {"UpdateFromAliasedTarget",
     "update T set KC = T.KC + 1 FROM D1802 T INNER JOIN D1007 C ON C.CK_ID = T.CK_ID WHERE T.WL_ID = 'A1'",
     std::nullopt, nullptr, "select kc from d1802 where wl_id='A1'", Rows{{"11"}}},
    // a later join of the FROM names the target in its ON
    {"UpdateFromTargetInLaterJoin",
     "update L set DJ = U.ABASE * 2, MONEY = L.SL * U.ABASE * 2 FROM D8102A L INNER JOIN D8102 H ON H.NOID = L.NOID "
     "INNER JOIN D1801DW U ON U.ADW = L.ADW INNER JOIN D1801 I ON I.WL_ID = L.WL_ID AND I.KC > 0 WHERE H.T = 1",
     std::nullopt, nullptr, "select dj, money from d8102a", Rows{{"2", "2"}}},
    {"QuirkyUpdateCountsRows",
     "DECLARE @i int Set @i = 0 Update D1801IMP Set @i = @i + 1,b "
     "='01'+substring(convert(varchar(10),1000000000+@i),5,6) where e='饮料'",
     std::nullopt, nullptr, "select c, b from d1801imp order by c",
     Rows{{"c1", "01000001"}, {"c2", "01000002"}, {"c3", "NULL"}, {"c4", "01000003"}}},
    {"CreateTempUpdateFrom",
     "CREATE TABLE #tmp (idd int identity(1,1), wl_id varchar(20), s1 decimal(18,2) NULL) insert into "
     "#tmp(wl_id) SELECT wl_id FROM d1801 where kc>0; update #tmp set s1=m.sl from (SELECT wl_id, SUM(SL) AS SL "
     "FROM d712a group by wl_id) m where #tmp.wl_id=m.wl_id; SELECT * FROM #tmp;drop table #tmp",
     Rows{{"1", "A1", "2"}}},
    {"TableVariable",
     "DECLARE @TMP TABLE (wl_id varchar(20), kc decimal(18,2)) insert into @tmp(wl_id,kc) SELECT wl_id,kc FROM "
     "d1802 SELECT * FROM @tmp ORDER BY WL_ID",
     Rows{{"A1", "10"}, {"A2", "0"}}},
    {"UnknownProcedure", "EXEC SYS_NOPE", std::nullopt, "找不到存储过程 'SYS_NOPE'"},
    {"UndeclaredVariable", "set @x = 1", std::nullopt, "必须声明标量变量"},
    {"BadInputNeverPartial", "insert into d1007 (ck_id, ck_name) values ('09','x');select * from d1007 where",
     std::nullopt, "附近有语法错误", "select count(*) from d1007 where ck_id='09'", Rows{{"0"}}},
    {"IntColumnRefusesText", "update d712 set t='abc' where noid='10510000001'", std::nullopt, "abc"},
};
// Registers each kBatches entry as its own test, and caseName makes the Case's name the test's
// suffix. gtest rejects duplicate or non-identifier parameter names, so every name in each table
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Batches, EngineCases, ::testing::ValuesIn(kBatches), caseName);

// Assignments to variables and parameters convert to the declared type.
const Case kAssignment[] = {
    {"VarcharCutToLength", "DECLARE @s varchar(3) SET @s = 'abcdef' SELECT @s", Rows{{"abc"}}},
    {"DeclareInitialiserCut", "DECLARE @s varchar(3) = 'abcdef', @c char(2) = 'xyz' SELECT @s, @c",
     Rows{{"abc", "xy"}}},
    {"VarcharCountsCodePageBytes", "DECLARE @s varchar(5) SET @s = '中文字符' SELECT @s", Rows{{"中文"}}},
    {"NvarcharCountsCharacters", "DECLARE @s nvarchar(3) SET @s = N'中文字符' SELECT @s", Rows{{"中文字"}}},
    {"VarcharWithoutLengthHoldsOne", "DECLARE @s varchar SET @s = 'abc' SELECT @s", Rows{{"a"}}},
    {"NumberToTextVariable", "DECLARE @s varchar(10), @d decimal(18,2) SET @d = 1.5 SET @s = @d SELECT @s, 12.0 + @s",
     Rows{{"1.50", "13.5"}}},
    {"IntFromTextWithBlanks", "DECLARE @i int SET @i = ' 12 ' SELECT @i + 1", Rows{{"13"}}},
    {"IntRefusesTextThatIsNoNumber", "DECLARE @i int SET @i = '12abc'", std::nullopt,
     "在将 varchar 值 '12abc' 转换成数据类型 int 时失败。"},
    {"IntRefusesFractionText", "DECLARE @i int = '1.5'", std::nullopt,
     "在将 varchar 值 '1.5' 转换成数据类型 int 时失败。"},
    {"IntRefusesColumnText", "DECLARE @i int SET @i = (SELECT ck_name FROM d1007 WHERE ck_id = '01')",
     std::nullopt, "转换成数据类型 int 时失败"},
    {"IntTruncatesDecimal", "DECLARE @i int, @j int SET @i = 1.9 SET @j = -1.9 SELECT @i, @j", Rows{{"1", "-1"}}},
    {"TinyintOverflow", "DECLARE @t tinyint SET @t = 300", std::nullopt, "算术溢出错误"},
    {"BitFromText", "DECLARE @b bit, @c bit SET @b = 'true' SET @c = '0' SELECT @b, @c", Rows{{"1", "0"}}},
    {"DecimalRoundsToScale", "DECLARE @d decimal(18,2), @e decimal(18,2) SET @d = 2.345 SET @e = '1.005' SELECT @d, @e",
     Rows{{"2.35", "1.01"}}},
    {"DecimalRefusesText", "DECLARE @d decimal(18,2) SET @d = 'abc'", std::nullopt, "转换为 numeric 时出错"},
    {"DecimalOverflow", "DECLARE @d decimal(4,2) SET @d = 123.4", std::nullopt, "算术溢出错误"},
    {"DatetimeNormalised", "DECLARE @t datetime SET @t = '2024/3/5' SELECT @t, convert(char(10), @t, 20)",
     Rows{{"2024-03-05 00:00:00", "2024-03-05"}}},
    {"DatetimeRefusesBadText", "DECLARE @t datetime SET @t = '2024-13-01'", std::nullopt, "日期"},
    {"ParameterCutToLength", "EXEC P_ECHO @s = 'abcdef', @i = '7'", Rows{{"ab", "8"}}, nullptr, nullptr, {},
     {"CREATE PROCEDURE P_ECHO @s varchar(2), @i int AS SELECT @s, @i + 1"}},
    {"QuirkyUpdateVariableConverted",
     "DECLARE @s varchar(4) SET @s = '' UPDATE d1007 SET @s = @s + ck_id SELECT @s", Rows{{"0102"}}, nullptr,
     nullptr, {}, {"INSERT INTO d1007 (ck_id, ck_name) VALUES ('03', 'x')"}},
    {"SelectAssignsLastRow", "DECLARE @n varchar(10) SELECT @n = ck_id FROM d1007 ORDER BY ck_id DESC SELECT @n",
     Rows{{"01"}}},
    {"SelectTopAssigns", "DECLARE @n varchar(10) SELECT TOP 1 @n = ck_id FROM d1007 ORDER BY ck_id DESC SELECT @n",
     Rows{{"02"}}},
    {"SelectAssignsSeveralAndConverts",
     "DECLARE @a int, @b varchar(2) SELECT @a = ck_id, @b = ck_name FROM d1007 WHERE ck_id = '02' SELECT @a, @b",
     Rows{{"2", "分"}}},
    {"SelectAssignWithoutRowsKeepsValue",
     "DECLARE @a varchar(10) SET @a = 'keep' SELECT @a = ck_id FROM d1007 WHERE 1 = 0 SELECT @a", Rows{{"keep"}}},
    {"SelectAssignReturnsNoRows", "DECLARE @n int SELECT @n = COUNT(*) FROM d1007 SELECT @n + 1", Rows{{"3"}}},
    {"SelectAssignReadsItsVariableRowByRow",
     "DECLARE @s varchar(20), @k int SELECT @s = '', @k = 0 SELECT @s = @s + ck_id + ',', @k = @k + 1 FROM d1007 "
     "SELECT @s, @k",
     Rows{{"01,02,", "2"}}},
    {"SelectAssignRowByRowConverts",
     "DECLARE @s varchar(3) SET @s = '' SELECT @s = @s + ck_id FROM d1007 SELECT @s", Rows{{"010"}}},
    {"SelectAssignConversionErrorFails", "DECLARE @i int SELECT @i = ck_name FROM d1007", std::nullopt,
     "转换成数据类型 int 时失败"},
    {"SelectAssignMixedWithRetrievalRefused", "DECLARE @a varchar(10) SELECT @a = ck_id, ck_name FROM d1007",
     std::nullopt, "向变量赋值的 SELECT 语句不能与数据检索操作结合使用。"},
    {"SelectAssignUndeclared", "SELECT @zz = 1", std::nullopt, "必须声明标量变量"},
};
INSTANTIATE_TEST_SUITE_P(Assignment, EngineCases, ::testing::ValuesIn(kAssignment), caseName);

// A value too long for a char/varchar column fails the batch; blanks past the
// length are dropped. varchar counts code page 936 bytes (Chinese: two, '€': one).
const Case kTruncation[] = {
    {"InsertTooLongRefused",
     "INSERT INTO d1007 (ck_id, ck_name) VALUES ('03', 'x') INSERT INTO d1007 (ck_id, ck_name) VALUES "
     "('12345678901', 'x')",
     std::nullopt, "将截断字符串或二进制数据。", "select count(*) from d1007", Rows{{"2"}}},
    {"ExactLengthFits", "INSERT INTO d1007 (ck_id) VALUES ('1234567890')", std::nullopt, nullptr,
     "select count(*) from d1007 where ck_id = '1234567890'", Rows{{"1"}}},
    {"BlanksPastLengthDropped", "INSERT INTO d1007 (ck_id, pym) VALUES ('1234567890   ', 'X' + '   ')",
     std::nullopt, nullptr, "select ck_id + '|' from d1007 where ck_id like '12%'", Rows{{"1234567890|"}}},
    {"ChineseFitsByBytes", "INSERT INTO d1003 VALUES ('03', '一二三四五六七八九十')", std::nullopt, nullptr,
     "select dw_name from d1003 where dw_id = '03'", Rows{{"一二三四五六七八九十"}}},
    {"ChineseTooLongByBytes", "INSERT INTO d1003 VALUES ('03', '一二三四五六七八九十a')", std::nullopt,
     "将截断字符串"},
    {"EuroTakesOneByte", "DECLARE @s varchar(6) SET @s = 'abcde€' INSERT INTO d1007 (ck_id) VALUES (@s + '1234')",
     std::nullopt, nullptr, "select count(*) from d1007 where ck_id = 'abcde€1234'", Rows{{"1"}}},
    {"EuroPastLengthRefused", "INSERT INTO d1007 (ck_id) VALUES ('abcde€12345')", std::nullopt, "将截断字符串"},
    {"NumberTooLong", "INSERT INTO d1007 (ck_id) VALUES (12345678901)", std::nullopt, "将截断字符串"},
    {"VariableTooLong", "DECLARE @s varchar(20) SET @s = '12345678901' INSERT INTO d1007 (ck_id) VALUES (@s)",
     std::nullopt, "将截断字符串"},
    {"UpdateTooLongRolledBack",
     "UPDATE d1007 SET pym = 'A' WHERE ck_id = '02' UPDATE d1007 SET ck_name = ck_name + 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' "
     "WHERE ck_id = '01'",
     std::nullopt, "将截断字符串", "select pym from d1007 where ck_id = '02'", Rows{{"FD"}}},
    {"UpdateFromTooLong",
     "UPDATE c SET ck_id = w.wl_name + '1234567' FROM d1007 c, d1801 w WHERE c.ck_id = '01' AND w.wl_id = 'A1'",
     std::nullopt, "将截断字符串"},
    {"UpdateFromFits",
     "UPDATE c SET ck_id = w.wl_name + '123456' FROM d1007 c, d1801 w WHERE c.ck_id = '01' AND w.wl_id = 'A1'",
     std::nullopt, nullptr, "select ck_id from d1007 order by ck_name", Rows{{"02"}, {"可乐123456"}}},
    {"InsertSelectTooLong", "INSERT INTO d1003 (dw_id, dw_name) SELECT wl_id + '123456789', wl_name FROM d1801",
     std::nullopt, "将截断字符串", "select count(*) from d1003", Rows{{"2"}}},
    {"InsertSelectFits", "INSERT INTO d1003 (dw_id, dw_name) SELECT wl_id + 'x', wl_name FROM d1801",
     std::nullopt, nullptr, "select count(*) from d1003", Rows{{"5"}}},
    // the third text of one shape runs the shape's shared program
    {"TooLongInARepeatedShape", "INSERT INTO d1003 VALUES ('05', '一二三四五六七八九十a')", std::nullopt,
     "将截断字符串", nullptr, {},
     {"INSERT INTO d1003 VALUES ('03', '一')", "INSERT INTO d1003 VALUES ('04', '二')"}},
    {"BlanksDroppedInARepeatedShape", "INSERT INTO d1007 (ck_id, pym) VALUES ('1234567890   ', 'c')", std::nullopt,
     nullptr, "select ck_id + '|' from d1007 where pym = 'c'", Rows{{"1234567890|"}},
     {"INSERT INTO d1007 (ck_id, pym) VALUES ('03', 'a')", "INSERT INTO d1007 (ck_id, pym) VALUES ('04', 'b')"}},
    {"BranchNotTakenNeverFails", "IF 1 = 0 INSERT INTO d1007 (ck_id) VALUES ('12345678901')", std::nullopt,
     nullptr, "select count(*) from d1007", Rows{{"2"}}},
};
// These cases fix the lengths at play. ck_id accepts '1234567890' (10 bytes) and refuses 11, so in
// UpdateFromFits the name '可乐' (4 bytes) plus '123456' makes 10 and fits, while plus '1234567'
// makes 11 and fails. Ten Chinese characters (20 bytes) fit dw_name, and one more 'a' makes 21 and
// is refused. 'abcde€' is 6 bytes and fills varchar(6) exactly. InsertSelectTooLong leaves d1003
// at its 2 rows, while InsertSelectFits adds 3 rows for a total of 5.
INSTANTIATE_TEST_SUITE_P(Truncation, EngineCases, ::testing::ValuesIn(kTruncation), caseName);

// Statements SQL Server refuses, refused with its text, and their neighbours
// it answers.
const Case kRefusals[] = {
    {"IdentityValueRefused", "CREATE TABLE #t (id int identity(1,1), v varchar(5)) INSERT INTO #t (id, v) VALUES (5, 'a')",
     std::nullopt, "当 IDENTITY_INSERT 设置为 OFF 时，不能为表 '#t' 中的标识列插入显式值。"},
    {"IdentityValueWithIdentityInsertOn",
     "CREATE TABLE #t (id int identity(1,1), v varchar(5)) SET IDENTITY_INSERT #t ON INSERT INTO #t (id, v) VALUES "
     "(5, 'a') SET IDENTITY_INSERT #t OFF INSERT INTO #t (v) VALUES ('b') SELECT id, v FROM #t ORDER BY id",
     Rows{{"5", "a"}, {"6", "b"}}},
    {"IdentityInsertOffAgain",
     "CREATE TABLE #t (id int identity(1,1), v varchar(5)) SET IDENTITY_INSERT #t ON SET IDENTITY_INSERT #t OFF "
     "INSERT INTO #t (id, v) SELECT 7, 'c'",
     std::nullopt, "不能为表 '#t' 中的标识列插入显式值。"},
    {"IdentityValueWithoutColumnList",
     "CREATE TABLE #t (id int identity(1,1), v varchar(5)) INSERT INTO #t VALUES (5, 'a')", std::nullopt,
     "仅当使用了列列表并且 IDENTITY_INSERT 为 ON 时，才能为表'#t'中的标识列指定显式值。"},
    {"IdentityInsertNeedsAnIdentity", "SET IDENTITY_INSERT d1007 ON", std::nullopt,
     "表 'd1007' 没有标识属性。无法执行 SET 操作。"},
    {"SubqueryOfSeveralRowsIntoAVariable", "DECLARE @v varchar(10) SET @v = (SELECT ck_id FROM d1007)", std::nullopt,
     "子查询返回的值不止一个。当子查询跟随在 =、!=、<、<=、>、>= 之后，或子查询用作表达式时，这种情况是不允许的。"},
    {"SubqueryOfSeveralRowsCompared", "SELECT wl_id FROM d1801 WHERE class_id = (SELECT class_id FROM d1004)",
     std::nullopt, "子查询返回的值不止一个。"},
    {"SubqueryOfSeveralRowsRollsBack",
     "UPDATE d1007 SET ck_name = 'y' UPDATE d1801 SET wl_name = (SELECT ck_name FROM d1007)", std::nullopt,
     "子查询返回的值不止一个。", "select count(*) from d1007 where ck_name = 'y'", Rows{{"0"}}},
    {"SubqueriesOfOneRowOrNone",
     "SELECT (SELECT ck_name FROM d1007 WHERE ck_id = '01'), (SELECT ck_name FROM d1007 WHERE 1 = 0), "
     "(SELECT TOP 1 ck_id FROM d1007 ORDER BY ck_id DESC), (SELECT MAX(ck_id) FROM d1007)",
     Rows{{"总店", "NULL", "02", "02"}}},
    {"CorrelatedSubqueryOfOneRowEach",
     "SELECT w.wl_id, (SELECT c.class_name FROM d1004 c WHERE c.class_id = w.class_id) FROM d1801 w WHERE w.wl_id "
     "IN ('A1', 'A2') ORDER BY w.wl_id",
     Rows{{"A1", "饮料"}, {"A2", "零食"}}},
    {"AggregateInUpdateSetRefused",
     "UPDATE d1801 SET kc = SUM(d1802.kc) FROM d1802 WHERE d1802.wl_id = d1801.wl_id", std::nullopt,
     "聚合不应出现在 UPDATE 语句的集合列表中。"},
    {"AggregateAssignedInUpdateRefused", "DECLARE @n int UPDATE d1007 SET @n = COUNT(*)", std::nullopt,
     "聚合不应出现在 UPDATE 语句的集合列表中。"},
    {"AggregateInASubqueryOfTheSetList",
     "UPDATE d1801 SET kc = (SELECT SUM(kc) FROM d1802 WHERE d1802.wl_id = d1801.wl_id) WHERE wl_id = 'A1'",
     std::nullopt, nullptr, "select kc from d1801 where wl_id = 'A1'", Rows{{"10"}}},
};
// In IdentityValueWithIdentityInsertOn the explicit id 5 moves the identity on, so the next
// generated id is 6. AggregateInASubqueryOfTheSetList shows that an aggregate is refused only when
// it sits directly in the set list: wrapped in a subquery it is accepted, and A1's kc becomes the
// sum from d1802, 10.
INSTANTIATE_TEST_SUITE_P(Refusals, EngineCases, ::testing::ValuesIn(kRefusals), caseName);

// The guarded block inserts only while noid '10510000009' is absent from d712. The first call
// inserts both rows, and the second call finds the header and skips the block.
TEST(Engine, IfNotExistsBlockIsIdempotent)
{
    Fixture f;
    const char *sql =
        "if not exists(select noid from d712 where noid='10510000009')  begin INSERT INTO D712 (NOID, CK_ID, "
        "ZD_ID, CLASSID, VIPID, YW_ID,BDATE,USER_ID, NOTE, S1, S2, S3,S4, S5, S6, S7, T,F,TJ) "
        "VALUES('10510000009','01','105','1',NULL,NULL,'2024-03-02 10:00:00','ADMIN','',3,0,0,0,0,3,0,0,0,1);INSERT "
        "INTO D712A (NOID, XH, WL_ID, ADW, CK_ID, SL,ODJ,DJ, MONEY, ZK, NOTE,VIPF,I) "
        "VALUES('10510000009',1,'A1','1','01','1','3','3','3','1',' ','0','0'); end;";
    // "Y" is the result text of a successful call. EngineCases.Runs requires failing calls not to
    // give it, and a call whose block is skipped must still give it.
    EXPECT_EQ(f.run(sql).resultText(), "Y");
    EXPECT_EQ(f.run(sql).resultText(), "Y");
    // A single row here proves that the second call inserted nothing, rather than failing on the
    // key.
    EXPECT_EQ(f.rows("select count(*) from d712a where noid='10510000009'"), Rows{{"1"}});
}

// The batch creates #tmp and never drops it. The second identical call can succeed only if the
// first call's table is gone, because otherwise CREATE TABLE would fail on an existing name. Its
// identity also starts again at 1.
TEST(Engine, TempTablesAndTableVariablesLiveForOneCall)
{
    Fixture f;
    const char *tmp =
        "CREATE TABLE #tmp (idd int identity(1,1), wl_id varchar(20)) insert into #tmp(wl_id) SELECT wl_id FROM "
        "d1801 where kc>0; SELECT * FROM #tmp";
    EXPECT_EQ(f.rows(tmp), (Rows{{"1", "A1"}}));
    EXPECT_EQ(f.rows(tmp), (Rows{{"1", "A1"}})) << "the first call's table must be gone";
    // No call on this session has left a #TCK behind, so naming it must fail.
    EXPECT_FALSE(f.run("select * from #TCK").ok);
    // a failed call leaves nothing behind either
    EXPECT_FALSE(f.run("SELECT CK_ID INTO #TCK FROM D1007; select 1/0").ok);
    // The failed call above had already created #TCK before the division by zero. This SELECT INTO
    // succeeds only if that table went with the failed call, and count 2 is the number of d1007
    // rows it copies.
    EXPECT_EQ(f.rows("SELECT CK_ID INTO #TCK FROM D1007; select count(*) from #TCK"), Rows{{"2"}});
}

// Two sessions of one Database each run the same create, count and drop batch 20 times on their
// own thread. Every run must succeed and count 2, giving 2 × 20 = 40. If #TCK were shared between
// the sessions, one session's SELECT INTO or DROP could meet the other's table, and a failed run
// would lower the total.
TEST(Engine, SessionsKeepTheirOwnTempTables)
{
    Fixture f;
    // A second session on the same database, used alongside the fixture's own session.
    auto other = f.db->newSession();
    const char *sql = "SELECT CK_ID INTO #TCK  FROM D1007; select count(*) as n from #TCK;DROP TABLE #TCK ";
    // Atomic because both threads increment it at the same time.
    std::atomic<int> good{0};
    auto work = [&](Session *s) {
        for (int i = 0; i < 20; ++i) {
            CallResult r = s->run(QString::fromUtf8(sql));
            // A run counts only if it succeeded, returned rows, returned exactly one row, and that
            // row's first cell is 2.
            if (r.ok && r.rows && r.rows->rows.size() == 1 && r.rows->rows[0][0].toInt() == 2)
                ++good;
        }
    };
    std::thread a(work, f.session.get());
    std::thread b(work, other.get());
    // Both joins must finish before good is read, or runs still in flight would be missed.
    a.join();
    b.join();
    EXPECT_EQ(good.load(), 40);
}

// rowsAffected reports only what the current call changed, never a count carried over from an
// earlier call.
TEST(Engine, ChangedRowsAreRowsThisCallChanged)
{
    Fixture f;
    // The update touches every d1007 row, which is 2 rows here.
    EXPECT_EQ(f.run("update d1007 set oid = 'Y'").rowsAffected, 2);
    // creating a table changes no rows, whatever the call before changed
    EXPECT_EQ(f.run("create table #t (a int) insert into #t values (1) create table #u (b int)").rowsAffected, 1);
    // SELECT INTO counts the rows it copies, 2 from d1007.
    EXPECT_EQ(f.run("SELECT CK_ID INTO #TCK FROM D1007").rowsAffected, 2);
}

// splitBatches ends a batch at a line holding only GO. That covers either case, blanks around the
// word, and LF or CRLF line ends. A 'go' inside a string literal does not split, and the trailing
// go adds no empty fourth batch, so the input gives "select 1", "select 2" and "select 'go'".
TEST(Engine, SplitBatchesOnGoLines)
{
    QStringList b = splitBatches("select 1\n  go  \nselect 2\r\nGO\r\n\nselect 'go'\ngo");
    ASSERT_EQ(b.size(), 3);
    // Only containment is checked, so whether a piece keeps its surrounding blanks or line ends is
    // left open.
    EXPECT_TRUE(b[0].contains("select 1"));
    EXPECT_TRUE(b[2].contains("'go'"));
}

} // namespace
